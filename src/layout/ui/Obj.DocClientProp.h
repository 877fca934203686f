#pragma once
// The designer's property observer: it keeps the property form (TFormDocProp) on the document's
// focused item, and after each change made in the form it refreshes every observer, moves the
// selection frame and takes one undo snapshot. It keeps nothing in the items' slots; the form's
// item is dropped when that item goes, so the form never holds a node that no longer exists.

#include "Obj.DocClient.h"

#include <QPointer>

class TFormDocProp;

class TDocClientProp : public TDocClient
{
public:
    TDocClientProp() = default;
    // Detaches (see Detach).
    ~TDocClientProp() override;

    TFormDocProp* FormDocProp() const;
    // Stores the form (not owned), clears its item and lets it prepare its controls.
    void SetFormDocProp(TFormDocProp* AValue);

    // The form lets go of the item, the document and this observer, then the registration goes.
    void Detach() override;

    void BeginUpdate() override {}
    void EndUpdate() override {}
    // The form drops its item: every node is gone.
    void Clear() override;
    void InsertItem(PItem, int) override {}
    // The form drops its item when it is APItem or lies under it.
    void DeleteItem(PItem APItem, int AClientIndex) override;
    void UpdateItem(PItem APItem, int AClientIndex) override;
    void ModifyItem(PItem, int, TEnumOptions, TModifyClientOperation) override {}
    void ChangeFocusedItem(PItem APItem, int AClientIndex) override;
    void UpdateSelection(const QRectF&, int) override {}

private:
    // Shows APItem in the form when it is the document's focused item (both null counts).
    void ShowItem(PItem APItem);
    void PropChanged();

    QPointer<TFormDocProp> FFormDocProp;
};
