// The connection panel against the photo-service stand-in: login and user change, the job choice
// stored in the job data, the texts and buttons that show the state, and the communication log.
#include "Form.GpApi.h"

#include "../GpTestSupport.h"
#include "DialogDriver.h"
#include "GP_API.h"
#include "GpStandIn.h"
#include "ScriptedPresenter.h"
#include "TestFiles.h"
#include "ToolClass.nStringList.h"
#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace GpTest;

namespace {

// Status line the panel shows while no login is held; ExpectLoggedOut and the before-Prepare test
// both compare against it.
const QString kNotLoggedIn = QStringLiteral("You are not logged in, please login first.");

// Each test gets a fresh temporary folder, a started server with the client connected to it, empty
// job data and a shown panel whose update callback is counted. Tests seed JobData and the client
// first and then call Prepare (or Panel->Prepare with another folder), because the panel reads
// them at that point.
class FormGpApi : public ::testing::Test
{
protected:
    // The folder and the server must be ready before ConnectTo points the client at the server.
    // The panel is built on the shared dialog object, and its layout is shown last.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Server.Start());
        ConnectTo(Api, Server);
        Panel = std::make_unique<TFormGpApi>(Dlg);
        Panel->OnUpdateGUI = [this] { ++Updates; };
        // isVisible is false for every child of a hidden widget, so without show the visibility
        // checks in ExpectLoggedIn would fail even for buttons the panel meant to show.
        Panel->LayoutGpConnect()->show();
    }

    // The working folder is passed with native separators; the log tests build their expected
    // paths the same way.
    void Prepare() { Panel->Prepare(JobData, Api, WorkingFolder()); }
    QString WorkingFolder() const { return QDir::toNativeSeparators(Folder.path()); }

    // Finds a widget below the panel's layout by object name. A missing name records a failure
    // that names it, and the null pointer is still returned to the caller.
    template <typename T> T* Child(const char* AName)
    {
        T* child = Panel->LayoutGpConnect()->findChild<T*>(QLatin1String(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    QPushButton* Button(const char* AName) { return Child<QPushButton>(AName); }
    std::string Text(const char* AName) { return Child<QLabel>(AName)->text().toStdString(); }
    std::string Data(const char* AName) { return JobData.GetValue(QLatin1String(AName)).toStdString(); }

    // Sends a left press and then a release to Label5, the label that opens the communication log.
    // The press reports the left button as held and the release reports none, as a real click
    // does. Tests queue the expected dialog on a ScriptedPresenter before calling this.
    void ClickLogLabel()
    {
        QLabel* label = Child<QLabel>("Label5");
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(4, 4), label->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(label, &event);
        }
    }

    // The login state as the panel shows it.
    void ExpectLoggedIn(const char* AUserName)
    {
        // The shown name is the client's trimmed one: a typed " demo " is shown as "demo".
        EXPECT_EQ(Text("LabelLoginText"),
                  "You are logged in with username \"" + std::string(AUserName) + "\".");
        // The new-login and change-login buttons swap visibility, and job selection is enabled
        // only while logged in.
        EXPECT_FALSE(Button("ButtonLoginNew")->isVisible());
        EXPECT_TRUE(Button("ButtonLoginChange")->isVisible());
        EXPECT_TRUE(Button("ButtonJobSelect")->isEnabled());
    }
    // Exact mirror of ExpectLoggedIn: the default text, the new-login button only, and no job
    // selection.
    void ExpectLoggedOut()
    {
        EXPECT_EQ(Text("LabelLoginText"), kNotLoggedIn.toStdString());
        EXPECT_TRUE(Button("ButtonLoginNew")->isVisible());
        EXPECT_FALSE(Button("ButtonLoginChange")->isVisible());
        EXPECT_FALSE(Button("ButtonJobSelect")->isEnabled());
    }

    // Returns the id the server gave the job; tests compare it with the stored GpJobID.
    qint64 AddJob(const QString& AName, const QString& AInternalName)
    {
        GpStandInJob job;
        job.Name = AName;
        job.InternalName = AInternalName;
        return Server.AddJob(job);
    }

    // Working folder for the log files; QTemporaryDir removes it and its contents when the fixture
    // is destroyed.
    QTemporaryDir Folder;
    GpStandIn Server;
    TGPApi Api;
    // Job data the panel reads and writes under the keys GpUserName, GpPassword, GpJobID,
    // GpJobName and GpJobInternalName.
    TnStringList JobData;
    TnDlg Dlg;
    // Declared last, so it is destroyed first, before the dialog object, job data and client it
    // was given.
    std::unique_ptr<TFormGpApi> Panel;
    // Number of OnUpdateGUI calls so far.
    int Updates = 0;
};

} // namespace

// Prepare with no stored login clears credentials already held by the client and sends no login
// request. A first login stores the name as typed and logs in with the trimmed one.
TEST_F(FormGpApi, WithoutStoredLoginTheClientAndTheDialogsStartEmpty)
{
    // Credentials placed on the client before Prepare, to show that Prepare replaces them with the
    // empty stored ones.
    Api.SetUserCredentials(QStringLiteral("earlier"), QStringLiteral("earlier-pw"));
    Prepare();
    EXPECT_EQ(Api.username().toStdString(), "");
    EXPECT_EQ(Api.password().toStdString(), "");
    ExpectLoggedOut();
    EXPECT_EQ(Text("LabelJobSelect"), "No job selected.");
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Login), 0);

    // The name is stored as typed; the client holds it trimmed and shows that.
    ScriptedPresenter script;
    // ScriptedPresenter answers dialogs in order, matched by "caption|prompt". With nothing
    // stored, both fields open empty.
    script.Expect(QStringLiteral("Login|Enter User Name"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.Edit()->text().toStdString(), ""); })
        .Text(QStringLiteral(" demo "))
        .Click(mrOk);
    script.Expect(QStringLiteral("Login|Enter Password"))
        .Do([](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.Edit()->text().toStdString(), "");
            EXPECT_EQ(ADlg.Edit()->echoMode(), QLineEdit::Password);
        })
        .Text(QStringLiteral("demo"))
        .Click(mrOk);
    // Baseline, so only the updates caused by this login count.
    const int updatesBefore = Updates;
    Button("ButtonLoginNew")->click();

    EXPECT_EQ(Data("GpUserName"), " demo ");
    EXPECT_EQ(Data("GpPassword"), "demo");
    EXPECT_FALSE(Api.Token().isEmpty());
    ExpectLoggedIn("demo");
    EXPECT_GT(Updates, updatesBefore);

    // For a person to look at: the panel as a screen shows it.
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    // Saves a picture of the panel next to the test binary in ../screenshots, creating that folder
    // if needed; nothing asserts on the file.
    QDir().mkpath(shots);
    Panel->LayoutGpConnect()->grab().save(shots + QStringLiteral("/FormGpApi-logged-in.png"));
}

// A refused change of login drops the token, shows the reason, restores the logged-out buttons and
// leaves the refusal in the log viewer; a later good login shows logged in again.
TEST_F(FormGpApi, RefusedLoginShowsTheLoginButtonAndLogsWhy)
{
    JobData.SetValue(QStringLiteral("GpUserName"), QStringLiteral("demo"));
    JobData.SetValue(QStringLiteral("GpPassword"), QStringLiteral("demo"));
    // A token issued before Prepare makes the panel start logged in without any login request, so
    // the single request counted below is the change.
    Api.SetToken(Server.IssueToken());
    Prepare();
    ExpectLoggedIn("demo");

    ScriptedPresenter script;
    // The stored name is offered as the default and accepted unchanged; only the password differs.
    script.Expect(QStringLiteral("Login|Enter User Name"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.Edit()->text().toStdString(), "demo"); })
        .Click(mrOk);
    script.Expect(QStringLiteral("Login|Enter Password")).Text(QStringLiteral("wrong")).Click(mrOk);
    Button("ButtonLoginChange")->click();

    // Exactly one login request, and the server answered it with 401.
    ASSERT_EQ(Server.RequestCount(GpEndpoint::Login), 1);
    EXPECT_EQ(Server.Requests(GpEndpoint::Login).at(0).Status, 401);
    // The refusal removes the token held from before the change.
    EXPECT_TRUE(Api.Token().isEmpty());
    // The status line says that it failed and why; the buttons are those of a logged-out panel.
    EXPECT_EQ(Text("LabelLoginText"), "Login failed: user name or password not accepted.");
    EXPECT_TRUE(Button("ButtonLoginNew")->isVisible());
    EXPECT_FALSE(Button("ButtonLoginChange")->isVisible());
    EXPECT_FALSE(Button("ButtonJobSelect")->isEnabled());
    // Exactly one entry of the full log contains "GTK"; on failure the whole log is printed.
    EXPECT_EQ(CountContaining(Api.LogAll(), QStringLiteral("GTK")), 1)
        << Api.LogAll().join('\n').toStdString();

    // The communication log viewer shows the refusal.
    script.ExpectMatch(QRegularExpression(QStringLiteral("Connection log\\|.*")))
        .Do([](TnDlgEx& ADlg) {
            // ASSERT inside the lambda leaves only the lambda, so the Ok click is still scripted.
            ASSERT_NE(ADlg.Memo(), nullptr);
            EXPECT_TRUE(
                ADlg.Memo()->toPlainText().contains(QStringLiteral("EGPStatusError: 401 Unauthorized")))
                << ADlg.Memo()->toPlainText().toStdString();
        })
        .Click(mrOk);
    ClickLogLabel();
    // Nothing pending proves the log dialog was shown and answered.
    EXPECT_EQ(script.Pending(), 0);

    // The next good login says so again.
    script.Expect(QStringLiteral("Login|Enter User Name")).Click(mrOk);
    script.Expect(QStringLiteral("Login|Enter Password")).Text(QStringLiteral("demo")).Click(mrOk);
    // ButtonLoginNew, since the failed login left the panel in its logged-out layout.
    Button("ButtonLoginNew")->click();
    ExpectLoggedIn("demo");
}

// A 401 on an ordinary request, after the server revoked its tokens, logs the panel out and
// reports it both on the login line and on the job line.
TEST_F(FormGpApi, ALoginTheServiceNoLongerTakesShowsInThePanel)
{
    AddJob(QStringLiteral("A"), QStringLiteral("a1"));
    JobData.SetValue(QStringLiteral("GpUserName"), QStringLiteral("demo"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    ExpectLoggedIn("demo");
    // The service forgets the session: the next request that carries the token gets 401.
    Server.RevokeTokens();

    // No expectation is queued: the job list request fails, so no selection dialog may open.
    ScriptedPresenter script; // no dialog
    Button("ButtonJobSelect")->click();
    // A 401 clears the token as a refused login does.
    EXPECT_TRUE(Api.Token().isEmpty());
    EXPECT_EQ(Text("LabelLoginText"), "The photo service no longer accepts the login: please log in again.");
    EXPECT_TRUE(Button("ButtonLoginNew")->isVisible());
    // The job line repeats the login message after its own prefix.
    EXPECT_EQ(Text("LabelJobSelect"), "The job list could not be loaded: The photo service no longer accepts "
                                      "the login: please log in again.");
    // The log entry carries the status code ("(401);"), while the label wording uses a colon.
    EXPECT_TRUE(Bodies(Api.Log()).contains(
        QStringLiteral("The photo service no longer accepts the login (401); please log in again.")))
        << Api.Log().join('\n').toStdString();
}

// Cancel at the name changes nothing. Cancel at the password keeps the new name in the job data,
// but the client keeps its old credentials and token, and no login is sent.
TEST_F(FormGpApi, CancelledPasswordKeepsTheNewNameAndLeavesTheClientAlone)
{
    JobData.SetValue(QStringLiteral("GpUserName"), QStringLiteral("old"));
    JobData.SetValue(QStringLiteral("GpPassword"), QStringLiteral("old-pw"));
    Prepare();
    // Set after Prepare. The same token must still be on the client at the end, which shows that
    // neither cancel caused a login.
    const QString token = Server.IssueToken();
    Api.SetToken(token);

    ScriptedPresenter script;
    // Cancel at the name changes nothing at all.
    script.Expect(QStringLiteral("Login|Enter User Name")).Text(QStringLiteral("ignored")).Click(mrCancel);
    Button("ButtonLoginChange")->click();
    EXPECT_EQ(Data("GpUserName"), "old");

    script.Expect(QStringLiteral("Login|Enter User Name")).Text(QStringLiteral("new")).Click(mrOk);
    // The password dialog offers the stored password as its default.
    script.Expect(QStringLiteral("Login|Enter Password"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.Edit()->text().toStdString(), "old-pw"); })
        .Text(QStringLiteral("new-pw"))
        .Click(mrCancel);
    Button("ButtonLoginChange")->click();

    // The new name is stored even though the password was cancelled; the password stays the old
    // one.
    EXPECT_EQ(Data("GpUserName"), "new");
    EXPECT_EQ(Data("GpPassword"), "old-pw");
    EXPECT_EQ(Api.username().toStdString(), "old");
    EXPECT_EQ(Api.password().toStdString(), "old-pw");
    EXPECT_EQ(Api.Token(), token);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Login), 0);
    ExpectLoggedIn("old");
}

// Choosing a job writes its id, name and internal name to the job data and updates the caption and
// label; the client's current job id is left untouched.
TEST_F(FormGpApi, ChosenJobIsStoredInTheJobDataOnly)
{
    AddJob(QStringLiteral("A"), QStringLiteral("a1"));
    // A name with a comma and a space, to check that the list entry keeps it whole.
    const qint64 b2 = AddJob(QStringLiteral("B, 2"), QStringLiteral("b2"));
    AddJob(QStringLiteral("C"), QStringLiteral("c3"));
    Api.SetToken(Server.IssueToken());
    // A value no listed job has, so any change by the selection would show.
    Api.SetCurrentJobID(4711);
    Prepare();

    ScriptedPresenter script;
    // Entries read "Name (internal name)". With no stored job, row 0 is current.
    script.Expect(QStringLiteral("GotPhoto|Select Job"))
        .Do([](TnDlgEx& ADlg) {
            // The comma does not split the entry.
            ASSERT_EQ(ADlg.ListBox()->count(), 3);
            EXPECT_EQ(ADlg.ListBox()->item(1)->text().toStdString(), "B, 2 (b2)");
            EXPECT_EQ(ADlg.ListBox()->currentRow(), 0);
            EXPECT_EQ(ADlg.EditSearch()->placeholderText().toStdString(), "Search...");
        })
        .Search(QStringLiteral("b2"))
        .Click(mrOk);
    Button("ButtonJobSelect")->click();

    // The id is stored as the decimal text of the server's id and reads back as an integer.
    EXPECT_EQ(Data("GpJobID"), std::to_string(b2));
    EXPECT_EQ(JobData.GetValueInt(QStringLiteral("GpJobID")), b2);
    EXPECT_EQ(Data("GpJobName"), "B, 2");
    EXPECT_EQ(Data("GpJobInternalName"), "b2");
    EXPECT_EQ(Panel->JobCaption().toStdString(), "B, 2 (b2)");
    EXPECT_EQ(Text("LabelJobSelect"), "Selected job \"B, 2 (b2)\".");
    // The import and export set the client's job when they start.
    EXPECT_EQ(Api.CurrentJobID(), 4711);
}

// Return in the job list accepts the highlighted row: the first row when no job is stored, and the
// stored job otherwise.
TEST_F(FormGpApi, EnterChoosesTheHighlightedJob)
{
    AddJob(QStringLiteral("Alpha"), QStringLiteral("a1"));
    AddJob(QStringLiteral("Beta"), QStringLiteral("b2"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    // Opens "Select job...", presses Enter at once and returns the row the list showed as chosen.
    const auto selectWithEnter = [this] {
        QString highlighted;
        // DialogDriver runs the Then callback on the next dialog and records one transcript entry
        // per dialog; exactly one Select Job dialog must appear.
        DialogDriver dialogs;
        dialogs.Then([&highlighted](QDialog& AWindow) {
            auto* list = DialogDriver::Child<QListWidget>(AWindow, "ListBox");
            ASSERT_NE(list, nullptr);
            // The list holds keyboard focus, so Return reaches the dialog straight away.
            EXPECT_EQ(DialogDriver::Focus(), list);
            // The row that shows as current is the selected one.
            ASSERT_EQ(list->selectedItems().size(), 1);
            EXPECT_EQ(list->row(list->selectedItems().constFirst()), list->currentRow());
            highlighted = list->currentItem()->text();
            DialogDriver::Press(Qt::Key_Return);
        });
        Button("ButtonJobSelect")->click();
        EXPECT_EQ(dialogs.Transcript(), QStringList{QStringLiteral("GotPhoto|Select Job -> 1")});
        return highlighted;
    };

    // Without a stored job the list opens on its first job, and Enter chooses it.
    const QString first = selectWithEnter();
    // The list order is not assumed; whichever job opens first is the one taken.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(Panel->JobCaption(), first);
    EXPECT_EQ(Text("LabelJobSelect"), "Selected job \"" + first.toStdString() + "\".");
    const int firstId = JobData.GetValueInt(QStringLiteral("GpJobID"));
    EXPECT_NE(firstId, 0);

    // With a stored job the list opens on it, and Enter keeps it.
    const bool alphaFirst = first.startsWith(QStringLiteral("Alpha"));
    // Expected caption of the job that was not chosen first.
    const QString later = alphaFirst ? QStringLiteral("Beta (b2)") : QStringLiteral("Alpha (a1)");
    // Only the internal name changes, and in upper case ("B2" for "b2"). GpJobID still holds the
    // first job's id, yet the list must open on the other job, so preselection follows the
    // internal name and ignores case.
    JobData.SetValue(QStringLiteral("GpJobInternalName"),
                     alphaFirst ? QStringLiteral("B2") : QStringLiteral("A1"));
    EXPECT_EQ(selectWithEnter(), later);
    EXPECT_EQ(Panel->JobCaption(), later);
    // Return stored the other job's id.
    EXPECT_NE(JobData.GetValueInt(QStringLiteral("GpJobID")), firstId);
}

// Stored internal name "Abc" matches rows 0 ("abc") and 2 ("ABC") when case is ignored; row 3
// ("abcd") does not, since only whole names count. The test expects row 2, the later match. Cancel
// leaves every stored value as it was.
TEST_F(FormGpApi, LaterCaseVariantIsPreselectedAndCancelChangesNothing)
{
    AddJob(QStringLiteral("First"), QStringLiteral("abc"));
    AddJob(QStringLiteral("Other"), QStringLiteral("xyz"));
    AddJob(QStringLiteral("Second"), QStringLiteral("ABC"));
    AddJob(QStringLiteral("Longer"), QStringLiteral("abcd"));
    JobData.SetValue(QStringLiteral("GpJobID"), QStringLiteral("12"));
    JobData.SetValue(QStringLiteral("GpJobInternalName"), QStringLiteral("Abc"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    // Snapshot of the whole job data, compared after Cancel.
    const QString before = JobData.Text();

    ScriptedPresenter script;
    script.Expect(QStringLiteral("GotPhoto|Select Job"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.ListBox()->currentRow(), 2); })
        .Click(mrCancel);
    Button("ButtonJobSelect")->click();
    EXPECT_EQ(JobData.Text(), before);
}

// Ok on an empty list changes nothing. The label is still built from the stored values: GpJobID 12
// is nonzero, the name is "Kept" and the internal name is empty, giving "Kept ()".
TEST_F(FormGpApi, EmptyJobListWithOkChangesNothing)
{
    JobData.SetValue(QStringLiteral("GpJobID"), QStringLiteral("12"));
    JobData.SetValue(QStringLiteral("GpJobName"), QStringLiteral("Kept"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    const QString before = JobData.Text();

    ScriptedPresenter script;
    script.Expect(QStringLiteral("GotPhoto|Select Job"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.ListBox()->count(), 0); })
        .Click(mrOk);
    Button("ButtonJobSelect")->click();
    EXPECT_EQ(JobData.Text(), before);
    EXPECT_EQ(Text("LabelJobSelect"), "Selected job \"Kept ()\".");
}

TEST_F(FormGpApi, FailedJobListShowsNoDialogAndSaysWhy)
{
    // Each case has a fault to set up on the server and the exact job line expected after the
    // failed attempt.
    const struct
    {
        const char* Name;
        std::function<void()> Fault;
        const char* Line; // the job line after the failed choice
    } cases[] = {
        {"server error", [&] { Server.FailRequests(GpEndpoint::Jobs, 500); },
         "The job list could not be loaded: The photo service answered 500 Internal Server Error."},
        {"a login page",
         [&] { Server.SetRawReply(GpEndpoint::Jobs, 200, "<html>Sign in</html>", "text/html"); },
         "The job list could not be loaded: The reply of the photo service could not be read: The job list "
         "reply is no JSON (text/html)."},
        {"an object", [&] { Server.SetNonArrayReply(GpEndpoint::Jobs, true); },
         "The job list could not be loaded: The reply of the photo service could not be read: The job list "
         "reply is a JSON object, not a list."},
    };
    AddJob(QStringLiteral("A"), QStringLiteral("a1"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    const QString before = JobData.Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the previous case's fault, so only one fault is active at a time.
        Server.ClearFaults();
        c.Fault();
        // Log size before the click; exactly one entry must be added.
        const int user = Api.Log().size();
        // A fresh presenter with no expectations; its empty transcript confirms that no dialog
        // opened.
        ScriptedPresenter script; // expects no dialog
        Button("ButtonJobSelect")->click();
        EXPECT_EQ(JobData.Text(), before);
        EXPECT_EQ(script.Transcript().size(), 0);
        EXPECT_EQ(Text("LabelJobSelect"), c.Line);
        // The communication log holds the reason.
        ASSERT_EQ(Api.Log().size(), user + 1) << Api.Log().join('\n').toStdString();
        // Newest log body. Its text after the first ": ", followed by a period, must end the
        // label. For the 500 case, that text is "The photo service answered 500 Internal Server
        // Error".
        const QString line = Bodies(Api.Log()).last();
        EXPECT_TRUE(
            QString::fromUtf8(c.Line).endsWith(line.section(QStringLiteral(": "), 1) + QLatin1Char('.')))
            << line.toStdString();
    }
    // One tagged entry in the full log per case, three in all.
    EXPECT_EQ(CountContaining(Api.LogAll(), QStringLiteral("[GTJ]: ")), 3)
        << Api.LogAll().join('\n').toStdString();

    // A list that loads again clears the line.
    Server.ClearFaults();
    ScriptedPresenter script;
    // The list loads again; cancelling with no stored job shows the default line.
    script.Expect(QStringLiteral("GotPhoto|Select Job")).Click(mrCancel);
    Button("ButtonJobSelect")->click();
    EXPECT_EQ(Text("LabelJobSelect"), "No job selected.");
}

// Jobs lacking the internal_name member raise a Problem dialog that names the member, and the job
// data stays unchanged.
TEST_F(FormGpApi, DamagedJobListIsReportedAndChangesNothing)
{
    AddJob(QStringLiteral("A"), QStringLiteral("a1"));
    Server.DropMember(GpEndpoint::Jobs, QStringLiteral("internal_name"));
    Api.SetToken(Server.IssueToken());
    Prepare();
    const QString before = JobData.Text();

    ScriptedPresenter script;
    script.ExpectMatch(QRegularExpression(QStringLiteral("Problem\\|.*internal_name.*"))).Click(mrOk);
    Button("ButtonJobSelect")->click();
    EXPECT_EQ(JobData.Text(), before);
}

// GpJobID is read as an integer. Non-numeric, zero and empty values all mean no job; 12 shows the
// stored name with the internal name in brackets.
TEST_F(FormGpApi, JobLabelReadsTheStoredIdAsInteger)
{
    const struct
    {
        const char* Id;
        const char* Label;
    } cases[] = {
        {"abc", "No job selected."},
        {"0", "No job selected."},
        {"", "No job selected."},
        {"12", "Selected job \"Name (intern)\"."},
    };
    JobData.SetValue(QStringLiteral("GpJobName"), QStringLiteral("Name"));
    JobData.SetValue(QStringLiteral("GpJobInternalName"), QStringLiteral("intern"));
    for (const auto& c : cases) {
        JobData.SetValue(QStringLiteral("GpJobID"), QLatin1String(c.Id));
        // Prepare is called again on the same panel for each case, so it re-reads the job data
        // every time.
        Prepare();
        EXPECT_EQ(Text("LabelJobSelect"), c.Label) << c.Id;
    }
}

TEST_F(FormGpApi, CommunicationLogIsSavedAsUtf8WithoutThePassword)
{
    // The server accepts exactly these credentials, so GetToken below can log in. The password
    // must then stay out of the saved file.
    Server.SetAccount(QStringLiteral("demo"), QStringLiteral("s3cret-pw"));
    JobData.SetValue(QStringLiteral("GpUserName"), QStringLiteral("demo"));
    JobData.SetValue(QStringLiteral("GpPassword"), QStringLiteral("s3cret-pw"));
    Prepare();
    ASSERT_TRUE(Api.GetToken());
    // Non-ASCII entry, to check the UTF-8 encoding of the file.
    Api.AddLog(QStringLiteral("Zoë ✓ Ünïcode"), false, 9);

    ScriptedPresenter script;
    // Escaped because native separators may be backslashes, which are special in a regular
    // expression.
    const QString folder = QRegularExpression::escape(WorkingFolder() + QDir::separator());
    script
        .ExpectMatch(QRegularExpression(
            QStringLiteral("Connection log\\|Extended log informations are saved to file \"") + folder +
            QStringLiteral("Log_Vemitra_\\d{8}@\\d{6}\\.txt\"")))
        .Do([this](TnDlgEx& ADlg) {
            ASSERT_NE(ADlg.Memo(), nullptr);
            EXPECT_TRUE(ADlg.Memo()->isReadOnly());
            // The viewer is read-only and shows Log() joined with newlines; the file compared
            // below holds LogAll().
            EXPECT_EQ(ADlg.Memo()->toPlainText(), Api.Log().join(QLatin1Char('\n')));
        })
        .Click(mrOk);
    ClickLogLabel();
    ASSERT_EQ(script.Pending(), 0);

    // A single file in the folder means the log file is the only thing written there.
    const QStringList files = QDir(Folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Log_Vemitra_\\d{8}@\\d{6}\\.txt$")).match(files[0]).hasMatch());
    // The dialog names the same file that was written.
    EXPECT_TRUE(script.Transcript().at(0).contains(files[0]));
    const QByteArray bytes = readAll(Folder.filePath(files[0]));
    // Expected content: each LogAll line in UTF-8 followed by CRLF, with no byte order mark.
    QByteArray expected;
    for (const QString& line : Api.LogAll())
        expected += line.toUtf8() + "\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(bytes.contains(QStringLiteral("Zoë ✓ Ünïcode").toUtf8()));
    EXPECT_FALSE(bytes.contains("s3cret-pw"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// A failed write names the intended path and the reason in a Problem dialog. With no working
// folder, nothing is written into the process's current folder.
TEST_F(FormGpApi, LogThatCannotBeWrittenIsReportedByName)
{
    Api.AddLog(QStringLiteral("one entry"), false, 9);
    // A regular file where the working folder should be.
    const QString blocker = QDir::toNativeSeparators(Folder.filePath(QStringLiteral("not-a-folder")));
    writeAll(blocker, "x");
    Panel->Prepare(JobData, Api, blocker);

    ScriptedPresenter script;
    // The message shows the full intended path, then "<BR><BR>" and a non-empty reason.
    script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Problem\\|Writing the connection log to \"") +
                               QRegularExpression::escape(blocker + QDir::separator()) +
                               QStringLiteral("Log_Vemitra_\\d{8}@\\d{6}\\.txt\" failed\\. <BR><BR>.+")))
        .Click(mrOk);
    ClickLogLabel();
    // The blocking file keeps its one byte.
    EXPECT_EQ(readAll(blocker), "x");

    // Without a working folder nothing lands in the process's current folder.
    const QStringList filter = {QStringLiteral("Log_Vemitra_*")};
    // Log files already in the current folder, compared after the click.
    const QStringList before = QDir::current().entryList(filter, QDir::Files);
    // An empty working folder: the message names only the bare file name, and the reason is fixed.
    Panel->Prepare(JobData, Api, QString());
    script
        .ExpectMatch(QRegularExpression(QStringLiteral(
            "Problem\\|Writing the connection log to \"Log_Vemitra_\\d{8}@\\d{6}\\.txt\" failed\\. "
            "<BR><BR>No working folder is set\\.")))
        .Click(mrOk);
    ClickLogLabel();
    EXPECT_EQ(QDir::current().entryList(filter, QDir::Files), before);
}

#ifdef Q_OS_UNIX
// 200 entries of about 40 characters each come to several thousand bytes, well past the 1000-byte
// limit below, so the write fails partway through.
TEST_F(FormGpApi, LogOnAFullDiskNamesTheFileAndTheReasonAndLeavesNoFileBehind)
{
    for (int i = 0; i < 200; ++i)
        Api.AddLog(QStringLiteral("entry %1 with some text to fill the disk").arg(i), false, 9);
    // The pattern is anchored with $, so the reason must be the system's exact text. No
    // Log_Vemitra_ file, hidden ones included, may be left in the folder.
    const auto expectRefusal = [&](const QString& AFolder, const char* AReason) {
        ScriptedPresenter script;
        script
            .ExpectMatch(QRegularExpression(
                QStringLiteral("Problem\\|Writing the connection log to \"") +
                QRegularExpression::escape(QDir::toNativeSeparators(AFolder) + QDir::separator()) +
                QStringLiteral("Log_Vemitra_\\d{8}@\\d{6}\\.txt\" failed\\. <BR><BR>") +
                QRegularExpression::escape(QLatin1String(AReason)) + QLatin1Char('$')))
            .Click(mrOk);
        ClickLogLabel();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(script.Transcript().join(' ').contains(QStringLiteral("Unknown error")));
        EXPECT_EQ(QDir(AFolder).entryList({QStringLiteral("Log_Vemitra_*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    };
    // A file-size limit (no mount needed).
    Prepare();
    {
        // The limit object exists only inside these braces.
        const TFileSizeLimit limit(1000);
        expectRefusal(Folder.path(), "File too large");
    }
    // The folder is fully empty, hidden files included, so no partial file remains.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A small file system that is full.
    TSmallFileSystem disk(256 * 1024);
    // Skips with the given reason when the small file system cannot be set up.
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    disk.Fill(1024);
    Panel->Prepare(JobData, Api, QDir::toNativeSeparators(disk.Path()));
    expectRefusal(disk.Path(), "No space left on device");
}
#endif

// Before Prepare, clicks open no dialogs and send no requests. The caption " ()" comes from an
// empty name and an empty internal name.
TEST_F(FormGpApi, HandlersDoNothingBeforePrepare)
{
    ScriptedPresenter script; // expects no dialog
    Button("ButtonLoginNew")->click();
    ClickLogLabel();
    EXPECT_EQ(Panel->JobCaption().toStdString(), " ()");
    EXPECT_EQ(Text("LabelLoginText"), kNotLoggedIn.toStdString());
    EXPECT_EQ(Server.Requests().size(), 0);
}

TEST_F(FormGpApi, PanelAndHostMayGoInEitherOrder)
{
    Prepare();
    {
        // The panel goes first: its layout leaves the host.
        QWidget host;
        // A second panel on the same dialog object, independent of the fixture's panel.
        auto panel = std::make_unique<TFormGpApi>(Dlg);
        panel->LayoutGpConnect()->setParent(&host);
        // Destroying the panel removes its layout from the host, so looking it up by object name
        // finds nothing.
        panel.reset();
        EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("LayoutGpConnect")), nullptr);
    }
    // The host goes first, taking the layout: the panel carries on without it.
    auto host = std::make_unique<QWidget>();
    // Destroying the host deletes the layout, after which LayoutGpConnect returns null. UpdateGUI
    // still calls OnUpdateGUI exactly once.
    Panel->LayoutGpConnect()->setParent(host.get());
    host.reset();
    EXPECT_EQ(Panel->LayoutGpConnect(), nullptr);
    const int updates = Updates;
    Panel->UpdateGUI();
    EXPECT_EQ(Updates, updates + 1);
}
