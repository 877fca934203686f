#include "ToolObj.nUndo.h"

#include <utility>

void TnUndoMemStream::Clear()
{
    FUndoList.clear();
    FIndex = -1;
}

void TnUndoMemStream::AddSnapshot(QByteArray ASnapshot)
{
    FUndoList.resize(FIndex + 1);
    // Editors add a snapshot after every change, also after one that changed nothing.
    if (!FUndoList.isEmpty() && FUndoList.constLast() == ASnapshot) return;
    FUndoList.append(std::move(ASnapshot));
    // A limit below 1 empties the history instead of removing from an empty list.
    while (!FUndoList.isEmpty() && FUndoList.size() > FUndoMax)
        FUndoList.removeFirst();
    FIndex = int(FUndoList.size()) - 1;
}

std::optional<QByteArray> TnUndoMemStream::CurrentUndo() const
{
    if (!CanUndo()) return std::nullopt;
    return FUndoList.at(FIndex - 1);
}

std::optional<QByteArray> TnUndoMemStream::Undo()
{
    std::optional<QByteArray> snapshot = CurrentUndo();
    if (snapshot) --FIndex;
    return snapshot;
}

std::optional<QByteArray> TnUndoMemStream::CurrentRedo() const
{
    if (!CanRedo()) return std::nullopt;
    return FUndoList.at(FIndex + 1);
}

std::optional<QByteArray> TnUndoMemStream::Redo()
{
    std::optional<QByteArray> snapshot = CurrentRedo();
    if (snapshot) ++FIndex;
    return snapshot;
}
