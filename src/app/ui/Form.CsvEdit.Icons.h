#pragma once
// The pictures of the CSV editor's buttons, drawn in code (small pictograms in mid-tone colours
// that read on light and dark styles alike), so that the editor needs no picture files.

#include <QIcon>
#include <cstdint>

enum class TCsvEditIcon : uint8_t {
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    ColRename,
    ColInsert,
    ColDelete,
    MoveColLeft,
    MoveColRight,
    RowInsert,
    RowDelete,
    MoveRowUp,
    MoveRowDown,
    Sort
};

// The picture at 24 and 48 pixels.
QIcon CsvEditIcon(TCsvEditIcon AKind);
