/*
 * Tests how a document view turns a layout into pixels. Text and code items show their placeholder
 * values or the literal brackets, and codes read back from the rendered page give the merged text.
 * Codes that cannot be encoded are listed in the render report. Screenshots take the page's pixel
 * size and DPI and are refused for oversized, empty or missing pages. Painting the page by hand
 * gives exactly the screenshot. The last tests give each view its own picture cache and text
 * renderer and compare renders made on several threads with renders made one at a time.
 */
#include "Obj.DocView.h"

#include "CodeReader.h"
#include "DocClientRecorder.h"
#include "DocViewFixture.h"
#include "InkBounds.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

class DocViewTest : public DocViewFixture
{
protected:
    // The font and size are fixed, so the ink widths compared later depend only on the painted
    // text.
    PItem AddText(const QString& AText, const QRectF& ABounds)
    {
        // The lambda captures AText by reference, which is valid only while the caller's string is
        // alive.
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
    // The value is set before the item exists, so the new control paints the merged text at once.
    Doc.PlaceHolderList().SetValue(QStringLiteral("Firstname"), QStringLiteral("Anna"));
    const PItem text = AddText(QStringLiteral("[Firstname]"), QRectF(20, 20, 360, 100));
    auto* control = static_cast<TDocText*>(Control(text));
    EXPECT_EQ(control->PaintedText(), QStringLiteral("Anna"));
    const QImage merged = Render();

    // Switching tells every observer, so that each shows the item again.
    QStringList log;
    // The recorder logs under the prefix "L" and sits in Doc's client list by address, so it is
    // removed at the end before it goes out of scope.
    DocClientRecorder recorder(QStringLiteral("L"), log, Doc);
    View.SetReplacePlaceholders(false);
    // The switch must produce exactly two UpdateItem( entries in the recorder's log.
    EXPECT_EQ(LinesOf(log, QStringLiteral("L")).filter(QStringLiteral("UpdateItem(")).size(), 2);
    EXPECT_EQ(control->PaintedText(), QStringLiteral("[Firstname]"));
    const QImage literal = Render();
    // "[Firstname]" has eleven characters against four for "Anna", so the literal render must
    // leave wider ink.
    EXPECT_GT(Ink(literal).width(), Ink(merged).width());
    Doc.DocClients().removeAll(&recorder);
}

TEST_F(DocViewTest, CodesDecodeToTheMergedValue)
{
    SetPage(1000, 600);
    Doc.PlaceHolderList().SetValue(QStringLiteral("Barcode"), QStringLiteral("4711-0815-Anna"));
    // The literal "ID:" before the placeholder shows that merging happens inside the code's text
    // and not only for whole values.
    AddItem(TDocItemKind::Code, QRectF(50, 50, 400, 400), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("ID:[Barcode]"));
        AItem.CodeKind = TDocCodeKind::QRCode;
    });
    AddItem(TDocItemKind::Code, QRectF(500, 200, 450, 150), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("[Barcode]"));
        AItem.CodeKind = TDocCodeKind::Barcode128;
        // The bars are drawn in a dark colour that is not pure black, and they must still decode.
        AItem.Fill.Color = 0xFF102030;
    });
    TDocRenderReport report;
    const QImage page = Render(&report);
    EXPECT_TRUE(report.UnencodableCodes.isEmpty());
    // The crop covers the QR item at 50 to 450 on both axes, with 50 pixels of margin on each
    // side.
    const DecodedCode qr = ReadCode(page.copy(0, 0, 500, 500), QStringLiteral("QRCode"));
    ASSERT_TRUE(qr.Valid);
    EXPECT_EQ(qr.Text, QStringLiteral("ID:4711-0815-Anna"));
    // The crop spans x 470 to 1000 and y 150 to 400 around the barcode at 500 to 950 and 200 to
    // 350. That leaves 30 pixels of margin on the left and 50 elsewhere.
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
        // The caption is the name that appears in UnencodableCodes.
        AItem.Caption = QStringLiteral("Barcode");
    });
    TDocRenderReport report;
    Render(&report);
    EXPECT_EQ(report.UnencodableCodes, QStringList{QStringLiteral("Barcode")});
    // Reported again with effects, whose picture is kept between renders.
    Item(code).MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    Update(code);
    // Two renders are checked, because the first builds the effect picture and the second reuses
    // it, and both must report the code.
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
    // Dots per metre times 0.0254 gives DPI, so 300 DPI is stored as about 11811 dots per metre.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 300, 0.1);

    SetPage(40000, 40000);
    // A page of 40000 by 40000 pixels is refused, and the failed call leaves the image null.
    EXPECT_FALSE(View.MakeScreenShot(image));
    EXPECT_TRUE(image.isNull());
    SetPage(0, 100);
    EXPECT_FALSE(View.MakeScreenShot(image));

    // A default-built view has no page, so there is nothing to shoot.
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
    // QImage equality compares size and format as well as pixels, so this buffer must match the
    // screenshot in both.
    QImage painted(400, 300, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        // These hints must be the ones the screenshot uses. Otherwise the antialiased edges of the
        // rotated ellipse would differ pixel by pixel.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                               QPainter::TextAntialiasing);
        TDocPaintContext context;
        context.PageDpi = 300;
        View.Page()->PaintTo(painter, context);
    }
    EXPECT_EQ(painted, shot);
}

// A document with a photo, texts and a code, shown by its own view with its own picture cache and
// text renderer, as a worker of the export holds it.
struct TOwnView
{
    // The cache and renderer are declared before View, so they are destroyed after the view that
    // points at them.
    TDocPictureCache Pictures{8, 1 << 20};
    THtmlText Texts;
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;

    // Cache and renderer are set before Attach, so the first updates already go through this
    // view's own instances.
    TOwnView(const QString& APhoto, const QString& AName)
    {
        View.SetPictureCache(&Pictures);
        View.SetTextRenderer(&Texts);
        Client.Attach(Doc, View);
        Doc.ClearWithNewPage();
        TDocItem& page = *Doc.DocItems(Doc.Page());
        page.SizeX = 300;
        page.SizeY = 200;
        page.DPI = 300;
        page.Fill.Color = 0xFFFFFFFF;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);
        // The image's file name is a placeholder, which is resolved from the value set below.
        Add(TDocItemKind::Image, QRectF(10, 10, 80, 100), [](TDocItem& I) { I.Filename = "[IndivPhoto1]"; });
        Add(TDocItemKind::Text, QRectF(100, 10, 190, 60), [](TDocItem& I) {
            I.SetText("<B>[Firstname]</B>");
            I.Fill.Color = 0xFF000000;
            I.TextSettings.Name = "DejaVu Sans";
            I.TextSettings.Size = 10;
        });
        Add(TDocItemKind::Code, QRectF(100, 80, 100, 100), [](TDocItem& I) { I.SetText("[Firstname]"); });
        Doc.PlaceHolderList().SetValue("IndivPhoto1", APhoto);
        Doc.PlaceHolderList().SetValue("Firstname", AName);
        // The placeholders are set after the items are added, so all clients are told again here
        // to pick up the values.
        Doc.ClientsUpdateItems(nullptr);
    }

    // Bounds are set before the callback so the callback may override them. Clients are told last,
    // so the view sees the final item.
    void Add(TDocItemKind AKind, const QRectF& ABounds, const std::function<void(TDocItem&)>& AConfigure)
    {
        const PItem node = Doc.InsertItem(AKind, false);
        Doc.DocItems(node)->SetBoundsRect(ABounds);
        AConfigure(*Doc.DocItems(node));
        Doc.ClientsUpdateItem(node, nullptr);
    }
};

// Writes a 160 by 200 PNG in a single colour into ADir and returns its path. A uniform picture
// keeps its colour when scaled.
QString WritePhoto(const QTemporaryDir& ADir, const QString& AName, QRgb AColor)
{
    QImage photo(160, 200, QImage::Format_RGB32);
    photo.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    writeAll(ADir.filePath(AName), bytes);
    return ADir.filePath(AName);
}

TEST(DocViewOwnState, AViewDecodesAndDrawsWithItsOwnCacheAndRenderer)
{
    QTemporaryDir dir;
    const QString photo = WritePhoto(dir, "own.png", 0xFF3366CC);
    // The shared cache's count is taken first, so the later check shows that this view added
    // nothing to it.
    const int shared = DocPictureCache().Count();
    TOwnView view(photo, "Anna");
    QImage shot;
    ASSERT_TRUE(view.View.MakeScreenShot(shot));
    EXPECT_EQ(view.Pictures.Count(), 1);
    EXPECT_EQ(DocPictureCache().Count(), shared);
    EXPECT_FALSE(view.Texts.PathList().empty());
    // (50, 60) lies inside the image item at 10 to 90 by 10 to 110, so it shows the photo's
    // colour.
    EXPECT_EQ(shot.pixel(50, 60), 0xFF3366CCu);
}

// Views on several threads at once draw what one view draws alone.
TEST(DocViewOwnState, ViewsOnOtherThreadsRenderTheSamePictures)
{
    QTemporaryDir dir;
    std::vector<QString> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(WritePhoto(dir, QStringLiteral("p%1.png").arg(i), qRgb(40 * i, 200 - 30 * i, 90)));
    std::vector<QImage> alone;
    // The reference shots are rendered one at a time before any thread starts.
    for (int i = 0; i < 4; ++i) {
        TOwnView view(photos[std::size_t(i)], QStringLiteral("Name %1").arg(i));
        QImage shot;
        ASSERT_TRUE(view.View.MakeScreenShot(shot));
        alone.push_back(shot);
    }
    std::vector<QImage> together(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Each of the three rounds builds a fresh view, and the last round's shot is the one
            // that stays.
            for (int round = 0; round < 3; ++round) {
                TOwnView view(photos[std::size_t(i)], QStringLiteral("Name %1").arg(i));
                view.View.MakeScreenShot(together[std::size_t(i)]);
            }
        });
    // All threads are joined before any result is read.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(together[std::size_t(i)], alone[std::size_t(i)]) << i;
}

} // namespace
