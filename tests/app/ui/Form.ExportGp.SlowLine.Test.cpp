// "GotPhoto Export" over a slow line: the stand-in sends and reads at one shared rate for all its
// connections (GpTest::OverASlowLine). A line too slow as a whole ends the upload by itself, and
// the end message and the communication log say so; an honest line that is slow takes every
// output in one run, its bar moving with the bytes the service took. A run after one whose
// answers did not come in time waits for them and counts its wait down.
#include "ServiceExportFixture.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <vector>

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
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    // Each of the eight uploads that share the line moves far below the floor; the line as a
    // whole moves well above it. Each output waits in the system's queue far longer than the
    // time-out: what counts is what the service acknowledged.
    GpTest::OverASlowLine(*gGPApi, Server, GpTest::HonestLine);
    // Past what the line needs first for the few KiB of each that the stand-in's system counts as
    // acknowledged at once, during which nothing of the run moves.
    gGPApi->SetTimeOut(800);
    // The upload's bar and label while the outputs go.
    struct TSample
    {
        int Bar;
        QString Label;
    };
    std::vector<TSample> samples;
    bool shot = false;
    QTimer sampler;
    sampler.setInterval(50);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (ExportScreen()->Processing() != 2) return;
        const TSample sample{BarValue(QStringLiteral("ProgressBarUpload")),
                             Label(QStringLiteral("LabelProgressUpload"))};
        samples.push_back(sample);
        if (!shot && sample.Bar >= 30 && sample.Bar <= 70 &&
            sample.Label.startsWith(QStringLiteral("Sending"))) {
            shot = true;
            Screenshot(QStringLiteral("uploading"));
        }
    });
    sampler.start();
    ExpectStart(true, 8);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    sampler.stop();
    ExpectIdle();

    // The bar moved with the bytes the service acknowledged while no output was done yet, under
    // the upload's own lines, never under the file list's.
    std::vector<int> before;
    for (const TSample& sample : samples) {
        EXPECT_FALSE(sample.Label.contains(QStringLiteral("Data"))) << sample.Label.toStdString();
        if (sample.Label.startsWith(QStringLiteral("Uploaded"))) break;
        if (sample.Label == QStringLiteral("Upload start.")) {
            EXPECT_EQ(sample.Bar, 0);
        }
        if (sample.Bar > 0 && sample.Bar < 100) {
            EXPECT_EQ(sample.Label, QStringLiteral("Sending 8 of 8 files."));
            if (before.empty() || before.back() != sample.Bar) before.push_back(sample.Bar);
        }
    }
    EXPECT_GE(before.size(), 5u);
    EXPECT_TRUE(std::is_sorted(before.begin(), before.end()));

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
// started at once: it says that it waits for what may still arrive and counts the wait down, finds
// every output on the service as soon as the service lists them and sends none of them again.
TEST_F(ServiceExportTest, AfterARunThatTimedOutTheNextRunCountsDownItsWaitForWhatMayStillArrive)
{
    MakeSimpleJob(4);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    gGPApi->SetTimeOut(1000);
    // The service stores each output seconds after the client gave up on its answer; the run
    // waits up to 20 s for it, reading the list four times a second.
    Server.SetUploadProcessing(5000);
    TGPTiming timing = gGPApi->Timing();
    timing.MayLandWait = 20000;
    timing.MayLandPoll = 250;
    gGPApi->SetTiming(timing);
    ExpectStart(true, 4);
    Script
        .Expect(QStringLiteral(
            "Incomplete|0 of 4 outputs are on the service.<BR><BR>4 more may still arrive; run "
            "the upload again to check.<BR><BR>The photo service did not answer in time."))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();

    // The label as it changes during the wait.
    QStringList waiting;
    QTimer sampler;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const QString label = Label(QStringLiteral("LabelProgressUpload"));
        if (!label.contains(QStringLiteral("may still arrive")) || waiting.value(waiting.size() - 1) == label)
            return;
        waiting << label;
        if (waiting.size() == 3) Screenshot(QStringLiteral("waiting"));
    });
    sampler.start();
    const int logFrom = int(gGPApi->Log().size());
    ExpectStart(true, 4);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    sampler.stop();
    ExpectIdle();
    // Each second a line of its own, counting down; the communication log has the wait once.
    ASSERT_GE(waiting.size(), 3) << waiting.join(QLatin1Char('\n')).toStdString();
    const QRegularExpression line(QStringLiteral("^4 outputs of an earlier upload may still arrive: waiting "
                                                 "up to (\\d+) s before sending them again\\.$"));
    int previous = 21;
    for (const QString& text : waiting) {
        const QRegularExpressionMatch match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_LT(match.captured(1).toInt(), previous);
        previous = match.captured(1).toInt();
    }
    EXPECT_EQ(GpTest::CountContaining(gGPApi->Log().mid(logFrom), QStringLiteral("may still arrive")), 1);
    // The service's list ended the wait long before its end; each on the service once.
    EXPECT_GT(previous, 10);
    EXPECT_EQ(gGPApi->NumPhotosSkipped(), 4);
    const QStringList uploads = Uploads();
    EXPECT_EQ(uploads.size(), 4);
    EXPECT_EQ(QSet<QString>(uploads.begin(), uploads.end()).size(), 4) << uploads.join('\n').toStdString();
}
