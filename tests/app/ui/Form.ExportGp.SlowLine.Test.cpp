// "GotPhoto Export" over a slow line: the stand-in sends and reads at one shared rate for all its
// connections (GpTest::OverASlowLine). A line too slow as a whole ends the upload by itself, and
// the end message and the communication log say so; an honest line that is slow takes every
// output in one run.
#include "ServiceExportFixture.h"

#include <QElapsedTimer>
#include <QSet>

TEST_F(ServiceExportTest, ALineTooSlowAsAWholeEndsTheUploadWithItsReason)
{
    MakeSimpleJob(8);
    EnterLoggedIn(ServiceJobData());
    // The system's send buffers take an output of this size at once, and the client sees no more
    // of the upload until the line has drained them: the line and the floor are four times those
    // of the measurement (the line still 0.4 of the floor), so that the run's average falls below
    // the floor well within the time-out.
    GpTest::OverASlowLine(*gGPApi, Server, 4 * GpTest::TooSlowLine, 4 * TGPRateFloor().BytesPerSecond);
    const QString tooSlow =
        QStringLiteral("The connection to the photo service is too slow: \\d+ (KB|bytes)/s\\.");
    ExpectStart(true, 8);
    Script
        .ExpectMatch(QRegularExpression(
            QStringLiteral("Incomplete\\|\\d+ of 8 outputs are on the service\\.<BR><BR>") + tooSlow))
        .Click(mrOk);
    QElapsedTimer watch;
    watch.start();
    ClickStart();
    ExpectIdle();
    EXPECT_LT(watch.elapsed(), 60000);
    // Once in the communication log, never as a time-out.
    const QStringList user = GpTest::Bodies(gGPApi->Log());
    EXPECT_EQ(user.filter(QRegularExpression(QRegularExpression::anchoredPattern(tooSlow))).size(), 1)
        << user.join('\n').toStdString();
    EXPECT_EQ(GpTest::CountContaining(user, QStringLiteral("too slow")), 1);
    EXPECT_EQ(GpTest::CountContaining(user, QStringLiteral("in time")), 0);
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("[UTC]: EGPTooSlow: ")),
              gGPApi->NumUpTaskErrors());
}

TEST_F(ServiceExportTest, AnHonestSlowLineUploadsEveryOutputOnceInOneRun)
{
    MakeSimpleJob(8);
    EnterLoggedIn(ServiceJobData());
    // Each of the eight uploads that share the line moves far below the floor; the line as a
    // whole moves well above it. Each output waits in the system's queue far longer than the
    // time-out: what counts is what the service acknowledged.
    GpTest::OverASlowLine(*gGPApi, Server, GpTest::HonestLine);
    gGPApi->SetTimeOut(500);
    ExpectStart(true, 8);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();

    // Sent once each, and each on the service once.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 8);
    const QStringList uploads = Uploads();
    EXPECT_EQ(uploads.size(), 8);
    EXPECT_EQ(QSet<QString>(uploads.begin(), uploads.end()).size(), 8) << uploads.join('\n').toStdString();
    // The outputs were large enough for the line to hold them past the floor's start: a floor
    // that judged each upload by itself would have cut them.
    qint64 bytes = 0;
    for (const GpStandInPhoto& upload : Server.Uploads())
        bytes += upload.Bytes.size();
    EXPECT_GT(bytes * 1000 / GpTest::HonestLine, 2 * gGPApi->Timing().RateFloorFrom);
    // Each at an eighth of the line: on its way for several time-outs.
    EXPECT_GT(bytes * 1000 / GpTest::HonestLine, 4 * gGPApi->TimeOut());
    for (const QStringList& log : {gGPApi->LogAll(), GpTest::Bodies(gGPApi->Log())}) {
        EXPECT_EQ(GpTest::CountContaining(log, QStringLiteral("timed out")), 0);
        EXPECT_EQ(GpTest::CountContaining(log, QStringLiteral("in time")), 0);
        EXPECT_EQ(GpTest::CountContaining(log, QStringLiteral("too slow")), 0);
    }
}

// A run whose uploads all timed out while the service still worked on them, and the next run
// started at once: it says that it waits for what may still arrive, finds every output on the
// service and sends none of them again.
TEST_F(ServiceExportTest, AfterARunThatTimedOutTheNextRunWaitsForWhatMayStillArrive)
{
    MakeSimpleJob(4);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    gGPApi->SetTimeOut(1000);
    Server.SetUploadProcessing(1500);
    ExpectStart(true, 4);
    Script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Incomplete\\|0 of 4 outputs are on the service\\.<BR><BR>"
                                              "The photo service did not answer in time\\.")))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();

    QString waiting;
    WhenRunning(
        [this] {
            return Label(QStringLiteral("LabelProgressUpload")).contains(QStringLiteral("may still arrive"));
        },
        [&] {
            waiting = Label(QStringLiteral("LabelProgressUpload"));
            Screenshot(QStringLiteral("waiting"));
        });
    ExpectStart(true, 4);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_TRUE(WatchFired());
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^4 outputs of an earlier upload may still arrive: waiting \\d+ s before "
                                   "sending them again\\.$"))
                    .match(waiting)
                    .hasMatch())
        << waiting.toStdString();
    // Each on the service once.
    const QStringList uploads = Uploads();
    EXPECT_EQ(uploads.size(), 4);
    EXPECT_EQ(QSet<QString>(uploads.begin(), uploads.end()).size(), 4) << uploads.join('\n').toStdString();
}
