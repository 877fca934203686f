// The client's transport on its own: one request against the stand-in service, the byte limits
// of replies, and the worker tasks' start, cancel, wait and hand-over.
#include "GP_Transport.h"

#include "EventLoop.h"
#include "GpStandIn.h"
#include "GpTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace GpTest;

namespace {

// The message of the EGPNetworkError that AFunction raises; "<none>" when it raises nothing.
template <typename TFunction> QString NetworkError(TFunction AFunction)
{
    try {
        AFunction();
    } catch (const EGPNetworkError& E) {
        return E.Message();
    }
    return QStringLiteral("<none>");
}

// A task whose work waits until it is let go.
struct TBlockedTask
{
    std::shared_ptr<TGPTask> Task = std::make_shared<TGPTask>();
    std::shared_ptr<QSemaphore> Release = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<bool>> Ran = std::make_shared<std::atomic<bool>>(false);

    TBlockedTask()
    {
        Task->Work = [release = Release, ran = Ran](TGPTask&) {
            *ran = true;
            release->acquire();
        };
    }
};

} // namespace

class GP_Transport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start());
        Token = Server.IssueToken();
        GpStandInJob job;
        job.Name = QStringLiteral("School");
        Server.AddJob(job);
    }

    TGPRequest JobList() const
    {
        TGPRequest request;
        request.BaseUrl = Server.UrlApi();
        request.Resource = QStringLiteral("/v4/jobs");
        request.Token = Token;
        request.TimeOut = 10000;
        return request;
    }

    GpStandIn Server;
    QString Token;
    TGPTransport Transport;
};

TEST_F(GP_Transport, ErrorStatusesAreRepliesForTheOperationToJudge)
{
    // Qt names some statuses and lumps the others together (400 as a protocol error, 422 and 429
    // as UnknownContentError, 502 and 504 as UnknownServerError): every one of them is a reply.
    for (const int status : {400, 401, 403, 404, 405, 409, 422, 429, 500, 501, 502, 503, 504}) {
        SCOPED_TRACE(status);
        Server.FailRequests(GpEndpoint::Jobs, status, 1);
        const TGPResponse response = Transport.Execute(JobList(), 5);
        EXPECT_EQ(response.Status, status);
        EXPECT_TRUE(response.Json.toObject().contains(QStringLiteral("error")));
    }
    const TGPResponse ok = Transport.Execute(JobList(), 5);
    EXPECT_EQ(ok.Status, 200);
    EXPECT_EQ(ok.StatusText, QStringLiteral("OK"));
    ASSERT_TRUE(ok.Json.isArray());
    EXPECT_EQ(ok.Json.toArray().size(), 1);
}

TEST_F(GP_Transport, NoWholeReplyRaises)
{
    // Nothing listens on a port that was just given up.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TGPRequest refused = JobList();
    refused.BaseUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort);
    EXPECT_NE(NetworkError([&] { Transport.Execute(refused, 5); }), QStringLiteral("<none>"));

    // A photo whose reply announces every byte, sends half and closes the connection.
    GpStandInPhoto photo;
    photo.FileName = QStringLiteral("a.jpg");
    photo.Bytes = QByteArray(5000, 'x');
    photo.Fault = GpPhotoFault::Truncated;
    const QString id = Server.AddPhoto(photo);
    TGPRequest file;
    file.BaseUrl = Server.UrlFiles() + QStringLiteral("/") + id;
    // Qt sees the closed connection, or hands on the half body, which the announced length shows.
    EXPECT_NE(NetworkError([&] { Transport.Execute(file, 5); }), QStringLiteral("<none>"));

    TGPRequest badToken = JobList();
    badToken.Token = QStringLiteral("two words");
    EXPECT_EQ(NetworkError([&] { Transport.Execute(badToken, 5); }),
              QStringLiteral("The access token cannot be sent in a header"));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Jobs), 0);
}

TEST_F(GP_Transport, OnlyWebAddressesAreFetched)
{
    // A photo record names its file's address: one that points into the local file system (or
    // at an endless device) is refused before anything is read.
    QTemporaryDir folder;
    const QString local = folder.filePath(QStringLiteral("secret.txt"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    for (const QString& address : {QUrl::fromLocalFile(local).toString(), QStringLiteral("file:///dev/zero"),
                                   QStringLiteral("data:text/plain,secret"), QStringLiteral("qrc:/x.json"),
                                   QStringLiteral("ftp://127.0.0.1/x.jpg")}) {
        SCOPED_TRACE(address.toStdString());
        TGPRequest request;
        request.BaseUrl = address;
        EXPECT_TRUE(NetworkError([&] {
                        Transport.Execute(request, 5);
                    }).endsWith(QStringLiteral("is no web address")));
    }
    TGPRequest upper = JobList();
    upper.BaseUrl = Server.UrlApi().replace(QStringLiteral("http:"), QStringLiteral("HTTP:"));
    EXPECT_EQ(Transport.Execute(upper, 5).Status, 200);
}

TEST_F(GP_Transport, RepliesOverTheirLimitAreRefusedWithoutTheirMemory)
{
    constexpr qint64 kLimit = 64 * 1024;
    constexpr qint64 kMiB = 1024 * 1024;
    const struct
    {
        qint64 Bytes; // -1: without end
        bool Announced;
        const char* Error;
    } cases[] = {
        {64 * kMiB, true, "The reply announces 67108864 bytes, more than the 65536 allowed"},
        {-1, true, "The reply announces 1099511627776 bytes, more than the 65536 allowed"},
        {64 * kMiB, false, "The reply is longer than the 65536 bytes allowed"},
        {-1, false, "The reply is longer than the 65536 bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        SCOPED_TRACE(c.Announced);
        Server.ClearFaults();
        Server.SetHugeReply(GpEndpoint::Jobs, c.Bytes, c.Announced);
        TGPRequest request = JobList();
        request.MaxReplyBytes = kLimit;
        const bool measured = ResetPeakMemory();
        const qint64 before = PeakMemory();
        EXPECT_EQ(NetworkError([&] { Transport.Execute(request, 5); }), QString::fromUtf8(c.Error));
        if (measured) {
            EXPECT_LT(PeakMemory() - before, 32 * kMiB);
        }
    }

    // The limit itself is allowed; one byte more is not.
    Server.ClearFaults();
    Server.SetRawReply(GpEndpoint::Jobs, 200, QByteArray(1000, ' ') + "[]");
    TGPRequest exact = JobList();
    exact.MaxReplyBytes = 1002;
    EXPECT_TRUE(Transport.Execute(exact, 5).Json.isArray());
    exact.MaxReplyBytes = 1001;
    EXPECT_EQ(NetworkError([&] { Transport.Execute(exact, 5); }),
              QStringLiteral("The reply announces 1002 bytes, more than the 1001 allowed"));
}

TEST_F(GP_Transport, ACancelledRequestEndsWithoutItsReply)
{
    // The client going away cancels its tasks; a stop asks them to end: either aborts the request
    // on its way.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        Server.SetDelay(GpEndpoint::Jobs, 20000);
        TGPTask task;
        QTimer::singleShot(50, [&task, stop] { (stop ? task.CancelRequested : task.Cancelled) = true; });
        QNetworkAccessManager manager;
        QElapsedTimer watch;
        watch.start();
        EXPECT_EQ(NetworkError([&] { TGPTransport::Execute(manager, JobList(), &task, 5); }),
                  QStringLiteral("The request was cancelled"));
        EXPECT_LT(watch.elapsed(), 15000);
        // Set before the call, nothing goes out.
        Server.ClearRequests();
        EXPECT_EQ(NetworkError([&] { TGPTransport::Execute(manager, JobList(), &task, 5); }),
                  QStringLiteral("The request was cancelled"));
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Jobs), 0);
    }
}

TEST_F(GP_Transport, ARequestTooSlowOrSilentEndsAsATimeOut)
{
    // A photo whose file comes one byte every 20 ms: the time-out never passes between two bytes,
    // but the rate stays far below the floor. It is whole after 30 seconds, so that a floor that
    // does not hold fails the test instead of holding it up. A request outside a run is its line
    // alone: that line is too slow.
    GpStandInPhoto photo;
    photo.FileName = QStringLiteral("a.jpg");
    photo.Bytes = QByteArray(1500, 'x');
    photo.Fault = GpPhotoFault::Trickle;
    const QString id = Server.AddPhoto(photo);
    Server.SetTrickleInterval(20);
    TGPRequest file;
    file.BaseUrl = Server.UrlFiles() + QStringLiteral("/") + id;
    file.TimeOut = 10000;
    file.MinBytesPerSecond = 1000;
    file.RateFloorFrom = 400;
    const auto timeOut = [this](const TGPRequest& ARequest) -> QString {
        try {
            Transport.Execute(ARequest, 5);
        } catch (const EGPTooSlow& E) {
            return QStringLiteral("too slow: ") + E.Message();
        } catch (const EGPTimeOut& E) {
            return E.Message();
        } catch (const EGPNetworkError& E) {
            return QStringLiteral("not a time-out: ") + E.Message();
        }
        return QStringLiteral("<none>");
    };
    QElapsedTimer watch;
    watch.start();
    const QString slow = timeOut(file);
    EXPECT_TRUE(slow.startsWith(QStringLiteral("too slow: The connection is too slow: ")) &&
                slow.endsWith(QStringLiteral("less than 1000 bytes per second")))
        << slow.toStdString();
    EXPECT_LT(watch.elapsed(), 5000);

    // Without a floor, a reply that sends nothing for the time-out ends too.
    Server.SetDelay(GpEndpoint::Jobs, 20000);
    TGPRequest silent = JobList();
    silent.TimeOut = 300;
    silent.MinBytesPerSecond = 0;
    watch.restart();
    EXPECT_TRUE(timeOut(silent).startsWith(QStringLiteral("The request timed out: nothing came for ")))
        << timeOut(silent).toStdString();
    EXPECT_LT(watch.elapsed(), 5000);

    // A healthy transfer passes the floor from its first milliseconds on.
    Server.ClearFaults();
    TGPRequest quick = JobList();
    quick.MinBytesPerSecond = 1000;
    quick.RateFloorFrom = 0;
    EXPECT_EQ(Transport.Execute(quick, 5).Status, 200);
    // The time a service takes before its first byte (an export it prepares) is the time-out's to
    // judge, not the floor's.
    Server.SetDelay(GpEndpoint::Jobs, 800);
    quick.RateFloorFrom = 200;
    EXPECT_EQ(Transport.Execute(quick, 5).Status, 200);
}

TEST_F(GP_Transport, ASinkTakesTheBodyOfASuccessOnly)
{
    GpStandInPhoto photo;
    photo.FileName = QStringLiteral("a.jpg");
    photo.Bytes = QByteArray(3 * 1024 * 1024, 'y');
    const QString id = Server.AddPhoto(photo);
    TGPRequest file;
    file.BaseUrl = Server.UrlFiles() + QStringLiteral("/") + id;
    QByteArray sunk;
    int pieces = 0;
    const TGPBodySink sink = [&](const char* AData, qint64 ASize, QString*) {
        sunk.append(AData, ASize);
        ++pieces;
        return true;
    };
    QNetworkAccessManager manager;
    const TGPResponse whole = TGPTransport::Execute(manager, file, nullptr, 5, sink);
    EXPECT_EQ(whole.Status, 200);
    EXPECT_TRUE(whole.Content.isEmpty());
    EXPECT_EQ(whole.BodyBytes, photo.Bytes.size());
    EXPECT_EQ(sunk, photo.Bytes);
    EXPECT_GT(pieces, 1) << "the body came in one piece: it was held in memory";

    // An error reply's body is the caller's to read, not the sink's.
    sunk.clear();
    Server.SetPhotoFault(id, GpPhotoFault::NotFound);
    const TGPResponse missing = TGPTransport::Execute(manager, file, nullptr, 5, sink);
    EXPECT_EQ(missing.Status, 404);
    EXPECT_TRUE(sunk.isEmpty());
    EXPECT_TRUE(missing.Json.toObject().contains(QStringLiteral("error")));

    // A sink that cannot take a piece ends the request with its reason.
    Server.ClearFaults();
    const TGPBodySink full = [](const char*, qint64, QString* AReason) {
        *AReason = QStringLiteral("Cannot write \"x.jpg\": No space left on device");
        return false;
    };
    try {
        TGPTransport::Execute(manager, file, nullptr, 5, full);
        ADD_FAILURE() << "no failure";
    } catch (const EFileError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Cannot write \"x.jpg\": No space left on device"));
    }
}

TEST_F(GP_Transport, TheAcceptHeaderIsSentOnlyWhenGiven)
{
    TGPRequest api = JobList();
    Transport.Execute(api, 5);
    api.Accept.clear();
    Transport.Execute(api, 5);
    const QList<GpStandInRequest> requests = Server.Requests(GpEndpoint::Jobs);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Header("Accept"), "application/json");
    EXPECT_EQ(requests[1].Header("Accept"), QByteArray());
}

TEST(GP_TransportTasks, TasksRunOnThePoolAndHandOverToTheOwnersThread)
{
    TGPTransport transport;
    QThread* owner = QThread::currentThread();
    std::atomic<QThread*> worker{nullptr};
    QThread* handedOver = nullptr;
    auto task = std::make_shared<TGPTask>();
    task->Work = [&](TGPTask& ATask) {
        worker = QThread::currentThread();
        transport.RunOnOwner(
            &ATask, [&] { handedOver = QThread::currentThread(); }, 5);
    };
    transport.StartTask(task);
    EXPECT_TRUE(transport.WaitForTasks({task}, 5000));
    EXPECT_EQ(task->State, TGPTask::Finished);
    EXPECT_NE(worker.load(), owner);
    // The worker waited for its hand-over, which the owner ran while it waited for the task.
    EXPECT_EQ(handedOver, owner);
    EXPECT_TRUE(WaitUntil([&] { return task->Done.available() > 0; }));

    // Without a task the work runs at once; a queued post runs when the owner's loop turns.
    bool atOnce = false;
    transport.RunOnOwner(
        nullptr, [&] { atOnce = true; }, 5);
    EXPECT_TRUE(atOnce);
    bool posted = false;
    transport.PostToOwner([&] { posted = true; });
    EXPECT_FALSE(posted);
    EXPECT_TRUE(WaitUntil([&] { return posted; }));
}

TEST(GP_TransportTasks, AStopWithdrawsTheTasksThatHaveNotStarted)
{
    TGPTransport transport;
    transport.Pool().setMaxThreadCount(1);
    TBlockedTask running;
    TBlockedTask waiting;
    transport.StartTask(running.Task);
    transport.StartTask(waiting.Task);
    ASSERT_TRUE(WaitUntil([&] { return running.Ran->load(); }));
    EXPECT_FALSE(transport.WaitForTasks({running.Task, waiting.Task}, 30));

    std::vector<size_t> cancelled;
    int turns = 0;
    const bool complete = transport.WaitForTransferTasks(
        {running.Task, waiting.Task}, 5, [] { return true; },
        [&](size_t AIndex) { cancelled.push_back(AIndex); },
        [&] {
            // The running task goes on to its end; let it go after a few turns.
            if (++turns == 3) running.Release->release();
        });
    EXPECT_FALSE(complete);
    EXPECT_EQ(running.Task->State, TGPTask::Finished);
    EXPECT_EQ(waiting.Task->State, TGPTask::Withdrawn);
    EXPECT_FALSE(waiting.Ran->load());
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled.front(), 0u);
    EXPECT_EQ(cancelled.at(1), 1u);

    // Without a stop the wait reports a complete run.
    TBlockedTask next;
    transport.StartTask(next.Task);
    next.Release->release();
    EXPECT_TRUE(transport.WaitForTransferTasks(
        {next.Task, nullptr}, 5, [] { return false; }, [](size_t) { FAIL() << "nothing to cancel"; }, [] {}));
    EXPECT_TRUE(next.Ran->load());
}

TEST(GP_TransportTasks, TheTransportGoesOnlyAfterEveryTaskLetGo)
{
    auto transport = std::make_unique<TGPTransport>();
    TGPTransport* raw = transport.get();
    std::atomic<int> ended{0};
    auto transfer = std::make_shared<TGPTask>();
    transfer->Work = [&ended, raw](TGPTask& ATask) {
        // A hand-over the owner never runs: the destructor's cancel ends the wait for it.
        raw->RunOnOwner(
            &ATask, [] {}, 5);
        QThread::msleep(50);
        ++ended;
    };
    auto background = std::make_shared<TGPTask>();
    transport->StartTask(transfer);
    transport->StartBackground(background, [&] {
        while (!background->Cancelled)
            QThread::msleep(5);
        ++ended;
    });
    QThread::msleep(20);
    transport.reset();
    EXPECT_EQ(ended.load(), 2);
}

TEST(GP_TransportTasks, EndedTasksAreForgottenAndCancelledOnesLetGo)
{
    TGPTransport transport;
    auto done = std::make_shared<TGPTask>();
    done->Work = [](TGPTask&) {};
    transport.StartTask(done);
    // Once the worker has let go, the transport's list holds the only other reference.
    ASSERT_TRUE(WaitUntil([&] { return done->Done.available() > 0 && done.use_count() == 2; }));
    transport.ForgetEndedTasks();
    EXPECT_EQ(done.use_count(), 1);

    // A task cancelled before it starts ends at once and never runs its work.
    auto withdrawn = std::make_shared<TGPTask>();
    bool ran = false;
    withdrawn->Work = [&](TGPTask&) { ran = true; };
    withdrawn->Cancelled = true;
    transport.StartTask(withdrawn);
    transport.CancelTasks(true);
    EXPECT_EQ(withdrawn->State, TGPTask::Withdrawn);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(TGPTransport::TaskEnded(withdrawn.get()));
    EXPECT_TRUE(TGPTransport::TaskEnded(nullptr));
}
