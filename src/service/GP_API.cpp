/*
 * Wraps a REST photo service in a client that logs in, builds requests and logs what happens.
 * GetToken stores the bearer token that NewRequest copies into each later request. Execute sends
 * through FTransport, and a 401 on a request that carried the current token clears it through
 * TokenRefused. Worker tasks never touch the logs or the token directly: TaskLog, TaskLogException
 * and CheckTokenRefused pass their work to FTransport.RunOnOwner. In simulation mode each request
 * carries its own canned status, body and pause instead of going out.
 */
#include "GP_API.h"

#include "Sys.DateTimeFormat.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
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

// Reads an environment override. A variable that is unset, empty or only whitespace falls back to
// ADefault.
QString EnvOr(const char* AName, const char* ADefault)
{
    const QString value = qEnvironmentVariable(AName).trimmed();
    return value.isEmpty() ? QString::fromUtf8(ADefault) : value;
}

// Builds a readable class name from RTTI. On GCC-style compilers the mangled name is demangled,
// and the raw name is used if that fails. Elsewhere the "class "/"struct " prefixes are removed.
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
        // Keeps only the template argument, so a name shaped like std::X<EFoo> becomes EFoo.
        const int open = name.indexOf(QLatin1Char('<'));
        name = name.mid(open + 1, name.size() - open - 2).trimmed();
    }
    return name;
}

// Gives "ClassName: message", such as "EGPStatusError: 404 Not Found". The library's own Exception
// type supplies Message(); every other type supplies what().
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
        // Rethrowing is the only way to reach the object behind an exception_ptr. Anything that is
        // not a std::exception ends the chain, because ANext stays null.
        std::rethrow_exception(AInner);
    } catch (const std::exception& inner) {
        *ANext = InnerOf(inner);
        return ExceptionText(inner);
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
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
{
    // Also sent as the user agent of every request built by NewRequest.
    InternalVersion = QStringLiteral("LodixRest 1.37");
    XTESTJOBS = kSampleJobs;
    XGALLERIES = kSampleGalleries;
    XCSV2 = kSampleCsv;

    FSaveRawCSVFolder = QStringLiteral(".") + nPath::PathDelim();
    FJobs.SetSorted(true);

    FClientId = ShiftString(QString::fromLatin1(kClientIdShifted), false);
    FClientSecret = ShiftString(QString::fromLatin1(kClientSecretShifted), false);
    FScope = QStringLiteral("core.jobs.write,core.jobs.read");
    // Each of the three service addresses can be replaced through the environment without
    // rebuilding.
    FUrlAuth = EnvOr("VEMITRA_GP_URL_AUTH", kDefaultUrlAuth);
    FUrlApi = EnvOr("VEMITRA_GP_URL_API", kDefaultUrlApi);
    FUrlUpload = EnvOr("VEMITRA_GP_URL_UPLOAD", kDefaultUrlUpload);

    // Qt's pool has no minimum; the sizing rule works from the defaults of a pool that keeps one
    // worker per logical processor and allows 25 times that.
    const int processors = qMax(1, QThread::idealThreadCount());
    // Worked example with 4 processors: defaultMin 4, defaultMax 100, wantedMin 4, and wantedMax
    // min(50, 8) = 8. The pool gets 8 threads and the log reads "4 8". With 1 processor, wantedMin
    // rises to 2 and wantedMax is still min(12, 8) = 8.
    const int defaultMin = processors;
    const int defaultMax = 25 * processors;
    const int wantedMin = qMax(defaultMin, 2);
    const int wantedMax = qMin(defaultMax / 2, 8);
    ThreadInfo =
        QStringLiteral("%1 %2 - %3 %4").arg(wantedMin).arg(wantedMax).arg(defaultMin).arg(defaultMax);
    QThreadPool& pool = FTransport.Pool();
    // The pool never gets fewer than 2 threads, whatever the sizing gives.
    pool.setMaxThreadCount(qMax(2, wantedMax));
    AddLog(QStringLiteral("Min/Max Threads: %1 %2")
               .arg(qMin(wantedMin, pool.maxThreadCount()))
               .arg(pool.maxThreadCount()),
           false, 1);
}

TGPApi::~TGPApi()
{
    // Tasks count into this client's members: they must have let go before any member goes.
    FTransport.CancelTasks(true);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGPApi::SetTimeOut(int AValue)
{
    // Clamped to 0…300000, so -5 becomes 0 and 500000 becomes 300000.
    FTimeOut = qBound(0, AValue, 300000);
}

void TGPApi::SetMaxJobsLoaded(int AValue)
{
    // At least 1, so a zero or negative limit still loads one item.
    FMaxJobsLoaded = qBound(1, AValue, 10000000);
}

void TGPApi::SetMaxGalleriesLoaded(int AValue)
{
    FMaxGalleriesLoaded = qBound(1, AValue, 10000000);
}

void TGPApi::SetSaveRawCSVFolder(const QString& AValue)
{
    // A folder of only whitespace counts as empty here.
    const QString folder = AValue.trimmed();
    // An empty folder would become a lone delimiter, the root of the file system.
    FSaveRawCSVFolder = folder.isEmpty() ? QStringLiteral(".") + nPath::PathDelim()
                                         : nPath::IncludeTrailingPathDelimiter(folder);
}

// Always returns true. The setters' results are not checked.
bool TGPApi::SetUserCredentials(const QString& AUserName, const QString& APassword)
{
    SetUsername(AUserName);
    SetPassword(APassword);
    return true;
}

// Shifts each UTF-16 unit by ±2 at even indexes and ±1 at odd ones. With ADirection true, "ab"
// becomes "cc". With it false, "cc" returns to "ab", so the two directions undo each other.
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

// FStop is what WaitForTransferTasks polls to cancel running tasks. FStopSignals counts how many
// times Stop was called.
void TGPApi::Stop()
{
    FStop = true;
    ++FStopSignals;
    AddLog(QStringLiteral("Stop signalled."), true, 9);
}

// ---------------------------------------------------------------------------------------------
// Logs

void TGPApi::AddLog(const QString& AMsg, bool ANotify, int ALevel, const QString& ATag)
{
    // FLogAll gets every entry with its tag. FLog gets only entries of level 9 and above, without
    // the tag. The message goes to the handler only when ANotify is set and the client is not
    // quiet.
    try {
        const QString stamp =
            FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), QDateTime::currentDateTime()) +
            QStringLiteral(": ");
        const QString tag = ATag.trimmed();
        const QString tagPart = tag.isEmpty() ? QString() : QStringLiteral("[") + tag + QStringLiteral("]: ");
        FLogAll.append(stamp + tagPart + AMsg);
        if (ALevel >= 9) FLog.append(stamp + AMsg);
        if (ANotify && !FQuiet) Notify(AMsg);
    } catch (...) {
        // Logging never breaks an operation.
    }
}

void TGPApi::Notify(const QString& AText)
{
    try {
        // The callback receives this client as its sender.
        if (OnMessage) OnMessage(this, AText);
    } catch (...) {
        // Nor does its handler.
    }
}

void TGPApi::AddLogException(const std::exception& E, int ALevel, const QString& ATag)
{
    try {
        QString text = ExceptionText(E);
        // The directly wrapped exception is the inner one, the innermost of the chain the base.
        QStringList chain;
        std::exception_ptr next = InnerOf(E);
        // The limit of 100 ends the walk even if a chain never reaches a null inner exception.
        while (next && chain.size() < 100)
            chain.append(InnerText(std::exception_ptr(next), &next));
        if (!chain.isEmpty()) text += QStringLiteral("  B: ") + chain.last();
        if (chain.size() > 1) text += QStringLiteral("  I: ") + chain.first();
        AddLog(text, false, ALevel, ATag);
    } catch (...) {
    }
}

// A bare throw needs an active exception, so this may only be called from inside a catch handler.
// Without one the language calls std::terminate.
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

// Estimates the remaining time from the pace of the current run in days, the unit TimeToStr takes.
// With 10 of 40 done after 60000 ms: 60000/10*40 - 60000 = 180000 ms, which shows as 00:03:00.
void TGPApi::AddLogProgress(int ADone, int ATotal, int ADoneRun, int ATotalRun, qint64 AElapsedMs,
                            const QString& AText, bool ANotify, int ALevel, const QString& ATag)
{
    try {
        // Run counts below 1 are treated as 1, which avoids division by zero.
        const double done = ADoneRun < 1 ? 1 : ADoneRun;
        const double total = ATotalRun < 1 ? 1 : ATotalRun;
        const double elapsed = double(AElapsedMs);
        const double daysLeft = (elapsed / done * total - elapsed) / 86400000.0;
        QString line = QStringLiteral("%1 %2 of %3").arg(AText).arg(ADone).arg(ATotal);
        // No estimate appears until more than 5 items are done, or when less than 0.000025 days
        // (about 2 seconds) is left.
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

// "abcdefghij" gives "abcd...", "abc" gives "a..." and an empty secret gives "...".
QString TGPApi::MaskSecret(const QString& ASecret)
{
    // Never more than half of it, and at most four characters.
    return ASecret.left(qMin(4, int(ASecret.size() / 2))) + QStringLiteral("...");
}

void TGPApi::Progress(double AValue)
{
    // Clamped to 0…100, so 150 is reported as 100. Nothing is sent while quiet.
    if (OnProgress && !FQuiet) OnProgress(this, qBound(0.0, AValue, 100.0));
}

// Runs every step even when an earlier one throws. Each failure is logged at level 1 under ATag.
void TGPApi::EachStep(const QString& ATag, std::initializer_list<std::function<void()>> ASteps)
{
    for (const std::function<void()>& step : ASteps) {
        try {
            step();
        } catch (...) {
            AddLogCurrentException(1, ATag);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

TGPRequest TGPApi::NewRequest(const QByteArray& AMethod, const QString& ABaseUrl, const QString& AResource,
                              int ATimeOut) const
{
    // The token is copied at creation time. Execute and CheckTokenRefused compare this copy with
    // FToken later, so a reply to an older login cannot clear a newer one.
    TGPRequest request;
    request.Method = AMethod;
    request.BaseUrl = ABaseUrl;
    request.Resource = AResource;
    request.Token = FToken;
    request.UserAgent = InternalVersion;
    request.TimeOut = ATimeOut;
    request.MinBytesPerSecond = FTiming.RateFloorBytesPerSecond;
    request.RateFloorFrom = FTiming.RateFloorFrom;
    request.LineMeter = FRunMeter;
    // Replies are JSON unless the operation says otherwise.
    request.MaxReplyBytes = FReplyLimits.Json;
    request.Simulate = FSimulate;
    return request;
}

void TGPApi::Simulated(TGPRequest& ARequest, int APause, int AStatus, const QByteArray& ABody) const
{
    ARequest.SimulatedPause = APause;
    ARequest.SimulatedStatus = AStatus;
    ARequest.SimulatedBody = ABody;
}

// The pause is drawn uniformly from min to max inclusive (bounded's upper end is exclusive, hence
// the +1). A negative minimum counts as 0. A maximum below the minimum is raised to it, so min 100
// and max 50 always give 100.
int TGPApi::SimulatedTransferPause() const
{
    const int pauseMin = qMax(0, FTiming.SimulateRandomMin);
    const int pauseMax = qMax(pauseMin, FTiming.SimulateRandomMax);
    return int(QRandomGenerator::global()->bounded(pauseMin, pauseMax + 1));
}

// A 401 clears the login only for requests that carried a token. The login request itself has
// none, so a refused login does not reach TokenRefused.
TGPResponse TGPApi::Execute(const TGPRequest& ARequest)
{
    const TGPResponse response = FTransport.Execute(ARequest, FTiming.CancelPoll);
    if (response.Status == 401 && !ARequest.Token.isEmpty()) TokenRefused(ARequest.Token);
    return response;
}

void TGPApi::TokenRefused(const QString& ASentToken)
{
    // A late reply to a request made with an earlier login says nothing about the current one.
    if (FToken.isEmpty() || FToken != ASentToken) return;
    // Clearing the token makes every later request go out without one until GetToken succeeds
    // again.
    FToken.clear();
    FLoginProblem = TGPFailure{TGPFailureKind::LoginRefused, QString()}.Text();
    AddLog(QStringLiteral("The photo service no longer accepts the login (401); please log in again."), true,
           9);
}

// The worker-side form of Execute's 401 check. The lambda captures a copy of the token rather than
// referring to ARequest, and TokenRefused runs through FTransport.RunOnOwner.
void TGPApi::CheckTokenRefused(const TGPTask* ATask, const TGPRequest& ARequest, const TGPResponse& AResponse,
                               int ACancelPoll)
{
    if (AResponse.Status != 401 || ARequest.Token.isEmpty()) return;
    const QString token = ARequest.Token;
    FTransport.RunOnOwner(
        ATask, [this, token] { TokenRefused(token); }, ACancelPoll);
}

void TGPApi::RaiseStatusError(const TGPResponse& AResponse)
{
    // The message begins with the numeric status followed by a space. GetToken's failure handling
    // reads the status back from that first word.
    throw EGPStatusError(QStringLiteral("%1 %2").arg(AResponse.Status).arg(AResponse.StatusText));
}

// Returns an empty string while the meter does not report the line as too slow. Otherwise it
// returns the failure text after logging it at level 9 with notification.
QString TGPApi::LineVerdict(const TGPLineMeter& AMeter)
{
    if (!AMeter.TooSlow()) return QString();
    const QString text =
        TGPFailure{TGPFailureKind::TooSlow, TGPFailure::RateText(AMeter.TooSlowRate())}.Text();
    AddLog(text, true, 9);
    return text;
}

void TGPApi::Pause(int AMs)
{
    TGPTransport::Pause(AMs);
}

// Gives one "ClassName: message" line for a stored exception, without its nested chain.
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

// Reads the file in one piece. EFileError is thrown both when the file cannot be opened and when
// reading it fails.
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

// Converts milliseconds to a fraction of a day for TimeToStr, so 90000 ms shows as 00:01:30.
QString TGPApi::ElapsedText(qint64 AMs)
{
    return nStr::TimeToStr(double(AMs) / 86400000.0, QStringLiteral("hh:nn:ss"));
}

// ---------------------------------------------------------------------------------------------
// Worker tasks

void TGPApi::TaskLog(const TGPTask* ATask, const QString& AMsg, bool ANotify, int ALevel, const QString& ATag,
                     int ACancelPoll)
{
    // Everything is captured by value, so the message is still valid when the owner gets to it.
    FTransport.RunOnOwner(
        ATask, [this, AMsg, ANotify, ALevel, ATag] { AddLog(AMsg, ANotify, ALevel, ATag); }, ACancelPoll);
}

void TGPApi::TaskLogException(const TGPTask* ATask, const std::exception_ptr& AError, int ALevel,
                              const QString& ATag, int ACancelPoll)
{
    // The exception is rethrown inside the owner-side lambda, so AddLogCurrentException has the
    // active exception its bare throw needs.
    FTransport.RunOnOwner(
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

bool TGPApi::WaitForTransferTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks,
                                  const std::function<void()>& AOnTurn)
{
    // Passes FTransport a stop test that reads FStop and a callback that logs the index of each
    // cancelled task at level 1.
    return FTransport.WaitForTransferTasks(
        ATasks, FTiming.TaskPoll, [this] { return FStop; },
        [this](size_t AIndex) { AddLog(QStringLiteral("CANCEL %1.").arg(AIndex), false, 1); }, AOnTurn);
}

// ---------------------------------------------------------------------------------------------
// Login

bool TGPApi::GetToken()
{
    try {
        // The token is cleared from both the request and the client before the call. A login
        // attempt therefore never sends an old bearer token, and if it fails no stale token or old
        // problem text remains.
        TGPRequest request = NewRequest("POST", FUrlAuth, QStringLiteral("/oauth/access_token"), FTimeOut);
        request.Token.clear();
        FToken.clear();
        FLoginProblem.clear();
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
        // Status 0 passes this check just as 200 does, and both go on to the JSON checks.
        if (response.Status != 0 && response.Status != 200) RaiseStatusError(response);
        // A login page or a broken reply instead of the token says so, as a missing token does.
        if (!response.Json.isObject())
            throw EGPJsonError(QStringLiteral("The login reply is no JSON object"));
        const QJsonValue token = response.Json.toObject().value(QStringLiteral("access_token"));
        // An absent key and a key holding something other than printable text are reported
        // separately.
        if (token.isUndefined()) throw EGPJsonError(QStringLiteral("The login reply holds no access token"));
        const QString text = token.toString();
        if (!token.isString() || !TGPHttp::IsHeaderToken(text))
            throw EGPJsonError(QStringLiteral("The access token is no printable text"));
        FToken = text;
        AddLog(QStringLiteral("Token received: %1").arg(MaskSecret(FToken)), true, 9);
        return true;
    } catch (...) {
        // The user log shows it too: the communication log viewer is where the operator looks.
        AddLogCurrentException(9, QStringLiteral("GTK"));
        // The login needs no earlier login: a 401 or 403 here refuses the user name or password.
        const TGPFailure failure = TGPFailure::Of(std::current_exception(), false);
        // Only failures of kind Status carry a code. For those, the first word of Detail gives the
        // status, so "403 Forbidden" yields 403. Every other kind yields 0 and keeps the generic
        // failure text.
        const int status = failure.Kind == TGPFailureKind::Status
                               ? failure.Detail.section(QLatin1Char(' '), 0, 0).toInt()
                               : 0;
        FLoginProblem =
            QStringLiteral("Login failed: ") + (status == 401 || status == 403
                                                    ? QStringLiteral("user name or password not accepted.")
                                                    : failure.Text());
        return false;
    }
}
