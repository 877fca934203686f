// Start-up and shut-down: the singletons, the options file and its defaults, the command-line
// message, the number format, and the session's end.
#include "ShellFixture.h"

#include "App.Application.h"
#include "ChildProcessTest.h"
#include "GP_API.h"
#include "GpStandIn.h"
#include "LocaleGuard.h"
#include "Sys.AtomicFile.h"
#include "Sys.FormatSettings.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <clocale>
#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

// The fixture starts with no options file in place. The checks cover a numeric default, a default
// taken from the fixture's working folder in native separators, and an option whose default is
// empty.
TEST_F(ShellTest, FirstStartFillsTheDefaultsAndANormalExitWritesNoOptions)
{
    Start();
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptExportJpgQuality), QStringLiteral("80"));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptFolderMain), QDir::toNativeSeparators(WorkingFolder()));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptPhotoEditor), QString());
    EXPECT_EQ(gOpt->Filename(), QDir::toNativeSeparators(OptionsFile()));
    EXPECT_EQ(Host().windowTitle(), QStringLiteral("Vemitra v1.13"));
    EXPECT_EQ(Host().centralWidget()->size(), QSize(1280, 720));
    Screenshot(QStringLiteral("start"));

    // Closing the host is the normal end of the session. Afterwards the working folder must exist,
    // and no options file may have been written.
    Host().close();
    EXPECT_FALSE(Host().isVisible());
    EXPECT_TRUE(QFileInfo(WorkingFolder()).isDir()) << "the job list makes the working folder";
    EXPECT_FALSE(QFileInfo::exists(OptionsFile())) << "a normal exit wrote the options";
}

TEST_F(ShellTest, EmptyOptionValuesCountAsMissing)
{
    // The file is written before Start, so start-up reads it. The empty ExportJpgQuality and
    // FolderMain must fall back to the same defaults as a first start, while the non-empty
    // PhotoEditor is kept as written.
    Write(OptionsFile(), "[Default]\r\nExportJpgQuality=\r\nFolderMain=\r\nPhotoEditor=/usr/bin/editor\r\n");
    Start();
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptExportJpgQuality), QStringLiteral("80"));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptFolderMain), QDir::toNativeSeparators(WorkingFolder()));
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptPhotoEditor), QStringLiteral("/usr/bin/editor"));
}

TEST_F(ShellTest, TheFirstParameterIsShownBeforeTheJobListAndOnlyOnce)
{
    // The parameter is set before Start so that start-up sees it. The scripted dialog records
    // which screen is current at the moment the message is shown.
    FirstParam = QStringLiteral("x");
    // Starts as Job, a value the check below rejects, so the test also fails if the Do step never
    // ran.
    TNextForm screenWhenAsked = TNextForm::Job;
    Script.Expect(QStringLiteral("Command line parameter|Program startet with parameter x."))
        .Do([&](TnDlgEx&) { screenWhenAsked = Main().CurrForm(); })
        .Click(mrOk);
    Start();
    EXPECT_EQ(screenWhenAsked, TNextForm::NoAction);
    EXPECT_EQ(Host().Tag(), 1);
    EXPECT_EQ(TAppGlobals::FirstParam(), QStringLiteral("x"));

    // A second show asks nothing and switches nothing.
    Main().NextForm(TNextForm::Debug);
    // Hiding and showing the host again repeats its show handling. The screen staying on Debug and
    // a transcript of one entry prove that the second show neither switched screens nor asked
    // again.
    Host().hide();
    Host().show();
    Settle(50);
    EXPECT_EQ(Main().CurrForm(), TNextForm::Debug);
    EXPECT_EQ(Script.Transcript().size(), 1);
}

TEST(AppGlobals, TheNumberFormatKeepsItsPointInAGermanLocale)
{
    // The format settings are global. Saving them here and assigning them back at the end keeps
    // the German settings out of later tests.
    const TFormatSettings saved = GlobalFormatSettings();
    LocaleGuard german("de_DE.UTF-8");
    // Every check below depends on this locale, so a system without it skips the test rather than
    // failing it.
    if (!german.Ok()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this system";
    TAppGlobals::CreateGlobals();
    // Only the two separators are expected to be forced to the point style. The month names stay
    // German, and value(2) being "März" means the list holds January at index 0.
    EXPECT_EQ(GlobalFormatSettings().DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(GlobalFormatSettings().ThousandSeparator, QLatin1Char(','));
    // The rest is the user's locale.
    EXPECT_EQ(GlobalFormatSettings().LongMonthNames.value(2), QStringLiteral("März"));
    // With LC_NUMERIC at "C", printf-style formatting writes "0.5" rather than "0,5".
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0.5");
    TAppGlobals::DestroyGlobals();
    GlobalFormatSettings() = saved;
}

TEST(AppGlobals, TheClientLogsInAsThisProgram)
{
    TAppGlobals::CreateGlobals();
    ASSERT_NE(gGPApi, nullptr);
    EXPECT_EQ(gGPApi->ClientId(), QStringLiteral("vemitrapp"));
    EXPECT_TRUE(gGPApi->CSVExcludeSuffix1().isEmpty());
    EXPECT_TRUE(gGPApi->CSVExcludeSuffix2().isEmpty());
    EXPECT_FALSE(gGPApi->Simulate());

    GpStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    gGPApi->SetUrlAuth(standIn.UrlAuth());
    gGPApi->SetUrlApi(standIn.UrlApi());
    gGPApi->SetTimeOut(10000);
    gGPApi->SetUserCredentials(QStringLiteral("demo"), QStringLiteral("demo"));
    ASSERT_TRUE(gGPApi->GetToken());
    const QList<GpStandInRequest> logins = standIn.Requests(GpEndpoint::Login);
    ASSERT_EQ(logins.size(), 1);
    const GpStandInRequest& login = logins.first();
    // The client id may arrive in a JSON body or as form fields. A form field overrides the JSON
    // value, so the check holds whichever encoding the login uses.
    QString clientId = login.Json.toObject().value(QStringLiteral("client_id")).toString();
    for (const auto& field : login.Form)
        if (field.first == QLatin1String("client_id")) clientId = field.second;
    EXPECT_EQ(clientId, QStringLiteral("vemitrapp"));

    // After destruction all three global pointers must be null. The second call must neither crash
    // nor throw.
    TAppGlobals::DestroyGlobals();
    EXPECT_EQ(gGPApi, nullptr);
    EXPECT_EQ(gDlg, nullptr);
    EXPECT_EQ(gOpt, nullptr);
    TAppGlobals::DestroyGlobals(); // a second time does nothing
}

TEST_F(ShellTest, SaveStateWritesTheOptionsOnlyWhenTheyChanged)
{
    Start();
    Main().FormSaveState();
    const QByteArray first = readAll(OptionsFile());
    EXPECT_TRUE(first.contains("ExportJpgQuality=80\r\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("FolderMain=")) << first.toStdString();

    // The same text in other line ends is no change: the file is not written again.
    QByteArray lineFeeds = first;
    // Only the line ends differ from what the program wrote. Since the file is expected to stay
    // byte for byte as written here, the comparison of old and new text must ignore line ends.
    lineFeeds.replace("\r\n", "\n");
    Write(OptionsFile(), lineFeeds);
    Main().FormSaveState();
    EXPECT_EQ(readAll(OptionsFile()), lineFeeds);

    // The singletons are still there and working after the session's end.
    ASSERT_NE(gDlg, nullptr);
    ASSERT_NE(gGPApi, nullptr);
    // A real change makes the text differ, so this save must write the new value with CRLF line
    // ends.
    gOpt->SetAsStrDefSection(OptExportJpgQuality, QStringLiteral("95"));
    Main().FormSaveState();
    EXPECT_TRUE(readAll(OptionsFile()).contains("ExportJpgQuality=95\r\n"));
    Script.Expect(QStringLiteral("Still|here")).Enter();
    EXPECT_TRUE(gDlg->MsgOK(QStringLiteral("Still|here")).Show());

    // A failed write keeps the old file and says so.
    gOpt->SetAsStrDefSection(OptPhotoEditor, QStringLiteral("/a/rather/long/path/of/an/editor/program"));
    const QByteArray before = readAll(OptionsFile());
    Script
        .Expect(
            QStringLiteral(
                "Problem|Settings could not be saved.<BR><BR>Cannot write \"%1\": File too large")
                .arg(OptionsFile()))
        .Click(mrOk);
    {
        // The limit holds only inside the braces. The file is read back after the scope ends and
        // must equal its content from before the failed save.
        TFileSizeLimit limit(16);
        Main().FormSaveState();
    }
    EXPECT_EQ(readAll(OptionsFile()), before);
}

#ifdef Q_OS_UNIX
namespace {
// Carries the temporary folder from the parent test to the child process.
const char* const FileSizeLimitVariable = "VEMITRA_TEST_FILE_SIZE_LIMIT_FOLDER";
} // namespace

// The half of the next test that runs in a child process, where nothing has touched SIGXFSZ yet.
CHILD_PROCESS_TEST(StartUp, ChildWritesBeyondTheFileSizeLimit, FileSizeLimitVariable)
{
    // Resetting SIGXFSZ to its default first means the SIG_IGN seen after PrepareProcess can only
    // come from PrepareProcess.
    std::signal(SIGXFSZ, SIG_DFL);
    TApplication::PrepareProcess();
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The soft limit drops to 4096 bytes, and the hard limit stays as it was. The 64 KiB write
    // then exceeds it, and with SIGXFSZ ignored it fails with a reason instead of a signal.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Without the start-up's setting the system would end the process here.
    QString reason;
    EXPECT_FALSE(WriteFileAtomic(QDir(qEnvironmentVariable(FileSizeLimitVariable)).filePath("big.csv"),
                                 QByteArray(64 * 1024, 'x'), &reason));
    EXPECT_EQ(reason, QStringLiteral("File too large"));
}

TEST(StartUp, AFileSizeLimitGivesAMessageInsteadOfEndingTheProgram)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(FileSizeLimitVariable), dir.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary again, filtered to the child test alone.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StartUp.ChildWritesBeyondTheFileSizeLimit")});
    // A child killed by the signal would show up as a crash exit. Exit code 0 together with "1
    // test" in the output proves the child ran exactly its test and passed.
    ASSERT_TRUE(child.waitForFinished(60000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("1 test"), std::string::npos) << output;
    // Hidden files are listed too, so the failed atomic write must have left no temporary or
    // partial file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
#endif
