#include "GP_Transport.h"

#include "GP_Exchange.h"
#include "GP_LineMeter.h"
#include "GP_TransportWatch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace {

// How much of a reply Qt holds before the client has read it: with a bound, Qt stops reading
// from the connection until the client catches up, so a fast server cannot pile up a body in
// memory faster than the limit check sees it.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// The wait for a set of tasks looks this often (ms), so that the last task's end is seen at once.
constexpr int kTaskWaitStep = 5;

// Whether a failed reply is one the service sent, with a status for the operation to judge, or a
// failure of the transfer itself. Qt names some statuses (ContentAccessDenied for 403,
// InternalServerError for 500, ProtocolInvalidOperationError for 400, ...); every status it has no
// name for is UnknownContentError (4xx) or UnknownServerError (5xx): those are replies too. The
// other "Unknown..." codes (UnknownNetworkError, UnknownProxyError) and ProtocolFailure say that
// no whole reply arrived, and count as transport errors with everything in their ranges.
bool IsStatusError(QNetworkReply::NetworkError AError)
{
    return (AError >= QNetworkReply::ContentAccessDenied && AError <= QNetworkReply::UnknownContentError) ||
           (AError >= QNetworkReply::InternalServerError && AError <= QNetworkReply::UnknownServerError) ||
           AError == QNetworkReply::ProtocolInvalidOperationError;
}

// No request leaves the program: the prepared reply comes after its pause, unless the task is
// cancelled meanwhile.
TGPResponse ExecuteSimulated(const TGPRequest& ARequest, const std::function<bool()>& ACancelled,
                             int ACancelPoll, const TGPBodySink& ASink)
{
    QEventLoop loop;
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (ACancelled()) loop.quit();
    });
    cancelPoll.start(qMax(1, ACancelPoll));
    QTimer::singleShot(qMax(0, ARequest.SimulatedPause), &loop, &QEventLoop::quit);
    loop.exec();
    if (ACancelled()) throw EGPNetworkError(QStringLiteral("The request was cancelled"));
    TGPResponse response;
    response.Status = ARequest.SimulatedStatus;
    response.StatusText = ARequest.SimulatedStatus == 201 ? QStringLiteral("Created") : QStringLiteral("OK");
    response.BodyBytes = ARequest.SimulatedBody.size();
    QString reason;
    if (ASink && TGPHttp::IsSuccess(response.Status)) {
        if (!ASink(ARequest.SimulatedBody.constData(), ARequest.SimulatedBody.size(), &reason))
            throw EFileError(reason);
    } else {
        response.Content = ARequest.SimulatedBody;
    }
    response.Json = TGPHttp::ParseJson(response.Content);
    return response;
}

// The request as Qt sends it; raises EGPNetworkError for an address or a token that cannot go out.
QNetworkRequest NetworkRequest(const TGPRequest& ARequest)
{
    QNetworkRequest request(TGPHttp::Url(ARequest));
    for (const auto& [name, value] : TGPHttp::Headers(ARequest))
        request.setRawHeader(name, value);
    // The token goes to the service's own host only.
    if (!ARequest.Token.isEmpty())
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// What both transports do before a request goes: a cancelled task sends nothing, a simulated
// request gets its prepared reply, and a run whose line was found too slow sends nothing more.
// The reply when the request is settled without the network.
std::optional<TGPResponse> BeforeSending(const TGPRequest& ARequest, const std::function<bool()>& ACancelled,
                                         int ACancelPoll, const TGPBodySink& ASink)
{
    if (ACancelled()) throw EGPNetworkError(QStringLiteral("The request was cancelled"));
    if (ARequest.Simulate) return ExecuteSimulated(ARequest, ACancelled, ACancelPoll, ASink);
    if (ARequest.LineMeter && ARequest.LineMeter->TooSlow())
        throw EGPTooSlow(ARequest.LineMeter->TooSlowReason(), ARequest.LineMeter->TooSlowRate());
    return std::nullopt;
}

std::function<bool()> CancelledFor(const TGPTask* ATask)
{
    return [ATask] { return ATask && (ATask->Cancelled || ATask->CancelRequested); };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TGPTransport::TGPTransport()
    : FContext(std::make_unique<QObject>()), FManager(std::make_unique<QNetworkAccessManager>())
{}

TGPTransport::~TGPTransport()
{
    // A task may still hand work to FContext: it must have let go before the context goes.
    CancelTasks(true);
}

// ---------------------------------------------------------------------------------------------
// Requests

void TGPTransport::Pause(int AMs)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, AMs), &loop, &QEventLoop::quit);
    loop.exec();
}

TGPResponse TGPTransport::Execute(const TGPRequest& ARequest, int ACancelPoll)
{
    return Execute(*FManager, ARequest, nullptr, ACancelPoll);
}

TGPResponse TGPTransport::ExecuteOnce(const TGPRequest& ARequest, const TGPTask* ATask, int ACancelPoll)
{
    const std::function<bool()> cancelled = CancelledFor(ATask);
    if (std::optional<TGPResponse> settled = BeforeSending(ARequest, cancelled, ACancelPoll, {}))
        return *settled;
    const QUrl url = TGPHttp::Url(ARequest);
    TGPTransportWatch watch(ARequest, ARequest.LineMeter ? ARequest.LineMeter->Now() : 0);
    return TGPExchange(ARequest, url, TGPHttp::Headers(ARequest), watch).Run(cancelled, ACancelPoll);
}

TGPResponse TGPTransport::Execute(QNetworkAccessManager& AManager, const TGPRequest& ARequest,
                                  const TGPTask* ATask, int ACancelPoll, const TGPBodySink& ASink)
{
    if (ARequest.SendOnce) return ExecuteOnce(ARequest, ATask, ACancelPoll);
    const std::function<bool()> cancelled = CancelledFor(ATask);
    if (std::optional<TGPResponse> settled = BeforeSending(ARequest, cancelled, ACancelPoll, ASink))
        return *settled;

    const QNetworkRequest request = NetworkRequest(ARequest);
    // Declared before the reply, so that nothing its signals reach is gone before it.
    QEventLoop loop;
    TGPTransportWatch watch(ARequest, ARequest.LineMeter ? ARequest.LineMeter->Now() : 0);

    QElapsedTimer clock;
    QByteArray content;
    bool sinking = false;

    // Qt holds back the reply of a request without a body to the read buffer's bound, but not the
    // reply of one that sends a body (the upload's path takes no notice of the bound, so a server
    // can push data in faster than the abort below lands). A request with nothing to send goes
    // without an upload, so that the bound holds for it: the job's CSV export, the large reply.
    std::unique_ptr<QNetworkReply> reply;
    if (ARequest.Method == "GET") {
        reply.reset(AManager.get(request));
    } else if (ARequest.Body.isEmpty()) {
        QNetworkRequest empty = request;
        empty.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply.reset(AManager.sendCustomRequest(empty, ARequest.Method));
    } else {
        reply.reset(AManager.sendCustomRequest(request, ARequest.Method, ARequest.Body));
    }
    reply->setReadBufferSize(kReadBufferBytes);
    clock.start();

    // The body is read as it arrives and held here, or handed to the sink once the status says
    // it is the reply the caller wants; the watch ends a reply that claims or sends more than the
    // request's limit there and then.
    const auto endIf = [&reply](bool AEnds) {
        if (AEnds) reply->abort();
    };
    const auto take = [&] {
        if (watch.End() != TGPTransportWatch::TEnd::None) return;
        const qint64 wanted = qMin(watch.Room(), reply->bytesAvailable());
        if (wanted <= 0) return;
        const QByteArray piece = reply->read(wanted);
        if (watch.Taken(piece.size())) {
            endIf(true);
        } else if (!sinking) {
            content += piece;
        } else {
            QString why;
            if (!ASink(piece.constData(), piece.size(), &why)) endIf(watch.SinkFailed(why));
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        if (watch.Announced(TGPHttp::AnnouncedLengths(reply->rawHeader("Content-Length"))))
            return endIf(true);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        sinking =
            bool(ASink) && status.isValid() && TGPHttp::IsSuccess(status.toInt()) && watch.BodyBytes() == 0;
    });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop,
                     [&](qint64 ASent, qint64) { endIf(watch.Sent(ASent, clock.elapsed())); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 AReceived, qint64) { endIf(watch.Received(AReceived, clock.elapsed())); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &loop,
                     [&] { endIf(watch.Look(clock.elapsed(), cancelled())); });
    watchdog.start(watch.Interval(ACancelPoll));
    if (!reply->isFinished()) loop.exec();
    watchdog.stop();
    watch.Finish(clock.elapsed());
    watch.Raise();
    if (!reply->isFinished()) {
        reply->abort();
        throw EGPNetworkError(QStringLiteral("The request was cancelled"));
    }

    // An error status is the operation's to judge; a broken transfer (also one that broke off
    // after the status line, which would leave a truncated body) is no reply at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid()) throw EGPNetworkError(reply->errorString(), true);
    if (error != QNetworkReply::NoError && !IsStatusError(error)) throw EGPNetworkError(reply->errorString());
    take();
    watch.Raise();

    TGPResponse response;
    response.Status = status.toInt();
    response.StatusText =
        TGPHttp::ReasonPhrase(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    response.ContentType = reply->rawHeader("Content-Type");
    response.Content = content;
    response.BodyBytes = watch.BodyBytes();
    // Qt now and then hands on a body that broke off, without an error, when the server closes
    // the connection; the announced length shows it. A compressed body announces the length
    // before decompression, so it cannot be checked this way.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        for (const qint64 length : TGPHttp::AnnouncedLengths(reply->rawHeader("Content-Length")))
            if (length != response.BodyBytes)
                throw EGPNetworkError(QStringLiteral("The reply broke off after %1 of %2 bytes")
                                          .arg(response.BodyBytes)
                                          .arg(length));
    }
    response.Json = TGPHttp::ParseJson(response.Content);
    return response;
}

// ---------------------------------------------------------------------------------------------
// Worker tasks

void TGPTransport::StartTask(const std::shared_ptr<TGPTask>& ATask)
{
    FTasks.push_back(ATask);
    FPool.start([ATask] {
        int waiting = TGPTask::Waiting;
        if (ATask->Cancelled) {
            ATask->State.compare_exchange_strong(waiting, TGPTask::Withdrawn);
        } else if (ATask->State.compare_exchange_strong(waiting, TGPTask::Running)) {
            ATask->Work(*ATask);
            ATask->State = TGPTask::Finished;
        }
        ATask->Work = nullptr;
        ATask->Done.release();
    });
}

void TGPTransport::StartBackground(const std::shared_ptr<TGPTask>& ATask, std::function<void()> AWork)
{
    FTasks.push_back(ATask);
    QThreadPool::globalInstance()->start([ATask, work = std::move(AWork)] {
        work();
        ATask->Done.release();
    });
}

void TGPTransport::CancelTask(TGPTask& ATask)
{
    if (ATask.State == TGPTask::Finished) return;
    ATask.CancelRequested = true;
    int waiting = TGPTask::Waiting;
    ATask.State.compare_exchange_strong(waiting, TGPTask::Withdrawn);
}

bool TGPTransport::TaskEnded(const TGPTask* ATask)
{
    // A task that could not even be made has nothing left to wait for.
    return !ATask || ATask->State == TGPTask::Finished || ATask->State == TGPTask::Withdrawn;
}

bool TGPTransport::WaitForTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks, int AMs)
{
    const auto allEnded = [&ATasks] {
        return std::all_of(ATasks.begin(), ATasks.end(),
                           [](const std::shared_ptr<TGPTask>& ATask) { return TaskEnded(ATask.get()); });
    };
    QElapsedTimer watch;
    watch.start();
    while (!allEnded() && watch.elapsed() < AMs)
        Pause(int(qBound(qint64(1), qint64(AMs) - watch.elapsed(), qint64(kTaskWaitStep))));
    return allEnded();
}

bool TGPTransport::WaitForTransferTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks, int APoll,
                                        const std::function<bool()>& AStopRequested,
                                        const std::function<void(size_t AIndex)>& AOnCancel,
                                        const std::function<void()>& AOnTurn)
{
    while (!WaitForTasks(ATasks, APoll)) {
        if (AStopRequested())
            for (size_t i = 0; i < ATasks.size(); ++i) {
                TGPTask* task = ATasks[i].get();
                if (!task || task->State == TGPTask::Finished) continue;
                CancelTask(*task);
                AOnCancel(i);
            }
        AOnTurn();
    }
    return std::none_of(ATasks.begin(), ATasks.end(), [](const std::shared_ptr<TGPTask>& ATask) {
        return ATask && ATask->CancelRequested;
    });
}

void TGPTransport::ForgetEndedTasks()
{
    FTasks.erase(
        std::remove_if(FTasks.begin(), FTasks.end(),
                       [](const std::shared_ptr<TGPTask>& ATask) { return ATask->Done.available() > 0; }),
        FTasks.end());
}

void TGPTransport::CancelTasks(bool AWait)
{
    for (const auto& task : FTasks)
        task->Cancelled = true;
    if (AWait)
        for (const auto& task : FTasks)
            task->Done.acquire();
    FTasks.erase(std::remove_if(FTasks.begin(), FTasks.end(),
                                [AWait](const std::shared_ptr<TGPTask>& ATask) {
                                    return AWait || ATask->Done.available() > 0;
                                }),
                 FTasks.end());
}

// ---------------------------------------------------------------------------------------------
// Hand-over

void TGPTransport::RunOnOwner(const TGPTask* ATask, const std::function<void()>& AWork, int ACancelPoll)
{
    if (!ATask) {
        AWork();
        return;
    }
    if (ATask->Cancelled) return;
    auto ran = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        FContext.get(),
        [AWork, ran] {
            try {
                AWork();
            } catch (...) {
                // Nothing crosses the event loop.
            }
            ran->release();
        },
        Qt::QueuedConnection);
    // Polled rather than blocked on, so that a cancelled task never waits for a thread that is
    // itself waiting for the task (the transport's destructor).
    while (!ran->tryAcquire(1, qMax(1, ACancelPoll)))
        if (ATask->Cancelled) return;
}

void TGPTransport::PostToOwner(std::function<void()> AWork)
{
    QMetaObject::invokeMethod(
        FContext.get(),
        [work = std::move(AWork)] {
            try {
                work();
            } catch (...) {
                // Nothing crosses the event loop.
            }
        },
        Qt::QueuedConnection);
}
