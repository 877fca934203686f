/*
 * Tests TDocPainter by painting shapes, text and codes into small images and checking single
 * pixels or the ink bounds that Ink reports. Each test hands a lambda to Paint, which runs it on a
 * painter over a fresh white image, and the helpers below build the brushes, strokes and corner
 * and side sets that PaintRectangle and PaintEllipse take. Colours are 0xAARRGGBB values, compared
 * directly with QRgb pixels. Text and code tests fill a TDocItem and check PaintText and PaintCode
 * results against DPI, placeholder escaping and encodability.
 */
#include "Obj.DocPainter.h"

#include "InkBounds.h"
#include "LayoutTestPrint.h"
#include "Obj.DocTree.h"
#include "ToolClass.nGradientTools.h"
#include "ToolObj.nHtmlText.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The image is premultiplied ARGB filled with white, so any pixel that is not white was painted by
// the code under test.
QImage WhiteImage(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The translate calls that tests make stay on this painter only, so no other image is affected.
QImage Paint(int AWidth, int AHeight, const std::function<void(QPainter&)>& APaint)
{
    QImage image = WhiteImage(AWidth, AHeight);
    QPainter painter(&image);
    APaint(painter);
    return image;
}

TDocBrush Solid(quint32 AColor)
{
    TDocBrush brush;
    brush.Kind = TBrushKind::Solid;
    brush.Color = AColor;
    return brush;
}

TDocStrokeBrush NoStroke()
{
    TDocStrokeBrush stroke;
    stroke.Kind = TBrushKind::None;
    return stroke;
}

// An opaque black stroke of the given width; width 0 is used below to check that a Solid stroke
// with no thickness draws nothing.
TDocStrokeBrush BlackStroke(float AThickness)
{
    TDocStrokeBrush stroke;
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = 0xFF000000;
    stroke.Thickness = AThickness;
    return stroke;
}

// Every corner and side; tests pass smaller sets to limit corner shaping or stroking to those
// members.
const TCorners AllCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
const TSides AllSides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right};

// qGray gives a luminance from 0 for black to 255 for white, which the gradient bounds below use.
int Grey(QRgb APixel)
{
    return qGray(APixel);
}

TEST(DocPainter, SolidFillFillsTheBoxAndTheStrokeStaysInsideIt)
{
    const QImage image = Paint(140, 140, [](QPainter& p) {
        // The box now spans (20, 20) to (120, 120) in image pixels; radius 0 keeps its corners
        // square.
        p.translate(20, 20);
        TDocPainter::PaintRectangle(p, QRectF(0, 0, 100, 100), Solid(0xFFFF0000), BlackStroke(10),
                                    TCornerType::Round, AllCorners, 0, 0, AllSides, 1);
    });
    EXPECT_EQ(image.pixel(70, 70), 0xFFFF0000u);
    // A 10-pixel stroke lies inside the box edge, from x 20 to 30, rather than centred on it: x 22
    // and 29 are black and x 31 is already fill.
    EXPECT_EQ(image.pixel(22, 70), 0xFF000000u);
    EXPECT_EQ(image.pixel(29, 70), 0xFF000000u);
    EXPECT_EQ(image.pixel(31, 70), 0xFFFF0000u);
    // Ink equal to the box shows that neither stroke nor fill reaches outside it.
    EXPECT_EQ(Ink(image), QRect(20, 20, 100, 100));
}

TEST(DocPainter, NoBrushAndNoStrokePaintNothing)
{
    TDocBrush none;
    none.Kind = TBrushKind::None;
    TDocStrokeBrush zero = BlackStroke(0);
    const QImage image = Paint(60, 60, [&](QPainter& p) {
        TDocPainter::PaintRectangle(p, QRectF(10, 10, 40, 40), none, zero, TCornerType::Round, AllCorners, 0,
                                    0, AllSides, 1);
        TDocPainter::PaintEllipse(p, QRectF(10, 10, 40, 40), none, NoStroke(), 1);
    });
    EXPECT_TRUE(Ink(image).isEmpty());
}

TEST(DocPainter, GradientRunsAlongItsAngle)
{
    struct Case
    {
        float Angle;
        QPoint Dark, Light; // the gradient's first colour (black) and its last (white)
    };
    // Probes sit 3 pixels in from the edges where the gradient starts and ends: 0 runs left to
    // right, 90 top to bottom, 180 and -90 the other way, and 45 corner to corner.
    const Case cases[] = {
        {0, {3, 50}, {96, 50}},   {90, {50, 3}, {50, 96}}, {180, {96, 50}, {3, 50}},
        {-90, {50, 96}, {50, 3}}, {45, {3, 3}, {96, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angle);
        TDocBrush brush;
        brush.Kind = TBrushKind::Gradient;
        brush.Gradient.Color = 0xFF000000;
        brush.Gradient.Color1 = 0xFFFFFFFF;
        // Derives the gradient's start and stop points from the angle; the colours are set before,
        // so the brush is complete when painted.
        nGradientTools::AngleToStartStopPosition(c.Angle, brush.Gradient);
        const QImage image = Paint(100, 100, [&](QPainter& p) {
            TDocPainter::PaintRectangle(p, QRectF(0, 0, 100, 100), brush, NoStroke(), TCornerType::Round,
                                        AllCorners, 0, 0, AllSides, 1);
        });
        EXPECT_LT(Grey(image.pixel(c.Dark)), 20);
        EXPECT_GT(Grey(image.pixel(c.Light)), 235);
        // The centre lies halfway along every direction tested, so it is close to mid grey, 128.
        EXPECT_NEAR(Grey(image.pixel(50, 50)), 128, 12);
    }
}

TEST(DocPainter, RadialGradientRunsFromTheCentre)
{
    TDocBrush brush;
    brush.Kind = TBrushKind::Gradient;
    brush.Gradient.Style = TGradientStyle::Radial;
    brush.Gradient.Color = 0xFFFF0000;
    brush.Gradient.Color1 = 0xFF0000FF;
    // A radial gradient puts the first colour, red, at the centre and moves to the second, blue,
    // at the rim, which (50, 2) is close to.
    const QImage image = Paint(100, 100, [&](QPainter& p) {
        TDocPainter::PaintEllipse(p, QRectF(0, 0, 100, 100), brush, NoStroke(), 1);
    });
    EXPECT_GT(qRed(image.pixel(50, 50)), 240);
    EXPECT_GT(qBlue(image.pixel(50, 2)), 200);
}

TEST(DocPainter, CornerKindsCutTheCornerDifferently)
{
    // A 400 x 400 rectangle with radius 120; probes near the top-left corner, from the corner
    // point inwards. Expected: filled (true) or cut away (false).
    struct Case
    {
        TCornerType Kind;
        bool Expected[4];
    };
    // The first three probes lie on the diagonal, moving in from the corner, and the last lies
    // beside it; each corner kind in turn cuts away more of them, and InnerLine cuts all four.
    const QPoint probes[] = {{8, 8}, {45, 45}, {70, 70}, {66, 100}};
    const Case cases[] = {
        {TCornerType::Round, {false, true, true, true}},
        {TCornerType::Bevel, {false, false, true, true}},
        {TCornerType::InnerRound, {false, false, false, true}},
        {TCornerType::InnerLine, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        const QImage image = Paint(400, 400, [&](QPainter& p) {
            TDocPainter::PaintRectangle(p, QRectF(0, 0, 400, 400), Solid(0xFF000000), NoStroke(), c.Kind,
                                        {TCorner::TopLeft}, 120, 120, AllSides, 1);
        });
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(!IsWhite(image.pixel(probes[i])), c.Expected[i]);
        }
        // Only the corner in the set is cut.
        EXPECT_FALSE(IsWhite(image.pixel(391, 8)));
        EXPECT_FALSE(IsWhite(image.pixel(391, 391)));
        EXPECT_FALSE(IsWhite(image.pixel(8, 391)));
    }
}

TEST(DocPainter, RadiiAreClampedToHalfTheSides)
{
    // Radius 1000 on a 100 x 60 box: the corners are half the sides, so the box is a rounded
    // shape that still reaches the middle of every edge.
    const QImage image = Paint(100, 60, [](QPainter& p) {
        // With the radii clamped to 50 and 30, (10, 5) and (90, 55) fall in the bevelled corners,
        // while the midpoints of the top and left edges stay filled.
        TDocPainter::PaintRectangle(p, QRectF(0, 0, 100, 60), Solid(0xFF000000), NoStroke(),
                                    TCornerType::Bevel, AllCorners, 1000, 1000, AllSides, 1);
    });
    EXPECT_FALSE(IsWhite(image.pixel(50, 1)));
    EXPECT_FALSE(IsWhite(image.pixel(1, 30)));
    EXPECT_TRUE(IsWhite(image.pixel(10, 5)));
    EXPECT_TRUE(IsWhite(image.pixel(90, 55)));
}

TEST(DocPainter, StrokeOnlyOnTheChosenSides)
{
    TDocBrush none;
    none.Kind = TBrushKind::None;
    struct Case
    {
        TSides Sides;
        bool Top, Left, Bottom, Right;
    };
    // Each case lists the sides to stroke and whether each of top, left, bottom and right should
    // show ink.
    const Case cases[] = {
        {{TSide::Top}, true, false, false, false},
        {{TSide::Left, TSide::Bottom}, false, true, true, false},
        {{TSide::Right}, false, false, false, true},
        {AllSides, true, true, true, true},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(120, 120, [&](QPainter& p) {
            TDocPainter::PaintRectangle(p, QRectF(10, 10, 100, 100), none, BlackStroke(6), TCornerType::Round,
                                        AllCorners, 0, 0, c.Sides, 1);
        });
        // The box spans 10 to 110 with a 6-pixel stroke inside it, so probes 2 or 3 pixels inside
        // each edge hit the stroke when that side is drawn.
        EXPECT_EQ(!IsWhite(image.pixel(60, 12)), c.Top);
        EXPECT_EQ(!IsWhite(image.pixel(12, 60)), c.Left);
        EXPECT_EQ(!IsWhite(image.pixel(60, 107)), c.Bottom);
        EXPECT_EQ(!IsWhite(image.pixel(107, 60)), c.Right);
        // The brush is None, so the inside stays white whatever sides are stroked.
        EXPECT_TRUE(IsWhite(image.pixel(60, 60)));
    }
}

TEST(DocPainter, OpacityBlendsWithWhatLiesBelow)
{
    const QImage image = Paint(50, 50, [](QPainter& p) {
        // Half opacity over white leaves red at 255 and brings green and blue down to about 255 ×
        // 0.5 ≈ 128.
        TDocPainter::PaintRectangle(p, QRectF(0, 0, 50, 50), Solid(0xFFFF0000), NoStroke(),
                                    TCornerType::Round, AllCorners, 0, 0, AllSides, 0.5f);
    });
    const QRgb c = image.pixel(25, 25);
    EXPECT_EQ(qRed(c), 255);
    EXPECT_NEAR(qGreen(c), 128, 2);
    EXPECT_NEAR(qBlue(c), 128, 2);
}

TEST(DocPainter, ItemTransformTurnsAboutTheCentre)
{
    // A 20 x 100 box at (90, 50) turned by 90 degrees lies across (50, 90)..(150, 110).
    const QTransform t = TDocPainter::ItemTransform(QRectF(90, 50, 20, 100), 90);
    const QRectF mapped = t.mapRect(QRectF(0, 0, 20, 100));
    EXPECT_NEAR(mapped.left(), 50, 1e-9);
    EXPECT_NEAR(mapped.top(), 90, 1e-9);
    EXPECT_NEAR(mapped.width(), 100, 1e-9);
    EXPECT_NEAR(mapped.height(), 20, 1e-9);
}

TEST(DocPainter, PlaceholderValuesAreEscapedForTheMarkup)
{
    TDocTree doc;
    doc.PlaceHolderList().SetValue(QStringLiteral("Lastname"), QStringLiteral("Smith <Jr>"));
    doc.PlaceHolderList().SetValue(QStringLiteral("Firstname"), QStringLiteral("Anna <Lena"));
    doc.PlaceHolderList().SetValue(QStringLiteral("Class"), QStringLiteral("7b"));
    // The placeholder lookup ignores case, since "[lastname]" takes the value of Lastname; the
    // value's "<" and ">" come out as "&amp;lt;" and "&amp;gt;", while the markup's own <B> tags
    // stay as they are.
    EXPECT_EQ(TDocPainter::ReplacePlaceholdersInMarkup(doc, QStringLiteral("<B>[lastname]</B>, [Class]")),
              QStringLiteral("<B>Smith &amp;lt;Jr&amp;gt;</B>, 7b"));
    // Codes and file names take the values as they are.
    EXPECT_EQ(doc.ReplacePlaceHolders(QStringLiteral("[Lastname]")), QStringLiteral("Smith <Jr>"));

    // Painted, the escaped value reads as typed; unescaped, the engine takes "<Jr" for a tag,
    // which swallows the rest of the text.
    TDocItem item;
    item.SizeX = 400;
    item.SizeY = 60;
    item.Fill = Solid(0xFF000000);
    item.Stroke = NoStroke();
    item.TextSettings.Name = QStringLiteral("DejaVu Sans");
    item.TextSettings.Size = 20;
    item.TextSettings.HorzAlign = TDocTextAlign::Leading;
    const auto render = [&](const QString& AText) {
        return Paint(400, 60, [&](QPainter& p) { TDocPainter::PaintText(p, item, AText, 96, 1); });
    };
    for (const QString& text :
         {QStringLiteral("[Lastname] and more"), QStringLiteral("[Firstname] and more")}) {
        const QImage escaped = render(TDocPainter::ReplacePlaceholdersInMarkup(doc, text));
        const QImage raw = render(doc.ReplacePlaceHolders(text));
        // The raw text loses everything after its "<Jr" or "<Lena", so the escaped text's ink
        // should be more than 20 pixels wider.
        EXPECT_GT(Ink(escaped).width(), Ink(raw).width() + 20);
    }
}

TEST(DocPainter, CaseChange)
{
    // Proper capitalises the letter after a hyphen or an apostrophe as well as the first letter;
    // Upper and Lower also convert umlauts.
    EXPECT_EQ(TDocPainter::ChangeCase(QStringLiteral("anna-lena o'neil"), TDocTextCaseChange::Proper),
              QStringLiteral("Anna-Lena O'Neil"));
    EXPECT_EQ(TDocPainter::ChangeCase(QStringLiteral("Müller"), TDocTextCaseChange::Upper),
              QStringLiteral("MÜLLER"));
    EXPECT_EQ(TDocPainter::ChangeCase(QStringLiteral("Müller"), TDocTextCaseChange::Lower),
              QStringLiteral("müller"));
    EXPECT_EQ(TDocPainter::ChangeCase(QStringLiteral("Müller"), TDocTextCaseChange::None),
              QStringLiteral("Müller"));
}

TEST(DocPainter, TextInkLiesInsideItsBoxAtThePageDpi)
{
    TDocItem item;
    item.SizeX = 300;
    item.SizeY = 80;
    item.Fill = Solid(0xFF000000);
    item.Stroke = NoStroke();
    item.TextSettings.Name = QStringLiteral("DejaVu Sans");
    item.TextSettings.Size = 12;
    item.TextSettings.WordWrap = true;
    const QString text = QStringLiteral("A long line of text that must wrap and shrink to stay in its box: "
                                        "<B>Anna-Lena</B> Müller-Lüdenscheidt, class 7b, 2024/25");
    // 12 at 300 DPI is 37.5 page pixels: far too large, so the text is wrapped and shrunk.
    const QImage image = Paint(400, 200, [&](QPainter& p) {
        p.translate(50, 60);
        TDocPainter::PaintText(p, item, text, 300, 1);
    });
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isEmpty());
    // The item box, moved by the translate, is (50, 60) with size 300 × 80, and all ink must lie
    // within it.
    EXPECT_TRUE(QRect(50, 60, 300, 80).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // Without shrinking a line is 37.5 pixels tall; at 96 DPI the same size is smaller.
    const QImage small = Paint(400, 200, [&](QPainter& p) {
        p.translate(50, 60);
        TDocPainter::PaintText(p, item, QStringLiteral("Anna"), 96, 1);
    });
    const QImage large = Paint(400, 200, [&](QPainter& p) {
        p.translate(50, 60);
        TDocPainter::PaintText(p, item, QStringLiteral("Anna"), 300, 1);
    });
    // "Anna" fits in the box unshrunk at both resolutions, so its ink heights should differ by
    // about 300 / 96 ≈ 3.1.
    EXPECT_NEAR(double(Ink(large).height()) / Ink(small).height(), 300.0 / 96, 0.5);
}

TEST(DocPainter, CodesAreInTheFillColourOnATransparentBackground)
{
    TDocItem item;
    item.SizeX = 300;
    item.SizeY = 120;
    item.Fill = Solid(0xFF2040C0);
    for (TDocCodeKind kind : {TDocCodeKind::QRCode, TDocCodeKind::Barcode128}) {
        item.CodeKind = kind;
        QImage image(300, 120, QImage::Format_ARGB32_Premultiplied);
        // A transparent background makes every pixel with alpha a pixel that the code drew.
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The return value reports whether the content could be encoded.
            EXPECT_TRUE(TDocPainter::PaintCode(p, item, QStringLiteral("0815-4711"), 1));
        }
        int transparent = 0, bars = 0, other = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Pixels exactly in the fill colour count as bars; antialiased edges fall into
                // other and must be fewer than bars.
                if (qAlpha(c) == 0)
                    ++transparent;
                else if (c == 0xFF2040C0)
                    ++bars;
                else
                    ++other; // edges of bars and glyphs
            }
        EXPECT_GT(transparent, 5000);
        EXPECT_GT(bars, 2000);
        EXPECT_LT(other, bars);
    }
}

TEST(DocPainter, CodesThatCannotBeEncodedShowTheMarker)
{
    TDocItem item;
    item.SizeX = 200;
    item.SizeY = 100;
    item.Fill = Solid(0xFF000000);
    // Sets the code kind, paints, and passes PaintCode's result out through AEncoded.
    const auto paint = [&](TDocCodeKind AKind, const QString& AContent, bool& AEncoded) {
        item.CodeKind = AKind;
        return Paint(200, 100, [&](QPainter& p) { AEncoded = TDocPainter::PaintCode(p, item, AContent, 1); });
    };
    // Counts strongly red pixels, the marker drawn for content that could not be encoded; the fill
    // is black, so a drawn code never counts.
    const auto redPixels = [](const QImage& AImage) {
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x) {
                const QRgb c = AImage.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++count;
            }
        return count;
    };
    bool encoded = false;
    // 8000 characters are too many for a QR code, and "Grün" fails as Code 128 but encodes as QR,
    // so only the first two show the marker.
    EXPECT_EQ(redPixels(paint(TDocCodeKind::QRCode, QString(8000, QLatin1Char('x')), encoded)) > 500, true);
    EXPECT_FALSE(encoded);
    EXPECT_GT(redPixels(paint(TDocCodeKind::Barcode128, QStringLiteral("Grün"), encoded)), 500);
    EXPECT_FALSE(encoded);
    EXPECT_EQ(redPixels(paint(TDocCodeKind::QRCode, QStringLiteral("Grün"), encoded)), 0);
    EXPECT_TRUE(encoded);
    EXPECT_EQ(redPixels(paint(TDocCodeKind::Barcode128, QStringLiteral("AB-12345"), encoded)), 0);
    EXPECT_TRUE(encoded);
}

TEST(DocPainter, ACodeFarLargerThanAnyPageIsLeftOut)
{
    // A damaged layout's code item: the picture of its bars would take gigabytes.
    TDocItem item;
    item.SizeX = 40000;
    item.SizeY = 40000;
    item.Fill = Solid(0xFF000000);
    item.CodeKind = TDocCodeKind::Barcode128;
    bool encoded = false;
    const QImage image = Paint(100, 100, [&](QPainter& p) {
        encoded = TDocPainter::PaintCode(p, item, QStringLiteral("AB-12345"), 1);
    });
    // The content still encodes, so true comes back even though nothing is drawn for an item this
    // size.
    EXPECT_TRUE(encoded);
    EXPECT_TRUE(Ink(image).isEmpty());
}

} // namespace
