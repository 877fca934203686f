// The CSV editor driven through its actions, keys and dialogs: modes, the string-list round trip,
// row selection, the column and row commands, the clipboard, the file commands, and the keys that
// must stay inside the table when the editor sits in a dialog.
#include "EventLoop.h"
#include "Form.CsvEdit.h"
#include "ScriptedPresenter.h"
#include "TestFiles.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nClipboard.h"
#include "ToolObj.nDlg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 literals into a QStringList, one entry per CSV line.
QStringList lines(std::initializer_list<const char*> ATexts)
{
    QStringList list;
    for (const char* text : ATexts)
        list << QString::fromUtf8(text);
    return list;
}

// A header line and three data rows of three fields; most tests start from it.
QStringList sampleLines()
{
    return lines({"Firstname,Lastname,Class", "Anna,Smith,1a", "Ben,Doe,1b", "Cleo,Roe,1a"});
}

// Loads through TStringList because LoadCSVFromStringList takes that type; each string is one CSV
// line.
void load(TFormCsvEdit& AForm, const QStringList& ALines)
{
    TStringList list;
    list.AddStrings(ALines);
    AForm.LoadCSVFromStringList(list);
}

// The table as the editor writes it, header line first, returned as plain strings for comparison.
QStringList saved(const TFormCsvEdit& AForm)
{
    TStringList list;
    AForm.SaveCSVToStringList(list);
    return list.ToStringList();
}

// Looks the action up by object name in the editor's layout. A missing one fails the test but
// returns null, which callers check.
QAction* action(const TFormCsvEdit& AForm, const char* AName)
{
    auto* found = AForm.LayoutForm()->findChild<QAction*>(QLatin1String(AName));
    EXPECT_NE(found, nullptr) << AName;
    return found;
}

// A missing action is already reported, so it is skipped rather than dereferenced.
void run(const TFormCsvEdit& AForm, const char* AName)
{
    if (QAction* found = action(AForm, AName)) found->trigger();
}

// Model rows are data rows only: row 0 is the first line after the header, as the move and rename
// tests show.
void focus(const TFormCsvEdit& AForm, int ARow, int AColumn)
{
    AForm.Grid()->setCurrentIndex(AForm.Model()->index(ARow, AColumn));
}

QModelIndex current(const TFormCsvEdit& AForm)
{
    return AForm.Grid()->currentIndex();
}

// isVisibleTo asks whether the widget would show along with the layout, so it works while the
// editor is not on the screen. A hidden ancestor in between makes it false.
bool visible(const TFormCsvEdit& AForm, const char* AName)
{
    auto* widget = AForm.LayoutForm()->findChild<QWidget*>(QLatin1String(AName));
    EXPECT_NE(widget, nullptr) << AName;
    return widget && widget->isVisibleTo(AForm.LayoutForm());
}

// Not hidden itself (its parent may be).
bool shown(const TFormCsvEdit& AForm, const char* AName)
{
    auto* widget = AForm.LayoutForm()->findChild<QWidget*>(QLatin1String(AName));
    EXPECT_NE(widget, nullptr) << AName;
    // isHidden reads only the widget's own flag, so a widget inside a hidden menu still counts as
    // shown.
    return widget && !widget->isHidden();
}

// Sends press then release straight to ATarget with no modifiers, bypassing the focus. AText
// carries the typed character for keys that insert text and stays empty for Return or Escape.
void key(QWidget* ATarget, int AKey, const QString& AText = QString())
{
    QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(ATarget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
    QApplication::sendEvent(ATarget, &release);
}

// Shown on the screen, so that focus and scrolling work as for a person.
void show(TFormCsvEdit& AForm)
{
    // A fixed 640 by 360 size keeps the number of visible rows the same on every run, which the
    // scroll checks rely on.
    AForm.LayoutForm()->resize(640, 360);
    AForm.LayoutForm()->show();
    AForm.LayoutForm()->activateWindow();
    // Waits until the window is active; ASSERT returns from show alone when it never becomes so.
    ASSERT_TRUE(WaitUntil([&] { return AForm.LayoutForm()->isActiveWindow(); }));
    Settle();
}

QString screenshotDir()
{
    // A folder named screenshots beside the executable's directory. A path such as
    // build/bin/../screenshots comes back cleaned as build/screenshots.
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // mkpath creates the folder and its parents when absent and does nothing when it exists.
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

// FScript is declared before FForm, so it is constructed first and destroyed after the form.
class CsvEditTest : public ::testing::Test
{
protected:
    ScriptedPresenter FScript;
    TFormCsvEdit FForm;
};

} // namespace

TEST_F(CsvEditTest, StartsInModeFullWithTheEmptyGrid)
{
    EXPECT_EQ(FForm.Mode(), TCsvEditMode::Full);
    EXPECT_TRUE(FForm.Filename().isEmpty());
    EXPECT_FALSE(action(FForm, "ActionFileSave")->isEnabled());
    EXPECT_FALSE(visible(FForm, "LayoutUndo"));
    // A new editor holds the fixed empty grid sized by NewGridRows and NewGridColumns.
    EXPECT_EQ(FForm.Model()->rowCount(), TFormCsvEdit::NewGridRows);
    EXPECT_EQ(FForm.Model()->columnCount(), TFormCsvEdit::NewGridColumns);
    EXPECT_EQ(FForm.Grid()->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_EQ(FForm.Grid()->horizontalHeader()->defaultSectionSize(), 80);
    EXPECT_EQ(FForm.Grid()->verticalHeader()->minimumWidth(), 48);
    EXPECT_EQ(FForm.Grid()->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_FALSE(FForm.IsModified());
    // Header line and 2 rows of 8 empty fields.
    EXPECT_EQ(saved(FForm), QStringList(3, QStringLiteral(",,,,,,,")));

    // Each command's tool tip, looked up by action name.
    const std::pair<const char*, const char*> hints[] = {
        {"ActionFileNew", "Start new empty grid..."},
        {"ActionFileOpen", "Open grid..."},
        {"ActionFileSave", "Save to disk"},
        {"ActionFileSaveAs", "Save under a new filename to disk..."},
        {"ActionClipboardCut", "Cut selected to clipboard"},
        {"ActionClipboardCopy", "Copy selected to clipboard"},
        {"ActionClipboardPaste", "Paste from clipboard"},
        {"ActionColRename", "Rename column"},
        {"ActionColInsert", "Insert empty column"},
        {"ActionColDelete", "Delete selected column"},
        {"ActionMoveColLeft", "Move selected column left"},
        {"ActionMoveColRight", "Move selected column right"},
        {"ActionRowInsert", "Insert empty row"},
        {"ActionRowDelete", "Delete selected row"},
        {"ActionMoveRowUp", "Move selected row up"},
        {"ActionMoveRowDown", "Move selected row down"},
        {"ActionSort", "Sort grid"},
        {"ActionUndo", "Undo last operation"},
        {"ActionRedo", "Redo last operation"},
    };
    for (const auto& [name, hint] : hints) {
        // A missing action has already failed in action() and is skipped here.
        if (QAction* found = action(FForm, name)) {
            EXPECT_EQ(found->toolTip(), QString::fromUtf8(hint)) << name;
        }
    }
    // Picture buttons: the hint is the button's tool tip, no text shown.
    auto* button = FForm.LayoutForm()->findChild<QToolButton*>(QStringLiteral("ButtonSort"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Sort grid"));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(CsvEditTest, ModesShowTheirMenus)
{
    struct Case
    {
        TCsvEditMode Mode;
        bool Menu;
        bool FileMenu;
        const char* FirstTab;
    };
    const Case cases[] = {
        {TCsvEditMode::NoFileMenu, true, false, "Clipboard"},
        {TCsvEditMode::NoMenu, false, true, "File and Clipboard"},
        {TCsvEditMode::None, false, true, "File and Clipboard"},
        {TCsvEditMode::Full, true, true, "File and Clipboard"},
    };
    auto* tabs = FForm.LayoutForm()->findChild<QTabWidget*>(QStringLiteral("TabControlMenu"));
    ASSERT_NE(tabs, nullptr);
    for (const Case& c : cases) {
        // Tab 1 is made current before each SetMode, so the check below shows that SetMode goes
        // back to the first tab.
        tabs->setCurrentIndex(1);
        FForm.SetMode(c.Mode);
        EXPECT_EQ(FForm.Mode(), c.Mode);
        EXPECT_EQ(tabs->currentIndex(), 0);
        // shown, not visible: the editor is not on the screen. The file menu can be shown inside a
        // hidden main menu, as NoMenu and None show.
        EXPECT_EQ(shown(FForm, "LayoutMenuMain"), c.Menu) << c.FirstTab;
        EXPECT_EQ(shown(FForm, "LayoutFileMenu"), c.FileMenu);
        // Without the file menu, the first tab is captioned Clipboard only.
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(c.FirstTab));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Edit"));
    }
    // The preview's mode: the clipboard buttons without the file buttons.
    FForm.SetMode(TCsvEditMode::NoFileMenu);
    for (const char* name : {"ButtonFileNew", "ButtonFileOpen", "ButtonFileSave", "ButtonFileSaveAs"})
        EXPECT_FALSE(visible(FForm, name)) << name;
    for (const char* name : {"ButtonClipboardPaste", "ButtonClipboardCopy", "ButtonClipboardCut"})
        EXPECT_TRUE(visible(FForm, name)) << name;
}

TEST_F(CsvEditTest, StringListRoundTripIsCommaOnlyAndAsWideAsLoaded)
{
    // A one-column table whose names hold ";": never split at a guessed delimiter.
    const QStringList oneColumn = lines({"Name", "Smith; Anna", "Doe; Ben"});
    // The ';' stays inside the single column, and saving gives back the same lines.
    load(FForm, oneColumn);
    EXPECT_EQ(FForm.Model()->columnCount(), 1);
    EXPECT_EQ(saved(FForm), oneColumn);

    // Loaded into the 8 columns of the empty grid, saved 3 wide.
    FForm.ActionFileNewExecute();
    load(FForm, sampleLines());
    // Saving writes only the three loaded columns, and the load leaves the table unmodified.
    EXPECT_EQ(saved(FForm), sampleLines());
    EXPECT_FALSE(FForm.IsModified());

    // The service's form (quoted fields, trailing commas) keeps its width and its cells.
    const QStringList service =
        lines({"\"Photo\",\"Firstname\",\"Lastname\",", "\"a.jpg\",\"Anna\",\"O\"\"Neil\","});
    load(FForm, service);
    // Quotes are dropped where a field needs none and kept where it does: the quote inside O"Neil
    // stays doubled. The trailing comma keeps the empty fourth column.
    EXPECT_EQ(saved(FForm), lines({"Photo,Firstname,Lastname,", "a.jpg,Anna,\"O\"\"Neil\","}));
    EXPECT_FALSE(FForm.IsModified());

    // Any edit makes it modified, taking it back makes it unmodified again.
    FForm.Model()->setData(FForm.Model()->index(0, 1), QStringLiteral("Anne"));
    EXPECT_TRUE(FForm.IsModified());
    FForm.Model()->setData(FForm.Model()->index(0, 1), QStringLiteral("Anna"));
    EXPECT_FALSE(FForm.IsModified());
    // A header name counts like a cell.
    FForm.Model()->setHeaderData(0, Qt::Horizontal, QStringLiteral("Picture"));
    EXPECT_TRUE(FForm.IsModified());

    // An empty list loads an empty table that saves no lines.
    load(FForm, {});
    EXPECT_TRUE(saved(FForm).isEmpty());
}

TEST_F(CsvEditTest, LineBreaksInCellsNeverSplitASavedRow)
{
    load(FForm, sampleLines());
    // Three kinds of break: CR LF, a lone LF and a lone CR; the first cell also holds quotes.
    FForm.Model()->setData(FForm.Model()->index(0, 1), QStringLiteral("two\r\nlines \"quoted\""));
    FForm.Model()->setData(FForm.Model()->index(1, 1), QStringLiteral("lone\nfeed"));
    FForm.Model()->setData(FForm.Model()->index(2, 1), QStringLiteral("carriage\rreturn"));
    const QStringList written = saved(FForm);
    ASSERT_EQ(written.size(), 4);
    // In each saved cell, character 11 (vertical tab) takes the place of its line break, whatever
    // kind it was, so every row stays on one line. The field is quoted and its inner quotes
    // doubled.
    const QString vt(QChar(11));
    EXPECT_EQ(written[1], QStringLiteral("Anna,\"two") + vt + QStringLiteral("lines \"\"quoted\"\"\",1a"));
    EXPECT_EQ(written[2], QStringLiteral("Ben,\"lone") + vt + QStringLiteral("feed\",1b"));
    EXPECT_EQ(written[3], QStringLiteral("Cleo,\"carriage") + vt + QStringLiteral("return\",1a"));

    // A second editor reads the saved lines back.
    TFormCsvEdit back;
    load(back, written);
    EXPECT_EQ(back.Model()->Cell(0, 1), QStringLiteral("two\r\nlines \"quoted\""));
    // Every break returns as CR LF, so a lone LF or CR does not come back as it was written.
    EXPECT_EQ(back.Model()->Cell(1, 1), QStringLiteral("lone\r\nfeed"));
    EXPECT_EQ(back.Model()->Cell(2, 1), QStringLiteral("carriage\r\nreturn"));
}

TEST_F(CsvEditTest, SelectRowSelectsFocusesAndScrollsTheDataRow)
{
    // A header and 100 data rows numbered 0 to 99, too many to fit the 640 by 360 view.
    QStringList many{QStringLiteral("No,Name")};
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("%1,Name %1").arg(i);
    load(FForm, many);
    // Asked for before the editor is on the screen (as the preview does), applied once it is.
    FForm.SelectRow(40);
    show(FForm);
    QTableView* grid = FForm.Grid();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(current(FForm).row(), 40);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(40, QModelIndex()));
    // Row 40 is scrolled to the top of the view, not just into it.
    EXPECT_EQ(grid->rowAt(0), 40);

    // The first, a middle and the last row, each replacing the earlier selection.
    for (const int row : {0, 70, 99}) {
        FForm.SelectRow(row);
        Settle(20);
        EXPECT_EQ(current(FForm).row(), row);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(row, QModelIndex()));
        // The last rows cannot reach the top: they are in view.
        if (row <= 70) {
            EXPECT_EQ(grid->rowAt(0), row);
        }
        // At the top or not, the current cell's centre lies inside the viewport.
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(current(FForm)).center()));
    }
    // Out-of-range rows, below zero or past the last row, are ignored: the current row stays on
    // 99, where the loop left it.
    for (const int outside : {-1, 100, 1000}) {
        FForm.SelectRow(outside);
        EXPECT_EQ(current(FForm).row(), 99);
    }
}

TEST_F(CsvEditTest, ATextStillBeingTypedIsPartOfTheTable)
{
    load(FForm, sampleLines());
    show(FForm);
    FForm.Grid()->setCurrentIndex(FForm.Model()->index(2, 0));
    // A key with text on a cell that is not being edited opens the cell's editor, which takes the
    // focus and the letter.
    key(FForm.Grid(), Qt::Key_Z, QStringLiteral("Z"));
    ASSERT_NE(QApplication::focusWidget(), FForm.Grid()) << "no cell editor opened";
    // OK is clicked while the cell editor is still open.
    EXPECT_TRUE(FForm.IsModified());
    // Saved row 3 is the third data row; the text in the open editor already shows there, Z in
    // place of Cleo.
    EXPECT_EQ(saved(FForm).at(3), QStringLiteral("Z,Roe,1a"));
}

TEST_F(CsvEditTest, KeysInTheTableNeverReachTheDialogButtons)
{
    load(FForm, sampleLines());
    // The preview's mode, which the editor has inside the CSV edit dialog.
    FForm.SetMode(TCsvEditMode::NoFileMenu);
    SetDlgPresenter(nullptr); // the real window: its default button takes Enter, Escape cancels
    TnDlg dlg;
    bool reachedEnd = false;
    QObject context;
    // Runs once the modal loop of ShowMr is going; destroying context at the end of the test
    // cancels both timers.
    QTimer::singleShot(0, &context, [&] {
        // The editor's dialog is the active modal widget; without one the test fails and the step
        // ends.
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no modal dialog is up";
            return;
        }
        window->activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
        QTableView* grid = FForm.Grid();
        // The embedded grid has the focus when the dialog opens.
        EXPECT_TRUE(grid->hasFocus());
        grid->setCurrentIndex(FForm.Model()->index(1, 0));
        // Enter and Escape on a cell that is not being edited.
        for (const int k : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
            key(grid, k);
        // None of Return, Enter or Escape on a cell without an editor closed the dialog.
        EXPECT_TRUE(window->isVisible());
        // Typing starts an editor; Enter finishes the edit and nothing else.
        key(grid, Qt::Key_B, QStringLiteral("B"));
        // The second letter goes to the editor that B opened, which now has the focus.
        key(QApplication::focusWidget(), Qt::Key_O, QStringLiteral("o"));
        EXPECT_NE(QApplication::focusWidget(), grid);
        key(QApplication::focusWidget(), Qt::Key_Return);
        Settle(20);
        EXPECT_TRUE(window->isVisible());
        // Return committed Bo in place of Ben in data row 1 and left the dialog open.
        EXPECT_EQ(FForm.Model()->Cell(1, 0), QStringLiteral("Bo"));
        // Escape drops an edit under way and leaves the dialog open.
        key(grid, Qt::Key_X, QStringLiteral("X"));
        key(QApplication::focusWidget(), Qt::Key_Escape);
        Settle(20);
        EXPECT_TRUE(window->isVisible());
        // The cell keeps Bo: the dropped X never reached the model.
        EXPECT_EQ(FForm.Model()->Cell(1, 0), QStringLiteral("Bo"));
        // Set just before closing, so a step that failed early shows up after ShowMr returns.
        reachedEnd = true;
        // Discard is the cancel button, so ShowMr gives mrCancel.
        for (QPushButton* button : dlg.Buttons())
            if (button->text() == QStringLiteral("Discard changes and close")) button->click();
    });
    // After 10 seconds, a dialog still up fails the test and is ended with mrNone so that ShowMr
    // returns.
    QTimer::singleShot(10000, &context, [] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "dialog did not close";
            window->done(mrNone);
        }
    });
    // Shows the editor embedded in a resizable dialog with the same two captions as the CSV edit
    // dialog; ShowMr returns once a button or the timer above ends it.
    const TModalResult result = dlg.Msg(QStringLiteral("Edit csv data|Careful."))
                                    .Embed(FForm.LayoutForm(), 1, 1, 1, 1)
                                    .ButtonOK(QStringLiteral("Save changes and close"), 180)
                                    .ButtonCancel(QStringLiteral("Discard changes and close"), 180)
                                    .AllowResize()
                                    .ShowMr();
    EXPECT_TRUE(reachedEnd);
    EXPECT_EQ(result, mrCancel);
    // Discarding through the dialog does not take back the edit: the editor stays modified.
    EXPECT_TRUE(FForm.IsModified());
    // The scripted presenter is put back for the tests that follow.
    SetDlgPresenter(&FScript);
}

TEST_F(CsvEditTest, MovingRowsAndColumnsStopsAtTheEdges)
{
    load(FForm, sampleLines());
    const QStringList before = saved(FForm);
    // The first data row cannot enter the header row, the last row cannot leave the table.
    focus(FForm, 0, 1);
    run(FForm, "ActionMoveRowUp");
    focus(FForm, 2, 1);
    run(FForm, "ActionMoveRowDown");
    focus(FForm, 1, 0);
    run(FForm, "ActionMoveColLeft");
    focus(FForm, 1, 2);
    run(FForm, "ActionMoveColRight");
    // None of them changed the table.
    EXPECT_EQ(saved(FForm), before);

    focus(FForm, 0, 1);
    // The moved row takes the cursor along: Anna's row goes to row 1 and the cursor to (1,1).
    run(FForm, "ActionMoveRowDown");
    EXPECT_EQ(current(FForm), FForm.Model()->index(1, 1));
    // Lastname swaps with Class, and the cursor follows to column 2.
    run(FForm, "ActionMoveColRight");
    EXPECT_EQ(current(FForm), FForm.Model()->index(1, 2));
    EXPECT_EQ(saved(FForm),
              lines({"Firstname,Class,Lastname", "Ben,1b,Doe", "Anna,1a,Smith", "Cleo,1a,Roe"}));
    run(FForm, "ActionMoveRowUp");
    run(FForm, "ActionMoveColLeft");
    // Moving back up and left restores the order and puts the cursor at (0,1).
    EXPECT_EQ(current(FForm), FForm.Model()->index(0, 1));
    EXPECT_EQ(saved(FForm),
              lines({"Firstname,Lastname,Class", "Anna,Smith,1a", "Ben,Doe,1b", "Cleo,Roe,1a"}));
}

TEST_F(CsvEditTest, InsertingAndDeletingRowsAndColumns)
{
    load(FForm, sampleLines());
    focus(FForm, 1, 1);
    // The empty row is inserted at the current row, pushing Ben's row down; the cursor stays at
    // (1,1), now on the new row.
    run(FForm, "ActionRowInsert");
    EXPECT_EQ(current(FForm), FForm.Model()->index(1, 1));
    // The empty column is inserted at column 1, pushing Lastname right; the cursor stays on the
    // new column.
    run(FForm, "ActionColInsert");
    EXPECT_EQ(current(FForm), FForm.Model()->index(1, 1));
    EXPECT_EQ(saved(FForm),
              lines({"Firstname,,Lastname,Class", "Anna,,Smith,1a", ",,,", "Ben,,Doe,1b", "Cleo,,Roe,1a"}));
    // Data row 3 is Cleo's, column 3 is Class.
    focus(FForm, 3, 3);
    run(FForm, "ActionRowDelete");
    // Deleting the last row moves the cursor up to row 2; deleting the last column then moves it
    // left to column 2.
    EXPECT_EQ(current(FForm), FForm.Model()->index(2, 3));
    run(FForm, "ActionColDelete");
    EXPECT_EQ(current(FForm), FForm.Model()->index(2, 2));
    EXPECT_EQ(saved(FForm), lines({"Firstname,,Lastname", "Anna,,Smith", ",,", "Ben,,Doe"}));

    // Everything deleted: inserting starts again at the end.
    for (int i = 0; i < 3; ++i)
        run(FForm, "ActionRowDelete");
    // Three deletes remove the three remaining rows.
    EXPECT_EQ(FForm.Model()->rowCount(), 0);
    // With no rows, insert adds one and the cursor lands at (0,0).
    run(FForm, "ActionRowInsert");
    EXPECT_EQ(FForm.Model()->rowCount(), 1);
    EXPECT_EQ(current(FForm), FForm.Model()->index(0, 0));
}

TEST_F(CsvEditTest, RenameWritesOnlyTheHeaderCell)
{
    load(FForm, sampleLines());
    focus(FForm, 2, 1);
    // The scripted dialog checks that the edit starts with the focused column's name, then types
    // Surname and answers OK.
    FScript.Expect(QStringLiteral("Change field name|Edit field name"))
        .Do([](TnDlgEx& ADlg) {
            ASSERT_NE(ADlg.Edit(), nullptr);
            EXPECT_EQ(ADlg.Edit()->text(), QStringLiteral("Lastname"));
        })
        .Text(QStringLiteral("Surname"))
        .Click(mrOk);
    run(FForm, "ActionColRename");
    EXPECT_EQ(saved(FForm), lines({"Firstname,Surname,Class", "Anna,Smith,1a", "Ben,Doe,1b", "Cleo,Roe,1a"}));

    FScript.Expect(QStringLiteral("Change field name|Edit field name"))
        .Text(QStringLiteral("X"))
        .Click(mrCancel);
    run(FForm, "ActionColRename");
    // A cancelled rename leaves the name as it was, though X was typed.
    EXPECT_EQ(FForm.Model()->FieldName(1), QStringLiteral("Surname"));
    // Every scripted dialog was used.
    EXPECT_EQ(FScript.Pending(), 0);
}

TEST_F(CsvEditTest, ClipboardCarriesTabSeparatedText)
{
    load(FForm, sampleLines());
    QTableView* grid = FForm.Grid();
    grid->setCurrentIndex(FForm.Model()->index(0, 1));
    // A block of data rows 0 to 1, columns 1 to 2.
    grid->selectionModel()->select(QItemSelection(FForm.Model()->index(0, 1), FForm.Model()->index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    run(FForm, "ActionClipboardCopy");
    TnClipboard clipboard;
    // Cells in a row are joined by tabs, and each row, the last one included, ends in CR LF.
    EXPECT_EQ(clipboard.AsString(), QStringLiteral("Smith\t1a\r\nDoe\t1b\r\n"));

    run(FForm, "ActionClipboardCut");
    // Cut puts the same text on the clipboard and empties the cells without removing them.
    EXPECT_EQ(clipboard.AsString(), QStringLiteral("Smith\t1a\r\nDoe\t1b\r\n"));
    EXPECT_EQ(saved(FForm), lines({"Firstname,Lastname,Class", "Anna,,", "Ben,,", "Cleo,Roe,1a"}));

    // Pasted at the focused cell; a block reaching beyond the table grows it.
    clipboard.SetAsString(QStringLiteral("x\ty\nz\tw"));
    grid->setCurrentIndex(FForm.Model()->index(2, 2));
    run(FForm, "ActionClipboardPaste");
    EXPECT_EQ(saved(FForm),
              lines({"Firstname,Lastname,Class,", "Anna,,,", "Ben,,,", "Cleo,Roe,x,y", ",,z,w"}));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes().size(), 4);

    // A cell holding a tab or a line break comes back whole.
    FForm.Model()->setData(FForm.Model()->index(0, 0), QStringLiteral("a\tb\r\nc"));
    grid->setCurrentIndex(FForm.Model()->index(0, 0));
    run(FForm, "ActionClipboardCopy");
    grid->setCurrentIndex(FForm.Model()->index(1, 0));
    run(FForm, "ActionClipboardPaste");
    // Copied from (0,0) and pasted at (1,0), the cell comes back with its tab and CR LF instead of
    // being split into more cells.
    EXPECT_EQ(FForm.Model()->Cell(1, 0), QStringLiteral("a\tb\r\nc"));
}

TEST_F(CsvEditTest, SortOrdersRowsByTheFocusedColumnStably)
{
    // Class values mixing case and numbers, in a known load order.
    load(FForm, lines({"Name,Class", "Anna,1b", "Ben,1A", "Cleo,1a", "Dan,1B", "Eve,10", "Fay,9"}));
    focus(FForm, 0, 1);
    run(FForm, "ActionSort");
    // Case is ignored and the sort is stable: 1A before 1a, and 1b before 1B, keep their load
    // order. Numbers compare by value, so 9 comes before 10, both after the 1x values.
    EXPECT_EQ(saved(FForm),
              lines({"Name,Class", "Ben,1A", "Cleo,1a", "Anna,1b", "Dan,1B", "Fay,9", "Eve,10"}));
}

TEST_F(CsvEditTest, NewReplacesTheTableWithTheEmptyGrid)
{
    load(FForm, sampleLines());
    // A widened first column, to see New reset it.
    FForm.Grid()->horizontalHeader()->resizeSection(0, 200);
    run(FForm, "ActionFileNew");
    EXPECT_EQ(saved(FForm), QStringList(3, QStringLiteral(",,,,,,,")));
    // Column widths go back to the default 80.
    EXPECT_EQ(FForm.Grid()->horizontalHeader()->sectionSize(0), 80);
    // The new empty grid differs from what was loaded, so it counts as modified.
    EXPECT_TRUE(FForm.IsModified());
}

TEST_F(CsvEditTest, FileCommands)
{
    QTemporaryDir dir;
    const QString semicolons = dir.filePath(QStringLiteral("semicolons.csv"));
    // A semicolon-separated file with CR LF line ends and single-byte non-ASCII characters.
    writeAll(semicolons, "Name;Town\r\nM\xfcller;K\xf6ln\r\n");

    // A cancelled choice changes nothing.
    FScript.ExpectFileOpen(QStringLiteral("Open file"), QString());
    run(FForm, "ActionFileOpen");
    EXPECT_TRUE(FForm.Filename().isEmpty());

    FScript.ExpectFileOpen(QStringLiteral("Open file"), semicolons);
    run(FForm, "ActionFileOpen");
    // Both opens went through the file dialog; the second one's filter and default extension are
    // checked.
    ASSERT_EQ(FScript.FileChoices().size(), 2u);
    EXPECT_EQ(FScript.FileChoices()[1].Filter, QStringLiteral("Csv file|*.csv"));
    EXPECT_EQ(FScript.FileChoices()[1].DefaultExt, QStringLiteral(".csv"));
    EXPECT_EQ(FForm.Filename(), semicolons);
    EXPECT_TRUE(action(FForm, "ActionFileSave")->isEnabled());
    EXPECT_FALSE(FForm.IsModified());
    // The semicolons were taken as the delimiter, so the second cell holds the town.
    EXPECT_EQ(FForm.Model()->Cell(0, 1), QStringLiteral("K\u00f6ln"));

    // Saved with commas, Windows-1252, CR LF, the old file replaced.
    FForm.Model()->setData(FForm.Model()->index(0, 1), QStringLiteral("Bonn, Rhein"));
    run(FForm, "ActionFileSave");
    // Save writes over the opened file with commas, quoting the cell that holds one.
    EXPECT_EQ(readAll(semicolons), QByteArray("Name,Town\r\nM\xfcller,\"Bonn, Rhein\"\r\n"));

    // Save as: the new file becomes the file of "Save to disk".
    const QString copy = dir.filePath(QStringLiteral("copy.csv"));
    FScript.ExpectFileSave(QStringLiteral("Save file"), copy);
    run(FForm, "ActionFileSaveAs");
    // After Save as, the copy is the current file and Save stays enabled.
    EXPECT_EQ(FForm.Filename(), copy);
    EXPECT_TRUE(action(FForm, "ActionFileSave")->isEnabled());
    EXPECT_EQ(readAll(copy), readAll(semicolons));
    // The save dialog proposes the current file's name.
    EXPECT_EQ(FScript.FileChoices().back().FileName, QStringLiteral("semicolons.csv"));

    // A file that cannot be read leaves the grid and the file name alone.
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    FScript.ExpectFileOpen(QStringLiteral("Open file"), missing);
    FScript.Expect(QStringLiteral("Problem|Reading \"%1\" failed.").arg(missing)).Click(mrOk);
    // The read error comes as a Problem message answered with OK; the file name and cells stay.
    run(FForm, "ActionFileOpen");
    EXPECT_EQ(FForm.Filename(), copy);
    EXPECT_EQ(FForm.Model()->Cell(0, 1), QStringLiteral("Bonn, Rhein"));

#ifdef Q_OS_UNIX
    // A failed write says so and keeps the old file whole.
    const QByteArray old = readAll(copy);
    // 200 characters push the file past the size limit set below, so writing fails with File too
    // large.
    FForm.Model()->setData(FForm.Model()->index(0, 0), QString(200, QLatin1Char('x')));
    FScript
        .Expect(
            QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>File too large<BR><BR>The csv data were "
                           "not saved.")
                .arg(copy))
        .Click(mrOk);
    {
        // The limit lasts only for this block.
        TFileSizeLimit limit(64);
        run(FForm, "ActionFileSave");
    }
    // The failed save left the old copy unchanged.
    EXPECT_EQ(readAll(copy), old);

    // A "Save as" that fails leaves the file of "Save to disk" as it was.
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    FScript.ExpectFileSave(QStringLiteral("Save file"), big);
    FScript
        .Expect(
            QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>File too large<BR><BR>The csv data were "
                           "not saved.")
                .arg(big))
        .Click(mrOk);
    {
        TFileSizeLimit limit(64);
        run(FForm, "ActionFileSaveAs");
    }
    // The failed Save as neither switched the current file nor left big.csv behind.
    EXPECT_EQ(FForm.Filename(), copy);
    EXPECT_FALSE(QFile::exists(big));
#endif

    // "Save to disk" writes nothing while the file does not exist.
    const QString gone = dir.filePath(QStringLiteral("gone.csv"));
    // Pointing the editor at a file that does not exist disables Save.
    FForm.SetFilename(gone);
    EXPECT_FALSE(action(FForm, "ActionFileSave")->isEnabled());
    // Even when called directly, Save writes nothing for that file.
    FForm.ActionFileSaveExecute();
    EXPECT_FALSE(QFile::exists(gone));
    // No scripted dialog was left unused.
    EXPECT_EQ(FScript.Pending(), 0);
}

namespace {

// Saves the editor's picture into the build folder's screenshots and checks it is not blank (the
// table's text and lines give many colours).
void screenshot(TFormCsvEdit& AForm, const QString& AName)
{
    QImage image;
    nFMXTools::MakeScreenshot(AForm.LayoutForm(), image);
    ASSERT_FALSE(image.isNull());
    // Saved into the screenshots folder under AName; a failed save stops the check.
    ASSERT_TRUE(image.save(QDir(screenshotDir()).filePath(AName)));
    QSet<QRgb> colours;
    // Every third pixel in both directions is sampled; more than 10 distinct colours means the
    // text and grid lines were drawn.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10) << AName.toStdString();
}

} // namespace

TEST_F(CsvEditTest, Screenshots)
{
    load(FForm,
         lines({"Photo,Firstname,Lastname,Album,Access Code", "IMG_0001.jpg,Anna,Smith,Class 1a,AB-12",
                "IMG_0002.jpg,Ben,\"Doe, Jr.\",Class 1a,CD-34", "IMG_0003.jpg,Cleo,Roe,Class 1b,EF-56"}));
    // As the preview shows it.
    FForm.SetMode(TCsvEditMode::NoFileMenu);
    // Row 1 is selected before the editor shows, as the preview does.
    FForm.SelectRow(1);
    show(FForm);
    screenshot(FForm, QStringLiteral("CsvEdit.png"));
    // Every command.
    FForm.SetMode(TCsvEditMode::Full);
    // Full mode adds the file menu to the first tab.
    screenshot(FForm, QStringLiteral("CsvEdit-File.png"));
    // The Edit tab, shown once events have settled.
    FForm.LayoutForm()->findChild<QTabWidget*>(QStringLiteral("TabControlMenu"))->setCurrentIndex(1);
    Settle(20);
    screenshot(FForm, QStringLiteral("CsvEdit-Edit.png"));
}
