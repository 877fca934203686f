#pragma once
// The observer side of a layout document. Whatever shows or edits a document (layer list, visual
// page, property form) derives from TDocClient and is told about every change through the nine
// operations below; the document (TDocTree) does the telling. An observer's position in the
// document's observer list is the AClientIndex it receives and the index of its slot in every
// item's ClientItems.
//
// Observers own their registration: Detach (run by the destructor) takes an observer off its
// document and empties its slots, and a document that goes first tells its observers, so that
// neither side ever calls the other once it is gone.

#include "ToolClass.nRttiTools.h"

#include <QList>
#include <QRectF>
#include <cstdint>
#include <typeinfo>

class TDocTree;
// A node of the document's tree. The tree defines it; observers only pass it back to the
// document (DocItems[PItem] gives the node's item) and use it as a key.
struct TDocNode;
using PItem = TDocNode*;

// How a walk over the document's items runs (TDocTree::Enumerate) and which items an item
// operation reached; the observers receive these with ModifyItem.
enum class TEnumOption : uint8_t { EnumForward, EnumReverse, SelectedOnly, SkipPage };
VEMITRA_ENUM_NAMES(TEnumOption, "EnumForward", "EnumReverse", "SelectedOnly", "SkipPage");
using TEnumOptions = TSet<TEnumOption>;

// The item operations announced through ModifyItem; AfterLoad asks the observers to restore the
// stacking order after a load.
enum class TModifyClientOperation : uint8_t { BringToFront, SendToBack, AfterLoad, Show, Hide, Lock, Unlock };
VEMITRA_ENUM_NAMES(TModifyClientOperation, "BringToFront", "SendToBack", "AfterLoad", "Show", "Hide", "Lock",
                   "Unlock");

// What one observer keeps on an item (a tree row, a control): a pointer of the observer's own
// type, or nothing. The slot remembers the type it was given, and reading it as any other type
// gives null, so an observer that takes over an index never takes another one's object for its own.
class TDocClientSlot
{
public:
    template <typename T> T* Get() const
    {
        return FObject != nullptr && *FType == typeid(T) ? static_cast<T*>(FObject) : nullptr;
    }
    template <typename T> void Set(T* AObject)
    {
        FObject = AObject;
        FType = &typeid(T);
    }
    void Reset()
    {
        FObject = nullptr;
        FType = &typeid(void);
    }
    bool IsEmpty() const { return FObject == nullptr; }

private:
    void* FObject = nullptr;
    const std::type_info* FType = &typeid(void);
};

class TDocClient
{
public:
    TDocClient() = default;
    // Detaches (see Detach).
    virtual ~TDocClient();
    TDocClient(const TDocClient&) = delete;
    TDocClient& operator=(const TDocClient&) = delete;

    // The observed document; set by whoever registers the observer, not owned. A document that is
    // freed while the observer is registered sets it to null.
    TDocTree* DocTree = nullptr;

    // Registers the observer as the document's next one (after detaching it from any document).
    void AttachTo(TDocTree& ADocTree);
    // Takes the observer off its document: its place in the observer list is emptied (the other
    // observers keep their indexes), its slot is emptied in every item, and DocTree becomes null.
    // Observers that keep more than slots (controls, rows) undo that first, then call this.
    virtual void Detach();

    // A batch of changes begins or ends. The document never sends these; observers may ignore them.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Every item is gone: forget all per-item state.
    virtual void Clear() = 0;
    // A node was inserted; its item already carries a slot for this observer.
    virtual void InsertItem(PItem APItem, int AClientIndex) = 0;
    // A node is about to be deleted; its item still exists.
    virtual void DeleteItem(PItem APItem, int AClientIndex) = 0;
    // The item's values changed.
    virtual void UpdateItem(PItem APItem, int AClientIndex) = 0;
    // One pass of an item operation (z-order, show, hide, lock, unlock, after load).
    virtual void ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                            TModifyClientOperation AModifyClientOperation) = 0;
    // The focused node changed; APItem may be null.
    virtual void ChangeFocusedItem(PItem APItem, int AClientIndex) = 0;
    // The union rectangle of the selected items, in page pixels.
    virtual void UpdateSelection(const QRectF& ASelectionRect, int AClientIndex) = 0;
};

// The document's observers in registration order. The list does not own them.
using TDocClientList = QList<TDocClient*>;
