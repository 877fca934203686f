// The main window in the real host window: the first job, the side menu, screen switches with
// their order, saving when a screen is left, discarding, and long runs under the processing guard.
#include "ShellFixture.h"

#include "App.Application.h"
#include "Form.Debug.h"
#include "Form.DocEdit.h"
#include "Form.Job.h"
#include "GP_API.h"
#include "Obj.DocItem.h"
#include "Obj.DocTree.h"
#include "Sys.Errors.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nDlg.h"

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

const QByteArray NewJobBytes =
    "OverwriteExisting=True\r\nSkipIfImageMissing=False\r\nTmpCount=0\r\nEditCount=0\r\n";

} // namespace

TEST_F(ShellTest, FlowACreatesTheFirstJob)
{
    // The date text is taken before the window starts, so it can be compared with the name the
    // new-job dialog fills in. The format string ends in a space, so the expected text ends in one
    // too.
    const QString today = nStr::DateTimeToStr(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd "));
    Start();
    // The script presenter records every dialog it answers, so an empty transcript means no dialog
    // came up at start.
    EXPECT_TRUE(Script.Transcript().isEmpty()) << "a message at start without parameter";
    EXPECT_EQ(JobInfoLines(), (QStringList{"No jobs in list.", "Please create a new job."}));
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Select and create jobs"));
    // Each of the eight characters stands for one side-menu action. An enabled action shows its
    // letter and a disabled one shows '-'. The guard check below turns all eight to '-', and
    // removing the Preview factory turns only the fourth one off.
    EXPECT_EQ(Menu(), QStringLiteral("J-----DO"));
    Screenshot(QStringLiteral("1_start"));

    gGPApi->SetToken(QStringLiteral("token-of-the-last-job"));
    // Expectations are queued before the click because both dialogs are modal. The script answers
    // them in the order they were queued, and each one matches on "caption|text". Do runs against
    // the open dialog before the name is typed and OK is pressed.
    Script.Expect(QStringLiteral("New job|Enter job name (e.g. \"2022-08-12 ABC School\")"))
        .Do([&](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.Edit()->text(), today); })
        .Text(QStringLiteral("2022-08-12 ABC School"))
        .Click(mrOk);
    // The second dialog names the folder built from the typed job name, and answering Yes lets the
    // job be created.
    Script
        .Expect(QStringLiteral(
            "Confirmation|The new job will be created in folder \"2022-08-12 ABC School\"?<BR><BR>Continue?"))
        .Do([this](TnDlgEx& ADlg) { Screenshot(QStringLiteral("2_confirm"), ADlg.LayoutMain()); })
        .Click(mrYes);
    Click(QStringLiteral("ButtonJobNew"));

    // The new job file must match NewJobBytes byte for byte, including its CRLF line ends.
    EXPECT_EQ(readAll(JobFile(QStringLiteral("2022-08-12 ABC School"))), NewJobBytes);
    // FileName holds native separators, so the fixture's path is converted before the comparison.
    EXPECT_EQ(Job().FileName(), QDir::toNativeSeparators(JobFile(QStringLiteral("2022-08-12 ABC School"))));
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Select and create jobs 2022-08-12 ABC School"));
    EXPECT_EQ(
        JobInfoLines(),
        (QStringList{"Lodix jobname", "2022-08-12 ABC School", "Photos", "No photos in job.",
                     "Please import job to import photos.", "Templates", "No templates selected.",
                     "Please select at least one template.", "GotPhoto jobname", "Job name is set in import.",
                     "GotPhoto internal jobname", "Internal name is set in import.", "GotPhoto user name",
                     "User name is set in import."}));
    EXPECT_TRUE(gGPApi->Token().isEmpty());
    auto* grid = Find<QTableWidget>(QStringLiteral("GridJobs"));
    // The new job is the only row in the list, and it is selected.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->item(0, 0)->isSelected());
    EXPECT_EQ(Menu(), QStringLiteral("JIT---DO"));
    Screenshot(QStringLiteral("3_created"));
}

TEST_F(ShellTest, SwitchesLeaveAndEnterScreensInTheirOrder)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    // The job-list screen is kept so each switch can prove it is never rebuilt.
    TFormScreen* jobForm = Main().Screen(TNextForm::Job);
    QStringList captions;
    OnStubPrepare = [&](TStubScreen&) { captions << CaptionPlain(); };

    struct TRow
    {
        TNextForm Target;
        QStringList Trace;
    };
    // Trace is cleared before each switch, so each row lists only what that one switch does.
    // Leaving a screen unprepares it, frees the panel and then frees the screen. Entering one
    // creates the panel first, then the screen, then prepares it. Leaving Template logs only "free
    // Template". Going from Debug to Job logs nothing, because neither screen is made or freed.
    const TRow rows[] = {
        {TNextForm::Template, {"create Template", "prepare Template", "update Template"}},
        {TNextForm::Preview, {"free Template", "create Preview", "prepare Preview", "update Preview"}},
        // The connection panel is made and prepared before the screen that shows it.
        {TNextForm::ImportGp,
         {"unprepare Preview", "free Preview", "create panel", "create ImportGp", "prepare ImportGp panel"}},
        {TNextForm::ExportGp,
         {"unprepare ImportGp", "free panel", "free ImportGp", "create panel", "create ExportGp",
          "prepare ExportGp gp panel"}},
        // Both exports are one form class, prepared with their flag.
        {TNextForm::ExportLocal,
         {"unprepare ExportGp", "free panel", "free ExportGp", "create panel", "create ExportGp",
          "prepare ExportGp local panel"}},
        {TNextForm::Debug, {"unprepare ExportGp", "free panel", "free ExportGp"}},
        {TNextForm::Job, {}},
        {TNextForm::Template, {"create Template", "prepare Template", "update Template"}},
        {TNextForm::NoAction, {"free Template"}},
    };
    // This stays null until Debug is first made; after that the same pointer must come back on
    // every later switch.
    TFormScreen* debugForm = nullptr;
    for (const TRow& row : rows) {
        Trace.clear();
        Main().NextForm(row.Target);
        // The enum name labels each failure with the row that caused it.
        const std::string name = nRttiTools::EnumToStr(row.Target).toStdString();
        EXPECT_EQ(Trace, row.Trace) << name;
        EXPECT_EQ(Main().CurrForm(), row.Target);
        if (row.Target == TNextForm::Debug) debugForm = Main().Screen(TNextForm::Debug);
        // The job list and the debug screen stay once made; the others go when left.
        EXPECT_EQ(Main().Screen(TNextForm::Job), jobForm) << name;
        EXPECT_EQ(Main().Screen(TNextForm::Debug), debugForm) << name;
        const bool panelScreen = row.Target == TNextForm::ImportGp || row.Target == TNextForm::ExportGp ||
                                 row.Target == TNextForm::ExportLocal;
        // The connection panel exists only while one of the three panel screens is current.
        EXPECT_EQ(Main().FormGpApi() != nullptr, panelScreen) << name;
        // Exactly the current screen is embedded.
        auto* parent = Find<QWidget>(QStringLiteral("LayoutFormParent"));
        // Only direct children whose names start with "LayoutForm" are counted. The result is one
        // for every target except NoAction, which embeds nothing.
        int embedded = 0;
        for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->objectName().startsWith(QLatin1String("LayoutForm"))) ++embedded;
        EXPECT_EQ(embedded, row.Target == TNextForm::NoAction ? 0 : 1) << name;
        if (row.Target == TNextForm::ImportGp) Screenshot(QStringLiteral("import_with_panel"));
    }
    // The non-empty check keeps the loop below from passing without checking anything.
    ASSERT_FALSE(captions.isEmpty());
    for (const QString& caption : captions)
        EXPECT_EQ(caption, QStringLiteral("Preparing view, please wait..."));
}

TEST_F(ShellTest, TheCurrentScreensActionAgainDoesNothing)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    Main().NextForm(TNextForm::Template);
    const QString caption = CaptionPlain();
    EXPECT_EQ(caption, QStringLiteral("Template screen J"));
    // The job is changed after the switch, so any save caused by the repeated click would show in
    // the file.
    Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("changed"));
    Trace.clear();
    Click(QStringLiteral("ButtonTemplate"));
    EXPECT_TRUE(Trace.isEmpty());
    EXPECT_EQ(CaptionPlain(), caption);
    // The file still lacks Note=changed, which shows that clicking the current screen's action did
    // not save. The failure text names what went wrong.
    EXPECT_EQ(readAll(JobFile(QStringLiteral("J"))), QByteArray("TmpCount=0\r\nEditCount=0\r\n")) << "saved";
}

TEST_F(ShellTest, SideMenuFollowsTheJobOnEveryScreen)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    const QString loadedFile = Job().FileName();
    for (TNextForm screen : {TNextForm::Job, TNextForm::ImportGp, TNextForm::Template, TNextForm::Preview,
                             TNextForm::ExportGp, TNextForm::ExportLocal, TNextForm::Debug}) {
        Main().NextForm(screen);
        const std::string name = nRttiTools::EnumToStr(screen).toStdString();
        // Clearing both lists and the file name puts the job into its not-loaded state on the
        // current screen. Only J, D and O remain on.
        Job().TmpList().Clear();
        Job().CsvList().Clear();
        Job().SetFileName(QString());
        Main().UpdateGUI(QString());
        EXPECT_EQ(Menu(), QStringLiteral("J-----DO")) << name << ": not loaded";
        Job().SetFileName(loadedFile);
        Main().UpdateGUI(QString());
        EXPECT_EQ(Menu(), QStringLiteral("JIT---DO")) << name << ": loaded";
        Job().TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true);
        Main().UpdateGUI(QString());
        EXPECT_EQ(Menu(), QStringLiteral("JIT---DO")) << name << ": templates without rows";
        Job().CsvList().SetHeader(QStringLiteral("photo"));
        Job().CsvList().Add(QStringLiteral("a.jpg"));
        Main().UpdateGUI(QString());
        EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO")) << name << ": ready";
        {
            TFormMain::TProcessingGuard guard(Main());
            EXPECT_EQ(Menu(), QStringLiteral("--------")) << name << ": guard held";
        }
        EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO")) << name << ": guard let go";
        // The job is the same on every screen; nothing is to be saved between them.
        Main().SaveJobDiskSnapshot();
    }
    // A screen the program has no form for keeps its action off.
    const TScreenFactory preview = TScreenFactories::Set(TNextForm::Preview, {});
    Main().UpdateGUI(QString());
    EXPECT_EQ(Menu(), QStringLiteral("JIT-LGDO"));
    TScreenFactories::Set(TNextForm::Preview, preview);
}

TEST_F(ShellTest, LeavingWritesTheJobFileOnlyWhenItChanged)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    const QString file = JobFile(QStringLiteral("J"));
    // Bytes changed behind the program's back show whether it wrote.
    const QByteArray foreign = "Foreign=1\r\nTmpCount=0\r\nEditCount=0\r\n";
    // Foreign bytes are written straight into the job file. If they are still there after a
    // switch, the program did not write.
    writeAll(file, foreign);
    Main().NextForm(TNextForm::Template);
    EXPECT_EQ(readAll(file), foreign) << "an unchanged job was written";

    Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("one"));
    Main().NextForm(TNextForm::Preview);
    // The written file holds the changed value followed by the two counters.
    const QByteArray written = "Note=one\r\nTmpCount=0\r\nEditCount=0\r\n";
    EXPECT_EQ(readAll(file), written);
    // No further change is made after the last save, so the next leave must not write again.
    writeAll(file, foreign);
    Main().NextForm(TNextForm::Job);
    EXPECT_EQ(readAll(file), foreign) << "written a second time";

    // A failed write is tried again on the next leave.
    Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("two"));
    {
        // While this limit object lives, writing the job file fails. It is scoped to this one
        // switch.
        TFileSizeLimit limit(8);
        Main().NextForm(TNextForm::Template);
    }
    // The failed save left the foreign bytes untouched rather than a cut-off file.
    EXPECT_EQ(readAll(file), foreign) << "the old file was not kept whole";
    // The failure is reported as a plain message beginning with the job class's error prefix.
    ASSERT_FALSE(PlainMessages.Messages.isEmpty());
    EXPECT_TRUE(PlainMessages.Messages.last().startsWith(QLatin1String("Error in TMatJob")))
        << PlainMessages.Messages.last().toStdString();
    // The change that failed to save is still pending, so leaving without the limit writes
    // Note=two.
    Main().NextForm(TNextForm::Preview);
    EXPECT_EQ(readAll(file), QByteArray("Note=two\r\nTmpCount=0\r\nEditCount=0\r\n"));
}

TEST_F(ShellTest, CloseWhoseSaveFailsTwiceAsksAndNoKeepsTheProgramOpen)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    Main().NextForm(TNextForm::Template);
    const QString file = JobFile(QStringLiteral("J"));
    const QByteArray old = readAll(file);
    Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("unsaved"));
    const QString question = QStringLiteral(
        "Confirmation|The job file could not be saved.<BR><BR>Close anyway and lose the changes?");
    {
        TFileSizeLimit limit(8);
        Main().NextForm(TNextForm::Preview);
        Script.Expect(question).Click(mrNo);
        Host().close();
    }
    EXPECT_TRUE(Host().isVisible());
    EXPECT_EQ(Main().CurrForm(), TNextForm::Preview) << "the screen was left";
    Screenshot(QStringLiteral("still_open"));
    {
        TFileSizeLimit limit(8);
        // Yes closes even though the save fails again. The file keeps its old bytes, and closing
        // still leaves Preview.
        Script.Expect(question).Click(mrYes);
        Host().close();
    }
    EXPECT_FALSE(Host().isVisible());
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(Trace.mid(Trace.size() - 2), (QStringList{"unprepare Preview", "free Preview"}));
}

TEST_F(ShellTest, DiscardRestoresTheEntryTextButNotTheTable)
{
    // The job starts with Note=entry and one template. Table rows are added after loading, so they
    // are not in the loaded file.
    MakeJob(QStringLiteral("J"), JobBytes({"Note=entry"}, {"A.Tessora"}));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    Job().CsvList().SetHeader(QStringLiteral("photo,Firstname"));
    Job().CsvList().Add(QStringLiteral("a.jpg,Anna"));
    Main().NextForm(TNextForm::Template);
    // This string is the job's state when Template was entered. Discarding must bring it back.
    const QString entry = Job().SaveToString();
    // Each call adds a second template, changes Note and changes one table cell.
    auto change = [&](const QString& AFirstname) {
        Job().TmpList().AddTemplate(QStringLiteral("B.Tessora"), true);
        Job().JobData().SetValue(QStringLiteral("Note"), QStringLiteral("changed"));
        Job().CsvList().SetValueStr(0, QStringLiteral("Firstname"), AFirstname);
    };

    change(QStringLiteral("Berta"));
    const QString changed = Job().SaveToString();
    const QString discard = QStringLiteral("Confirmation|Do you really want to discard changes?");
    // Three refusals are queued in order: the "Don't discard" button, Escape, and closing the
    // window. Each one must return false and leave the job as changed.
    Script.Expect(discard).Click(QStringLiteral("Don't discard"));
    Script.Expect(discard).Escape();
    Script.Expect(discard).CloseWindow();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Main().DiscardChanges(true));
        EXPECT_EQ(Job().SaveToString(), changed);
    }
    Script.Expect(discard).Click(QStringLiteral("Discard"));
    EXPECT_TRUE(Main().DiscardChanges(true));
    // The string equals the entry text even though Firstname stays Berta, which shows SaveToString
    // does not cover the table.
    EXPECT_EQ(Job().SaveToString(), entry);
    ASSERT_EQ(Job().TmpList().Count(), 1);
    EXPECT_EQ(Job().TmpList().GetFilenameWithRelPath(0), QStringLiteral("A.Tessora"));
    EXPECT_EQ(Job().JobData().GetValue(QStringLiteral("Note")), QStringLiteral("entry"));
    EXPECT_EQ(Job().CsvList().GetValueStr(0, QStringLiteral("Firstname")), QStringLiteral("Berta"))
        << "the participant table is not part of the snapshot";
    // Without the question it discards at once.
    change(QStringLiteral("Carl"));
    // No dialog is queued, so passing false must discard without asking.
    EXPECT_TRUE(Main().DiscardChanges(false));
    EXPECT_EQ(Job().SaveToString(), entry);
}

TEST_F(ShellTest, TheScreensTitleStaysWhileARunHoldsTheGuard)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    Main().NextForm(TNextForm::ExportGp);
    // Screens in this fixture are stubs, so the cast gives access to the run hook.
    auto* stub = dynamic_cast<TStubScreen*>(Main().Screen(TNextForm::ExportGp));
    ASSERT_NE(stub, nullptr);
    // The stub's own UpdateGUI sets the title that must survive the run.
    stub->UpdateGUI();
    ASSERT_EQ(CaptionPlain(), QStringLiteral("ExportGp screen J"));
    QString during;
    // The hook reads the title while the run is in progress, while the guard is held.
    stub->OnRun = [&] { during = CaptionPlain(); };
    Click(QStringLiteral("ButtonStart"));
    EXPECT_EQ(during, QStringLiteral("ExportGp screen J")) << "the guard blanked the title during the run";
    EXPECT_EQ(CaptionPlain(), QStringLiteral("ExportGp screen J"));
}

TEST_F(ShellTest, ARunHoldsTheGuardAndGivesItBackWhenItThrows)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    // With a template, a header and a row, all eight actions are on before the run.
    Job().TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true);
    Job().CsvList().SetHeader(QStringLiteral("photo"));
    Job().CsvList().Add(QStringLiteral("a.jpg"));
    Main().NextForm(TNextForm::ExportGp);
    Main().UpdateGUI(QString());
    auto* stub = dynamic_cast<TStubScreen*>(Main().Screen(TNextForm::ExportGp));
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO"));

    bool ran = false;
    stub->OnRun = [&] {
        ran = true;
        gGPApi->OnProgress = [](TObject*, double) {};
        gGPApi->OnMessage = [](TObject*, const QString&) {};
        EXPECT_EQ(Menu(), QStringLiteral("--------"));
        Screenshot(QStringLiteral("run"));
        Host().close();
        EXPECT_TRUE(Host().isVisible());
        Job().JobData().SetValue(QStringLiteral("Uploaded"), QStringLiteral("3"));
        throw EInOutError(QStringLiteral("The upload broke off."));
    };
    Script
        .Expect(QStringLiteral(
            "Information|Closing of application is possible after current process has finished."))
        .Click(mrOk);
    Script.Expect(QStringLiteral("Error|The upload broke off.")).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_TRUE(ran);
    // After the exception the guard has been given back, so closing is allowed again.
    EXPECT_TRUE(Main().AllowClose());
    EXPECT_EQ(Menu(), QStringLiteral("JITPLGDO"));
    EXPECT_FALSE(gGPApi->OnProgress);
    EXPECT_FALSE(gGPApi->OnMessage);
    EXPECT_EQ(CaptionPlain(), QStringLiteral("ExportGp screen J")) << "the screen did not refresh";

    // A later close leaves the screen, saves and closes.
    Trace.clear();
    // This close leaves ExportGp, frees its panel and screen, and writes the change made inside
    // the failed run.
    Host().close();
    EXPECT_FALSE(Host().isVisible());
    EXPECT_EQ(Trace, (QStringList{"unprepare ExportGp", "free panel", "free ExportGp"}));
    EXPECT_TRUE(readAll(JobFile(QStringLiteral("J"))).contains("Uploaded=3\r\n"));
}

TEST_F(ShellTest, ASwitchOrCloseAskedDuringASwitchRunsAfterItTheLatestWinning)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    bool asked = false;
    // The hook runs once, during Template's prepare, and asks for two more switches from inside
    // it. Only the later request, ExportLocal, is carried out once Template is up. Preview is
    // never created.
    OnStubPrepare = [&](TStubScreen& AStub) {
        if (asked || AStub.Name() != QLatin1String("Template")) return;
        asked = true;
        Main().NextForm(TNextForm::Preview);
        Main().NextForm(TNextForm::ExportLocal);
    };
    Trace.clear();
    Main().NextForm(TNextForm::Template);
    EXPECT_EQ(Trace, (QStringList{"create Template", "prepare Template", "update Template", "free Template",
                                  "create panel", "create ExportGp", "prepare ExportGp local panel"}));
    EXPECT_EQ(Main().CurrForm(), TNextForm::ExportLocal);

    // A close asked while the next switch builds its screen waits for it, then closes.
    OnStubPrepare = [&](TStubScreen&) {
        Host().close();
        EXPECT_TRUE(Host().isVisible());
    };
    Main().NextForm(TNextForm::Template);
    EXPECT_EQ(Main().CurrForm(), TNextForm::Template);
    // WaitUntil lets the event loop run the deferred close. Closing then leaves the current
    // screen, which makes it NoAction.
    EXPECT_TRUE(WaitUntil([&] { return !Host().isVisible(); }));
    EXPECT_EQ(Main().CurrForm(), TNextForm::NoAction);
}

TEST_F(ShellTest, ATimedSwitchWaitsForTheEventLoop)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    // The timed switch returns without changing screens. The change happens only once the event
    // loop runs.
    Main().TimedNextForm(TNextForm::Template);
    EXPECT_EQ(Main().CurrForm(), TNextForm::Job);
    EXPECT_TRUE(WaitUntil([&] { return Main().CurrForm() == TNextForm::Template; }));
}

TEST_F(ShellTest, TheDebugScreenIsKeptWithTheJobAndEmptyGrids)
{
    // No job is loaded, so the debug grids are shown empty.
    Start();
    Main().NextForm(TNextForm::Debug);
    auto* debug = dynamic_cast<TFormDebug*>(Main().Screen(TNextForm::Debug));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->MatJob(), &Job());
    // Each grid shows no rows and one column. That column's width is the grid's width minus 20.
    for (const char* name : {"GridCsv", "GridGroup", "GridIndiv", "GridPhoto"}) {
        auto* grid = Find<QTableView>(QLatin1String(name));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->model()->rowCount(), 0) << name;
        EXPECT_EQ(grid->model()->columnCount(), 1) << name;
        EXPECT_EQ(grid->columnWidth(0), grid->width() - 20) << name;
    }
    Screenshot(QStringLiteral("debug"));
    // Leaving Debug and coming back returns the same object, so the screen is kept rather than
    // rebuilt.
    Main().NextForm(TNextForm::Job);
    Main().NextForm(TNextForm::Debug);
    EXPECT_EQ(Main().Screen(TNextForm::Debug), debug);
}

// The shared helper under the real window presenter: a close check that throws is reported and
// nothing crashes.
TEST_F(ShellTest, AThrowingCloseCheckUnderTheWindowPresenterIsReported)
{
    Start();
    TnDlgPresenter* script = SetDlgPresenter(nullptr);
    QStringList seen;
    QTimer clicker;
    // Every 20 ms the timer looks for a visible modal dialog. It records "title|label texts" and
    // presses its OK button, which answers both the question and the error report.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        seen << window->windowTitle() + QLatin1Char('|') + texts.join(QLatin1Char(' '));
        if (auto* ok = window->findChild<QPushButton*>(QStringLiteral("ButtonOK"))) ok->click();
    });
    clicker.start(20);
    // The close check throws when OK is pressed. The exception is shown in an Error window and
    // Guarded returns false.
    const bool done = Guarded([] {
        gDlg->MsgOKCancel(QStringLiteral("Designer|Close now?"))
            .AllowClose(
                [](TnDlgEx&) -> bool { throw EFileError(QStringLiteral("The layout could not be saved.")); })
            .Show();
    });
    clicker.stop();
    SetDlgPresenter(script);
    EXPECT_FALSE(done);
    EXPECT_EQ(seen, (QStringList{"Designer|Close now?", "Error|The layout could not be saved."}));
    // No modal window is left open after the error has been answered.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The shared helper still works.
    Script.Expect(QStringLiteral("Next|Fine")).Enter();
    EXPECT_TRUE(gDlg->MsgOK(QStringLiteral("Next|Fine")).Show());
}

TEST_F(ShellTest, TheApplicationsLastNetShowsWhatAHandlerLetEscape)
{
    Start();
    Script.Expect(QStringLiteral("Error|Invalid number \"x\"")).Click(mrOk);
    // An exception inside the handler is shown as an Error dialog and makes NotifyGuarded return
    // false. A handler that returns normally passes its result through.
    const bool delivered = TApplication::NotifyGuarded(
        []() -> bool { throw EConvertError(QStringLiteral("Invalid number \"x\"")); });
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(TApplication::NotifyGuarded([] { return true; }));
    Script.Expect(QStringLiteral("Error|std failure")).Click(mrOk);
    // A standard exception is reported with the text from its what().
    EXPECT_FALSE(Guarded([] { throw std::runtime_error("std failure"); }));
}

TEST_F(ShellTest, TheDesignerIsMadeOnceAndAsksBeforeClosingWithChanges)
{
    Start();
    TDocTree* doc = nullptr;
    // A document settings dialog comes first on the first opening. It is not queued again below,
    // so it is not shown a second time.
    Script.Expect(QStringLiteral("Document settings|")).Click(mrOk);
    Script.Expect(QStringLiteral("Pramolith|"))
        .Do([&](TnDlgEx& ADlg) {
            doc = Main().DesignerDocTree();
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(ADlg.EmbedControl(), Main().FormDocEdit()->LayoutDocEdit());
            EXPECT_TRUE(ADlg.IsResizable());
            EXPECT_EQ(ADlg.SizeToMainFormPercentW(), 100);
            EXPECT_EQ(ADlg.SizeToMainFormPercentH(), 100);
            // The designer's document comes with 32 placeholders, among them "Access Code".
            EXPECT_EQ(doc->PlaceHolderList().Count(), 32);
            EXPECT_TRUE(doc->PlaceHolderList().IndexOf(QStringLiteral("Access Code")) >= 0);
            const TDocItem* page = doc->DocItems(doc->Page());
            ASSERT_NE(page, nullptr);
            ASSERT_GT(page->DPI, 0);
            // The page size is checked in inches, taken as SizeX and SizeY divided by DPI, within
            // 0.005.
            EXPECT_NEAR(page->SizeX / page->DPI, 3.3700788, 0.005);
            EXPECT_NEAR(page->SizeY / page->DPI, 2.125197, 0.005);
            // A fresh document has no undo steps, so closing it asks nothing.
            EXPECT_FALSE(doc->CanUndo());
            Screenshot(QStringLiteral("designer"), ADlg.LayoutMain());
        })
        .Click(mrClose);
    Click(QStringLiteral("ButtonDesigner"));
    // Zero pending means every queued expectation was used.
    EXPECT_EQ(Script.Pending(), 0);

    // The second opening shows the same document; with changes the close asks, and only
    // "Don't close" keeps the designer open.
    const QString question =
        QStringLiteral("Confirmation|Changes are not saved. <BR><BR>Do you really want to discard "
                       "changes and close the designer now?");
    bool stillOpen = false;
    // The chained steps act on the same dialog in order. The first Do makes a change and records
    // an undo step, so each close asks the question. "Don't close" keeps the designer open, which
    // the second Do sees through its embedded control. "Discard changes" then lets it close.
    Script.Expect(QStringLiteral("Pramolith|"))
        .Do([&](TnDlgEx&) {
            EXPECT_EQ(Main().DesignerDocTree(), doc);
            doc->DocItems(doc->Page())->Caption = QStringLiteral("Changed page");
            doc->AddUndoSnapshot();
            ASSERT_TRUE(doc->CanUndo());
        })
        .Click(mrClose)
        .Do([&](TnDlgEx& ADlg) { stillOpen = ADlg.EmbedControl() != nullptr; })
        .Click(mrClose);
    Script.Expect(question).Click(QStringLiteral("Don't close"));
    Script.Expect(question).Click(QStringLiteral("Discard changes"));
    Action(TMainAction::ActionDesigner)->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Script.Pending(), 0);
    // Discarding closes the designer but does not roll back the document, which stays the same
    // object on each opening.
    EXPECT_EQ(doc->DocItems(doc->Page())->Caption, QStringLiteral("Changed page"))
        << "the designer keeps its layout";
}

TEST_F(ShellTest, AScreenThatFailsToComeUpIsReportedAndBuiltAnewNextTime)
{
    MakeJob(QStringLiteral("J"));
    Start();
    ASSERT_TRUE(Main().LoadJob(QStringLiteral("J")));
    Main().UpdateGUI(QString());
    bool fail = true;
    // Prepare throws while fail is set, so the switch to Template fails.
    OnStubPrepare = [&](TStubScreen&) {
        if (fail) throw EFileError(QStringLiteral("The template file is gone."));
    };
    Script.Expect(QStringLiteral("Error|The template file is gone.")).Click(mrOk);
    Trace.clear();
    Click(QStringLiteral("ButtonTemplate"));
    // The screen is freed without being updated. No screen is current, the Template slot is empty,
    // and the menu is left as it was for the loaded job.
    EXPECT_EQ(Trace, (QStringList{"create Template", "prepare Template", "free Template"}));
    EXPECT_EQ(Main().CurrForm(), TNextForm::NoAction);
    EXPECT_EQ(Main().Screen(TNextForm::Template), nullptr);
    EXPECT_EQ(Menu(), QStringLiteral("JIT---DO"));

    fail = false;
    Trace.clear();
    // The next click creates a new Template screen, and with prepare succeeding it is updated and
    // becomes current.
    Click(QStringLiteral("ButtonTemplate"));
    EXPECT_EQ(Trace, (QStringList{"create Template", "prepare Template", "update Template"}));
    EXPECT_EQ(Main().CurrForm(), TNextForm::Template);
}
