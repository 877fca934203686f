#pragma once
// How the photo-service client talks to the service: one request and its reply, and the worker
// tasks of the photo transfers with their start, cancel, wait and hand-over to the thread that
// owns the transport (the user-interface thread). TGPApi, the client the rest of the program
// knows, runs every request and every task through one instance.
//
// Replies are untrusted. Each request carries a byte limit for its kind of reply
// (TGPReplyLimits): a reply that announces a longer body is refused before the body is read, one
// that sends more is aborted as soon as it passes the limit, so a broken or hostile server can
// neither fill the memory nor make the client write a giant file. A body that goes to a file is
// handed on piece by piece as it arrives (TGPBodySink), so that memory holds no more of it than
// Qt's read buffer. Only http and https addresses are fetched: an address from a reply never makes
// the client read a local file.
//
// Every request ends as a time-out when nothing moves for its time-out. A request that moves too
// slowly ends too, so that a server trickling a byte now and then cannot hold a run for good: from
// a stated time after its first byte on it is held against a rate floor
// (TGPRequest::MinBytesPerSecond). The floor judges the line, not one request's share of it: the
// transfers of a run share the line and a meter (TGPRequest::LineMeter), so a transfer below the
// floor goes on while the line as a whole keeps it up and the transfer gets its share; it ends
// as a time-out when it gets far less than its share while the line moves (a trickle), and with
// EGPTooSlow, the whole run with it, when the line as a whole stays below the floor. A request
// without a meter is its line alone. TGPTransportWatch keeps these watches, TGPRateFloor the
// floor's defaults.
//
// A request that changes what the service holds goes once, on a connection the client drives
// itself (TGPExchange): its progress is what the service acknowledged, not what the system took
// into its send queue, and a connection the client ends is reset, so that nothing of it arrives
// later.

#include "GP_Request.h"
#include "Sys.Errors.h"

#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QObject;

// What the wait for a run's transfer tasks reports once they have all ended and a stop had
// cancelled some of them.
VEMITRA_DECLARE_EXCEPTION(EGPTaskCancelled, Exception)

// A worker task's link to the transport: the transport cancels it, the task releases Done when
// it no longer touches anything of the transport or of the client that made it.
struct TGPTask
{
    // The client is going away or no longer wants the result: requests end, hand-overs are dropped.
    std::atomic<bool> Cancelled{false};
    QSemaphore Done;

    // Transfer tasks (one photo or file each). A stop cancels a task that has not started, which
    // then ends without doing anything; one that runs has its request aborted and then ends.
    enum : int { Waiting, Running, Finished, Withdrawn };
    std::atomic<int> State{Waiting};
    std::atomic<bool> CancelRequested{false};
    // The task's body, run once on a worker thread; it catches everything itself.
    std::function<void(TGPTask& ATask)> Work;
};

// Takes the body of a successful reply piece by piece, in order, as it arrives. False, with the
// reason in AReason, ends the request: Execute then raises EFileError with that reason.
using TGPBodySink = std::function<bool(const char* AData, qint64 ASize, QString* AReason)>;

class TGPTransport
{
public:
    // Made on the thread that will own it; that thread's event loop runs the hand-overs.
    TGPTransport();
    // Cancels every task and waits until each has let go.
    ~TGPTransport();
    TGPTransport(const TGPTransport&) = delete;
    TGPTransport& operator=(const TGPTransport&) = delete;

    // --- Requests. Two transports side by side: Qt's network access manager for every request
    // that may be sent again, and the client's own connection for one that goes once
    // (TGPRequest::SendOnce, GP_Exchange.h). Each raises EGPNetworkError when no whole reply came
    // within the request's limits (EGPTimeOut when it came too late, EGPTooSlow when its line is
    // too slow, also before anything is sent when the run's line was found too slow already),
    // also when ATask was cancelled or a stop cancelled it meanwhile (looked at every ACancelPoll
    // ms). A reply with an error status is returned for the caller to judge.
    // The owner's thread's manager.
    QNetworkAccessManager& Manager() { return *FManager; }
    // On the owner's thread, with that manager or the own connection, as the request says.
    TGPResponse Execute(const TGPRequest& ARequest, int ACancelPoll);
    // On any thread, with a manager of that thread; waits in an event loop of its own. With ASink
    // the body of a successful reply (status 2xx) goes there instead of into Content. A request
    // that goes once goes on its own connection instead.
    static TGPResponse Execute(QNetworkAccessManager& AManager, const TGPRequest& ARequest,
                               const TGPTask* ATask, int ACancelPoll, const TGPBodySink& ASink = {});
    // On any thread, on a connection of its own that the client drives itself: a request that
    // goes once (GP_Exchange.h).
    static TGPResponse ExecuteOnce(const TGPRequest& ARequest, const TGPTask* ATask, int ACancelPoll);
    // Waits AMs milliseconds, running the calling thread's event loop.
    static void Pause(int AMs);

    // --- Worker tasks.
    // The transfers' own workers; the client sizes the pool.
    QThreadPool& Pool() { return FPool; }
    // Queues a transfer task on the pool.
    void StartTask(const std::shared_ptr<TGPTask>& ATask);
    // Runs AWork once on Qt's global pool (the background CSV request, which must not wait behind
    // the transfers); Done is released when it returns.
    void StartBackground(const std::shared_ptr<TGPTask>& ATask, std::function<void()> AWork);
    // A stop's cancel: a task that has not started will not; a running one has its request
    // aborted.
    static void CancelTask(TGPTask& ATask);
    // Finished, withdrawn or never made (null).
    static bool TaskEnded(const TGPTask* ATask);
    // Waits up to AMs (running the event loop) for every task to end; true when they have.
    bool WaitForTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks, int AMs);
    // The wait of a transfer run: polls every APoll ms until every task has ended. At each turn,
    // while AStopRequested says so, the tasks that have not finished are cancelled (AOnCancel
    // gets each one's index), then AOnTurn runs. False when a stop cancelled any of them.
    bool WaitForTransferTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks, int APoll,
                              const std::function<bool()>& AStopRequested,
                              const std::function<void(size_t AIndex)>& AOnCancel,
                              const std::function<void()>& AOnTurn);
    // Drops the tasks that have let go.
    void ForgetEndedTasks();
    // Sets every task's Cancelled flag; with AWait blocks until each has let go.
    void CancelTasks(bool AWait);

    // --- Hand-over to the owner's thread. With a null task the work runs at once (the caller is
    // on the owner's thread); otherwise it is queued there and the task waits for it, polling
    // every ACancelPoll ms, unless the task is cancelled meanwhile.
    void RunOnOwner(const TGPTask* ATask, const std::function<void()>& AWork, int ACancelPoll);
    // Queues AWork on the owner's thread without waiting for it.
    void PostToOwner(std::function<void()> AWork);

private:
    // Lives on the owner's thread: the receiver of the work that tasks hand over.
    std::unique_ptr<QObject> FContext;
    std::unique_ptr<QNetworkAccessManager> FManager;
    QThreadPool FPool;
    // Every task that may still run.
    std::vector<std::shared_ptr<TGPTask>> FTasks;
};
