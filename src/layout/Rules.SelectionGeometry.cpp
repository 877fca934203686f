/*
 * Computes the selection frame's handles, hit tests, resizing and clamping, and the plot grid,
 * from the sizes and points handed in, with no state of its own. HandleAt and HitTest build their
 * zones with HandleZone, which puts a square of twice the grip size around HandleCenter's point. A
 * resize runs ResizeByHandle for the new size and pivot in the frame's old local coordinates. Once
 * in parent coordinates, that pivot goes to PlaceResized, which rebuilds the bounds about the
 * rotation centre. PlotGridFrequency gives the spacing that PlotGridLines walks.
 */
#include "Rules.SelectionGeometry.h"

#include <algorithm>
#include <cmath>

const TGrabHandle TSelectionGeometry::HitOrder[8] = {
    TGrabHandle::Left,    TGrabHandle::Top,      TGrabHandle::Right,       TGrabHandle::Bottom,
    TGrabHandle::LeftTop, TGrabHandle::RightTop, TGrabHandle::RightBottom, TGrabHandle::LeftBottom};

// Differs from HitOrder only in the order of its last two corners.
const TGrabHandle TSelectionGeometry::PaintOrder[8] = {
    TGrabHandle::Left,    TGrabHandle::Top,      TGrabHandle::Right,      TGrabHandle::Bottom,
    TGrabHandle::LeftTop, TGrabHandle::RightTop, TGrabHandle::LeftBottom, TGrabHandle::RightBottom};

QPointF TSelectionGeometry::HandleCenter(const QRectF& ARect, TGrabHandle AHandle)
{
    const QPointF c = ARect.center();
    switch (AHandle) {
    case TGrabHandle::None:
        return c;
    case TGrabHandle::Left:
        return QPointF(ARect.left(), c.y());
    case TGrabHandle::Top:
        return QPointF(c.x(), ARect.top());
    case TGrabHandle::Right:
        return QPointF(ARect.right(), c.y());
    case TGrabHandle::Bottom:
        return QPointF(c.x(), ARect.bottom());
    case TGrabHandle::LeftTop:
        return ARect.topLeft();
    case TGrabHandle::RightTop:
        return ARect.topRight();
    case TGrabHandle::LeftBottom:
        return ARect.bottomLeft();
    case TGrabHandle::RightBottom:
        return ARect.bottomRight();
    }
    return c;
}

QRectF TSelectionGeometry::HandleZone(const QRectF& ARect, TGrabHandle AHandle, float AGripSize)
{
    const QPointF c = HandleCenter(ARect, AHandle);
    // A grip of 7 around a centre at (0, 50) gives the zone from (-7, 43), 14 by 14, half of it
    // outside the frame.
    return QRectF(c.x() - AGripSize, c.y() - AGripSize, 2 * AGripSize, 2 * AGripSize);
}

TGrabHandle TSelectionGeometry::HandleAt(const QSizeF& ASize, float AGripSize, const QPointF& APos)
{
    // The frame's rectangle starts at 0,0, so APos must already be in local coordinates.
    const QRectF r(QPointF(0, 0), ASize);
    for (TGrabHandle handle : HitOrder) {
        const QRectF zone = HandleZone(r, handle, AGripSize);
        // QRectF::contains takes all four edges; a zone owns only its left and top ones.
        if (APos.x() >= zone.left() && APos.x() < zone.right() && APos.y() >= zone.top() &&
            APos.y() < zone.bottom())
            return handle;
    }
    return TGrabHandle::None;
}

bool TSelectionGeometry::HitTest(const QSizeF& ASize, float AGripSize, const QPointF& APos)
{
    // The body test of QRectF::contains includes the edges; the handle zones reach a grip size
    // beyond the frame, so a point just outside a handle still hits.
    return QRectF(QPointF(0, 0), ASize).contains(APos) ||
           HandleAt(ASize, AGripSize, APos) != TGrabHandle::None;
}

Qt::CursorShape TSelectionGeometry::HandleCursor(TGrabHandle AHandle)
{
    switch (AHandle) {
    case TGrabHandle::None:
        return Qt::SizeAllCursor;
    case TGrabHandle::Left:
    case TGrabHandle::Right:
        return Qt::SizeHorCursor;
    case TGrabHandle::Top:
    case TGrabHandle::Bottom:
        return Qt::SizeVerCursor;
    case TGrabHandle::LeftTop:
    case TGrabHandle::RightBottom:
        return Qt::SizeFDiagCursor;
    case TGrabHandle::RightTop:
    case TGrabHandle::LeftBottom:
        return Qt::SizeBDiagCursor;
    }
    return Qt::SizeAllCursor;
}

QSizeF TSelectionGeometry::ProportionalSize(const QSizeF& ASize, float ARatio, float AMinSize)
{
    // The negated comparison also catches NaN, which compares false with 0.
    if (!(ARatio > 0) || !std::isfinite(ARatio)) return ASize;
    const double r = ARatio, m = AMinSize;
    // The width is too small for the ratio, so it is kept and the height cut to it: 100 x 100 at
    // ratio 2 gives 100 x 50, and with AMinSize 60 the height 50 is too small, giving 120 x 60.
    if (r * ASize.height() > ASize.width()) {
        const double w = std::max(ASize.width(), m);
        return m > w / r ? QSizeF(m * r, m) : QSizeF(w, w / r);
    }
    // Otherwise the height is kept: 300 x 100 at ratio 2 gives 200 x 100.
    const double h = std::max(ASize.height(), m);
    return m > h * r ? QSizeF(m, m / r) : QSizeF(h * r, h);
}

TSelectionResize TSelectionGeometry::ResizeByHandle(TGrabHandle AHandle, const QPointF& AMouse,
                                                    const QSizeF& ASize, const QPointF& ACenter,
                                                    float AMinSize, bool AProportional, float ARatio)
{
    const double w = ASize.width(), h = ASize.height(), m = AMinSize;
    double x = AMouse.x(), y = AMouse.y();
    const bool leftMoves =
        AHandle == TGrabHandle::Left || AHandle == TGrabHandle::LeftTop || AHandle == TGrabHandle::LeftBottom;
    const bool rightMoves = AHandle == TGrabHandle::Right || AHandle == TGrabHandle::RightTop ||
                            AHandle == TGrabHandle::RightBottom;
    const bool topMoves =
        AHandle == TGrabHandle::Top || AHandle == TGrabHandle::LeftTop || AHandle == TGrabHandle::RightTop;
    const bool bottomMoves = AHandle == TGrabHandle::Bottom || AHandle == TGrabHandle::LeftBottom ||
                             AHandle == TGrabHandle::RightBottom;

    // The minimum size moves the dragged edge back, never the opposite one.
    double sw = w, sh = h;
    // The new height is what lies between the mouse and the bottom edge fixed at h. With h 100 and
    // a minimum of 10, a drag to y 95 gives 5, so the height becomes 10 and y moves back to 90.
    if (topMoves) {
        sh = h - y;
        if (sh < m) {
            sh = m;
            y = h - m;
        }
    } else if (bottomMoves) {
        // The top edge stays at 0, so the mouse position is the height.
        sh = y;
        if (sh < m) sh = y = m;
    }
    if (leftMoves) {
        sw = w - x;
        if (sw < m) {
            sw = m;
            x = w - m;
        }
    } else if (rightMoves) {
        sw = x;
        if (sw < m) sw = x = m;
    }

    const bool corner = (leftMoves || rightMoves) && (topMoves || bottomMoves);
    QSizeF size(sw, sh);
    // Both sides are at least AMinSize here, so the proportional size only shrinks a side or is
    // enlarged by the minimum. The difference moves the dragged edges, so the opposite corner
    // stays put.
    if (corner && AProportional) {
        const QSizeF p = ProportionalSize(size, ARatio, AMinSize);
        const double dx = size.width() - p.width(), dy = size.height() - p.height();
        x += leftMoves ? dx : -dx;
        y += topMoves ? dy : -dy;
        size = p;
    }

    // On an axis without a moving edge the pivot stays the old centre. A left drag gives the
    // centre of the span x..w: with w 200, cx 0.5 and x 50, px is 100 + 25 = 125, the middle of
    // 50..200. A right drag uses the span 0..x.
    const double cx = ACenter.x(), cy = ACenter.y();
    double px = w * cx, py = h * cy;
    if (leftMoves)
        px = w * cx + x * (1 - cx);
    else if (rightMoves)
        px = w * cx + (x - w) * cx;
    if (topMoves)
        py = h * cy + y * (1 - cy);
    else if (bottomMoves)
        py = h * cy + (y - h) * cy;
    return {size, QPointF(px, py)};
}

QRectF TSelectionGeometry::PlaceResized(const QPointF& AParentPivot, const QSizeF& ASize,
                                        const QPointF& ACenter, const QSizeF* AParentSize)
{
    // The left edge lies ASize.width times ACenter.x before the pivot, and likewise for the top.
    QRectF r(AParentPivot.x() - ASize.width() * ACenter.x(), AParentPivot.y() - ASize.height() * ACenter.y(),
             ASize.width(), ASize.height());
    if (!AParentSize) return r;
    // Each edge is moved on its own rather than the whole frame, so a frame that runs over gets
    // smaller instead of shifting.
    if (r.left() < 0) r.setLeft(0);
    if (r.top() < 0) r.setTop(0);
    if (r.right() > AParentSize->width()) r.setRight(AParentSize->width());
    if (r.bottom() > AParentSize->height()) r.setBottom(AParentSize->height());
    return r;
}

QPointF TSelectionGeometry::ClampMove(const QPointF& APos, const QSizeF& ASize, const QSizeF& AParentSize)
{
    QPointF p(std::max(0.0, APos.x()), std::max(0.0, APos.y()));
    if (p.x() + ASize.width() > AParentSize.width()) p.setX(AParentSize.width() - ASize.width());
    if (p.y() + ASize.height() > AParentSize.height()) p.setY(AParentSize.height() - ASize.height());
    return p;
}

QVector<TPlotGridLine> TSelectionGeometry::PlotGridLines(float ALength, float AFrequency, float AMarks)
{
    // Both values are raised to MinPlotGridValue, so a zero or negative spacing cannot stall the
    // loop.
    const float frequency = std::max(AFrequency, MinPlotGridValue);
    const float marks = std::max(AMarks, MinPlotGridValue);
    QVector<TPlotGridLine> lines;
    for (float x = 0; x < ALength; x += frequency) {
        // A line is marked where x is whole and a whole multiple of spacing times marks: spacing
        // 10 with marks 10 marks 0, 100 and 200 but not 50.
        const float q = x / frequency / marks;
        lines.push_back({x + 0.5f, std::trunc(x) == x && std::trunc(q) == q});
        // Far enough out, adding the spacing no longer changes a single; the grid of a page that
        // large (a damaged layout's) would otherwise never end.
        if (!(x + frequency > x)) break;
    }
    return lines;
}

int TSelectionGeometry::PlotGridFrequency(TnUnits AUnits, float ADpi)
{
    // 0.1 cm is the same millimetre the MM case uses; the result of UnitsToPixels is returned as
    // the function's int.
    float value = 10;
    switch (AUnits) {
    case TnUnits::Pixel:
        value = 10;
        break;
    case TnUnits::Inch:
    case TnUnits::CM:
        value = 0.1f;
        break;
    case TnUnits::MM:
        value = 1;
        break;
    }
    return UnitsToPixels(value, ADpi, AUnits);
}
