/*
 * Checks TnBevelEffect from several sides. StackBlur runs on random pixels and is compared value
 * by value with ReferenceBlur, a slow direct form of the same weighted average. The other tests
 * drive the effect through its settings and ProcessEffect on small QImages. They cover the
 * defaults and change notification, the enlarged area, pictures that must come back unchanged,
 * edges lit or shaded by the light direction, and the pixels and formats the effect leaves alone.
 */
#include "ToolObj.nBevelEffect.h"

#include <QColor>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The stack blur's definition computed directly: every output value is the weighted sum over
// offsets -r..r with weights r + 1 - |offset|, edges repeated, divided by (r + 1)^2 and
// truncated, first along rows and then along columns.
std::vector<quint32> ReferenceBlur(const std::vector<quint32>& APixels, int AWidth, int AHeight, int ARadius,
                                   bool AAlpha)
{
    // The divisor is the sum of the triangle weights: for radius 2 they are 1, 2, 3, 2, 1, which
    // add up to 9 = (2 + 1)^2.
    const qint64 divisor = qint64(ARadius + 1) * (ARadius + 1);
    // One entry per pixel holds the four channels after the horizontal pass, already truncated;
    // the vertical pass reads these values.
    std::vector<std::array<qint64, 4>> rows(APixels.size());
    const auto channel = [](quint32 APixel, int AChannel) {
        // Channel 0 is the top byte of the 32-bit value and channel 3 the lowest.
        return qint64(APixel >> (24 - 8 * AChannel) & 0xFF);
    };
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                qint64 sum = 0;
                for (int o = -ARadius; o <= ARadius; ++o)
                    sum += (ARadius + 1 - std::abs(o)) *
                           channel(APixels[std::size_t(y * AWidth + std::clamp(x + o, 0, AWidth - 1))], c);
                rows[std::size_t(y * AWidth + x)][std::size_t(c)] = sum / divisor;
            }
    std::vector<quint32> out(APixels.size());
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) {
            quint32 pixel = 0;
            for (int c = 0; c < 4; ++c) {
                qint64 sum = 0;
                for (int o = -ARadius; o <= ARadius; ++o)
                    sum += (ARadius + 1 - std::abs(o)) *
                           rows[std::size_t(std::clamp(y + o, 0, AHeight - 1) * AWidth + x)][std::size_t(c)];
                // Without AAlpha the top byte of every output pixel is 0, whatever the input held.
                const quint32 value = c == 0 && !AAlpha ? 0 : quint32(sum / divisor);
                pixel |= value << (24 - 8 * c);
            }
            out[std::size_t(y * AWidth + x)] = pixel;
        }
    return out;
}

// A mid-grey opaque square (10..29) in a transparent 40 x 40 picture.
QImage Square(QColor AColor = QColor(128, 128, 128))
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(10, 10, 20, 20, AColor);
    return image;
}

int Lightness(QRgb APixel)
{
    return QColor::fromRgba(qUnpremultiply(APixel)).lightness();
}

} // namespace

TEST(nBevelEffect, StackBlurMatchesItsDefinition)
{
    QRandomGenerator random(42);
    const struct
    {
        int Width, Height, Radius;
        bool Alpha;
    } cases[] = {{7, 5, 1, true}, {13, 9, 2, true}, {16, 16, 5, false}, {6, 11, 20, true}, {1, 1, 3, true}};
    for (const auto& c : cases) {
        std::vector<quint32> pixels(std::size_t(c.Width * c.Height));
        for (quint32& p : pixels)
            p = random.generate();
        std::vector<quint32> blurred = pixels;
        TnBevelEffect::StackBlur(blurred.data(), c.Width, c.Height, c.Radius, c.Alpha);
        EXPECT_EQ(blurred, ReferenceBlur(pixels, c.Width, c.Height, c.Radius, c.Alpha))
            << c.Width << "x" << c.Height << " r" << c.Radius;
    }
    // Radius 0 gives weight 1 and divisor 1, so every value must come back as it was.
    std::vector<quint32> pixels{1, 2, 3, 4};
    TnBevelEffect::StackBlur(pixels.data(), 2, 2, 0, true);
    EXPECT_EQ(pixels, (std::vector<quint32>{1, 2, 3, 4}));
}

TEST(nBevelEffect, SettingsAndArea)
{
    TnBevelEffect effect;
    EXPECT_EQ(effect.Direction(), 45);
    EXPECT_EQ(effect.Size(), 10);
    int redraws = 0;
    // Counts notifications: setting a value equal to the current one must send none, and each real
    // change sends exactly one.
    effect.OnUpdateParentEffects = [&] { ++redraws; };
    effect.SetSize(10);
    effect.SetDirection(45);
    EXPECT_EQ(redraws, 0);
    effect.SetSize(4);
    effect.SetDirection(90);
    EXPECT_EQ(redraws, 2);
    // With size 4 the area grows by 5 on every side, and GetOffset reports that same margin.
    EXPECT_EQ(effect.GetRect(QRectF(0, 0, 100, 50)), QRectF(-5, -5, 110, 60));
    EXPECT_EQ(effect.GetOffset(), QPointF(5, 5));
}

TEST(nBevelEffect, SizeZeroAndFlatAreasLeaveThePicture)
{
    TnBevelEffect effect;
    effect.SetSize(0);
    QImage image = Square();
    // Size 0 must return the picture pixel for pixel.
    effect.ProcessEffect(image);
    EXPECT_EQ(image, Square());

    // Wholly opaque: the surface is flat, the shade 0, the colours stay (up to the round trip).
    effect.SetSize(6);
    QImage opaque(30, 20, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            opaque.setPixel(x, y, qRgb(x * 8, y * 12, 200 - x * 3));
    const QImage before = opaque;
    effect.ProcessEffect(opaque);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            EXPECT_NEAR(qRed(opaque.pixel(x, y)), qRed(before.pixel(x, y)), 1);
            EXPECT_NEAR(qGreen(opaque.pixel(x, y)), qGreen(before.pixel(x, y)), 1);
            EXPECT_NEAR(qBlue(opaque.pixel(x, y)), qBlue(before.pixel(x, y)), 1);
        }
}

TEST(nBevelEffect, HalfTransparentColourKeepsItsLightness)
{
    // A flat half-transparent area: the shade is 0, so the colour must not change. Taking the
    // lightness of the premultiplied value would darken it to about half.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // The fill stores premultiplied values, and the checks compare these stored values.
    image.fill(QColor(200, 100, 50, 128));
    const QRgb before = image.pixel(5, 5);
    TnBevelEffect effect;
    effect.ProcessEffect(image);
    const QRgb after = image.pixel(5, 5);
    EXPECT_EQ(qAlpha(after), qAlpha(before));
    EXPECT_NEAR(qRed(after), qRed(before), 2);
    EXPECT_NEAR(qGreen(after), qGreen(before), 2);
    EXPECT_NEAR(qBlue(after), qBlue(before), 2);
}

TEST(nBevelEffect, DirectionLightsTheMatchingEdges)
{
    // Pixels just inside the square's top, bottom, left and right edges.
    const QPoint top(20, 10), bottom(20, 28), left(10, 20), right(28, 20);
    // Reference lightness, taken from the middle of the untouched square.
    const int grey = Lightness(Square().pixel(20, 20));
    struct Case
    {
        float Direction;
        QPoint Lighter, Darker;
    };
    // Direction 0 lights the top edge, 90 the left, 180 the bottom and 270 the right, each
    // darkening the opposite edge.
    const Case cases[] = {{0, top, bottom}, {90, left, right}, {180, bottom, top}, {270, right, left}};
    for (const Case& c : cases) {
        TnBevelEffect effect;
        effect.SetSize(4);
        effect.SetDirection(c.Direction);
        QImage image = Square();
        effect.ProcessEffect(image);
        EXPECT_GT(Lightness(image.pixel(c.Lighter)), grey + 20) << c.Direction;
        EXPECT_LT(Lightness(image.pixel(c.Darker)), grey - 20) << c.Direction;
        EXPECT_NEAR(Lightness(image.pixel(20, 20)), grey, 1) << c.Direction; // the flat middle
    }
    // The default direction 45 lights top and left together, so each edge is checked against a
    // smaller margin of 10.
    TnBevelEffect diagonal;
    diagonal.SetSize(4);
    QImage image = Square();
    diagonal.ProcessEffect(image);
    EXPECT_GT(Lightness(image.pixel(top)), grey + 10);
    EXPECT_GT(Lightness(image.pixel(left)), grey + 10);
    EXPECT_LT(Lightness(image.pixel(bottom)), grey - 10);
    EXPECT_LT(Lightness(image.pixel(right)), grey - 10);
}

TEST(nBevelEffect, TransparentPixelsAndTheLastRowAndColumnStay)
{
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The square spans 5..29, so it covers part of the last row and column, which must still stay
    // unchanged.
    QPainter(&image).fillRect(5, 5, 25, 25, QColor(40, 160, 90)); // reaches the last row and column
    const QImage before = image;
    TnBevelEffect effect;
    effect.SetDirection(200);
    effect.ProcessEffect(image);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(image.pixel(29, i), before.pixel(29, i));
        EXPECT_EQ(image.pixel(i, 29), before.pixel(i, 29));
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (qAlpha(before.pixel(x, y)) == 0) {
                EXPECT_EQ(image.pixel(x, y), before.pixel(x, y));
            }
    // Something else must have changed, or the checks above would prove nothing.
    EXPECT_NE(image, before);

    // Other formats are processed as premultiplied ARGB.
    QImage rgb = Square().convertToFormat(QImage::Format_ARGB32);
    effect.ProcessEffect(rgb);
    // The result is in the premultiplied format, not the input's.
    EXPECT_EQ(rgb.format(), QImage::Format_ARGB32_Premultiplied);
    QImage none;
    // A null image is accepted and stays null.
    effect.ProcessEffect(none);
    EXPECT_TRUE(none.isNull());
}
