#pragma once
// The image effects of an item: shadow, monochrome, contrast and brightness, reflection, bevel and
// Gaussian blur. They work on an off-screen picture of the item painted at page pixels, always in
// that order, so that a layout looks the same however its effects were switched on; the view shows
// that picture scaled by the zoom, and the export is that picture.

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>

class TDocMiscSettings;

class TDocEffects
{
public:
    // The stored factor between an effect setting and pixels: a bevel of BevelSize 10 is 50 pixels
    // wide, a blur amount of 1 a radius of 5 pixels.
    static constexpr double SizeFactor = 5;
    // Shadow softness 1 blurs the shadow by a radius of 10 pixels.
    static constexpr double SoftnessFactor = 10;

    bool ShadowEnabled = false;
    float ShadowDirection = 45; // degrees from +x towards +y
    float ShadowDistance = 6;   // pixels
    float ShadowOpacity = 1;
    quint32 ShadowColor = 0xFF000000;
    float ShadowSoftness = 0.6f;
    bool MonochromeEnabled = false;
    bool ContrastEnabled = false;
    float ContrastBrightness = 0; // added to every channel, -1..1
    float ContrastContrast = 1;   // 1 keeps the picture, 0 makes it grey
    bool ReflectionEnabled = false;
    float ReflectionLength = 0.8f; // share of the item's height that is mirrored
    int ReflectionOffset = 0;      // pixels between the item and its mirror image
    float ReflectionOpacity = 1;   // of the mirror image's first row, fading to 0
    bool BevelEnabled = false;
    float BevelDirection = 45;
    int BevelSize = 10;
    bool GaussianBlurEnabled = false;
    float GaussianBlurAmount = 1;

    // The switches and settings the item stores, each read through its typed getter; a value that
    // cannot be read keeps that setting's default, so a damaged layout still shows.
    void Assign(const TDocMiscSettings& ASettings);
    bool Any() const;
    bool operator==(const TDocEffects& AOther) const;
    bool operator!=(const TDocEffects& AOther) const { return !(*this == AOther); }

    // The pixels the effects need around an item box of ASize.
    QMargins Margins(const QSize& ASize) const;
    // Runs every effect switched on, in the fixed order, on AVisual (ARGB32 premultiplied), in
    // which the item's box is AContent; AVisual carries Margins around it.
    void Apply(QImage& AVisual, const QRect& AContent) const;

    // The effects one by one.
    void ApplyShadow(QImage& AVisual) const;
    static void ApplyMonochrome(QImage& AVisual);
    void ApplyContrast(QImage& AVisual) const;
    void ApplyReflection(QImage& AVisual, const QRect& AContent) const;
    void ApplyBevel(QImage& AVisual) const;
    void ApplyGaussianBlur(QImage& AVisual) const;

    // The effects' reach in pixels, each at most TDocView::MaxScreenShotSide either way.
    int ShadowBlurRadius() const;
    QPoint ShadowOffset() const;
    // Round(BevelSize x 5), halves to even.
    int BevelPixels() const;
    int BlurRadius() const;
};
