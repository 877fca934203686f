#pragma once
// The zoom viewer's arithmetic: the zoom range, wheel steps, the best fit of a page into the
// visible area and where the page box sits in the scroll content. Kept apart from the widget so
// that it holds without a window.

#include <QRectF>
#include <QSizeF>
#include <optional>

struct TViewerGeometry
{
    static constexpr float DefaultScaleMin = 0.05f;
    static constexpr float DefaultScaleMax = 2.0f;
    // Two zooms this close count as equal, so that rounding noise never re-centres the view.
    static constexpr float ScaleTolerance = 0.0001f;
    // Zoom change of one wheel notch (120 units of angle delta).
    static constexpr float WheelStep = 0.04f;
    // A page box exceeding the visible area by less than this still fits it.
    static constexpr double OvershootTolerance = 0.001;
    // Page box size when no control is shown.
    static constexpr float EmptyPageSide = 100.0f;

    static float ClampScale(float AValue, float AMin, float AMax);
    static bool SameScale(float A, float B);
    // The zoom after a wheel turn of ADelta angle units, before clamping.
    static float WheelScale(float AScale, int ADelta);
    // The zoom that fits APage into AArea (before clamping): the fitted zoom when the page does
    // not fit or AAllowEnlarge is set, else 1. No value when the page or the area is empty: there
    // is nothing to fit, and the caller keeps its zoom.
    static std::optional<float> BestFitScale(const QSizeF& APage, const QSizeF& AArea, bool AAllowEnlarge);
    // The page box in the scroll content: the page's size times the zoom, centred (rounded half
    // to even) in each direction in which it is smaller than the visible area, else at 0.
    static QRectF PageBox(const QSizeF& APage, float AScale, const QSizeF& AVisible);
    // The scroll content: the page box together with the visible area, so that the background
    // fills the whole view and the scroll range is exactly the overhang of the page box
    // (overhangs below OvershootTolerance left out).
    static QRectF ContentRect(const QRectF& APageBox, const QSizeF& AVisible);
};
