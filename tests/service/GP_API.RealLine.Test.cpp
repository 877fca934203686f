// Uploads over a real rate-limited line, with the client's own time-out and rate floor and the
// system's own socket buffers: the stand-in and the client run in a network namespace whose
// loopback a token bucket limits. scripts/real-line.sh sets that up and runs these; elsewhere they
// are disabled, as they need root and take minutes. With VEMITRA_REAL_LINE_TLS=1 they run over
// https, as the service's own uploads do.
#include "EventLoop.h"
#include "UploadFixture.h"

#include <QElapsedTimer>
#include <iostream>

using namespace GpTest;

namespace {

const QRegularExpression
    kTooSlow(QStringLiteral("^The connection to the photo service is too slow: (\\d+) (KB|bytes)/s\\.$"));

} // namespace

class RealLine : public GP_APIUpload
{
protected:
    GpScheme Scheme() const override
    {
        return qEnvironmentVariableIntValue("VEMITRA_REAL_LINE_TLS") ? GpScheme::Https : GpScheme::Http;
    }

    void SetUp() override
    {
        LineRate = RealLineKbit() * 1000 / 8;
        if (LineRate <= 0) GTEST_SKIP() << "runs over the line that scripts/real-line.sh sets up";
        GP_APIUpload::SetUp();
        if (HasFatalFailure()) return;
        OwnTimings(*Api);
    }

    bool AboveTheFloor() const { return LineRate >= Api->Timing().RateFloorBytesPerSecond; }

    void Report(const QString& AWhat, qint64 AMs) const
    {
        std::cout << "  " << (Scheme() == GpScheme::Https ? "https" : "http") << ", " << AWhat.toStdString()
                  << ": " << AMs / 1000.0 << " s" << std::endl;
    }

    qint64 LineRate = 0;
};

TEST_F(RealLine, DISABLED_EightOutputsOverAnHonestLineEachArriveOnceInOneRun)
{
    if (!AboveTheFloor()) GTEST_SKIP() << "the line is below the floor";
    for (const int bytes : {256 * 1024, 1024 * 1024}) {
        SCOPED_TRACE(bytes);
        Server.Clear();
        Job = Server.AddJob({0, QStringLiteral("School"), QString(), QString(), {}});
        Api->SetCurrentJobID(int(Job));
        Api->SetToken(Server.IssueToken());
        Server.AddGallery(Job, QStringLiteral("Class A"));
        Api->UploadList().clear();
        const QStringList files = AddOutputs(QStringLiteral("line"), 8, bytes);
        QElapsedTimer watch;
        watch.start();
        const bool success = Api->TASK_UploadPhotos();
        Report(QStringLiteral("8 x %1 KiB").arg(bytes / 1024), watch.elapsed());
        EXPECT_TRUE(success) << Api->UploadFailure().toStdString();
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 8);
        ExpectEachStoredOnce(files);
    }
}

TEST_F(RealLine, DISABLED_ALineBelowTheFloorIsNamedTooSlowWithWhatItCarried)
{
    if (AboveTheFloor()) GTEST_SKIP() << "the line is above the floor";
    AddOutputs(QStringLiteral("line"), 8, 256 * 1024);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QElapsedTimer watch;
        watch.start();
        EXPECT_FALSE(Api->TASK_UploadPhotos());
        Report(QStringLiteral("run %1: %2").arg(run).arg(Api->UploadFailure()), watch.elapsed());
        const QRegularExpressionMatch tooSlow = kTooSlow.match(Api->UploadFailure());
        ASSERT_TRUE(tooSlow.hasMatch()) << Api->UploadFailure().toStdString();
        const qint64 rate =
            tooSlow.captured(1).toLongLong() * (tooSlow.captured(2) == QLatin1String("KB") ? 1024 : 1);
        // What the line carried, not what the system took in: "8 KB/s" on a line of 7.8.
        EXPECT_LE(rate / 1024, (LineRate + 1023) / 1024);
        EXPECT_LT(watch.elapsed(), 5 * 60000);
        EXPECT_EQ(CountContaining(Bodies(Api->Log()), QStringLiteral("in time")), 0);
    }
}

TEST_F(RealLine, DISABLED_AStopThenASecondRunAtOnceLeaveEachOutputOnce)
{
    if (!AboveTheFloor()) GTEST_SKIP() << "the line is below the floor";
    const QStringList files = AddOutputs(QStringLiteral("line"), 8, 1024 * 1024);
    // Stopped once the line has carried about two of the eight.
    const qint64 stopAfter = 2 * 1024 * 1024 * 1000 / LineRate;
    QElapsedTimer run;
    run.start();
    Api->OnProgress = [&](TObject*, double) {
        if (run.elapsed() >= stopAfter && !Api->LogAll().contains(QStringLiteral("Stop signalled.")))
            Api->Stop();
    };
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_TRUE(Api->UploadStopped());
    Report(QStringLiteral("stopped with %1 on the service").arg(Server.Uploads().size()), run.elapsed());
    EXPECT_EQ(int(Server.Uploads().size()), Api->NumPhotosUpLoaded());

    Api->OnProgress = nullptr;
    run.restart();
    const bool success = Api->TASK_UploadPhotos();
    Report(QStringLiteral("second run"), run.elapsed());
    EXPECT_TRUE(success) << Api->UploadFailure().toStdString();
    // Once whatever a cut body had left could have arrived.
    Settle(10000);
    ExpectEachStoredOnce(files);
}
