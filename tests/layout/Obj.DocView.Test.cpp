#include "Obj.DocView.h"

#include "CodeReader.h"
#include "DocClientRecorder.h"
#include "DocViewFixture.h"
#include "InkBounds.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

class DocViewTest : public DocViewFixture
{
protected:
    PItem AddText(const QString& AText, const QRectF& ABounds)
    {
        return AddItem(TDocItemKind::Text, ABounds, [&](TDocItem& AItem) {
            AItem.SetText(AText);
            AItem.Fill.Color = 0xFF000000;
            AItem.TextSettings.Name = QStringLiteral("DejaVu Sans");
            AItem.TextSettings.Size = 10;
        });
    }
};

TEST_F(DocViewTest, PlaceholdersArePaintedLiterallyOrWithTheirValues)
{
    Doc.PlaceHolderList().SetValue(QStringLiteral("Firstname"), QStringLiteral("Anna"));
    const PItem text = AddText(QStringLiteral("[Firstname]"), QRectF(20, 20, 360, 100));
    auto* control = static_cast<TDocText*>(Control(text));
    EXPECT_EQ(control->PaintedText(), QStringLiteral("Anna"));
    const QImage merged = Render();

    // Switching tells every observer, so that each shows the item again.
    QStringList log;
    DocClientRecorder recorder(QStringLiteral("L"), log, Doc);
    View.SetReplacePlaceholders(false);
    EXPECT_EQ(LinesOf(log, QStringLiteral("L")).filter(QStringLiteral("UpdateItem(")).size(), 2);
    EXPECT_EQ(control->PaintedText(), QStringLiteral("[Firstname]"));
    const QImage literal = Render();
    EXPECT_GT(Ink(literal).width(), Ink(merged).width());
    Doc.DocClients().removeAll(&recorder);
}

TEST_F(DocViewTest, CodesDecodeToTheMergedValue)
{
    SetPage(1000, 600);
    Doc.PlaceHolderList().SetValue(QStringLiteral("Barcode"), QStringLiteral("4711-0815-Anna"));
    AddItem(TDocItemKind::Code, QRectF(50, 50, 400, 400), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("ID:[Barcode]"));
        AItem.CodeKind = TDocCodeKind::QRCode;
    });
    AddItem(TDocItemKind::Code, QRectF(500, 200, 450, 150), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("[Barcode]"));
        AItem.CodeKind = TDocCodeKind::Barcode128;
        AItem.Fill.Color = 0xFF102030;
    });
    TDocRenderReport report;
    const QImage page = Render(&report);
    EXPECT_TRUE(report.UnencodableCodes.isEmpty());
    const DecodedCode qr = ReadCode(page.copy(0, 0, 500, 500), QStringLiteral("QRCode"));
    ASSERT_TRUE(qr.Valid);
    EXPECT_EQ(qr.Text, QStringLiteral("ID:4711-0815-Anna"));
    const DecodedCode bars = ReadCode(page.copy(470, 150, 530, 250), QStringLiteral("Code128"));
    ASSERT_TRUE(bars.Valid);
    EXPECT_EQ(bars.Text, QStringLiteral("4711-0815-Anna"));
}

TEST_F(DocViewTest, ASmallCode128StillDecodes)
{
    // About two and a half pixels per module.
    Doc.PlaceHolderList().SetValue(QStringLiteral("Barcode"), QStringLiteral("K7-20931"));
    AddItem(TDocItemKind::Code, QRectF(35, 50, 330, 200), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("[Barcode]"));
        AItem.CodeKind = TDocCodeKind::Barcode128;
    });
    const DecodedCode bars = ReadCode(Render(), QStringLiteral("Code128"));
    ASSERT_TRUE(bars.Valid);
    EXPECT_EQ(bars.Text, QStringLiteral("K7-20931"));
}

TEST_F(DocViewTest, CodesThatCannotBeEncodedAreReported)
{
    Doc.PlaceHolderList().SetValue(QStringLiteral("Lastname"), QStringLiteral("Müller"));
    const PItem code = AddItem(TDocItemKind::Code, QRectF(50, 50, 300, 100), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("[Lastname]"));
        AItem.CodeKind = TDocCodeKind::Barcode128;
        AItem.Caption = QStringLiteral("Barcode");
    });
    TDocRenderReport report;
    Render(&report);
    EXPECT_EQ(report.UnencodableCodes, QStringList{QStringLiteral("Barcode")});
    // Reported again with effects, whose picture is kept between renders.
    Item(code).MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    Update(code);
    for (int i = 0; i < 2; ++i) {
        TDocRenderReport again;
        Render(&again);
        EXPECT_EQ(again.UnencodableCodes.size(), 1);
    }
}

TEST_F(DocViewTest, ScreenShotHasThePagesPixelSizeAndRefusesGiantPages)
{
    SetPage(1011, 638, 300);
    QImage image;
    ASSERT_TRUE(View.MakeScreenShot(image));
    EXPECT_EQ(image.size(), QSize(1011, 638));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(500, 300), 0xFFFFFFFFu);
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 0.1);

    SetPage(40000, 40000);
    EXPECT_FALSE(View.MakeScreenShot(image));
    EXPECT_TRUE(image.isNull());
    SetPage(0, 100);
    EXPECT_FALSE(View.MakeScreenShot(image));

    TDocView empty;
    EXPECT_FALSE(empty.MakeScreenShot(image));
}

TEST_F(DocViewTest, TheViewDrawsExactlyTheScreenShotScaled)
{
    AddItem(TDocItemKind::Ellipse, QRectF(40, 40, 200, 120), [](TDocItem& AItem) {
        AItem.Fill.Color = 0xFF2060A0;
        AItem.RotationAngle = 30;
    });
    const QImage shot = Render();
    QImage painted(400, 300, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        TDocPaintContext context;
        context.PageDpi = 300;
        View.Page()->PaintTo(painter, context);
    }
    EXPECT_EQ(painted, shot);
}

} // namespace
