#pragma once
// The designer's rules that need no widget: what each mode shows and allows, and which commands
// the window enables for a document. The designer window (Form.DocEdit.h) only applies them.

#include "ToolClass.nRttiTools.h"

#include <cstdint>

class TDocTree;

// What a designer instance shows and allows. The main window uses Full; the template, preview
// and export screens embed instances in the reduced modes.
enum class TDocEditMode : uint8_t {
    None,
    Full,
    FullNoFileMenu,
    Preview,
    PreviewWithZoom,
    SimpleWithMoveAndResize,
    SimpleWithProperties
};
VEMITRA_ENUM_NAMES(TDocEditMode, "None", "Full", "FullNoFileMenu", "Preview", "PreviewWithZoom",
                   "SimpleWithMoveAndResize", "SimpleWithProperties");

// One row of the mode table.
struct TDocEditModeView
{
    // The tab control ("Document", "Layer", "Align") and the second toolbar.
    bool Menus = false;
    // New, Open, Open recent, Save, Save as (they sit on the "Document" tab).
    bool FileButtons = false;
    // Zoom fit, zoom out, zoom in and placeholders at the right of the menu bar.
    bool ZoomStrip = false;
    // Clicks select items and the selection frame moves and resizes them.
    bool MouseEditing = false;
    bool Layers = false;
    bool Properties = false;
    // The property form's image-file browse button and drop area.
    bool ImageFileInput = false;

    // 40 with the zoom strip, else 80 with the menus, else 0.
    int MenuBarHeight() const;
};

TDocEditModeView DocEditModeView(TDocEditMode AMode);

// The states the window refreshes every 500 ms and after its commands.
struct TDocEditCommandStates
{
    // The document counts as modified while it has a step to undo.
    bool IsModified = false;
    bool Delete = false;
    bool Undo = false;
    bool Redo = false;
};

// Without a document every command is off.
TDocEditCommandStates DocEditCommandStates(const TDocTree* ADocTree);
