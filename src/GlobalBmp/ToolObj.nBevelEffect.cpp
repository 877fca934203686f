/*
 * Applies a bevel to an image: the alpha channel is blurred with a stack blur of radius FSize, and
 * the slope of that blurred alpha, lit from the angle FDirection, shifts the HSL lightness of each
 * visible pixel. StackBlur is separable: a horizontal pass writes 64-bit channel sums, and a
 * vertical pass writes them back as pixels. ProcessEffect runs it on a copy so that the original
 * colours stay available. The setters call OnUpdateParentEffects only on a real change, and
 * GetRect and GetOffset grow the drawing area by a fixed margin on each side.
 */
#include "ToolObj.nBevelEffect.h"

#include "Sys.NumberFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Pixels added on each side by GetRect; GetOffset returns the same amount.
constexpr double kMargin = 5;

struct THsl
{
    double H = 0, S = 0, L = 0;
};

// H, S and L all lie in 0 to 1, with H a fraction of a full turn. For pure red: L = 0.5, d = 1, S
// = 1 and H = 0.
THsl RgbToHsl(QRgb AColor)
{
    const double r = qRed(AColor) / 255.0, g = qGreen(AColor) / 255.0, b = qBlue(AColor) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    THsl hsl;
    hsl.L = (max + min) / 2;
    const double d = max - min;
    // A grey: hue and saturation stay 0.
    if (d <= 0) return hsl;
    hsl.S = hsl.L > 0.5 ? d / (2 - max - min) : d / (max + min);
    if (max == r)
        hsl.H = (g - b) / d + (g < b ? 6 : 0);
    else if (max == g)
        hsl.H = (b - r) / d + 2;
    else
        hsl.H = (r - g) / d + 4;
    hsl.H /= 6;
    return hsl;
}

// t is the hue shifted by +1/3, 0 or -1/3, wrapped into 0 to 1, and the channel ramps linearly
// between p and q.
double HueToChannel(double p, double q, double t)
{
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Rounds to 0-255, so lightness pushed past 1 still yields a valid byte.
int ToByte(double AValue)
{
    return std::clamp(RoundToInt(AValue * 255), 0, 255);
}

// An opaque colour of the hue, saturation and lightness.
QRgb HslToRgb(const THsl& AHsl)
{
    // With no saturation every channel equals the lightness.
    if (AHsl.S <= 0) {
        const int v = ToByte(AHsl.L);
        return qRgb(v, v, v);
    }
    const double q = AHsl.L < 0.5 ? AHsl.L * (1 + AHsl.S) : AHsl.L + AHsl.S - AHsl.L * AHsl.S;
    const double p = 2 * AHsl.L - q;
    return qRgb(ToByte(HueToChannel(p, q, AHsl.H + 1.0 / 3)), ToByte(HueToChannel(p, q, AHsl.H)),
                ToByte(HueToChannel(p, q, AHsl.H - 1.0 / 3)));
}

using TChannels = std::array<qint64, 4>; // alpha, red, green, blue

// Splits an ARGB32 word with alpha in the top byte, in the same order as TChannels.
TChannels Split(quint32 APixel)
{
    return {qint64(APixel >> 24 & 0xFF), qint64(APixel >> 16 & 0xFF), qint64(APixel >> 8 & 0xFF),
            qint64(APixel & 0xFF)};
}

void Add(TChannels& ATo, const TChannels& AValue, qint64 AFactor = 1)
{
    for (std::size_t c = 0; c < 4; ++c)
        ATo[c] += AValue[c] * AFactor;
}

void Sub(TChannels& AFrom, const TChannels& AValue)
{
    for (std::size_t c = 0; c < 4; ++c)
        AFrom[c] -= AValue[c];
}

// One pass of the stack blur over ACount values read through AIn and written through AOut: the
// running weighted sum, the sums of the incoming and outgoing halves, and a circular stack of
// the 2r + 1 values under the kernel keep the cost per value constant whatever the radius.
template <typename TIn, typename TOut>
void BlurLine(int ACount, int ARadius, qint64 ADivisor, std::vector<TChannels>& AStack, TIn AIn, TOut AOut)
{
    // Indices are clamped to 0 to last, so edge values repeat beyond the line.
    const int last = ACount - 1;
    const int div = 2 * ARadius + 1;
    TChannels sum{}, inSum{}, outSum{};
    // The kernel weight for offset i is r + 1 - |i|; for r = 2 the weights are 1, 2, 3, 2, 1,
    // which sum to 9 = (r + 1)^2, the divisor.
    for (int i = -ARadius; i <= ARadius; ++i) {
        const TChannels value = AIn(std::min(last, std::max(i, 0)));
        AStack[std::size_t(i + ARadius)] = value;
        Add(sum, value, ARadius + 1 - std::abs(i));
        // outSum holds the left half and the centre, and inSum holds the right half.
        Add(i > 0 ? inSum : outSum, value);
    }
    int pointer = ARadius;
    for (int x = 0; x < ACount; ++x) {
        TChannels out;
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = sum[c] / ADivisor;
        AOut(x, out);
        // The slide drops the outgoing half, replaces the oldest stack slot with the value
        // entering on the right, adds the incoming half, then moves the new centre from inSum to
        // outSum.
        Sub(sum, outSum);
        TChannels& slot = AStack[std::size_t((pointer - ARadius + div) % div)];
        Sub(outSum, slot);
        slot = AIn(std::min(x + ARadius + 1, last));
        Add(inSum, slot);
        Add(sum, inSum);
        pointer = (pointer + 1) % div;
        const TChannels& next = AStack[std::size_t(pointer)];
        Add(outSum, next);
        Sub(inSum, next);
    }
}

} // namespace

void TnBevelEffect::SetDirection(float AValue)
{
    if (AValue == FDirection) return;
    FDirection = AValue;
    if (OnUpdateParentEffects) OnUpdateParentEffects();
}

void TnBevelEffect::SetSize(int AValue)
{
    if (AValue == FSize) return;
    FSize = AValue;
    if (OnUpdateParentEffects) OnUpdateParentEffects();
}

QRectF TnBevelEffect::GetRect(const QRectF& ARect) const
{
    return ARect.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

QPointF TnBevelEffect::GetOffset() const
{
    return QPointF(kMargin, kMargin);
}

void TnBevelEffect::ProcessEffect(QImage& AVisual) const
{
    // A size of 0 leaves the image untouched.
    if (FSize == 0 || AVisual.isNull()) return;
    // The scan lines are then read and written as premultiplied 32-bit words.
    if (AVisual.format() != QImage::Format_ARGB32_Premultiplied)
        AVisual = AVisual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = AVisual.width();
    const int height = AVisual.height();

    // Only the blurred alpha is used: it is the height field whose slope lights the edges.
    std::vector<quint32> blurred(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(AVisual.constScanLine(y));
        std::copy(line, line + width, blurred.begin() + std::ptrdiff_t(y) * width);
    }
    // The blur works on a copy, so the lighting below reads unlit colours and its writes never
    // feed back into the slopes.
    StackBlur(blurred.data(), width, height, FSize, true);
    const auto alphaAt = [&](int x, int y) {
        return (blurred[std::size_t(y) * std::size_t(width) + std::size_t(x)] >> 24) / 255.0;
    };

    const double d = double(FDirection) * 0.017453292519943295;
    // The light has x and z components only; lengthL is 1 up to rounding.
    const double lx = std::cos(d), lz = std::sin(d);
    const double lengthL = std::sqrt(lx * lx + lz * lz);
    // The loop reads neighbours at x + 1 and y + 1, so it starts one short of the last row and
    // column, which stay unchanged.
    for (int y = height - 2; y >= 0; --y) {
        auto* line = reinterpret_cast<quint32*>(AVisual.scanLine(y));
        for (int x = width - 2; x >= 0; --x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            // Fully transparent pixels are skipped.
            if (alpha == 0) continue;
            const double f1 = alphaAt(x, y + 1), f2 = alphaAt(x + 1, y), f3 = alphaAt(x + 1, y + 1);
            // N = (0, F1 - F3, 1) x (1, F2 - F3, 0)
            const double nx = f3 - f2, ny = 1, nz = f3 - f1;
            const double lengths = lengthL * std::sqrt(nx * nx + ny * ny + nz * nz);
            // A flat region, where f1 = f2 = f3, gives nx = nz = 0 and a cosine of 0, so its
            // colour stays as it is.
            const double cosine = lengths > 1e-40 ? (lx * nx + lz * nz) / lengths : 1.0;
            const double shade = cosine * FSize;
            // Lightness belongs to the colour, not to its premultiplied form, which would darken
            // every half-transparent edge pixel; the result is premultiplied exactly once.
            THsl hsl = RgbToHsl(qUnpremultiply(pixel));
            // The shift grows with FSize; for example, a cosine of 0.5 with size 2 adds 0.4 to the
            // lightness before clamping.
            hsl.L = std::clamp(hsl.L + shade * 0.4, 0.0, 1.0);
            const QRgb lit = HslToRgb(hsl);
            line[x] = qPremultiply(qRgba(qRed(lit), qGreen(lit), qBlue(lit), alpha));
        }
    }
}

void TnBevelEffect::StackBlur(quint32* APixels, int ARowLength, int AHeight, int ARadius, bool AIncludeAlpha)
{
    // Radii below 1 and empty buffers leave the pixels unchanged.
    if (ARadius < 1 || !APixels || ARowLength <= 0 || AHeight <= 0) return;
    // The sum of the kernel weights, so each output is a weighted mean.
    const qint64 divisor = qint64(ARadius + 1) * (ARadius + 1);
    std::vector<TChannels> stack(std::size_t(2 * ARadius + 1));
    // Holds the horizontal pass's results so that the vertical pass reads them rather than the
    // pixels.
    std::vector<TChannels> rows(std::size_t(ARowLength) * std::size_t(AHeight));
    const auto at = [ARowLength](int x, int y) {
        return std::size_t(y) * std::size_t(ARowLength) + std::size_t(x);
    };

    for (int y = 0; y < AHeight; ++y)
        BlurLine(
            ARowLength, ARadius, divisor, stack, [&](int x) { return Split(APixels[at(x, y)]); },
            [&](int x, const TChannels& AValue) { rows[at(x, y)] = AValue; });
    for (int x = 0; x < ARowLength; ++x)
        BlurLine(
            AHeight, ARadius, divisor, stack, [&](int y) { return rows[at(x, y)]; },
            [&](int y, const TChannels& AValue) {
                // Without AIncludeAlpha, the written pixels get an alpha of 0.
                const quint32 alpha = AIncludeAlpha ? quint32(AValue[0]) : 0;
                APixels[at(x, y)] =
                    alpha << 24 | quint32(AValue[1]) << 16 | quint32(AValue[2]) << 8 | quint32(AValue[3]);
            });
}
