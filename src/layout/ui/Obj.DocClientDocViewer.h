#pragma once
// The designer's visual-page observer: the page's controls as TDocClientDocView keeps them, plus
// the zoom viewer's update batches, the selection frame that follows the document's selection,
// and the refresh of every observer after each step of a frame drag.

#include "Obj.DocClientDocView.h"

class TDocViewer;

class TDocClientDocViewer : public TDocClientDocView
{
public:
    TDocClientDocViewer() = default;
    // Takes its handler off the viewer, then detaches.
    ~TDocClientDocViewer() override;

    TDocViewer* DocViewer() const { return FDocViewer; }
    // Also routes the viewer's drag steps: each sends UpdateItem for every item to every
    // observer, this one included.
    void SetDocViewer(TDocViewer* AValue);

    void BeginUpdate() override;
    void EndUpdate() override;
    // Takes the frame and the grid off the page before its controls are freed.
    void Clear() override;
    void UpdateSelection(const QRectF& ASelectionRect, int AClientIndex) override;

private:
    TDocViewer* FDocViewer = nullptr;
};
