// Uploads over a slow or broken uplink, the stand-in's line shared by every connection: a body
// that waits in the system's queue is on its way, not silence; a line below the floor is named so,
// every time; a cut upload never lands later, and a run after a stop or after time-outs leaves each
// output on the service once.
#include "EventLoop.h"
#include "UploadFixture.h"

#include <QElapsedTimer>

using namespace GpTest;
using namespace UploadTest;

namespace {

// Eight outputs of this size over the honest line (64 KiB/s) take eight seconds, each at an
// eighth of it: every body waits in the system's queue far longer than this time-out.
constexpr int kQueuedBytes = 64 * 1024;
constexpr int kShortTimeOut = 1000;

const QRegularExpression
    kTooSlow(QStringLiteral("^The connection to the photo service is too slow: (\\d+) (KB|bytes)/s\\.$"));

// What a TLS handshake with its session tickets takes of the line, both ways together: a little
// more than the stand-in's takes.
constexpr qint64 kHandshakeBytes = 3 * 1024;
// What the stand-in's system takes from a connection ahead of its line, at most.
constexpr qint64 kTakenAheadBytes = 3 * 1024;

// The tests of the line, of a stop and of the count, over http and https: what the service
// acknowledged of a body is what the line carried, whatever the connection wraps it in.
class GP_APIUploadOverALine : public GP_APIUpload, public ::testing::WithParamInterface<GpScheme>
{
protected:
    GpScheme Scheme() const override { return GetParam(); }

    // The short time-out over a line of ALineRate that the eight uploads share: over https their
    // connections' handshakes cross it first, before a byte of any request moves.
    // The short time-out, plus what the line needs for what its eight connections count as
    // acknowledged at once: the few KiB the stand-in's system takes from each ahead of the line,
    // which the line carries first, and a TLS handshake. Nothing of the run moves meanwhile, and a
    // silence of the whole run is the service's.
    int ShortTimeOut(qint64 ALineRate) const
    {
        const qint64 atOnce = kTakenAheadBytes + (Scheme() == GpScheme::Https ? kHandshakeBytes : 0);
        return kShortTimeOut + int(8 * atOnce * 1000 / ALineRate);
    }
};

INSTANTIATE_TEST_SUITE_P(Schemes, GP_APIUploadOverALine, ::testing::ValuesIn(kSchemes), SchemeName);

} // namespace

TEST_P(GP_APIUploadOverALine, AnHonestSlowLineTakesEveryFileInOneRunWhileTheBodiesWaitInTheSystem)
{
    const QStringList files = OverASlowLine(HonestLine, 8, kQueuedBytes);
    Api->SetTimeOut(ShortTimeOut(HonestLine));
    QElapsedTimer watch;
    watch.start();

    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    // The line held them: the eight went side by side for seconds, each far below the floor.
    EXPECT_GE(watch.elapsed(), 8 * kQueuedBytes * 1000 / HonestLine * 8 / 10);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 8);
    EXPECT_EQ(Api->NumUpTaskErrors(), 0);
    EXPECT_EQ(Api->UploadFailure(), QString());
    // Each sent once and on the service once, whole.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 8);
    ExpectEachStoredOnce(files);
    for (const QStringList& log : {LogAll(), Bodies(Api->Log())}) {
        EXPECT_EQ(CountContaining(log, QStringLiteral("timed out")), 0);
        EXPECT_EQ(CountContaining(log, QStringLiteral("in time")), 0);
        EXPECT_EQ(CountContaining(log, QStringLiteral("too slow")), 0);
    }
}

TEST_P(GP_APIUploadOverALine, ALineTooSlowAsAWholeIsNamedSoRunAfterRun)
{
    const QStringList files = OverASlowLine(TooSlowLine, 8, kQueuedBytes);
    // A silence would end the uploads long before the floor does, were the queued bodies taken for
    // it.
    Api->SetTimeOut(ShortTimeOut(TooSlowLine));
    // The floor judged over three seconds: several times what the line needs for the few KiB that
    // the stand-in's system takes ahead of it from each connection at its start, so that the rate
    // named is what the line carried.
    TGPTiming timing = Api->Timing();
    timing.RateFloorFrom = 3000;
    Api->SetTiming(timing);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        const int from = int(Api->Log().size());
        notified.clear();
        QElapsedTimer watch;
        watch.start();

        EXPECT_FALSE(Api->TASK_UploadPhotos());
        // By itself, long before the slow line would have taken the files.
        EXPECT_LT(watch.elapsed(), 30000);
        EXPECT_FALSE(Api->UploadStopped());
        const QRegularExpressionMatch tooSlow = kTooSlow.match(Api->UploadFailure());
        ASSERT_TRUE(tooSlow.hasMatch()) << Api->UploadFailure().toStdString();
        // The rate it names is what the line carried, not what the system took in nor what Qt
        // encrypted: "8 KB/s" at most.
        const qint64 rate =
            tooSlow.captured(1).toLongLong() * (tooSlow.captured(2) == QLatin1String("KB") ? 1024 : 1);
        EXPECT_LE(rate, TooSlowLine * 11 / 10) << Api->UploadFailure().toStdString();
        // Once in the communication log, the files it ended in the full log only, never as a
        // time-out.
        const QStringList user = Bodies(Api->Log().mid(from));
        EXPECT_EQ(user.filter(kTooSlow).size(), 1) << user.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(CountContaining(user, QStringLiteral("too slow")), 1);
        EXPECT_EQ(notified.filter(kTooSlow).size(), 1);
        EXPECT_EQ(CountContaining(user, QStringLiteral("in time")), 0);
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
        EXPECT_EQ(Api->NumUpTaskErrors(), 8);
    }
    Api->OnMessage = nullptr;
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("EGPTimeOut")), 0);
    // The bodies cut on their way never reach the service.
    Settle(1000);
    EXPECT_TRUE(Server.Uploads().isEmpty());
}

TEST_P(GP_APIUploadOverALine, AStopDuringASlowUploadEndsItWithinTwoSecondsAndTheNextRunSendsEachOutputOnce)
{
    const QStringList files = OverASlowLine(HonestLine, 8, kQueuedBytes);
    Api->SetTimeOut(ShortTimeOut(HonestLine));
    QElapsedTimer run;
    QElapsedTimer sinceStop;
    run.start();
    // Once the files have been on their way for a while.
    Api->OnProgress = [&](TObject*, double) {
        if (run.elapsed() >= 1500 && !sinceStop.isValid()) {
            sinceStop.start();
            Api->Stop();
        }
    };

    EXPECT_FALSE(Api->TASK_UploadPhotos());
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), 2000);
    EXPECT_TRUE(Api->UploadStopped());
    EXPECT_EQ(Api->UploadFailure(), QString());
    EXPECT_LT(Api->NumPhotosUpLoaded(), 8);
    // What the end counts is on the service.
    EXPECT_EQ(int(Server.Uploads().size()), Api->NumPhotosUpLoaded());

    // At once a second run, without overwriting: what the first one had not sent whole, it sends.
    Api->OnProgress = nullptr;
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    // Once the cut bodies could have arrived, had they gone on: each output is there once.
    Settle(2 * kShortTimeOut);
    ExpectEachStoredOnce(files);
}

TEST_P(GP_APIUploadOverALine, AfterARunThatTimedOutTheNextRunSendsNoOutputTheServiceStoresLate)
{
    // The service works on each upload before it lists and answers it, longer than the client
    // waits for the answer: every upload of the first run times out, and the service stores each
    // only after that run has ended.
    const QStringList files = AddOutputs(QStringLiteral("late"), 8, 1024);
    Api->SetTimeOut(kShortTimeOut);
    Server.SetUploadProcessing(kShortTimeOut + kShortTimeOut / 2);

    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->UploadFailure(), QStringLiteral("The photo service did not answer in time."));
    EXPECT_EQ(Api->NumUpTaskErrors(), 8);
    EXPECT_LT(int(Server.Uploads().size()), 8) << "the service stored the uploads before the run ended";

    // The second run waits until they would have arrived, finds them on the service and sends none.
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Api->NumPhotosSkipped(), 8);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
    ExpectEachStoredOnce(files);

    // Overwriting sends each again at once, as the option says.
    Server.ClearFaults();
    Api->SetTimeOut(10000);
    Api->SetUploadOverwrite(true);
    ASSERT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 8);
    EXPECT_EQ(Server.Uploads().size(), 16);
}

// With the client's own time-out and floor: a service that stores each upload and never answers.
TEST_F(GP_APIUpload, AServiceThatNeverAnswersEndsTheRunAsNotAnsweringInTime)
{
    TGPTiming timing = FastTiming();
    Api->SetTiming(timing);
    Api->SetTimeOut(30000);
    Server.SetDelay(GpEndpoint::Upload, 600000);
    const QStringList files = AddOutputs(QStringLiteral("big"), 8, 256 * 1024);
    QElapsedTimer watch;
    watch.start();

    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_LT(watch.elapsed(), 5 * 60000);
    EXPECT_EQ(Api->UploadFailure(), QStringLiteral("The photo service did not answer in time."));
    EXPECT_EQ(Api->NumUpTaskErrors(), 8);
    EXPECT_EQ(CountContaining(Bodies(Api->Log()), QStringLiteral("too slow")), 0);
    ExpectEachStoredOnce(files);
}
