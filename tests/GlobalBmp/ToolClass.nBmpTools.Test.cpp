/*
 * Checks the nBmpTools unit conversions, rectangle fitting and placement, alignment mapping,
 * opaque-area scanning and path fitting against small hand-computed cases. Each table lists the
 * inputs and the exact rectangle or value expected, so a failure names the case by its values.
 * Images start fully transparent and are painted with QPainter to place known opaque blocks.
 */
#include "ToolClass.nBmpTools.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QImage Transparent(int AWidth, int AHeight)
{
    // Filling premultiplied ARGB32 with transparent gives alpha 0 everywhere, which is the
    // background GetOpaqueBounds skips.
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(nBmpTools, ConvertUnitsGoesThroughPixels)
{
    struct Case
    {
        float Value, SrcDpi, DstDpi;
        TnUnits Src, Dst;
        float Want;
    };
    // Conversions go from the value to pixels at SrcDpi, then from pixels to the target unit at
    // DstDpi. For example, 10 mm at 300 DPI is 10 / 25.4 x 300 = 118.11 pixels, which at 150 DPI
    // is 118.11 / 150 x 25.4 = 20 mm. Likewise, 8 inches are 8 x 25.4 = 203.2 mm.
    const Case cases[] = {
        {1, 300, 300, TnUnits::Inch, TnUnits::Pixel, 300},
        {300, 300, 300, TnUnits::Pixel, TnUnits::CM, 2.54f},
        {10, 300, 150, TnUnits::MM, TnUnits::MM, 20},
        {2.54f, 300, 300, TnUnits::CM, TnUnits::Inch, 1},
        {8, 300, 300, TnUnits::Inch, TnUnits::MM, 203.2f},
        {123.5f, 0, -7, TnUnits::Pixel, TnUnits::Pixel, 123.5f}, // pixels ignore both DPI values
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ConvertUnits(c.Value, c.SrcDpi, c.DstDpi, c.Src, c.Dst), c.Want)
            << c.Value << " " << UnitsToStr(c.Src).toStdString() << " -> " << UnitsToStr(c.Dst).toStdString();

    EXPECT_FLOAT_EQ(PixelsToUnits(600, 300, TnUnits::Inch), 2);
    EXPECT_FLOAT_EQ(PixelsToUnits(1, 300, TnUnits::MM), 25.4f / 300);
    // UnitsToPixels rounds half to even: 2.5 pixels give 2 and 3.5 give 4.
    EXPECT_EQ(UnitsToPixels(2.5f, 1, TnUnits::Inch), 2);
    EXPECT_EQ(UnitsToPixels(3.5f, 1, TnUnits::Inch), 4);
    // 2.54 cm is 1 inch, so it comes to 300 pixels at 300 DPI.
    EXPECT_EQ(UnitsToPixels(2.54f, 300, TnUnits::CM), 300);
}

TEST(nBmpTools, ConvertUnitsWithoutAUsableDpiLeavesTheValue)
{
    // A DPI of 0 or less (non-page items store DPI=0) must not turn lengths into inf or NaN.
    struct Case
    {
        float SrcDpi, DstDpi;
        TnUnits Src, Dst;
    };
    const Case cases[] = {
        {300, 0, TnUnits::Pixel, TnUnits::CM},  {0, 300, TnUnits::Inch, TnUnits::Pixel},
        {-72, 300, TnUnits::MM, TnUnits::Inch}, {300, -1, TnUnits::CM, TnUnits::MM},
        {0, 0, TnUnits::Inch, TnUnits::CM},
    };
    for (const Case& c : cases) {
        const float result = ConvertUnits(42, c.SrcDpi, c.DstDpi, c.Src, c.Dst);
        EXPECT_TRUE(std::isfinite(result));
        EXPECT_FLOAT_EQ(result, 42);
    }
    // Without a usable DPI the value comes back unchanged as the pixel count: 3 inches give 3.
    EXPECT_EQ(UnitsToPixels(3, 0, TnUnits::Inch), 3);
}

TEST(nBmpTools, UnitNames)
{
    const TnUnits all[] = {TnUnits::Pixel, TnUnits::Inch, TnUnits::CM, TnUnits::MM};
    const char* names[] = {"Pixel", "Inch", "CM", "MM"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(UnitsToStr(all[i]), QLatin1String(names[i]));
        EXPECT_EQ(StrToUnits(QLatin1String(names[i])), all[i]);
        EXPECT_EQ(TnUnitsHelper::ToString(all[i]), QLatin1String(names[i]));
    }
    // Names are matched regardless of case, so cm and mm are accepted.
    EXPECT_EQ(StrToUnits(QStringLiteral("cm")), TnUnits::CM);
    TnUnits unit = TnUnits::Pixel;
    // FromString writes the unit through its reference argument.
    TnUnitsHelper::FromString(unit, QStringLiteral("mm"));
    EXPECT_EQ(unit, TnUnits::MM);

    // An unknown name is no unit; conversions with it keep the value instead of computing garbage.
    const TnUnits unknown = StrToUnits(QStringLiteral("Points"));
    // An unknown name gives the value 255, outside the four units, and UnitsToStr yields an empty
    // name for it.
    EXPECT_EQ(static_cast<int>(unknown), 255);
    EXPECT_TRUE(UnitsToStr(unknown).isEmpty());
    EXPECT_FLOAT_EQ(ConvertUnits(5, 300, 300, unknown, TnUnits::Pixel), 5);
}

TEST(nBmpTools, LandscapeTests)
{
    // A square counts as landscape (width >= height). A null image does not, nor does a rectangle
    // of zero height or a ratio of 0 to 0.
    EXPECT_TRUE(IsBitmapLandscape(Transparent(100, 100)));
    EXPECT_FALSE(IsBitmapLandscape(Transparent(99, 100)));
    EXPECT_FALSE(IsBitmapLandscape(QImage()));
    EXPECT_FALSE(IsRectLandscape(QRectF(0, 0, 10, 0)));
    EXPECT_TRUE(IsRectLandscape(QRectF(5, 5, 20, 10)));
    EXPECT_FALSE(IsLandscapeRatio(0, 0));
}

TEST(nBmpTools, PlaceRectInto)
{
    struct Case
    {
        QRectF R;
        float Dx, Dy;
        QRectF Want;
    };
    const QRectF area(0, 0, 200, 100);
    // Dx and Dy run from -1 (left, top) through 0 (centre) to 1 (right, bottom) across the free
    // space. With 150 x 50 free, Dx = 0.5 gives 75 + 0.5 x 75 = 112.5 and Dy = -0.5 gives 25 - 0.5
    // x 25 = 12.5. The rectangle's own origin is ignored, as the (7, 9) case shows. A rectangle
    // too big is first fitted with its ratio kept, so 100 x 400 becomes 25 x 100.
    const Case cases[] = {
        {{0, 0, 50, 50}, -1, 1, {0, 50, 50, 50}},    {{0, 0, 50, 50}, 0, 0, {75, 25, 50, 50}},
        {{7, 9, 50, 50}, 1, -1, {150, 0, 50, 50}},   {{0, 0, 50, 50}, 0.5f, -0.5f, {112.5, 12.5, 50, 50}},
        {{0, 0, 400, 100}, -1, 1, {0, 50, 200, 50}}, // reduced to 200 x 50 first
        {{0, 0, 100, 400}, 1, 0, {175, 0, 25, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceRectInto(c.R, area, c.Dx, c.Dy), c.Want);
    // Offset areas interpolate between their own edges.
    EXPECT_EQ(PlaceRectInto(QRectF(0, 0, 10, 10), QRectF(100, 200, 50, 50), 1, 1), QRectF(140, 240, 10, 10));
}

TEST(nBmpTools, FitAndAlignRect)
{
    struct Case
    {
        QRectF R, Area;
        THorzRectAlign H;
        TVertRectAlign V;
        QRectF Want;
    };
    // A 400 x 200 rectangle in a 100 x 100 area becomes 100 x 50, so only vertical alignment moves
    // it, to y = 0, 25 or 50. A 10 x 10 rectangle in the 100 x 50 area at (10, 20) grows to 50 x
    // 50, so only horizontal alignment moves it: Right gives x = 10 + 100 - 50 = 60 and Center
    // gives x = 10 + 25 = 35.
    const Case cases[] = {
        {{0, 0, 400, 200}, {0, 0, 100, 100}, THorzRectAlign::Left, TVertRectAlign::Top, {0, 0, 100, 50}},
        {{0, 0, 400, 200},
         {0, 0, 100, 100},
         THorzRectAlign::Center,
         TVertRectAlign::Center,
         {0, 25, 100, 50}},
        {{0, 0, 400, 200}, {0, 0, 100, 100}, THorzRectAlign::Right, TVertRectAlign::Bottom, {0, 50, 100, 50}},
        // enlarged as well as reduced
        {{0, 0, 10, 10}, {10, 20, 100, 50}, THorzRectAlign::Right, TVertRectAlign::Center, {60, 20, 50, 50}},
        {{0, 0, 10, 10}, {10, 20, 100, 50}, THorzRectAlign::Left, TVertRectAlign::Top, {10, 20, 50, 50}},
        {{0, 0, 10, 10}, {10, 20, 100, 50}, THorzRectAlign::Center, TVertRectAlign::Bottom, {35, 20, 50, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitAndAlignRect(c.R, c.Area, c.H, c.V), c.Want);
}

TEST(nBmpTools, SwapAndMatchOrientation)
{
    // SwapRectSides keeps the top-left corner and exchanges width and height.
    EXPECT_EQ(SwapRectSides(QRectF(3, 4, 10, 20)), QRectF(3, 4, 20, 10));
    // The first rectangle is turned only when its orientation differs from the second's; a square
    // matches either orientation.
    EXPECT_EQ(MatchRectOrientation(QRectF(0, 0, 10, 20), QRectF(0, 0, 300, 200)), QRectF(0, 0, 20, 10));
    EXPECT_EQ(MatchRectOrientation(QRectF(0, 0, 10, 20), QRectF(0, 0, 200, 300)), QRectF(0, 0, 10, 20));
    EXPECT_EQ(MatchRectOrientation(QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 100)), QRectF(0, 0, 10, 10));
}

TEST(nBmpTools, TextAlignMapsToRectAlign)
{
    EXPECT_EQ(TextAlignToHorzRectAlign(TTextAlign::Leading), THorzRectAlign::Left);
    EXPECT_EQ(TextAlignToHorzRectAlign(TTextAlign::Trailing), THorzRectAlign::Right);
    EXPECT_EQ(TextAlignToHorzRectAlign(TTextAlign::Center), THorzRectAlign::Center);
    EXPECT_EQ(TextAlignToVertRectAlign(TTextAlign::Leading), TVertRectAlign::Top);
    EXPECT_EQ(TextAlignToVertRectAlign(TTextAlign::Trailing), TVertRectAlign::Bottom);
    EXPECT_EQ(TextAlignToVertRectAlign(TTextAlign::Center), TVertRectAlign::Center);
    // The offset is the share of the free space: none, half or all of 30.
    EXPECT_EQ(TextAlignOffset(TTextAlign::Leading, 30), 0.0);
    EXPECT_EQ(TextAlignOffset(TTextAlign::Center, 30), 15.0);
    EXPECT_EQ(TextAlignOffset(TTextAlign::Trailing, 30), 30.0);
}

TEST(nBmpTools, GetOpaqueBoundsKeepsTheImageControlsResult)
{
    QImage image = Transparent(100, 100);
    // With nothing opaque, the start rectangle comes back, or the whole image when the start
    // rectangle is null.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 5, 1), QRect(0, 0, 100, 100));
    EXPECT_EQ(GetOpaqueBounds(image, QRect(10, 10, 30, 40), 5, 4), QRect(10, 10, 30, 40));

    // Opaque in columns 10-29 of rows 20-39: the last opaque row and column fall outside.
    QPainter(&image).fillRect(10, 20, 20, 20, Qt::black);
    // Each side is the first hit column or row scanned from its edge. Width and height are right
    // minus left and bottom minus top, so columns 10 and 29 give a width of 19.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 5, 1), QRect(10, 20, 19, 19));
    // With step 4 the sides stop at the first tested row or column that hits.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 5, 4), QRect(12, 20, 15, 19));
    // The scan is limited to the start rectangle.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(0, 0, 20, 30), 5, 1), QRect(10, 20, 9, 9));
    // A step below 1 counts as 1 instead of looping forever.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 5, 0), QRect(10, 20, 19, 19));
}

TEST(nBmpTools, GetOpaqueBoundsThresholdAndSingleRow)
{
    QImage image = Transparent(100, 100);
    // Alpha must exceed the threshold.
    QPainter(&image).fillRect(40, 40, 10, 10, QColor(0, 0, 0, 5));
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 5, 1), QRect(0, 0, 100, 100));
    // Threshold 5 skips pixels whose alpha is 5, while threshold 4 counts them; the 10 x 10 block
    // then gives 9 x 9.
    EXPECT_EQ(GetOpaqueBounds(image, QRect(), 4, 1), QRect(40, 40, 9, 9));

    // All opaque pixels in one row: zero height, the start rectangle's left and right.
    QImage row = Transparent(100, 100);
    QPainter(&row).fillRect(10, 50, 20, 1, Qt::black);
    EXPECT_EQ(GetOpaqueBounds(row, QRect(), 5, 1), QRect(0, 50, 100, 0));

    // Other pixel formats are scanned by their alpha too; a start rectangle reaching past the
    // bitmap reads nothing outside it.
    QImage rgba = Transparent(100, 100).convertToFormat(QImage::Format_RGBA8888);
    QPainter(&rgba).fillRect(10, 20, 20, 20, Qt::black);
    EXPECT_EQ(GetOpaqueBounds(rgba, QRect(), 5, 1), QRect(10, 20, 19, 19));
    // A start rectangle of (-50, -50, 300, 300) yields the same bounds as scanning the whole
    // image.
    EXPECT_EQ(GetOpaqueBounds(rgba, QRect(-50, -50, 300, 300), 5, 1), QRect(10, 20, 19, 19));
    // A null image returns the start rectangle unchanged.
    EXPECT_EQ(GetOpaqueBounds(QImage(), QRect(1, 2, 3, 4), 5, 1), QRect(1, 2, 3, 4));
}

TEST(nBmpTools, FitPathToRect)
{
    struct Case
    {
        TTextAlign H, V;
        QRectF Want;
    };
    const Case cases[] = {
        {TTextAlign::Center, TTextAlign::Center, {0, 25, 100, 50}},
        {TTextAlign::Leading, TTextAlign::Leading, {0, 0, 100, 50}},
        {TTextAlign::Trailing, TTextAlign::Trailing, {0, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        QPainterPath path;
        path.addRect(10, 10, 20, 10);
        // The 20 x 10 path fits 100 x 100 at scale 5, as 100 x 50. The function returns that scale
        // and moves the path itself, so alignment only changes its top: 0, 25 or 50.
        EXPECT_FLOAT_EQ(FitPathToRect(path, QRectF(0, 0, 100, 100), c.H, c.V), 5);
        const QRectF bounds = path.boundingRect();
        EXPECT_NEAR(bounds.left(), c.Want.left(), 1e-9);
        EXPECT_NEAR(bounds.top(), c.Want.top(), 1e-9);
        EXPECT_NEAR(bounds.width(), c.Want.width(), 1e-9);
        EXPECT_NEAR(bounds.height(), c.Want.height(), 1e-9);
    }
    // A tall path reduced into a wide box: centred horizontally by the fitted rectangle's left.
    QPainterPath tall;
    tall.addRect(0, 0, 10, 200);
    // A 10 x 200 path in 100 x 100 scales by 0.5 to 5 x 100, and Trailing places it at x = 100 - 5
    // = 95.
    EXPECT_FLOAT_EQ(FitPathToRect(tall, QRectF(0, 0, 100, 100), TTextAlign::Trailing, TTextAlign::Center),
                    0.5f);
    EXPECT_EQ(tall.boundingRect(), QRectF(95, 0, 5, 100));

    QPainterPath empty;
    // An empty path gives scale 0 and stays empty.
    EXPECT_FLOAT_EQ(FitPathToRect(empty, QRectF(0, 0, 100, 100), TTextAlign::Center, TTextAlign::Center), 0);
    EXPECT_TRUE(empty.isEmpty());
}
