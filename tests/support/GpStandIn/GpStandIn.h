#pragma once
// A local stand-in of the online photo service: its REST interface over real HTTP on 127.0.0.1
// (a free port unless one is given), with jobs, albums, participants, photos and uploads kept in
// memory, a log of every request and switches for the faults the client must survive.
//
// The server runs on a thread of its own, so a caller that blocks its own thread on a request
// (a test on the main thread, the client's worker tasks) is still answered. Every public member
// is thread-safe; accessors return copies.
//
// It speaks HTTP, or HTTPS once started so (GpScheme::Https): every connection, through the line
// too, is then TLS from end to end, with a certificate for 127.0.0.1 and localhost that only a
// process trusting the tests' own authority accepts (TrustTestAuthority). The addresses below then
// start with "https://".
//
// One port serves the three base addresses, told apart by their first path segment:
//   UrlAuth()   = http://127.0.0.1:<port>/auth    POST /oauth/access_token (JSON or form body)
//   UrlApi()    = http://127.0.0.1:<port>/api     GET  /v4/jobs?limit=N
//                                                 GET  /v4/jobs/{job}/galleries?limit=N
//                                                 POST /v4/jobs/{job}/galleries  (JSON body)
//                                                 POST /v4/jobs/{job}/export-metadata
//                                                 GET  /v4/photos/{photo}
//   UrlUpload() = http://127.0.0.1:<port>/upload  POST (multipart: "type", "gallery_id", "file")
//   UrlFiles()  = http://127.0.0.1:<port>/files   GET  /{photo} (the record's "url"."original";
//                                                 needs no token)
// Every /api and /upload request needs "Authorization: Bearer <token>" with a token that a login
// handed out (or IssueToken made); otherwise 401. Identifiers go out as JSON strings.
//
// Replies: the job list is a JSON array of {"id","name","internal_name","created"} ("created"
// left out when the job has none) in the order the jobs were added; the album list an array of
// {"id","name","description","job_id","photo_count"}; album creation and upload answer 201 with
// {"resource_id": "<id>"}; the photo record is {"id","job_id","gallery_id","type","file_name",
// "file_crc" (8 lower-case hex digits of zlib's crc32),"file_size","url":{"original"}}; the
// export is CSV text (UTF-8 unless SetCsvCharset says otherwise, the charset named in the
// Content-Type), header and fields in double quotes (a value's line breaks stay inside its quotes),
// each line with a trailing ",", one row per photo (participant columns empty for uploaded
// files). Faults answer with {"error": "...", "status": N}.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <cstdint>
#include <memory>

enum class GpEndpoint : uint8_t {
    Unknown,       // anything else (answered 404)
    Login,         // POST {auth}/oauth/access_token
    Jobs,          // GET {api}/v4/jobs
    Galleries,     // GET {api}/v4/jobs/{job}/galleries
    CreateGallery, // POST {api}/v4/jobs/{job}/galleries
    ExportCsv,     // POST {api}/v4/jobs/{job}/export-metadata
    PhotoRecord,   // GET {api}/v4/photos/{photo}
    PhotoFile,     // GET {files}/{photo}
    Upload,        // POST {upload}
};

// Faults of one photo, on its record or on its file.
enum class GpPhotoFault : uint8_t {
    None,
    WrongCrc,         // the record's "file_crc" does not match the bytes
    MissingCrc,       // the record has no "file_crc"
    NotFound,         // the file answers 404
    Truncated,        // the file's reply announces all bytes, sends half and closes the connection
    EmptyBody,        // the file answers 200 with no bytes
    Trickle,          // the file's reply announces all bytes and sends one every SetTrickleInterval ms
    CutWithoutLength, // the file's reply announces no length, sends half and closes the connection
};

// How the answer to a request that took effect is lost (LoseAnswers).
enum class GpAnswerLoss : uint8_t {
    Closed, // the connection is closed before a byte of the answer
    Reset,  // the connection is reset before a byte of the answer
};

struct GpStandInJob
{
    qint64 Id = 0; // 0: the next free identifier
    QString Name;
    QString InternalName;
    QString Created; // date-time text, e.g. "2022-03-01T09:00:00+00:00"; empty: member left out
    // Column names of the export, in order. The first five carry the photo's file name,
    // identifier, type, index mark and album name; the rest are the participants' columns.
    // Empty: EnglishCsvHeader().
    QStringList CsvHeader;
};

struct GpStandInGallery
{
    qint64 Id = 0; // 0: the next free identifier
    qint64 JobId = 0;
    QString Name;
    QString Description; // null in the reply when empty
};

struct GpStandInParticipant
{
    qint64 JobId = 0;
    QStringList Values; // one per participant column of the job's header (columns 6 and on)
};

struct GpStandInPhoto
{
    QString Id; // empty: the next free identifier (decimal)
    qint64 JobId = 0;
    qint64 GalleryId = 0;
    QString FileName; // "file_name", served as stored (tests may give odd names)
    QString Type = QStringLiteral("individual");
    bool IndexPhoto = false;
    int Participant = -1; // index into the job's participants; -1: none (uploaded files)
    QByteArray Bytes;
    quint32 Crc = 0; // zlib crc32 of Bytes, filled in by AddPhoto and uploads
    GpPhotoFault Fault = GpPhotoFault::None;
};

// One part of a multipart body, in the order received.
struct GpStandInPart
{
    QString Name;     // from Content-Disposition
    QString FileName; // from Content-Disposition; empty when absent
    QByteArray ContentType;
    QByteArray Data;
};

// One request as received, with the status it was answered with.
struct GpStandInRequest
{
    GpEndpoint Endpoint = GpEndpoint::Unknown;
    QByteArray Method; // "GET", "POST", ...
    QString Path;      // full path, e.g. "/api/v4/jobs"
    QUrlQuery Query;
    QList<QPair<QByteArray, QByteArray>> Headers; // as received
    QByteArray Authorization;                     // the header's value, empty when absent
    QByteArray ContentType;
    QByteArray Body;
    QJsonValue Json;                     // parsed body when it is JSON, else undefined
    QStringList JsonKeys;                // the top-level object's member names in sent order
    QList<QPair<QString, QString>> Form; // an application/x-www-form-urlencoded body
    QList<GpStandInPart> Parts;          // a multipart body
    int Status = 0;                      // the status answered

    QByteArray Header(const QByteArray& AName) const;      // first header of that name, any case
    const GpStandInPart* Part(const QString& AName) const; // first part of that name; null when none
};

// What the sample generators made.
struct GpSampleJob
{
    qint64 JobId = 0;
    QList<qint64> GalleryIds;
    QStringList PhotoIds; // one per participant, in participant order
};

// The scheme the stand-in speaks.
enum class GpScheme : uint8_t { Http, Https };

class GpStandInServer;

class GpStandIn
{
public:
    GpStandIn();
    ~GpStandIn(); // stops the server
    GpStandIn(const GpStandIn&) = delete;
    GpStandIn& operator=(const GpStandIn&) = delete;

    // Starts the server thread and listens on 127.0.0.1; port 0 takes a free one. False when
    // the port cannot be bound. Starting twice does nothing.
    bool Start(quint16 APort = 0, GpScheme AScheme = GpScheme::Http);
    // Makes this process, and nothing beyond it, trust the authority that issued the stand-in's
    // certificate: it joins the authorities of Qt's default TLS configuration, which every
    // connection made afterwards starts from. Call it before the first https request; calling it
    // again changes nothing.
    static void TrustTestAuthority();
    void Stop();
    quint16 Port() const;
    QString UrlAuth() const;
    QString UrlApi() const;
    QString UrlUpload() const;
    QString UrlFiles() const;
    // "VEMITRA_GP_URL_AUTH=...", "VEMITRA_GP_URL_API=...", "VEMITRA_GP_URL_UPLOAD=..."
    QStringList EnvLines() const;
    // Sets the three VEMITRA_GP_URL_* variables of this process to this server.
    void ExportEnv() const;

    // --- Login. The account defaults to "demo" / "demo"; a login with anything else gets 401.
    void SetAccount(const QString& AUserName, const QString& APassword);
    // A valid token without a login request.
    QString IssueToken();
    QStringList Tokens() const; // every token handed out, oldest first
    void RevokeTokens();

    // --- State. Identifiers of jobs, albums and photos are unique across the server.
    qint64 AddJob(const GpStandInJob& AJob);
    qint64 AddGallery(const GpStandInGallery& AGallery);
    qint64 AddGallery(qint64 AJobId, const QString& AName);
    int AddParticipant(const GpStandInParticipant& AParticipant); // index within its job
    QString AddPhoto(const GpStandInPhoto& APhoto);               // its identifier
    void SetNextGalleryId(qint64 AId);                            // e.g. 123 for the next album made
    void SetNextPhotoId(qint64 AId);
    // A fixed export text for a job instead of the generated one (empty: generated again).
    void SetCsvText(qint64 AJobId, const QByteArray& AText);
    // The export's charset: "utf-8" (the default), "iso-8859-1" or "windows-1252" encode the
    // generated text in it (a character the charset lacks becomes "?"); any other name is only
    // named in the Content-Type. An empty name leaves the charset out of the Content-Type.
    void SetCsvCharset(const QByteArray& ACharset);
    void Clear(); // state, tokens, faults and log; the account stays

    QList<GpStandInJob> Jobs() const;
    QList<GpStandInGallery> Galleries(qint64 AJobId) const;
    QList<GpStandInParticipant> Participants(qint64 AJobId) const;
    QList<GpStandInPhoto> Photos(qint64 AJobId) const;
    bool Photo(const QString& AId, GpStandInPhoto* APhoto) const;
    QList<GpStandInPhoto> Uploads() const; // the photos that arrived by upload, in arrival order
    // "album name|file name" of every photo of a job, sorted: an output held twice shows twice.
    QStringList Holdings(qint64 AJobId) const;
    QStringList GalleryNames(qint64 AJobId) const; // sorted
    QByteArray CsvText(qint64 AJobId) const;       // the export as the next request would get it
    static QStringList EnglishCsvHeader();

    // --- Fault switches (per endpoint; ClearFaults resets all).
    // The next ATimes requests (-1: all until cleared) answer AStatus with an error body and
    // change nothing.
    void FailRequests(GpEndpoint AEndpoint, int AStatus, int ATimes = -1);
    // Status of a successful answer instead of the usual 200/201 (the answer is otherwise normal).
    void SetSuccessStatus(GpEndpoint AEndpoint, int AStatus);
    // Leaves a member out of an object reply, or out of every element of an array reply.
    void DropMember(GpEndpoint AEndpoint, const QString& AMember);
    // An array reply comes as {"data": [...]} instead.
    void SetNonArrayReply(GpEndpoint AEndpoint, bool AOn);
    // Answers after AMs milliseconds without holding up the server's other requests.
    void SetDelay(GpEndpoint AEndpoint, int AMs);
    // Answers every request with exactly this; the request has no effect (no login, no album).
    void SetRawReply(GpEndpoint AEndpoint, int AStatus, const QByteArray& ABody,
                     const QByteArray& AContentType = QByteArrayLiteral("application/json"));
    // Answers status 200 with a body of ABytes bytes (-1: a body without end) in the endpoint's
    // content type, made up as it is sent, so that the stand-in's own memory stays small however
    // much it sends. With AAnnounced the header states the length ("Content-Length"; a body
    // without end announces 1 TiB); without, the body comes in chunks of unannounced total.
    // The body stops when the client closes the connection. The request has no effect.
    void SetHugeReply(GpEndpoint AEndpoint, qint64 ABytes, bool AAnnounced);
    void SetPhotoFault(const QString& APhotoId, GpPhotoFault AFault);
    // The pause between two bytes of a trickling photo (GpPhotoFault::Trickle); 5000 until set.
    void SetTrickleInterval(int AMs);
    // The service stops answering once it has answered ACount requests of AEndpoint: it takes no
    // new connection (they are refused) and drops every request on an open one unanswered.
    void StopAnsweringAfter(GpEndpoint AEndpoint, int ACount);
    // The upload of a file of this name (the "file" part's file name) gets this reply instead of
    // its receipt, at once (SetDelay holds back only the other uploads), and the file is not
    // stored. Without ABody the reply is the usual error body of AStatus.
    void FailUploadOf(const QString& AFileName, int AStatus, const QByteArray& ABody = QByteArray(),
                      const QByteArray& AContentType = QByteArrayLiteral("application/json"));
    // An upload is stored, and answered, AMs after its whole body arrived, as by a service that
    // works on a file before it lists it; its connection ending meanwhile changes nothing. 0: at
    // once.
    void SetUploadProcessing(int AMs);
    // Also answers again (on the same port) after StopAnsweringAfter.
    void ClearFaults();
    // The next ATimes requests of AEndpoint (-1: all until cleared) that succeed take effect (an
    // upload is stored, an album made) but get no answer: their connection ends as AHow says,
    // as when a proxy or a flaky link loses the answer. With AName, only the requests for that
    // name count: an upload's file name, an album's name. The request is logged with status 0.
    void LoseAnswers(GpEndpoint AEndpoint, GpAnswerLoss AHow, int ATimes = 1,
                     const QString& AName = QString());

    // --- The line between client and service.
    // One shared total rate, in bytes per second, for everything the service sends and reads over
    // all its connections, as a slow link allows it (GpStandInLine.h); 0 (the default): none.
    // Connections made from then on go through it, those already open stay as they were. Neither
    // Clear nor ClearFaults changes it. A client's system counts as acknowledged only what the
    // line carried: the few KiB of a connection that the stand-in's system takes at once, the line
    // carries before anything else, so that over a span longer than those take it, the rate of
    // what was acknowledged is the line's. What a client had handed over before it closed or
    // reset a connection still arrives at the line's pace, then the service sees the close (a
    // request cut short stays incomplete, and nothing is stored).
    void SetLineRate(qint64 ABytesPerSecond);
    // The bytes the stand-in's system has taken from clients through the line so far, over every
    // connection, as they went (over https encrypted): what the clients' systems count as
    // acknowledged by the service. 0 before the line carried a connection.
    qint64 LineTaken() const;

    // --- Faults that come later in a run, or for one album (ClearFaults resets them too).
    // The first AAnswered requests of AEndpoint from now on are answered as usual; every later one
    // answers AStatus with an error body and changes nothing.
    void FailRequestsAfter(GpEndpoint AEndpoint, int AAnswered, int AStatus);
    // The creation of an album of this name answers AStatus with an error body; no album is made.
    void RefuseGalleryCreation(const QString& AName, int AStatus);

    // --- Request log.
    QList<GpStandInRequest> Requests() const;
    QList<GpStandInRequest> Requests(GpEndpoint AEndpoint) const;
    int RequestCount(GpEndpoint AEndpoint) const;
    void ClearRequests();

    // --- Sample data.
    // A job "Sample School 2024" with three class albums, 30 participants with one portrait each
    // (a generated JPEG of a few KB) and the English export header; the account stays as set.
    // Also adds two older empty jobs, so that the job list has something to sort.
    GpSampleJob AddSampleJob();
    // A job of AParticipants participants in albums of 30, each with one photo of about
    // APhotoBytes bytes (a generated JPEG padded after its end marker), for benchmarks.
    GpSampleJob AddBenchmarkJob(int AParticipants, int APhotoBytes);
    // A portrait-like JPEG (head and shoulders on a plain background) that differs by ASeed,
    // padded after its end marker to at least APadToBytes bytes.
    static QByteArray MakePortraitJpeg(int ASeed, int AWidth = 120, int AHeight = 160, int APadToBytes = 0);

private:
    std::shared_ptr<GpStandInServer> FServer;
};
