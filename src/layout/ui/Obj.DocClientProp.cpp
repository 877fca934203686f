/*
 * Connects the property form to the document's focused item. Focus changes and item updates show
 * that item in the form, while deletions and clears empty the form. Each edit made in the form is
 * passed on to the other observers, moves the selection frame and adds an undo snapshot.
 */
#include "Obj.DocClientProp.h"

#include "Form.DocProp.h"
#include "Obj.DocTree.h"

TDocClientProp::~TDocClientProp()
{
    TDocClientProp::Detach();
}

void TDocClientProp::Detach()
{
    // A form that is already bound to another document is left as it is; only a form on this
    // document is unhooked.
    if (FFormDocProp && DocTree && FFormDocProp->DocTree() == DocTree) {
        FFormDocProp->SetItem(nullptr);
        FFormDocProp->OnPropChanged = nullptr;
        FFormDocProp->SetDocTree(nullptr);
    }
    TDocClient::Detach();
}

TFormDocProp* TDocClientProp::FormDocProp() const
{
    return FFormDocProp;
}

void TDocClientProp::SetFormDocProp(TFormDocProp* AValue)
{
    FFormDocProp = AValue;
    if (!FFormDocProp) return;
    FFormDocProp->SetItem(nullptr);
    FFormDocProp->PrepareGUI();
}

void TDocClientProp::Clear()
{
    if (FFormDocProp) FFormDocProp->SetItem(nullptr);
}

void TDocClientProp::DeleteItem(PItem APItem, int)
{
    // The walk goes up from the form's item through its parents, so deleting any ancestor also
    // empties the form.
    if (!FFormDocProp || !FFormDocProp->Item() || !DocTree) return;
    // The document frees a node's children with it without telling anyone about them.
    for (PItem node = FFormDocProp->Item(); node != nullptr; node = DocTree->ParentItem(node))
        if (node == APItem) {
            FFormDocProp->SetItem(nullptr);
            return;
        }
}

void TDocClientProp::UpdateItem(PItem APItem, int)
{
    ShowItem(APItem);
}

void TDocClientProp::ChangeFocusedItem(PItem APItem, int)
{
    ShowItem(APItem);
}

void TDocClientProp::ShowItem(PItem APItem)
{
    if (!FFormDocProp || !DocTree || APItem != DocTree->FocusedItem()) return;
    FFormDocProp->SetDocTree(DocTree);
    // The handler is set again each time because Detach clears it.
    FFormDocProp->OnPropChanged = [this](TFormDocProp&) { PropChanged(); };
    FFormDocProp->SetItem(APItem);
    FFormDocProp->PrepareGUI();
    FFormDocProp->ToGUI({TPropGroup::All});
}

void TDocClientProp::PropChanged()
{
    if (!DocTree) return;
    // Observers are refreshed before the selection frame moves, and the snapshot comes last, after
    // the whole change.
    DocTree->ClientsUpdateItems(this);
    DocTree->ClientsUpdateSelection(this);
    DocTree->AddUndoSnapshot();
}
