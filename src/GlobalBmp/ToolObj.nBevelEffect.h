#pragma once
// The bevel effect: a control's picture looks embossed, the edges of its opaque shape lit from
// one side and shaded on the other. Qt has no effect framework that a paint routine could attach
// this to, so the effect is a small object holding its settings and processing a picture in
// place; the renderer paints the control into a picture of GetRect's size, calls ProcessEffect
// and places the result at minus GetOffset.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <functional>

class TnBevelEffect
{
public:
    TnBevelEffect() = default;

    // Direction of the light in the picture plane, degrees; 0 lights top edges, 90 left edges.
    float Direction() const { return FDirection; }
    void SetDirection(float AValue);
    // Height of the bevel: blur radius of the edge and strength of the shading; 0 switches the
    // effect off.
    int Size() const { return FSize; }
    void SetSize(int AValue);

    // Raised when a setting really changes: the owner repaints its effects.
    std::function<void()> OnUpdateParentEffects;

    // The area the effect needs: ARect inflated by 5 on each side.
    QRectF GetRect(const QRectF& ARect) const;
    // Where the processed picture goes relative to the control: (5, 5).
    QPointF GetOffset() const;
    // Processes AVisual in place (converted to ARGB32 premultiplied first when it is not). The
    // last row and column are never changed; fully transparent pixels stay transparent.
    void ProcessEffect(QImage& AVisual) const;

    // Stack blur of ARowLength x AHeight premultiplied ARGB pixels with radius ARadius: weights
    // r + 1 - |offset| over offsets -r..r, edges repeated, truncated. Without AIncludeAlpha the
    // written alpha is 0. A radius below 1 changes nothing.
    static void StackBlur(quint32* APixels, int ARowLength, int AHeight, int ARadius, bool AIncludeAlpha);

private:
    float FDirection = 45;
    int FSize = 10;
};
