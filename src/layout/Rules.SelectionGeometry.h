#pragma once
// The selection frame's and the plot grid's geometry: handle zones, the resize by a handle with
// its minimum size and proportional corners, the placement of the resized frame about its
// rotation centre, the limits of the parent's area, and the grid's lines and spacing. All in
// the frame's or the page's own coordinates, so that it holds without a window.

#include "ToolClass.nBmpTools.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <Qt>
#include <cstdint>

enum class TGrabHandle : uint8_t {
    None,
    Left,
    Top,
    Right,
    Bottom,
    LeftTop,
    RightTop,
    LeftBottom,
    RightBottom
};

struct TSelectionResize
{
    QSizeF Size;
    // The point (local coordinates before the resize) that becomes the new rotation centre.
    QPointF Pivot;
};

struct TPlotGridLine
{
    float Pos;   // where the 1-pixel line runs (the grid position + 0.5, on the pixel's middle)
    bool Marked; // every Marks-th line, drawn in full colour
};

struct TSelectionGeometry
{
    // Handles in the order the zones are tested: the sides first, so that on a frame smaller
    // than its handles a side can still be grabbed.
    static const TGrabHandle HitOrder[8];
    // Handles in the order they are painted.
    static const TGrabHandle PaintOrder[8];

    // A handle's centre on ARect (None gives the rectangle's centre).
    static QPointF HandleCenter(const QRectF& ARect, TGrabHandle AHandle);
    // The handle's square zone: its centre +- AGripSize.
    static QRectF HandleZone(const QRectF& ARect, TGrabHandle AHandle, float AGripSize);
    // The first handle (in HitOrder) whose zone holds APos, left and top edges inclusive, right
    // and bottom exclusive; None when no zone does.
    static TGrabHandle HandleAt(const QSizeF& ASize, float AGripSize, const QPointF& APos);
    // Whether APos hits the frame: inside it or inside any handle zone.
    static bool HitTest(const QSizeF& ASize, float AGripSize, const QPointF& APos);
    static Qt::CursorShape HandleCursor(TGrabHandle AHandle);

    // ASize brought to the width/height ratio ARatio within the dragged size, enlarged with its
    // ratio kept where a side would fall below AMinSize. A ratio that is not positive (a frame
    // without height) leaves the size as it is.
    static QSizeF ProportionalSize(const QSizeF& ASize, float ARatio, float AMinSize);
    // The size and pivot that dragging AHandle to AMouse (local coordinates) gives a frame of
    // ASize whose rotation centre is at the fractions ACenter of its size. The side opposite the
    // handle stays where it is, also when the minimum size stops the drag. AProportional applies
    // to the corners only; ARatio is the frame's width/height at mouse down.
    static TSelectionResize ResizeByHandle(TGrabHandle AHandle, const QPointF& AMouse, const QSizeF& ASize,
                                           const QPointF& ACenter, float AMinSize, bool AProportional,
                                           float ARatio);
    // The frame's new bounds in its parent: the pivot (already in parent coordinates) becomes the
    // rotation centre of a frame of ASize. With AParentSize (parent bounds on) a
    // part beyond the parent's left or top edge is cut from the size, and the size is cut at the
    // parent's right and bottom edges.
    static QRectF PlaceResized(const QPointF& AParentPivot, const QSizeF& ASize, const QPointF& ACenter,
                               const QSizeF* AParentSize);
    // A moved frame's position kept inside the parent: not left of or above 0, and then not
    // beyond the parent's right and bottom edges.
    static QPointF ClampMove(const QPointF& APos, const QSizeF& ASize, const QSizeF& AParentSize);

    // Handle grip, handle stroke, button size, button stroke and frame stroke as the page view
    // draws them on screen; at a zoom they are divided by it so that they look the same.
    static constexpr float ScreenGripSize = 7;
    static constexpr float ScreenHandleStroke = 3;
    static constexpr float ScreenButtonSize = 20;
    static constexpr float ScreenButtonStroke = 3;
    static constexpr float ScreenFrameStroke = 2;

    // The grid lines across ALength for a spacing AFrequency (at least 0.05) and every AMarks-th
    // line marked.
    static QVector<TPlotGridLine> PlotGridLines(float ALength, float AFrequency, float AMarks);
    // The page view's grid spacing in whole pixels: 10 pixels, 0.1 inch, 1 mm (also for pages
    // in centimetres) at the page's DPI.
    static int PlotGridFrequency(TnUnits AUnits, float ADpi);
    static constexpr float PlotGridMarks = 10;
    static constexpr float MinPlotGridValue = 0.05f;
};
