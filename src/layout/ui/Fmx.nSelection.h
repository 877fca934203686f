#pragma once
// The page view's overlays: the selection frame with its eight grab handles (drag inside to move,
// drag a handle to resize about the centre, with a minimum size, proportional corners and
// optionally kept inside the parent), its styled form with brushes and a menu button, and the
// plot grid. They live in the page's coordinates, so sizes that must look constant on screen are
// divided by the zoom (TnSelection::ApplyZoom).

#include "Rules.SelectionGeometry.h"

#include <QBrush>
#include <QGraphicsWidget>
#include <QPen>
#include <functional>

class TSelectionEx : public QGraphicsWidget
{
public:
    using TGrabHandle = ::TGrabHandle;

    explicit TSelectionEx(QGraphicsItem* AParent = nullptr);

    // Keeps the frame inside its parent while it is moved or resized.
    bool ParentBounds() const { return FParentBounds; }
    void SetParentBounds(bool AValue) { FParentBounds = AValue; }
    // Paints nothing (the frame still takes the mouse).
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool AValue);
    // Smallest width and height while resizing; at least 1.
    int MinSize() const { return FMinSize; }
    void SetMinSize(int AValue);
    // Corner handles keep the width/height ratio the frame had at mouse down.
    bool Proportional() const { return FProportional; }
    void SetProportional(bool AValue) { FProportional = AValue; }
    // Half the side of a handle's zone and the radius of its circle; at least 1.
    float GripSize() const { return FGripSize; }
    void SetGripSize(float AValue);
    bool ShowHandles() const { return FShowHandles; }
    void SetShowHandles(bool AValue);
    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);
    // The handle under the mouse while no button is held.
    TGrabHandle HotHandle() const { return FHotHandle; }
    TGrabHandle GetHandleAt(const QPointF& APos) const;

    // After each move or resize step, and at mouse up.
    std::function<void()> OnTrack;
    std::function<void()> OnChange;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF& APoint) const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    // The frame's own mouse handling; a disabled frame gets none of it.
    virtual void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos);
    virtual void MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, const QPointF& APos);
    virtual void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos);
    virtual void MouseLeave();
    virtual void DrawHandle(QPainter& ACanvas, TGrabHandle AHandle, const QRectF& ARect);
    virtual void DrawFrame(QPainter& ACanvas, const QRectF& ARect);
    // How far the painting may reach beyond the frame on each side.
    virtual qreal PaintMargin() const;

    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* AEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* AEvent) override;

private:
    // The rotation centre as fractions of the size.
    static constexpr QPointF Center{0.5, 0.5};
    // The parent's size when the frame must stay inside it.
    bool ParentSize(QSizeF& ASize) const;
    void MoveStep(const QPointF& APos);
    void RefreshSceneTransform();
    void ResizeStep(const QPointF& APos);

    bool FParentBounds = false;
    bool FHideSelection = false;
    int FMinSize = 15;
    bool FProportional = false;
    float FGripSize = 3;
    float FRatio = 1;
    bool FPressed = false;
    TGrabHandle FActiveHandle = TGrabHandle::None;
    TGrabHandle FHotHandle = TGrabHandle::None;
    QPointF FDownPos;
    bool FShowHandles = true;
    quint32 FColor = 0xFF1072C5;
};

class TnSelection : public TSelectionEx
{
public:
    explicit TnSelection(QGraphicsItem* AParent = nullptr);

    // The frame's brushes; each setter copies the given one.
    const QBrush& Fill() const { return FFill; }
    void SetFill(const QBrush& AValue);
    const QPen& Stroke() const { return FStroke; }
    void SetStroke(const QPen& AValue);
    const QBrush& HandleFill() const { return FHandleFill; }
    void SetHandleFill(const QBrush& AValue);
    const QPen& HandleStroke() const { return FHandleStroke; }
    void SetHandleStroke(const QPen& AValue);
    const QBrush& ButtonFill() const { return FButtonFill; }
    void SetButtonFill(const QBrush& AValue);
    const QPen& ButtonStroke() const { return FButtonStroke; }
    void SetButtonStroke(const QPen& AValue);
    // The menu button's side; at least 5.
    float ButtonSize() const { return FButtonSize; }
    void SetButtonSize(float AValue);
    bool ShowButton() const { return FShowButton; }
    void SetShowButton(bool AValue);
    // The button square, its top-left corner at (GripSize, GripSize).
    QRectF ButtonRect() const;

    // Divides the grip, the button and the stroke widths by the zoom at which the page is shown,
    // so that they keep their sizes on screen (TSelectionGeometry::Screen*).
    void ApplyZoom(float AZoom);

    using TSelectionMouseEvent =
        std::function<void(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, const QPointF& APos)>;
    using TSelectionPaintEvent = std::function<void(QPainter& ACanvas, const QRectF& ARect)>;
    TSelectionMouseEvent OnSelectionMouseDown;
    TSelectionMouseEvent OnSelectionMouseMove;
    TSelectionMouseEvent OnSelectionMouseUp;
    TSelectionPaintEvent OnSelectionPaint;
    TSelectionPaintEvent OnSelectionPainted;
    // At mouse up after a press on the menu button.
    std::function<void()> OnButtonClick;

    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    // Every brush change ends here.
    virtual void BrushChanged();
    virtual void DrawStyledHandle(QPainter& ACanvas, TGrabHandle AHandle, const QRectF& ARect);
    void DrawButton(QPainter& ACanvas, const QRectF& ARect);
    qreal PaintMargin() const override;

    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos) override;
    void MouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, const QPointF& APos) override;
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos) override;

private:
    QBrush FHandleFill;
    QPen FHandleStroke;
    QBrush FFill;
    QPen FStroke;
    QPen FButtonStroke;
    QBrush FButtonFill;
    float FButtonSize = 20;
    bool FShowButton = false;
    bool FMouseDownInButtonRect = false;
};

// Thin lines over the parent every Frequency pixels; every Marks-th line in full colour, the
// others faint.
class TnPlotGrid : public QGraphicsWidget
{
public:
    explicit TnPlotGrid(QGraphicsItem* AParent = nullptr);

    // Both at least 0.05.
    float Marks() const { return FMarks; }
    void SetMarks(float AValue);
    float Frequency() const { return FFrequency; }
    void SetFrequency(float AValue);
    const QPen& LineFill() const { return FLineFill; }
    void SetLineFill(const QPen& AValue);

    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    float FMarks = 25;
    float FFrequency = 5;
    QPen FLineFill;
};
