#pragma once
// The layout document: a tree of items whose first top-level item is the page (every other item
// is a child of the page, the first child drawn in front), its placeholder list, its undo history
// of whole-document snapshots, and the observers that show it. TDocTreeBase holds the tree, the
// focused node and the observers and tells them about changes; TDocTree adds the editing
// operations, the layout stream (file, undo, clipboard) and the per-job item overrides.
//
// Nothing here changes a document in the background: every change is made by a call, and every
// call announces its changes to the observers in registration order (see Obj.DocClient.h).

#include "Obj.DocClient.h"
#include "Obj.DocItem.h"
#include "Obj.DocNodeTree.h"
#include "ToolClass.nStringList.h"
#include "ToolObj.nUndo.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TStringList;

enum class TEnumAlignMode : uint8_t { Left, HCenter, Right, Top, VCenter, Bottom };

class TDocTreeBase
{
public:
    // Registered observers are told that the document is gone (their DocTree becomes null).
    virtual ~TDocTreeBase();
    TDocTreeBase(const TDocTreeBase&) = delete;
    TDocTreeBase& operator=(const TDocTreeBase&) = delete;

    // The observers in registration order; the list does not own them. An observer's index is
    // the AClientIndex it receives and its slot in every item's ClientItems. An emptied place
    // (null) is passed over.
    TDocClientList& DocClients() { return FDocClients; }
    const TDocClientList& DocClients() const { return FDocClients; }
    // Takes the observer off the list (its place emptied, so the others keep their indexes; empty
    // places at the end are dropped) and empties its slot in every item. Nothing for an observer
    // that is not registered.
    void DetachClient(TDocClient* ADocClient);

    PItem FocusedItem() const { return FFocusedItem; }
    // Stores the node and tells every observer (ChangeFocusedItem, no sender).
    void SetFocusedItem(PItem APItem);

    // The node's item; null for no node or a handle that is no node of this document.
    TDocItem* DocItems(PItem APItem) const;
    // Puts AItem into the node in place of its item, which is freed.
    void SetDocItems(PItem APItem, std::unique_ptr<TDocItem> AItem);

    TDocNodeTree& DITree() { return FDITree; }
    const TDocNodeTree& DITree() const { return FDITree; }
    // Null for a top-level node.
    PItem ParentItem(PItem APItem) const;
    // The children of the node (null: the top-level nodes).
    int ChildCount(PItem APItem) const;
    // The node's index under its parent.
    int PreviousSiblingsCount(PItem APItem) const;

    // Deletes every node and item, forgets the focused node, then tells every observer (Clear).
    virtual void Clear();

    // A new node at the top level or beside APItem, then InsertItem and UpdateItem to all.
    PItem InsertItemFirst();
    PItem InsertItemLast();
    PItem InsertItemBefore(PItem APItem);
    PItem InsertItemAfter(PItem APItem);
    // A new child of APItem, then InsertItem to all.
    PItem InsertItemChildFirst(PItem APItem);
    PItem InsertItemChildLast(PItem APItem);

    // --- Notifications. Each walks the observers from index 0 upward, over the number of observers
    // registered when it starts. A sender (ADocClientSender) is skipped by the single-item, focus
    // and selection notifications; the whole-document ones reach every observer, the sender included.
    void ClientsBeginUpdate();
    void ClientsEndUpdate();
    virtual void ClientsClear();
    // Attaches the item first, so that it has one ClientItems slot per observer.
    void ClientsInsertItem(PItem APItem);
    void ClientsDeleteItem(PItem APItem);
    void ClientsUpdateItem(PItem APItem, TDocClient* ADocClientSender);
    void ClientsModifyItem(PItem APItem, TDocClient* ADocClientSender, TEnumOptions AEnumOptions,
                           TModifyClientOperation AModifyClientOperation);
    void ClientsChangeFocusedItem(PItem APItem, TDocClient* ADocClientSender);
    // Every item in pre-order: attach, then InsertItem.
    void ClientsInsertItems(TDocClient* ADocClientSender);
    // Every item in pre-order: UpdateItem to every observer before the next item.
    void ClientsUpdateItems(TDocClient* ADocClientSender);

protected:
    // Only a TDocTree is a document.
    TDocTreeBase() = default;
    void AttachItem(PItem APItem);
    // Calls ANotify(observer, index) for every observer but the sender.
    void ForEachClient(TDocClient* ASkip, const std::function<void(TDocClient&, int)>& ANotify);

    PItem FFocusedItem = nullptr;
    TDocNodeTree FDITree;
    TDocClientList FDocClients;
};

class TDocTree : public TDocTreeBase
{
public:
    // Called for every node of a walk; false ends the walk.
    using TEnumProc = std::function<bool(PItem APItem)>;

    // An empty document: no page, no placeholders, an empty undo history.
    TDocTree();
    ~TDocTree() override;

    TnStringList& PlaceHolderList() { return FPlaceHolderList; }
    const TnStringList& PlaceHolderList() const { return FPlaceHolderList; }
    // Whether the layout stream carries the image block.
    bool IncludeBitmapsInFile() const { return FIncludeBitmapsInFile; }
    void SetIncludeBitmapsInFile(bool AValue) { FIncludeBitmapsInFile = AValue; }
    // Width and height in inches of a new page.
    QSizeF DefaultPageSize() const { return FDefaultPageSize; }
    void SetDefaultPageSize(const QSizeF& AValue) { FDefaultPageSize = AValue; }

    // The placeholder names a new document starts with, as comma text.
    static const QString DefaultPlaceHolders;

    // --- The tree and its items.
    // Empties the document and gives it a new page (the default placeholders when the list is
    // empty) and a fresh undo history.
    void ClearWithNewPage();
    // The first top-level node when it is the page, else null.
    PItem Page() const;
    // A new item in front of the others under the parent of the first selected item (the page
    // when nothing is selected), with the new-item defaults; it becomes the focused item.
    PItem InsertItem(TDocItemKind AItemKind, bool ASelectItem);
    // A new first child of the parent, captioned with the kind's name; it becomes the focused item.
    PItem InsertChildFirst(TDocItemKind AItemKind, PItem APItemParent);
    // Deletes the selected items (observers told before each), then sends the selection. The
    // focus is cleared when the focused item was among them.
    void DeleteSelected();
    PItem FirstSelected() const;
    // After a click took an item out of the selection: the focused item, which the property form
    // shows and whose values an edit starts from, stays when it is still selected, else it is the
    // first selected item, or none when nothing is selected (notified when it changes).
    void KeepFocusInSelection();
    int SelectedCount() const;
    void SelectAll(bool ADoUpdateSelectionRect);
    // Also clears the focus.
    void DeSelectAll(bool ADoUpdateSelectionRect);
    // The union of the selected items' rectangles (rotation not counted); (0, 0, 0, 0) for none.
    QRectF CalcSelectionRect() const;
    // Moves and scales the walked items from AOldBounds to ANewBounds. An old rectangle without
    // width (height) only moves the items horizontally (vertically).
    void AdjustToNewBounds(const QRectF& AOldBounds, const QRectF& ANewBounds, TEnumOptions AEnumOptions,
                           bool ADoUpdateSelectionRect);
    // Aligns the selected items (at least two) to their common bounding rectangle.
    void AlignSelected(TEnumAlignMode AEnumAlignMode);
    // Applies an item operation to the walked items, then announces it in a forward and a
    // reverse pass and refreshes every item.
    void ModifyItems(TEnumOptions AEnumOptions, TModifyClientOperation AModifyClientOperation);
    // Whether no item carries the caption (letter case ignored); an empty caption never is.
    bool IsCaptionUnique(const QString& ACaptionToCheck) const;
    // ACaption when unique, else the first unique "ACaption_1", "ACaption_2", ...
    QString MakeUniqueCaption(const QString& ACaption) const;
    // The defaults of a new item of the item's kind (captioned by MakeUniqueCaption of the kind
    // name, sized from the default page size or the page).
    void InitNewItem(PItem APItem);
    // Numbers every item in pre-order from 0; ParentID is the parent's number, -1 at top level.
    void PrepareIDs();
    PItem FindID(int AID) const;
    // Walks the nodes in pre-order (backwards with EnumReverse), passing over unselected items
    // with SelectedOnly and the page with SkipPage. The next node is taken before AProc runs, so
    // AProc may move or delete the node it is given (not others).
    void Enumerate(const TEnumProc& AProc, TEnumOptions AEnumOptions) const;
    // One line per item: indentation, kind, selection, caption.
    QString DumpToString() const;
    // Replaces "[name]" (letter case ignored) by the value of every placeholder line in turn; a
    // line without "=" has an empty name and value. AValueForm, when given, turns each value into
    // the form the text needs (mark-up wants its tag characters escaped).
    QString ReplacePlaceHolders(const QString& AString,
                                QString (*AValueForm)(const QString&) = nullptr) const;
    // The name a placeholder line offers to choose or to match: the text before "=", or the whole
    // line when it has none.
    static QString PlaceHolderName(const QString& ALine);

    // UpdateSelection(CalcSelectionRect) to every observer but the sender.
    void ClientsUpdateSelection(TDocClient* ADocClientSender);
    // ModifyItem for every item that a walk with AEnumOptions visits, to every observer.
    void ClientsModifyItems(TDocClient* ADocClientSender, TEnumOptions AEnumOptions,
                            TModifyClientOperation AModifyClientOperation);

    // --- Layout stream, files, clipboard and overrides; the format itself is Obj.DocTreeStream.h.
    // AFileName gives the folder that file names are made relative to (written) and absolute
    // against (read); empty: names as they are.
    static const QString VersionV1;
    static const QString VersionV2;
    // Item lines (all or the selected ones) after PrepareIDs, preceded by the version and the
    // placeholder line.
    void SaveToStringList(TStringList& ASL, const QString& AFileName, bool ASelected);
    // Those lines, each followed by CR LF, or as one comma text.
    QString SaveToString(const QString& AFileName, bool ASelected, bool AAsCommaText);
    // The layout stream: the UTF-8 text block with its zero byte, then (IncludeBitmapsInFile) the
    // image block. A failure shows "Error in TDocTree.SaveToStream" and returns false; what was
    // written stays written.
    bool SaveToStream(QIODevice* AStream, const QString& AFileName);
    // Replaces the file atomically: false (after the message) when the stream could not be
    // written, the old file then stays whole. A file that cannot be opened or replaced raises
    // EFileError.
    bool SaveToFile(const QString& AFileName);
    // Reads lines: replace mode empties the document first, add mode (paste) puts the items in
    // front of the page's other items, selected, with new hashes. Returns whether the version
    // line matched AExpectedVersion ("Tessora_v2" when empty). With AVersionCheck a mismatch shows
    // the wrong-version message and loads nothing. A malformed item line raises EConvertError; in
    // add mode nothing is inserted then. In replace mode only the first line may be the page,
    // items whose parent is not found go under the page, and a load that leaves no page gives the
    // document a new page. AIncludeBitmaps has no effect on lines.
    bool LoadFromStringList(const TStringList& ASL, const QString& AFileName, bool AVersionCheck,
                            bool AAddMode, bool AIncludeBitmaps, const QString& AExpectedVersion);
    void LoadFromString(const QString& AString, const QString& AFileName, bool AVersionCheck, bool AAddMode,
                        bool AIncludeBitmaps, bool AAsCommaText);
    // Replaces the document by the layout stream (version 1 or 2). Returns whether a layout was
    // read: false for an empty text block, a version other than the two, and any error. An error
    // shows "Error in TDocTree.LoadFromStream", a wrong version the wrong-version message; with
    // AReason given neither is shown and the text is handed back instead. After a failure the
    // document is a new page; it always has a page afterwards.
    bool LoadFromStream(QIODevice& AStream, const QString& AFileName, QString* AReason = nullptr);
    // The same from a file. A file that cannot be opened raises EFileError before anything changes.
    bool LoadFromFile(const QString& AFileName, QString* AReason = nullptr);

    // The selected items as text on the typed clipboard ("Tessora_v2").
    void ClipboardCopySelected();
    void ClipboardCutSelected();
    // Inserts the clipboard's items (typed "Tessora_v2", else "Tessora_v1") in front, selected.
    // The document keeps its placeholders and adds the names it lacks.
    void ClipboardPaste();

    // Per-job overrides: every item as "hash=item line", as one comma text.
    QString SaveDocItemsToCommaText();
    void SaveDocItemsToStringList(TStringList& ASL);
    // Every item whose hash is named takes that line; others stay. An item whose
    // ImageStreamFilename changes takes the embedded picture this document loaded under the new
    // name, or none. A line that would make the page another kind, or another item a page, is
    // passed over. Observers are not told. A malformed line raises EConvertError; the items
    // before it keep their new values, the item itself stays as it was.
    void UpdateDocItemsFromCommaText(const QString& ACommaText);
    void UpdateDocItemsFromStringList(const TStringList& ASL);

    // --- Undo. Snapshots are the layout stream without file name; at most 200 are kept, and
    // the oldest go while all of them together exceed UndoMaxBytes (the two newest always stay).
    void AddUndoSnapshot();
    void ResetUndo();
    void Undo();
    void Redo();
    bool CanUndo() const { return FUndo.CanUndo(); }
    bool CanRedo() const { return FUndo.CanRedo(); }
    qint64 UndoMaxBytes() const { return FUndoMaxBytes; }
    void SetUndoMaxBytes(qint64 AValue) { FUndoMaxBytes = AValue; }

private:
    // The reader keeps the embedded pictures it reads (FEmbeddedImages) and the overrides take them.
    friend class TDocTreeReader;

    void EnsurePage();
    void AddUndoSnapshot(const QByteArray& ASnapshot);
    void StepUndo(const std::optional<QByteArray>& ASnapshot);

    TnStringList FPlaceHolderList;
    bool FIncludeBitmapsInFile = true;
    QSizeF FDefaultPageSize{8, 10};
    TnUndoMemStream FUndo;
    bool FUndoIsActive = false;
    // The byte size of each snapshot FUndo holds, oldest first, and the current snapshot.
    QList<qint64> FUndoSizes;
    QByteArray FUndoCurrent;
    qint64 FUndoMaxBytes = qint64(256) * 1024 * 1024;
    // Every embedded picture read from a stream, by its ImageStreamFilename; emptied when
    // another file is loaded and by ClearWithNewPage.
    QHash<QString, QByteArray> FEmbeddedImages;
};
