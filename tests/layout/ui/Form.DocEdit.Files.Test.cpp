// The designer's file commands: New, Open, Save, Save as, Save image, the page settings, and
// what failures leave behind.
#include "Form.DocEdit.h"

#include "DialogDriver.h"
#include "DocEditFixture.h"
#include "EventLoop.h"
#include "PlainMessageRecorder.h"
#include "TestFiles.h"
#include "ToolObj.nFileDialog.h"
#include "ToolObj.nMru.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class DocEditFilesTest : public DocEditFixture
{
protected:
    QTemporaryDir Dir;

    DocEditFilesTest() { SetPage(1011, 638, 300, TnUnits::MM); }

    QString Path(const QString& AName) { return QDir(Dir.path()).filePath(AName); }
    // Save counts as enabled only when both the toolbar button and the action are enabled, so a
    // button drifting from its action fails the check; UpdateGUI runs first so the state reflects
    // the latest edits.
    bool SaveEnabled()
    {
        Designer->UpdateGUI();
        return Widget("ButtonFileSave")->isEnabled() && Action("ActionFileSave")->isEnabled();
    }
    // Reads the flag kept by the designer's FileDialog, after the same refresh that SaveEnabled
    // does.
    bool Modified()
    {
        Designer->UpdateGUI();
        return Designer->FileDialog().IsModified();
    }
    // Scripts the "Save layout" chooser to answer with AFileName, then fires the action; the
    // presenter is local, so its scripted answers end with this call.
    void SaveAs(const QString& AFileName)
    {
        ScriptedPresenter script;
        script.ExpectFileSave(QStringLiteral("Save layout"), AFileName);
        Trigger("ActionFileSaveAs");
    }
    // When AError is given, exactly that message must follow the chooser and is dismissed with OK;
    // with none, the open must succeed without any further dialog being scripted.
    void Open(const QString& AFileName, const QString& AError = QString())
    {
        ScriptedPresenter script;
        script.ExpectFileOpen(QStringLiteral("Open layout"), AFileName);
        if (!AError.isEmpty()) script.Expect(AError).Click(mrOk);
        Trigger("ActionFileOpen");
    }
    // What the document holds as lines (the page and every item), which a reload must give again.
    QString Lines(TDocTree& ADoc) { return ADoc.SaveToString(QString(), false, false); }
};

// The 1011 by 638 page from the fixture's SetPage is reused by the saved-image test, which expects
// exactly that pixel size.
TEST_F(DocEditFilesTest, SaveAsSaveAndOpenKeepTheLayoutAndTheModifiedFlag)
{
    // A fresh designer has no file name, so Save starts disabled.
    EXPECT_FALSE(SaveEnabled());
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    EXPECT_TRUE(Modified());
    // Without a name there is nothing to save to.
    EXPECT_FALSE(SaveEnabled());

    const QString file = Path(QStringLiteral("card.Tessora"));
    SaveAs(file);
    EXPECT_TRUE(QFile::exists(file));
    // A successful Save as clears the modified flag and records the chosen name as the open file.
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Designer->FileDialog().OpenFilename(), file);
    // Save needs both a name and unsaved changes; here the name is set but nothing has changed
    // since the save.
    EXPECT_FALSE(SaveEnabled());

    Add("ActionLayerAddEllipse", QRectF(200, 10, 100, 100));
    // The ellipse modifies the document again, and with a name already set Save comes on.
    EXPECT_TRUE(SaveEnabled());
    Trigger("ActionFileSave");
    EXPECT_FALSE(Modified());

    // A second designer with its own empty document loads the file through its own Open action, so
    // the comparison checks the file's contents and not state shared with the first designer.
    TDocTree reloaded;
    TFormDocEdit other;
    other.SetDocTree(&reloaded);
    ScriptedPresenter script;
    script.ExpectFileOpen(QStringLiteral("Open layout"), file);
    other.LayoutDocEdit()->findChild<QAction*>(QStringLiteral("ActionFileOpen"))->trigger();
    // Both the rectangle and the ellipse must come back, page lines included.
    EXPECT_EQ(Lines(reloaded), Lines(Doc));
    EXPECT_FALSE(other.FileDialog().IsModified());
    EXPECT_EQ(other.FileDialog().OpenFilename(), file);
    // The chooser started in the layouts' folder of the public Documents.
    ASSERT_EQ(script.FileChoices().size(), 1u);
    EXPECT_TRUE(script.FileChoices()[0].InitialDir.endsWith(QStringLiteral("Tessora")));
    // The filter is a description and a pattern separated by "|".
    EXPECT_EQ(script.FileChoices()[0].Filter, QStringLiteral("Layout file|*.Tessora"));
}

#ifdef Q_OS_UNIX
// Compiled only on Unix; the size-limit step expects the write to fail with "File too large".
TEST_F(DocEditFilesTest, ASaveThatFailsKeepsTheOldFileTheHistoryAndTheModifiedFlag)
{
    const QString file = Path(QStringLiteral("card.Tessora"));
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    SaveAs(file);
    // The saved bytes are kept to prove that a failing save leaves the old file byte for byte.
    const QByteArray before = readAll(file);
    const PItem text = Add("ActionLayerAddText", QRectF(200, 10, 300, 100));
    // 20000 characters make the next save far larger than the old file plus the 100 bytes the
    // limit allows below.
    Item(text).SetText(QString(20000, QLatin1Char('x')));
    // Makes the text change its own undo step, so the history checks further down have something
    // to step over.
    Doc.AddUndoSnapshot();
    ASSERT_TRUE(Modified());
    {
        PlainMessageRecorder messages;
        // The limit lives only inside this block, so the Save as further down runs without it.
        TFileSizeLimit limit(before.size() + 100);
        Trigger("ActionFileSave");
        // The low-level error arrives as one plain message naming the path and the system's
        // reason.
        EXPECT_EQ(messages.Messages, QStringList{"Error in TDocTree.SaveToStream\nCannot write \"" +
                                                 file + "\": File too large"});
    }
    EXPECT_EQ(readAll(file), before);
    EXPECT_TRUE(Modified());
    // Save stays on after the failure, so the user can try again.
    EXPECT_TRUE(SaveEnabled());
    // The history is whole: the text item can still be undone.
    Trigger("ActionUndo");
    // Two undo steps lead back to the page and the rectangle (count 2); the two redos return to
    // the state that failed to save.
    Trigger("ActionUndo");
    EXPECT_EQ(Doc.DITree().Count(), 2);
    Trigger("ActionRedo");
    Trigger("ActionRedo");

    // A folder that cannot take the file: a message that names it, and again nothing is lost.
    ScriptedPresenter script;
    // The parent folder does not exist inside the temporary folder, so the file cannot even be
    // created there.
    const QString nowhere = Path(QStringLiteral("no such folder/card.Tessora"));
    script.ExpectFileSave(QStringLiteral("Save layout"), nowhere);
    // Title and text are separated by "|"; everything after "<BR>" is the system's reason, which
    // varies, hence the pattern.
    script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Error\\|The layout \"%1\" could not be saved\\.<BR>.*")
                                   .arg(QRegularExpression::escape(nowhere))))
        .Click(mrOk);
    Trigger("ActionFileSaveAs");
    EXPECT_TRUE(Modified());
    // The undo history also survives the failed Save as.
    EXPECT_TRUE(Doc.CanUndo());
}
#endif

#ifdef Q_OS_UNIX
namespace {

// Answers the save chooser with a fixed file; every other dialog comes up as a real window, and
// one that the test did not list fails it.
class SaveAsDialogs : public DialogDriver
{
public:
    // Holds the path that every save chooser is answered with.
    explicit SaveAsDialogs(QString AFileName) : FFileName(std::move(AFileName)) {}
    bool ChooseSaveFile(const TnFileChoice& AChoice, QString& APath) override
    {
        // The base call keeps the driver's own handling of the chooser, such as the list that
        // Choosers() returns; only the answer is then replaced.
        DialogDriver::ChooseSaveFile(AChoice, APath);
        APath = FFileName;
        // Returning true confirms the chooser, so the save goes on to the write that is meant to
        // fail.
        return true;
    }

private:
    QString FFileName;
};

} // namespace

TEST_F(DocEditFilesTest, ASaveAsThatFailsShowsItsErrorOnlyAndChangesNothing)
{
    const QString earlier = Path(QStringLiteral("card.Tessora"));
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    SaveAs(earlier);
    // After the first Save as, the recent-files list holds one entry, the earlier file.
    EXPECT_EQ(Designer->FileDialog().Mru().Count(), 1);
    const QByteArray before = readAll(earlier);
    const PItem text = Add("ActionLayerAddText", QRectF(200, 10, 300, 100));
    // 200000 characters make the layout large enough to fail both under the 64 KiB size limit and
    // on the small file system below.
    Item(text).SetText(QString(200000, QLatin1Char('x')));
    Doc.AddUndoSnapshot();
    ASSERT_TRUE(SaveEnabled());

    // Runs one Save as into AFolder that must fail with AReason. It then checks for one message
    // naming the target, no file left behind, and an unchanged document name, Save state, recent
    // list, modified flag and earlier file.
    const auto saveAsFails = [&](const QString& AFolder, const QString& AReason) {
        const QString target = QDir(AFolder).filePath(QStringLiteral("Full card.Tessora"));
        {
            PlainMessageRecorder messages;
            SaveAsDialogs dialogs(target);
            Trigger("ActionFileSaveAs");
            // The recent-files list would check its new entry a moment later (in the program, while
            // the message is up) and ask about the missing file.
            Settle();
            EXPECT_EQ(dialogs.Choosers(), QStringList{QStringLiteral("Save layout")});
            // An empty transcript means no dialog came up other than the scripted chooser.
            EXPECT_TRUE(dialogs.Transcript().isEmpty()) << dialogs.Transcript().join('\n').toStdString();
            ASSERT_EQ(messages.Messages.size(), 1) << messages.Messages.join('\n').toStdString();
            EXPECT_TRUE(messages.Messages[0].contains(QLatin1Char('"') + target + QLatin1Char('"')))
                << messages.Messages[0].toStdString();
            EXPECT_TRUE(messages.Messages[0].contains(AReason)) << messages.Messages[0].toStdString();
        }
        // Not even a partial file may remain in the target folder.
        EXPECT_EQ(QDir(AFolder).entryList(QDir::Files), QStringList());
        // The document's file, its Save and the recent files are as they were.
        EXPECT_EQ(Designer->FileDialog().OpenFilename().toStdString(), earlier.toStdString());
        // The failed target must not have been added to the recent files.
        EXPECT_EQ(Designer->FileDialog().Mru().Count(), 1);
        EXPECT_EQ(Designer->FileDialog().Mru().Data(0).toStdString(), earlier.toStdString());
        EXPECT_TRUE(Modified());
        EXPECT_TRUE(SaveEnabled());
        EXPECT_EQ(readAll(earlier), before);
    };
    {
        SCOPED_TRACE("under a file-size limit");
        QTemporaryDir elsewhere;
        // The limit ends with this block, so the second case runs without it.
        const TFileSizeLimit limit(64 * 1024);
        saveAsFails(elsewhere.path(), QStringLiteral("File too large"));
    }
    // This trace stays active until the end of the test and labels the second case.
    SCOPED_TRACE("on a full file system");
    TSmallFileSystem disk(1024 * 1024);
    // Where the small file system cannot be made, the case is skipped and the reason from Why() is
    // shown.
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    disk.Fill(32 * 1024);
    saveAsFails(disk.Path(), QStringLiteral("No space left on device"));
}
#endif

TEST_F(DocEditFilesTest, ALoadThatFailsLeavesNoNameAndTheBadFileUntouched)
{
    const QString good = Path(QStringLiteral("good.Tessora"));
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    SaveAs(good);
    const QByteArray bytes = readAll(good);
    // QByteArray::replace swaps every occurrence of the version marker, leaving the rest of the
    // saved bytes as they were.
    QByteArray wrongVersion = bytes;
    wrongVersion.replace("Tessora_v2", "Tessora_v7");

    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
    };
    // Three bad files: the last five bytes cut off, a version marker the loader does not know, and
    // zero bytes.
    const TCase cases[] = {
        {"truncated.Tessora", bytes.left(bytes.size() - 5)},
        {"wrong-version.Tessora", wrongVersion},
        {"empty.Tessora", QByteArray()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString bad = Path(QString::fromLatin1(c.Name));
        writeAll(bad, c.Bytes);
        // The reason the document gives for these bytes is what the message carries.
        QString reason;
        {
            // A separate document loads the bad bytes only to learn the reason, so the expected
            // message does not hard-code the loader's wording.
            TDocTree probe;
            probe.LoadFromFile(bad, &reason);
        }
        PlainMessageRecorder messages;
        Open(bad, QStringLiteral("Error|The layout \"%1\" could not be opened.<BR>%2").arg(bad, reason));
        // The recorder stays empty: the failure shows only the dialog message, not a low-level one
        // as well.
        EXPECT_TRUE(messages.Messages.isEmpty());
        EXPECT_EQ(Designer->FileDialog().OpenFilename(), QString());
        // Only the page is left; this is also why each later case again starts from a count of 1,
        // even though the previous case added an ellipse.
        EXPECT_EQ(Doc.DITree().Count(), 1);
        EXPECT_FALSE(Modified());
        // An edit now must not be savable over the bad file.
        Add("ActionLayerAddEllipse", QRectF(10, 10, 50, 50));
        // The document is modified, but with no name Save stays off.
        EXPECT_FALSE(SaveEnabled());
        EXPECT_EQ(readAll(bad), c.Bytes);
        // Clears the ellipse's undo step so it does not carry over into the next case.
        Doc.ResetUndo();
    }

    // A file that cannot be opened at all.
    const QString missing = Path(QStringLiteral("missing.Tessora"));
    ScriptedPresenter script;
    script.ExpectFileOpen(QStringLiteral("Open layout"), missing);
    // After "Cannot open file" comes the system's reason, which varies and is matched loosely.
    script
        .ExpectMatch(QRegularExpression(
            QStringLiteral("Error\\|The layout \"%1\" could not be opened\\.<BR>Cannot open file .*")
                .arg(QRegularExpression::escape(missing))))
        .Click(mrOk);
    Trigger("ActionFileOpen");
    EXPECT_EQ(Designer->FileDialog().OpenFilename(), QString());
    // A failed open does not create the missing file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(DocEditFilesTest, SavedImagesDecodeAtThePagesPixelSize)
{
    Add("ActionLayerAddRectangle", QRectF(10, 10, 300, 200));
    // Lower-case, upper-case and long-form extensions are each accepted.
    for (const QString& name :
         {QStringLiteral("card.jpg"), QStringLiteral("card.PNG"), QStringLiteral("card.JPEG")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = Path(name);
        ScriptedPresenter script;
        script.ExpectFileSave(QStringLiteral("Save Image"), file);
        Trigger("ActionFileSaveImage");
        QImageReader reader(file);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // The picture has one pixel per page unit: the fixture's 1011 by 638 page.
        EXPECT_EQ(image.size(), QSize(1011, 638));
        // The format is read from the file's contents: PNG only for the .PNG name and JPEG for
        // both other names, so the extension's case does not matter.
        EXPECT_EQ(QImageReader::imageFormat(file),
                  name.endsWith(QLatin1String("PNG")) ? QByteArray("png") : QByteArray("jpeg"));
        ASSERT_EQ(script.FileChoices().size(), 1u);
        const TnFileChoice& choice = script.FileChoices()[0];
        EXPECT_EQ(
            choice.Filter,
            QStringLiteral("Jpeg Image (*.jpg)|*.jpg;*.jpeg;*.JPG;*.JPEG|Png Image (*.png)|*.png;*.PNG"));
        EXPECT_EQ(choice.DefaultExt, QStringLiteral(".jpg"));
        // The chooser is asked to confirm before overwriting an existing file.
        EXPECT_TRUE(choice.PromptOverwrite);
    }
}

TEST_F(DocEditFilesTest, AnImageThatCannotBeMadeOrWrittenGivesAMessageAndNoFile)
{
    // A page larger than the renderer takes.
    SetPage(40000, 100);
    const QString big = Path(QStringLiteral("big.png"));
    {
        ScriptedPresenter script;
        // The chooser answer is valid, so the message and the missing file come from the page size
        // alone.
        script.ExpectFileSave(QStringLiteral("Save Image"), big);
        script.Expect(QStringLiteral("Save Image|The page cannot be rendered into a picture.")).Click(mrOk);
        Trigger("ActionFileSaveImage");
    }
    // No file at all, not even a partial one.
    EXPECT_FALSE(QFile::exists(big));

    // The page goes back to a size that renders, so the remaining failures come only from the name
    // and the folder.
    SetPage(300, 200);
    const QString gif = Path(QStringLiteral("card.gif"));
    const QString nowhere = Path(QStringLiteral("no such folder/card.png"));
    ScriptedPresenter script;
    script.ExpectFileSave(QStringLiteral("Save Image"), gif);
    // A .gif name is refused before anything is written, and the message names the file.
    script.Expect(QStringLiteral("Save Image|\"%1\" is no JPEG or PNG file name.").arg(gif)).Click(mrOk);
    script.ExpectFileSave(QStringLiteral("Save Image"), nowhere);
    script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Save Image\\|The picture \"%1\" could not be written\\.<BR>.+")
                                   .arg(QRegularExpression::escape(nowhere))))
        .Click(mrOk);
    // The two triggers use the scripted choosers in order: first the .gif name, then the missing
    // folder.
    Trigger("ActionFileSaveImage");
    Trigger("ActionFileSaveImage");
    EXPECT_FALSE(QFile::exists(gif));
    // Neither failure leaves a file behind.
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(DocEditFilesTest, NewStartsWithTheChosenPageAndUndoNeverBringsTheOldOneBack)
{
    const QString file = Path(QStringLiteral("card.Tessora"));
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    SaveAs(file);
    // The ellipse leaves unsaved changes after the save, so New asks whether to discard them.
    Add("ActionLayerAddEllipse", QRectF(10, 10, 100, 100));

    ScriptedPresenter script;
    script
        .Expect(
            QStringLiteral("Confirmation|Some changes are not saved. Do you really want to discard changes?"))
        .Click(QStringLiteral("Discard"));
    // The page is entered in millimetres at 300 dpi: 54 / 25.4 × 300 ≈ 637.8 and 85.6 / 25.4 × 300
    // ≈ 1011.0, which gives the 638 by 1011 expected below.
    AnswerPageSettings(script, {QStringLiteral("MM"), 300, 54, 85.6});
    Trigger("ActionFileNew");
    EXPECT_EQ(Doc.DITree().Count(), 1);
    EXPECT_EQ(PageItem().SizeX, 638);
    EXPECT_EQ(PageItem().SizeY, 1011);
    EXPECT_EQ(PageItem().Units, TnUnits::MM);
    // A new document has no name: Save stays off until Save as.
    EXPECT_EQ(Designer->FileDialog().OpenFilename(), QString());
    EXPECT_FALSE(Modified());
    Designer->UpdateGUI();
    // New starts an empty history, so there is no step back to the old document.
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());

    Add("ActionLayerAddText", QRectF(10, 10, 100, 100));
    EXPECT_FALSE(SaveEnabled());
    // Undo takes back only the text and stops at the new page; the old page size never returns.
    Trigger("ActionUndo");
    EXPECT_EQ(Doc.DITree().Count(), 1);
    EXPECT_EQ(PageItem().SizeX, 638);
    EXPECT_EQ(PageItem().SizeY, 1011);
    // Once Save as has given the document a name, an edit turns Save on.
    SaveAs(Path(QStringLiteral("new.Tessora")));
    Add("ActionLayerAddText", QRectF(10, 10, 100, 100));
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(DocEditFilesTest, CancelledNewOrPageSettingsChangeNothingAndTakeNoSnapshot)
{
    const PItem box = Add("ActionLayerAddRectangle", QRectF(100, 100, 100, 100));
    // An empty history makes any snapshot taken by a cancelled dialog show up in CanUndo.
    Doc.ResetUndo();
    const QString before = Lines(Doc);
    ScriptedPresenter script;
    // Unmodified, New asks for nothing but the page; cancelled, it leaves the document.
    AnswerPageSettings(script, {QStringLiteral("Pixel"), 300, 50, 50}, false);
    Trigger("ActionFileNew");
    // The page settings are cancelled too, with values that would change everything.
    AnswerPageSettings(script, {QStringLiteral("Inch"), 600, 1, 1}, false);
    Trigger("ActionDocProperties");
    EXPECT_EQ(Lines(Doc), before);
    EXPECT_FALSE(Doc.CanUndo());
    EXPECT_EQ(Doc.DITree().Count(), 2);
    EXPECT_EQ(Item(box).BoundsRect(), QRectF(100, 100, 100, 100));
}

TEST_F(DocEditFilesTest, PageSettingsRescaleTheLayersOnlyWhenAsked)
{
    SetPage(1000, 500);
    const PItem box = Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    Doc.ResetUndo();
    ScriptedPresenter script;
    // As in the cancelled case, the third argument confirms the dialog; here the fourth is off, so
    // the page doubles to 2000 by 1000 while the box keeps its place and size.
    AnswerPageSettings(script, {QStringLiteral("Pixel"), 300, 2000, 1000}, true, false);
    Trigger("ActionDocProperties");
    EXPECT_EQ(PageItem().SizeX, 2000);
    EXPECT_EQ(Item(box).BoundsRect(), QRectF(100, 100, 200, 100));
    AnswerPageSettings(script, {QStringLiteral("Pixel"), 300, 1000, 500}, true, true);
    Trigger("ActionDocProperties");
    // Going from 2000 by 1000 back to 1000 by 500 with rescaling halves the box: 100 becomes 50
    // and 200 by 100 becomes 100 by 50.
    EXPECT_EQ(Item(box).BoundsRect(), QRectF(50, 50, 100, 50));
    // One snapshot per confirmed dialog.
    Trigger("ActionUndo");
    EXPECT_EQ(PageItem().SizeX, 2000);
    // After the first undo, the page is 2000 wide and the box is back at its full size.
    EXPECT_EQ(Doc.DocItems(TDocNodeTree::Next(Doc.Page()))->BoundsRect(), QRectF(100, 100, 200, 100));
    Trigger("ActionUndo");
    EXPECT_EQ(PageItem().SizeX, 1000);
    Designer->UpdateGUI();
    // Two undo steps emptied the history: one for each confirmed dialog, and none from setting up
    // the fixture.
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
}

} // namespace
