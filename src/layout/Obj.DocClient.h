#pragma once
// The observer side of a layout document. Whatever shows or edits a document (layer list, visual
// page, property form) derives from TDocClient and is told about every change through the nine
// operations below; the document (TDocTree) does the telling. An observer's position in the
// document's observer list is the AClientIndex it receives and the index of its slot in every
// item's ClientItems.

#include "ToolClass.nRttiTools.h"

#include <QList>
#include <QRectF>
#include <cstdint>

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

class TDocClient
{
public:
    virtual ~TDocClient() = default;

    // The observed document; set by whoever registers the observer, not owned.
    TDocTree* DocTree = nullptr;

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
