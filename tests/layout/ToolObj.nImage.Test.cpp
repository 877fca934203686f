/*
 * Checks TnImage painting by drawing it onto white canvases and sampling pixels. It covers the
 * quarter turn chosen from picture and box orientation, cropping to the opaque part, the red-cross
 * placeholder and its caption, opacity limited to the picture, and the repaint notice from
 * setters. TwoHalves gives a picture whose orientation shows in its colours, and NoFrame removes
 * the stroke so frame pixels do not mix into samples. Near compares colour channels with a
 * tolerance for scaling and blending.
 */
#include "ToolObj.nImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Blue = 0xFF0000FF;

// A picture whose top half is red and bottom half blue.
QImage TwoHalves(int AWidth, int AHeight)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(0, 0, AWidth, AHeight / 2, QColor::fromRgba(Red));
    // The bottom half takes the odd row: a height of 5 gives 2 red rows and 3 blue.
    p.fillRect(0, AHeight / 2, AWidth, AHeight - AHeight / 2, QColor::fromRgba(Blue));
    return image;
}

QImage Paint(const TnCustomImage& AImage, const QSize& ASize, float AOpacity = 1)
{
    QImage canvas(ASize, QImage::Format_ARGB32_Premultiplied);
    // With white underneath, anything unpainted shows white and anything partly transparent blends
    // with white.
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    AImage.Paint(p, QSizeF(ASize), AOpacity);
    return canvas;
}

bool Near(QRgb A, QRgb B, int ATolerance = 8)
{
    // Alpha is not compared; samples come from an opaque canvas.
    return std::abs(qRed(A) - qRed(B)) <= ATolerance && std::abs(qGreen(A) - qGreen(B)) <= ATolerance &&
           std::abs(qBlue(A) - qBlue(B)) <= ATolerance;
}

void NoFrame(TnImage& AImage)
{
    TDocStrokeBrush stroke;
    stroke.Kind = TBrushKind::None;
    AImage.SetStroke(stroke);
}

TEST(nImage, QuarterTurnOnlyWhenOrientationsDifferAndTheModeAsksForIt)
{
    struct Case
    {
        QSize Picture, Box;
        TImgAutoRotateMode Mode;
        int Angle;
    };
    // A turn happens only when the picture's orientation differs from the box's, with square
    // counting as landscape for both; Right gives 90 and Left -90.
    const Case cases[] = {
        {{20, 40}, {100, 100}, TImgAutoRotateMode::Right, 90}, // portrait in a square (landscape)
        {{20, 40}, {100, 100}, TImgAutoRotateMode::Left, -90},
        {{20, 40}, {100, 100}, TImgAutoRotateMode::None, 0},
        {{20, 40}, {50, 100}, TImgAutoRotateMode::Right, 0},  // portrait in portrait
        {{40, 40}, {100, 50}, TImgAutoRotateMode::Right, 0},  // square in landscape
        {{40, 40}, {50, 100}, TImgAutoRotateMode::Right, 90}, // square counts as landscape
        {{60, 40}, {50, 100}, TImgAutoRotateMode::None, 0},
    };
    for (const Case& c : cases) {
        TnImage image;
        image.SetBitmap(TwoHalves(c.Picture.width(), c.Picture.height()));
        image.SetImgAutoRotateMode(c.Mode);
        EXPECT_EQ(image.TurnAngle(QSizeF(c.Box)), c.Angle)
            << c.Picture.width() << "x" << c.Picture.height() << " in " << c.Box.width() << "x"
            << c.Box.height();
    }
}

TEST(nImage, TurnedPictureIsPaintedTurnedAndTheBitmapStaysAsItWas)
{
    TnImage image;
    NoFrame(image);
    const QImage picture = TwoHalves(20, 40);
    image.SetBitmap(picture);
    image.SetBmpPaintMode(TBmpPaintMode::Stretch);
    image.SetImgAutoRotateMode(TImgAutoRotateMode::Right);
    // Turned clockwise, the red top comes to the right.
    QImage canvas = Paint(image, QSize(100, 100));
    EXPECT_TRUE(Near(canvas.pixel(90, 50), Red));
    EXPECT_TRUE(Near(canvas.pixel(10, 50), Blue));
    // The same cache key means the bitmap is still the very image set, not a turned copy.
    EXPECT_EQ(image.Bitmap().size(), QSize(20, 40));
    EXPECT_EQ(image.Bitmap().cacheKey(), picture.cacheKey());

    image.SetImgAutoRotateMode(TImgAutoRotateMode::Left);
    canvas = Paint(image, QSize(100, 100));
    EXPECT_TRUE(Near(canvas.pixel(10, 50), Red));
    EXPECT_TRUE(Near(canvas.pixel(90, 50), Blue));

    image.SetImgAutoRotateMode(TImgAutoRotateMode::None);
    canvas = Paint(image, QSize(100, 100));
    EXPECT_TRUE(Near(canvas.pixel(50, 10), Red));
    EXPECT_TRUE(Near(canvas.pixel(50, 90), Blue));
}

TEST(nImage, CropToTheOpaquePart)
{
    TnImage image;
    NoFrame(image);
    image.SetBmpPaintMode(TBmpPaintMode::Stretch);
    image.SetImgCropMode(TImgCropMode::Image);

    // A green square in a transparent margin fills the whole control when cropped.
    QImage margin(100, 100, QImage::Format_ARGB32_Premultiplied);
    margin.fill(Qt::transparent);
    QPainter(&margin).fillRect(20, 20, 60, 60, Qt::green);
    image.SetBitmap(margin);
    // The 60 x 60 green square is stretched over all of 50 x 50, so even the corner pixels are
    // green.
    QImage canvas = Paint(image, QSize(50, 50));
    EXPECT_TRUE(Near(canvas.pixel(1, 1), 0xFF00FF00));
    EXPECT_TRUE(Near(canvas.pixel(48, 48), 0xFF00FF00));

    // A wholly opaque picture loses its last row and column.
    QImage opaque(10, 10, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::blue);
    QPainter p(&opaque);
    p.fillRect(9, 0, 1, 10, Qt::red);
    p.fillRect(0, 9, 10, 1, Qt::red);
    p.end();
    image.SetBitmap(opaque);
    canvas = Paint(image, QSize(90, 90));
    // The 9 x 9 blue remainder scaled to 90 gives 10 pixels per source pixel, so column 84 lies
    // within blue.
    EXPECT_TRUE(Near(canvas.pixel(84, 45), Blue));
    EXPECT_TRUE(Near(canvas.pixel(45, 84), Blue));

    // Without the crop the red edge shows.
    image.SetImgCropMode(TImgCropMode::None);
    canvas = Paint(image, QSize(90, 90));
    // Uncropped, 10 source pixels over 90 give 9 each, and column 88 falls in the red column 9.
    EXPECT_TRUE(Near(canvas.pixel(88, 45), Red));
}

TEST(nImage, WithoutAPictureTheRedCrossShowsTheCaption)
{
    const auto lightGrey = [](const QImage& AImage) {
        int count = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                if (Near(AImage.pixel(x, y), 0xFFD3D3D3, 6)) ++count;
        return count;
    };
    TnImage image;
    TDocBrush fill;
    fill.Kind = TBrushKind::Solid;
    fill.Color = 0xFFFFFFFF;
    image.SetFill(fill);
    QImage canvas = Paint(image, QSize(300, 200));
    // The cross runs along both diagonals of 300 x 200, on which (30, 20) and (270, 20) lie.
    EXPECT_TRUE(Near(canvas.pixel(150, 100), Red));
    EXPECT_TRUE(Near(canvas.pixel(30, 20), Red));
    EXPECT_TRUE(Near(canvas.pixel(270, 20), Red));
    EXPECT_TRUE(Near(canvas.pixel(150, 3), Red)); // the frame, half of it clipped
    // Without a tag string no caption is drawn, so no light grey pixels appear.
    EXPECT_EQ(lightGrey(canvas), 0);

    image.SetTagString(QStringLiteral("IMG_0042.jpg"));
    canvas = Paint(image, QSize(300, 200));
    // The tag string is drawn in light grey, and more than 200 such pixels show it.
    EXPECT_GT(lightGrey(canvas), 200);
}

TEST(nImage, OpacityAppliesToThePictureOnly)
{
    TnImage image;
    TDocBrush fill;
    fill.Kind = TBrushKind::Solid;
    fill.Color = 0xFFFFFFFF;
    image.SetFill(fill);
    QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    image.SetBitmap(red);
    image.SetBmpPaintMode(TBmpPaintMode::Stretch);
    const QImage canvas = Paint(image, QSize(100, 100), 0.5f);
    const QRgb centre = canvas.pixel(50, 50);
    // Red at half opacity over the white fill gives about (255, 128, 128): red stays full and
    // green falls to half.
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_NEAR(qGreen(centre), 128, 2);
    // The frame (black, 1 pixel) and the fill stay opaque.
    EXPECT_EQ(canvas.pixel(0, 50), 0xFF000000u);
}

TEST(nImage, EverySetterRepaintsEvenWithAnUnchangedValue)
{
    TnImage image;
    int repaints = 0;
    image.OnRepaint = [&] { ++repaints; };
    image.SetBmpScale(image.BmpScale());
    image.SetBmpPaintMode(image.BmpPaintMode());
    image.SetImgAutoRotateMode(image.ImgAutoRotateMode());
    image.SetFill(image.Fill());
    // Four setters give four repaints, so none skips a value equal to the current one.
    EXPECT_EQ(repaints, 4);
}

} // namespace
