// The designer's mode table and command states, without a window.
#include "Rules.DocEdit.h"

#include "Obj.DocTree.h"

#include <gtest/gtest.h>

namespace {

TEST(DocEditRules, EveryModeShowsAndAllowsWhatItsRowSays)
{
    // One row of expected flags and menu bar height per edit mode.
    struct TRow
    {
        TDocEditMode Mode;
        bool Menus, FileButtons, ZoomStrip, MouseEditing, Layers, Properties, ImageFileInput;
        int MenuBarHeight;
    };
    // In this table, a height of 80 goes with menus, 40 with the zoom strip alone, and 0 with
    // neither.
    const TRow rows[] = {
        {TDocEditMode::None, false, false, false, true, false, false, true, 0},
        {TDocEditMode::Full, true, true, false, true, true, true, true, 80},
        {TDocEditMode::FullNoFileMenu, true, false, false, true, true, true, true, 80},
        {TDocEditMode::Preview, false, false, false, false, false, false, true, 0},
        {TDocEditMode::PreviewWithZoom, false, false, true, false, false, false, true, 40},
        {TDocEditMode::SimpleWithMoveAndResize, false, false, true, true, false, false, true, 40},
        {TDocEditMode::SimpleWithProperties, false, false, true, true, false, true, false, 40},
    };
    for (const TRow& row : rows) {
        // The trace names the mode, so a failed check shows which row broke.
        SCOPED_TRACE(nRttiTools::EnumToStr(row.Mode).toStdString());
        const TDocEditModeView view = DocEditModeView(row.Mode);
        EXPECT_EQ(view.Menus, row.Menus);
        EXPECT_EQ(view.FileButtons, row.FileButtons);
        EXPECT_EQ(view.ZoomStrip, row.ZoomStrip);
        EXPECT_EQ(view.MouseEditing, row.MouseEditing);
        EXPECT_EQ(view.Layers, row.Layers);
        EXPECT_EQ(view.Properties, row.Properties);
        EXPECT_EQ(view.ImageFileInput, row.ImageFileInput);
        EXPECT_EQ(view.MenuBarHeight(), row.MenuBarHeight);
    }
}

TEST(DocEditRules, CommandsFollowTheSelectionAndTheHistory)
{
    // Without a document every command is off, including Undo.
    EXPECT_FALSE(DocEditCommandStates(nullptr).Undo);

    TDocTree doc;
    doc.ClearWithNewPage();
    TDocEditCommandStates states = DocEditCommandStates(&doc);
    EXPECT_FALSE(states.IsModified);
    EXPECT_FALSE(states.Delete);
    EXPECT_FALSE(states.Undo);
    EXPECT_FALSE(states.Redo);

    // The item is inserted and then snapshotted. That marks the document modified, allows Delete
    // and gives one Undo step.
    doc.InsertItem(TDocItemKind::Rectangle, true);
    doc.AddUndoSnapshot();
    states = DocEditCommandStates(&doc);
    EXPECT_TRUE(states.IsModified);
    EXPECT_TRUE(states.Delete);
    EXPECT_TRUE(states.Undo);
    EXPECT_FALSE(states.Redo);

    // After one undo, the snapshot taken above is the step Redo can restore.
    doc.Undo();
    states = DocEditCommandStates(&doc);
    // An undo reloads the document: nothing is selected, the step back is done.
    EXPECT_FALSE(states.IsModified);
    EXPECT_FALSE(states.Delete);
    EXPECT_TRUE(states.Redo);
}

} // namespace
