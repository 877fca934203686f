/*
 * Connects the designer's page to the zoom viewer. TDocPageWidget is the page's scene item: it
 * paints the page and sends presses on item controls to ControlMouseDown, which changes the
 * selection and focus in DocTree. TDocViewer owns the viewer, the page widget, the selection frame
 * and the grid, and parents the frame and the grid to the page widget so they share its page-pixel
 * coordinates. A frame drag runs SelectionMouseDown, then one SelectionTrack per step, which moves
 * the selected items from the last frame bounds to the current ones, and finally SelectionMouseUp,
 * which adds a single undo snapshot if the frame moved.
 */
#include "Fmx.DocViewer.h"

#include "Fmx.nControlViewer.h"
#include "Fmx.nSelection.h"
#include "Obj.DocTree.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QScopeGuard>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TDocPageWidget

TDocPageWidget::TDocPageWidget(TDocViewer& AViewer) : FViewer(AViewer)
{
    // All three buttons are accepted so that every press reaches mousePressEvent, which decides
    // there whether to keep it.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
}

void TDocPageWidget::SetPage(TDocPage* APage)
{
    FPage = APage;
    // The widget takes the page's bounds size in page pixels; a null page makes it empty.
    resize(APage ? APage->BoundsRect().size() : QSizeF(0, 0));
    update();
}

void TDocPageWidget::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!FPage) return;
    TDocPaintContext context;
    context.PageDpi = FPage->DPI;
    // What lies beyond the page is not part of its picture; the frame's handles, which may stick
    // out, are items of their own.
    APainter->save();
    APainter->setClipRect(rect(), Qt::IntersectClip);
    FPage->PaintTo(*APainter, context);
    APainter->restore();
}

void TDocPageWidget::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    // A press that changes nothing is left to the zoom viewer, which pans with it.
    TDocControl* control = FPage && !FViewer.DisableMouseEvents() ? FPage->ControlAt(AEvent->pos()) : nullptr;
    if (!control) {
        AEvent->ignore();
        return;
    }
    FViewer.ControlMouseDown(control, AEvent->modifiers());
    AEvent->accept();
}

void TDocPageWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    AEvent->accept();
}

// ---------------------------------------------------------------------------------------------
// TDocViewer

TDocViewer::TDocViewer(QWidget* AParent)
    : FControlViewer(new TnControlViewer(AParent)), FPageWidget(new TDocPageWidget(*this)),
      FSelection(new TnSelection()), FPlotGrid(new TnPlotGrid())
{
    // This one colour is shared by the frame, the handle and the button strokes.
    const QColor frame = QColor::fromRgba(0xFF6495ED);
    FSelection->hide();
    // The NoBrush style keeps the colour but fills nothing.
    FSelection->SetFill(QBrush(frame, Qt::NoBrush));
    QPen pen = FSelection->Stroke();
    pen.setColor(frame);
    pen.setWidthF(2);
    FSelection->SetStroke(pen);
    FSelection->SetGripSize(7);
    FSelection->SetHandleStroke(QPen(frame, 3));
    FSelection->SetHandleFill(QColor::fromRgba(0xFFFFFFFF));
    FSelection->SetButtonSize(20);
    FSelection->SetButtonStroke(QPen(frame, 3));
    FSelection->SetButtonFill(QColor::fromRgba(0xFFFFFFFF));
    // The callbacks drop the button and position, because the viewer reads the frame's geometry
    // instead.
    FSelection->OnSelectionMouseDown = [this](Qt::MouseButtons, Qt::KeyboardModifiers, const QPointF&) {
        SelectionMouseDown();
    };
    FSelection->OnTrack = [this] { SelectionTrack(); };
    FSelection->OnSelectionMouseUp = [this](Qt::MouseButtons, Qt::KeyboardModifiers, const QPointF&) {
        SelectionMouseUp();
    };

    // The grid lets every click through to the page below it.
    FPlotGrid->hide();
    FPlotGrid->setAcceptedMouseButtons(Qt::NoButton);
    FPlotGrid->setAcceptHoverEvents(false);
    FPlotGrid->setOpacity(0.9);

    // Handles and strokes keep their size on screen at any zoom.
    FControlViewer->OnLayoutParentResize = [this] {
        // FControlViewer is a QPointer, so the callback does nothing once the viewer is gone.
        if (FControlViewer) FSelection->ApplyZoom(FControlViewer->ControlScale());
    };
    // The callback fires only when the page box changes size, so the current zoom is applied once
    // here.
    FSelection->ApplyZoom(FControlViewer->ControlScale());
}

TDocViewer::~TDocViewer()
{
    // Detaching the page widget first keeps the viewer from holding it while it is deleted below.
    if (FControlViewer) {
        FControlViewer->OnLayoutParentResize = nullptr;
        FControlViewer->SetControl(nullptr);
    }
    // The overlays are deleted before the page widget, their parent item, because deleting the
    // parent would delete them with it and the later deletes would free them twice.
    delete FSelection;
    delete FPlotGrid;
    delete FPageWidget;
    // Through the QPointer: if the viewer has already been destroyed with its parent widget, this
    // deletes null and does nothing.
    delete FControlViewer.data();
}

void TDocViewer::SetPage(TDocPage* APage)
{
    TDocView::SetPage(APage);
    FPageWidget->SetPage(APage);
    if (APage) AttachOverlays();
    // This runs after the page widget has taken the page's size, so the viewer's best fit measures
    // the real page.
    if (FControlViewer) FControlViewer->SetControl(APage ? FPageWidget : nullptr);
}

void TDocViewer::AttachOverlays()
{
    if (FSelection->parentItem() != FPageWidget) FSelection->setParentItem(FPageWidget);
    if (FPlotGrid->parentItem() != FPageWidget) FPlotGrid->setParentItem(FPageWidget);
    // The grid covers the whole page.
    FPlotGrid->setGeometry(QRectF(QPointF(0, 0), FPageWidget->size()));
}

void TDocViewer::DetachOverlays()
{
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(FSelection), static_cast<QGraphicsItem*>(FPlotGrid)}) {
        item->setParentItem(nullptr);
        // Taken out of the scene as well, so that deleting the scene does not take the viewer's
        // own items with it.
        if (item->scene()) item->scene()->removeItem(item);
    }
}

bool TDocViewer::ShowPlotGrid() const
{
    return FPlotGrid->isVisible();
}

void TDocViewer::SetShowPlotGrid(bool AValue)
{
    TDocPage* page = Page();
    if (!page) return;
    if (AValue) {
        // Spacing and marks are computed from the page's units and DPI only when the grid is
        // turned on.
        FPlotGrid->SetFrequency(float(TSelectionGeometry::PlotGridFrequency(page->Units, page->DPI)));
        FPlotGrid->SetMarks(TSelectionGeometry::PlotGridMarks);
    }
    AttachOverlays();
    // The grid is raised above the item controls before it is shown.
    BringToFront(FPlotGrid);
    FPlotGrid->setVisible(AValue);
}

// The item is raised only when a sibling lies at or above it. For example, with siblings at z 0
// and 2 and the item at 1, the item gets 3; when every sibling is below it, nothing changes. A tie
// also raises the item.
void TDocViewer::BringToFront(QGraphicsItem* AItem) const
{
    const QGraphicsItem* parent = AItem->parentItem();
    if (!parent) return;
    qreal top = AItem->zValue();
    bool inFront = true;
    for (const QGraphicsItem* sibling : parent->childItems())
        if (sibling != AItem && sibling->zValue() >= AItem->zValue()) {
            top = std::max(top, sibling->zValue());
            inFront = false;
        }
    if (!inFront) AItem->setZValue(top + 1);
}

void TDocViewer::UpdateSelection(const QRectF& ANewSelectionRect)
{
    // The geometry is compared first, so an unchanged rectangle causes no geometry change.
    if (FSelection->geometry() != ANewSelectionRect) FSelection->setGeometry(ANewSelectionRect);
    if (FSelection->parentItem() != FPageWidget) FSelection->setParentItem(FPageWidget);
    // An empty rectangle, meaning nothing is selected, hides the frame.
    const bool visible = !ANewSelectionRect.isEmpty();
    FSelection->setVisible(visible);
    if (visible) BringToFront(FSelection);
}

void TDocViewer::ControlMouseDown(TDocControl* AControl, Qt::KeyboardModifiers AShift)
{
    if (FDisableMouseEvents || !AControl || !DocTree) return;
    TDocItem* item = DocTree->DocItems(AControl->TagObject);
    if (!item) return;
    const bool wasSelected = item->IsSelected();
    // Shift flips only this item; otherwise the whole selection is replaced by this item.
    if (AShift.testFlag(Qt::ShiftModifier)) {
        item->SetIsSelected(!wasSelected);
    } else {
        DocTree->DeSelectAll(false);
        item->SetIsSelected(true);
    }
    // An item taken out of the selection is not the one that the property form edits.
    if (wasSelected && !item->IsSelected())
        DocTree->KeepFocusInSelection();
    else if (DocTree->FocusedItem() != AControl->TagObject)
        DocTree->SetFocusedItem(AControl->TagObject);
    // The clients are refreshed once after the change: items first, then the selection.
    DocTree->ClientsUpdateItems(nullptr);
    DocTree->ClientsUpdateSelection(nullptr);
}

void TDocViewer::SelectionMouseDown()
{
    if (FDisableMouseEvents) return;
    // The press bounds are kept for the undo check at release, and the old bounds start the chain
    // of steps.
    FSelectionMouseDownBounds = FSelection->geometry();
    FSelectionOldBounds = FSelectionMouseDownBounds;
}

void TDocViewer::SelectionTrack()
{
    if (FDisableMouseEvents || FSelectionTrackActive || !DocTree) return;
    {
        // The document's notifications move the frame onto the items again; that move is no step.
        FSelectionTrackActive = true;
        // The scope guard clears the flag however the block is left, including by an exception.
        const auto done = qScopeGuard([this] { FSelectionTrackActive = false; });
        FSelectionNewBounds = FSelection->geometry();
        // Only the selected items follow the frame from the previous step's bounds to the current
        // ones, so each step moves them by that step's change alone.
        DocTree->AdjustToNewBounds(FSelectionOldBounds, FSelectionNewBounds, {TEnumOption::SelectedOnly},
                                   true);
        FSelectionOldBounds = FSelectionNewBounds;
    }
    // This is not reached when a step was skipped for a disabled view, for a missing tree or for
    // re-entry.
    if (OnSelectionTrack) OnSelectionTrack();
}

void TDocViewer::SelectionMouseUp()
{
    if (FDisableMouseEvents || !DocTree) return;
    // One snapshot for the whole drag, however many steps it took.
    if (FSelection->geometry() != FSelectionMouseDownBounds) DocTree->AddUndoSnapshot();
}

void TDocViewer::ControlsChanged()
{
    // Newly added controls may lie above the grid, so the grid is raised again if it is attached.
    if (FPlotGrid->parentItem()) BringToFront(FPlotGrid);
    FPageWidget->update();
}
