/*
 * Tests item effects as the view paints them. Bevel, shadow, blur, reflection, monochrome and
 * contrast are read from an item's miscellaneous settings. They are applied in a fixed order, kept
 * to the item's opacity and bounded against damaged values. Most tests add one square with chosen
 * settings to a white page and probe pixels of the export render. RenderAtZoom paints the page
 * control directly, so zoomed output can be compared with the full render.
 */
#include "Obj.DocEffects.h"

#include "DocViewFixture.h"
#include "LayoutTestPrint.h"
#include "ToolClass.nGradientTools.h"
#include "ToolObj.nBevelEffect.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Tighter default than the photo tests use, since these colours are computed, not lossy.
bool Near(QRgb A, QRgb B, int ATolerance = 2)
{
    return std::abs(qRed(A) - qRed(B)) <= ATolerance && std::abs(qGreen(A) - qGreen(B)) <= ATolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= ATolerance;
}

class DocEffectsTest : public DocViewFixture
{
protected:
    // AEffects touches only MiscSettings, so the fill and opacity stay as given.
    PItem AddSquare(const QRectF& ABounds, quint32 AColor,
                    const std::function<void(TDocMiscSettings&)>& AEffects, float AOpacity = 1)
    {
        return AddItem(TDocItemKind::Rectangle, ABounds, [&](TDocItem& AItem) {
            AItem.Fill.Kind = TBrushKind::Solid;
            AItem.Fill.Color = AColor;
            AItem.Opacity = AOpacity;
            if (AEffects) AEffects(AItem.MiscSettings);
        });
    }

    // The page painted at a zoom, as the view paints it.
    QImage RenderAtZoom(double AZoom)
    {
        const QSizeF size = View.Page()->BoundsRect().size() * AZoom;
        // The image is sized from the page's bounds times the zoom; for example, 500×300 at 0.5
        // gives 250×150.
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(AZoom, AZoom);
        TDocPaintContext context;
        context.PageDpi = View.Page()->DPI;
        View.Page()->PaintTo(painter, context);
        return image;
    }
};

// How far from AFrom along the row the colour differs from the plain colour AInside.
int BandWidth(const QImage& AImage, int AFrom, int ARow, QRgb AInside, int ATolerance)
{
    // Returns 0 when the first pixel already matches, and the rest of the row when none does.
    int x = AFrom;
    while (x < AImage.width() && !Near(AImage.pixel(x, ARow), AInside, ATolerance))
        ++x;
    return x - AFrom;
}

TEST_F(DocEffectsTest, BevelSizeTenRendersTheFiftyPixelEffectAndZoomHalfShowsItHalved)
{
    SetPage(500, 300);
    const QRgb grey = 0xFF808080;
    const auto bevel = [](int ASize) {
        // Sets only the bevel keys; the other effects keep their defaults.
        return [ASize](TDocMiscSettings& S) {
            S.SetValueBool(QStringLiteral("BevelEnabled"), true);
            S.SetValueInt(QStringLiteral("BevelSize"), ASize);
        };
    };
    const PItem node = AddSquare(QRectF(50, 50, 400, 200), grey, bevel(10));
    // BevelPixels is five times BevelSize, so 10 becomes 50.
    EXPECT_EQ(Control(node)->Effects.BevelPixels(), 50);
    const QImage full = Render();
    // Measured along the middle row, from the item's left edge inward.
    const int band = BandWidth(full, 50, 150, grey, 0);

    // The band is what the bevel effect of size 50 makes of the item; the shape of that band is
    // the effect's own business, checked against an independent blur in its tests.
    QImage direct(410, 210, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    QPainter(&direct).fillRect(5, 5, 400, 200, QColor::fromRgba(grey));
    TnBevelEffect effect;
    effect.SetSize(50);
    effect.ProcessEffect(direct);
    EXPECT_GT(band, 0);
    EXPECT_EQ(band, BandWidth(direct, 5, 105, grey, 0));
    EXPECT_TRUE(Near(full.pixel(250, 150), grey, 0));

    // The view at zoom 0.5 shows that picture at half the size, not a bevel computed anew.
    EXPECT_NEAR(BandWidth(RenderAtZoom(0.5), 25, 75, grey, 0), band / 2.0, 2);

    // A narrower bevel loses nothing to the rounding: BevelSize 5 is 25 pixels wide.
    Item(node).MiscSettings.SetValueInt(QStringLiteral("BevelSize"), 5);
    Update(node);
    EXPECT_EQ(BandWidth(Render(), 50, 150, grey, 0), 25);
}

TEST_F(DocEffectsTest, EffectsRunInTheirFixedOrder)
{
    // The shadow comes first, so the monochrome effect turns the blue shadow grey too.
    AddSquare(QRectF(50, 50, 100, 100), 0xFFFF0000, [](TDocMiscSettings& S) {
        S.SetValueBool(QStringLiteral("MonochromeEnabled"), true);
        S.SetValueBool(QStringLiteral("ShadowEnabled"), true);
        S.SetValueColor(QStringLiteral("ShadowColor"), 0xFF0000FF);
        S.SetValueFloat(QStringLiteral("ShadowDirection"), 0);
        S.SetValueFloat(QStringLiteral("ShadowDistance"), 30);
        S.SetValueFloat(QStringLiteral("ShadowSoftness"), 0);
    });
    const QImage image = Render();
    // Direction 0 puts the shadow to the right. The item ends at x 150 and the shadow spans
    // 80..180, so (165,100) shows shadow only.
    const QRgb shadow = image.pixel(165, 100);
    // Equal red and blue in a shadow that was drawn blue show that it was greyed after being
    // drawn.
    EXPECT_EQ(qRed(shadow), qBlue(shadow));
    EXPECT_LT(qGray(shadow), 60);
    const QRgb item = image.pixel(100, 100);
    EXPECT_EQ(qRed(item), qGreen(item));
    EXPECT_TRUE(Near(image.pixel(100, 40), 0xFFFFFFFF, 0));
}

TEST_F(DocEffectsTest, TheOrderInWhichEffectsWereSwitchedOnDoesNotMatter)
{
    // Both squares get the same settings, switched on in opposite orders, at opacity 0.7.
    const auto shadow = [](TDocMiscSettings& S) {
        S.SetValueBool(QStringLiteral("ShadowEnabled"), true);
        S.SetValueFloat(QStringLiteral("ShadowDistance"), 10);
    };
    const auto bevel = [](TDocMiscSettings& S) { S.SetValueBool(QStringLiteral("BevelEnabled"), true); };
    AddSquare(
        QRectF(20, 20, 150, 150), 0xFF3080C0,
        [&](TDocMiscSettings& S) {
            shadow(S);
            bevel(S);
        },
        0.7f);
    AddSquare(
        QRectF(220, 20, 150, 150), 0xFF3080C0,
        [&](TDocMiscSettings& S) {
            bevel(S);
            shadow(S);
        },
        0.7f);
    const QImage image = Render();
    // The squares sit at x 20 and 220, so the two 200-wide tiles line up pixel for pixel.
    EXPECT_EQ(image.copy(0, 0, 200, 200), image.copy(200, 0, 200, 200));
}

TEST_F(DocEffectsTest, VisibleOpacityIsTheItemsWithOrWithoutEffects)
{
    const auto centreWith = [&](const std::function<void(TDocMiscSettings&)>& AEffects) {
        Doc.ClearWithNewPage();
        SetPage(400, 300);
        // Each case starts from a fresh page, so only this one square is painted.
        AddSquare(QRectF(50, 50, 200, 200), 0xFFFF0000, AEffects, 0.5f);
        return Render().pixel(150, 150);
    };
    const QRgb plain = centreWith(nullptr);
    // Half-opaque red over white keeps about half of white's green: 255 × 0.5 ≈ 128.
    EXPECT_NEAR(qGreen(plain), 128, 2);
    EXPECT_TRUE(Near(centreWith([](TDocMiscSettings& S) {
                         S.SetValueBool(QStringLiteral("ShadowEnabled"), true);
                         S.SetValueFloat(QStringLiteral("ShadowDirection"), 0);
                         // A distance of 150 to the right puts the shadow at x 200..400, clear of
                         // the probed centre (150,150).
                         S.SetValueFloat(QStringLiteral("ShadowDistance"), 150);
                     }),
                     plain));
    EXPECT_TRUE(Near(
        centreWith([](TDocMiscSettings& S) { S.SetValueBool(QStringLiteral("GaussianBlurEnabled"), true); }),
        plain));
    EXPECT_TRUE(
        Near(centreWith([](TDocMiscSettings& S) { S.SetValueBool(QStringLiteral("BevelEnabled"), true); }),
             plain));
}

TEST_F(DocEffectsTest, BlurRadiusIsTheAmountTimesFive)
{
    AddSquare(QRectF(100, 50, 200, 200), 0xFF000000, [](TDocMiscSettings& S) {
        S.SetValueBool(QStringLiteral("GaussianBlurEnabled"), true);
        S.SetValueFloat(QStringLiteral("GaussianBlurAmount"), 2);
    });
    const QImage image = Render();
    // From the last white pixel left of the edge to the first black one: twice the radius.
    int white = 0;
    while (white < 200 && Near(image.pixel(white + 1, 150), 0xFFFFFFFF, 0))
        ++white;
    int black = white;
    while (black < 200 && !Near(image.pixel(black, 150), 0xFF000000, 0))
        ++black;
    EXPECT_NEAR(white, 90, 1);
    EXPECT_NEAR(black - white, 20, 2);
}

TEST_F(DocEffectsTest, ShadowFallsInItsDirectionAtItsDistance)
{
    AddSquare(QRectF(100, 50, 100, 100), 0xFFFF0000, [](TDocMiscSettings& S) {
        // Direction 90 casts downward. The item ends at y 150, so the hard shadow ends at 162.
        S.SetValueBool(QStringLiteral("ShadowEnabled"), true);
        S.SetValueFloat(QStringLiteral("ShadowDirection"), 90);
        S.SetValueFloat(QStringLiteral("ShadowDistance"), 12);
        S.SetValueFloat(QStringLiteral("ShadowSoftness"), 0);
        S.SetValueFloat(QStringLiteral("ShadowOpacity"), 1);
    });
    const QImage image = Render();
    // (150,155) lies in the shadow, (150,163) just past it, and (150,45) above the item, where
    // nothing is cast.
    EXPECT_TRUE(Near(image.pixel(150, 155), 0xFF000000, 0));
    EXPECT_TRUE(Near(image.pixel(150, 163), 0xFFFFFFFF, 0));
    EXPECT_TRUE(Near(image.pixel(150, 45), 0xFFFFFFFF, 0));
    EXPECT_TRUE(Near(image.pixel(150, 100), 0xFFFF0000, 0));
}

TEST_F(DocEffectsTest, ReflectionMirrorsTheItemBelowItsOffset)
{
    SetPage(300, 300);
    AddItem(TDocItemKind::Rectangle, QRectF(50, 20, 100, 100), [](TDocItem& AItem) {
        // Red at the top to blue at the bottom; the mirror shows the bottom first.
        AItem.Fill.Kind = TBrushKind::Gradient;
        AItem.Fill.Gradient.Color = 0xFFFF0000;
        AItem.Fill.Gradient.Color1 = 0xFF0000FF;
        // Angle 90 runs the gradient from Color at the top to Color1 at the bottom.
        nGradientTools::AngleToStartStopPosition(90, AItem.Fill.Gradient);
        AItem.MiscSettings.SetValueBool(QStringLiteral("ReflectionEnabled"), true);
        AItem.MiscSettings.SetValueInt(QStringLiteral("ReflectionOffset"), 10);
        AItem.MiscSettings.SetValueFloat(QStringLiteral("ReflectionLength"), 0.5f);
    });
    const QImage image = Render();
    // The item ends at y 120, and the 10-pixel offset leaves 120..130 white.
    EXPECT_TRUE(Near(image.pixel(100, 125), 0xFFFFFFFF, 0));
    // The mirror starts with the item's bottom row, so it is blue.
    const QRgb first = image.pixel(100, 131);
    EXPECT_GT(qBlue(first), 200);
    EXPECT_LT(qRed(first), 40);
    // It fades out and ends after half the item's height.
    EXPECT_GT(qGray(image.pixel(100, 175)), qGray(first) + 80);
    // A length of 0.5 of the 100-pixel item ends the reflection at 180.
    EXPECT_TRUE(Near(image.pixel(100, 185), 0xFFFFFFFF, 0));
}

TEST_F(DocEffectsTest, ContrastAndBrightness)
{
    TDocEffects effects;
    effects.ContrastEnabled = true;
    // Brightness 0.2 adds 0.2 × 255 = 51 to each channel, so 0x80 becomes about 0xB3.
    effects.ContrastBrightness = 0.2f;
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x80, 0x80, 0x80));
    effects.Apply(image, image.rect());
    EXPECT_NEAR(qRed(image.pixel(1, 1)), 0x80 + 51, 1);

    effects.ContrastBrightness = 0;
    // Contrast 0 flattens any colour to mid-grey 128.
    effects.ContrastContrast = 0;
    image.fill(QColor(0xFF, 0x20, 0x00));
    effects.Apply(image, image.rect());
    EXPECT_TRUE(Near(image.pixel(1, 1), qRgb(128, 128, 128), 1));
}

TEST(DocEffects, SettingsAreReadWithTheirDefaultsAndDamagedValuesKeepThem)
{
    TDocMiscSettings settings;
    TDocEffects effects;
    effects.Assign(settings);
    // Empty settings switch nothing on.
    EXPECT_FALSE(effects.Any());
    settings.SetValueBool(QStringLiteral("BevelEnabled"), true);
    settings.SetValueStr(QStringLiteral("BevelSize"), QStringLiteral("abc"));
    settings.SetValueBool(QStringLiteral("GaussianBlurEnabled"), true);
    settings.SetValueFloat(QStringLiteral("GaussianBlurAmount"), 1.5f);
    EXPECT_NO_THROW(effects.Assign(settings));
    EXPECT_TRUE(effects.BevelEnabled);
    // The unreadable abc leaves BevelSize at its default of 10.
    EXPECT_EQ(effects.BevelSize, 10);
    EXPECT_EQ(effects.BevelPixels(), 50);
    EXPECT_EQ(effects.BlurRadius(), 8); // 7.5 rounds to the even neighbour
}

TEST_F(DocEffectsTest, HugeSettingsOfADamagedLayoutStillPaint)
{
    // Far beyond any picture: the bevel's blur would ask for gigabytes and the margins would
    // overflow. Each effect reaches at most as far as a page may be large.
    const int limit = TDocView::MaxScreenShotSide;
    for (const char* name :
         {"BevelSize", "GaussianBlurAmount", "ShadowSoftness", "ShadowDistance", "ReflectionOffset"}) {
        Doc.ClearWithNewPage();
        SetPage(400, 300);
        const PItem node = AddSquare(QRectF(50, 50, 100, 100), 0xFFFF0000, [name](TDocMiscSettings& S) {
            for (const char* effect :
                 {"BevelEnabled", "GaussianBlurEnabled", "ShadowEnabled", "ReflectionEnabled"})
                S.SetValueBool(QLatin1String(effect), true);
            S.SetValueStr(QLatin1String(name), QStringLiteral("2000000000"));
        });
        const TDocEffects& effects = Control(node)->Effects;
        EXPECT_LE(effects.BevelPixels(), limit) << name;
        EXPECT_LE(effects.BlurRadius(), limit) << name;
        EXPECT_LE(effects.ShadowBlurRadius(), limit) << name;
        EXPECT_LE(effects.ShadowOffset().x(), limit) << name;
        QImage image;
        // Rendering must neither throw nor come back empty, whichever value was inflated.
        EXPECT_NO_THROW(image = Render()) << name;
        EXPECT_FALSE(image.isNull()) << name;
    }
}

} // namespace
