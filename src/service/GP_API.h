#pragma once
// The client of the online photo service ("GotPhoto"): login, the service's jobs and albums, the
// participant CSV of a job and, built on the same request machinery, the photo transfers.
//
// One instance serves the whole program. Every public operation runs on the user-interface
// thread and blocks its caller until it is done, but keeps that thread's event loop running
// while it waits (the window repaints, a Stop click is seen, work that worker tasks hand over
// is run), whatever the caller's progress handler does. Operations report through a Boolean
// result and the two logs; none raises to its caller.
//
// Requests go out through QNetworkAccessManager; worker tasks make a manager of their own. All
// pauses and poll intervals come from TGPTiming, so that tests can shorten them.

#include "GP_Json.h"
#include "Obj.CsvList.h"
#include "Sys.Errors.h"
#include "Sys.StringList.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QObject;

// A reply whose status the operation does not accept; the message is the status code, a blank
// and the reply's status text ("401 Unauthorized").
VEMITRA_DECLARE_EXCEPTION(EGPStatusError, Exception)
// A request that got no whole reply: connection refused or broken off, time-out, cancelled.
VEMITRA_DECLARE_EXCEPTION(EGPNetworkError, Exception)

// Progress of the running operation in percent (0..100).
using TProgressEvent = std::function<void(TObject* ASender, double AProgress)>;
// The text of a notified log entry, without time stamp or tag.
using TMessageEvent = std::function<void(TObject* ASender, const QString& AMsg)>;

// Every pause and poll interval of the client, in milliseconds.
struct TGPTiming
{
    int CsvAttemptPause = 100;   // before each attempt of the CSV fetch
    int CsvWaitLimit = 360000;   // how long one attempt waits for the background request
    int CsvPoll = 250;           // between two looks at the background request
    int CsvErrorPause = 250;     // after a failed background request, times the attempt number
    int SimulateShort = 150;     // simulated transfers: login, album creation
    int SimulateLong = 250;      // simulated transfers: job and album lists
    int SimulateRandomMin = 250; // simulated CSV export: a random time in this range
    int SimulateRandomMax = 749;
    int CancelPoll = 20; // how often a worker task looks at its cancel flag while it waits
};

// One request as the client prepares it; plain data, so that a worker task can take a copy.
struct TGPRequest
{
    QByteArray Method = QByteArrayLiteral("GET");
    QString BaseUrl;
    QString Resource;
    QByteArray ContentType = QByteArrayLiteral("application/json");
    QByteArray Body;
    QString Token; // sent as "Authorization: Bearer <token>"; empty: no such header
    QString UserAgent;
    int TimeOut = 30000;
    // Simulation mode: no request leaves the program; this reply comes after the pause.
    bool Simulate = false;
    int SimulatedPause = 0;
    int SimulatedStatus = 200;
    QByteArray SimulatedBody;
};

struct TGPResponse
{
    int Status = 0;
    QString StatusText;
    QByteArray Content;
    QJsonValue Json; // undefined when the content is no JSON document
    bool HasJson() const { return Json.isArray() || Json.isObject(); }
};

// A worker task's link to the client: the client cancels it, the task releases Done when it no
// longer touches anything of the client.
struct TGPTask
{
    quint64 Serial = 0;
    std::atomic<bool> Cancelled{false};
    QSemaphore Done;
};

// The job list of the last GetJobs: a view on its reply.
class TGPJobs : public TObject
{
public:
    QString Jsonstring() const { return FJsonstring; }
    const QJsonArray& JsonJobArray() const { return FArray; }
    int Count() const { return int(FArray.size()); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool AValue) { FSorted = AValue; }
    // Index 0..Count-1 (EListError otherwise); a missing member raises EGPJsonError.
    int IDs(int AIndex) const;
    QString Names(int AIndex) const;
    QString InternalNames(int AIndex) const;

private:
    friend class TGPApi;
    QJsonObject Item(int AIndex) const;

    QString FJsonstring;
    QJsonArray FArray;
    bool FSorted = false;
};

// The album list of one job: a cache filled by GetGalleries and extended by SecureGallery.
class TGPGalleries : public TObject
{
public:
    QString Jsonstring() const { return FJsonstring; }
    const QJsonArray& JsonGalleryArray() const { return FArray; }
    int Count() const { return int(FArray.size()); }
    // The service job the list belongs to.
    int JobId() const { return FJobId; }
    // Index 0..Count-1 (EListError otherwise); a missing member raises EGPJsonError.
    int IDs(int AIndex) const;
    QString Names(int AIndex) const;
    QString Descriptions(int AIndex) const;
    int PhotoCount(int AIndex) const;
    // The name of the first album with this identifier; empty when there is none.
    QString GetNameById(int AId) const;

private:
    friend class TGPApi;
    QJsonObject Item(int AIndex) const;

    QString FJsonstring;
    QJsonArray FArray;
    int FJobId = 0;
};

class TGPApi : public TObject
{
public:
    TGPApi();
    ~TGPApi() override;
    TGPApi(const TGPApi&) = delete;
    TGPApi& operator=(const TGPApi&) = delete;

    // --- Connection and login.
    QString UrlAuth() const { return FUrlAuth; }
    void SetUrlAuth(const QString& AValue) { FUrlAuth = AValue; }
    QString UrlApi() const { return FUrlApi; }
    void SetUrlApi(const QString& AValue) { FUrlApi = AValue; }
    QString UrlUpload() const { return FUrlUpload; }
    void SetUrlUpload(const QString& AValue) { FUrlUpload = AValue; }
    // Stored trimmed.
    QString username() const { return Fusername; }
    void SetUsername(const QString& AValue) { Fusername = AValue.trimmed(); }
    QString password() const { return Fpassword; }
    void SetPassword(const QString& AValue) { Fpassword = AValue.trimmed(); }
    QString ClientId() const { return FClientId; }
    void SetClientId(const QString& AValue) { FClientId = AValue; }
    QString ClientSecret() const { return FClientSecret; }
    void SetClientSecret(const QString& AValue) { FClientSecret = AValue; }
    QString Scope() const { return FScope; }
    void SetScope(const QString& AValue) { FScope = AValue; }
    // The access token of the last successful login; empty: not logged in.
    QString Token() const { return FToken; }
    void SetToken(const QString& AValue) { FToken = AValue; }
    // Time-out of every request in ms: 0..300000.
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int AValue);

    // --- Service job state.
    TGPJobs& Jobs() { return FJobs; }
    const TGPJobs& Jobs() const { return FJobs; }
    // 1..10000000.
    int MaxJobsLoaded() const { return FMaxJobsLoaded; }
    void SetMaxJobsLoaded(int AValue);
    // 0 or negative: none. Choosing another job empties the album list and the CSV table.
    int CurrentJobID() const { return FCurrentJobID; }
    void SetCurrentJobID(int AValue);
    const TGPGalleries& galleries() const { return FGalleries; }
    // The album of the last SecureGallery; -1: none.
    int CurrentGalleryId() const { return FCurrentGalleryId; }
    int MaxGalleriesLoaded() const { return FMaxGalleriesLoaded; }
    void SetMaxGalleriesLoaded(int AValue);
    TCsvList& Csv() { return FCsv; }
    const TCsvList& Csv() const { return FCsv; }
    // File-name endings whose CSV rows are dropped after a fetch; stored trimmed, upper case.
    QString CSVExcludeSuffix1() const { return FCSVExcludeSuffix1; }
    void SetCSVExcludeSuffix1(const QString& AValue) { FCSVExcludeSuffix1 = AValue.trimmed().toUpper(); }
    QString CSVExcludeSuffix2() const { return FCSVExcludeSuffix2; }
    void SetCSVExcludeSuffix2(const QString& AValue) { FCSVExcludeSuffix2 = AValue.trimmed().toUpper(); }

    // --- Behaviour switches.
    bool PhotoCRCCheck() const { return FPhotoCRCCheck; }
    void SetPhotoCRCCheck(bool AValue) { FPhotoCRCCheck = AValue; }
    bool SaveAsPhotoID() const { return FSaveAsPhotoID; }
    void SetSaveAsPhotoID(bool AValue) { FSaveAsPhotoID = AValue; }
    bool DownloadOverwrite() const { return FDownloadOverwrite; }
    void SetDownloadOverwrite(bool AValue) { FDownloadOverwrite = AValue; }
    bool UploadOverwrite() const { return FUploadOverwrite; }
    void SetUploadOverwrite(bool AValue) { FUploadOverwrite = AValue; }
    bool GetCSVAsync() const { return FGetCSVAsync; }
    void SetGetCSVAsync(bool AValue) { FGetCSVAsync = AValue; }
    bool SaveRawCSV() const { return FSaveRawCSV; }
    void SetSaveRawCSV(bool AValue) { FSaveRawCSV = AValue; }
    // Trimmed, with a path delimiter at its end; empty means the current folder.
    QString SaveRawCSVFolder() const { return FSaveRawCSVFolder; }
    void SetSaveRawCSVFolder(const QString& AValue);
    bool Simulate() const { return FSimulate; }
    void SetSimulate(bool AValue) { FSimulate = AValue; }
    const TGPTiming& Timing() const { return FTiming; }
    void SetTiming(const TGPTiming& AValue) { FTiming = AValue; }

    // --- Counters of the photo transfers (raised by worker tasks).
    int NumPhotosDownLoaded() const { return FNumPhotosDownLoaded; }
    int NumPhotosSkipped() const { return FNumPhotosSkipped; }
    int NumPhotosUpLoaded() const { return FNumPhotosUpLoaded; }
    int NumUpTaskErrors() const { return FNumUpTaskErrors; }

    // --- Logs and events.
    // The full log and the user log (entries of level 9 and above).
    const QStringList& LogAll() const { return FLogAll; }
    const QStringList& Log() const { return FLog; }
    TProgressEvent OnProgress;
    TMessageEvent OnMessage;

    QString InternalVersion;
    // The worker pool's sizing: wanted minimum and maximum, then the platform default pool's.
    QString ThreadInfo;

    // --- Operations.
    // Stores both trimmed; always true.
    bool SetUserCredentials(const QString& AUserName, const QString& APassword);
    // Logs in; true when a token was received. Does not look at the busy flag.
    bool GetToken();
    // Asks the running operation to end.
    void Stop();

    bool GetJobs();
    // Forced calls (made inside another operation that holds the busy flag) neither test nor
    // change the busy flag and leave out some user-level messages.
    bool GetGalleries(bool AForce);
    // Makes the album of that name the current album, creating it when the job has none.
    bool SecureGallery(const QString& AGalleryName, bool AForce);
    // Fetches the participant CSV of CurrentJobID into Csv.
    bool GetCsv(bool AForce);

    // Sorts the array by the text of one member, descending, by character code; a missing
    // member reads as empty text.
    static void SortJsonArray(QJsonArray& AArray, const QString& AKey);
    // Brings the column names of a CSV header (delimited text) into the system's vocabulary.
    static QString NormalizeCsvHeader(const QString& AHeader, QChar ADelimiter = QLatin1Char(','),
                                      QChar AQuoteChar = QLatin1Char('"'));
    // Direction off: odd positions (from 1) lose 2 from their code, even ones 1; on: they gain.
    static QString ShiftString(const QString& AText, bool ADirection);

    // --- Log writers. Level 9 and above also reach the user log; notify calls OnMessage.
    void AddLog(const QString& AMsg, bool ANotify, int ALevel, const QString& ATag = QString());
    void AddLogException(const std::exception& E, int ALevel, const QString& ATag);
    // "text done of total" with an estimate of the time left from the run's own counts.
    void AddLogProgress(int ADone, int ATotal, int ADoneRun, int ATotalRun, qint64 AElapsedMs,
                        const QString& AText, bool ANotify, int ALevel, const QString& ATag = QString());

private:
    // --- Requests.
    TGPRequest NewRequest(const QByteArray& AMethod, const QString& ABaseUrl, const QString& AResource,
                          int ATimeOut) const;
    TGPRequest CsvRequest();
    // Simulation mode: fills in the sample reply that stands for the service's.
    void Simulated(TGPRequest& ARequest, int APause, int AStatus, const QByteArray& ABody) const;
    // On the user-interface thread, with the client's manager.
    TGPResponse Execute(const TGPRequest& ARequest);
    // On any thread; waits in an event loop of its own. Raises EGPNetworkError when no reply
    // came (also when ACancel was set meanwhile).
    static TGPResponse Execute(QNetworkAccessManager& AManager, const TGPRequest& ARequest,
                               const std::atomic<bool>* ACancel, int ACancelPoll);
    [[noreturn]] static void RaiseStatusError(const TGPResponse& AResponse);
    // From a worker task: runs AWork on the user-interface thread (in AContext) and waits for it;
    // false when the task was cancelled before AWork ran to its end.
    static bool HandOver(QObject* AContext, const TGPTask& ATask, const std::function<void()>& AWork,
                         int ACancelPoll);
    // Waits, running the event loop.
    void Pause(int AMs);
    void Progress(double AValue);
    // Logs the exception being handled (only inside a catch block).
    void AddLogCurrentException(int ALevel, const QString& ATag);
    static QString MaskSecret(const QString& ASecret);
    // Printable ASCII without blanks: a token that can go into a header line as it is.
    static bool IsHeaderToken(const QString& AText);

    // --- Albums.
    bool CreateGallery(const QString& AGalleryName, bool AForce);

    // --- CSV.
    bool GetCsv_EXEC();
    void GetCsv_EXEC_ASYNC(int AAttempt);
    void GetCsv_EXEC_ASYNC_Finished(quint64 ASerial, const std::optional<TGPResponse>& AResponse);
    // Raises when the reply cannot be loaded (no text, no header).
    void LoadCsvReply(const QByteArray& AContent);
    void SaveRawCsv(const QString& AText) const;
    int ExcludeCsvSuffix(const QString& ASuffix);
    void CancelTasks(bool AWait);

    QString FUrlAuth, FUrlApi, FUrlUpload;
    QString Fusername, Fpassword;
    QString FClientId, FClientSecret, FScope;
    QString FToken;
    int FTimeOut = 30000;

    TGPJobs FJobs;
    int FMaxJobsLoaded = 99999;
    int FCurrentJobID = 0;
    TGPGalleries FGalleries;
    int FCurrentGalleryId = -1;
    int FMaxGalleriesLoaded = 99999;
    TCsvList FCsv;
    QString FCSVExcludeSuffix1, FCSVExcludeSuffix2;

    bool FPhotoCRCCheck = true;
    bool FSaveAsPhotoID = false;
    bool FDownloadOverwrite = true;
    bool FUploadOverwrite = false;
    bool FGetCSVAsync = true;
    bool FSaveRawCSV = false;
    QString FSaveRawCSVFolder;
    bool FSimulate = false;
    TGPTiming FTiming;
    int FSimulatedGalleryId = 900000;

    std::atomic<int> FNumPhotosDownLoaded{0};
    std::atomic<int> FNumPhotosSkipped{0};
    std::atomic<int> FNumPhotosUpLoaded{0};
    std::atomic<int> FNumUpTaskErrors{0};

    QStringList FLogAll, FLog;

    bool FOperationInProgress = false;
    bool fStop = false;
    quint64 FStopSignals = 0; // every Stop counts, also one that finds fStop already set

    // Lives on the user-interface thread: the receiver of the work that worker tasks hand over.
    std::unique_ptr<QObject> FContext;
    std::unique_ptr<QNetworkAccessManager> FRESTClient;
    // The photo transfers' own workers (2 to 8); the background CSV request uses Qt's global pool.
    QThreadPool FThreadpool;

    // The background CSV request of the current attempt, and every task that may still run.
    std::shared_ptr<TGPTask> fTaskInitialize;
    std::vector<std::shared_ptr<TGPTask>> FTasks;
    quint64 FTaskSerial = 0;
    bool frequestCompleted = false;
    bool frequestCompletedWithError = false;

    // Sample replies of the simulation mode.
    QByteArray XTESTJOBS, XGALLERIES, XCSV2;
};
