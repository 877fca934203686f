/*
 * Reads an item's effect settings and applies them to an off-screen ARGB32 premultiplied picture.
 * Assign resets everything to defaults and reads an effect's values only when that effect is
 * enabled. A value that fails to convert keeps its default. Margins tells the caller how much room
 * the enabled effects need around the item's box. Apply then runs them in a fixed order: shadow,
 * monochrome, contrast, reflection, bevel, blur; each works on what the one before left. Every
 * pixel reach passes through EffectPixels, which bounds it to the screenshot side limit.
 */
#include "Obj.DocEffects.h"

#include "Obj.DocItemSettings.h"
#include "Obj.DocView.h"
#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "ToolObj.nBevelEffect.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Only a conversion error is absorbed; any other exception leaves Assign.
template <typename T, typename TRead> void ReadOr(T& AValue, TRead ARead)
{
    try {
        AValue = ARead();
    } catch (const EConvertError&) {
        // the setting keeps its default
    }
}

// Callers hold a 32-bit picture; Apply converts to ARGB32 premultiplied before any effect runs.
quint32* Pixels(QImage& AImage)
{
    // 32-bit rows carry no padding, so the picture is one run of width x height pixels.
    return reinterpret_cast<quint32*>(AImage.bits());
}

int ToByte(double AValue)
{
    // Rounds, then clamps: 300.4 gives 255 and -3 gives 0.
    return std::clamp(RoundToInt(AValue), 0, 255);
}

// An effect's reach in pixels, rounded. No picture is larger on a side than a page may be, so no
// effect needs to reach further; a damaged layout's huge setting would otherwise ask for memory
// without end (a bevel's blur allocates along its size) or overflow the picture's margins.
int EffectPixels(double AValue)
{
    // Clamped both ways because shadow offsets and the reflection offset may be negative.
    return std::clamp(RoundToInt(AValue), -TDocView::MaxScreenShotSide, TDocView::MaxScreenShotSide);
}

} // namespace

void TDocEffects::Assign(const TDocMiscSettings& S)
{
    *this = TDocEffects();
    const auto b = [&S](const char* AName) { return S.GetValueBool(QLatin1String(AName)); };
    const auto f = [&S](const char* AName) { return S.GetValueFloat(QLatin1String(AName)); };
    const auto i = [&S](const char* AName) { return S.GetValueInt(QLatin1String(AName)); };
    ShadowEnabled = b("ShadowEnabled");
    if (ShadowEnabled) {
        ReadOr(ShadowDirection, [&] { return f("ShadowDirection"); });
        ReadOr(ShadowDistance, [&] { return f("ShadowDistance"); });
        ReadOr(ShadowOpacity, [&] { return f("ShadowOpacity"); });
        ReadOr(ShadowColor, [&] { return S.GetValueColor(QStringLiteral("ShadowColor")); });
        ReadOr(ShadowSoftness, [&] { return f("ShadowSoftness"); });
    }
    // Monochrome has no values of its own.
    MonochromeEnabled = b("MonochromeEnabled");
    ContrastEnabled = b("ContrastEnabled");
    if (ContrastEnabled) {
        ReadOr(ContrastBrightness, [&] { return f("ContrastBrightness"); });
        ReadOr(ContrastContrast, [&] { return f("ContrastContrast"); });
    }
    ReflectionEnabled = b("ReflectionEnabled");
    if (ReflectionEnabled) {
        ReadOr(ReflectionLength, [&] { return f("ReflectionLength"); });
        ReadOr(ReflectionOffset, [&] { return i("ReflectionOffset"); });
        ReadOr(ReflectionOpacity, [&] { return f("ReflectionOpacity"); });
    }
    BevelEnabled = b("BevelEnabled");
    if (BevelEnabled) {
        ReadOr(BevelDirection, [&] { return f("BevelDirection"); });
        ReadOr(BevelSize, [&] { return i("BevelSize"); });
    }
    GaussianBlurEnabled = b("GaussianBlurEnabled");
    if (GaussianBlurEnabled) ReadOr(GaussianBlurAmount, [&] { return f("GaussianBlurAmount"); });
}

bool TDocEffects::Any() const
{
    return ShadowEnabled || MonochromeEnabled || ContrastEnabled || ReflectionEnabled || BevelEnabled ||
           GaussianBlurEnabled;
}

bool TDocEffects::operator==(const TDocEffects& O) const
{
    return ShadowEnabled == O.ShadowEnabled && ShadowDirection == O.ShadowDirection &&
           ShadowDistance == O.ShadowDistance && ShadowOpacity == O.ShadowOpacity &&
           ShadowColor == O.ShadowColor && ShadowSoftness == O.ShadowSoftness &&
           MonochromeEnabled == O.MonochromeEnabled && ContrastEnabled == O.ContrastEnabled &&
           ContrastBrightness == O.ContrastBrightness && ContrastContrast == O.ContrastContrast &&
           ReflectionEnabled == O.ReflectionEnabled && ReflectionLength == O.ReflectionLength &&
           ReflectionOffset == O.ReflectionOffset && ReflectionOpacity == O.ReflectionOpacity &&
           BevelEnabled == O.BevelEnabled && BevelDirection == O.BevelDirection && BevelSize == O.BevelSize &&
           GaussianBlurEnabled == O.GaussianBlurEnabled && GaussianBlurAmount == O.GaussianBlurAmount;
}

int TDocEffects::ShadowBlurRadius() const
{
    // A negative softness gives no blur rather than a negative radius.
    return std::max(0, EffectPixels(double(ShadowSoftness) * SoftnessFactor));
}

QPoint TDocEffects::ShadowOffset() const
{
    // Direction is in degrees from the x axis, with y growing downward: 90 degrees and distance 10
    // give (0, 10), a shadow 10 pixels below.
    const double angle = qDegreesToRadians(double(ShadowDirection));
    return QPoint(EffectPixels(std::cos(angle) * double(ShadowDistance)),
                  EffectPixels(std::sin(angle) * double(ShadowDistance)));
}

int TDocEffects::BevelPixels() const
{
    return EffectPixels(double(BevelSize) * SizeFactor);
}

int TDocEffects::BlurRadius() const
{
    return std::max(0, EffectPixels(double(GaussianBlurAmount) * SizeFactor));
}

QMargins TDocEffects::Margins(const QSize& ASize) const
{
    QMargins m;
    if (ShadowEnabled) {
        const QPoint offset = ShadowOffset();
        const int blur = ShadowBlurRadius();
        // Blur goes on every side, and the offset is added on the side the shadow moves to: blur 4
        // and offset (0, 10) give 4, 4, 4 and 14 (left, top, right, bottom).
        m += QMargins(blur + std::max(0, -offset.x()), blur + std::max(0, -offset.y()),
                      blur + std::max(0, offset.x()), blur + std::max(0, offset.y()));
    }
    if (ReflectionEnabled) {
        // The reflection grows downward only: a box 100 high with length 0.5 and offset 5 adds 55
        // to the bottom.
        const int length = int(std::ceil(std::clamp(double(ReflectionLength), 0.0, 1.0) * ASize.height()));
        m.setBottom(m.bottom() + std::max(0, EffectPixels(ReflectionOffset) + length));
    }
    if (BevelEnabled) {
        // The bevel margin comes from a default-constructed bevel, not from BevelSize.
        const int margin = int(TnBevelEffect().GetOffset().x());
        m += QMargins(margin, margin, margin, margin);
    }
    if (GaussianBlurEnabled) {
        const int radius = BlurRadius();
        m += QMargins(radius, radius, radius, radius);
    }
    return m;
}

void TDocEffects::Apply(QImage& AVisual, const QRect& AContent) const
{
    if (AVisual.isNull()) return;
    if (AVisual.format() != QImage::Format_ARGB32_Premultiplied)
        AVisual = AVisual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Order matters: monochrome and contrast also change the shadow, and the final blur also
    // softens the shadow and the reflection.
    if (ShadowEnabled) ApplyShadow(AVisual);
    if (MonochromeEnabled) ApplyMonochrome(AVisual);
    if (ContrastEnabled) ApplyContrast(AVisual);
    if (ReflectionEnabled) ApplyReflection(AVisual, AContent);
    if (BevelEnabled) ApplyBevel(AVisual);
    if (GaussianBlurEnabled) ApplyGaussianBlur(AVisual);
}

void TDocEffects::ApplyShadow(QImage& AVisual) const
{
    // The item's silhouette in the shadow colour, blurred, moved, and put under the item.
    QImage shadow(AVisual.size(), QImage::Format_ARGB32_Premultiplied);
    const QColor colour = QColor::fromRgba(ShadowColor);
    // The colour's own alpha and the shadow opacity both scale the silhouette.
    const double alpha = std::clamp(double(ShadowOpacity), 0.0, 1.0) * colour.alphaF();
    const quint32* source = Pixels(AVisual);
    quint32* target = Pixels(shadow);
    const qsizetype count = qsizetype(AVisual.width()) * AVisual.height();
    for (qsizetype p = 0; p < count; ++p) {
        // Each pixel gets a premultiplied colour: an opaque source pixel with opacity 0.4 and
        // opaque red gives red 102 and alpha 102.
        const double a = qAlpha(source[p]) * alpha / 255;
        target[p] = qRgba(ToByte(colour.red() * a), ToByte(colour.green() * a), ToByte(colour.blue() * a),
                          ToByte(255 * a));
    }
    TnBevelEffect::StackBlur(target, shadow.width(), shadow.height(), ShadowBlurRadius(), true);
    QImage result(AVisual.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        // Shadow first, then the item over it. Parts moved outside the picture are clipped;
        // Margins leaves room for them.
        painter.drawImage(ShadowOffset(), shadow);
        painter.drawImage(0, 0, AVisual);
    }
    AVisual = result;
}

void TDocEffects::ApplyMonochrome(QImage& AVisual)
{
    quint32* pixels = Pixels(AVisual);
    const qsizetype count = qsizetype(AVisual.width()) * AVisual.height();
    for (qsizetype p = 0; p < count; ++p) {
        const quint32 c = pixels[p];
        // Luminance is linear in the channels, so it is taken on the premultiplied values directly.
        const int grey = (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
        pixels[p] = qRgba(grey, grey, grey, qAlpha(c));
    }
}

void TDocEffects::ApplyContrast(QImage& AVisual) const
{
    const double contrast = std::max(0.0, double(ContrastContrast));
    const double brightness = double(ContrastBrightness);
    quint32* pixels = Pixels(AVisual);
    const qsizetype count = qsizetype(AVisual.width()) * AVisual.height();
    for (qsizetype p = 0; p < count; ++p) {
        const int a = qAlpha(pixels[p]);
        // Fully transparent pixels are skipped; they have no colour to unpremultiply.
        if (a == 0) continue;
        const QRgb c = qUnpremultiply(pixels[p]);
        const auto channel = [&](int AValue) {
            // Stretches around mid-grey, then shifts. With contrast 2 and brightness 0, a channel
            // of 204 goes to 255 and 51 goes to 0; contrast 1 with brightness 0 leaves it
            // unchanged. A contrast below 0 is taken as 0, which flattens every channel to 0.5
            // plus the brightness.
            return ToByte(((AValue / 255.0 - 0.5) * contrast + 0.5 + brightness) * 255);
        };
        pixels[p] = qPremultiply(qRgba(channel(qRed(c)), channel(qGreen(c)), channel(qBlue(c)), a));
    }
}

void TDocEffects::ApplyReflection(QImage& AVisual, const QRect& AContent) const
{
    // Length is measured from the item's box, not the picture with its margins; a length of zero
    // skips the effect.
    const int length = int(std::ceil(std::clamp(double(ReflectionLength), 0.0, 1.0) * AContent.height()));
    if (length <= 0) return;
    const double opacity = std::clamp(double(ReflectionOpacity), 0.0, 1.0);
    // The mirror image starts below the item and fades out row by row.
    QImage mirror(AVisual.width(), length, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < length; ++i) {
        // Row i of the mirror copies the box's row i counted from its bottom, so the mirror is
        // flipped vertically.
        const int sourceRow = AContent.top() + AContent.height() - 1 - i;
        auto* to = reinterpret_cast<quint32*>(mirror.scanLine(i));
        // A row outside the picture becomes transparent.
        if (sourceRow < 0 || sourceRow >= AVisual.height()) {
            std::fill(to, to + mirror.width(), 0u);
            continue;
        }
        const auto* from = reinterpret_cast<const quint32*>(AVisual.constScanLine(sourceRow));
        // Fades linearly: with length 5 and opacity 1 the factors are 255, 204, 153, 102 and 51.
        const int factor = ToByte(255 * opacity * (1 - double(i) / length));
        for (int x = 0; x < mirror.width(); ++x) {
            const quint32 c = from[x];
            // All four channels scale alike, so the pixel stays premultiplied.
            to[x] = qRgba(qRed(c) * factor / 255, qGreen(c) * factor / 255, qBlue(c) * factor / 255,
                          qAlpha(c) * factor / 255);
        }
    }
    QPainter painter(&AVisual);
    // DestinationOver puts the mirror behind what is already there, such as the shadow.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // The mirror starts below the box's bottom edge, plus the offset.
    painter.drawImage(0, AContent.top() + AContent.height() + EffectPixels(ReflectionOffset), mirror);
}

void TDocEffects::ApplyBevel(QImage& AVisual) const
{
    TnBevelEffect bevel;
    bevel.SetDirection(BevelDirection);
    // BevelPixels bounds the size, along which the bevel's blur allocates.
    bevel.SetSize(BevelPixels());
    bevel.ProcessEffect(AVisual);
}

void TDocEffects::ApplyGaussianBlur(QImage& AVisual) const
{
    // Blurs the whole picture in place, margins included.
    TnBevelEffect::StackBlur(Pixels(AVisual), AVisual.width(), AVisual.height(), BlurRadius(), true);
}
