#pragma once
// A linear history of whole-state snapshots with a current position, for undo and redo. It
// knows nothing of what the snapshots hold; the layout document adds its complete stream after
// every completed edit. Snapshots are values: what goes in is copied, what comes out is a copy,
// so no caller can change or free a snapshot the history keeps.

#include <QByteArray>
#include <QList>
#include <optional>

class TnUndoMemStream
{
public:
    // Removes every snapshot.
    void Clear();
    // Makes ASnapshot the current state. The redo steps are dropped; a snapshot equal to the
    // newest one is not kept again. At most UndoMax snapshots are kept, the oldest go first.
    void AddSnapshot(QByteArray ASnapshot);

    // The current position: -1 when empty, 0 with one snapshot.
    int UndoCount() const { return FIndex; }
    bool CanUndo() const { return UndoCount() > 0; }
    // The snapshot before the current one, or none.
    std::optional<QByteArray> CurrentUndo() const;
    // CurrentUndo, moving the position one back when there is one.
    std::optional<QByteArray> Undo();

    int RedoCount() const { return int(FUndoList.size()) - FIndex - 1; }
    bool CanRedo() const { return RedoCount() > 0; }
    // The snapshot after the current one, or none.
    std::optional<QByteArray> CurrentRedo() const;
    // CurrentRedo, moving the position one forward when there is one.
    std::optional<QByteArray> Redo();

    int UndoMax() const { return FUndoMax; }
    // Takes effect with the next snapshot added.
    void SetUndoMax(int AUndoMax) { FUndoMax = AUndoMax; }

private:
    QList<QByteArray> FUndoList;
    int FIndex = -1;
    int FUndoMax = 200;
};
