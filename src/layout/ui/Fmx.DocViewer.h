#pragma once
// The designer's visual page: the page and its item controls (TDocView) shown in a zoom viewer,
// with the selection frame and the grid over the page. A click selects an item (Shift toggles
// it), dragging the frame moves and resizes the selected items, and page pictures for saving and
// export come from MakeScreenShot, which never depends on what the screen shows.

#include "Fmx.nControlViewer.h"
#include "Obj.DocView.h"

#include <QGraphicsWidget>
#include <QPointer>
#include <QRectF>
#include <functional>

class TnPlotGrid;
class TnSelection;
class TDocViewer;

// The page control as the zoom viewer shows it: one item of the viewer's scene, in page pixels,
// that paints the page with its item controls and passes clicks to the viewer.
class TDocPageWidget : public QGraphicsWidget
{
public:
    explicit TDocPageWidget(TDocViewer& AViewer);

    TDocPage* Page() const { return FPage; }
    void SetPage(TDocPage* APage);

    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;

private:
    TDocViewer& FViewer;
    TDocPage* FPage = nullptr;
};

class TDocViewer : public TDocView
{
public:
    // AParent receives the zoom viewer; the designer places it in its layout.
    explicit TDocViewer(QWidget* AParent = nullptr);
    // Frees the zoom viewer, the selection frame and the grid.
    ~TDocViewer() override;

    TnControlViewer* ControlViewer() const { return FControlViewer; }
    TnSelection* Selection() const { return FSelection; }
    TnPlotGrid* PlotGrid() const { return FPlotGrid; }
    TDocPageWidget* PageWidget() const { return FPageWidget; }

    // Shows the page in the zoom viewer (fitted, enlarged if need be) with the frame and the grid
    // on it; null shows none.
    void SetPage(TDocPage* APage) override;

    // Clicks on items and the frame's drags change nothing in the document.
    bool DisableMouseEvents() const { return FDisableMouseEvents; }
    void SetDisableMouseEvents(bool AValue) { FDisableMouseEvents = AValue; }

    // The grid over the page, spaced 10 pixels, 0.1 inch or 1 millimetre (also for pages in
    // centimetres), every tenth line full colour. Does nothing without a page.
    bool ShowPlotGrid() const;
    void SetShowPlotGrid(bool AValue);

    // After each applied step of a frame drag.
    std::function<void()> OnSelectionTrack;

    // Puts the frame on ANewSelectionRect (page pixels) and shows it when the rectangle is not
    // empty.
    void UpdateSelection(const QRectF& ANewSelectionRect);
    // A press on a control (the page included): selects its item, Shift toggles it.
    void ControlMouseDown(TDocControl* AControl, Qt::KeyboardModifiers AShift);

    void ControlsChanged() override;

private:
    void SelectionMouseDown();
    void SelectionTrack();
    void SelectionMouseUp();
    void BringToFront(QGraphicsItem* AItem) const;
    // The frame and the grid belong to the page they are shown on.
    void AttachOverlays();
    void DetachOverlays();
    friend class TDocClientDocViewer;

    QPointer<TnControlViewer> FControlViewer;
    TDocPageWidget* FPageWidget = nullptr;
    TnSelection* FSelection = nullptr;
    TnPlotGrid* FPlotGrid = nullptr;
    bool FDisableMouseEvents = false;
    bool FSelectionTrackActive = false;
    QRectF FSelectionMouseDownBounds;
    QRectF FSelectionOldBounds;
    QRectF FSelectionNewBounds;
};
