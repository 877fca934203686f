/*
 * Builds a CSV editor: a root widget with a two-tab button menu above a table view bound to a
 * TCsvGridModel. Each command is a QAction whose trigger runs under Guarded. The copy, paste,
 * insert, delete, move and sort commands first commit an open cell editor, so the model holds what
 * the user sees. FCsvLoadedStringList keeps the grid's lines as of the last load or new grid, and
 * IsModified compares the current lines with them. FFilename is the file of the save commands, and
 * "Save to disk" is enabled only while that file exists.
 */
#include "Form.CsvEdit.h"

#include "App.Guard.h"
#include "Form.CsvEdit.Icons.h"
#include "Obj.CsvList.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "ToolClass.nCsvGrid.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nClipboard.h"
#include "ToolObj.nDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

// The editor's table view. Enter, Return and Escape end here whatever the view did with them (an
// open cell editor hands them on unhandled), so a dialog around the editor never takes them for
// its default or cancel button. Focus and a scroll position asked for while the view is hidden
// are applied when it is shown.
class TCsvGridView : public QTableView
{
public:
    using QTableView::QTableView;

    // Focus asked for while the view is hidden would be lost, so the flag hands it on to
    // showEvent.
    void FocusWhenShown()
    {
        if (isVisible())
            setFocus();
        else
            FFocusPending = true;
    }

    // A persistent index follows its cell when rows or columns move, so a scroll that waits for
    // the show still lands on the same cell.
    void ScrollToTop(const QModelIndex& AIndex)
    {
        if (isVisible()) {
            scrollTo(AIndex, PositionAtTop);
            // Clears an older pending request, so a later show does not scroll back to it.
            FPendingTop = QPersistentModelIndex();
        } else {
            FPendingTop = AIndex;
        }
    }

    // Writes an open cell editor's text into the model and closes the editor.
    void CommitEdit()
    {
        if (state() != EditingState) return;
        // commitData runs before closeEditor; closing first would drop the typed text.
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        // The base class handles the key first, moving the cursor or opening or closing an editor.
        // Accepting afterwards only keeps these keys from travelling on to the parent.
        QTableView::keyPressEvent(AEvent);
        switch (AEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            AEvent->accept();
            break;
        default:
            break;
        }
    }

    void showEvent(QShowEvent* AEvent) override
    {
        QTableView::showEvent(AEvent);
        if (FFocusPending) {
            FFocusPending = false;
            setFocus();
        }
        if (FPendingTop.isValid()) {
            // Copied and cleared before scrolling, so each request is used once.
            const QModelIndex top = FPendingTop;
            FPendingTop = QPersistentModelIndex();
            scrollTo(top, PositionAtTop);
        }
    }

private:
    bool FFocusPending = false;
    QPersistentModelIndex FPendingTop;
};

namespace {

const QString kFileFilter = QStringLiteral("Csv file|*.csv");
const QString kFileExt = QStringLiteral(".csv");

// One row of auto-raised, icon-only buttons, one per action. Through setDefaultAction each button
// follows its action's icon, tooltip and enabled state.
QWidget* ButtonRow(const char* AName, QWidget* AParent, const QList<QAction*>& AActions)
{
    auto* row = new QWidget(AParent);
    row->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QAction* action : AActions) {
        auto* button = new QToolButton(row);
        // The button takes the action's name minus its first six characters, so "ActionSort" gives
        // "ButtonSort".
        button->setObjectName(QStringLiteral("Button") + action->objectName().mid(6));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        // The focus stays in the table (and keys typed there with it).
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    return row;
}

} // namespace

// The order matters. The controls must exist before SetFilename touches the save action and
// SetMode the menu. The new empty grid is then taken as the loaded state, so a fresh editor reads
// as unmodified.
TFormCsvEdit::TFormCsvEdit(QObject* AParent) : QObject(AParent), FDlg(std::make_unique<TnDlg>())
{
    CreateControls();
    SetFilename(QString());
    SetMode(TCsvEditMode::Full);
    ActionFileNewExecute();
    FCsvLoadedStringList = GridLines();
    // Typing goes into the table from the start.
    FGrid->FocusWhenShown();
}

TFormCsvEdit::~TFormCsvEdit()
{
    // The root may sit in a dialog that outlives the form; it goes with the form all the same.
    delete FLayoutForm.data();
}

QTableView* TFormCsvEdit::Grid() const
{
    return FGrid;
}

QAction* TFormCsvEdit::AddAction(const char* AName, const QString& AHint, void (TFormCsvEdit::*AExecute)())
{
    // Each action is a child of the root and added to it, so it is freed with the root and its
    // shortcut can work inside it.
    auto* action = new QAction(AHint, FLayoutForm);
    action->setObjectName(QString::fromLatin1(AName));
    action->setToolTip(AHint);
    // A null command leaves the action without a handler.
    if (AExecute)
        connect(action, &QAction::triggered, this,
                [this, AExecute] { Guarded([this, AExecute] { (this->*AExecute)(); }); });
    FLayoutForm->addAction(action);
    return action;
}

void TFormCsvEdit::CreateControls()
{
    FLayoutForm = new QWidget;
    FLayoutForm->setObjectName(QStringLiteral("LayoutForm"));
    FLayoutForm->resize(800, 500);

    // Every action gets its icon here; AddAction itself sets none.
    const auto action = [this](const char* AName, const QString& AHint, TCsvEditIcon AIcon,
                               void (TFormCsvEdit::*AExecute)()) {
        QAction* result = AddAction(AName, AHint, AExecute);
        result->setIcon(CsvEditIcon(AIcon));
        return result;
    };
    QAction* fileNew = action("ActionFileNew", QStringLiteral("Start new empty grid..."),
                              TCsvEditIcon::FileNew, &TFormCsvEdit::ActionFileNewExecute);
    QAction* fileOpen = action("ActionFileOpen", QStringLiteral("Open grid..."), TCsvEditIcon::FileOpen,
                               &TFormCsvEdit::ActionFileOpenExecute);
    FActionFileSave = action("ActionFileSave", QStringLiteral("Save to disk"), TCsvEditIcon::FileSave,
                             &TFormCsvEdit::ActionFileSaveExecute);
    QAction* fileSaveAs = action("ActionFileSaveAs", QStringLiteral("Save under a new filename to disk..."),
                                 TCsvEditIcon::FileSaveAs, &TFormCsvEdit::ActionFileSaveAsExecute);
    QAction* cut = action("ActionClipboardCut", QStringLiteral("Cut selected to clipboard"),
                          TCsvEditIcon::Cut, &TFormCsvEdit::ActionClipboardCutExecute);
    QAction* copy = action("ActionClipboardCopy", QStringLiteral("Copy selected to clipboard"),
                           TCsvEditIcon::Copy, &TFormCsvEdit::ActionClipboardCopyExecute);
    QAction* paste = action("ActionClipboardPaste", QStringLiteral("Paste from clipboard"),
                            TCsvEditIcon::Paste, &TFormCsvEdit::ActionClipboardPasteExecute);
    // The table's own keys for the clipboard; a cell editor that is open keeps them for its text.
    for (const auto& [clipboardAction, key] :
         {std::pair{cut, QKeySequence::Cut}, std::pair{copy, QKeySequence::Copy},
          std::pair{paste, QKeySequence::Paste}}) {
        // The shortcut context limits these keys to the editor's root and its children, so other
        // widgets of the same window keep their own clipboard keys.
        clipboardAction->setShortcut(key);
        clipboardAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Kept for the layout of the menu; nothing is undone.
    QAction* undo = action("ActionUndo", QStringLiteral("Undo last operation"), TCsvEditIcon::Undo, nullptr);
    QAction* redo = action("ActionRedo", QStringLiteral("Redo last operation"), TCsvEditIcon::Redo, nullptr);
    QAction* colRename = action("ActionColRename", QStringLiteral("Rename column"), TCsvEditIcon::ColRename,
                                &TFormCsvEdit::ActionColRenameExecute);
    QAction* colInsert = action("ActionColInsert", QStringLiteral("Insert empty column"),
                                TCsvEditIcon::ColInsert, &TFormCsvEdit::ActionColInsertExecute);
    QAction* colDelete = action("ActionColDelete", QStringLiteral("Delete selected column"),
                                TCsvEditIcon::ColDelete, &TFormCsvEdit::ActionColDeleteExecute);
    QAction* colLeft = action("ActionMoveColLeft", QStringLiteral("Move selected column left"),
                              TCsvEditIcon::MoveColLeft, &TFormCsvEdit::ActionMoveColLeftExecute);
    QAction* colRight = action("ActionMoveColRight", QStringLiteral("Move selected column right"),
                               TCsvEditIcon::MoveColRight, &TFormCsvEdit::ActionMoveColRightExecute);
    QAction* rowInsert = action("ActionRowInsert", QStringLiteral("Insert empty row"),
                                TCsvEditIcon::RowInsert, &TFormCsvEdit::ActionRowInsertExecute);
    QAction* rowDelete = action("ActionRowDelete", QStringLiteral("Delete selected row"),
                                TCsvEditIcon::RowDelete, &TFormCsvEdit::ActionRowDeleteExecute);
    QAction* rowUp = action("ActionMoveRowUp", QStringLiteral("Move selected row up"),
                            TCsvEditIcon::MoveRowUp, &TFormCsvEdit::ActionMoveRowUpExecute);
    QAction* rowDown = action("ActionMoveRowDown", QStringLiteral("Move selected row down"),
                              TCsvEditIcon::MoveRowDown, &TFormCsvEdit::ActionMoveRowDownExecute);
    QAction* sort = action("ActionSort", QStringLiteral("Sort grid"), TCsvEditIcon::Sort,
                           &TFormCsvEdit::ActionSortExecute);

    // From top to bottom: the menu, then the table with stretch 1, which takes the remaining
    // height.
    auto* root = new QVBoxLayout(FLayoutForm);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    FLayoutMenuMain = new QWidget(FLayoutForm);
    FLayoutMenuMain->setObjectName(QStringLiteral("LayoutMenuMain"));
    auto* menuLayout = new QVBoxLayout(FLayoutMenuMain);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    FTabControlMenu = new QTabWidget(FLayoutMenuMain);
    FTabControlMenu->setObjectName(QStringLiteral("TabControlMenu"));
    // Neither the tabs nor the buttons take focus, so a click on the menu leaves it in the table.
    FTabControlMenu->setFocusPolicy(Qt::NoFocus);
    FTabControlMenu->tabBar()->setFocusPolicy(Qt::NoFocus);
    FTabControlMenu->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    menuLayout->addWidget(FTabControlMenu);
    root->addWidget(FLayoutMenuMain);

    auto* tabFile = new QWidget(FTabControlMenu);
    tabFile->setObjectName(QStringLiteral("TabItemMenuFile"));
    auto* fileLayout = new QHBoxLayout(tabFile);
    fileLayout->setContentsMargins(4, 2, 4, 2);
    FLayoutFileMenu = ButtonRow("LayoutFileMenu", tabFile, {fileNew, fileOpen, FActionFileSave, fileSaveAs});
    fileLayout->addWidget(FLayoutFileMenu);
    fileLayout->addWidget(ButtonRow("LayoutClipboard", tabFile, {paste, copy, cut}));
    QWidget* layoutUndo = ButtonRow("LayoutUndo", tabFile, {undo, redo});
    // The undo row is built but kept hidden.
    layoutUndo->hide();
    fileLayout->addWidget(layoutUndo);
    fileLayout->addStretch();
    // The first tab's text is set by SetMode, according to the mode.
    FTabControlMenu->addTab(tabFile, QString());

    auto* tabLayer = new QWidget(FTabControlMenu);
    tabLayer->setObjectName(QStringLiteral("TabItemMenuLayer"));
    auto* layerLayout = new QHBoxLayout(tabLayer);
    layerLayout->setContentsMargins(4, 2, 4, 2);
    layerLayout->addWidget(
        ButtonRow("LayoutColumns", tabLayer, {colRename, colInsert, colDelete, colLeft, colRight}));
    layerLayout->addSpacing(12);
    layerLayout->addWidget(ButtonRow("LayoutRows", tabLayer, {rowInsert, rowDelete, rowUp, rowDown}));
    layerLayout->addSpacing(12);
    layerLayout->addWidget(ButtonRow("LayoutSort", tabLayer, {sort}));
    layerLayout->addStretch();
    FTabControlMenu->addTab(tabLayer, QStringLiteral("Edit"));

    // The model belongs to the form object, the view to the root widget.
    FModel = new TCsvGridModel(this);
    FGrid = new TCsvGridView(FLayoutForm);
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setModel(FModel);
    FGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed, typing on a cell opens its editor and replaces the text without a
    // double-click.
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    FGrid->setWordWrap(false);
    QHeaderView* columns = FGrid->horizontalHeader();
    columns->setDefaultSectionSize(DefaultColumnWidth);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* rows = FGrid->verticalHeader();
    // Fixed heights: a large table is laid out without measuring each row.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(DefaultRowHeight);
    rows->setMinimumWidth(RowNumberWidth);
    rows->setDefaultAlignment(Qt::AlignCenter);
    root->addWidget(FGrid, 1);
}

void TFormCsvEdit::SetFilename(const QString& AValue)
{
    FFilename = AValue;
    FActionFileSave->setEnabled(nFile::FileExists(FFilename));
}

void TFormCsvEdit::SetMode(TCsvEditMode AValue)
{
    // Setting the current mode again does nothing.
    if (AValue == FMode) return;
    FMode = AValue;
    // Updates are off while the parts change, so the form repaints once.
    FLayoutForm->setUpdatesEnabled(false);
    FTabControlMenu->setCurrentIndex(0);
    // Full shows the whole menu. NoFileMenu hides only the file buttons and names the first tab
    // "Clipboard". Any other mode hides the menu entirely.
    FLayoutMenuMain->setVisible(FMode == TCsvEditMode::Full || FMode == TCsvEditMode::NoFileMenu);
    FLayoutFileMenu->setVisible(FMode != TCsvEditMode::NoFileMenu);
    FTabControlMenu->setTabText(0, FMode == TCsvEditMode::NoFileMenu ? QStringLiteral("Clipboard")
                                                                     : QStringLiteral("File and Clipboard"));
    FLayoutForm->setUpdatesEnabled(true);
}

QStringList TFormCsvEdit::GridLines() const
{
    // Even though the method is const, an open editor is committed first, so the lines include
    // text still being typed.
    FGrid->CommitEdit();
    return nCsvGrid::SaveToLines(FModel->Table());
}

void TFormCsvEdit::SetLoaded(const TCsvGridTable& ATable)
{
    FModel->SetTable(ATable);
    // The loaded state is read back from the grid, not taken from the input, so IsModified always
    // compares grid lines with grid lines.
    FCsvLoadedStringList = GridLines();
    Focus(0, 0);
}

void TFormCsvEdit::LoadCSVFromStringList(const TStringList& AStringList)
{
    // The comma is given here as the separator; LoadCSVFromFile leaves it to LoadFromLines'
    // default.
    SetLoaded(nCsvGrid::LoadFromLines(AStringList.ToStringList(), QLatin1Char(',')));
}

void TFormCsvEdit::LoadCSVFromTable(const TCsvList& ATable, const QString& AFileName)
{
    TStringList lines;
    // The table reaches the grid as text lines parsed again. Its unclosed-quotes notice, when
    // there is one, is shown after the grid is filled.
    ATable.SaveToStringList(lines);
    LoadCSVFromStringList(lines);
    const QString unclosed = ATable.UnclosedQuotesMessage(AFileName);
    if (!unclosed.isEmpty()) FDlg->MsgOK(unclosed).Show();
}

void TFormCsvEdit::SaveCSVToStringList(TStringList& AStringList) const
{
    const QStringList lines = GridLines();
    AStringList.Clear();
    AStringList.AddStrings(lines);
}

void TFormCsvEdit::SelectRow(int ARow)
{
    // A row out of range, or a table without columns, has no cell to make current and is ignored.
    if (ARow < 0 || ARow >= FModel->rowCount() || FModel->columnCount() == 0) return;
    const QModelIndex index = FModel->index(ARow, 0);
    // Selects the whole row with the cursor on its first cell. The scroll and focus wait for the
    // show when the view is hidden.
    FGrid->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FGrid->ScrollToTop(index);
    FGrid->FocusWhenShown();
}

bool TFormCsvEdit::IsModified() const
{
    // Only the lines count: a cell typed into and then set back to its old text reads as
    // unmodified again.
    return GridLines() != FCsvLoadedStringList;
}

bool TFormCsvEdit::LoadCSVFromFile(const QString& AFilename)
{
    TStringList lines;
    try {
        lines.LoadFromFile(AFilename);
    } catch (const EFileError&) {
        // On a read failure the grid is left as it was.
        return false;
    }
    SetLoaded(nCsvGrid::LoadFromLines(lines.ToStringList()));
    return true;
}

bool TFormCsvEdit::SaveCSVToFile(const QString& AFilename, QString* AReason)
{
    TStringList lines;
    lines.AddStrings(GridLines());
    try {
        // Only EFileError becomes a reason. Any other exception travels on to the command's
        // Guarded.
        lines.SaveToFile(AFilename);
    } catch (const EFileError& AError) {
        if (AReason) *AReason = AError.Message();
        return false;
    }
    return true;
}

int TFormCsvEdit::FocusedRow() const
{
    const QModelIndex current = FGrid->currentIndex();
    // -1 when there is no current cell.
    return current.isValid() ? current.row() : -1;
}

int TFormCsvEdit::FocusedColumn() const
{
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TFormCsvEdit::Focus(int ARow, int AColumn)
{
    const QModelIndex index = FModel->index(ARow, AColumn);
    // Only a valid index moves the cursor, and the selection becomes that single cell.
    if (index.isValid()) FGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TFormCsvEdit::ShowProblem(const QString& AMessage)
{
    FDlg->MsgOK(QStringLiteral("Problem|") + AMessage).Show();
}

// --- File commands.

void TFormCsvEdit::ActionFileNewExecute()
{
    // A new grid has NewGridRows by NewGridColumns empty cells, with the cursor at the top left.
    FModel->Clear(NewGridRows, NewGridColumns);
    FGrid->horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
    FGrid->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    Focus(0, 0);
}

void TFormCsvEdit::ActionFileOpenExecute()
{
    // A cancelled dialog changes nothing. The current filename is passed to the dialog.
    if (!FDlg->FileOpen(QStringLiteral("Open file"), FFilename, kFileFilter, kFileExt)) return;
    const QString filename = FDlg->ResultStr;
    // A file that cannot be read does not become the file of the commands: "Save to disk" would
    // replace it with what the grid holds.
    if (!LoadCSVFromFile(filename)) {
        ShowProblem(QStringLiteral("Reading \"%1\" failed.").arg(filename));
        return;
    }
    SetFilename(filename);
}

void TFormCsvEdit::ShowWriteFailed(const QString& AFilename, const QString& AReason)
{
    ShowProblem(QStringLiteral("Writing \"%1\" failed. <BR><BR>%2<BR><BR>The csv data were not saved.")
                    .arg(AFilename, ReasonWithoutFileName(AReason, AFilename)));
}

void TFormCsvEdit::ActionFileSaveExecute()
{
    // A file that no longer exists is not created here; the command does nothing, and "Save under
    // a new filename" is the way to write it.
    if (!nFile::FileExists(FFilename)) return;
    QString reason;
    if (!SaveCSVToFile(FFilename, &reason)) ShowWriteFailed(FFilename, reason);
}

void TFormCsvEdit::ActionFileSaveAsExecute()
{
    if (!FDlg->FileSaveAs(QStringLiteral("Save file"), FFilename, kFileFilter, kFileExt)) return;
    const QString filename = FDlg->ResultStr;
    QString reason;
    // Only a written file becomes the file of "Save to disk": one that could not be written does
    // not exist, or is another program's that stayed as it was.
    if (!SaveCSVToFile(filename, &reason)) {
        ShowWriteFailed(filename, reason);
        return;
    }
    SetFilename(filename);
}

// --- Clipboard: the selected block as tab-separated text.

namespace {

struct TBlockBounds
{
    // A Top of -1 marks "no block": nothing is selected and there is no current cell.
    int Top = -1, Left = -1, Bottom = -1, Right = -1;
};

// The rectangle around the selected cells; the focused cell when nothing is selected.
TBlockBounds SelectedBlock(const QTableView& AGrid)
{
    TBlockBounds bounds;
    QModelIndexList indexes = AGrid.selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && AGrid.currentIndex().isValid()) indexes << AGrid.currentIndex();
    // The first index sets all four bounds, and later ones widen them. With (2,1), (3,1) and (3,2)
    // selected, the block is rows 2..3 by columns 1..2.
    for (const QModelIndex& index : indexes) {
        if (bounds.Top < 0) {
            bounds = {index.row(), index.column(), index.row(), index.column()};
            continue;
        }
        bounds.Top = std::min(bounds.Top, index.row());
        bounds.Left = std::min(bounds.Left, index.column());
        bounds.Bottom = std::max(bounds.Bottom, index.row());
        bounds.Right = std::max(bounds.Right, index.column());
    }
    return bounds;
}

} // namespace

void TFormCsvEdit::ActionClipboardCopyExecute()
{
    FGrid->CommitEdit();
    const TBlockBounds block = SelectedBlock(*FGrid);
    // With no block, the clipboard is left as it is.
    if (block.Top < 0) return;
    TnClipboard clipboard;
    clipboard.SetAsString(
        TCsvGridModel::BlockToText(FModel->Block(block.Top, block.Left, block.Bottom, block.Right)));
}

void TFormCsvEdit::ActionClipboardCutExecute()
{
    FGrid->CommitEdit();
    const TBlockBounds block = SelectedBlock(*FGrid);
    if (block.Top < 0) return;
    // Cut copies first, then has the model clear the block computed before the copy.
    ActionClipboardCopyExecute();
    FModel->ClearBlock(block.Top, block.Left, block.Bottom, block.Right);
}

void TFormCsvEdit::ActionClipboardPasteExecute()
{
    FGrid->CommitEdit();
    TnClipboard clipboard;
    const TCsvGridTable pasted = TCsvGridModel::TextToBlock(clipboard.AsString());
    const int width = nCsvGrid::Width(pasted);
    // Clipboard text without a single column pastes nothing.
    if (width == 0) return;
    const TBlockBounds target = SelectedBlock(*FGrid);
    // The paste goes at the selection's top left corner, whatever the selection's size, or at
    // (0,0) when there is no block.
    const int top = std::max(target.Top, 0), left = std::max(target.Left, 0);
    FModel->PasteBlock(top, left, pasted);
    // The pasted rectangle is selected, and the cursor moves to its corner without changing that
    // selection. For example, 2 rows of 3 pasted at (4,1) select rows 4..5 and columns 1..3.
    const QItemSelection selection(FModel->index(top, left),
                                   FModel->index(top + int(pasted.size()) - 1, left + width - 1));
    FGrid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FGrid->selectionModel()->setCurrentIndex(FModel->index(top, left), QItemSelectionModel::NoUpdate);
}

// --- Columns and rows. Each works on the focused cell's column or row.

void TFormCsvEdit::ActionColRenameExecute()
{
    const int column = FocusedColumn();
    if (column < 0) return;
    // Cancelling the dialog keeps the old name.
    if (!FDlg->MsgCancelOK(QStringLiteral("Change field name|Edit field name"))
             .InputEdit(FModel->FieldName(column))
             .Show())
        return;
    // The new name goes in through the model's header data.
    FModel->setHeaderData(column, Qt::Horizontal, FDlg->ResultStr);
}

void TFormCsvEdit::ActionColInsertExecute()
{
    FGrid->CommitEdit();
    const int focused = FocusedColumn();
    // With no current cell the column is appended; otherwise it is inserted at the focused column,
    // which moves one to the right.
    const int column = focused < 0 ? FModel->columnCount() : focused;
    const int row = std::max(FocusedRow(), 0);
    FModel->insertColumns(column, 1);
    // For example, appending to 5 columns inserts at 5 and focuses column 5, the new last one.
    Focus(row, std::min(column, FModel->columnCount() - 1));
}

void TFormCsvEdit::ActionColDeleteExecute()
{
    FGrid->CommitEdit();
    const int column = FocusedColumn(), row = FocusedRow();
    if (column < 0) return;
    FModel->removeColumns(column, 1);
    // After deleting the last column, for example column 4 of 5, min puts the cursor on the new
    // last column, 3.
    Focus(row, std::min(column, FModel->columnCount() - 1));
}

void TFormCsvEdit::ActionMoveColLeftExecute()
{
    FGrid->CommitEdit();
    const int column = FocusedColumn(), row = FocusedRow();
    // The cursor follows only when MoveColumn reports that the column moved.
    if (FModel->MoveColumn(column, -1)) Focus(row, column - 1);
}

void TFormCsvEdit::ActionMoveColRightExecute()
{
    FGrid->CommitEdit();
    const int column = FocusedColumn(), row = FocusedRow();
    if (FModel->MoveColumn(column, +1)) Focus(row, column + 1);
}

void TFormCsvEdit::ActionRowInsertExecute()
{
    FGrid->CommitEdit();
    const int focused = FocusedRow();
    // As with columns: with no current cell the row is appended, otherwise it is inserted above
    // the focused row.
    const int row = focused < 0 ? FModel->rowCount() : focused;
    const int column = std::max(FocusedColumn(), 0);
    FModel->insertRows(row, 1);
    Focus(std::min(row, FModel->rowCount() - 1), column);
}

void TFormCsvEdit::ActionRowDeleteExecute()
{
    FGrid->CommitEdit();
    const int row = FocusedRow(), column = FocusedColumn();
    if (row < 0) return;
    FModel->removeRows(row, 1);
    // The cursor keeps its row number, or goes to the new last row after the last row is deleted.
    Focus(std::min(row, FModel->rowCount() - 1), column);
}

void TFormCsvEdit::ActionMoveRowUpExecute()
{
    FGrid->CommitEdit();
    const int row = FocusedRow(), column = FocusedColumn();
    // The cursor follows only when MoveRow reports that the row moved.
    if (FModel->MoveRow(row, -1)) Focus(row - 1, column);
}

void TFormCsvEdit::ActionMoveRowDownExecute()
{
    FGrid->CommitEdit();
    const int row = FocusedRow(), column = FocusedColumn();
    if (FModel->MoveRow(row, +1)) Focus(row + 1, column);
}

void TFormCsvEdit::ActionSortExecute()
{
    FGrid->CommitEdit();
    const int column = FocusedColumn();
    // Sorts by the focused column in ascending order; without a current cell nothing happens.
    if (column >= 0) FModel->sort(column, Qt::AscendingOrder);
}
