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
// Requests and worker tasks go through the client's transport (GP_Transport.h); worker tasks make
// a network manager of their own. All pauses and poll intervals come from TGPTiming, the byte
// limits of the replies from TGPReplyLimits, so that tests can shorten and lower them.

#include "GP_Failure.h"
#include "GP_Json.h"
#include "GP_LineMeter.h"
#include "GP_Transport.h"
#include "GP_UploadFates.h"
#include "Obj.CsvList.h"
#include "Sys.StringList.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QElapsedTimer;
class QJsonObject;
class QNetworkAccessManager;

// Progress of the running operation in percent (0..100).
using TProgressEvent = std::function<void(TObject* ASender, double AProgress)>;
// The text of a notified log entry, without time stamp or tag, or the running upload's wait for
// outputs that may still arrive as it counts down (which the log has once).
using TMessageEvent = std::function<void(TObject* ASender, const QString& AMsg)>;

// Every pause and poll interval of the client, in milliseconds, and the rate floor of requests.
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
    // Photo transfers.
    int TaskPoll = 50;           // between two looks at the running transfer tasks
    int TaskGraceTurn = 250;     // one turn of the wait after every task has ended
    int DownloadGraceTurns = 90; // at most this many turns
    int UploadGraceTurns = 120;
    int DownloadPassPause = 100;   // between two download passes
    int DownloadCancelPause = 25;  // after the tasks of the previous pass were cancelled
    int DownloadFilePause = 5;     // download task: after reading, writing or skipping a file
    int DownloadFetchPause = 10;   // download task: after fetching a file
    int DownloadTaskEndPause = 10; // download task: at its end, once its network objects are gone
    int UploadTaskPause = 50;      // upload task: at its end
    int UploadStopPause = 250;     // after the wait reported the tasks that a stop cancelled
    // An output whose upload ended without its answer after its whole body had left may still be
    // stored by the service, however slowly: a later run sends it again only once the service's
    // file list, read every MayLandPoll meanwhile, lacks it this long after the service had its
    // body (after the bytes still on their way would have arrived at the rate floor).
    int MayLandWait = 180000;
    int MayLandPoll = 20000;
    // The rate floor of every request: from RateFloorFrom ms after its first byte on, a request
    // whose bytes sent and received average less than RateFloorBytesPerSecond is judged by the
    // line it shares with the other transfers of its run (an import over all its passes, an
    // upload): it ends as a time-out when it gets far less than its share of a line that moves
    // (a trickle would hold a run for good), and the whole run ends as too slow when the line as
    // a whole stays below the floor. A request outside a run is its line alone.
    qint64 RateFloorBytesPerSecond = TGPRateFloor().BytesPerSecond;
    int RateFloorFrom = TGPRateFloor().From;
};

// One file of an upload, made by the caller and owned by UploadList.
class TGPUploadListItem : public TObject
{
public:
    QString GalleryName; // the album the file goes into
    // Filled in by the upload; -1: the album was neither found nor created, or not looked for (the
    // service had every file already).
    int GalleryID = -1;
    QString FileName;  // full path of the file
    QString phototype; // blank: sent as "individual"
};

// What a download of one photo needs, copied on the user-interface thread.
struct TGPDownloadParams;
// Where the two downloads of a photo differ (the worker's and the one on the user-interface thread).
struct TGPDownloadDriver;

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
    // The access token of the last successful login; empty: not logged in. Setting it forgets
    // why an earlier login failed.
    QString Token() const { return FToken; }
    void SetToken(const QString& AValue)
    {
        FToken = AValue;
        FLoginProblem.clear();
    }
    // Why the client is not logged in: the last login failed ("Login failed: ...") or the service
    // no longer accepted the login (a 401 to a request that carried it); empty otherwise.
    QString LoginProblem() const { return FLoginProblem; }
    // Why the last job list, album list, album creation or CSV fetch failed, as the operator reads
    // it; empty when it succeeded.
    QString LastFailure() const { return FLastFailure; }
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
    // The longest reply of each kind that an operation reads.
    const TGPReplyLimits& ReplyLimits() const { return FReplyLimits; }
    void SetReplyLimits(const TGPReplyLimits& AValue) { FReplyLimits = AValue; }

    // --- Counters of the photo transfers (raised by worker tasks).
    int NumPhotosDownLoaded() const { return FNumPhotosDownLoaded; }
    int NumPhotosSkipped() const { return FNumPhotosSkipped; }
    int NumPhotosUpLoaded() const { return FNumPhotosUpLoaded; }
    int NumUpTaskErrors() const { return FNumUpTaskErrors; }
    // The last TASK_GetPhotos: the photos that ended under their final name and whole (their
    // checksum matched where the record gives one), over all its passes; whether a stop ended it;
    // why the others failed (the cause most of them share, empty when none failed).
    int NumPhotosWhole() const;
    // The last TASK_GetPhotos, per row of Csv: whether the file of the row's photo under its final
    // name is whole, as the download found it once it had the photo's record; none when it did not
    // look at that file (the record did not come, or a fetch that was to replace it anyway failed).
    std::optional<bool> PhotoWhole(int ARow) const;
    bool DownloadStopped() const { return FDownloadStopped; }
    QString DownloadFailure() const { return FDownloadFailure; }

    // --- Upload data.
    // The files of the next TASK_UploadPhotos, in the order they are sent.
    std::vector<std::unique_ptr<TGPUploadListItem>>& UploadList() { return FUploadList; }
    const std::vector<std::unique_ptr<TGPUploadListItem>>& UploadList() const { return FUploadList; }
    // "Filename, Timestamp, Result", then one line per file of the last upload.
    const QStringList& UploadResults() const { return FUploadResults; }
    // The JSON text of the identifier that the last single-file upload got.
    QString UploadResponse() const { return FUploadResponse; }
    // The last parallel upload: whether a stop ended it, and why the files that are not on the
    // service failed (the login's reason when the service refused it, else the cause most of them
    // share; empty when none failed).
    bool UploadStopped() const { return FUploadStopped; }
    QString UploadFailure() const { return FUploadFailure; }
    // Whether the last parallel upload found out how many of its files are on the service: it read
    // the service's file list (and not every file waited for an album that could not be had) or
    // sent a file. Otherwise its counts measured nothing: it did not start.
    bool UploadCounted() const { return FUploadCounted; }
    // The files of the last parallel upload that may still arrive on the service: their whole body
    // left and no answer came (a stop or the time-out cut them). The next run waits for them.
    int UploadsMayArrive() const { return FUploadsMayArrive; }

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

    // --- Photo download. Every row of Csv ("photo_id") into the folder APath, several at once,
    // in at most ACompleteDownloadLoopTries passes; true when every photo is known to be right.
    bool TASK_GetPhotos(const QString& APath, int ACompleteDownloadLoopTries);
    // The same rows one after another, in one pass; true when every row was counted.
    bool GetPhotos(const QString& APath);

    // --- Photo upload. UploadList, several files at once, each into its album; true when every
    // file that the service did not have already was uploaded.
    bool TASK_UploadPhotos();
    // The files into the album CurrentGalleryId, several at once.
    bool TASK_UploadPhotos(const QStringList& AFilenames, const QString& APhototype);
    // The files into the album CurrentGalleryId, one after another.
    bool UploadPhotos(const QStringList& AFilenames, const QString& APhototype);
    // One file into the album CurrentGalleryId unless the service has it there already.
    bool UploadPhoto(const QString& AFileName, const QString& APhototype);
    // Whether the service CSV lists the file (by its name without folder, letter case ignored) in
    // the album AGalleryName; an empty album name matches every album.
    bool CsvContainsFileName(const QString& AFileName, const QString& AGalleryName);
    // The same against the album CurrentGalleryId.
    bool CsvContainsFileName(const QString& AFileName);
    // The part after the last "/", "\" or drive colon, on every platform: names from the service
    // and from other computers carry any of them.
    static QString FileNameOnly(const QString& AFileName);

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
    // With the rate floor, the byte limit of a JSON reply and, during a transfer run, the run's
    // line meter.
    TGPRequest NewRequest(const QByteArray& AMethod, const QString& ABaseUrl, const QString& AResource,
                          int ATimeOut) const;
    TGPRequest CsvRequest();
    // Simulation mode: fills in the sample reply that stands for the service's.
    void Simulated(TGPRequest& ARequest, int APause, int AStatus, const QByteArray& ABody) const;
    // Simulation mode: a random time that stands for a longer transfer.
    int SimulatedTransferPause() const;
    // On the user-interface thread, with the transport's manager. A 401 to a request that carried
    // the client's token logs the client out (TokenRefused).
    TGPResponse Execute(const TGPRequest& ARequest);
    // The service refused ASentToken: when that is still the client's token, the client is logged
    // out and the user log says why. On the user-interface thread.
    void TokenRefused(const QString& ASentToken);
    // TokenRefused for a worker task's reply, handed over.
    void CheckTokenRefused(const TGPTask* ATask, const TGPRequest& ARequest, const TGPResponse& AResponse,
                           int ACancelPoll);
    [[noreturn]] static void RaiseStatusError(const TGPResponse& AResponse);
    // The sentence that the run's line was found too slow, logged once in the user log; empty
    // when it was not.
    QString LineVerdict(const TGPLineMeter& AMeter);
    // Waits, running the event loop.
    void Pause(int AMs);
    void Progress(double AValue);
    // Tells OnMessage a text that is no log entry (a countdown).
    void Notify(const QString& AText);
    // Runs each step, also after one that raised (logged with ATag).
    void EachStep(const QString& ATag, std::initializer_list<std::function<void()>> ASteps);
    // Logs the exception being handled (only inside a catch block).
    void AddLogCurrentException(int ALevel, const QString& ATag);
    static QString MaskSecret(const QString& ASecret);
    // "EClass: message" of an exception.
    static QString ExceptionLine(const std::exception_ptr& AError);
    // The whole file; raises EFileError when it cannot be read.
    static QByteArray ReadWholeFile(const QString& AFileName);

    // --- Worker tasks: their log lines go to the user-interface thread (at once with a null task).
    void TaskLog(const TGPTask* ATask, const QString& AMsg, bool ANotify, int ALevel, const QString& ATag,
                 int ACancelPoll);
    void TaskLogException(const TGPTask* ATask, const std::exception_ptr& AError, int ALevel,
                          const QString& ATag, int ACancelPoll);
    // The wait of a transfer run (TGPTransport::WaitForTransferTasks): a stop cancels the tasks
    // that have not finished ("CANCEL <index>."); AOnTurn reports. False when a stop cancelled any.
    bool WaitForTransferTasks(const std::vector<std::shared_ptr<TGPTask>>& ATasks,
                              const std::function<void()>& AOnTurn);
    // "hh:nn:ss" of a span in milliseconds.
    static QString ElapsedText(qint64 AMs);

    // --- Photo download.
    std::shared_ptr<TGPTask> DownTaskCreate(int ARow, const QString& APath, const QString& APhotoId,
                                            const QString& AUrlApi, const QString& AToken,
                                            const QString& AVersionPath, int ATimeOut, bool ASimulate,
                                            bool APhotoCRCCheck);
    TGPDownloadParams DownloadParams(int ARow, const QString& APath, const QString& APhotoId,
                                     const QString& AUrlApi, const QString& AToken,
                                     const QString& AVersionPath, int ATimeOut, bool ASimulate,
                                     bool APhotoCRCCheck) const;
    enum class TDownloadOutcome : uint8_t { Failed, Skipped, Downloaded };
    // The two drivers of one photo: each asks for the photo's record, then runs the shared step.
    // The worker task's driver logs every failure (handed over) and fails the photo; the one on
    // the user-interface thread raises what fails to its caller and does not pause.
    TDownloadOutcome DownloadPhotoTask(const TGPDownloadParams& AParams, QNetworkAccessManager& AManager,
                                       const TGPTask& ATask);
    TDownloadOutcome DownloadPhotoNow(const TGPDownloadParams& AParams);
    // The shared step, after the record: skip test against a local file, fetch, CRC check, save,
    // count. A fetch, check or save that fails is logged and fails the photo; an unusable record
    // or a local file that cannot be read raises.
    TDownloadOutcome FetchCheckSave(const TGPDownloadParams& AParams, const QJsonObject& ARecord,
                                    QNetworkAccessManager& AManager, const TGPDownloadDriver& ADriver);
    // Checks what a download needs (job, rows, passes) and prepares the folder; false (logged)
    // when something is missing.
    bool PrepareDownload(QString& APath, int APasses);
    // What a photo's fetch left, handed to the user-interface thread (at once with a null task):
    // its file under the final name, whether its checksum was compared and differed, why it
    // failed (none when it did not).
    enum class TPhotoFile : uint8_t {
        Untouched, // a failure before the file was looked at: it stays as it was, an earlier
                   // whole file whole
        Whole,     // fetched or kept, its checksum matching where the record gives one
        NotWhole,  // written although its checksum differs (the check was off), or missing or
                   // damaged when looked at and left so by a fetch that failed
    };
    void PhotoResult(const TGPTask* ATask, const TGPDownloadParams& AParams, TPhotoFile AFile,
                     bool ACrcDiffers, const TGPFailure& AFailure);
    // A failed photo: its log line, then its result.
    void PhotoFailed(const TGPTask* ATask, const TGPDownloadParams& AParams, const std::exception_ptr& AError,
                     const QString& ALogLine, const QString& ATag);

    // --- Photo upload.
    struct TUploadEntry;
    // How far one file of the running upload has got, for the run's progress: the bytes of its
    // request that the service acknowledged, then its body's size once it is on the service;
    // written by its task, read by the run.
    struct TUploadShare
    {
        std::atomic<qint64> Acked{0};
        std::atomic<qint64> Size{0};
    };
    std::shared_ptr<TGPTask> UpTaskCreate(const TUploadEntry& AEntry,
                                          const std::shared_ptr<TUploadShare>& AShare);
    // The upload request without its body (made on the user-interface thread).
    TGPRequest UploadRequest(const QString& AUrlUpload, const QString& AToken, int ATimeOut,
                             bool ASimulate) const;
    // The three form parts of one file; raises when the file cannot be read.
    static void SetUploadBody(TGPRequest& ARequest, const QString& AFileName, const QString& APhototype,
                              int AGalleryId);
    // The identifier of an upload reply; raises on an error status or a reply without one.
    static QJsonValue UploadResourceId(const TGPResponse& AResponse);
    // The single request on the user-interface thread, into CurrentGalleryId.
    bool UploadPhotoFile(const QString& AFileName, const QString& APhototype);
    // The two forms of the parallel upload; the values are the numbers its log lines and tags show.
    enum class TUploadForm : uint8_t {
        List = 1,  // UploadList, each file into its album
        Files = 2, // a file list into CurrentGalleryId
    };
    bool UploadWithTasks(TUploadForm AForm, const QStringList& AFilenames, const QString& APhototype);
    struct TUploadEntry
    {
        QString FileName; // as sent and as listed in the result lines
        QString PhotoType;
        int GalleryID = -1;
        // The album by name: the List form's own, the skip test's; the Files form's current album.
        // An upload whose fate is unknown is recorded under it.
        QString GalleryName;
        bool Listed = false; // the service's file list holds it: it is skipped
        // Why its album could not be read or made (the List form): it is not sent.
        TGPFailure AlbumFailure;
    };
    // What a parallel upload needs before its first file: a login (none is sent without one), the
    // service CSV unless overwriting (a failed fetch ends the upload: an older table would let
    // files through that the service has), the albums. False, with the reason set, when the
    // upload must end before any file is sent (a stop meanwhile included).
    bool PrepareUploadRun(TUploadForm AForm, const QStringList& AFilenames, const QString& APhototype,
                          std::vector<TUploadEntry>& AEntries);
    // The album step of the List form, before any file is sent: the service's album list read
    // once, each album that the files to be sent need found there or made once (looked up again
    // after a creation that failed: it may have been made all the same). Each such entry gets its
    // album's identifier or, when the album could not be had, its failure; that failure's
    // sentence goes to the user log once per album.
    void SettleAlbums(std::vector<TUploadEntry>& AEntries);
    // Ends an upload before its first file: the reason in UploadFailure and the user log.
    void UploadNotStarted(const QString& AReason);
    // An upload of AFileName into album AAlbum of job AJob was cut, or lost its answer, after its
    // whole body had left the program: the service may still store it (FUploadFates). On the
    // user-interface thread.
    void UploadMayLand(int AJob, const QString& AAlbum, const QString& AFileName, qint64 ABytesOnTheWay);
    // The service's file list, read for the upload without a word to the label or the bar: the
    // run says its own lines (the wait's countdown, what it sends), and its bar is its bytes'.
    bool ReadUploadList();
    // Marks the entries that the service's file list holds, unless overwriting.
    void MarkListed(TUploadForm AForm, std::vector<TUploadEntry>& AEntries);
    // Before a run without overwriting, for the outputs of AEntries that an earlier upload may
    // still have stored: waits until the service's file list (read every MayLandPoll) holds each
    // of them or their wait is over, then reads the list once more unless the last read listed
    // them all, and marks the entries it lists. The label counts the wait down. False when that
    // last list cannot be read; a stop ends the wait at once (the caller sees the stop).
    bool AwaitUploadsOnTheirWay(TUploadForm AForm, std::vector<TUploadEntry>& AEntries);
    // Starts the tasks of the files that the service lacks and waits for them.
    bool RunUploadTasks(const std::vector<TUploadEntry>& AEntries, int AItemCount, TUploadForm AForm,
                        const QElapsedTimer& AWatch);
    // The share of the run's bytes on the service, in percent: a file skipped counts whole, a file
    // sent by what the service acknowledged of it, each by its size.
    static double UploadPercent(const std::vector<TUploadEntry>& AEntries,
                                const std::vector<std::shared_ptr<TUploadShare>>& AShares,
                                const std::vector<qint64>& ASizes);
    void AddUploadResult(const QString& AFileName, const QString& AResult);
    // A file that is not on the service: its line in the communication log, its failure counted for
    // the end. On the user-interface thread.
    void UploadFailed(const QString& AFileName, const TGPFailure& AFailure);

    // --- Albums.
    bool CreateGallery(const QString& AGalleryName, bool AForce);
    // A failed job or album list (inside its catch block): the line with ATag in both logs, the
    // reason in LastFailure.
    void ListFailed(const QString& ATag);

    // --- CSV.
    bool GetCsv_EXEC();
    void GetCsv_EXEC_ASYNC(int AAttempt);
    // What the background request handed over: its reply or its failure, and the token it carried.
    struct TGPCsvReply
    {
        std::optional<TGPResponse> Response;
        std::exception_ptr Error;
        QString Token;
    };
    void GetCsv_EXEC_ASYNC_Finished(const TGPTask* ATask, const TGPCsvReply& AReply);
    // Raises when the reply cannot be loaded: a charset the program cannot read, text that is no
    // text, no header, a header that names none of the export's columns. The table changes only
    // once the reply has passed.
    void LoadCsvReply(const TGPResponse& AResponse);
    // A failed CSV attempt: its reason for the end message.
    void CsvAttemptFailed(const std::exception_ptr& AError);
    void SaveRawCsv(const QString& AText) const;
    int ExcludeCsvSuffix(const QString& ASuffix);

    QString FUrlAuth, FUrlApi, FUrlUpload;
    QString Fusername, Fpassword;
    QString FClientId, FClientSecret, FScope;
    QString FToken;
    QString FLoginProblem;
    QString FLastFailure;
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
    int FSimulatedGalleryId = 900000;

    std::atomic<int> FNumPhotosDownLoaded{0};
    std::atomic<int> FNumPhotosSkipped{0};
    std::atomic<int> FNumPhotosUpLoaded{0};
    std::atomic<int> FNumUpTaskErrors{0};

    QStringList FLogAll, FLog;

    bool FOperationInProgress = false;
    // While the upload reads the file list (ReadUploadList): no step of the read notifies or
    // reports progress.
    bool FQuiet = false;
    bool FStop = false;
    quint64 FStopSignals = 0; // every Stop counts, also one that finds FStop already set

    TGPTiming FTiming;
    TGPReplyLimits FReplyLimits;
    // The line meter of the transfer run under way (a download over all its passes, an upload's
    // files), which every request made for the run joins; null between runs.
    std::shared_ptr<TGPLineMeter> FRunMeter;

    // Requests, worker tasks and hand-overs. Its pool holds the photo transfers' own workers (2 to
    // 8); the background CSV request uses Qt's global pool.
    TGPTransport FTransport;

    // The background CSV request of the current attempt.
    std::shared_ptr<TGPTask> FTaskInitialize;
    bool FRequestCompleted = false;
    bool FRequestCompletedWithError = false;

    // Per CSV row of the last download, written on the user-interface thread: whether its photo is
    // known to be whole under its final name (kept over the passes: a later failure does not
    // touch the file), whether its checksum was compared and differed, why it failed last.
    std::vector<bool> FCrcs;
    // Whether the download had the photo's record and looked at the file under its final name: a
    // verdict of FCrcs that is false is then known, not only not yet true.
    std::vector<bool> FPhotoJudged;
    std::vector<bool> FCrcDiffers;
    std::vector<TGPFailure> FPhotoFailures;
    bool FDownloadStopped = false;
    QString FDownloadFailure;
    // Which download the handed-over CRC results belong to.
    quint64 FDownloadSerial = 0;
    std::vector<std::unique_ptr<TGPUploadListItem>> FUploadList;
    QStringList FUploadResults;
    QString FUploadResponse;
    int FLastUploadStatus = 0;
    bool FUploadStopped = false;
    bool FUploadCounted = false;
    // Files of the upload that went out (their request was made), whatever the answer.
    std::atomic<int> FUploadsSent{0};
    QString FUploadFailure;
    std::vector<TGPFailure> FUploadFailures;
    // Set by the upload task that got a 401: the tasks after it send nothing with that login.
    std::atomic<bool> FUploadLoginRefused{false};
    // Which upload the handed-over failures belong to.
    quint64 FUploadSerial = 0;
    // Outputs whose upload ended without its answer after the whole body had left: until when the
    // service may still store them.
    TGPUploadFates FUploadFates;
    int FUploadsMayArrive = 0;

    // Sample replies of the simulation mode.
    QByteArray XTESTJOBS, XGALLERIES, XCSV2;
};
