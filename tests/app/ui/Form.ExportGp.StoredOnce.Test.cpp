// "GotPhoto Export" in the real main window against a stand-in that loses the answer to an
// upload or to an album's creation after carrying it out (the connection closed or reset before
// a byte of the answer, as a proxy or a flaky link does): the service ends up with each output
// and each album once, the run says "Success" only when the client knows every output is there,
// and a second run leaves the service as it is. So does a stop after the outputs had left, which
// the end names as outputs that may still arrive.
#include "ExportFixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

class StoredOnceExportTest : public ExportScreenTest
{
protected:
    // A service job with the album Red; the local job groups the outputs by team (Red R1 and R2,
    // Blue B1: Blue is made by the run) and keeps what the service has.
    void EnterLoggedIn()
    {
        AddSampleCard(QStringLiteral("Card.Tessora"));
        Made->SetRows({"Red,individual,R1,Ann,Lee,4100001,r1.jpg,1",
                       "Red,individual,R2,Bo,Lee,4100002,r2.jpg,2",
                       "Blue,individual,B1,Cy,Lee,4100003,b1.jpg,3"});
        GpStandInJob job;
        job.Name = QStringLiteral("Cards 2024");
        ServiceJob = Server.AddJob(job);
        Server.AddGallery(ServiceJob, QStringLiteral("Red"));
        OpenJob({QStringLiteral("GpJobID=%1").arg(ServiceJob), QStringLiteral("GpJobName=Cards 2024"),
                 QStringLiteral("ExportAlbumNames=Team"), QStringLiteral("OverwriteExisting=False")});
        gGPApi->SetToken(Server.IssueToken());
        EnterExport(true);
    }

    // Runs the export; its end message must be AEnd, or begin with it and "|" when it is a title
    // alone ("Success").
    void Run(const QString& AEnd)
    {
        ExpectStart(true, 3);
        if (AEnd.contains(QLatin1Char('|')))
            Script.Expect(AEnd).Click(mrOk);
        else
            Script.ExpectMatch(QRegularExpression(QLatin1Char('^') + AEnd + QStringLiteral("\\|.*")))
                .Click(mrOk);
        ClickStart();
        ExpectIdle();
    }

    // What a run must leave: the three outputs, each once, in their albums, and each album once.
    void ExpectEachOnce()
    {
        const QStringList held = Server.Holdings(ServiceJob);
        ASSERT_EQ(held.size(), 3) << held.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(held[0].startsWith(QStringLiteral("Blue|")));
        EXPECT_TRUE(held[1].startsWith(QStringLiteral("Red|")));
        EXPECT_TRUE(held[2].startsWith(QStringLiteral("Red|")));
        EXPECT_NE(held[1], held[2]);
        EXPECT_EQ(Server.GalleryNames(ServiceJob), (QStringList{"Blue", "Red"}));
    }

    // A second run: nothing is sent, the service stays as it is, and the run says "Success".
    void ExpectSecondRunChangesNothing()
    {
        const QStringList held = Server.Holdings(ServiceJob);
        Server.ClearFaults();
        Server.ClearRequests();
        Run(QStringLiteral("Success"));
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
        EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
        EXPECT_EQ(Server.Holdings(ServiceJob), held);
        EXPECT_EQ(Server.GalleryNames(ServiceJob), (QStringList{"Blue", "Red"}));
    }

    qint64 ServiceJob = 0;
};

TEST_F(StoredOnceExportTest, AnUploadWhoseAnswerIsLostIsStoredOnceAndTheRunIsIncomplete)
{
    EnterLoggedIn();
    Server.LoseAnswers(GpEndpoint::Upload, GpAnswerLoss::Reset);
    Run(QStringLiteral("Incomplete|2 of 3 outputs are on the service.<BR><BR>1 more may still arrive; run "
                       "the upload again to check.<BR><BR>The connection to the photo service ended before "
                       "it answered."));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 3);
    EXPECT_EQ(gGPApi->NumUpTaskErrors(), 1);
    ExpectEachOnce();
    ExpectSecondRunChangesNothing();
}

TEST_F(StoredOnceExportTest, AnAlbumWhoseCreationsAnswerIsLostIsMadeOnce)
{
    // The album list read again shows the album the lost answer made: its output goes into it, and
    // the client has seen every output's receipt.
    EnterLoggedIn();
    Server.LoseAnswers(GpEndpoint::CreateGallery, GpAnswerLoss::Closed, -1, QStringLiteral("Blue"));
    Run(QStringLiteral("Success"));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 1);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 3);
    ExpectEachOnce();
    ExpectSecondRunChangesNothing();
}

TEST_F(StoredOnceExportTest, AStopAfterTheOutputsLeftSaysTheyMayStillArriveAndTheNextRunFindsThem)
{
    // The service stores each output a while after its body arrived; the operator stops the upload
    // once the bar shows every byte with the service, while the run waits for the answers.
    EnterLoggedIn();
    Server.SetUploadProcessing(2000);
    WhenRunning(
        [this] {
            return BarValue(QStringLiteral("ProgressBarUpload")) >= 99 &&
                   Label(QStringLiteral("LabelProgressUpload")).startsWith(QStringLiteral("Sending"));
        },
        [this] {
            QTimer::singleShot(300, [this] {
                auto* stop = Find<QPushButton>(QStringLiteral("ButtonStopUpload"));
                QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
            });
        });
    ExpectStart(true, 3);
    Script
        .Expect(QStringLiteral(
            "Stopped|0 of 3 outputs are on the service.<BR><BR>3 more may still arrive; run the "
            "upload again to check."))
        .Do([this](TnDlgEx& ADlg) { Screenshot(QStringLiteral("end"), ADlg.LayoutMain()); })
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_TRUE(WatchFired());
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: 0 of 3 images on the service."));

    // At once a second run: it waits until the service lists them, and sends none again.
    Run(QStringLiteral("Success"));
    EXPECT_EQ(gGPApi->NumPhotosUpLoaded(), 0);
    EXPECT_EQ(gGPApi->NumPhotosSkipped(), 3);
    ExpectEachOnce();
}
