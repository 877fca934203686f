/*
 * Holds the designer's mode table and command states as plain data, so that the window only reads
 * them. DocEditModeView builds one row per mode, and DocEditCommandStates reads the undo stack and
 * the selection of a document.
 */
#include "Rules.DocEdit.h"

#include "Obj.DocTree.h"

int TDocEditModeView::MenuBarHeight() const
{
    // The zoom strip wins; none of the modes turns on both it and the menus.
    if (ZoomStrip) return 40;
    return Menus ? 80 : 0;
}

TDocEditModeView DocEditModeView(TDocEditMode AMode)
{
    TDocEditModeView view;
    // On in every mode but SimpleWithProperties, which turns it off again below.
    view.ImageFileInput = true;
    switch (AMode) {
    case TDocEditMode::None:
        view.MouseEditing = true;
        break;
    case TDocEditMode::Full:
        view.Menus = view.FileButtons = view.MouseEditing = view.Layers = view.Properties = true;
        break;
    case TDocEditMode::FullNoFileMenu:
        view.Menus = view.MouseEditing = view.Layers = view.Properties = true;
        break;
    // Preview shows and allows nothing but the image-file input.
    case TDocEditMode::Preview:
        break;
    case TDocEditMode::PreviewWithZoom:
        view.ZoomStrip = true;
        break;
    case TDocEditMode::SimpleWithMoveAndResize:
        view.ZoomStrip = view.MouseEditing = true;
        break;
    case TDocEditMode::SimpleWithProperties:
        view.ZoomStrip = view.MouseEditing = view.Properties = true;
        view.ImageFileInput = false;
        break;
    }
    return view;
}

TDocEditCommandStates DocEditCommandStates(const TDocTree* ADocTree)
{
    TDocEditCommandStates states;
    if (!ADocTree) return states;
    states.IsModified = ADocTree->CanUndo();
    // Delete needs at least one selected item.
    states.Delete = ADocTree->SelectedCount() > 0;
    states.Undo = ADocTree->CanUndo();
    states.Redo = ADocTree->CanRedo();
    return states;
}
