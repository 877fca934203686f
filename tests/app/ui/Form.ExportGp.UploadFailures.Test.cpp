// "GotPhoto Export" when the service fails during the upload: the end message and the upload label
// say how many outputs are on the service and why the others are not, the communication log
// names each failed file with its reason, a refused login ends the run and shows in the
// connection panel, a file list that cannot be fetched ends the upload before its first file, and
// an album that cannot be read or made holds back its outputs. A count the run never measured is
// not stated: such an upload did not start. A run whose preparation cannot read the file list
// says why and shows nothing of the run before it. What the service puts into its status line
// reaches the end as a short line of text.
#include "ServiceExportFixture.h"

#include "Form.GpApi.h"
#include "GpRawFront.h"
#include "ScriptedPresenter.h"

#include <QJsonObject>
#include <QPlainTextEdit>

namespace {

const QString kLoginRefused =
    QStringLiteral("The photo service no longer accepts the login: please log in again.");
const QString kNoReceipt = QStringLiteral("The photo service answered something that is no upload receipt.");

const QString kStatus500 = QStringLiteral("The photo service answered 500 Internal Server Error.");

QString NotStarted(const QString& AReason)
{
    return QStringLiteral("Incomplete|The upload did not start.<BR><BR>") + AReason;
}

QString OnService(int AOnService, int ATotal, const QString& AReason, int AMayArrive = 0)
{
    const QString mayArrive =
        AMayArrive > 0 ? QStringLiteral("%1 more may still arrive; run the upload again to check.<BR><BR>")
                             .arg(AMayArrive)
                       : QString();
    return QStringLiteral("Incomplete|%1 of %2 outputs are on the service.<BR><BR>%3%4")
        .arg(AOnService)
        .arg(ATotal)
        .arg(mayArrive, AReason);
}

} // namespace

class UploadFailureTest : public ServiceExportTest
{
protected:
    // The file names of the outputs, in the order of the run.
    QStringList Outputs() { return WalkFiles(); }

    // The user log as the connection panel's log link shows it.
    QStringList CommunicationLog()
    {
        QStringList lines;
        Script.ExpectMatch(QRegularExpression(QStringLiteral("Connection log\\|.*")))
            .Do([&](TnDlgEx& ADlg) { lines = ADlg.Memo()->toPlainText().split(QLatin1Char('\n')); })
            .Click(mrOk);
        auto* link = Find<QLabel>(QStringLiteral("Label5"));
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        EXPECT_EQ(Script.Pending(), 0);
        return lines;
    }

    // The lines of the log that say a file failed, without their time stamps.
    static QStringList FailedLines(const QStringList& ALog)
    {
        QStringList lines;
        for (const QString& line : GpTest::Bodies(ALog))
            if (line.startsWith(QStringLiteral("Upload of \""))) lines << line;
        return lines;
    }

    static QString FailedLine(const QString& AFile, const QString& AReason)
    {
        return QStringLiteral("Upload of \"%1\" failed: %2").arg(AFile, AReason);
    }
};

TEST_F(UploadFailureTest, EachFailureEndsIncompleteWithItsReason)
{
    MakeSimpleJob(3);
    EnterLoggedIn(ServiceJobData());
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 3);
    const QByteArray html = "<html><body>Maintenance</body></html>";
    const QString status500 = QStringLiteral("The photo service answered 500 Internal Server Error.");
    const QString late = QStringLiteral("The photo service did not answer in time.");
    const struct
    {
        const char* Name;
        std::function<void()> Fault;
        int OnService;
        QString Reason;
        QStringList Failed; // the communication log's line of each failed file
        int MayArrive = 0;  // bodies the service had when their answer did not come in time
    } cases[] = {
        {"500", [&] { Server.FailUploadOf(files[1], 500); }, 2, status500, {FailedLine(files[1], status500)}},
        {"503",
         [&] { Server.FailUploadOf(files[2], 503); },
         2,
         QStringLiteral("The photo service answered 503 Service Unavailable."),
         {FailedLine(files[2], QStringLiteral("The photo service answered 503 Service Unavailable."))}},
        {"an HTML page",
         [&] { Server.FailUploadOf(files[0], 200, html, "text/html"); },
         2,
         kNoReceipt,
         {FailedLine(files[0], kNoReceipt)}},
        {"a receipt without its identifier",
         [&] { Server.FailUploadOf(files[1], 201, "{\"id\": \"7\"}"); },
         2,
         kNoReceipt,
         {FailedLine(files[1], kNoReceipt)}},
        // Two files share one cause, the third has another: the cause of the two is named.
        {"two 500 and an HTML page",
         [&] {
             Server.FailUploadOf(files[0], 200, html, "text/html");
             Server.FailUploadOf(files[1], 500);
             Server.FailUploadOf(files[2], 500);
         },
         0,
         status500,
         {FailedLine(files[0], kNoReceipt), FailedLine(files[1], status500),
          FailedLine(files[2], status500)}},
        // Every answer comes later than the client waits.
        {"a service that answers too late",
         [&] {
             Server.SetDelay(GpEndpoint::Upload, 3000);
             gGPApi->SetTimeOut(300);
         },
         0,
         late,
         {FailedLine(files[0], late), FailedLine(files[1], late), FailedLine(files[2], late)},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearFaults();
        GpTest::ConnectTo(*gGPApi, Server);
        c.Fault();
        const int logFrom = int(gGPApi->Log().size());
        ExpectStart(true, 3);
        Script.Expect(OnService(c.OnService, 3, c.Reason, c.MayArrive)).Click(mrOk);
        ClickStart();
        ExpectIdle();
        EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
                  QStringLiteral("Uploading incomplete: %1 of 3 images on the service.").arg(c.OnService));
        QStringList failed = FailedLines(gGPApi->Log().mid(logFrom));
        QStringList expected = c.Failed;
        failed.sort();
        expected.sort();
        EXPECT_EQ(failed, expected);
    }
}

TEST_F(UploadFailureTest, AServiceThatStopsAnsweringAndComesBackGetsOnlyWhatItLacks)
{
    MakeSimpleJob(6);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    Server.StopAnsweringAfter(GpEndpoint::Upload, 2);
    ExpectStart(true, 6);
    // Uploads on their way when it went silent lose their answer, later ones find no service:
    // which of the two most share depends on how far each had got.
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral(
            "Incomplete\\|2 of 6 outputs are on the service\\.<BR><BR>(\\d more may still arrive; run "
            "the upload again to check\\.<BR><BR>)?(The photo service cannot be reached: .+|The "
            "connection to the photo service ended before it answered\\.)")))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Server.Uploads().size(), 2);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: 2 of 6 images on the service."));

    // Back with what it stored: the next run sends the other four, each output is there once.
    Server.ClearFaults();
    ExpectStart(true, 6);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Uploads().size(), 6);
    EXPECT_EQ(Uploads().removeDuplicates(), 0);
}

TEST_F(UploadFailureTest, ElevenOfTwelveAreOnTheServiceWhenOneOfFiveFails)
{
    MakeSimpleJob(12);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 12);
    // The service has the first seven in their album already.
    for (int i = 0; i < 7; ++i) {
        GpStandInPhoto photo;
        photo.JobId = ServiceJob;
        photo.GalleryId = RedId;
        photo.FileName = files[i];
        photo.Bytes = "an earlier upload";
        Server.AddPhoto(photo);
    }
    Server.FailUploadOf(files[9], 500);
    const QString reason = QStringLiteral("The photo service answered 500 Internal Server Error.");
    ExpectStart(true, 12);
    Script.Expect(OnService(11, 12, reason)).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: 11 of 12 images on the service."));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 5);
    EXPECT_EQ(Server.Uploads().size(), 4);

    // The communication log names the failed file and why, once.
    EXPECT_EQ(FailedLines(CommunicationLog()), QStringList{FailedLine(files[9], reason)});
}

TEST_F(UploadFailureTest, ARefusedLoginEndsTheRunAndThePanelShowsIt)
{
    MakeSimpleJob(12);
    EnterLoggedIn(ServiceJobData());
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 12);
    // The first file is refused at once; the others take their time, so that the files after
    // the first ones would be sent long after the refusal if the run went on.
    Server.FailUploadOf(files[0], 401);
    Server.SetDelay(GpEndpoint::Upload, 300);
    ExpectStart(true, 12);
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral("Incomplete\\|\\d+ of 12 outputs are on the "
                                                       "service\\.<BR><BR>") +
                                        QRegularExpression::escape(kLoginRefused)))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();

    // Only the files already on their way when the refusal came were sent: at most one per worker.
    const QList<GpStandInRequest> uploads = Server.Requests(GpEndpoint::Upload);
    const int workers = gGPApi->ThreadInfo.section(QLatin1Char(' '), 1, 1).toInt();
    ASSERT_GE(workers, 2) << gGPApi->ThreadInfo.toStdString();
    EXPECT_LE(uploads.size(), workers);
    EXPECT_LT(uploads.size(), 12);
    int refused = 0;
    for (const GpStandInRequest& request : uploads)
        refused += request.Status == 401 ? 1 : 0;
    EXPECT_EQ(refused, 1);
    const int stored = int(Server.Uploads().size());
    EXPECT_EQ(stored, uploads.size() - 1);
    EXPECT_EQ(Script.Transcript().last(),
              QStringLiteral("Dialog %1 -> 1").arg(OnService(stored, 12, kLoginRefused)))
        << Script.Transcript().last().toStdString();
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: %1 of 12 images on the service.").arg(stored));
    // Each file that is not on the service is named with the login's reason.
    EXPECT_EQ(FailedLines(gGPApi->Log()).size(), 12 - stored);

    // Logged out: the panel says why and offers the login; the start waits for it.
    EXPECT_TRUE(gGPApi->Token().isEmpty());
    EXPECT_TRUE(Visible(QStringLiteral("ButtonLoginNew")));
    EXPECT_FALSE(Visible(QStringLiteral("ButtonLoginChange")));
    EXPECT_EQ(Label(QStringLiteral("LabelLoginText")), gGPApi->LoginProblem());
    EXPECT_TRUE(Label(QStringLiteral("LabelLoginText")).contains(kLoginRefused))
        << Label(QStringLiteral("LabelLoginText")).toStdString();
    EXPECT_FALSE(Enabled(QStringLiteral("ButtonStart")));
    EXPECT_EQ(Label(QStringLiteral("LabelStart")), QStringLiteral("Please login to GotPhoto"));
}

TEST_F(UploadFailureTest, AFileListThatCannotBeFetchedEndsTheUploadBeforeItsFirstFile)
{
    // The special mode leaves the file list to the upload.
    FirstParam = VedoruzoravuParameter;
    Script.Expect(QStringLiteral("Command line parameter|Program startet with parameter vedoruzoravu."))
        .Click(mrOk);
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    // The service has both outputs already: a count of the run would be a guess.
    for (const QString& file : Outputs()) {
        GpStandInPhoto photo;
        photo.JobId = ServiceJob;
        photo.GalleryId = RedId;
        photo.FileName = file;
        photo.Bytes = "an earlier upload";
        Server.AddPhoto(photo);
    }
    Server.FailRequests(GpEndpoint::ExportCsv, 500);
    ExpectStart(true, 2);
    Script.Expect(QStringLiteral("Confirmation|Start exporting images now?")).Click(mrYes);
    Script
        .Expect(NotStarted(QStringLiteral("The list of the files on the service could not be fetched. ") +
                           kStatus500))
        .Do([this](TnDlgEx& ADlg) { Screenshot(QStringLiteral("end"), ADlg.LayoutMain()); })
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_GT(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")), QStringLiteral("Uploading did not start."));
    EXPECT_EQ(Script.Transcript().filter(QStringLiteral(" of 2")), QStringList());
}

TEST_F(UploadFailureTest, AFileListThatCannotBeReadAtTheNextStartShowsNothingOfTheRunBefore)
{
    MakeSimpleJob(3);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    const QStringList files = Outputs();
    ASSERT_EQ(files.size(), 3);
    auto* bar = Find<QProgressBar>(QStringLiteral("ProgressBarUpload"));

    // The run before ends with one output failed, its bar standing and its count in the label.
    Server.FailUploadOf(files[1], 500);
    ExpectStart(true, 3);
    Script.Expect(OnService(2, 3, kStatus500)).Click(mrOk);
    ClickStart();
    ExpectIdle();
    ASSERT_GT(bar->value(), 0);
    ASSERT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: 2 of 3 images on the service."));

    // The next one cannot read the service's file list while it prepares: the reason is on a line
    // of its own, and while either message is up the upload's bar and label show nothing.
    Server.ClearFaults();
    Server.ClearRequests();
    Server.FailRequests(GpEndpoint::ExportCsv, 500);
    const auto nothingOfTheRunBefore = [this, bar](TnDlgEx&) {
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")), QString());
        EXPECT_TRUE(Visible(QStringLiteral("ProgressBarUpload")));
    };
    ExpectStart(true, 3);
    Script
        .Expect(QStringLiteral("Problem with GotPhoto|Can not download csv file from GotPhoto. Process "
                               "stopped.<BR><BR>") +
                kStatus500)
        .Do([&](TnDlgEx& ADlg) {
            nothingOfTheRunBefore(ADlg);
            Screenshot(QStringLiteral("no_file_list"), ADlg.LayoutMain());
        })
        .Click(mrOk);
    Script.Expect(QStringLiteral("Incomplete|Preparing was not completed."))
        .Do(nothingOfTheRunBefore)
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_GT(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")), QString());
}

TEST_F(UploadFailureTest, AnAlbumListThatCannotBeReadAtTheUploadSendsNoOutput)
{
    // The preparation reads the albums; the upload's own read of them fails.
    const QString reason =
        QStringLiteral("The list of the albums on the service could not be fetched. ") + kStatus500;
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData());
    const QStringList files = Outputs();
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite);
        // Overwriting or not: the service's file list read or not, every output was held back.
        if (!overwrite) UncheckOverwrite();
        Server.ClearFaults();
        Server.ClearRequests();
        Server.FailRequestsAfter(GpEndpoint::Galleries, 1, 500);
        const int logFrom = int(gGPApi->Log().size());
        ExpectStart(true, 2);
        Script.Expect(NotStarted(reason)).Click(mrOk);
        ClickStart();
        ExpectIdle();
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Galleries), 2);
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
        EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
        EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), overwrite ? 0 : 2);
        EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")), QStringLiteral("Uploading did not start."));
        // The log names the album list's failure once and each output it held back.
        const QStringList log = GpTest::Bodies(gGPApi->Log().mid(logFrom));
        EXPECT_EQ(log.count(reason), 1);
        QStringList failed = FailedLines(gGPApi->Log().mid(logFrom));
        failed.sort();
        QStringList expected{FailedLine(files[0], reason), FailedLine(files[1], reason)};
        expected.sort();
        EXPECT_EQ(failed, expected);
    }
    EXPECT_TRUE(Server.Uploads().isEmpty());
}

TEST_F(UploadFailureTest, AnAlbumThatCannotBeMadeHoldsBackItsOutputsOnly)
{
    // Two albums the service does not have yet: Green is made, Blue is refused.
    AddSampleCard(QStringLiteral("Card.Tessora"));
    Made->SetRows(Rows("Green", "G", 2, 0) + Rows("Blue", "B", 3, 100));
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    Server.RefuseGalleryCreation(QStringLiteral("Blue"), 500);
    const QString reason = QStringLiteral("The album \"Blue\" could not be created. ") + kStatus500;
    const int logFrom = int(gGPApi->Log().size());
    ExpectStart(true, 5);
    Script.Expect(OnService(2, 5, reason)).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: 2 of 5 images on the service."));
    // Green's two outputs, once each; nothing of Blue's was sent; Blue was asked for once.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 2);
    QStringList held = Server.Holdings(ServiceJob);
    ASSERT_EQ(held.size(), 2);
    EXPECT_TRUE(held[0].startsWith(QStringLiteral("Green|")));
    EXPECT_TRUE(held[1].startsWith(QStringLiteral("Green|")));
    EXPECT_NE(held[0], held[1]);
    QStringList created;
    for (const GpStandInRequest& request : Server.Requests(GpEndpoint::CreateGallery))
        created << request.Json.toObject().value(QStringLiteral("name")).toString();
    created.sort();
    EXPECT_EQ(created, (QStringList{"Blue", "Green"}));
    // The log names the album's failure once, and each of its three outputs.
    const QStringList log = GpTest::Bodies(gGPApi->Log().mid(logFrom));
    EXPECT_EQ(log.count(reason), 1);
    const QStringList failed = FailedLines(gGPApi->Log().mid(logFrom));
    EXPECT_EQ(failed.size(), 3);
    EXPECT_EQ(failed.filter(QStringLiteral(" failed: ") + reason).size(), 3);

    // With the album to be had, the next run sends Blue's three and ends in success; every
    // output is on the service once.
    Server.ClearFaults();
    Server.ClearRequests();
    ExpectStart(true, 5);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 3);
    held = Server.Holdings(ServiceJob);
    EXPECT_EQ(held.size(), 5);
    EXPECT_EQ(held.removeDuplicates(), 0);
    EXPECT_EQ(held.filter(QStringLiteral("Blue|")).size(), 3);
}

TEST_F(UploadFailureTest, AServicesLongReasonPhraseReachesTheEndAsOneShortLineOfText)
{
    // A 500 whose reason phrase is 39 KB of a page, "<BR>" in it.
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData());
    GpRawFront front;
    ASSERT_TRUE(front.Start(Server));
    GpRawBehaviour reason;
    reason.Mode = GpRawMode::Reason;
    reason.StatusLine = "HTTP/1.1 500 Down for maintenance<BR>" + QByteArray(39 * 1024, 'x');
    front.SetBehaviour(reason);
    gGPApi->SetUrlUpload(front.UrlUpload());
    QStringList shown;
    ExpectStart(true, 2);
    Script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Incomplete\\|0 of 2 outputs are on the service\\..*")))
        .Do([&](TnDlgEx& ADlg) {
            shown = ADlg.LabelText()->text().split(QLatin1Char('\n'));
            Screenshot(QStringLiteral("end"), ADlg.LayoutMain());
        })
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(front.Requests().size(), 2);
    // The count, a blank line, the reason on one line of its own: the service's "<BR>" shows as
    // it came, and the reason is cut short.
    ASSERT_EQ(shown.size(), 3) << shown.join(QLatin1Char('\n')).left(500).toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("0 of 2 outputs are on the service."));
    EXPECT_EQ(shown[1], QString());
    const QString line = QString(shown[2]).remove(QChar(0x2060));
    EXPECT_TRUE(line.startsWith(QStringLiteral("The photo service answered 500 Down for maintenance<BR>xxx")))
        << line.left(200).toStdString();
    EXPECT_LE(line.size(), 250);
}
