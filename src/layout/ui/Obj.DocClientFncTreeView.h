#pragma once
// The designer's layer-list observer: it keeps one row of the layer list per item (caption, Show
// and Lock), the front-most layer first, and turns what the user does in the list (selecting,
// focusing, expanding, checking, renaming) into document changes that it tells the other
// observers. Rows follow the document without the list's own signals firing, so the two sides
// never echo each other.

#include "Obj.DocClient.h"
#include "Obj.DocItem.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTreeWidget>

// A row of the layer list; it knows the node of its item.
class TDocTreeRow : public QTreeWidgetItem
{
public:
    explicit TDocTreeRow(PItem ANode) : Node(ANode) {}
    PItem Node;
};

class TDocClientFncTreeView : public TDocClient
{
public:
    TDocClientFncTreeView() = default;
    // Detaches.
    ~TDocClientFncTreeView() override;

    QTreeWidget* TreeView() const { return FTreeView; }
    // Stores the tree (not owned), removes its rows, switches multi-selection on and listens to it.
    void SetTreeView(QTreeWidget* AValue);
    // The page gets no row of its own; its children are the top-level rows.
    bool SkipRoot() const { return FSkipRoot; }
    void SetSkipRoot(bool AValue) { FSkipRoot = AValue; }

    // Removes the rows, then leaves the document.
    void Detach() override;

    void BeginUpdate() override;
    void EndUpdate() override;
    void Clear() override;
    void InsertItem(PItem APItem, int AClientIndex) override;
    void DeleteItem(PItem APItem, int AClientIndex) override;
    void UpdateItem(PItem APItem, int AClientIndex) override;
    void ModifyItem(PItem APItem, int AClientIndex, TEnumOptions AEnumOptions,
                    TModifyClientOperation AModifyClientOperation) override;
    void ChangeFocusedItem(PItem APItem, int AClientIndex) override;
    void UpdateSelection(const QRectF&, int) override {}

    // The row kept for the item, null when it has none.
    static TDocTreeRow* RowOf(const TDocItem* AItem, int AClientIndex);

private:
    TDocItem* ItemOf(PItem APItem) const;
    bool HasRow(PItem APItem) const;
    void StopEditing();
    // The list's events.
    void SelectionChanged();
    // Every row's selection as its item's.
    void SyncRowSelection();
    void CurrentChanged(QTreeWidgetItem* ACurrent);
    void Expanded(QTreeWidgetItem* ARow, bool AExpanded);
    void RowChanged(QTreeWidgetItem* ARow, int AColumn);
    void CheckChanged(TDocTreeRow& ARow, int AColumn);
    void Disconnect();

    QPointer<QTreeWidget> FTreeView;
    bool FSkipRoot = false;
    int FUpdateCount = 0;
    QList<QMetaObject::Connection> FConnections;
    // The receiver of the list's signals and of queued calls: they end with the observer.
    QObject FContext;
};
