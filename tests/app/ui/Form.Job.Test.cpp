// The job list screen and the main window's job operations behind it.
#include "ShellFixture.h"

#include "DialogDriver.h"
#include "Form.Job.h"
#include "GP_API.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QDateTime>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

// The exact bytes of a job file made for a new job. Every creation below compares against them
// byte for byte, including the folder made outside and the name at the length limit.
const QByteArray NewJobBytes =
    "OverwriteExisting=True\r\nSkipIfImageMissing=False\r\nTmpCount=0\r\nEditCount=0\r\n";

// Matches a message by its beginning only. escape() makes '|', '.', quotes and the like literal,
// and '.*' with DotMatchesEverythingOption takes whatever follows <BR><BR>, line breaks included,
// such as the system's reason after "Problem|Job \"Beta\" could not be loaded.".
QRegularExpression Pattern(const QString& AStart)
{
    return QRegularExpression(QRegularExpression::escape(AStart) + QStringLiteral(".*"),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

class JobListTest : public ShellTest
{
protected:
    QTableWidget* Grid() { return Find<QTableWidget>(QStringLiteral("GridJobs")); }
    // The first-column text of each row, in the order the grid shows them.
    QStringList Rows()
    {
        QStringList rows;
        for (int row = 0; row < Grid()->rowCount(); ++row)
            rows << Grid()->item(row, 0)->text();
        return rows;
    }
    // The first-column text of the first selected row, or an empty string when nothing is
    // selected.
    QString SelectedRow()
    {
        const QModelIndexList rows = Grid()->selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : Grid()->item(rows.first().row(), 0)->text();
    }
    // Clicks the row as a mouse would.
    void ClickRow(const QString& AName)
    {
        // indexOf gives -1 for a name not in the list, which fails the assertion. Because the
        // helper returns void, ASSERT_GE only leaves the helper, and the test goes on.
        const int row = int(Rows().indexOf(AName));
        ASSERT_GE(row, 0) << AName.toStdString();
        // Clicking the cell's centre in the viewport takes the path of a real mouse click,
        // including the selection change. Settle(20) then lets the event loop handle what the
        // click started.
        const QRect rect = Grid()->visualItemRect(Grid()->item(row, 0));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        Settle(20);
    }
    // Taken from the loaded job file's path. The tests compare it with job folder names, and it is
    // what must stay unchanged when a load or a new job fails.
    QString LoadedJob() { return nPath::ExtractParentPathname(Job().FileName()); }
};

TEST_F(JobListTest, ListsJobFoldersSortedAndAClickLoadsOne)
{
    // A dot-folder among ordinary ones, plus a loose file below, to show which entries the list
    // leaves out.
    for (const char* name : {"beta", "Alpha", ".hidden", "gamma"})
        MakeJob(QLatin1String(name));
    writeAll(WorkingFolder() + QStringLiteral("/notes.txt"), "not a job");
    Start();
    // Sorted without regard to case, so Alpha comes before beta; .hidden and notes.txt are not
    // listed.
    EXPECT_EQ(Rows(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_TRUE(SelectedRow().isEmpty());
    // Before any click nothing is selected, and the panel asks for a job.
    EXPECT_EQ(JobInfoLines(), (QStringList{"Lodix jobname", "Please select a job."}));
    Screenshot(QStringLiteral("list"));

    ClickRow(QStringLiteral("beta"));
    EXPECT_EQ(LoadedJob(), QStringLiteral("beta"));
    EXPECT_EQ(SelectedRow(), QStringLiteral("beta"));
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Select and create jobs beta"));
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("beta")));
    Screenshot(QStringLiteral("loaded"));
}

TEST_F(JobListTest, AFolderWithoutJobFileIsOnlySelectedAfterYes)
{
    MakeJob(QStringLiteral("Alpha"));
    // Empty content and false leave a folder without a job file, which a click then handles as the
    // question below shows.
    MakeJob(QStringLiteral("Photos only"), QByteArray(), false);
    writeAll(WorkingFolder() + QStringLiteral("/Photos only/kept.jpg"), "jpeg");
    Start();
    ClickRow(QStringLiteral("Alpha"));
    ASSERT_EQ(LoadedJob(), QStringLiteral("Alpha"));

    // The folder in the question uses native separators and ends in a path delimiter.
    const QString question =
        QStringLiteral("Confirmation|No job exists in this folder. Should job in folder \"%1\" be created?")
            .arg(nPath::IncludeTrailingPathDelimiter(
                QDir::toNativeSeparators(WorkingFolder() + QStringLiteral("/Photos only"))));
    // While the question is open, the grid still selects Alpha: the selection moves only after the
    // answer.
    Script.Expect(question)
        .Do([this](TnDlgEx&) { EXPECT_EQ(SelectedRow(), QStringLiteral("Alpha")); })
        .Click(mrNo);
    // After No, nothing is created, and Alpha stays loaded and selected.
    ClickRow(QStringLiteral("Photos only"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(SelectedRow(), QStringLiteral("Alpha"));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Alpha"));
    EXPECT_FALSE(nFile::FileExists(JobFile(QStringLiteral("Photos only"))));

    Script.Expect(question).Click(mrYes);
    // After Yes, the job file is written with the new-job bytes next to the photo already there,
    // which keeps its content.
    ClickRow(QStringLiteral("Photos only"));
    EXPECT_EQ(readAll(JobFile(QStringLiteral("Photos only"))), NewJobBytes);
    EXPECT_EQ(readAll(WorkingFolder() + QStringLiteral("/Photos only/kept.jpg")), QByteArray("jpeg"));
    EXPECT_EQ(SelectedRow(), QStringLiteral("Photos only"));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Photos only"));
}

TEST_F(JobListTest, StatusPanelOfAJobWithMissingPhotos)
{
    // One template, shown as "1: Card", and a user name with markup characters, which the panel
    // lists as the literal text "<B>x".
    MakeJob(QStringLiteral("Ten"), JobBytes({"GpJobName=Spring 2024", "GpUserName=<B>x"}, {"Card.Tessora"}));
    QString csv = QStringLiteral("photo,photo_id,Firstname\r\n");
    for (int i = 0; i < 10; ++i)
        csv += QStringLiteral("p%1.jpg,%1,N%1\r\n").arg(i);
    // Ten rows, p0.jpg to p9.jpg, with photo_id 0 to 9.
    Write(WorkingFolder() + QStringLiteral("/Ten/Import/Metadata.csv"), csv.toLatin1());
    Start();
    {
        // A separate job object, used only to work out the file names the job gives imported
        // photos. The block ends its life before the row is clicked.
        TMatJob probe;
        probe.SetFileName(JobFile(QStringLiteral("Ten")));
        // Files are written for the first seven rows only, so the panel counts 10 in the job, 7
        // imported and 3 missing.
        for (int i = 0; i < 7; ++i)
            Write(probe.MakeImportFilename(QStringLiteral("p%1.jpg").arg(i), QString::number(i)), "jpeg");
    }
    ClickRow(QStringLiteral("Ten"));
    // The panel lines in order. "Internal name is set in import." appears because the job file
    // gives no internal name.
    EXPECT_EQ(JobInfoLines(),
              (QStringList{"Lodix jobname", "Ten", "Photos", "10 photo(s) in job.", "7 photo(s) imported.",
                           "3 photo(s) missing.", "Please import job to import missing photos.", "Templates",
                           "1: Card", "GotPhoto jobname", "Spring 2024", "GotPhoto internal jobname",
                           "Internal name is set in import.", "GotPhoto user name", "<B>x"}));
    EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO"));
    Screenshot(QStringLiteral("panel"));
}

TEST_F(JobListTest, ReloadShowsNewFoldersAndNoWorkingFolderDisablesNewJobs)
{
    MakeJob(QStringLiteral("Alpha"));
    Start();
    // Made after Start, so it appears only once the list is filled again from the menu action.
    MakeJob(QStringLiteral("Added outside"));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Alpha")});
    Find<QAction>(QStringLiteral("MenuItemGridJobListFill"))->trigger();
    EXPECT_EQ(Rows(), (QStringList{"Added outside", "Alpha"}));
    EXPECT_TRUE(Find<QPushButton>(QStringLiteral("ButtonJobNew"))->isEnabled());

    // With the working folder option emptied, a refill lists nothing and the new-job button is
    // disabled.
    gOpt->SetAsStrDefSection(OptFolderMain, QString());
    Find<QAction>(QStringLiteral("MenuItemGridJobListFill"))->trigger();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(Find<QPushButton>(QStringLiteral("ButtonJobNew"))->isEnabled());
    EXPECT_EQ(JobInfoLines(), (QStringList{"No jobs in list.", "Please create a new job."}));
}

TEST_F(JobListTest, AWorkingFolderThatCannotBeMadeIsReportedWithAnEmptyList)
{
    // A plain file where the working folder's parent should be, so the folder named in the options
    // cannot be made.
    Write(Documents() + QStringLiteral("/file"), "a file where a folder should be");
    Write(OptionsFile(), ("[Default]\r\nFolderMain=" +
                          QDir::toNativeSeparators(Documents() + QStringLiteral("/file/jobs")) + "\r\n")
                             .toUtf8());
    // Queued before Start, because the problem is reported while the window starts and reads its
    // options.
    Script.ExpectMatch(Pattern(QStringLiteral("Problem|The working folder cannot be used.<BR><BR>")))
        .Click(mrOk);
    Start();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(JobInfoLines(), (QStringList{"No jobs in list.", "Please create a new job."}));
}

TEST_F(JobListTest, JobNamesAreCleanedAndNeverOverwriteAJob)
{
    MakeJob(QStringLiteral("Existing"), "GpJobName=Keep me\r\nTmpCount=0\r\nEditCount=0\r\n");
    Start();
    const QByteArray existing = readAll(JobFile(QStringLiteral("Existing")));
    // A login token set before the refusals. It must survive them, as must the loaded job's saved
    // text.
    gGPApi->SetToken(QStringLiteral("kept"));
    const QString before = Job().SaveToString();
    // Blank names, dot names, device names in any case or with an extension, and a trailing dot
    // are all refused.
    for (const char* name : {"   ", ".", "..", "CON", "nul.txt", "Com1", "a."}) {
        // A blank name is shown as typed and any other name trimmed, so "   " stays three spaces
        // in the message.
        const QString shown = QString::fromLatin1(name).trimmed().isEmpty()
                                  ? QLatin1String(name)
                                  : QString::fromLatin1(name).trimmed();
        Script.Expect(QStringLiteral("Problem|\"%1\" cannot be used as a job name.").arg(shown)).Click(mrOk);
        EXPECT_FALSE(Main().NewJob(QLatin1String(name))) << name;
    }
    Script.Expect(QStringLiteral("Problem|A job named \"Existing\" already exists.")).Click(mrOk);
    // Names clash without regard to case: EXISTING is refused, and the message quotes the existing
    // folder's own spelling.
    EXPECT_FALSE(Main().NewJob(QStringLiteral("EXISTING")));
    // After every refusal, the existing job file, the folder list, the loaded job and the token
    // are unchanged.
    EXPECT_EQ(readAll(JobFile(QStringLiteral("Existing"))), existing);
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Existing"});
    EXPECT_EQ(Job().SaveToString(), before);
    EXPECT_EQ(gGPApi->Token(), QStringLiteral("kept"));

    // Through the screen: the cleaned name is what the confirmation shows and what is made.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Text(QStringLiteral(" My/Job "))
        .Click(mrOk);
    Script
        .Expect(
            QStringLiteral("Confirmation|The new job will be created in folder \"My_Job\"?<BR><BR>Continue?"))
        .Click(mrYes);
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(readAll(JobFile(QStringLiteral("My_Job"))), NewJobBytes);
    EXPECT_EQ(LoadedJob(), QStringLiteral("My_Job"));
    // A refused name is refused before the confirmation.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Text(QStringLiteral("my_job"))
        .Click(mrOk);
    Script.Expect(QStringLiteral("Problem|A job named \"My_Job\" already exists.")).Click(mrOk);
    // The question again, with the name as typed.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.Edit()->text(), QStringLiteral("my_job")); })
        .Click(mrCancel);
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(JobListTest, AJobFileThatCannotBeWrittenChangesNothing)
{
    MakeJob(QStringLiteral("Current"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("Current")));
    const QString before = Job().SaveToString();
    const QString disk = Main().JobDiskSnapshotStr();
    gGPApi->SetToken(QStringLiteral("kept"));
    {
        // While the limit object lives, NewJob fails. After the block, the new folder is gone, and
        // the loaded job, its disk snapshot, the token and the job file name are as before.
        TFileSizeLimit limit(8);
        EXPECT_FALSE(Main().NewJob(QStringLiteral("Big")));
    }
    EXPECT_FALSE(QFileInfo::exists(WorkingFolder() + QStringLiteral("/Big"))) << "the new folder stayed";
    EXPECT_EQ(Job().SaveToString(), before);
    EXPECT_EQ(Main().JobDiskSnapshotStr(), disk);
    EXPECT_EQ(gGPApi->Token(), QStringLiteral("kept"));
    EXPECT_EQ(Job().FileName(), QDir::toNativeSeparators(JobFile(QStringLiteral("Current"))));
}

TEST_F(JobListTest, AJobThatCannotBeLoadedLeavesTheLoadedOne)
{
    MakeJob(QStringLiteral("Alpha"), "Note=alpha\r\nTmpCount=0\r\nEditCount=0\r\n");
    MakeJob(QStringLiteral("Beta"));
    MakeJob(QStringLiteral("Folder file"), QByteArray(), false);
    // A directory made at the job file's path, so the folder looks like a job but its file cannot
    // be read.
    ASSERT_TRUE(QDir().mkpath(JobFile(QStringLiteral("Folder file"))));
    Start();
    ClickRow(QStringLiteral("Alpha"));
    ASSERT_EQ(LoadedJob(), QStringLiteral("Alpha"));
    const QString text = Job().SaveToString();
    const QString disk = Main().JobDiskSnapshotStr();
    const QString undo = Main().JobUndoSnapshotStr();
    // The address of the loaded job object, used below to show that failed loads keep the very
    // same object, not just equal content.
    TMatJob* object = &Job();

    // Deleted after the list was read.
    QFile::remove(JobFile(QStringLiteral("Beta")));
    Script.ExpectMatch(Pattern(QStringLiteral("Problem|Job \"Beta\" could not be loaded.<BR><BR>")))
        .Click(mrOk);
    EXPECT_FALSE(Main().LoadJob(QStringLiteral("Beta")));
    // A folder in the job file's place.
    Script.ExpectMatch(Pattern(QStringLiteral("Problem|Job \"Folder file\" could not be loaded.<BR><BR>")))
        .Click(mrOk);
    EXPECT_FALSE(Main().LoadJob(QStringLiteral("Folder file")));
    // Both failures leave the object, its text, the disk and undo snapshots and the loaded folder
    // as they were.
    EXPECT_EQ(&Job(), object);
    EXPECT_EQ(Job().SaveToString(), text);
    EXPECT_EQ(Main().JobDiskSnapshotStr(), disk);
    EXPECT_EQ(Main().JobUndoSnapshotStr(), undo);
    EXPECT_EQ(LoadedJob(), QStringLiteral("Alpha"));

#ifdef Q_OS_LINUX
    // Picked in the list, a job file that is there but cannot be read: the loaded job's row is
    // selected again.
    MakeJob(QStringLiteral("Gamma"), QByteArray(), false);
    // A link to /proc/self/mem is a file that exists but gives an error when read from its start.
    // This makes a job that is listed but cannot be loaded.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), JobFile(QStringLiteral("Gamma"))));
    // The list is filled again so that Gamma has a row to click.
    Find<QAction>(QStringLiteral("MenuItemGridJobListFill"))->trigger();
    Script.ExpectMatch(Pattern(QStringLiteral("Problem|Job \"Gamma\" could not be loaded.<BR><BR>")))
        .Click(mrOk);
    ClickRow(QStringLiteral("Gamma"));
    EXPECT_EQ(Script.Pending(), 0);
    // After the message, the selection returns to the row of the job that stays loaded.
    EXPECT_EQ(SelectedRow(), QStringLiteral("Alpha"));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Alpha"));
#endif
}

TEST_F(JobListTest, AFailedWriteIsTriedAgainBeforeAnotherJobIsOpenedOrMade)
{
    MakeJob(QStringLiteral("Alpha"));
    MakeJob(QStringLiteral("Beta"));
    Start();
    ClickRow(QStringLiteral("Alpha"));
    // An unsaved change in Alpha, so any step that leaves Alpha must write it first.
    Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("unsaved"));
    {
        // While the limit lives, that write fails, and each step that needs it is refused: the
        // round trip through the template screen, the click on Beta and the new job Gamma.
        TFileSizeLimit limit(8);
        Main().NextForm(TNextForm::Template);
        Main().NextForm(TNextForm::Job);
        ClickRow(QStringLiteral("Beta"));
        EXPECT_FALSE(Main().NewJob(QStringLiteral("Gamma")));
    }
    EXPECT_EQ(LoadedJob(), QStringLiteral("Alpha"));
    EXPECT_EQ(SelectedRow(), QStringLiteral("Alpha"));
    EXPECT_EQ(Job().JobData().GetValue(QStringLiteral("Note")), QStringLiteral("unsaved"));
    EXPECT_FALSE(QFileInfo::exists(WorkingFolder() + QStringLiteral("/Gamma")));
    // At least two plain messages reported the failed writes.
    EXPECT_GE(PlainMessages.Messages.size(), 2);

    // Once the write goes through, the other job opens.
    ClickRow(QStringLiteral("Beta"));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Beta"));
    EXPECT_TRUE(readAll(JobFile(QStringLiteral("Alpha"))).contains("Note=unsaved\r\n"));
}

TEST_F(JobListTest, AHiddenNameIsRefusedAndNothingIsWrittenOutsideAJobFolder)
{
    MakeJob(QStringLiteral("Alpha"));
    // Entries of the current directory, hidden ones too, so the end of the test can show nothing
    // was written there.
    const QStringList current =
        QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    Start();
    // No job loaded: the screens that write a job's files do not open.
    ASSERT_EQ(Menu(), QStringLiteral("J-----DO"));
    // No job is loaded yet, so each of the five screens that work on a job is refused and the job
    // screen stays current.
    for (TNextForm screen : {TNextForm::ImportGp, TNextForm::Template, TNextForm::Preview,
                             TNextForm::ExportGp, TNextForm::ExportLocal}) {
        Main().NextForm(screen);
        EXPECT_EQ(Main().CurrForm(), TNextForm::Job) << nRttiTools::EnumToStr(screen).toStdString();
    }
    // Trace must stay empty through these refused switches.
    EXPECT_TRUE(Trace.isEmpty()) << Trace.join(", ").toStdString();

    ClickRow(QStringLiteral("Alpha"));
    ASSERT_EQ(LoadedJob(), QStringLiteral("Alpha"));
    const QString refusal = QStringLiteral("Problem|\".hidden job\" cannot be used as a job name.");
    // Through the screen, the refusal comes before any confirmation and the name question opens
    // again; Cancel ends it. NewJob called directly is refused the same way.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Text(QStringLiteral(".hidden job"))
        .Click(mrOk);
    Script.Expect(refusal).Click(mrOk);
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")")).Click(mrCancel);
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(Script.Pending(), 0);
    Script.Expect(refusal).Click(mrOk);
    EXPECT_FALSE(Main().NewJob(QStringLiteral(".hidden job")));

    // The job that was loaded stays loaded, selected and usable.
    EXPECT_EQ(LoadedJob(), QStringLiteral("Alpha"));
    EXPECT_EQ(SelectedRow(), QStringLiteral("Alpha"));
    // The menu string of a loaded job without photos, the same as for the job made from an outside
    // folder below.
    EXPECT_EQ(Menu(), QStringLiteral("JIT---DO"));
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Alpha"});
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              current);
}

TEST_F(JobListTest, AFolderMadeOutsideBecomesTheJobInThatFolder)
{
    MakeJob(QStringLiteral("Alpha"));
    // A name with a comma and a space, plus an existing table in its Import folder, which becomes
    // the job's table once the job is made.
    MakeJob(QStringLiteral("Smith, School"), QByteArray(), false);
    Write(WorkingFolder() + QStringLiteral("/Smith, School/Import/Metadata.csv"),
          "photo,photo_id,Lastname\r\na.jpg,1,Smith\r\n");
    Start();
    ClickRow(QStringLiteral("Alpha"));
    Script
        .Expect(QStringLiteral(
                    "Confirmation|No job exists in this folder. Should job in folder \"%1\" be created?")
                    .arg(nPath::IncludeTrailingPathDelimiter(
                        QDir::toNativeSeparators(WorkingFolder() + QStringLiteral("/Smith, School")))))
        .Click(mrYes);
    ClickRow(QStringLiteral("Smith, School"));
    EXPECT_EQ(Script.Pending(), 0);
    // Settle(50) lets any queued handling of the click run, so a second question or a second
    // folder would show up in the checks below.
    Settle(50);
    // Made in that folder, with its files, and loaded: no second folder, no second question.
    EXPECT_EQ(readAll(JobFile(QStringLiteral("Smith, School"))), NewJobBytes);
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Alpha", "Smith, School"}));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Smith, School"));
    EXPECT_EQ(SelectedRow(), QStringLiteral("Smith, School"));
    EXPECT_EQ(Job().CsvList().GetValueStr(0, QStringLiteral("Lastname")), QStringLiteral("Smith"));
    EXPECT_EQ(Menu(), QStringLiteral("JIT---DO"));
    EXPECT_TRUE(JobInfoLines().contains(QStringLiteral("Smith, School")));

#ifndef Q_OS_WIN
    // A folder that can be there on this system but cannot be a job is said so once; nothing is
    // asked or made.
    MakeJob(QStringLiteral("CON"), QByteArray(), false);
    Find<QAction>(QStringLiteral("MenuItemGridJobListFill"))->trigger();
    Script.Expect(QStringLiteral("Problem|\"CON\" cannot be used as a job name.")).Click(mrOk);
    ClickRow(QStringLiteral("CON"));
    Settle(50);
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_FALSE(nFile::FileExists(JobFile(QStringLiteral("CON"))));
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Alpha", "CON", "Smith, School"}));
    EXPECT_EQ(LoadedJob(), QStringLiteral("Smith, School"));
#endif
}

TEST_F(JobListTest, ANameTooLongIsRefusedBeforeTheConfirmationAndAFolderThatCannotBeMadeSaysWhy)
{
    Start();
    // One byte more than the files named after the job leave room for.
    const QString over(232, QLatin1Char('x'));
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Text(over)
        .Click(mrOk);
#ifdef Q_OS_WIN
    Script
        .Expect(QStringLiteral("Problem|The job name is too long: it has 232 characters, a job name can have "
                               "at most 231, so that the files named after the job fit."))
        .Click(mrOk);
#else
    Script
        .Expect(QStringLiteral("Problem|The job name is too long: it has 232 bytes of UTF-8, a job name can "
                               "have at most 231, so that the files named after the job fit."))
        .Click(mrOk);
#endif
    // After the refusal the name question opens again, and Cancel ends without creating a folder.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")")).Click(mrCancel);
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_TRUE(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // A file where the folder would be: today's message, and the system's reason below it.
    writeAll(WorkingFolder() + QStringLiteral("/Blocked"), "a file");
    const QString failed = QStringLiteral("Problem|The job folder \"%1\" could not be created.<BR><BR>")
                               .arg(QDir::toNativeSeparators(WorkingFolder() + QStringLiteral("/Blocked")));
#ifdef Q_OS_LINUX
    // On Linux the system's reason is the text for a path component that is not a directory.
    // Elsewhere only the start of the message is checked.
    Script.Expect(failed + QStringLiteral("Not a directory")).Click(mrOk);
#else
    Script.ExpectMatch(Pattern(failed)).Click(mrOk);
#endif
    EXPECT_FALSE(Main().NewJob(QStringLiteral("Blocked")));
    EXPECT_EQ(Script.Pending(), 0);
    // The failed creation leaves no job loaded and the menu as it is without one.
    EXPECT_TRUE(Job().FileName().isEmpty());
    EXPECT_EQ(Menu(), QStringLiteral("J-----DO"));

    // At the limit the job is made.
    const QString limit(231, QLatin1Char('x'));
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Text(limit)
        .Click(mrOk);
    Script
        .Expect(QStringLiteral("Confirmation|The new job will be created in folder \"%1\"?<BR><BR>Continue?")
                    .arg(limit))
        .Click(mrYes);
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(readAll(JobFile(limit)), NewJobBytes);
    EXPECT_EQ(LoadedJob(), limit);
}

TEST_F(JobListTest, ARefusedNameComesBackInTheQuestionToBeChanged)
{
    using D = DialogDriver;
    Start();
    // The question's edit already holds today's date and a space, "yyyy-mm-dd ", so typed text is
    // added after it. 11 characters plus 300 give the 311 bytes named in the refusal.
    const QString today = nStr::DateTimeToStr(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd "));
    const QString tooLong = today + QString(300, QLatin1Char('x'));
    writeAll(WorkingFolder() + QStringLiteral("/Blocked"), "a file");
    // Returns the edit's text and checks that the edit has keyboard focus, so typing goes into it.
    const auto editText = [](QDialog& AWindow) {
        auto* edit = D::Child<QLineEdit>(AWindow, "Edit");
        EXPECT_EQ(D::Focus(), edit);
        return edit ? edit->text() : QString();
    };
    // Each Then handles the next dialog that opens, in order, and the transcript records each
    // dialog's text with the result it closed with.
    DialogDriver dialogs;
    // 300 characters typed after today's date: refused.
    dialogs.Then([](QDialog&) {
        D::Type(QString(300, QLatin1Char('x')));
        D::Press(Qt::Key_Return);
    });
    // Return closes the too-long refusal.
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
    // Back with all of them; the user shortens the name to one whose folder cannot be made.
    dialogs.Then([&](QDialog& AWindow) {
        EXPECT_EQ(editText(AWindow), tooLong);
        // Select all, so that the typed name replaces the 311 characters.
        D::Press(Qt::Key_A, Qt::ControlModifier);
        D::Type(QStringLiteral("Blocked"));
        D::Press(Qt::Key_Return);
    });
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); }); // the confirmation
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); }); // cannot be created
    // Back again; Cancel ends.
    dialogs.Then([&](QDialog& AWindow) {
        EXPECT_EQ(editText(AWindow), QStringLiteral("Blocked"));
        D::Press(Qt::Key_Escape);
    });
    Click(QStringLiteral("ButtonJobNew"));

    const QString question = QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")");
    const QStringList transcript = dialogs.Transcript();
    // Six dialogs in all. The number after "->" is the result each one closed with, and it is the
    // same for each name question closed with Return.
    ASSERT_EQ(transcript.size(), 6) << transcript.join('\n').toStdString();
    EXPECT_EQ(transcript[0], question + QStringLiteral(" -> 1"));
    EXPECT_TRUE(transcript[1].startsWith(QStringLiteral("Problem|The job name is too long: it has 311 bytes")));
    EXPECT_EQ(transcript[2], question + QStringLiteral(" -> 1"));
    EXPECT_EQ(transcript[3],
              QStringLiteral(
                  "Confirmation|The new job will be created in folder \"Blocked\"?<BR><BR>Continue? -> 6"));
    EXPECT_TRUE(transcript[4].startsWith(QStringLiteral("Problem|The job folder \"")));
    EXPECT_EQ(transcript[5], question + QStringLiteral(" -> 2"));
    // Nothing was made and no job is loaded.
    EXPECT_TRUE(Job().FileName().isEmpty());
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(JobListTest, RowsWithOpenQuotesAreNamedEachTimeTheJobIsLoaded)
{
    MakeJob(QStringLiteral("Alpha"));
    MakeJob(QStringLiteral("Quotes"));
    const QString csv = WorkingFolder() + QStringLiteral("/Quotes/Import/Metadata.csv");
    const QByteArray bytes = "photo,photo_id,Lastname\r\na.jpg,1,Doe\r\nb.jpg,2,\"Roe\r\nc.jpg,3,Poe\r\n"
                             "d.jpg,4,\"Lo, \"\"Al\r\n";
    Write(csv, bytes);
    Start();
    const QString message = QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: lines 3, 5."
                                           "<BR><BR>Their fields may be shifted. Please correct the file.")
                                .arg(QDir::toNativeSeparators(csv));
    // The message comes after the job is loaded: the load goes on despite those rows.
    Script.Expect(message)
        .Do([this](TnDlgEx&) { EXPECT_EQ(LoadedJob(), QStringLiteral("Quotes")); })
        .Click(mrOk);
    ClickRow(QStringLiteral("Quotes"));
    EXPECT_EQ(Script.Pending(), 0);
    // Leaving the job and opening it again shows the message again, once each time it is loaded.
    ClickRow(QStringLiteral("Alpha"));
    Script.Expect(message).Click(mrOk);
    ClickRow(QStringLiteral("Quotes"));
    EXPECT_EQ(Script.Pending(), 0);

    // The rows are read as they always were, and the file is not mended behind the operator's back.
    EXPECT_EQ(LoadedJob(), QStringLiteral("Quotes"));
    // Four data rows, since an open quote runs only to the end of its line. Row 3 therefore reads
    // Lo, "Al, with the comma and the doubled quote kept.
    EXPECT_EQ(Job().CsvList().Count(), 4);
    EXPECT_EQ(Job().CsvList().GetValueStr(3, QStringLiteral("Lastname")), QStringLiteral("Lo, \"Al"));
    // The file on disk still holds the bytes as written.
    EXPECT_EQ(readAll(csv), bytes);
}
