// The document file commands.
#include "ToolObj.nFileDialog.h"

#include "EventLoop.h"
#include "ScriptedPresenter.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nMru.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The discard question as the scripted presenter matches it, with the caption before the bar and
// the message after it.
const QString kDiscard =
    QStringLiteral("Confirmation|Some changes are not saved. Do you really want to discard changes?");

// A writer that succeeds or fails and records the file it was given.
struct TWriter
{
    bool Succeeds = true;
    QStringList Files;
    // The returned lambda captures this, so the TWriter must outlive every call made through it.
    // Each call records the file name and returns the current Succeeds value.
    std::function<bool(const QString&)> operator()()
    {
        return [this](const QString& AFileName) {
            Files << AFileName;
            return Succeeds;
        };
    }
};

// Stored paths in list order, where index 0 is the entry added or opened last.
QStringList DataOf(TnMru& AMru)
{
    QStringList result;
    for (int i = 0; i < AMru.Count(); ++i)
        result << AMru.Data(i);
    return result;
}

// A designer's file commands with its five buttons and two layout files on disk.
class FileDialogTest : public ::testing::Test
{
protected:
    // The two files lie in different folders, so the start folder of a chooser shows which file
    // set it.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FileA = Touch(QStringLiteral("Job one/a.Tessora"));
        FileB = Touch(QStringLiteral("Job two/b.Tessora"));
        Commands.InitButtons(&NewButton, &OpenButton, &OpenMruButton, &SaveButton, &SaveAsButton);
        // The arguments are the two chooser titles, the folder under the shared documents path,
        // the filter label and the extension. The test below shows they produce the filter "Layout
        // file|*.Tessora".
        Commands.InitFileDialogs(QStringLiteral("Open layout"), QStringLiteral("Save layout"),
                                 QStringLiteral("Tessora"), QStringLiteral("Layout file"),
                                 QStringLiteral(".Tessora"));
        // The buttons are switched off first, so whatever is enabled afterwards was enabled by
        // UpdateGUI.
        for (QPushButton* b : {&NewButton, &OpenButton, &OpenMruButton, &SaveButton, &SaveAsButton})
            b->setEnabled(false);
        Commands.UpdateGUI();
    }

    // Creates an empty file and any missing folders, and returns the name in native separators,
    // the form the tests compare file names against.
    QString Touch(const QString& ARelative)
    {
        const QString name = QDir::toNativeSeparators(FDir.filePath(ARelative));
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        return name;
    }

    void OpenFile(const QString& AFileName)
    {
        // The scripted presenter answers only this Open chooser and is uninstalled when the helper
        // returns.
        ScriptedPresenter script;
        script.ExpectFileOpen(QStringLiteral("Open layout"), AFileName);
        ASSERT_TRUE(Commands.Open());
    }

    QTemporaryDir FDir;
    QString FileA, FileB;
    QPushButton NewButton, OpenButton, OpenMruButton, SaveButton, SaveAsButton;
    TnFileDialog Commands;
};

} // namespace

// An empty choice stands for a cancelled chooser: Open and SaveAs both return false, and no file
// name or recent entry is recorded.
TEST_F(FileDialogTest, ChoosersStartInTheLayoutFolderOfTheDocuments)
{
    ScriptedPresenter script;
    script.ExpectFileOpen(QStringLiteral("Open layout"), QString());
    script.ExpectFileSave(QStringLiteral("Save layout"), QString());
    EXPECT_FALSE(Commands.Open());
    TWriter writer;
    EXPECT_FALSE(Commands.SaveAs(writer()));
    EXPECT_EQ(writer.Files, QStringList()) << "nothing is written without a chosen file";
    ASSERT_EQ(script.FileChoices().size(), 2u);
    const TnFileChoice& open = script.FileChoices()[0];
    const TnFileChoice& save = script.FileChoices()[1];
    // With nothing opened yet, both choosers start in the shared documents path plus the folder
    // name passed to InitFileDialogs.
    const QString folder = nPath::GetSharedDocumentsPath() + QStringLiteral("Tessora");
    EXPECT_EQ(open.InitialDir, folder);
    EXPECT_EQ(open.Filter, QStringLiteral("Layout file|*.Tessora"));
    EXPECT_EQ(open.DefaultExt, QStringLiteral(".Tessora"));
    EXPECT_TRUE(open.FileMustExist);
    EXPECT_EQ(save.InitialDir, folder);
    EXPECT_EQ(save.Filter, open.Filter);
    EXPECT_TRUE(save.PromptOverwrite);
    EXPECT_EQ(Commands.OpenFilename(), QString());
    EXPECT_EQ(Commands.Mru().Count(), 0);
}

// Save needs both unsaved changes and a known file name.
TEST_F(FileDialogTest, SaveIsEnabledOnlyWhenModifiedAndNamed)
{
    EXPECT_TRUE(NewButton.isEnabled());
    EXPECT_TRUE(OpenButton.isEnabled());
    EXPECT_FALSE(SaveButton.isEnabled());
    Commands.SetIsModified(true);
    EXPECT_FALSE(SaveButton.isEnabled()); // never saved or opened

    // A save that fails names nothing: Save stays off, the recent files stay empty.
    ScriptedPresenter script;
    TWriter writer;
    writer.Succeeds = false;
    script.ExpectFileSave(QStringLiteral("Save layout"), FileA);
    // The writer is called with the chosen file but fails, so the name is not kept and nothing
    // enters the recent list.
    EXPECT_FALSE(Commands.SaveAs(writer()));
    EXPECT_EQ(writer.Files, QStringList{FileA});
    EXPECT_FALSE(SaveButton.isEnabled());
    EXPECT_EQ(Commands.OpenFilename(), QString());
    EXPECT_EQ(Commands.Mru().Count(), 0);

    writer.Succeeds = true;
    script.ExpectFileSave(QStringLiteral("Save layout"), FileA);
    // A successful write records the name for both choosers and puts the file at the top of the
    // recent list.
    ASSERT_TRUE(Commands.SaveAs(writer()));
    EXPECT_TRUE(SaveButton.isEnabled());
    EXPECT_EQ(Commands.OpenFilename(), FileA);
    EXPECT_EQ(Commands.SaveFilename(), FileA);
    EXPECT_EQ(Commands.OpenFilenameNoPath(), QStringLiteral("a.Tessora"));
    EXPECT_EQ(Commands.Mru().Data(0), FileA);

    // Save goes off when the changes are gone, or when the name is forgotten while changes remain.
    Commands.SetIsModified(false);
    EXPECT_FALSE(SaveButton.isEnabled());
    Commands.SetIsModified(true);
    Commands.ClearFilename();
    EXPECT_FALSE(SaveButton.isEnabled());
}

// Opening a file sets the save chooser to the file's folder and its bare name, so Save As proposes
// the same file.
TEST_F(FileDialogTest, OpeningPutsBothChoosersWhereTheFileLies)
{
    OpenFile(FileA);
    EXPECT_EQ(Commands.OpenFilename(), FileA);
    EXPECT_EQ(Commands.SaveDialog().InitialDir, nPath::ExtractFilePath(FileA, true));
    EXPECT_EQ(Commands.SaveDialog().FileName, QStringLiteral("a.Tessora"));

    ScriptedPresenter script;
    script.ExpectFileSave(QStringLiteral("Save layout"), QString());
    TWriter writer;
    EXPECT_FALSE(Commands.SaveAs(writer()));
    EXPECT_EQ(script.FileChoices()[0].FileName, QStringLiteral("a.Tessora"));
    EXPECT_EQ(script.FileChoices()[0].InitialDir, nPath::ExtractFilePath(FileA, true));

    // Forgetting the name keeps the folder the choosers start in.
    Commands.ClearFilename();
    // ClearFilename forgets only the name, and the open chooser still starts in the folder of the
    // last file.
    EXPECT_EQ(Commands.OpenFilename(), QString());
    EXPECT_EQ(Commands.OpenDialog().InitialDir, nPath::ExtractFilePath(FileA, true));
}

// Only a click on "Discard" drops unsaved work; Enter, Escape and closing the window keep it.
TEST_F(FileDialogTest, OnlyTheDiscardButtonDiscardsChanges)
{
    // The first scripted answer checks the buttons and presses Enter, which triggers the default
    // "Don't discard". Escape and closing the window also keep the work.
    Commands.SetIsModified(true);
    ScriptedPresenter script;
    script.Expect(kDiscard)
        .Do([](TnDlgEx& ADlg) {
            const QList<QPushButton*> buttons = ADlg.Buttons();
            ASSERT_EQ(buttons.size(), 2);
            EXPECT_EQ(buttons[0]->text(), QStringLiteral("Discard"));
            EXPECT_EQ(buttons[1]->text(), QStringLiteral("Don't discard"));
            EXPECT_TRUE(buttons[1]->isDefault());
        })
        .Enter();
    script.Expect(kDiscard).Escape();
    script.Expect(kDiscard).CloseWindow();
    // Each Open uses up one scripted answer and returns false before any file chooser is shown.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Commands.Open());

    script.Expect(kDiscard).Click(QStringLiteral("Discard"));
    script.ExpectFileOpen(QStringLiteral("Open layout"), FileB);
    EXPECT_TRUE(Commands.Open());
    EXPECT_EQ(Commands.OpenFilename(), FileB);
    // No scripted answer is left over, so each question was asked exactly once.
    EXPECT_EQ(script.Pending(), 0);

    Commands.SetIsModified(false);
    // With nothing modified, no question is queued, and the call returns true without asking.
    EXPECT_TRUE(Commands.ConfirmDiscardChanges()); // nothing to lose, nothing asked
}

TEST_F(FileDialogTest, NewAsksFirstThenConfirmsTheDiscard)
{
    OpenFile(FileA);
    Commands.SetIsModified(true);
    ScriptedPresenter script;
    // "No" to the first question stops New before the discard question is asked.
    script.Expect(QStringLiteral("Confirmation|Start new file?")).Click(mrNo);
    EXPECT_FALSE(Commands.New());
    script.Expect(QStringLiteral("Confirmation|Start new file?")).Click(mrYes);
    // "Yes" followed by Escape on the discard question still returns false and keeps the open
    // file.
    script.Expect(kDiscard).Escape();
    EXPECT_FALSE(Commands.New());
    EXPECT_EQ(Commands.OpenFilename(), FileA);
    script.Expect(QStringLiteral("Confirmation|Start new file?")).Click(mrYes);
    script.Expect(kDiscard).Click(QStringLiteral("Discard"));
    // Only "Yes" followed by "Discard" starts a new document and forgets the file name.
    EXPECT_TRUE(Commands.New());
    EXPECT_EQ(Commands.OpenFilename(), QString());
}

TEST_F(FileDialogTest, RecentFilesDialogChoosesAnEntryAndCancellingChangesNothing)
{
    OpenFile(FileA);
    OpenFile(FileB);
    // Settle lets the queued list updates run before the order is checked, with the newest entry
    // first.
    Settle();
    ASSERT_EQ(DataOf(Commands.Mru()), QStringList({FileB, FileA}));
    QListWidget* list = Commands.ListBoxMru();

    ScriptedPresenter script;
    script.Expect(QStringLiteral("Select|"))
        .Do([&](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.EmbedControl(), Commands.LayoutMru());
            EXPECT_EQ(ADlg.Title(), QStringLiteral("Select"));
            list->setCurrentRow(1);
        })
        .Click(mrCancel);
    // Cancelling returns an empty name even though a row was chosen. The open file and the order
    // do not change.
    EXPECT_EQ(Commands.ShowMruDialog(), QString());
    EXPECT_EQ(Commands.OpenFilename(), FileB);
    EXPECT_EQ(DataOf(Commands.Mru()), QStringList({FileB, FileA}));
    // After the dialog closes, the embedded recent-files layout no longer has a parent widget.
    EXPECT_EQ(Commands.LayoutMru()->parentWidget(), nullptr);

    script.Expect(QStringLiteral("Select|")).Do([&](TnDlgEx&) { list->setCurrentRow(1); }).Click(mrOk);
    // Confirming row 1 opens that file and moves it to the top, so the order turns around.
    EXPECT_EQ(Commands.ShowMruDialog(), FileA);
    EXPECT_EQ(Commands.OpenFilename(), FileA);
    EXPECT_EQ(DataOf(Commands.Mru()), QStringList({FileA, FileB}));

    script.Expect(QStringLiteral("Select|")).Do([&](TnDlgEx&) { list->clearSelection(); }).Click(mrOk);
    // Confirming with no row selected opens nothing and returns an empty name.
    EXPECT_EQ(Commands.ShowMruDialog(), QString());
    EXPECT_EQ(Commands.OpenFilename(), FileA);
}

// Open Recent is enabled only while the selected entry names a file that exists.
TEST_F(FileDialogTest, OpenRecentFollowsTheSelectedEntrysFile)
{
    OpenFile(FileA);
    OpenFile(FileB);
    Settle();
    EXPECT_TRUE(OpenMruButton.isEnabled()); // the newest entry is selected and exists
    QListWidget* list = Commands.ListBoxMru();

    list->clearSelection();
    Settle();
    EXPECT_FALSE(OpenMruButton.isEnabled());
    EXPECT_FALSE(Commands.OpenSelectedMru());

    list->setCurrentRow(1);
    Settle();
    EXPECT_TRUE(OpenMruButton.isEnabled());
    ASSERT_TRUE(Commands.OpenSelectedMru());
    EXPECT_EQ(Commands.OpenFilename(), FileA);
    EXPECT_EQ(Commands.Mru().Data(0), FileA);

    // Once the file is deleted, selecting its entry asks whether to remove it. Answering No keeps
    // the entry but clears the selection, so the button goes off.
    QFile::remove(FileB);
    ScriptedPresenter script;
    script
        .Expect(QStringLiteral("Confirmation|Selected file \"") + FileB +
                QStringLiteral("\" does not exist. Do you want to remove this entry from list?"))
        .Click(mrNo);
    list->setCurrentRow(1);
    Settle();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Commands.Mru().SelectedIndex(), -1);
    EXPECT_FALSE(OpenMruButton.isEnabled());
}
