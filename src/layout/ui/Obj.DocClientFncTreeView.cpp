/*
 * Mirrors the document's items as rows of a QTreeWidget and feeds the user's actions back into the
 * document. Document notifications (insert, delete, update, reorder, focus) change the rows while
 * the tree's signals are blocked, so they never come back as user events. Each row is kept in its
 * item's ClientItems slot at this observer's client index and is found again through RowOf. The
 * signals connected in SetTreeView, with FContext as the context object, route selection, the
 * current row, expansion, captions and checks into the document, which then informs the other
 * observers. Each step that moves or removes rows first closes an open caption editor.
 */
#include "Obj.DocClientFncTreeView.h"

#include "Form.DocTreeView.h"
#include "Obj.DocTree.h"
#include "Sys.EventGuard.h"

#include <QAbstractItemDelegate>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int ColumnCaption = TFormDocTreeView::FColumnCaption;
constexpr int ColumnShow = TFormDocTreeView::FColumnShow;
constexpr int ColumnLock = TFormDocTreeView::FColumnLock;

Qt::CheckState CheckState(bool AValue)
{
    return AValue ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// Disconnects first, so the rows Detach clears trigger no handler. Detach is called by class name.
TDocClientFncTreeView::~TDocClientFncTreeView()
{
    Disconnect();
    TDocClientFncTreeView::Detach();
}

TDocTreeRow* TDocClientFncTreeView::RowOf(const TDocItem* AItem, int AClientIndex)
{
    // Null for a null item or for a client index outside its slots.
    if (!AItem || AClientIndex < 0 || AClientIndex >= AItem->ClientItems.size()) return nullptr;
    return AItem->ClientItems[AClientIndex].Get<TDocTreeRow>();
}

void TDocClientFncTreeView::SetTreeView(QTreeWidget* AValue)
{
    // Drops the old tree's connections and empties it with its signals blocked, so clearing it
    // sends no selection events here.
    Disconnect();
    if (FTreeView) {
        const QSignalBlocker blocker(FTreeView);
        FTreeView->clear();
    }
    FTreeView = AValue;
    if (!FTreeView) return;
    {
        const QSignalBlocker blocker(FTreeView);
        FTreeView->clear();
    }
    // Several selected rows are needed for a check to act on a group.
    FTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTreeWidget* tree = FTreeView;
    // FContext is the context object, so these connections end when it is destroyed. Disconnect
    // ends them earlier when the tree is replaced.
    FConnections << QObject::connect(tree, &QTreeWidget::itemSelectionChanged, &FContext,
                                     [this] { Guarded([this] { SelectionChanged(); }); });
    FConnections << QObject::connect(
        tree, &QTreeWidget::currentItemChanged, &FContext,
        [this](QTreeWidgetItem* ACurrent) { Guarded([this, ACurrent] { CurrentChanged(ACurrent); }); });
    FConnections << QObject::connect(
        tree, &QTreeWidget::itemExpanded, &FContext,
        [this](QTreeWidgetItem* ARow) { Guarded([this, ARow] { Expanded(ARow, true); }); });
    FConnections << QObject::connect(
        tree, &QTreeWidget::itemCollapsed, &FContext,
        [this](QTreeWidgetItem* ARow) { Guarded([this, ARow] { Expanded(ARow, false); }); });
    FConnections << QObject::connect(tree, &QTreeWidget::itemChanged, &FContext,
                                     [this](QTreeWidgetItem* ARow, int AColumn) {
                                         Guarded([this, ARow, AColumn] { RowChanged(ARow, AColumn); });
                                     });
}

void TDocClientFncTreeView::Disconnect()
{
    for (const QMetaObject::Connection& connection : std::as_const(FConnections))
        QObject::disconnect(connection);
    FConnections.clear();
}

void TDocClientFncTreeView::Detach()
{
    // The tree is cleared only while both a document and a tree are present, and an open editor is
    // closed first.
    if (DocTree && FTreeView) {
        StopEditing();
        const QSignalBlocker blocker(FTreeView);
        FTreeView->clear();
    }
    TDocClient::Detach();
}

TDocItem* TDocClientFncTreeView::ItemOf(PItem APItem) const
{
    return DocTree ? DocTree->DocItems(APItem) : nullptr;
}

bool TDocClientFncTreeView::HasRow(PItem APItem) const
{
    // With FSkipRoot set, a root item (one without a parent) has no row and its children become
    // top-level rows. DocTree must be set.
    return !(FSkipRoot && DocTree->ParentItem(APItem) == nullptr);
}

void TDocClientFncTreeView::StopEditing()
{
    if (!FTreeView) return;
    // The editor of a row that moves or goes would write its text into the wrong place.
    if (QWidget* editor = FTreeView->indexWidget(FTreeView->currentIndex().siblingAtColumn(ColumnCaption)))
        Q_EMIT FTreeView->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDocClientFncTreeView::BeginUpdate()
{
    // Nests: only the outermost BeginUpdate turns painting off. For example, Begin, Begin, End
    // still leaves painting off until the second End.
    if (FTreeView && FUpdateCount++ == 0) FTreeView->setUpdatesEnabled(false);
}

void TDocClientFncTreeView::EndUpdate()
{
    // The count never goes below zero, so an unmatched EndUpdate is ignored.
    if (FTreeView && FUpdateCount > 0 && --FUpdateCount == 0) FTreeView->setUpdatesEnabled(true);
}

void TDocClientFncTreeView::Clear()
{
    if (!FTreeView) return;
    StopEditing();
    const QSignalBlocker blocker(FTreeView);
    FTreeView->clear();
}

void TDocClientFncTreeView::InsertItem(PItem APItem, int AClientIndex)
{
    TDocItem* item = ItemOf(APItem);
    if (!item || !FTreeView || !HasRow(APItem)) return;
    StopEditing();
    const PItem parent = DocTree->ParentItem(APItem);
    // With the root skipped, the root's children get no parent row and are inserted at the top
    // level.
    TDocTreeRow* parentRow = parent && HasRow(parent) ? RowOf(ItemOf(parent), AClientIndex) : nullptr;

    auto* row = new TDocTreeRow(APItem);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    // The page is always shown and never locked: its row has no check boxes.
    if (item->Kind != TDocItemKind::Page) {
        flags |= Qt::ItemIsUserCheckable;
        row->setCheckState(ColumnShow, CheckState(item->IsVisible));
        row->setCheckState(ColumnLock, CheckState(item->IsLocked));
    }
    row->setFlags(flags);
    row->setText(ColumnCaption, item->Caption);

    const QSignalBlocker blocker(FTreeView);
    // The position is the number of earlier document siblings, clamped to the rows that exist. For
    // example, index 2 under a parent row with one child becomes 1, which appends.
    const int index = DocTree->PreviousSiblingsCount(APItem);
    if (parentRow) {
        parentRow->insertChild(std::min(index, parentRow->childCount()), row);
        // The parent is expanded so that the new row is visible.
        parentRow->setExpanded(true);
    } else {
        FTreeView->insertTopLevelItem(std::min(index, FTreeView->topLevelItemCount()), row);
    }
    FTreeView->scrollToItem(row);
    // NoUpdate moves the current row without changing the selection.
    FTreeView->setCurrentItem(row, ColumnCaption, QItemSelectionModel::NoUpdate);
    // Stored last, so later notifications find the row through RowOf.
    item->ClientItems[AClientIndex].Set(row);
}

void TDocClientFncTreeView::DeleteItem(PItem APItem, int AClientIndex)
{
    TDocItem* item = ItemOf(APItem);
    TDocTreeRow* row = RowOf(item, AClientIndex);
    if (!row || !FTreeView) return;
    StopEditing();
    // The rows of the item's descendants go with its row.
    const TDocNodeTree& tree = DocTree->DITree();
    // Walks in document order from the next node while the level stays deeper than the item's; the
    // first node at the same or a shallower level ends the walk.
    const int level = tree.Level(APItem);
    for (PItem node = TDocNodeTree::Next(APItem); node && tree.Level(node) > level;
         node = TDocNodeTree::Next(node))
        if (TDocItem* descendant = ItemOf(node); descendant && AClientIndex < descendant->ClientItems.size())
            descendant->ClientItems[AClientIndex].Reset();
    item->ClientItems[AClientIndex].Reset();
    const QSignalBlocker blocker(FTreeView);
    // Deleting the row also deletes its child rows. Signals are blocked because the removal can
    // change the selection and the current row.
    delete row;
}

void TDocClientFncTreeView::UpdateItem(PItem APItem, int AClientIndex)
{
    const TDocItem* item = ItemOf(APItem);
    TDocTreeRow* row = RowOf(item, AClientIndex);
    if (!row || !FTreeView) return;
    const QSignalBlocker blocker(FTreeView);
    // Each field is written only when it differs from the item.
    if (row->text(ColumnCaption) != item->Caption) row->setText(ColumnCaption, item->Caption);
    // The page row has no check states to update.
    if (row->flags() & Qt::ItemIsUserCheckable) {
        if (row->checkState(ColumnShow) != CheckState(item->IsVisible))
            row->setCheckState(ColumnShow, CheckState(item->IsVisible));
        if (row->checkState(ColumnLock) != CheckState(item->IsLocked))
            row->setCheckState(ColumnLock, CheckState(item->IsLocked));
    }
    // Selections made elsewhere (on the page, by a command) show in the list.
    if (row->isSelected() != item->IsSelected()) row->setSelected(item->IsSelected());
}

void TDocClientFncTreeView::ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                                       TModifyClientOperation AModifyClientOperation)
{
    TDocTreeRow* row = RowOf(ItemOf(APItem), AClientIndex);
    if (!row || !FTreeView) return;
    const bool reverse = AEnumOptions.Contains(TEnumOption::EnumReverse);
    // Only BringToFront in a forward pass, or SendToBack in a reverse pass, reorders the rows;
    // every other case returns at once.
    const bool toFront = AModifyClientOperation == TModifyClientOperation::BringToFront && !reverse;
    const bool toBack = AModifyClientOperation == TModifyClientOperation::SendToBack && reverse;
    if (!toFront && !toBack) return;
    // The rows take the document's order: several items moved together end in the reverse of
    // their former mutual order there, which moving the row of each notification to the top (or
    // bottom) in turn would not show.
    QTreeWidgetItem* parent = row->parent();
    const TDocNodeTree& tree = DocTree->DITree();
    QList<TDocTreeRow*> order;
    // The rows of the item's document siblings, in document order. Siblings without a row are
    // skipped.
    for (PItem node = tree.FirstChild(tree.Parent(APItem)); node; node = TDocNodeTree::NextSibling(node))
        if (TDocTreeRow* sibling = RowOf(ItemOf(node), AClientIndex)) order << sibling;
    // True when the tree already holds order[AIndex] at that position.
    const auto inPlace = [&](int AIndex) {
        return (parent ? parent->child(AIndex) : FTreeView->topLevelItem(AIndex)) == order[AIndex];
    };
    int first = 0;
    // Skips the prefix that already matches. For example, with a document order of A,B,C,D and
    // rows A,B,D,C, first is 2.
    while (first < order.size() && inPlace(first))
        ++first;
    if (first == order.size()) return;
    StopEditing();
    const QSignalBlocker blocker(FTreeView);
    QList<TDocTreeRow*> moved;
    // Positions before i already match, so each out-of-place row is taken out and reinserted at i.
    // Continuing the example, C moves from 3 to 2, and D is then already in place.
    for (int i = first; i < order.size(); ++i) {
        if (inPlace(i)) continue;
        TDocTreeRow* sibling = order[i];
        // The expanded state is saved before the row is taken out and set again after it is
        // reinserted.
        const bool expanded = sibling->isExpanded();
        if (parent)
            parent->insertChild(i, parent->takeChild(parent->indexOfChild(sibling)));
        else
            FTreeView->insertTopLevelItem(
                i, FTreeView->takeTopLevelItem(FTreeView->indexOfTopLevelItem(sibling)));
        sibling->setExpanded(expanded);
        moved << sibling;
    }
    // Taking a row out of the list dropped the selection and the focus of its rows.
    const std::function<void(QTreeWidgetItem*)> restoreSelection = [&](QTreeWidgetItem* AMoved) {
        auto* movedRow = static_cast<TDocTreeRow*>(AMoved);
        if (const TDocItem* item = ItemOf(movedRow->Node)) movedRow->setSelected(item->IsSelected());
        for (int i = 0; i < AMoved->childCount(); ++i)
            restoreSelection(AMoved->child(i));
    };
    for (TDocTreeRow* movedRow : std::as_const(moved))
        restoreSelection(movedRow);
    // Restores the current row to the document's focused item without touching the selection.
    if (TDocTreeRow* focused = RowOf(ItemOf(DocTree->FocusedItem()), AClientIndex))
        FTreeView->setCurrentItem(focused, ColumnCaption, QItemSelectionModel::NoUpdate);
}

void TDocClientFncTreeView::ChangeFocusedItem(PItem APItem, int AClientIndex)
{
    if (!FTreeView) return;
    const QSignalBlocker blocker(FTreeView);
    if (!APItem) {
        // A null item clears the current row.
        FTreeView->setCurrentItem(nullptr, ColumnCaption, QItemSelectionModel::NoUpdate);
        return;
    }
    TDocTreeRow* row = RowOf(ItemOf(APItem), AClientIndex);
    // Moves the current row only when this item is still the document's focused one and is not
    // already current.
    if (row && APItem == DocTree->FocusedItem() && FTreeView->currentItem() != row)
        FTreeView->setCurrentItem(row, ColumnCaption, QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------------------------------------
// The list's events

void TDocClientFncTreeView::SelectionChanged()
{
    if (!DocTree || !FTreeView) return;
    bool changed = false;
    bool focusDeselected = false;
    // Visits every row, children included, and copies each differing row state into its item.
    for (QTreeWidgetItemIterator it(FTreeView); *it; ++it) {
        auto* row = static_cast<TDocTreeRow*>(*it);
        TDocItem* item = ItemOf(row->Node);
        if (!item || row->isSelected() == item->IsSelected()) continue;
        item->SetIsSelected(row->isSelected());
        focusDeselected = focusDeselected || (!row->isSelected() && row->Node == DocTree->FocusedItem());
        // The item refused the new state, as the page does.
        if (row->isSelected() != item->IsSelected()) {
            // The page cannot be selected: its row follows the item once the list has finished
            // selecting it (a row set while the list selects it would be marked selected again).
            QMetaObject::invokeMethod(
                &FContext, [this] { Guarded([this] { SyncRowSelection(); }); }, Qt::QueuedConnection);
            continue;
        }
        changed = true;
        DocTree->ClientsUpdateItem(row->Node, this);
    }
    // With no item changed, no selection notification is sent.
    if (!changed) return;
    // The list made the clicked row current before a Ctrl-click took it out of the selection; the
    // property form must not go on showing it while an edit changes the others.
    if (focusDeselected) DocTree->KeepFocusInSelection();
    DocTree->ClientsUpdateSelection(this);
}

void TDocClientFncTreeView::SyncRowSelection()
{
    if (!DocTree || !FTreeView) return;
    // Blocked so that setting the rows does not re-enter SelectionChanged.
    const QSignalBlocker blocker(FTreeView);
    for (QTreeWidgetItemIterator it(FTreeView); *it; ++it) {
        auto* row = static_cast<TDocTreeRow*>(*it);
        if (const TDocItem* item = ItemOf(row->Node); item && row->isSelected() != item->IsSelected())
            row->setSelected(item->IsSelected());
    }
}

void TDocClientFncTreeView::CurrentChanged(QTreeWidgetItem* ACurrent)
{
    auto* row = static_cast<TDocTreeRow*>(ACurrent);
    if (!DocTree || !row || !ItemOf(row->Node)) return;
    // Sets the focus only when it differs.
    if (DocTree->FocusedItem() != row->Node) DocTree->SetFocusedItem(row->Node);
}

void TDocClientFncTreeView::Expanded(QTreeWidgetItem* ARow, bool AExpanded)
{
    auto* row = static_cast<TDocTreeRow*>(ARow);
    TDocItem* item = row ? ItemOf(row->Node) : nullptr;
    if (!item) return;
    // Stores the expansion on the document item.
    item->IsExpanded = AExpanded;
    DocTree->ClientsUpdateItem(row->Node, this);
}

void TDocClientFncTreeView::RowChanged(QTreeWidgetItem* ARow, int AColumn)
{
    auto* row = static_cast<TDocTreeRow*>(ARow);
    TDocItem* item = row ? ItemOf(row->Node) : nullptr;
    if (!item) return;
    if (AColumn == ColumnShow || AColumn == ColumnLock) {
        CheckChanged(*row, AColumn);
        return;
    }
    // Reacts only to caption edits that actually change the text.
    if (AColumn != ColumnCaption || row->text(ColumnCaption) == item->Caption) return;
    item->Caption = row->text(ColumnCaption);
    DocTree->ClientsUpdateItem(row->Node, this);
    // A rename is an edit like any other: without a snapshot, undo and the modified flag miss it.
    DocTree->AddUndoSnapshot();
}

void TDocClientFncTreeView::CheckChanged(TDocTreeRow& ARow, int AColumn)
{
    const bool checked = ARow.checkState(AColumn) == Qt::Checked;
    const PItem node = ARow.Node;
    TDocItem* item = ItemOf(node);
    // Checks on rows that are not checkable are ignored.
    if (!(ARow.flags() & Qt::ItemIsUserCheckable)) return;
    // A check on an unselected row first makes that row the whole selection and its focus, and
    // every observer is informed (null sender). A check on an already selected row acts on the
    // whole selection.
    if (!item->IsSelected()) {
        DocTree->DeSelectAll(false);
        item->SetIsSelected(true);
        DocTree->SetFocusedItem(node);
        DocTree->ClientsUpdateSelection(nullptr);
    }
    TModifyClientOperation operation;
    if (AColumn == ColumnShow)
        operation = checked ? TModifyClientOperation::Show : TModifyClientOperation::Hide;
    else
        operation = checked ? TModifyClientOperation::Lock : TModifyClientOperation::Unlock;
    // Applies to every selected item and refreshes every observer.
    DocTree->ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly}, operation);
    DocTree->AddUndoSnapshot();
}
