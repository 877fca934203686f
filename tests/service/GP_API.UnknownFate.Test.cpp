// Uploads whose fate is unknown: the whole body left and no answer came, so the service may still
// store the output, however late. The next run does not send it again before the service's list
// shows it or the wait for it is over; the wait ends as soon as the list holds what it waits for,
// at once on a stop, and as "not started" when the list cannot be read after it. An answer that
// came before the service had the body is no receipt, and leaves nothing to wait for. The timings
// are scaled down from minutes to seconds.
#include "EventLoop.h"
#include "GpRawFront.h"
#include "UploadFixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace GpTest;
using namespace UploadTest;

namespace {

constexpr int kTimeOut = 1000;
const QString kLate = QStringLiteral("The photo service did not answer in time.");
const QString kMayArrive = QStringLiteral("of an earlier upload may still arrive");

} // namespace

class GP_APIUnknownFate : public GP_APIUpload
{
protected:
    void SetUp() override
    {
        GP_APIUpload::SetUp();
        if (HasFatalFailure()) return;
        Api->SetTimeOut(kTimeOut);
    }

    // How long a run waits for an output that may still arrive (from the cut of its upload, so set
    // before the run that cuts it), and how often it reads the list meanwhile.
    void SetWait(int AWaitMs, int APollMs)
    {
        TGPTiming timing = Api->Timing();
        timing.MayLandWait = AWaitMs;
        timing.MayLandPoll = APollMs;
        Api->SetTiming(timing);
    }

    // The uploads go through the raw front, which answers them as ABehaviour says.
    void ThroughTheFront(const GpRawBehaviour& ABehaviour)
    {
        if (Front.Port() == 0) {
            ASSERT_TRUE(Front.Start(Server));
        }
        Front.SetBehaviour(ABehaviour);
        Api->SetUrlUpload(Front.UrlUpload());
        Api->SetUrlApi(Front.UrlApi());
    }
    static GpRawBehaviour Behaviour(GpRawMode AMode, GpEndpoint AEndpoint = GpEndpoint::Upload)
    {
        GpRawBehaviour behaviour;
        behaviour.Mode = AMode;
        behaviour.Endpoint = AEndpoint;
        return behaviour;
    }

    // The log lines of the wait for outputs that may still arrive since AFrom.
    int WaitLines(int AFrom) const { return CountContaining(LogFrom(AFrom), kMayArrive); }

    // A first run whose every upload the front swallowed: none on the service, each may arrive.
    QStringList SwallowedRun(int ACount)
    {
        ThroughTheFront(Behaviour(GpRawMode::Swallow));
        const QStringList files = AddOutputs(QStringLiteral("swallowed"), ACount, 4096);
        EXPECT_FALSE(Api->TASK_UploadPhotos());
        EXPECT_EQ(Api->UploadFailure(), kLate);
        EXPECT_EQ(Api->UploadsMayArrive(), ACount);
        EXPECT_EQ(Front.Requests().size(), ACount);
        EXPECT_TRUE(Server.Uploads().isEmpty());
        Front.SetBehaviour(GpRawBehaviour());
        Server.ClearRequests();
        return files;
    }

    GpRawFront Front;
};

TEST_F(GP_APIUnknownFate, AServiceThatStoresLateGetsEachOutputOnceFromARunStartedAtOnce)
{
    // A service that stores each upload 100 s after its body, a client that waits 40 s for the
    // answer: each upload of the first run times out, and the second one, started at once, waits
    // until the list shows them rather than the client's time-out.
    const QStringList files = AddOutputs(QStringLiteral("late"), 4, 1024);
    Server.SetUploadProcessing(5 * kTimeOut / 2);
    SetWait(10 * kTimeOut, kTimeOut / 4);
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->UploadFailure(), kLate);
    EXPECT_EQ(Api->UploadsMayArrive(), 4);
    ASSERT_TRUE(Server.Uploads().isEmpty()) << "the service stored the uploads before the run ended";

    Server.ClearRequests();
    const int from = int(Api->LogAll().size());
    QElapsedTimer watch;
    watch.start();
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    // It waited, once, and the late store ended the wait long before the wait's end.
    EXPECT_EQ(WaitLines(from), 1);
    EXPECT_LT(watch.elapsed(), 6 * kTimeOut);
    // (The stand-in logs a request once it has worked on it: the first run's come in late.)
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("0 upload-tasks started")), 1);
    EXPECT_EQ(Api->NumPhotosSkipped(), 4);
    EXPECT_EQ(Api->UploadsMayArrive(), 0);
    ExpectEachStoredOnce(files);
}

TEST_F(GP_APIUnknownFate, WhatTheServiceSwallowedGoesAgainAfterTheWait)
{
    const int wait = 3 * kTimeOut / 2;
    SetWait(wait, kTimeOut / 5);
    const QStringList files = SwallowedRun(3);
    const int from = int(Api->LogAll().size());
    QElapsedTimer watch;
    watch.start();
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    // The wait ran its length (counted from the first run's end), then the list lacked them.
    EXPECT_EQ(WaitLines(from), 1);
    EXPECT_GE(watch.elapsed(), wait / 2);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 3);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 3);
    ExpectEachStoredOnce(files);
}

TEST_F(GP_APIUnknownFate, AStopDuringTheWaitEndsItAtOnceAndSendsNothing)
{
    SetWait(60000, kTimeOut / 5);
    SwallowedRun(3);
    QElapsedTimer sinceStop;
    // A while into the wait, reads of the list included.
    Api->OnMessage = [&](TObject*, const QString& AMsg) {
        if (AMsg.contains(kMayArrive) && !sinceStop.isValid())
            QTimer::singleShot(kTimeOut / 2, [&] {
                sinceStop.start();
                Api->Stop();
            });
    };
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    Api->OnMessage = nullptr;
    ASSERT_TRUE(sinceStop.isValid());
    // Half a second, with room for a loaded machine.
    EXPECT_LT(sinceStop.elapsed(), 1000);
    EXPECT_TRUE(Api->UploadStopped());
    EXPECT_EQ(Api->UploadFailure(), QString());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Api->NumUpTaskErrors(), 0);
}

TEST_F(GP_APIUnknownFate, AListThatCannotBeReadAfterTheWaitEndsTheRunBeforeItsFirstFile)
{
    // No read during the wait: the one that ends it fails.
    SetWait(kTimeOut, 60000);
    SwallowedRun(2);
    Server.FailRequestsAfter(GpEndpoint::ExportCsv, 1, 500);
    const int from = int(Api->LogAll().size());
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(WaitLines(from), 1);
    EXPECT_GE(Server.RequestCount(GpEndpoint::ExportCsv), 2);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_FALSE(Api->UploadStopped());
    EXPECT_FALSE(Api->UploadCounted());
    EXPECT_EQ(Api->UploadFailure(),
              QStringLiteral("The list of the files on the service could not be fetched. "
                             "The photo service answered 500 Internal Server Error."));
}

TEST_F(GP_APIUnknownFate, AStopAfterTheBodiesLeftIsRememberedByTheNextRun)
{
    // The service stores each upload a while after its body arrived; the stop comes while the
    // client waits for the answers.
    const QStringList files = AddOutputs(QStringLiteral("stopped"), 3, 2048);
    Server.SetUploadProcessing(3 * kTimeOut / 2);
    Api->SetTimeOut(10 * kTimeOut);
    SetWait(10 * kTimeOut, kTimeOut / 5);
    bool stopping = false;
    Api->OnProgress = [&](TObject*, double AValue) {
        // The service has acknowledged every byte.
        if (AValue < 100 || stopping || Server.RequestCount(GpEndpoint::ExportCsv) == 0) return;
        stopping = true;
        QTimer::singleShot(kTimeOut / 5, [&] { Api->Stop(); });
    };
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    Api->OnProgress = nullptr;
    ASSERT_TRUE(stopping);
    EXPECT_TRUE(Api->UploadStopped());
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
    EXPECT_EQ(Api->UploadsMayArrive(), 3);

    Server.ClearRequests();
    const int from = int(Api->LogAll().size());
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(WaitLines(from), 1);
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("0 upload-tasks started")), 1);
    EXPECT_EQ(Api->NumPhotosSkipped(), 3);
    ExpectEachStoredOnce(files);
}

TEST_F(GP_APIUnknownFate, ARunOfAnotherJobDoesNotWaitForTheFirstJobsOutputs)
{
    const QStringList files = AddOutputs(QStringLiteral("same"), 2, 1024);
    Server.SetUploadProcessing(3 * kTimeOut / 2);
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->UploadsMayArrive(), 2);

    // Another job with an album of the same name, and the same files.
    Server.SetUploadProcessing(0);
    const qint64 other = Server.AddJob(GpStandInJob{});
    Server.AddGallery(other, QStringLiteral("Class A"));
    Api->SetCurrentJobID(int(other));
    const int from = int(Api->LogAll().size());
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(WaitLines(from), 0);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 2);
    EXPECT_EQ(Server.Holdings(other), (QStringList{"Class A|same0.jpg", "Class A|same1.jpg"}));
}

TEST_F(GP_APIUnknownFate, ABodyThatNeverLeftWholeIsNotWaitedFor)
{
    // The service stops reading early in each body: what the client's system still holds never
    // left, so the service cannot store it. The floor is high, so that the queued bodies are
    // waited for only a moment.
    TGPTiming timing = Api->Timing();
    timing.RateFloorBytesPerSecond = 1024 * 1024;
    Api->SetTiming(timing);
    GpRawBehaviour stop = Behaviour(GpRawMode::StopReading);
    stop.Bytes = 1024;
    ThroughTheFront(stop);
    const QStringList files = AddOutputs(QStringLiteral("stuck"), 2, 512 * 1024);
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->UploadFailure(), kLate);
    EXPECT_EQ(Api->UploadsMayArrive(), 0);
    for (const GpRawRequest& request : Front.Requests())
        EXPECT_LT(request.BodyRead, request.Announced);

    Front.SetBehaviour(GpRawBehaviour());
    const int from = int(Api->LogAll().size());
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(WaitLines(from), 0);
    ExpectEachStoredOnce(files);
}

TEST_F(GP_APIUnknownFate, AnAnswerBeforeTheServiceHadTheBodyIsNoReceipt)
{
    // The front answers 201 with an identifier right after the head and passes nothing on: the
    // bodies are far longer than what the connection holds unread.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        Server.ClearRequests();
        Api->UploadList().clear();
        GpRawBehaviour early = Behaviour(GpRawMode::EarlyAnswer);
        early.Reset = reset;
        ThroughTheFront(early);
        const QStringList files =
            AddOutputs(reset ? QStringLiteral("reset") : QStringLiteral("closed"), 2, 1024 * 1024);
        EXPECT_FALSE(Api->TASK_UploadPhotos());
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
        EXPECT_EQ(Api->NumUpTaskErrors(), 2);
        EXPECT_EQ(Api->UploadFailure(),
                  QStringLiteral("The photo service answered before it had the upload."));
        EXPECT_EQ(Api->UploadsMayArrive(), 0);
        EXPECT_TRUE(Server.Uploads().isEmpty());

        // The next run sends them at once.
        Front.SetBehaviour(GpRawBehaviour());
        const int from = int(Api->LogAll().size());
        ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(WaitLines(from), 0);
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 2);
        ExpectEachStoredOnce(files);
        Server.Clear();
        Job = Server.AddJob(GpStandInJob{});
        ClassA = Server.AddGallery(Job, QStringLiteral("Class A"));
        Api->SetToken(Server.IssueToken());
        Api->SetCurrentJobID(int(Job));
    }
}

TEST_F(GP_APIUnknownFate, NoOutputGoesIntoAnAlbumWhoseCreationWasAnsweredEarly)
{
    // The front answers the album's creation with an identifier before it read the request, and
    // makes no album. The name is long, so that the request cannot be acknowledged whole before
    // the answer.
    const QString album = QStringLiteral("Class B ") + QString(64 * 1024, QLatin1Char('b'));
    ThroughTheFront(Behaviour(GpRawMode::EarlyAnswer, GpEndpoint::CreateGallery));
    const QString file = MakeFile(QStringLiteral("b1.jpg"));
    AddItem(file, album);
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    ASSERT_EQ(Front.Requests().size(), 1);
    // Looked up again: the service has no such album, so the file waits for it.
    for (const GpStandInRequest& request : Server.Requests(GpEndpoint::Upload))
        EXPECT_NE(request.Part(QStringLiteral("gallery_id"))->Data, QByteArray("424242"));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_TRUE(Api->UploadFailure().startsWith(QStringLiteral("The album \"Class B ")))
        << Api->UploadFailure().left(200).toStdString();
    EXPECT_EQ(Server.GalleryNames(Job), QStringList{"Class A"});

    // The service makes it in the next run, and has the file in it once.
    Front.SetBehaviour(GpRawBehaviour());
    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).left(4000).toStdString();
    EXPECT_EQ(Server.Holdings(Job), (QStringList{"Class A|abc_1.jpg", album + QStringLiteral("|b1.jpg")}));
}
