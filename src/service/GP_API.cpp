#include "GP_API.h"

#include "Sys.DateTimeFormat.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <typeinfo>

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

// The built-in client credentials, kept out of plain sight in the program file; ShiftString with
// the direction off makes them plain.
const char* const kClientIdShifted = "npfjzsgtv";
const char* const kClientSecretShifted = "s8Xu4nZd;MrS6tY{:OdL5i[e8GiK3vVf";

const char* const kDefaultUrlAuth = "https://auth.gotphoto.invalid";
const char* const kDefaultUrlApi = "https://api.gotphoto.invalid";
const char* const kDefaultUrlUpload = "https://upload.gotphoto.invalid";

QString EnvOr(const char* AName, const char* ADefault)
{
    const QString value = qEnvironmentVariable(AName).trimmed();
    return value.isEmpty() ? QString::fromUtf8(ADefault) : value;
}

QString ExceptionClassName(const std::exception& E)
{
    QString name;
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
    name = QString::fromUtf8(status == 0 && demangled ? demangled : typeid(E).name());
    std::free(demangled);
#else
    name = QString::fromUtf8(typeid(E).name());
    name.remove(QStringLiteral("class ")).remove(QStringLiteral("struct "));
#endif
    // std::throw_with_nested wraps the thrown class in a library template; the class meant is
    // its argument.
    if (dynamic_cast<const std::nested_exception*>(&E) && name.startsWith(QLatin1String("std::")) &&
        name.contains(QLatin1Char('<')) && name.endsWith(QLatin1Char('>'))) {
        const int open = name.indexOf(QLatin1Char('<'));
        name = name.mid(open + 1, name.size() - open - 2).trimmed();
    }
    return name;
}

QString ExceptionText(const std::exception& E)
{
    const auto* own = dynamic_cast<const Exception*>(&E);
    return ExceptionClassName(E) + QStringLiteral(": ") +
           (own ? own->Message() : QString::fromUtf8(E.what()));
}

// The exception E wraps (std::throw_with_nested), or null.
std::exception_ptr InnerOf(const std::exception& E)
{
    const auto* nested = dynamic_cast<const std::nested_exception*>(&E);
    return nested ? nested->nested_ptr() : nullptr;
}

// The text of a wrapped exception and, in ANext, the one it wraps in turn.
QString InnerText(const std::exception_ptr& AInner, std::exception_ptr* ANext)
{
    *ANext = nullptr;
    try {
        std::rethrow_exception(AInner);
    } catch (const std::exception& inner) {
        *ANext = InnerOf(inner);
        return ExceptionText(inner);
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QJsonValue ParseJson(const QByteArray& AContent)
{
    const QJsonDocument document = QJsonDocument::fromJson(AContent);
    if (document.isArray()) return document.array();
    if (document.isObject()) return document.object();
    return QJsonValue(QJsonValue::Undefined);
}

// The sample replies of the simulation mode: three jobs, two albums, and an export in the
// service's English header.
const char* const kSampleJobs = R"([
 {"id": "1001", "name": "Sample School 2024", "internal_name": "SAMPLE-SCHOOL-2024", "created": "2024-03-01T09:00:00+00:00"},
 {"id": "1002", "name": "Sample Club 2023", "internal_name": "SAMPLE-CLUB-2023", "created": "2023-06-15T10:30:00+00:00"},
 {"id": "1003", "name": "Sample Team 2022", "internal_name": "SAMPLE-TEAM-2022", "created": "2022-09-01T08:00:00+00:00"}
])";
const char* const kSampleGalleries = R"([
 {"id": "2001", "name": "Class 1a", "description": null, "job_id": "1001", "photo_count": "2"},
 {"id": "2002", "name": "Class 1b", "description": null, "job_id": "1001", "photo_count": "1"}
])";
const char* const kSampleCsv =
    "\"Photo\",\"Photo ID\",\"Type\",\"IndexPhoto\",\"Album\",\"Firstname\",\"Lastname\",\"Gender\","
    "\"Birthdate\",\"Institution\",\"Identifier\",\"Group\",\"Teacher\",\"Expires\",\"Street\",\"Zip\","
    "\"City\",\"State\",\"Access Code\",\"Barcode\",\r\n"
    "\"IMG_0001.jpg\",\"3001\",\"individual\",\"1\",\"Class 1a\",\"Anna\",\"Adams\",\"f\",\"2016-02-03\","
    "\"Sample School\",\"A-1\",\"1a\",\"Mr Brown\",\"2025-07-31\",\"1 Main St\",\"12345\",\"Springfield\","
    "\"IL\",\"ANNA1A\",\"100001\",\r\n"
    "\"IMG_0002.jpg\",\"3002\",\"individual\",\"1\",\"Class 1a\",\"Ben\",\"Baker\",\"m\",\"2016-05-17\","
    "\"Sample School\",\"A-2\",\"1a\",\"Mr Brown\",\"2025-07-31\",\"2 Main St\",\"12345\",\"Springfield\","
    "\"IL\",\"BEN1A\",\"100002\",\r\n"
    "\"IMG_0003.jpg\",\"3003\",\"individual\",\"1\",\"Class 1b\",\"Cara\",\"Clark\",\"f\",\"2015-11-30\","
    "\"Sample School\",\"B-1\",\"1b\",\"Ms Green\",\"2025-07-31\",\"3 Main St\",\"12345\",\"Springfield\","
    "\"IL\",\"CARA1B\",\"100003\",\r\n";

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TGPApi::TGPApi()
    : FContext(std::make_unique<QObject>()), FRESTClient(std::make_unique<QNetworkAccessManager>())
{
    InternalVersion = QStringLiteral("LodixRest 1.37");
    XTESTJOBS = kSampleJobs;
    XGALLERIES = kSampleGalleries;
    XCSV2 = kSampleCsv;

    FSaveRawCSVFolder = QStringLiteral(".") + nPath::PathDelim();
    FJobs.SetSorted(true);

    FClientId = ShiftString(QString::fromLatin1(kClientIdShifted), false);
    FClientSecret = ShiftString(QString::fromLatin1(kClientSecretShifted), false);
    FScope = QStringLiteral("core.jobs.write,core.jobs.read");
    FUrlAuth = EnvOr("VEMITRA_GP_URL_AUTH", kDefaultUrlAuth);
    FUrlApi = EnvOr("VEMITRA_GP_URL_API", kDefaultUrlApi);
    FUrlUpload = EnvOr("VEMITRA_GP_URL_UPLOAD", kDefaultUrlUpload);

    // Qt's pool has no minimum; the sizing rule works from the defaults of a pool that keeps one
    // worker per logical processor and allows 25 times that.
    const int processors = qMax(1, QThread::idealThreadCount());
    const int defaultMin = processors;
    const int defaultMax = 25 * processors;
    const int wantedMin = qMax(defaultMin, 2);
    const int wantedMax = qMin(defaultMax / 2, 8);
    ThreadInfo =
        QStringLiteral("%1 %2 - %3 %4").arg(wantedMin).arg(wantedMax).arg(defaultMin).arg(defaultMax);
    FThreadpool.setMaxThreadCount(qMax(2, wantedMax));
    AddLog(QStringLiteral("Min/Max Threads: %1 %2")
               .arg(qMin(wantedMin, FThreadpool.maxThreadCount()))
               .arg(FThreadpool.maxThreadCount()),
           false, 1);
}

TGPApi::~TGPApi()
{
    // A worker may still hand work to FContext: it must have let go before the context goes.
    CancelTasks(true);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGPApi::SetTimeOut(int AValue)
{
    FTimeOut = qBound(0, AValue, 300000);
}

void TGPApi::SetMaxJobsLoaded(int AValue)
{
    FMaxJobsLoaded = qBound(1, AValue, 10000000);
}

void TGPApi::SetMaxGalleriesLoaded(int AValue)
{
    FMaxGalleriesLoaded = qBound(1, AValue, 10000000);
}

void TGPApi::SetSaveRawCSVFolder(const QString& AValue)
{
    const QString folder = AValue.trimmed();
    // An empty folder would become a lone delimiter, the root of the file system.
    FSaveRawCSVFolder = folder.isEmpty() ? QStringLiteral(".") + nPath::PathDelim()
                                         : nPath::IncludeTrailingPathDelimiter(folder);
}

bool TGPApi::SetUserCredentials(const QString& AUserName, const QString& APassword)
{
    SetUsername(AUserName);
    SetPassword(APassword);
    return true;
}

QString TGPApi::ShiftString(const QString& AText, bool ADirection)
{
    QString result = AText;
    const int sign = ADirection ? 1 : -1;
    for (int i = 0; i < result.size(); ++i) {
        // Position i + 1 counted from 1: odd positions move by 2, even ones by 1.
        const int step = (i % 2 == 0) ? 2 : 1;
        result[i] = QChar(char16_t(result[i].unicode() + sign * step));
    }
    return result;
}

void TGPApi::Stop()
{
    fStop = true;
    ++FStopSignals;
    AddLog(QStringLiteral("Stop signalled."), true, 9);
}

// ---------------------------------------------------------------------------------------------
// Logs

void TGPApi::AddLog(const QString& AMsg, bool ANotify, int ALevel, const QString& ATag)
{
    try {
        const QString stamp =
            FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), QDateTime::currentDateTime()) +
            QStringLiteral(": ");
        const QString tag = ATag.trimmed();
        const QString tagPart = tag.isEmpty() ? QString() : QStringLiteral("[") + tag + QStringLiteral("]: ");
        FLogAll.append(stamp + tagPart + AMsg);
        if (ALevel >= 9) FLog.append(stamp + AMsg);
        if (ANotify && OnMessage) OnMessage(this, AMsg);
    } catch (...) {
        // Logging never breaks an operation.
    }
}

void TGPApi::AddLogException(const std::exception& E, int ALevel, const QString& ATag)
{
    try {
        QString text = ExceptionText(E);
        // The directly wrapped exception is the inner one, the innermost of the chain the base.
        QStringList chain;
        std::exception_ptr next = InnerOf(E);
        while (next && chain.size() < 100)
            chain.append(InnerText(std::exception_ptr(next), &next));
        if (!chain.isEmpty()) text += QStringLiteral("  B: ") + chain.last();
        if (chain.size() > 1) text += QStringLiteral("  I: ") + chain.first();
        AddLog(text, false, ALevel, ATag);
    } catch (...) {
    }
}

void TGPApi::AddLogCurrentException(int ALevel, const QString& ATag)
{
    try {
        throw;
    } catch (const std::exception& e) {
        AddLogException(e, ALevel, ATag);
    } catch (...) {
        AddLog(QStringLiteral("Unknown exception"), false, ALevel, ATag);
    }
}

void TGPApi::AddLogProgress(int ADone, int ATotal, int ADoneRun, int ATotalRun, qint64 AElapsedMs,
                            const QString& AText, bool ANotify, int ALevel, const QString& ATag)
{
    try {
        const double done = ADoneRun < 1 ? 1 : ADoneRun;
        const double total = ATotalRun < 1 ? 1 : ATotalRun;
        const double elapsed = double(AElapsedMs);
        const double daysLeft = (elapsed / done * total - elapsed) / 86400000.0;
        QString line = QStringLiteral("%1 %2 of %3").arg(AText).arg(ADone).arg(ATotal);
        if (ADoneRun > 5 && daysLeft > 0.000025)
            line += QStringLiteral(", Time left: ") + nStr::TimeToStr(daysLeft, QStringLiteral("hh:nn:ss")) +
                    QStringLiteral(".");
        else
            line += QStringLiteral(".");
        AddLog(line, ANotify, ALevel, ATag);
    } catch (...) {
        AddLogCurrentException(ALevel, QStringLiteral("ADL"));
    }
}

QString TGPApi::MaskSecret(const QString& ASecret)
{
    // Never more than half of it, and at most four characters.
    return ASecret.left(qMin(4, int(ASecret.size() / 2))) + QStringLiteral("...");
}

bool TGPApi::IsHeaderToken(const QString& AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar AChar) {
        return AChar.unicode() > 0x20 && AChar.unicode() < 0x7F;
    });
}

void TGPApi::Progress(double AValue)
{
    if (OnProgress) OnProgress(this, qBound(0.0, AValue, 100.0));
}

// ---------------------------------------------------------------------------------------------
// Requests

TGPRequest TGPApi::NewRequest(const QByteArray& AMethod, const QString& ABaseUrl, const QString& AResource,
                              int ATimeOut) const
{
    TGPRequest request;
    request.Method = AMethod;
    request.BaseUrl = ABaseUrl;
    request.Resource = AResource;
    request.Token = FToken;
    request.UserAgent = InternalVersion;
    request.TimeOut = ATimeOut;
    request.Simulate = FSimulate;
    return request;
}

void TGPApi::Simulated(TGPRequest& ARequest, int APause, int AStatus, const QByteArray& ABody) const
{
    ARequest.SimulatedPause = APause;
    ARequest.SimulatedStatus = AStatus;
    ARequest.SimulatedBody = ABody;
}

int TGPApi::SimulatedTransferPause() const
{
    const int pauseMin = qMax(0, FTiming.SimulateRandomMin);
    const int pauseMax = qMax(pauseMin, FTiming.SimulateRandomMax);
    return int(QRandomGenerator::global()->bounded(pauseMin, pauseMax + 1));
}

TGPResponse TGPApi::Execute(const TGPRequest& ARequest)
{
    return Execute(*FRESTClient, ARequest, nullptr, FTiming.CancelPoll);
}

TGPResponse TGPApi::Execute(QNetworkAccessManager& AManager, const TGPRequest& ARequest,
                            const std::atomic<bool>* ACancel, int ACancelPoll)
{
    const auto cancelled = [ACancel] { return ACancel && ACancel->load(); };
    if (cancelled()) throw EGPNetworkError(QStringLiteral("The request was cancelled"));

    QEventLoop loop;
    QTimer cancelPoll;
    if (ACancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (cancelled()) loop.quit();
        });
        cancelPoll.start(qMax(1, ACancelPoll));
    }

    if (ARequest.Simulate) {
        QTimer::singleShot(qMax(0, ARequest.SimulatedPause), &loop, &QEventLoop::quit);
        loop.exec();
        if (cancelled()) throw EGPNetworkError(QStringLiteral("The request was cancelled"));
        TGPResponse response;
        response.Status = ARequest.SimulatedStatus;
        response.StatusText =
            ARequest.SimulatedStatus == 201 ? QStringLiteral("Created") : QStringLiteral("OK");
        response.Content = ARequest.SimulatedBody;
        response.Json = ParseJson(response.Content);
        return response;
    }

    QString base = ARequest.BaseUrl;
    if (base.endsWith(QLatin1Char('/')) && ARequest.Resource.startsWith(QLatin1Char('/'))) base.chop(1);
    const QUrl url(base + ARequest.Resource);
    if (!url.isValid()) throw EGPNetworkError(QStringLiteral("Invalid address \"%1\"").arg(url.toString()));

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", ARequest.UserAgent.toUtf8());
    if (!ARequest.Token.isEmpty()) {
        if (!IsHeaderToken(ARequest.Token))
            throw EGPNetworkError(QStringLiteral("The access token cannot be sent in a header"));
        request.setRawHeader("Authorization", "Bearer " + ARequest.Token.toLatin1());
        // The token goes to the service's own host only.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    if (ARequest.Method != "GET") request.setHeader(QNetworkRequest::ContentTypeHeader, ARequest.ContentType);
    request.setTransferTimeout(ARequest.TimeOut);

    std::unique_ptr<QNetworkReply> reply;
    if (ARequest.Method == "GET")
        reply.reset(AManager.get(request));
    else if (ARequest.Method == "POST")
        reply.reset(AManager.post(request, ARequest.Body));
    else
        reply.reset(AManager.sendCustomRequest(request, ARequest.Method, ARequest.Body));
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        throw EGPNetworkError(QStringLiteral("The request was cancelled"));
    }

    // An error status is the operation's to judge; a broken transfer (also one that broke off
    // after the status line, which would leave a truncated body) is no reply at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = int(reply->error());
    const bool statusError = (error > 200 && error < 300) || (error > 400 && error < 500);
    if (!status.isValid() || (error != QNetworkReply::NoError && !statusError))
        throw EGPNetworkError(reply->errorString());
    TGPResponse response;
    response.Status = status.toInt();
    response.StatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.Content = reply->readAll();
    // Qt now and then hands on a body that broke off, without an error, when the server closes
    // the connection; the announced length shows it. A compressed body announces the length
    // before decompression, so it cannot be checked this way.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        for (const QByteArray& announced : reply->rawHeader("Content-Length").split(',')) {
            bool ok = false;
            const qint64 length = announced.trimmed().toLongLong(&ok);
            if (ok && length != response.Content.size())
                throw EGPNetworkError(QStringLiteral("The reply broke off after %1 of %2 bytes")
                                          .arg(response.Content.size())
                                          .arg(length));
        }
    }
    response.Json = ParseJson(response.Content);
    return response;
}

void TGPApi::RaiseStatusError(const TGPResponse& AResponse)
{
    throw EGPStatusError(QStringLiteral("%1 %2").arg(AResponse.Status).arg(AResponse.StatusText));
}

void TGPApi::Pause(int AMs)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(0, AMs), &loop, &QEventLoop::quit);
    loop.exec();
}

QString TGPApi::ExceptionLine(const std::exception_ptr& AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception& e) {
        return ExceptionText(e);
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QByteArray TGPApi::ReadWholeFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read \"%1\": %2").arg(AFileName, file.errorString()));
    return bytes;
}

QString TGPApi::ElapsedText(qint64 AMs)
{
    return nStr::TimeToStr(double(AMs) / 86400000.0, QStringLiteral("hh:nn:ss"));
}

// ---------------------------------------------------------------------------------------------
// Transfer tasks

void TGPApi::TaskRun(const TGPTask* ATask, const std::function<void()>& AWork, int ACancelPoll)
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
    // itself waiting for the task (the client's destructor).
    while (!ran->tryAcquire(1, qMax(1, ACancelPoll)))
        if (ATask->Cancelled) return;
}

void TGPApi::TaskLog(const TGPTask* ATask, const QString& AMsg, bool ANotify, int ALevel, const QString& ATag,
                     int ACancelPoll)
{
    TaskRun(
        ATask, [this, AMsg, ANotify, ALevel, ATag] { AddLog(AMsg, ANotify, ALevel, ATag); }, ACancelPoll);
}

void TGPApi::TaskLogException(const TGPTask* ATask, const std::exception_ptr& AError, int ALevel,
                              const QString& ATag, int ACancelPoll)
{
    TaskRun(
        ATask,
        [this, AError, ALevel, ATag] {
            try {
                std::rethrow_exception(AError);
            } catch (...) {
                AddLogCurrentException(ALevel, ATag);
            }
        },
        ACancelPoll);
}

void TGPApi::StartTask(const std::shared_ptr<TGPTask>& ATask)
{
    FTasks.push_back(ATask);
    FThreadpool.start([ATask] {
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

void TGPApi::CancelTask(TGPTask& ATask)
{
    if (ATask.State == TGPTask::Finished) return;
    ATask.CancelRequested = true;
    int waiting = TGPTask::Waiting;
    ATask.State.compare_exchange_strong(waiting, TGPTask::Withdrawn);
}

bool TGPApi::TaskEnded(const TGPTask* ATask)
{
    // A task that could not even be made has nothing left to wait for.
    return !ATask || ATask->State == TGPTask::Finished || ATask->State == TGPTask::Withdrawn;
}

bool TGPApi::WaitForTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks, int AMs)
{
    const auto allEnded = [&ATasks] {
        return std::all_of(ATasks.begin(), ATasks.end(),
                           [](const std::shared_ptr<TGPTask>& ATask) { return TaskEnded(ATask.get()); });
    };
    QElapsedTimer watch;
    watch.start();
    // Short steps, so that the last task's end is seen at once.
    while (!allEnded() && watch.elapsed() < AMs)
        Pause(int(qBound(qint64(1), qint64(AMs) - watch.elapsed(), qint64(5))));
    return allEnded();
}

bool TGPApi::WaitForTransferTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks,
                                  const std::function<void()>& AOnTurn)
{
    while (!WaitForTasks(ATasks, FTiming.TaskPoll)) {
        if (fStop)
            for (size_t i = 0; i < ATasks.size(); ++i) {
                TGPTask* task = ATasks[i].get();
                if (!task || task->State == TGPTask::Finished) continue;
                CancelTask(*task);
                AddLog(QStringLiteral("CANCEL %1.").arg(i), false, 1);
            }
        AOnTurn();
    }
    return std::none_of(ATasks.begin(), ATasks.end(), [](const std::shared_ptr<TGPTask>& ATask) {
        return ATask && ATask->CancelRequested;
    });
}

void TGPApi::ForgetEndedTasks()
{
    FTasks.erase(
        std::remove_if(FTasks.begin(), FTasks.end(),
                       [](const std::shared_ptr<TGPTask>& ATask) { return ATask->Done.available() > 0; }),
        FTasks.end());
}

// ---------------------------------------------------------------------------------------------
// Login

bool TGPApi::GetToken()
{
    try {
        TGPRequest request = NewRequest("POST", FUrlAuth, QStringLiteral("/oauth/access_token"), FTimeOut);
        request.Token.clear();
        FToken.clear();
        request.Body = TGPJsonWriter()
                           .Add(QStringLiteral("grant_type"), "password")
                           .Add(QStringLiteral("username"), Fusername)
                           .Add(QStringLiteral("password"), Fpassword)
                           .Add(QStringLiteral("client_id"), FClientId)
                           .Add(QStringLiteral("client_secret"), FClientSecret)
                           .Add(QStringLiteral("scope"), FScope)
                           .ToJson();
        Simulated(request, FTiming.SimulateShort, 200,
                  TGPJsonWriter()
                      .Add(QStringLiteral("access_token"), "SIMULATED-TOKEN-0000")
                      .Add(QStringLiteral("token_type"), "Bearer")
                      .Add(QStringLiteral("expires_in"), 3600)
                      .ToJson());

        const TGPResponse response = Execute(request);
        if (response.Status != 0 && response.Status != 200) RaiseStatusError(response);
        const QJsonValue token = response.Json.toObject().value(QStringLiteral("access_token"));
        if (token.isUndefined()) return false;
        const QString text = token.toString();
        if (!token.isString() || !IsHeaderToken(text))
            throw EGPJsonError(QStringLiteral("The access token is no printable text"));
        FToken = text;
        AddLog(QStringLiteral("Token received: %1").arg(MaskSecret(FToken)), true, 9);
        return true;
    } catch (...) {
        AddLogCurrentException(1, QStringLiteral("GTK"));
        return false;
    }
}
