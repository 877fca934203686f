/*
 * Zoom and layout arithmetic for the viewer, with no state: a wheel turn or a best fit proposes a
 * zoom, ClampScale bounds it, and PageBox and ContentRect then place the page box and size the
 * scroll content for that zoom.
 */
#include "Rules.ViewerGeometry.h"

#include "Sys.NumberFormat.h"
#include "Sys.RectFit.h"

#include <algorithm>
#include <cmath>

float TViewerGeometry::ClampScale(float AValue, float AMin, float AMax)
{
    // The upper bound is raised to AMin because std::clamp needs lo <= hi; with AMin 1.5 and AMax
    // 0.5 every value gives 1.5.
    return std::clamp(AValue, AMin, std::max(AMin, AMax));
}

bool TViewerGeometry::SameScale(float A, float B)
{
    return std::fabs(A - B) < ScaleTolerance;
}

float TViewerGeometry::WheelScale(float AScale, int ADelta)
{
    // One notch of 120 adds WheelStep; a delta of -240 takes away 0.08.
    return AScale + static_cast<float>(ADelta) / 120.0f * WheelStep;
}

std::optional<float> TViewerGeometry::BestFitScale(const QSizeF& APage, const QSizeF& AArea,
                                                   bool AAllowEnlarge)
{
    double ratio = 0;
    FitRect(QRectF(QPointF(0, 0), APage), QRectF(QPointF(0, 0), AArea), &ratio);
    if (ratio <= 0) return std::nullopt;
    // The zoom is the reciprocal of FitRect's ratio, so a ratio of 2 gives 0.5. A ratio below 1,
    // which would enlarge the page, is used only when enlarging is allowed.
    if (AAllowEnlarge || ratio >= 1) return static_cast<float>(1.0 / ratio);
    return 1.0f;
}

QRectF TViewerGeometry::PageBox(const QSizeF& APage, float AScale, const QSizeF& AVisible)
{
    QRectF box(0, 0, APage.width() * AScale, APage.height() * AScale);
    // A 1000 x 500 page at zoom 0.5 in an 801 x 600 area gives a 500 x 250 box, left at 150.5
    // rounded to 150 and top at 175.
    if (AVisible.width() > box.width()) box.moveLeft(RoundHalfEven((AVisible.width() - box.width()) / 2));
    if (AVisible.height() > box.height()) box.moveTop(RoundHalfEven((AVisible.height() - box.height()) / 2));
    return box;
}

QRectF TViewerGeometry::ContentRect(const QRectF& APageBox, const QSizeF& AVisible)
{
    QRectF content(QPointF(0, 0), AVisible);
    if (APageBox.isEmpty()) return content;
    content = content.united(APageBox);
    // A fitted zoom in single precision makes the page box overshoot by a few millionths of a
    // pixel; that must not bring up a scroll bar.
    if (content.width() - AVisible.width() < OvershootTolerance) content.setWidth(AVisible.width());
    if (content.height() - AVisible.height() < OvershootTolerance) content.setHeight(AVisible.height());
    return content;
}
