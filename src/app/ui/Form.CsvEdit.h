#pragma once
// The CSV editor: a spreadsheet-like table of a CSV text's cells with column and row commands,
// the clipboard and (in mode Full) file commands. It is never a window of its own: its user
// embeds the root widget LayoutForm (the preview screen into a dialog), hands it CSV lines with
// LoadCSVFromStringList (or a table with LoadCSVFromTable) and takes the edited lines back with
// SaveCSVToStringList.
//
// The header line is the table's fixed top row and the data rows are numbered in its fixed left
// column; both stay in view while scrolling. Lines go in and out through the CSV reader and
// writer of TnCsvGrid: the string-list round trip uses "," both ways (a participant table is
// never re-split at a guessed delimiter), a file opened by the Open command has its delimiter
// detected, and everything is written with ",".
//
// Controls and actions carry the names the program's tests and style find them by: LayoutForm,
// LayoutMenuMain, TabControlMenu (TabItemMenuFile, TabItemMenuLayer), LayoutFileMenu, LayoutUndo,
// Grid, and one QAction per command (ActionFileNew, ..., ActionSort) whose tool tip is its hint.
// Keys typed into the table stay there: Enter and Escape never reach the buttons of a dialog
// that embeds the editor.

#include "Obj.CsvGridModel.h"
#include "Sys.StringList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QTabWidget;
class TCsvGridView;
class QTableView;
class TCsvList;
class TnDlg;

enum class TCsvEditMode : uint8_t { None, Full, NoMenu, NoFileMenu };

class TFormCsvEdit : public QObject
{
public:
    // Builds the controls, starts in mode Full with an empty grid and no file name.
    explicit TFormCsvEdit(QObject* AParent = nullptr);
    // Frees LayoutForm too, wherever it is embedded.
    ~TFormCsvEdit() override;
    TFormCsvEdit(const TFormCsvEdit&) = delete;
    TFormCsvEdit& operator=(const TFormCsvEdit&) = delete;

    // The root widget to embed (no parent of its own).
    QWidget* LayoutForm() const { return FLayoutForm; }
    QTableView* Grid() const;
    TCsvGridModel* Model() const { return FModel; }

    // The file of the file commands. "Save to disk" is enabled only while it names an existing
    // file.
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& AValue);

    // Full: both tabs with file commands; NoFileMenu: both tabs, the first one "Clipboard" and
    // without file commands; None and NoMenu: no menu. Every change shows the first tab.
    TCsvEditMode Mode() const { return FMode; }
    void SetMode(TCsvEditMode AValue);

    // Fills the grid from CSV lines, the first being the header, split at ","; afterwards
    // IsModified is false.
    void LoadCSVFromStringList(const TStringList& AStringList);
    // Fills the grid with the table's lines as above and, when the table (read from AFileName)
    // has rows whose quotes are not closed, says so, naming the file and their lines: once the
    // grid writes them back they are well-formed, and the mistake can no longer be seen.
    void LoadCSVFromTable(const TCsvList& ATable, const QString& AFileName);
    // Replaces the list's lines by the grid as comma-delimited lines, header first, every line as
    // wide as the grid. A cell still being edited counts with the text typed so far (here and in
    // IsModified).
    void SaveCSVToStringList(TStringList& AStringList) const;
    // Selects and focuses the data row of CSV index ARow (0 = the first line below the header)
    // and scrolls it to the top; an index outside the data rows does nothing.
    void SelectRow(int ARow);
    // True when the grid's lines differ from those right after the last load (before any load:
    // from the empty grid made at creation).
    bool IsModified() const;

    // The file's lines (encoding by byte-order mark, else Windows-1252) with the delimiter
    // detected. False, with the grid unchanged, when the file cannot be read.
    bool LoadCSVFromFile(const QString& AFilename);
    // Writes the grid comma-delimited, replacing the file atomically (Windows-1252, or UTF-8 with
    // byte-order mark when a character does not fit). False, with the old file whole and the
    // reason in AReason when given, on failure.
    bool SaveCSVToFile(const QString& AFilename, QString* AReason = nullptr);

    // --- The commands behind the actions (the actions call these, guarded).
    // The empty grid: 2 data rows and 8 columns of empty cells, rows 24 high, columns 80 wide, the
    // row numbers' column 48 wide.
    void ActionFileNewExecute();
    void ActionFileOpenExecute();
    void ActionFileSaveExecute();
    void ActionFileSaveAsExecute();
    void ActionClipboardCutExecute();
    void ActionClipboardCopyExecute();
    void ActionClipboardPasteExecute();
    void ActionColRenameExecute();
    void ActionColInsertExecute();
    void ActionColDeleteExecute();
    void ActionMoveColLeftExecute();
    void ActionMoveColRightExecute();
    void ActionRowInsertExecute();
    void ActionRowDeleteExecute();
    void ActionMoveRowUpExecute();
    void ActionMoveRowDownExecute();
    void ActionSortExecute();

    static constexpr int DefaultRowHeight = 24;
    static constexpr int DefaultColumnWidth = 80;
    static constexpr int RowNumberWidth = 48;
    static constexpr int NewGridRows = 2;
    static constexpr int NewGridColumns = 8;

private:
    void CreateControls();
    // An action named AName with the hint as tool tip, running AExecute guarded.
    QAction* AddAction(const char* AName, const QString& AHint, void (TFormCsvEdit::*AExecute)());
    QStringList GridLines() const;
    void SetLoaded(const TCsvGridTable& ATable);
    // The focused cell, or -1, -1.
    int FocusedRow() const;
    int FocusedColumn() const;
    void Focus(int ARow, int AColumn);
    void ShowProblem(const QString& AMessage);
    // "Writing ... failed." with the reason on a line of its own.
    void ShowWriteFailed(const QString& AFilename, const QString& AReason);

    std::unique_ptr<TnDlg> FDlg;
    QString FFilename;
    TCsvEditMode FMode = TCsvEditMode::None;
    // The grid's lines right after the last load, for IsModified.
    QStringList FCsvLoadedStringList;

    QPointer<QWidget> FLayoutForm;
    QWidget* FLayoutMenuMain = nullptr;
    QTabWidget* FTabControlMenu = nullptr;
    QWidget* FLayoutFileMenu = nullptr;
    TCsvGridView* FGrid = nullptr;
    TCsvGridModel* FModel = nullptr;
    QAction* FActionFileSave = nullptr;
};
