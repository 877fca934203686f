/*
 * Ties the zoom viewer to the page observer. Setting a viewer installs a callback that has the
 * document refresh every observer's items after each step of a frame drag, and clearing or
 * replacing the viewer removes that callback again. Update batches, Clear and selection changes
 * are passed on only while a viewer is set.
 */
#include "Obj.DocClientDocViewer.h"

#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Obj.DocTree.h"

TDocClientDocViewer::~TDocClientDocViewer()
{
    // The viewer may outlive this observer; its drag steps must not call into it then.
    if (FDocViewer) FDocViewer->OnSelectionTrack = nullptr;
}

void TDocClientDocViewer::SetDocViewer(TDocViewer* AValue)
{
    // The old viewer drops its callback, so it no longer calls into this observer after the
    // switch.
    if (FDocViewer) FDocViewer->OnSelectionTrack = nullptr;
    FDocViewer = AValue;
    SetDocView(AValue);
    if (FDocViewer)
        FDocViewer->OnSelectionTrack = [this] {
            // DocTree is read when the drag step happens, so a detached observer does nothing.
            if (DocTree) DocTree->ClientsUpdateItems(this);
        };
}

void TDocClientDocViewer::BeginUpdate()
{
    if (FDocViewer && FDocViewer->ControlViewer()) FDocViewer->ControlViewer()->BeginUpdate();
}

void TDocClientDocViewer::EndUpdate()
{
    if (FDocViewer && FDocViewer->ControlViewer()) FDocViewer->ControlViewer()->EndUpdate();
}

void TDocClientDocViewer::Clear()
{
    if (FDocViewer) FDocViewer->DetachOverlays();
    TDocClientDocView::Clear();
}

void TDocClientDocViewer::UpdateSelection(const QRectF& ASelectionRect, int)
{
    if (FDocViewer) FDocViewer->UpdateSelection(ASelectionRect);
}
