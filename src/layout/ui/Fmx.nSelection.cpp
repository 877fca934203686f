/*
 * TSelectionEx is a scene item that shows a rectangular frame with grab handles. Its press, move,
 * release and hover events are passed to MouseDown, MouseMove and MouseUp. A drag moves the frame
 * when no handle was grabbed and resizes it by the grabbed handle through TSelectionGeometry; it
 * raises OnTrack for each step and OnChange on release. TnSelection restyles the frame with its
 * own pens and brushes, adds a button near the top-left corner, sizes handles and strokes by the
 * zoom, and calls its callbacks after the base steps. TnPlotGrid draws grid lines over its size,
 * stronger on marked lines. Handles reach beyond rect(), so painting and hit testing use
 * PaintMargin and the handle zones.
 */
#include "Fmx.nSelection.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// Grey for handles and buttons of a disabled frame.
const quint32 DisabledColor = 0xFF808080;

// A stroke of thickness 0 draws nothing (Qt would draw a hairline).
QPen Visible(const QPen& APen)
{
    return APen.widthF() > 0 ? APen : QPen(Qt::NoPen);
}

QPen Greyed(QPen APen)
{
    // Only the colour changes; the width and style stay.
    APen.setColor(QColor::fromRgba(DisabledColor));
    return APen;
}

QBrush Greyed(QBrush ABrush)
{
    ABrush.setColor(QColor::fromRgba(DisabledColor));
    return ABrush;
}
} // namespace

// --- TSelectionEx ---

TSelectionEx::TSelectionEx(QGraphicsItem* AParent) : QGraphicsWidget(AParent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
}

void TSelectionEx::SetHideSelection(bool AValue)
{
    if (FHideSelection == AValue) return;
    FHideSelection = AValue;
    update();
}

void TSelectionEx::SetMinSize(int AValue)
{
    // The minimum size is kept at 1 or more.
    FMinSize = std::max(AValue, 1);
}

void TSelectionEx::SetGripSize(float AValue)
{
    if (FGripSize == AValue) return;
    // Before the change, so that larger handles are cleared as well.
    prepareGeometryChange();
    // The grip size is kept at 1 or more.
    FGripSize = std::max(AValue, 1.0f);
    update();
}

void TSelectionEx::SetShowHandles(bool AValue)
{
    if (FShowHandles == AValue) return;
    FShowHandles = AValue;
    update();
}

void TSelectionEx::SetColor(quint32 AValue)
{
    if (FColor == AValue) return;
    FColor = AValue;
    update();
}

TSelectionEx::TGrabHandle TSelectionEx::GetHandleAt(const QPointF& APos) const
{
    // Works in the frame's local coordinates and gives None where no handle lies.
    return TSelectionGeometry::HandleAt(size(), FGripSize, APos);
}

qreal TSelectionEx::PaintMargin() const
{
    // The handles are centred on the edges with radius FGripSize, and one more pixel leaves room
    // for their pen.
    return FGripSize + 1;
}

QRectF TSelectionEx::boundingRect() const
{
    const qreal m = PaintMargin();
    // For example, a 100 x 50 frame with grip 4 has a margin of 5 and bounds (-5, -5, 110, 60).
    return rect().adjusted(-m, -m, m, m);
}

QPainterPath TSelectionEx::shape() const
{
    QPainterPath path;
    // The zones overlap the frame: with the default odd-even rule the overlaps would be holes.
    path.setFillRule(Qt::WindingFill);
    path.addRect(rect());
    // The hit area is the frame plus every handle zone, so the parts of handles outside the frame
    // can still be grabbed.
    for (TGrabHandle handle : TSelectionGeometry::HitOrder)
        path.addRect(TSelectionGeometry::HandleZone(rect(), handle, FGripSize));
    return path;
}

bool TSelectionEx::contains(const QPointF& APoint) const
{
    return TSelectionGeometry::HitTest(size(), FGripSize, APoint);
}

void TSelectionEx::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (FHideSelection) return;
    // The half-pixel inset puts the 1-pixel dashed line on pixel centres inside the frame.
    DrawFrame(*APainter, rect().adjusted(0.5, 0.5, -0.5, -0.5));
    if (FShowHandles)
        for (TGrabHandle handle : TSelectionGeometry::PaintOrder)
            DrawHandle(*APainter, handle, rect());
}

void TSelectionEx::DrawFrame(QPainter& ACanvas, const QRectF& ARect)
{
    ACanvas.setPen(QPen(QColor::fromRgba(FColor), 1, Qt::DashLine));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(ARect);
}

void TSelectionEx::DrawHandle(QPainter& ACanvas, TGrabHandle AHandle, const QRectF& ARect)
{
    // A disabled frame shows grey even on the hot handle; red marks the hot handle only when the
    // frame is enabled.
    quint32 fill = 0xFFFFFFFF;
    if (!isEnabled())
        fill = DisabledColor;
    else if (AHandle == FHotHandle)
        fill = 0xFFFF0000;
    ACanvas.setPen(QPen(QColor::fromRgba(FColor), 1));
    ACanvas.setBrush(QColor::fromRgba(fill));
    ACanvas.drawEllipse(TSelectionGeometry::HandleCenter(ARect, AHandle), FGripSize, FGripSize);
}

void TSelectionEx::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPointF& APos)
{
    // Any button counts as pressed and stops hover tracking, but only the left button picks a
    // handle and records the ratio.
    FPressed = true;
    FDownPos = APos;
    if (AButton == Qt::LeftButton) {
        // The width-to-height ratio feeds proportional resizing: 200 x 100 gives 2, and a zero
        // height gives 0.
        FRatio = size().height() > 0 ? static_cast<float>(size().width() / size().height()) : 0.0f;
        FActiveHandle = GetHandleAt(APos);
    }
}

void TSelectionEx::MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers, const QPointF& APos)
{
    if (!FPressed) {
        const TGrabHandle hot = GetHandleAt(APos);
        if (hot != FHotHandle) {
            FHotHandle = hot;
            update();
        }
    } else if (AButtons & Qt::LeftButton) {
        // When no handle was grabbed, the whole frame moves; the early return leaves the cursor
        // unchanged during moves.
        if (FActiveHandle == TGrabHandle::None) {
            MoveStep(APos);
            if (OnTrack) OnTrack();
            return;
        }
        ResizeStep(APos);
        if (OnTrack) OnTrack();
    }
    // The cursor shows the handle under the mouse during hovering and resizing.
    setCursor(TSelectionGeometry::HandleCursor(GetHandleAt(APos)));
}

void TSelectionEx::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const QPointF&)
{
    FPressed = false;
    // OnChange runs before the grabbed handle is cleared.
    if (OnChange) OnChange();
    FActiveHandle = TGrabHandle::None;
}

void TSelectionEx::MouseLeave()
{
    FHotHandle = TGrabHandle::None;
    update();
}

bool TSelectionEx::ParentSize(QSizeF& ASize) const
{
    // The parent size comes from the parent widget's size, else the parent item's bounds, else the
    // scene rect; a frame with none of these is not clamped.
    if (const QGraphicsWidget* parent = parentWidget())
        ASize = parent->size();
    else if (const QGraphicsItem* parent = parentItem())
        ASize = parent->boundingRect().size();
    else if (scene())
        ASize = scene()->sceneRect().size();
    else
        return false;
    return true;
}

void TSelectionEx::MoveStep(const QPointF& APos)
{
    // Through the parent's coordinates, so that a turned or scaled frame follows the mouse.
    QPointF position = pos() + mapToParent(APos) - mapToParent(FDownPos);
    QSizeF parentSize;
    if (FParentBounds && ParentSize(parentSize))
        position = TSelectionGeometry::ClampMove(position, size(), parentSize);
    setPos(position);
    RefreshSceneTransform();
}

void TSelectionEx::ResizeStep(const QPointF& APos)
{
    // The result gives the new size and the pivot, the point that stays put, in local coordinates.
    const TSelectionResize step = TSelectionGeometry::ResizeByHandle(FActiveHandle, APos, size(), Center,
                                                                     FMinSize, FProportional, FRatio);
    QSizeF parentSize;
    // Unlike a move, a resize is clamped only when the frame has a parent item.
    const bool bounded = FParentBounds && parentItem() && ParentSize(parentSize);
    setGeometry(TSelectionGeometry::PlaceResized(mapToParent(step.Pivot), step.Size, Center,
                                                 bounded ? &parentSize : nullptr));
    RefreshSceneTransform();
}

void TSelectionEx::RefreshSceneTransform()
{
    // The scene maps the next mouse event into this item through a cached transform that is
    // otherwise renewed only at the next repaint; several moves before a repaint would each be
    // measured from the old position and the frame would run ahead of the mouse.
    (void)sceneTransform();
}

void TSelectionEx::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // A disabled frame ignores presses, so they reach the items below it.
    if (!isEnabled()) return AEvent->ignore();
    MouseDown(AEvent->button(), AEvent->modifiers(), AEvent->pos());
    AEvent->accept();
}

void TSelectionEx::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    if (isEnabled()) MouseMove(AEvent->buttons(), AEvent->modifiers(), AEvent->pos());
}

void TSelectionEx::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    if (isEnabled()) MouseUp(AEvent->button(), AEvent->modifiers(), AEvent->pos());
}

void TSelectionEx::hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent)
{
    // A hover counts as a move with no button, which updates the hot handle and the cursor.
    if (isEnabled()) MouseMove(Qt::NoButton, AEvent->modifiers(), AEvent->pos());
}

void TSelectionEx::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    MouseLeave();
}

// --- TnSelection ---

TnSelection::TnSelection(QGraphicsItem* AParent)
    : TSelectionEx(AParent), FHandleFill(QColor::fromRgba(0xFFFFFFFF)),
      FHandleStroke(QColor::fromRgba(0xFF1072C5), 1), FFill(QColor::fromRgba(0x301072C5), Qt::NoBrush),
      FStroke(QBrush(QColor::fromRgba(0xFF1072C5)), 2, Qt::DashLine),
      FButtonStroke(QColor::fromRgba(0xFF1072C5), 1), FButtonFill(QColor::fromRgba(0xFFFFFFFF))
{}

void TnSelection::BrushChanged()
{
    // Every style setter repaints through here.
    update();
}

void TnSelection::SetFill(const QBrush& AValue)
{
    FFill = AValue;
    BrushChanged();
}

void TnSelection::SetStroke(const QPen& AValue)
{
    FStroke = AValue;
    BrushChanged();
}

void TnSelection::SetHandleFill(const QBrush& AValue)
{
    FHandleFill = AValue;
    BrushChanged();
}

void TnSelection::SetHandleStroke(const QPen& AValue)
{
    // The handle stroke's width is part of the painted area.
    if (AValue.widthF() != FHandleStroke.widthF()) prepareGeometryChange();
    FHandleStroke = AValue;
    BrushChanged();
}

void TnSelection::SetButtonFill(const QBrush& AValue)
{
    FButtonFill = AValue;
    BrushChanged();
}

void TnSelection::SetButtonStroke(const QPen& AValue)
{
    FButtonStroke = AValue;
    BrushChanged();
}

void TnSelection::SetButtonSize(float AValue)
{
    if (FButtonSize == AValue) return;
    prepareGeometryChange();
    // The button size is kept at 5 or more.
    FButtonSize = std::max(AValue, 5.0f);
    update();
}

void TnSelection::SetShowButton(bool AValue)
{
    if (FShowButton == AValue) return;
    FShowButton = AValue;
    update();
}

QRectF TnSelection::ButtonRect() const
{
    // The button sits one grip size in from the frame's top-left corner, clear of the corner
    // handle.
    return QRectF(GripSize(), GripSize(), FButtonSize, FButtonSize);
}

void TnSelection::ApplyZoom(float AZoom)
{
    // Zero, negative and NaN zooms are skipped; the negated test also catches NaN.
    if (!(AZoom > 0)) return;
    // Each screen size is divided by the zoom: a size s at zoom 2 becomes s/2 page pixels, which
    // shows as s on screen.
    SetGripSize(TSelectionGeometry::ScreenGripSize / AZoom);
    QPen pen = FHandleStroke;
    pen.setWidthF(TSelectionGeometry::ScreenHandleStroke / AZoom);
    SetHandleStroke(pen);
    SetButtonSize(TSelectionGeometry::ScreenButtonSize / AZoom);
    pen = FButtonStroke;
    pen.setWidthF(TSelectionGeometry::ScreenButtonStroke / AZoom);
    SetButtonStroke(pen);
    pen = FStroke;
    pen.setWidthF(TSelectionGeometry::ScreenFrameStroke / AZoom);
    SetStroke(pen);
}

qreal TnSelection::PaintMargin() const
{
    // This widens the base margin by another grip size, 2 pixels and the handle stroke width with
    // a tenth extra, so thick handle outlines are not cut off.
    return TSelectionEx::PaintMargin() + GripSize() + 2 + FHandleStroke.widthF() * 1.1;
}

void TnSelection::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (HideSelection()) return;
    QPainter& canvas = *APainter;
    QRectF r = rect();
    // The callback gets the full rectangle, before the inset below.
    if (OnSelectionPaint) OnSelectionPaint(canvas, r);
    canvas.setPen(Visible(FStroke));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(r);
    // The fill is painted after the frame stroke, so it lies over the stroke's inner half.
    canvas.fillRect(r, FFill);
    if (ShowHandles()) {
        // The handles are placed on the half-pixel inset, and OnSelectionPainted then receives the
        // inset rectangle.
        r.adjust(0.5, 0.5, -0.5, -0.5);
        for (TGrabHandle handle : TSelectionGeometry::PaintOrder)
            DrawStyledHandle(canvas, handle, r);
    }
    if (FShowButton) DrawButton(canvas, ButtonRect());
    if (OnSelectionPainted) OnSelectionPainted(canvas, r);
}

void TnSelection::DrawStyledHandle(QPainter& ACanvas, TGrabHandle AHandle, const QRectF& ARect)
{
    const bool enabled = isEnabled();
    ACanvas.setBrush(enabled ? FHandleFill : Greyed(FHandleFill));
    ACanvas.setPen(Visible(enabled ? FHandleStroke : Greyed(FHandleStroke)));
    // The handle is drawn as the ellipse filling its hit zone, so what shows matches what can be
    // grabbed.
    ACanvas.drawEllipse(TSelectionGeometry::HandleZone(ARect, AHandle, GripSize()));
}

void TnSelection::DrawButton(QPainter& ACanvas, const QRectF& ARect)
{
    const bool enabled = isEnabled();
    ACanvas.setBrush(enabled ? FButtonFill : Greyed(FButtonFill));
    ACanvas.setPen(Visible(enabled ? FButtonStroke : Greyed(FButtonStroke)));
    // For a 20-wide button, the corner radius is 5 and the dots have radius 2, at offsets -5, 0
    // and 5 from the centre.
    const qreal radius = std::min(ARect.width(), ARect.height()) / 4;
    ACanvas.drawRoundedRect(ARect, radius, radius);
    const qreal dot = ARect.width() / 10;
    for (qreal dx : {0.0, -ARect.width() / 4, ARect.width() / 4})
        ACanvas.drawEllipse(ARect.center() + QPointF(dx, 0), dot, dot);
}

void TnSelection::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    TSelectionEx::MouseDown(AButton, AShift, APos);
    // Holding Alt during the press keeps the width-to-height ratio while resizing.
    SetProportional(AShift.testFlag(Qt::AltModifier));
    if (FShowButton) FMouseDownInButtonRect = ButtonRect().contains(APos);
    if (OnSelectionMouseDown) OnSelectionMouseDown(AButton, AShift, APos);
}

void TnSelection::MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    TSelectionEx::MouseMove(AButtons, AShift, APos);
    // Over the button, the pointing hand replaces the cursor set by the base step.
    if (FShowButton && ButtonRect().contains(APos)) setCursor(Qt::PointingHandCursor);
    if (OnSelectionMouseMove) OnSelectionMouseMove(AButtons, AShift, APos);
}

void TnSelection::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    TSelectionEx::MouseUp(AButton, AShift, APos);
    // The click fires on release wherever the mouse is then, as long as the press was in the
    // button; the flag is cleared so it fires once.
    if (FShowButton && FMouseDownInButtonRect) {
        FMouseDownInButtonRect = false;
        if (OnButtonClick) OnButtonClick();
    }
    // This runs after the base step, so the callback sees the frame's final geometry.
    if (OnSelectionMouseUp) OnSelectionMouseUp(AButton, AShift, APos);
}

// --- TnPlotGrid ---

TnPlotGrid::TnPlotGrid(QGraphicsItem* AParent)
    : QGraphicsWidget(AParent), FLineFill(QColor::fromRgba(0xFF606060))
{}

void TnPlotGrid::SetMarks(float AValue)
{
    if (FMarks == AValue) return;
    // The value is kept at MinPlotGridValue or more.
    FMarks = std::max(AValue, TSelectionGeometry::MinPlotGridValue);
    update();
}

void TnPlotGrid::SetFrequency(float AValue)
{
    if (FFrequency == AValue) return;
    FFrequency = std::max(AValue, TSelectionGeometry::MinPlotGridValue);
    update();
}

void TnPlotGrid::SetLineFill(const QPen& AValue)
{
    FLineFill = AValue;
    update();
}

void TnPlotGrid::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen = FLineFill;
    // The lines are always 1 wide, whatever width FLineFill has.
    pen.setWidthF(1);
    QColor faint = FLineFill.color();
    // Unmarked lines use 40% of the colour's alpha: an opaque colour gives 0.4.
    faint.setAlphaF(faint.alphaF() * 0.4f);
    const qreal w = size().width(), h = size().height();
    const auto draw = [&](const TPlotGridLine& ALine, bool AVertical) {
        pen.setColor(ALine.Marked ? FLineFill.color() : faint);
        APainter->setPen(pen);
        if (AVertical)
            APainter->drawLine(QPointF(ALine.Pos, 0), QPointF(ALine.Pos, h));
        else
            APainter->drawLine(QPointF(0, ALine.Pos), QPointF(w, ALine.Pos));
    };
    // The same line positions are computed for both axes, from the width for vertical lines and
    // from the height for horizontal ones.
    for (const TPlotGridLine& line : TSelectionGeometry::PlotGridLines(w, FFrequency, FMarks))
        draw(line, true);
    for (const TPlotGridLine& line : TSelectionGeometry::PlotGridLines(h, FFrequency, FMarks))
        draw(line, false);
}
