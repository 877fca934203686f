/*
 * TDocTreeBase holds the item tree FDITree and the list of observers FDocClients. Each change to
 * the tree is followed by a Clients... call that tells every observer along with its index in that
 * list. The same index addresses each item's ClientItems. TDocTree adds the page, which is the
 * first node when it is of kind Page, and selection, alignment, stacking order, captions, IDs and
 * placeholder replacement. Most of these operations run through Enumerate, a walk that survives
 * callbacks which move or delete nodes. Observers hear of an insert after it happens and of a
 * delete before the node goes.
 */
#include "Obj.DocTree.h"

#include "Sys.NumberFormat.h"
#include "ToolClass.nRttiTools.h"

#include <algorithm>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------------------------
// TDocTreeBase

TDocTreeBase::~TDocTreeBase()
{
    // Clients still pointing at this tree are unlinked, so none of them refers to it once it is
    // gone.
    for (TDocClient* client : std::as_const(FDocClients))
        if (client != nullptr && client->DocTree == this) client->DocTree = nullptr;
}

void TDocTreeBase::DetachClient(TDocClient* ADocClient)
{
    const qsizetype index = ADocClient != nullptr ? FDocClients.indexOf(ADocClient) : -1;
    if (index < 0) return;
    // The slot is emptied rather than removed so that the later clients keep their index, which is
    // also their place in every ClientItems.
    FDocClients[index] = nullptr;
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (index < node->Item->ClientItems.size()) node->Item->ClientItems[index].Reset();
    // Only empty slots at the end are dropped. E.g. [A, B, C]: detaching B gives [A, null, C];
    // detaching C then gives [A].
    while (!FDocClients.isEmpty() && FDocClients.constLast() == nullptr)
        FDocClients.removeLast();
}

void TDocTreeBase::SetFocusedItem(PItem APItem)
{
    FFocusedItem = APItem;
    // Every client is told, none skipped as the sender.
    ClientsChangeFocusedItem(APItem, nullptr);
}

TDocItem* TDocTreeBase::DocItems(PItem APItem) const
{
    // A null node or one of another tree gives null, so callers may pass any node.
    return FDITree.Contains(APItem) ? APItem->Item.get() : nullptr;
}

void TDocTreeBase::SetDocItems(PItem APItem, std::unique_ptr<TDocItem> AItem)
{
    // Nothing changes for a foreign node or a null item, so a node always keeps an item.
    if (FDITree.Contains(APItem) && AItem) APItem->Item = std::move(AItem);
}

PItem TDocTreeBase::ParentItem(PItem APItem) const
{
    return FDITree.Contains(APItem) ? FDITree.Parent(APItem) : nullptr;
}

int TDocTreeBase::ChildCount(PItem APItem) const
{
    // A null node goes on to the tree's own count; a node of another tree counts 0.
    if (APItem != nullptr && !FDITree.Contains(APItem)) return 0;
    return FDITree.ChildCount(APItem);
}

int TDocTreeBase::PreviousSiblingsCount(PItem APItem) const
{
    return FDITree.Contains(APItem) ? TDocNodeTree::PreviousSiblingsCount(APItem) : 0;
}

void TDocTreeBase::Clear()
{
    FDITree.Clear();
    FFocusedItem = nullptr;
    ClientsClear();
}

PItem TDocTreeBase::InsertItemFirst()
{
    return InsertItemBefore(nullptr);
}

PItem TDocTreeBase::InsertItemLast()
{
    return InsertItemAfter(nullptr);
}

PItem TDocTreeBase::InsertItemBefore(PItem APItem)
{
    // A node of another tree is treated as null.
    const PItem node = FDITree.InsertBefore(FDITree.Contains(APItem) ? APItem : nullptr);
    ClientsInsertItem(node);
    // Sibling inserts are also announced as updated; the child inserts below are only announced as
    // inserted.
    ClientsUpdateItem(node, nullptr);
    return node;
}

PItem TDocTreeBase::InsertItemAfter(PItem APItem)
{
    const PItem node = FDITree.InsertAfter(FDITree.Contains(APItem) ? APItem : nullptr);
    ClientsInsertItem(node);
    ClientsUpdateItem(node, nullptr);
    return node;
}

PItem TDocTreeBase::InsertItemChildFirst(PItem APItem)
{
    const PItem node = FDITree.InsertFirstChild(FDITree.Contains(APItem) ? APItem : nullptr);
    ClientsInsertItem(node);
    return node;
}

PItem TDocTreeBase::InsertItemChildLast(PItem APItem)
{
    const PItem node = FDITree.InsertLastChild(FDITree.Contains(APItem) ? APItem : nullptr);
    ClientsInsertItem(node);
    return node;
}

void TDocTreeBase::AttachItem(PItem APItem)
{
    if (TDocItem* item = DocItems(APItem))
        // The constructor is protected, so every TDocTreeBase is a TDocTree.
        item->SetDocTree(static_cast<TDocTree*>(this), int(FDocClients.size()));
}

void TDocTreeBase::ForEachClient(TDocClient* ASkip, const std::function<void(TDocClient&, int)>& ANotify)
{
    // Observers may call back into the document while they are told; an observer that
    // unregisters meanwhile shortens the list, which ends the walk early instead of reading past it.
    const int count = int(FDocClients.size());
    // Both bounds apply: clients registered during the walk are not told, and the size check stops
    // before reading past a shortened list.
    for (int i = 0; i < count && i < FDocClients.size(); ++i) {
        TDocClient* client = FDocClients.at(i);
        if (client != nullptr && client != ASkip) ANotify(*client, i);
    }
}

void TDocTreeBase::ClientsBeginUpdate()
{
    ForEachClient(nullptr, [](TDocClient& AClient, int) { AClient.BeginUpdate(); });
}

void TDocTreeBase::ClientsEndUpdate()
{
    ForEachClient(nullptr, [](TDocClient& AClient, int) { AClient.EndUpdate(); });
}

void TDocTreeBase::ClientsClear()
{
    ForEachClient(nullptr, [](TDocClient& AClient, int) { AClient.Clear(); });
}

void TDocTreeBase::ClientsInsertItem(PItem APItem)
{
    // The item is attached before the clients see it.
    AttachItem(APItem);
    ForEachClient(nullptr, [APItem](TDocClient& AClient, int AIndex) { AClient.InsertItem(APItem, AIndex); });
}

void TDocTreeBase::ClientsDeleteItem(PItem APItem)
{
    // Clients are told before the node leaves the tree, so they can still read it.
    AttachItem(APItem);
    ForEachClient(nullptr, [APItem](TDocClient& AClient, int AIndex) { AClient.DeleteItem(APItem, AIndex); });
}

void TDocTreeBase::ClientsUpdateItem(PItem APItem, TDocClient* ADocClientSender)
{
    // The sender is skipped so that the client that made the change is not told of it again.
    ForEachClient(ADocClientSender,
                  [APItem](TDocClient& AClient, int AIndex) { AClient.UpdateItem(APItem, AIndex); });
}

void TDocTreeBase::ClientsModifyItem(PItem APItem, TDocClient* ADocClientSender, TEnumOptions AEnumOptions,
                                     TModifyClientOperation AModifyClientOperation)
{
    ForEachClient(ADocClientSender, [&](TDocClient& AClient, int AIndex) {
        AClient.ModifyItem(APItem, AIndex, AEnumOptions, AModifyClientOperation);
    });
}

void TDocTreeBase::ClientsChangeFocusedItem(PItem APItem, TDocClient* ADocClientSender)
{
    ForEachClient(ADocClientSender,
                  [APItem](TDocClient& AClient, int AIndex) { AClient.ChangeFocusedItem(APItem, AIndex); });
}

void TDocTreeBase::ClientsInsertItems(TDocClient*)
{
    // Every node in the tree's First/Next order is attached and announced to all clients.
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        AttachItem(node);
        ForEachClient(nullptr, [node](TDocClient& AClient, int AIndex) { AClient.InsertItem(node, AIndex); });
    }
}

void TDocTreeBase::ClientsUpdateItems(TDocClient*)
{
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        ForEachClient(nullptr, [node](TDocClient& AClient, int AIndex) { AClient.UpdateItem(node, AIndex); });
}

// ---------------------------------------------------------------------------------------------
// TDocTree: the tree and its items

const QString TDocTree::DefaultPlaceHolders = QStringLiteral(
    "IndivPhotoLoop,GroupPhotoLoop,IndivPhoto1,IndivPhoto2,IndivPhoto3,IndivPhoto4,IndivPhoto5,IndivPhoto6,"
    "IndivPhoto7,IndivPhoto8,IndivPhoto9,GroupPhoto1,GroupPhoto2,GroupPhoto3,GroupPhoto4,Access Code,"
    "Firstname,Lastname,Album,Group,Photo,Type,Gender,Birthdate,Institution,Identifier,Teacher,Expires,"
    "Street,Zip,City,State");

TDocTree::TDocTree()
{
    Clear();
}

TDocTree::~TDocTree() = default;

void TDocTree::ClearWithNewPage()
{
    Clear();
    FEmbeddedImages.clear();
    // Inserted as the first node, which is the place Page() looks for the page.
    const PItem page = FDITree.InsertFirst();
    // The kind is set before InitNewItem so that the page takes FDefaultPageSize rather than a
    // page's size.
    page->Item->Kind = TDocItemKind::Page;
    InitNewItem(page);
    ClientsInsertItem(page);
    ClientsUpdateItem(page, nullptr);
    ClientsUpdateSelection(nullptr);
    // The default placeholders are set only when the list is empty, so a list already filled
    // survives a reset.
    if (FPlaceHolderList.CommaText().isEmpty()) FPlaceHolderList.SetCommaText(DefaultPlaceHolders);
    // Last, so that the first undo snapshot holds the fresh page.
    ResetUndo();
}

PItem TDocTree::Page() const
{
    const PItem first = FDITree.First();
    // A tree whose first node is not of kind Page has no page.
    return first != nullptr && first->Item->Kind == TDocItemKind::Page ? first : nullptr;
}

void TDocTree::InitNewItem(PItem APItem)
{
    TDocItem* item = DocItems(APItem);
    if (item == nullptr) return;
    QSizeF size = FDefaultPageSize;
    if (item->Kind != TDocItemKind::Page) {
        const TDocItem* page = DocItems(Page());
        // Other items start at the page's size, or at an empty size when there is no page.
        size = page != nullptr ? QSizeF(double(page->SizeX), double(page->SizeY)) : QSizeF();
    }
    // The caption starts from the kind's name and is made unique against every caption in the
    // tree.
    item->InitNewItem(MakeUniqueCaption(nRttiTools::EnumToStr(item->Kind)), size);
}

PItem TDocTree::InsertItem(TDocItemKind AItemKind, bool ASelectItem)
{
    const PItem selected = FirstSelected();
    // The new item becomes a sibling of the first selected item; with nothing selected it goes
    // under the page.
    const PItem parent = selected != nullptr ? ParentItem(selected) : Page();
    // As first child it is in front, the place BringToFront moves items to.
    const PItem node = InsertChildFirst(AItemKind, parent);
    node->Item->SetIsSelected(ASelectItem);
    InitNewItem(node);
    ClientsUpdateItem(node, nullptr);
    ClientsUpdateSelection(nullptr);
    SetFocusedItem(node);
    return node;
}

PItem TDocTree::InsertChildFirst(TDocItemKind AItemKind, PItem APItemParent)
{
    const PItem node = FDITree.InsertFirstChild(FDITree.Contains(APItemParent) ? APItemParent : nullptr);
    node->Item->Kind = AItemKind;
    // Only the bare kind name here; InsertItem's InitNewItem makes it unique.
    node->Item->Caption = nRttiTools::EnumToStr(AItemKind);
    ClientsInsertItem(node);
    SetFocusedItem(node);
    return node;
}

void TDocTree::DeleteSelected()
{
    bool focusDeleted = false;
    Enumerate(
        [&](PItem APItem) {
            ClientsDeleteItem(APItem);
            // Walks from the focus up through its parents, so deleting a parent of the focused
            // item counts as deleting the focus.
            for (PItem p = FFocusedItem; p != nullptr && !focusDeleted; p = ParentItem(p))
                focusDeleted = p == APItem;
            // The focus check runs before Delete, while the parent links still exist.
            FDITree.Delete(APItem);
            return true;
        },
        {TEnumOption::EnumReverse, TEnumOption::SelectedOnly});
    // Cut and Delete must not leave the focus on a node that no longer exists.
    if (focusDeleted) SetFocusedItem(nullptr);
    ClientsUpdateSelection(nullptr);
}

PItem TDocTree::FirstSelected() const
{
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (node->Item->IsSelected()) return node;
    return nullptr;
}

void TDocTree::KeepFocusInSelection()
{
    const TDocItem* focused = DocItems(FFocusedItem);
    // A focus that is still selected stays.
    if (focused != nullptr && focused->IsSelected()) return;
    const PItem next = FirstSelected();
    // Moves to the first selected node, or to null when none is selected; clients are told only
    // when the focus changes.
    if (next != FFocusedItem) SetFocusedItem(next);
}

int TDocTree::SelectedCount() const
{
    int count = 0;
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (node->Item->IsSelected()) ++count;
    return count;
}

void TDocTree::SelectAll(bool ADoUpdateSelectionRect)
{
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        node->Item->SetIsSelected(true);
    ClientsUpdateItems(nullptr);
    if (ADoUpdateSelectionRect) ClientsUpdateSelection(nullptr);
}

void TDocTree::DeSelectAll(bool ADoUpdateSelectionRect)
{
    // The focus is cleared first, as no item stays selected to hold it.
    SetFocusedItem(nullptr);
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        node->Item->SetIsSelected(false);
    ClientsUpdateItems(nullptr);
    if (ADoUpdateSelectionRect) ClientsUpdateSelection(nullptr);
}

QRectF TDocTree::CalcSelectionRect() const
{
    // An empty selection gives (0, 0, 0, 0).
    QRectF result(0, 0, 0, 0);
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        if (!node->Item->IsSelected()) continue;
        const QRectF bounds = node->Item->BoundsRect();
        // Until the result has both width and height, each selected item's bounds replace it
        // rather than join it. E.g. a line (10, 10, 50 x 0) followed by (0, 0, 5 x 5) gives (0, 0,
        // 5 x 5).
        if (result.width() == 0 || result.height() == 0) {
            result = bounds;
        } else {
            const double left = std::min(result.left(), bounds.left());
            const double top = std::min(result.top(), bounds.top());
            const double right = std::max(result.right(), bounds.right());
            const double bottom = std::max(result.bottom(), bounds.bottom());
            result = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
    }
    return result;
}

void TDocTree::AdjustToNewBounds(const QRectF& AOldBounds, const QRectF& ANewBounds,
                                 TEnumOptions AEnumOptions, bool ADoUpdateSelectionRect)
{
    // Factors are kept at single precision, as the item geometry is.
    const float sx = AOldBounds.width() != 0 ? float(ANewBounds.width() / AOldBounds.width()) : 1.0f;
    // A side of width or height 0 keeps its factor at 1 instead of dividing by zero.
    const float sy = AOldBounds.height() != 0 ? float(ANewBounds.height() / AOldBounds.height()) : 1.0f;
    Enumerate(
        [&](PItem APItem) {
            TDocItem* item = APItem->Item.get();
            // The position is taken relative to the old top-left, scaled, then placed at the new
            // top-left. E.g. old (0, 0, 100 x 100), new (10, 10, 200 x 50): sx 2, sy 0.5. An item
            // at (20, 40, 10 x 10) moves by (20, -20) to (40, 20) and on to (50, 30), and becomes
            // 20 x 5.
            QRectF r = item->BoundsRect().translated(-AOldBounds.left(), -AOldBounds.top());
            r.translate(r.left() * (double(sx) - 1), r.top() * (double(sy) - 1));
            r.translate(ANewBounds.left(), ANewBounds.top());
            r.setWidth(r.width() * double(sx));
            r.setHeight(r.height() * double(sy));
            item->SetBoundsRect(r);
            ClientsUpdateItem(APItem, nullptr);
            return true;
        },
        AEnumOptions);
    if (ADoUpdateSelectionRect) ClientsUpdateSelection(nullptr);
}

void TDocTree::AlignSelected(TEnumAlignMode AEnumAlignMode)
{
    // With fewer than two selected items there is nothing to align against.
    if (SelectedCount() < 2) return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The infinities let the first rectangle set every edge.
    double left = inf, top = inf, right = -inf, bottom = -inf;
    Enumerate(
        [&](PItem APItem) {
            const QRectF r = APItem->Item->BoundsRect();
            left = std::min(left, r.left());
            top = std::min(top, r.top());
            right = std::max(right, r.right());
            bottom = std::max(bottom, r.bottom());
            return true;
        },
        {TEnumOption::SelectedOnly});
    Enumerate(
        [&](PItem APItem) {
            TDocItem* item = APItem->Item.get();
            QRectF r = item->BoundsRect();
            switch (AEnumAlignMode) {
            case TEnumAlignMode::Left:
                r.moveLeft(left);
                break;
            case TEnumAlignMode::HCenter:
                // Centred in the selection's span. E.g. left 0, right 100, width 20 gives left 40.
                r.moveLeft(left + (right - left - r.width()) / 2);
                break;
            case TEnumAlignMode::Right:
                r.moveRight(right);
                break;
            case TEnumAlignMode::Top:
                r.moveTop(top);
                break;
            case TEnumAlignMode::VCenter:
                r.moveTop(top + (bottom - top - r.height()) / 2);
                break;
            case TEnumAlignMode::Bottom:
                r.moveBottom(bottom);
                break;
            }
            item->SetBoundsRect(r);
            return true;
        },
        {TEnumOption::SelectedOnly});
    // Clients are told once all items have moved, not during the walk.
    ClientsUpdateItems(nullptr);
    ClientsUpdateSelection(nullptr);
}

void TDocTree::ModifyItems(TEnumOptions AEnumOptions, TModifyClientOperation AModifyClientOperation)
{
    // An empty selection returns before any client is told.
    if (AEnumOptions.Contains(TEnumOption::SelectedOnly) && SelectedCount() == 0) return;
    Enumerate(
        [&](PItem APItem) {
            TDocItem* item = APItem->Item.get();
            switch (AModifyClientOperation) {
            case TModifyClientOperation::BringToFront:
                // Both moves stay within the node's own parent, so only its order among siblings
                // changes.
                FDITree.MoveToFirstChild(APItem, FDITree.Parent(APItem));
                break;
            case TModifyClientOperation::SendToBack:
                FDITree.MoveToLastChild(APItem, FDITree.Parent(APItem));
                break;
            // AfterLoad changes nothing in the tree; it only reaches the clients below.
            case TModifyClientOperation::AfterLoad:
                break;
            case TModifyClientOperation::Show:
            case TModifyClientOperation::Hide:
                item->IsVisible = AModifyClientOperation == TModifyClientOperation::Show;
                break;
            case TModifyClientOperation::Lock:
            case TModifyClientOperation::Unlock:
                item->IsLocked = AModifyClientOperation == TModifyClientOperation::Lock;
                break;
            }
            return true;
        },
        AEnumOptions);
    TEnumOptions passOptions = AEnumOptions;
    // The caller's direction is removed, and the clients get two walks, forward then reverse. Each
    // client thus sees each matching item twice, with the walk's direction in the options it
    // receives.
    passOptions.Exclude(TEnumOption::EnumForward).Exclude(TEnumOption::EnumReverse);
    ClientsModifyItems(nullptr, TEnumOptions(passOptions).Include(TEnumOption::EnumForward),
                       AModifyClientOperation);
    ClientsModifyItems(nullptr, TEnumOptions(passOptions).Include(TEnumOption::EnumReverse),
                       AModifyClientOperation);
    ClientsUpdateItems(nullptr);
}

bool TDocTree::IsCaptionUnique(const QString& ACaptionToCheck) const
{
    // The empty caption is never unique, so MakeUniqueCaption("") yields "_1" or a later number.
    if (ACaptionToCheck.isEmpty()) return false;
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (node->Item->Caption.compare(ACaptionToCheck, Qt::CaseInsensitive) == 0) return false;
    return true;
}

QString TDocTree::MakeUniqueCaption(const QString& ACaption) const
{
    if (IsCaptionUnique(ACaption)) return ACaption;
    // E.g. with "Text" and "Text_1" taken, "Text_2" is returned; the loop ends because the tree
    // holds finitely many captions.
    for (int i = 1;; ++i) {
        const QString caption = ACaption + QLatin1Char('_') + FormatFixed(i, 0);
        if (IsCaptionUnique(caption)) return caption;
    }
}

void TDocTree::PrepareIDs()
{
    int id = 0;
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        // IDs run from 0 in First/Next order.
        node->Item->ID = id++;
        const PItem parent = FDITree.Parent(node);
        // Reads the parent's ID as it stands, so a parent must come before its children in this
        // walk for ParentID to hold the new number.
        node->Item->ParentID = parent != nullptr ? parent->Item->ID : -1;
    }
}

PItem TDocTree::FindID(int AID) const
{
    // The first node with that ID, or null.
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (node->Item->ID == AID) return node;
    return nullptr;
}

void TDocTree::Enumerate(const TEnumProc& AProc, TEnumOptions AEnumOptions) const
{
    const bool reverse = AEnumOptions.Contains(TEnumOption::EnumReverse);
    const bool selectedOnly = AEnumOptions.Contains(TEnumOption::SelectedOnly);
    const bool skipPage = AEnumOptions.Contains(TEnumOption::SkipPage);
    PItem node = reverse ? FDITree.Last() : FDITree.First();
    // A callback that moves its node against the walk's direction (to the back in a forward walk)
    // would meet it again and again; no walk visits more nodes than the document has.
    for (int visits = FDITree.Count(); node != nullptr && visits > 0; --visits) {
        // The next node is taken before the callback runs, so the callback may delete or move the
        // current one.
        const PItem next = reverse ? TDocNodeTree::Prev(node) : TDocNodeTree::Next(node);
        const TDocItem* item = node->Item.get();
        const bool passOver =
            (selectedOnly && !item->IsSelected()) || (skipPage && item->Kind == TDocItemKind::Page);
        // A callback that returns false ends the walk.
        if (!passOver && !AProc(node)) return;
        // A callback that deleted more than its own node (a subtree) may have taken the next one.
        if (next != nullptr && !FDITree.Contains(next)) return;
        node = next;
    }
}

QString TDocTree::DumpToString() const
{
    QString result;
    for (PItem node = FDITree.First(); node != nullptr; node = TDocNodeTree::Next(node)) {
        const TDocItem* item = node->Item.get();
        // Two spaces of indent per tree level, then kind, selection state and caption, one item
        // per CRLF-ended line.
        result += QString(FDITree.Level(node) * 2, QLatin1Char(' ')) + nRttiTools::EnumToStr(item->Kind) +
                  QLatin1Char(' ') + (item->IsSelected() ? QStringLiteral("True") : QStringLiteral("False")) +
                  QLatin1Char(' ') + item->Caption + QStringLiteral("\r\n");
    }
    return result;
}

QString TDocTree::ReplacePlaceHolders(const QString& AString, QString (*AValueForm)(const QString&)) const
{
    QString result = AString;
    for (int i = 0; i < FPlaceHolderList.Count(); ++i) {
        // A bare name has no "=" and so an empty name: its step only removes "[]".
        const QString value = FPlaceHolderList.ValueFromIndex(i);
        result.replace(QLatin1Char('[') + FPlaceHolderList.Names(i) + QLatin1Char(']'),
                       AValueForm ? AValueForm(value) : value, Qt::CaseInsensitive);
    }
    return result;
}

QString TDocTree::PlaceHolderName(const QString& ALine)
{
    const qsizetype eq = ALine.indexOf(QLatin1Char('='));
    // The part before the first "=", or the whole line when it has none.
    return eq >= 0 ? ALine.left(eq) : ALine;
}

void TDocTree::ClientsUpdateSelection(TDocClient* ADocClientSender)
{
    // Computed once and handed to every client.
    const QRectF rect = CalcSelectionRect();
    ForEachClient(ADocClientSender,
                  [&rect](TDocClient& AClient, int AIndex) { AClient.UpdateSelection(rect, AIndex); });
}

void TDocTree::ClientsModifyItems(TDocClient*, TEnumOptions AEnumOptions,
                                  TModifyClientOperation AModifyClientOperation)
{
    // Each node that matches AEnumOptions is handed to every client, with those options, skipping
    // no sender.
    Enumerate(
        [&](PItem APItem) {
            ForEachClient(nullptr, [&](TDocClient& AClient, int AIndex) {
                AClient.ModifyItem(APItem, AIndex, AEnumOptions, AModifyClientOperation);
            });
            return true;
        },
        AEnumOptions);
}
