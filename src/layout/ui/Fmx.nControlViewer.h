#pragma once
// The zoom viewer: a scroll view that shows one control (the page of a layout) at a zoom. The
// control lives in page pixels inside a scaled layout, which sits in the page box (the control's
// size times the zoom); the page box is centred while it is smaller than the visible area, and
// the view's background fills the rest. The zoom is set in code, fitted to the view, changed with
// the wheel and reset by a double click; dragging the background with the left button pans.
//
// Scene coordinates are the scroll content's pixels, so everything below the scaled layout keeps
// exact page coordinates while the view itself never transforms.

#include "Rules.ViewerGeometry.h"

#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QPointer>
#include <functional>

class QGraphicsRectItem;

class TnControlViewer : public QGraphicsView
{
public:
    explicit TnControlViewer(QWidget* AParent = nullptr);
    ~TnControlViewer() override;

    // The shown control, not owned: it is moved into the scaled layout and fitted into the view,
    // and a control shown before is taken out of the scene again (its owner frees it). Null shows
    // an empty 100 x 100 page box.
    QGraphicsWidget* Control() const { return FControl; }
    void SetControl(QGraphicsWidget* AControl);

    // The zoom, clamped to AllowedScaleMin..AllowedScaleMax; each change re-centres the view.
    float ControlScale() const { return FControlScale; }
    void SetControlScale(float AValue);
    // Fits the control into the visible area; without AAllowEnlarge a control that already fits
    // is shown at zoom 1.
    void BestFit(bool AAllowEnlarge);

    bool MouseScaling() const { return FMouseScaling; }
    void SetMouseScaling(bool AValue) { FMouseScaling = AValue; }
    bool MouseBestFit() const { return FMouseBestFit; }
    void SetMouseBestFit(bool AValue) { FMouseBestFit = AValue; }
    bool MouseMoving() const { return FMouseMoving; }
    void SetMouseMoving(bool AValue) { FMouseMoving = AValue; }
    bool AutoFit() const { return FAutoFit; }
    void SetAutoFit(bool AValue) { FAutoFit = AValue; }
    float AllowedScaleMin() const { return FAllowedScaleMin; }
    void SetAllowedScaleMin(float AValue) { FAllowedScaleMin = AValue; }
    float AllowedScaleMax() const { return FAllowedScaleMax; }
    void SetAllowedScaleMax(float AValue) { FAllowedScaleMax = AValue; }

    // The colour behind the page box.
    quint32 BackgroundColor() const;
    void SetBackgroundColor(quint32 AValue);

    // The page box (in scroll-content pixels) and the scaled layout inside it that holds the
    // control at its own size.
    QGraphicsRectItem* LayoutParent() const { return FLayoutParent; }
    QGraphicsRectItem* ScaledLayout() const { return FScaledLayout; }
    // Called whenever the page box changed its size (a zoom change or another control).
    std::function<void()> OnLayoutParentResize;

    // Batches of changes: the content is realigned once at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    QSizeF UnscaledSize() const;
    void Realign();
    void CenterView();
    // A press that no item took belongs to the viewer: it may pan.
    void StartPanning(QMouseEvent* AEvent);

    QGraphicsScene* FScene = nullptr;
    QGraphicsRectItem* FLayoutParent = nullptr;
    QGraphicsRectItem* FScaledLayout = nullptr;
    QPointer<QGraphicsWidget> FControl;
    QMetaObject::Connection FControlResized;
    float FControlScale = 1;
    float FAllowedScaleMin = TViewerGeometry::DefaultScaleMin;
    float FAllowedScaleMax = TViewerGeometry::DefaultScaleMax;
    bool FMouseScaling = true;
    bool FMouseBestFit = true;
    bool FMouseMoving = true;
    bool FAutoFit = false;
    bool FPanning = false;
    // Centred by a zoom change and not scrolled since.
    bool FKeepCentred = false;
    QPointF FMouse;
    int FUpdateCount = 0;
};
