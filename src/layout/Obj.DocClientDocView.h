#pragma once
// The observer that keeps a visual page (TDocView) in step with its document: it creates an item's
// control when the item is inserted, copies the item's values and effects into it on every
// update, applies the stacking order of the item operations and of a load, and frees the control
// with its item. It is the only writer of the page's controls. The designer's observer
// (TDocClientDocViewer) adds the zoom viewer, the selection frame and the grid.

#include "Obj.DocClient.h"
#include "Obj.DocControls.h"

class TDocView;

class TDocClientDocView : public TDocClient
{
public:
    TDocClientDocView() = default;
    // Detaches.
    ~TDocClientDocView() override;

    TDocView* DocView() const { return FDocView; }
    void SetDocView(TDocView* AValue) { FDocView = AValue; }
    // Shows ADoc on AView: the page and this observer know the document, and the document tells
    // this observer of every change from now on. An earlier attachment is undone first.
    void Attach(TDocTree& ADoc, TDocView& AView);
    // Undoes Attach: the view loses its controls, its page and the document (its controls point
    // into the document's items), and the observer leaves the document. The view stays this
    // observer's. Nothing happens when the observer is not attached.
    void Detach() override;

    void BeginUpdate() override {}
    void EndUpdate() override {}
    // Frees every control of the page; the page control itself stays shown.
    void Clear() override;
    void InsertItem(PItem APItem, int AClientIndex) override;
    void DeleteItem(PItem APItem, int AClientIndex) override;
    void UpdateItem(PItem APItem, int AClientIndex) override;
    void ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                    TModifyClientOperation AModifyClientOperation) override;
    void ChangeFocusedItem(PItem, int) override {}
    void UpdateSelection(const QRectF&, int) override {}

    // The control kept in the item's slot for AClientIndex; null when there is none.
    static TDocControl* ControlOf(const TDocItem* AItem, int AClientIndex);

private:
    // Stacks the controls of APItem and its siblings in the document's order. Moving the one
    // control of each notification to the front (or back) would not do: several items moved
    // together end in the reverse of their former mutual order in the document, which a move of
    // each in turn cannot show.
    void Restack(PItem APItem, int AClientIndex) const;
    static void SetControlOf(TDocItem& AItem, int AClientIndex, TDocControl* AControl);

    TDocView* FDocView = nullptr;
};
