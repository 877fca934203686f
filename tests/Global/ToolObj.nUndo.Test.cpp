// The undo history of whole-state snapshots.
#include "ToolObj.nUndo.h"

#include <gtest/gtest.h>

namespace {

// Gives each index its own distinct snapshot.
QByteArray Snap(int AIndex)
{
    return QByteArray("state ") + QByteArray::number(AIndex);
}

// Wraps a literal so it can be compared with the optional results of the history.
std::optional<QByteArray> Some(const char* ABytes)
{
    return QByteArray(ABytes);
}

} // namespace

TEST(nUndo, FreshAndSingleSnapshotHistoriesHaveNothingToUndoOrRedo)
{
    TnUndoMemStream history;
    // A new history allows up to 200 snapshots.
    EXPECT_EQ(history.UndoMax(), 200);
    for (int snapshots = 0; snapshots < 2; ++snapshots) {
        // UndoCount is the number of snapshots minus one: -1 when empty and 0 with one snapshot.
        // The newest snapshot is the current state, not an undo step.
        EXPECT_EQ(history.UndoCount(), snapshots - 1);
        EXPECT_EQ(history.RedoCount(), 0);
        EXPECT_FALSE(history.CanUndo());
        EXPECT_FALSE(history.CanRedo());
        EXPECT_EQ(history.CurrentUndo(), std::nullopt);
        EXPECT_EQ(history.Undo(), std::nullopt);
        EXPECT_EQ(history.Redo(), std::nullopt);
        EXPECT_EQ(history.UndoCount(), snapshots - 1);
        history.AddSnapshot("A");
    }
    history.Clear();
    EXPECT_EQ(history.UndoCount(), -1);
    EXPECT_EQ(history.Undo(), std::nullopt);
}

TEST(nUndo, UndoAndRedoWalkThroughThreeSnapshots)
{
    TnUndoMemStream history;
    for (const char* s : {"A", "B", "C"})
        history.AddSnapshot(s);
    EXPECT_EQ(history.UndoCount(), 2);
    // CurrentUndo is the snapshot that Undo would return, the one before the newest. At the newest
    // state CurrentRedo is empty.
    EXPECT_EQ(history.CurrentUndo(), Some("B"));
    EXPECT_EQ(history.CurrentRedo(), std::nullopt);

    EXPECT_EQ(history.Undo(), Some("B"));
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_EQ(history.RedoCount(), 1);
    EXPECT_EQ(history.Undo(), Some("A"));
    // Undo at the oldest snapshot returns nothing and leaves both counts unchanged.
    EXPECT_EQ(history.Undo(), std::nullopt);
    EXPECT_EQ(history.UndoCount(), 0);
    EXPECT_EQ(history.RedoCount(), 2);

    std::optional<QByteArray> redone = history.Redo();
    EXPECT_EQ(redone, Some("B"));
    // What the caller got is its own copy; changing it leaves the history alone.
    redone->append("changed");
    EXPECT_EQ(history.CurrentRedo(), Some("C"));
    EXPECT_EQ(history.Redo(), Some("C"));
    EXPECT_EQ(history.Redo(), std::nullopt);
    EXPECT_EQ(history.Undo(), Some("B"));
}

TEST(nUndo, AddingAfterAnUndoDropsTheRedoSteps)
{
    TnUndoMemStream history;
    for (const char* s : {"A", "B", "C"})
        history.AddSnapshot(s);
    history.Undo();

    // Equal to the current one: only the redo steps go.
    history.AddSnapshot("B");
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), Some("A"));

    // A new state after an undo replaces the redo steps.
    history.AddSnapshot("D");
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), Some("A"));
    // D takes the place of C as the only redo step.
    EXPECT_EQ(history.CurrentRedo(), Some("D"));
}

TEST(nUndo, ASnapshotEqualToTheNewestIsKeptOnce)
{
    TnUndoMemStream history;
    QByteArray same("A");
    history.AddSnapshot(same);
    // A snapshot equal to the newest is skipped, whether it is the same array or only equal
    // content.
    history.AddSnapshot(same);
    history.AddSnapshot(QByteArray("A"));
    EXPECT_EQ(history.UndoCount(), 0);
    // Equal only to an older snapshot: kept.
    history.AddSnapshot("B");
    history.AddSnapshot("A");
    EXPECT_EQ(history.UndoCount(), 2);
    // Changing the caller's array afterwards does not reach the kept snapshot.
    same.append("changed");
    history.AddSnapshot("C");
    EXPECT_EQ(history.Undo(), Some("A"));
}

TEST(nUndo, OnlyTheNewestUndoMaxSnapshotsAreKept)
{
    TnUndoMemStream history;
    // With the limit of 200, the 201st snapshot drops Snap(0). That leaves 199 undo steps, and the
    // oldest reachable state is Snap(1).
    for (int i = 0; i < 201; ++i)
        history.AddSnapshot(Snap(i));
    EXPECT_EQ(history.UndoCount(), 199);
    std::optional<QByteArray> oldest;
    while (history.CanUndo())
        oldest = history.Undo();
    EXPECT_EQ(oldest, Snap(1));

    TnUndoMemStream small;
    small.SetUndoMax(3);
    EXPECT_EQ(small.UndoMax(), 3);
    // With a limit of 3, only Snap(2) to Snap(4) remain, giving two undo steps.
    for (int i = 0; i < 5; ++i)
        small.AddSnapshot(Snap(i));
    EXPECT_EQ(small.UndoCount(), 2);
    EXPECT_EQ(small.Undo(), Snap(3));
    EXPECT_EQ(small.Undo(), Snap(2));
    EXPECT_EQ(small.Undo(), std::nullopt);
}

TEST(nUndo, ALimitBelowOneKeepsNothing)
{
    // A limit of 0 or below keeps no snapshot at all, so UndoCount stays -1.
    for (const int limit : {0, -1}) {
        TnUndoMemStream history;
        history.SetUndoMax(limit);
        history.AddSnapshot(Snap(0));
        history.AddSnapshot(Snap(1));
        EXPECT_EQ(history.UndoCount(), -1) << limit;
        EXPECT_FALSE(history.CanUndo()) << limit;
        EXPECT_FALSE(history.CanRedo()) << limit;
    }
}
