/*
 * Stands in for a web service's HTTP API on a thread of its own, keeping its jobs, albums,
 * participants, photos and tokens in memory, and can be switched to misbehave per endpoint.
 * GpStandInServer holds all of that state behind one mutex. On the server thread, GpHttpServer
 * turns each request into a GpStandInRequest, lets Handle answer it under the mutex, logs it, and
 * writes the TReply at once, after a delay, trickled, cut short or streamed by GpBodyStream. The
 * GpStandIn facade changes state and faults from the test's thread under the same mutex, and
 * reaches the server thread only through blocking queued calls. Start must come before any URL is
 * handed out, since Base names the listening port.
 */
#include "GpStandIn.h"

#include "GpStandInLine.h"
#include "GpStandInTls.h"

#include <QAbstractHttpServer>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <array>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <zlib.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Faults and LaterFailures are indexed by size_t(endpoint), so every endpoint passed in must have
// a value no greater than Upload's.
constexpr int EndpointCount = int(GpEndpoint::Upload) + 1;

// The switches of one endpoint.
struct TFaults
{
    // The status FailRequests sets; Handle uses it only while it is above 0 and FailTimes is not
    // 0.
    int FailStatus = 0;
    // Handle counts it down by one for each request it fails, so reaching 0 ends the fault.
    int FailTimes = 0; // requests left to fail; -1: all
    // When above 0, replaces the status of every reply below 300, after the body has been built.
    int SuccessStatus = 0;
    // Removed from a JSON success body: from the top-level object, or from each element of a
    // top-level array, arrays within arrays included, but not from objects nested in members.
    QStringList Drop;
    // A JSON array success body goes out wrapped as an object whose only member, "data", holds the
    // array.
    bool NonArray = false;
    // Copied into the reply Handle builds. A FailUploadOf reply returns earlier and goes out
    // without it.
    int DelayMs = 0;
    // The reply is RawStatus, RawBody and RawContentType as they are. Only Huge comes before it,
    // so neither the method nor the token is checked.
    bool Raw = false;
    int RawStatus = 200;
    QByteArray RawBody;
    QByteArray RawContentType;
    // Comes before every other switch: the reply is a generated body written by GpBodyStream.
    bool Huge = false;
    // -1: the body has no end.
    qint64 HugeBytes = -1;
    // With a Content-Length header; otherwise the body goes out in chunked transfer coding.
    bool HugeAnnounced = false;
    // LoseAnswers.
    int LoseTimes = 0; // -1: all
    // How Answer ends the connection of a request whose answer is lost.
    GpAnswerLoss LoseHow = GpAnswerLoss::Closed;
    // When not empty, only answers to requests naming it are lost: the file part's file name for
    // an upload, else the JSON body's "name" member.
    QString LoseName;
};

// A body that is made up while it is sent: a head, then one unit repeated, cut at the length.
struct THugeBody
{
    // The body's bytes; the head counts toward them.
    qint64 Bytes = -1; // -1: without end
    // With Content-Length, whose value is Bytes, or kEndlessAnnounced when Bytes is -1. Otherwise
    // the body is chunked and ends with the zero-size chunk.
    bool Announced = false;
    // Written at the start of the body, ahead of the units.
    QByteArray Head;
    // Repeated after the head to fill the body up to its length.
    QByteArray Unit;
};

// What goes back on the socket.
struct TReply
{
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    // Send announces the whole length but writes only the first half of the body, then closes the
    // connection.
    bool Truncate = false;
    // No Content-Length header; half of the body, then the close, which is all that ends it for
    // the client.
    bool CutWithoutLength = false;
    // Comes before Truncate and CutWithoutLength: the whole body is trickled.
    int TrickleMs = 0; // above 0: the body goes one byte at a time, this far apart
    // Send waits this long on a single-shot timer; the other replies are not held up meanwhile.
    int DelayMs = 0;
    // When set, only Status and ContentType are used; Body, the cut flags and TrickleMs are
    // ignored.
    std::optional<THugeBody> Huge;
};

// What a huge body announces when it has no end.
constexpr qint64 kEndlessAnnounced = qint64(1) << 40;

// The huge body of an endpoint: a plausible start, then filler in the endpoint's format.
THugeBody HugeBodyOf(GpEndpoint AEndpoint, qint64 ABytes, bool AAnnounced)
{
    // The fields are copied from the fault switches; the endpoint chooses only the content.
    THugeBody body;
    body.Bytes = ABytes;
    body.Announced = AAnnounced;
    // The start and the filler follow the endpoint's format, so a client that parses as it reads
    // finds a plausible body before it runs into the size.
    switch (AEndpoint) {
    // A CSV header line, then the same data row over and over.
    case GpEndpoint::ExportCsv:
        body.Head = "\"Photo\",\"Photo ID\",\"Album\",\r\n";
        body.Unit = "\"IMG_0001.jpg\",\"1\",\"Class 1a\",\r\n";
        break;
    case GpEndpoint::PhotoFile:
        // A short binary start, then units of 64 identical bytes.
        body.Head = "\xff\xd8\xff\xe0";
        body.Unit = QByteArray(64, '\x55');
        break;
    default:
        // A JSON array that is opened and never closed; each unit is an object followed by a
        // comma.
        body.Head = "[";
        body.Unit = "{\"id\": \"1\", \"name\": \"filler\"},";
        break;
    }
    return body;
}

// The Content-Type of a huge reply: CSV for the export, JPEG for photo files, JSON for everything
// else.
QByteArray ContentTypeOf(GpEndpoint AEndpoint)
{
    switch (AEndpoint) {
    case GpEndpoint::ExportCsv:
        return "text/csv; charset=utf-8";
    case GpEndpoint::PhotoFile:
        return "image/jpeg";
    default:
        return "application/json";
    }
}

// Writes a huge body as the socket drains: never more than a few pieces wait in its buffer.
class GpBodyStream : public QObject
{
public:
    // The socket is the stream's parent, so the stream goes with the socket; it also deletes
    // itself on disconnect and once the body is written.
    GpBodyStream(QTcpSocket* ASocket, const THugeBody& ABody)
        : QObject(ASocket), FSocket(ASocket), FBody(ABody)
    {
        // Each batch of bytes that leaves the socket lets Pump top the buffer up again, so memory
        // stays bounded even for an endless body.
        connect(ASocket, &QTcpSocket::bytesWritten, this, &GpBodyStream::Pump);
        // Over TLS the encrypted bytes drain later than the plain ones.
        if (auto* tls = qobject_cast<QSslSocket*>(ASocket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, &GpBodyStream::Pump);
        // A socket that goes away ends the body early; nothing is written after that.
        connect(ASocket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // FPiece is built once, and every piece written is a prefix of it. The photo file's 4-byte
        // start plus 1024 units of 64 bytes gives 65540 bytes, just past kPiece.
        FPiece = FBody.Head;
        while (FPiece.size() < kPiece)
            FPiece += FBody.Unit;
    }
    // Writes while the socket is connected and fewer than four pieces wait in it, as
    // GpBytesToWrite counts them; Send calls it once to start.
    void Pump()
    {
        while (FSocket->state() == QAbstractSocket::ConnectedState && GpBytesToWrite(FSocket) < 4 * kPiece) {
            // An endless body always takes a full piece; otherwise it is the rest of the body,
            // capped at kPiece. With Bytes 100000, the pieces are 65536 and 34464 bytes, and then
            // left is 0.
            const qint64 left = FBody.Bytes < 0 ? kPiece : qMin<qint64>(kPiece, FBody.Bytes - FSent);
            // The end: a chunked body gets its terminating zero-size chunk, an announced one
            // simply stops. The connection itself stays open.
            if (left <= 0) {
                if (!FBody.Announced) FSocket->write("0\r\n\r\n");
                deleteLater();
                return;
            }
            // Shorter than kPiece only for the last piece of a body with a length.
            const QByteArray piece = FPiece.left(left);
            if (FBody.Announced)
                FSocket->write(piece);
            else
                FSocket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            // Body bytes only, not chunk framing, so the count compares with Bytes.
            FSent += piece.size();
        }
    }

private:
    // The size of one write, and a quarter of what may wait in the socket.
    static constexpr qsizetype kPiece = 64 * 1024;
    QTcpSocket* FSocket;
    THugeBody FBody;
    QByteArray FPiece;
    qint64 FSent = 0;
};

// Writes a body one byte at a time, AMs apart, until it is sent or the client has gone.
class GpTrickle : public QObject
{
public:
    // Parented to the socket like GpBodyStream, so it cannot outlive the socket it writes to.
    GpTrickle(QTcpSocket* ASocket, QByteArray ABody, int AMs)
        : QObject(ASocket), FSocket(ASocket), FBody(std::move(ABody))
    {
        connect(ASocket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(&FTimer, &QTimer::timeout, this, &GpTrickle::Next);
        // The first byte goes at once, and each further one on a timeout.
        FTimer.start(AMs);
        Next();
    }

private:
    void Next()
    {
        // Stops once every byte is written or the socket is no longer connected. The connection is
        // left open after the last byte; the head's Content-Length is what ends the body.
        if (FSent >= FBody.size() || FSocket->state() != QAbstractSocket::ConnectedState) {
            FTimer.stop();
            deleteLater();
            return;
        }
        // mid takes the byte at the old FSent, and the increment moves on to the next one.
        FSocket->write(FBody.mid(FSent++, 1));
    }

    QTcpSocket* FSocket;
    QByteArray FBody;
    qsizetype FSent = 0;
    QTimer FTimer;
};

// The bytes 0x80..0x9F of Windows-1252 (the rest of its upper half is Latin-1); 0 where it has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The text in an 8-bit charset: Latin-1, or Windows-1252 with AWindows; "?" for what it lacks.
QByteArray EightBit(const QString& AText, bool AWindows)
{
    QByteArray bytes;
    bytes.reserve(AText.size());
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        char byte = '?';
        // ASCII and 0xA0 to 0xFF are the same bytes in both charsets. The code points 0x80 to 0x9F
        // pass through only for Latin-1; in Windows-1252 those bytes mean other characters.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (!AWindows && u >= 0x80 && u < 0xA0)) {
            byte = char(u);
        } else if (AWindows) {
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] != 0 && kCp1252High[i] == u) byte = char(0x80 + i);
        }
        bytes += byte;
    }
    return bytes;
}

// zlib's CRC-32 over the whole data, starting from 0; PhotoRecord reports it and AddPhotoLocked
// stores it.
quint32 Crc32Of(const QByteArray& AData)
{
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(AData.constData()), size_t(AData.size())));
}

// Only the phrase depends on this; any status outside the list still goes out with its own number
// and the phrase "Status".
QByteArray ReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Fills GpStandInRequest::Method, which Handle compares with "GET" and "POST".
QByteArray MethodName(QHttpServerRequest::Method AMethod)
{
    switch (AMethod) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Compact JSON. Any value that is not an array goes through toObject, so a scalar or null becomes
// "{}".
QByteArray JsonBytes(const QJsonValue& AValue)
{
    if (AValue.isArray()) return QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact);
}

// Every JSON reply goes through here, so ContentType is exactly "application/json", which Handle's
// Drop and NonArray checks compare against.
TReply JsonReply(int AStatus, const QJsonValue& AValue)
{
    TReply reply;
    reply.Status = AStatus;
    reply.ContentType = "application/json";
    reply.Body = JsonBytes(AValue);
    return reply;
}

// A body such as {"error":"job not found","status":404}, the status repeated in it.
TReply ErrorReply(int AStatus, const QString& AError)
{
    return JsonReply(AStatus,
                     QJsonObject{{QStringLiteral("error"), AError}, {QStringLiteral("status"), AStatus}});
}

// Identifiers go out as decimal strings in the JSON replies, not as numbers.
QString IdText(qint64 AId)
{
    return QString::number(AId);
}

// Reads an identifier sent as a JSON number or as a decimal string.
bool ReadId(const QJsonValue& AValue, qint64* AId)
{
    // A JSON number must be whole: 5001.0 is read as 5001, while 5001.5 is refused.
    if (AValue.isDouble()) {
        const double d = AValue.toDouble();
        if (d != double(qint64(d))) return false;
        *AId = qint64(d);
        return true;
    }
    // A string must hold a decimal integer, which is then taken as the identifier.
    if (AValue.isString()) {
        bool ok = false;
        const qint64 id = AValue.toString().toLongLong(&ok, 10);
        if (ok) *AId = id;
        return ok;
    }
    return false;
}

// The member names of a JSON object text in the order they were written (QJsonObject sorts
// them). Empty when the text is not an object.
QStringList TopLevelKeys(const QByteArray& AText)
{
    // Example: {"b":1,"a":{"c":2}} gives ["b","a"]; "c" sits at depth 2 and is skipped.
    QStringList keys;
    // Counts open braces and brackets outside strings; the top-level object's members are at depth
    // 1.
    int depth = 0;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n && QChar::isSpace(uchar(AText[i])))
        ++i;
    // Leading whitespace aside, the text must begin with an object, or no keys are read.
    if (i >= n || AText[i] != '{') return keys;
    for (; i < n; ++i) {
        const char c = AText[i];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            // Skips to the closing quote; a backslash skips the character after it, so an escaped
            // quote does not end the string.
            const qsizetype start = i;
            ++i;
            while (i < n && AText[i] != '"') {
                if (AText[i] == '\\') ++i;
                ++i;
            }
            // Only strings directly in the top-level object can be its member names; the loop then
            // goes on past the closing quote.
            if (depth != 1) continue;
            qsizetype j = i + 1;
            while (j < n && QChar::isSpace(uchar(AText[j])))
                ++j;
            // A string followed by a colon is a member name; a string value is followed by a comma
            // or a closing brace instead.
            if (j < n && AText[j] == ':') {
                // Let Qt decode the escapes of the name.
                const QJsonDocument doc =
                    QJsonDocument::fromJson("[" + AText.mid(start, i - start + 1) + "]");
                keys << doc.array().at(0).toString();
            }
        }
    }
    return keys;
}

// A parameter of a header value such as: form-data; name="file"; filename="a.jpg"
QByteArray HeaderParameter(const QByteArray& AValue, const QByteArray& AName)
{
    // Each ';'-separated item is tried in turn, and the first item carrying the parameter wins.
    const QList<QByteArray> items = AValue.split(';');
    for (const QByteArray& item : items) {
        const qsizetype eq = item.indexOf('=');
        if (eq < 0) continue;
        // The name is lowercased before comparing, so AName must be given in lowercase.
        if (item.left(eq).trimmed().toLower() != AName) continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        return value;
    }
    // Empty when the parameter is absent, so an empty value and a missing one look the same.
    return {};
}

// The parts of a multipart/form-data body, in order.
QList<GpStandInPart> ParseMultipart(const QByteArray& AContentType, const QByteArray& ABody)
{
    QList<GpStandInPart> parts;
    const QByteArray boundary = HeaderParameter(AContentType, "boundary");
    // Without a boundary no part can be found, and Upload then finds none of the parts it needs.
    if (boundary.isEmpty()) return parts;
    // The first delimiter has no line break before it; the prepended CRLF lets one pattern,
    // "\r\n--" plus the boundary, find it like all the others.
    const QByteArray body = "\r\n" + ABody;
    const QByteArray delimiter = "\r\n--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        qsizetype start = pos + delimiter.size();
        // "--" right after the boundary marks the closing delimiter; nothing after it is read.
        if (body.mid(start, 2) == "--") break; // the closing delimiter
        // Skips the rest of the delimiter line, so the part starts on the next line.
        start = body.indexOf("\r\n", start);
        if (start < 0) break;
        start += 2;
        const qsizetype next = body.indexOf(delimiter, start);
        // A part with no delimiter after it, as in a cut body, is dropped.
        if (next < 0) break;
        const QByteArray raw = body.mid(start, next - start);
        // The headers end at the first blank line. A part without one gets its whole text as
        // headers and empty data.
        const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
        GpStandInPart part;
        const QByteArray headers = headerEnd < 0 ? raw : raw.left(headerEnd);
        part.Data = headerEnd < 0 ? QByteArray() : raw.mid(headerEnd + 4);
        // Splitting on '\n' leaves each line's '\r', which trimmed removes.
        for (const QByteArray& line : headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.Name = QString::fromUtf8(HeaderParameter(value, "name"));
                part.FileName = QString::fromUtf8(HeaderParameter(value, "filename"));
            } else if (name == "content-type") {
                part.ContentType = value;
            }
        }
        parts << part;
        // The delimiter that ended this part opens the next one.
        pos = next;
    }
    return parts;
}

// Scalars pass unchanged. An object loses the members only at its own level; an array has each
// element handled in turn.
QJsonValue DropMembers(QJsonValue AValue, const QStringList& AMembers)
{
    if (AMembers.isEmpty()) return AValue;
    if (AValue.isObject()) {
        QJsonObject object = AValue.toObject();
        for (const QString& member : AMembers)
            object.remove(member);
        return object;
    }
    if (AValue.isArray()) {
        QJsonArray array = AValue.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = DropMembers(array.at(i), AMembers);
        return array;
    }
    return AValue;
}

// Every field is quoted and its quotes doubled: He said "hi" becomes "He said ""hi""".
QByteArray CsvField(const QString& AValue)
{
    QString value = AValue;
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + value.toUtf8() + '"';
}

} // namespace

// The first header whose name matches without regard to case; empty when none does.
QByteArray GpStandInRequest::Header(const QByteArray& AName) const
{
    for (const auto& header : Headers)
        if (header.first.compare(AName, Qt::CaseInsensitive) == 0) return header.second;
    return {};
}

// The first part of that name; the pointer is into Parts and is valid only while the request is
// unchanged.
const GpStandInPart* GpStandInRequest::Part(const QString& AName) const
{
    for (const GpStandInPart& part : Parts)
        if (part.Name == AName) return &part;
    return nullptr;
}

// --- The state and the request handling, shared by the facade and the server thread.

class GpStandInServer
{
public:
    // Guards the state, the faults and the log; Handle and everything it calls run with it held,
    // and the facade takes it for each change.
    mutable QMutex Mutex;

    // Login.
    QString User = QStringLiteral("demo");
    QString Password = QStringLiteral("demo");
    // The tokens Authorized accepts; Login and IssueToken add to it, while RevokeTokens and Clear
    // empty it.
    QStringList Tokens;
    // Counts up with each token and ends it, so two tokens differ even if their random parts
    // match.
    int TokenSerial = 0;

    // State.
    QList<GpStandInJob> Jobs;
    QList<GpStandInGallery> Galleries;
    QList<GpStandInParticipant> Participants;
    QList<GpStandInPhoto> Photos;
    // Photo id to its index in Photos. AddPhotoLocked keeps the two in step; only Clear removes
    // photos, and it empties both.
    QHash<QString, int> PhotoIndex;
    // Ids of the photos Upload stored, in upload order.
    QStringList UploadIds;
    // A fixed export text per job, which takes the place of the generated one.
    QHash<qint64, QByteArray> CsvTexts;
    // The next id for a job added without one; adding a job with a higher id moves it past that
    // id.
    qint64 NextJobId = 1001;
    qint64 NextGalleryId = 5001;
    qint64 NextPhotoId = 900001;

    // One set of switches per endpoint, all off by default and reset together by ClearFaults and
    // Clear.
    std::array<TFaults, EndpointCount> Faults;
    // Named in the export's Content-Type; "iso-8859-1" and "windows-1252" also re-encode the body.
    QByteArray CsvCharset = "utf-8";
    // The interval of a photo file with the Trickle fault.
    int TrickleMs = 5000;
    // StopAnsweringAfter: the endpoint counted, the answers left before the service goes silent
    // (-1: no such fault), and whether it is silent.
    GpEndpoint SilentAfterEndpoint = GpEndpoint::Unknown;
    // Counted down by Answer for each answered request of SilentAfterEndpoint; the answer that
    // brings it to 0 still goes out, and Silent is set after it.
    int AnswersLeft = -1;
    // While set, no request is handled: Answer logs it and drops its connection.
    bool Silent = false;
    // FailUploadOf: the reply that an upload of a file of that name gets instead of its receipt.
    QHash<QString, TReply> UploadFaults;
    // FailRequestsAfter, per endpoint: the answers left before it fails (-1: no such fault) and
    // the status it fails with then.
    struct TLaterFailure
    {
        // FailsLater's count of the requests that still pass.
        int AnswersLeft = -1;
        int Status = 0;
    };
    // Indexed like Faults; ClearLaterAndAlbumFaults resets every entry.
    std::array<TLaterFailure, EndpointCount> LaterFailures;
    // RefuseGalleryCreation: the status the creation of an album of that name gets.
    QHash<QString, int> RefusedGalleries;
    // SetUploadProcessing: how long after its whole body an upload is stored and answered.
    int UploadProcessingMs = 0;
    // Every request, in the order Answer took it, with its status, or 0 for a lost answer;
    // requests received while Silent are logged too.
    QList<GpStandInRequest> Log;

    // Server thread, and its listening socket (made, used and destroyed there).
    QThread* Thread = nullptr;
    // Lives on the server thread and goes when that thread ends, which clears the pointer.
    QPointer<GpLineListener> Listener;
    // 0 while the server does not run.
    quint16 ListenPort = 0;
    // The line between client and service (SetLineRate), and its rate in bytes per second.
    QPointer<GpLine> Line;
    qint64 LineRate = 0;
    // Set by StartThread before the thread starts, so Base names the right scheme.
    GpScheme Scheme = GpScheme::Http;

    // Stopping the thread destroys the HTTP server and its sockets with it.
    ~GpStandInServer() { StopThread(); }

    bool StartThread(quint16 APort, GpScheme AScheme);
    void StopThread();
    // After StopAnsweringAfter: takes connections again, on the same port so that the addresses
    // handed out still reach it. Without the mutex held: it waits for the server thread.
    void ListenAgain();
    // Puts the line's rate into effect on the server thread. Without the mutex held.
    void ApplyLine();
    // Runs AWork on the server thread and waits for it. Without the mutex held.
    void OnServerThread(const std::function<void()>& AWork);
    QString Base() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(Scheme == GpScheme::Https ? QLatin1String("https") : QLatin1String("http"))
            .arg(ListenPort);
    }

    // Everything below runs with the mutex held.
    TFaults& FaultsOf(GpEndpoint AEndpoint) { return Faults[size_t(AEndpoint)]; }
    // FailRequestsAfter: whether this request of AEndpoint fails (counting the answers left).
    bool FailsLater(GpEndpoint AEndpoint);
    // Both faults of their own section off.
    void ClearLaterAndAlbumFaults();
    const GpStandInJob* FindJob(qint64 AId) const;
    const GpStandInGallery* FindGallery(qint64 AId) const;
    qint64 AddJobLocked(GpStandInJob AJob);
    qint64 AddGalleryLocked(GpStandInGallery AGallery);
    QString AddPhotoLocked(GpStandInPhoto APhoto);
    QByteArray CsvTextLocked(qint64 AJobId) const;
    QJsonObject PhotoRecord(const GpStandInPhoto& APhoto) const;
    bool Authorized(const GpStandInRequest& ARequest) const;
    QString NewToken();

    // Also sets ARequest.Endpoint, which Answer then counts, LosesAnswer looks up and the log
    // keeps.
    TReply Handle(GpStandInRequest& ARequest);
    TReply Login(const GpStandInRequest& ARequest);
    TReply ListJobs(const GpStandInRequest& ARequest);
    TReply ListGalleries(const GpStandInRequest& ARequest, qint64 AJobId);
    TReply CreateGallery(const GpStandInRequest& ARequest, qint64 AJobId);
    TReply ExportCsv(qint64 AJobId);
    TReply GetPhotoRecord(const QString& APhotoId);
    TReply GetPhotoFile(const QString& APhotoId);
    TReply Upload(const GpStandInRequest& ARequest);
    // Whether the answer to this request, which has taken effect, is to be lost (LoseAnswers).
    std::optional<GpAnswerLoss> LosesAnswer(const GpStandInRequest& ARequest, const TReply& AReply);
};

namespace {

// The HTTP side: parses each request, lets the state answer it and writes the answer, at once
// or from a timer, so that a delayed answer never holds up the others.
class GpHttpServer : public QAbstractHttpServer
{
public:
    // AState must outlive the server; StopThread, called from the state's destructor, ends the
    // thread the server lives on.
    explicit GpHttpServer(GpStandInServer* AState) : FState(AState) {}

protected:
    bool handleRequest(const QHttpServerRequest& ARequest, QTcpSocket* ASocket) override;
    // Does nothing: no route is registered, and handleRequest answers every request itself.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    // Lets the state take the request and answers it on ASocket, when that is still there.
    void Answer(GpStandInRequest request, QTcpSocket* ASocket);
    static void Send(QTcpSocket* ASocket, const TReply& AReply);
    // Ends the connection of a request whose answer is lost.
    void EndConnection(QTcpSocket* ASocket, GpAnswerLoss AHow);
    // The shared state; every use of it goes through its mutex.
    GpStandInServer* FState;
};

void GpHttpServer::EndConnection(QTcpSocket* ASocket, GpAnswerLoss AHow)
{
    // The connection may be gone before the queued call runs; the pointer then reads null.
    QPointer<QTcpSocket> socket(ASocket);
    // Once the server is done with the request, as for a silent service.
    QMetaObject::invokeMethod(
        this,
        [socket, AHow] {
            if (!socket) return;
            // Closed: an orderly close with no answer written, so the client sees the connection
            // end without a response.
            if (AHow == GpAnswerLoss::Closed) {
                socket->disconnectFromHost();
                return;
            }
            // Closed with a zero linger time, the connection ends with a reset instead of its
            // orderly close.
            const linger reset{1, 0};
            setsockopt(socket->socketDescriptor(), SOL_SOCKET, SO_LINGER,
                       reinterpret_cast<const char*>(&reset), sizeof reset);
            // abort closes at once, and with the zero linger the system sends a reset.
            socket->abort();
        },
        Qt::QueuedConnection);
}

bool GpHttpServer::handleRequest(const QHttpServerRequest& ARequest, QTcpSocket* ASocket)
{
    GpStandInRequest request;
    // Everything the state needs is copied out, so the request can be answered later from a timer.
    request.Method = MethodName(ARequest.method());
    // The path only; the query goes into Query.
    request.Path = ARequest.url().path();
    request.Query = ARequest.query();
    request.Headers = ARequest.headers();
    request.Body = ARequest.body();
    // The first matching headers; both are empty when absent.
    request.Authorization = request.Header("Authorization");
    request.ContentType = request.Header("Content-Type");
    const QByteArray type = request.ContentType.toLower();
    // The body is read by its type: multipart into parts, a URL-encoded form into pairs, and
    // anything else that is not empty is tried as JSON.
    if (type.startsWith("multipart/")) {
        request.Parts = ParseMultipart(request.ContentType, request.Body);
    } else if (type.startsWith("application/x-www-form-urlencoded")) {
        QByteArray body = request.Body;
        // '+' stands for a space in a form, but QUrlQuery leaves it as is; as %20 it decodes to a
        // space, so "user=a+b" gives "a b".
        body.replace('+', "%20");
        request.Form = QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded);
    } else if (!request.Body.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.Body, &error);
        // A body that is not valid JSON leaves Json and JsonKeys empty, and the handlers then see
        // no object.
        if (error.error == QJsonParseError::NoError) {
            if (doc.isArray())
                request.Json = doc.array();
            else
                request.Json = doc.object();
            // QJsonObject sorts its members; JsonKeys keeps the order in which the client wrote
            // them.
            request.JsonKeys = TopLevelKeys(request.Body);
        }
    }

    // A service that works on an upload before it stores and answers it: the body has arrived, so
    // the connection's end meanwhile changes nothing.
    int processing = 0;
    {
        QMutexLocker lock(&FState->Mutex);
        // Only for the exact path "/upload" and only while the service answers. "/upload/" still
        // reaches Upload through Handle, but without the wait.
        if (!FState->Silent && request.Path == QLatin1String("/upload"))
            processing = FState->UploadProcessingMs;
    }
    if (processing > 0) {
        // If the client goes during the wait, Answer still stores the upload and only the answer
        // is dropped.
        QPointer<QTcpSocket> socket(ASocket);
        // The request is copied into the timer's call, since the handler's own request object does
        // not last.
        QTimer::singleShot(processing, this, [this, socket, request] { Answer(request, socket); });
        return true;
    }
    Answer(request, ASocket);
    return true;
}

void GpHttpServer::Answer(GpStandInRequest request, QTcpSocket* ASocket)
{
    TReply reply;
    bool silentNow = false;
    std::optional<GpAnswerLoss> lost;
    {
        QMutexLocker lock(&FState->Mutex);
        // A silent service leaves the request unhandled, so it is logged with no status.
        if (FState->Silent) {
            // A service that has stopped answering: the request is logged with no status, the
            // connection dropped.
            FState->Log << request;
            QPointer<QTcpSocket> socket(ASocket);
            // Queued, so the abort comes after the HTTP server is done with this request.
            QMetaObject::invokeMethod(
                this,
                [socket] {
                    if (socket) socket->abort();
                },
                Qt::QueuedConnection);
            return;
        }
        // Handle applies the request's effects, such as a stored upload or a new album, whatever
        // happens to its answer after that.
        reply = FState->Handle(request);
        // The answer is lost only after its effect has been applied; the log then shows status 0.
        lost = FState->LosesAnswer(request, reply);
        request.Status = lost ? 0 : reply.Status;
        FState->Log << request;
        // Only answers to SilentAfterEndpoint count, lost ones included, and only while a count is
        // set.
        if (FState->AnswersLeft > 0 && request.Endpoint == FState->SilentAfterEndpoint &&
            --FState->AnswersLeft == 0) {
            FState->Silent = true;
            silentNow = true;
        }
    }
    // From now on no new connection is taken.
    if (silentNow && FState->Listener) FState->Listener->close();
    // Null when the socket went during an upload's processing time; the request has been handled
    // and logged all the same.
    if (!ASocket) return;
    // A lost answer writes nothing; the connection just ends in the chosen way.
    if (lost) {
        EndConnection(ASocket, *lost);
        return;
    }

    // A delay waits on a timer, so other connections are answered meanwhile; the reply is copied
    // and the socket watched by QPointer.
    if (reply.DelayMs <= 0) {
        Send(ASocket, reply);
    } else {
        QPointer<QTcpSocket> socket(ASocket);
        QTimer::singleShot(reply.DelayMs, this, [socket, reply]() {
            if (socket) Send(socket, reply);
        });
    }
}

void GpHttpServer::Send(QTcpSocket* ASocket, const TReply& AReply)
{
    // A huge reply writes its head here and leaves the body to GpBodyStream; the connection is not
    // marked to close.
    if (AReply.Huge) {
        const THugeBody& body = *AReply.Huge;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(AReply.Status) + ' ' +
                          ReasonPhrase(AReply.Status) + "\r\nContent-Type: " + AReply.ContentType + "\r\n";
        // An endless body with a length announces kEndlessAnnounced, which the stream never
        // reaches.
        if (body.Announced)
            head += "Content-Length: " + QByteArray::number(body.Bytes < 0 ? kEndlessAnnounced : body.Bytes) +
                    "\r\n";
        else
            head += "Transfer-Encoding: chunked\r\n";
        // The blank line ends the head.
        ASocket->write(head + "\r\n");
        (new GpBodyStream(ASocket, body))->Pump();
        return;
    }
    // A status missing from ReasonPhrase still goes out with its own number.
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(AReply.Status) + ' ' + ReasonPhrase(AReply.Status) + "\r\n";
    // Without a length, only the closed connection ends the body.
    if (!AReply.CutWithoutLength)
        head += "Content-Length: " + QByteArray::number(AReply.Body.size()) + "\r\n";
    // Left out when empty, as in a raw reply given no type.
    if (!AReply.ContentType.isEmpty()) head += "Content-Type: " + AReply.ContentType + "\r\n";
    // Both cut replies tell the client that the connection will close.
    if (AReply.Truncate || AReply.CutWithoutLength) head += "Connection: close\r\n";
    head += "\r\n";
    ASocket->write(head);
    // Trickling sends the whole body, a byte at a time, and overrides both cut flags.
    if (AReply.TrickleMs > 0) {
        new GpTrickle(ASocket, AReply.Body, AReply.TrickleMs);
    } else if (AReply.Truncate || AReply.CutWithoutLength) {
        // Half the body, rounded down: of 1000 bytes, 500 go out before the close.
        ASocket->write(AReply.Body.left(AReply.Body.size() / 2));
        ASocket->disconnectFromHost();
    } else {
        // Written at once, and the connection stays open for further requests.
        ASocket->write(AReply.Body);
    }
}

} // namespace

// Returns true when the server could listen, false otherwise.
bool GpStandInServer::StartThread(quint16 APort, GpScheme AScheme)
{
    // Already running: true, even if APort or AScheme differ from the first start.
    if (Thread) return true;
    Scheme = AScheme;
    // The promise brings the port back to this thread, or 0 when listening failed.
    auto ready = std::make_shared<std::promise<quint16>>();
    std::future<quint16> port = ready->get_future();
    // The HTTP server and its sockets are made, used and destroyed on this thread.
    Thread = QThread::create([this, APort, ready]() {
        // Line and server live on the thread's stack and go when its event loop ends; Listener and
        // Line then read null.
        GpLine line;
        GpHttpServer http(this);
        // The public port takes the connections; through the line they reach the HTTP server on
        // its own port, which speaks TLS itself so that the line carries the encrypted bytes.
        auto* inner = new GpListener(&http);
        // The public listener is a child of the HTTP server, so it is destroyed with it.
        auto* tcp = new GpLineListener(&line, inner, &http);
        if (Scheme == GpScheme::Https) {
            const QSslConfiguration tls = GpServerTls();
            inner->SetTls(tls);
            tcp->SetTls(tls);
        }
        // The inner listener takes a free port; the public one takes APort, where 0 asks the
        // system for a free one.
        if (!inner->listen(QHostAddress::LocalHost, 0) || !tcp->listen(QHostAddress::LocalHost, APort)) {
            ready->set_value(0);
            return;
        }
        // Both are bound, so a connection through either reaches handleRequest.
        http.bind(inner);
        http.bind(tcp);
        // Set only once both listen, so ApplyLine and OnServerThread find nothing before that.
        Listener = tcp;
        Line = &line;
        // Puts a rate set before Start into effect; on this thread OnServerThread runs it
        // directly.
        ApplyLine();
        // Set here, before any request can be answered: the replies name the port.
        ListenPort = tcp->serverPort();
        ready->set_value(ListenPort);
        // QThread::quit ends every event loop of the thread, this one included.
        QEventLoop loop;
        loop.exec();
    });
    Thread->setObjectName(QStringLiteral("GpStandIn"));
    Thread->start();
    // Blocks until the thread has listened or failed.
    if (port.get() == 0) {
        // On failure the thread's function has already returned, so wait returns at once.
        Thread->wait();
        delete Thread;
        Thread = nullptr;
        return false;
    }
    return true;
}

// After a silent spell the listener was closed, but it still exists; this opens it again on the
// server thread.
void GpStandInServer::ListenAgain()
{
    // Nothing to reopen when the server is not running.
    if (!Listener) return;
    // Blocking queued into the listener's thread: called from that thread itself, it would
    // deadlock. Clear and ClearFaults call it after releasing the mutex.
    QMetaObject::invokeMethod(
        Listener.data(),
        [this] {
            // The same port as before, so the URLs already handed out still reach it; a failed
            // listen is not reported.
            if (!Listener->isListening()) Listener->listen(QHostAddress::LocalHost, ListenPort);
        },
        Qt::BlockingQueuedConnection);
}

void GpStandInServer::ApplyLine()
{
    // Before the thread has set them, the rate is only stored; StartThread applies it once both
    // exist.
    if (!Line || !Listener) return;
    OnServerThread([this] {
        qint64 rate = 0;
        {
            // Read under the mutex on the server thread, so a later SetLineRate cannot interleave
            // with the read.
            QMutexLocker lock(&Mutex);
            rate = LineRate;
        }
        Line->SetRate(rate);
        // Asked for only once a rate is set; setting the rate back to 0 does not undo it.
        if (rate > 0) Listener->UseSmallReceiveBuffer();
    });
}

// Requires Listener; its callers check it first.
void GpStandInServer::OnServerThread(const std::function<void()>& AWork)
{
    // Directly when already on the server thread, where a blocking queued call would deadlock.
    if (QThread::currentThread() == Thread)
        AWork();
    else
        QMetaObject::invokeMethod(Listener.data(), AWork, Qt::BlockingQueuedConnection);
}

// quit ends the thread's event loop, its stack objects are destroyed, and Listener and Line clear
// themselves.
void GpStandInServer::StopThread()
{
    if (!Thread) return;
    Thread->quit();
    Thread->wait();
    delete Thread;
    Thread = nullptr;
    // Port() reports 0 from here on, and Base names port 0.
    ListenPort = 0;
}

// The first job with that id, found by a linear scan; the pointer is valid only until Jobs
// changes.
const GpStandInJob* GpStandInServer::FindJob(qint64 AId) const
{
    for (const GpStandInJob& job : Jobs)
        if (job.Id == AId) return &job;
    return nullptr;
}

// The first album with that id; the pointer is valid only until Galleries changes.
const GpStandInGallery* GpStandInServer::FindGallery(qint64 AId) const
{
    for (const GpStandInGallery& gallery : Galleries)
        if (gallery.Id == AId) return &gallery;
    return nullptr;
}

// Returns the id the job got. An id of 0 or below takes NextJobId; duplicate ids are not checked.
qint64 GpStandInServer::AddJobLocked(GpStandInJob AJob)
{
    if (AJob.Id <= 0) AJob.Id = NextJobId;
    // Example: with NextJobId 1001, a job added with Id 2000 moves it to 2001, which the next
    // id-less job then gets.
    NextJobId = qMax(NextJobId, AJob.Id + 1);
    // A job without a CSV header gets the English one, which CsvTextLocked then exports.
    if (AJob.CsvHeader.isEmpty()) AJob.CsvHeader = GpStandIn::EnglishCsvHeader();
    Jobs << AJob;
    return AJob.Id;
}

// Same id rules as AddJobLocked, with NextGalleryId.
qint64 GpStandInServer::AddGalleryLocked(GpStandInGallery AGallery)
{
    if (AGallery.Id <= 0) AGallery.Id = NextGalleryId;
    NextGalleryId = qMax(NextGalleryId, AGallery.Id + 1);
    Galleries << AGallery;
    return AGallery.Id;
}

QString GpStandInServer::AddPhotoLocked(GpStandInPhoto APhoto)
{
    // A photo without an id gets the next number, as text.
    if (APhoto.Id.isEmpty()) {
        APhoto.Id = IdText(NextPhotoId++);
    } else {
        bool ok = false;
        const qint64 id = APhoto.Id.toLongLong(&ok);
        // A numeric id given by the caller moves the counter past it; a non-numeric one leaves the
        // counter as it was.
        if (ok) NextPhotoId = qMax(NextPhotoId, id + 1);
    }
    // Always computed from the bytes, overwriting any CRC the caller set.
    APhoto.Crc = Crc32Of(APhoto.Bytes);
    const auto existing = PhotoIndex.constFind(APhoto.Id);
    // A photo with an existing id replaces the earlier one in place, keeping its position in
    // Photos.
    if (existing != PhotoIndex.constEnd()) {
        Photos[existing.value()] = APhoto;
    } else {
        PhotoIndex.insert(APhoto.Id, int(Photos.size()));
        Photos << APhoto;
    }
    return APhoto.Id;
}

QByteArray GpStandInServer::CsvTextLocked(qint64 AJobId) const
{
    // A fixed text wins even for a job that does not exist.
    const auto fixed = CsvTexts.constFind(AJobId);
    if (fixed != CsvTexts.constEnd()) return fixed.value();
    const GpStandInJob* job = FindJob(AJobId);
    // An unknown job without a fixed text gets an empty body.
    if (!job) return {};
    // This job's participants in the order they were added; a photo's Participant is an index into
    // this list, the one AddParticipant returns.
    QList<const GpStandInParticipant*> participants;
    for (const GpStandInParticipant& participant : Participants)
        if (participant.JobId == AJobId) participants << &participant;
    // The first five columns are the photo's own and the rest come from its participant: the
    // English header's 20 columns leave 15.
    const int participantColumns = qMax(0, int(job->CsvHeader.size()) - 5);

    QByteArray text;
    for (const QString& name : job->CsvHeader)
        text += CsvField(name) + ',';
    text += "\r\n";
    // Rows follow the order in which photos were added.
    for (const GpStandInPhoto& photo : Photos) {
        if (photo.JobId != AJobId) continue;
        const GpStandInGallery* gallery = FindGallery(photo.GalleryId);
        // File name, id, type, "1" or "0" for the index photo, and the album's name, which is
        // empty when the album is not found.
        QStringList fields{photo.FileName, photo.Id, photo.Type,
                           photo.IndexPhoto ? QStringLiteral("1") : QStringLiteral("0"),
                           gallery ? gallery->Name : QString()};
        // An index outside the list, such as -1, leaves every participant column empty.
        const GpStandInParticipant* participant =
            photo.Participant >= 0 && photo.Participant < participants.size()
                ? participants[photo.Participant]
                : nullptr;
        for (int c = 0; c < participantColumns; ++c)
            fields << (participant && c < participant->Values.size() ? participant->Values[c] : QString());
        // A header of fewer than five columns gets only as many photo fields.
        fields = fields.mid(0, job->CsvHeader.size());
        for (const QString& field : fields)
            text += CsvField(field) + ',';
        text += "\r\n";
    }
    return text;
}

QJsonObject GpStandInServer::PhotoRecord(const GpStandInPhoto& APhoto) const
{
    QJsonObject record;
    record.insert(QStringLiteral("id"), APhoto.Id);
    // The ids go out as strings, like every id in the replies.
    record.insert(QStringLiteral("job_id"), IdText(APhoto.JobId));
    record.insert(QStringLiteral("gallery_id"), IdText(APhoto.GalleryId));
    record.insert(QStringLiteral("type"), APhoto.Type);
    record.insert(QStringLiteral("file_name"), APhoto.FileName);
    // MissingCrc leaves file_crc out; WrongCrc XORs the stored CRC with a fixed nonzero mask, so
    // the reported value never matches the bytes.
    if (APhoto.Fault != GpPhotoFault::MissingCrc) {
        const quint32 crc = APhoto.Fault == GpPhotoFault::WrongCrc ? APhoto.Crc ^ 0x5A5A5A5Au : APhoto.Crc;
        // Eight lowercase hex digits, zero-padded: 0x1a2b gives "00001a2b".
        record.insert(QStringLiteral("file_crc"), QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')));
    }
    // The byte count as a string.
    record.insert(QStringLiteral("file_size"), QString::number(APhoto.Bytes.size()));
    // The file endpoint on this server, the id percent-encoded, so a client can fetch the file
    // from the record alone.
    const QString original =
        Base() + QStringLiteral("/files/") + QString::fromLatin1(QUrl::toPercentEncoding(APhoto.Id));
    record.insert(QStringLiteral("url"), QJsonObject{{QStringLiteral("original"), original}});
    return record;
}

QString GpStandInServer::NewToken()
{
    // Sixteen zero-padded hex digits from the random number, then the serial in at least four
    // digits: the seventh token ends in "0007".
    const QString token = QStringLiteral("%1%2")
                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                              .arg(++TokenSerial, 4, 10, QLatin1Char('0'));
    Tokens << token;
    return token;
}

bool GpStandInServer::Authorized(const GpStandInRequest& ARequest) const
{
    // The prefix is matched exactly, case and single space included.
    const QByteArray prefix = "Bearer ";
    if (!ARequest.Authorization.startsWith(prefix)) return false;
    const QString token = QString::fromUtf8(ARequest.Authorization.mid(prefix.size()));
    // An empty token is refused, and so is any token not in Tokens.
    return !token.isEmpty() && Tokens.contains(token);
}

TReply GpStandInServer::Handle(GpStandInRequest& ARequest)
{
    // Find the endpoint and its path arguments.
    const QStringList segments = ARequest.Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool get = ARequest.Method == "GET";
    const bool post = ARequest.Method == "POST";
    GpEndpoint endpoint = GpEndpoint::Unknown;
    bool methodOk = true;
    qint64 jobId = 0;
    QString photoId;
    // Empty beyond the last segment, so the comparisons below need no separate size checks.
    auto segment = [&](int AIndex) { return AIndex < segments.size() ? segments[AIndex] : QString(); };
    if (segments ==
        QStringList{QStringLiteral("auth"), QStringLiteral("oauth"), QStringLiteral("access_token")}) {
        endpoint = GpEndpoint::Login;
        methodOk = post;
    } else if (segments == QStringList{QStringLiteral("upload")}) {
        endpoint = GpEndpoint::Upload;
        methodOk = post;
    } else if (segments.size() == 2 && segment(0) == QLatin1String("files")) {
        endpoint = GpEndpoint::PhotoFile;
        methodOk = get;
        photoId = segment(1);
    } else if (segment(0) == QLatin1String("api") && segment(1) == QLatin1String("v4")) {
        if (segments.size() == 3 && segment(2) == QLatin1String("jobs")) {
            endpoint = GpEndpoint::Jobs;
            methodOk = get;
        } else if (segments.size() == 4 && segment(2) == QLatin1String("photos")) {
            endpoint = GpEndpoint::PhotoRecord;
            methodOk = get;
            photoId = segment(3);
        } else if (segments.size() == 5 && segment(2) == QLatin1String("jobs")) {
            // A job id that is not a number leaves the endpoint Unknown, which gets a 404.
            bool ok = false;
            jobId = segment(3).toLongLong(&ok);
            if (ok && segment(4) == QLatin1String("galleries")) {
                // Every method but GET counts as album creation, and only GET and POST pass: a PUT
                // logs CreateGallery and gets a 405.
                endpoint = get ? GpEndpoint::Galleries : GpEndpoint::CreateGallery;
                methodOk = get || post;
            } else if (ok && segment(4) == QLatin1String("export-metadata")) {
                endpoint = GpEndpoint::ExportCsv;
                methodOk = post;
            }
        }
    }
    if (ARequest.Path.contains(QLatin1String("//"))) endpoint = GpEndpoint::Unknown;
    ARequest.Endpoint = endpoint;
    // An unknown path gets a 404 with no fault and no delay, and is logged as Unknown.
    if (endpoint == GpEndpoint::Unknown) return ErrorReply(404, QStringLiteral("no such resource"));

    // From here the order decides: Huge, Raw, FailRequests, FailRequestsAfter, then the method and
    // the token. Faults therefore also hit requests that would be refused.
    TFaults& faults = FaultsOf(endpoint);
    TReply reply;
    if (faults.Huge) {
        reply.Status = 200;
        reply.ContentType = ContentTypeOf(endpoint);
        reply.Huge = HugeBodyOf(endpoint, faults.HugeBytes, faults.HugeAnnounced);
    } else if (faults.Raw) {
        reply.Status = faults.RawStatus;
        reply.Body = faults.RawBody;
        reply.ContentType = faults.RawContentType;
    } else if (faults.FailStatus > 0 && faults.FailTimes != 0) {
        // A count of -1 stays, so every request fails.
        if (faults.FailTimes > 0) --faults.FailTimes;
        reply = ErrorReply(faults.FailStatus, QStringLiteral("fault switched on"));
    } else if (FailsLater(endpoint)) {
        reply = ErrorReply(LaterFailures[size_t(endpoint)].Status, QStringLiteral("fault switched on"));
    } else if (!methodOk) {
        reply = ErrorReply(405, QStringLiteral("method not allowed"));
    } else if (endpoint != GpEndpoint::Login && endpoint != GpEndpoint::PhotoFile && !Authorized(ARequest)) {
        reply = ErrorReply(401, QStringLiteral("unauthorized"));
    } else {
        switch (endpoint) {
        case GpEndpoint::Login:
            reply = Login(ARequest);
            break;
        case GpEndpoint::Jobs:
            reply = ListJobs(ARequest);
            break;
        case GpEndpoint::Galleries:
            reply = ListGalleries(ARequest, jobId);
            break;
        case GpEndpoint::CreateGallery:
            reply = CreateGallery(ARequest, jobId);
            break;
        case GpEndpoint::ExportCsv:
            reply = ExportCsv(jobId);
            break;
        case GpEndpoint::PhotoRecord:
            reply = GetPhotoRecord(photoId);
            break;
        case GpEndpoint::PhotoFile:
            reply = GetPhotoFile(photoId);
            break;
        case GpEndpoint::Upload:
            // A FailUploadOf reply for the file's name goes out as set: no Drop, NonArray,
            // SuccessStatus or delay.
            if (const GpStandInPart* file = ARequest.Part(QStringLiteral("file"));
                file && UploadFaults.contains(file->FileName))
                return UploadFaults.value(file->FileName);
            reply = Upload(ARequest);
            break;
        case GpEndpoint::Unknown:
            break;
        }
        // Drop, NonArray and SuccessStatus touch only successful replies; Drop and NonArray also
        // need a JSON body.
        if (reply.Status < 300) {
            if (reply.ContentType == "application/json" && (!faults.Drop.isEmpty() || faults.NonArray)) {
                // Reparses the handler's own compact JSON, so the document is always valid.
                const QJsonDocument doc = QJsonDocument::fromJson(reply.Body);
                QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
                value = DropMembers(value, faults.Drop);
                // [{"id":"1"}] becomes {"data":[{"id":"1"}]}; an object body is left unwrapped.
                if (faults.NonArray && value.isArray()) value = QJsonObject{{QStringLiteral("data"), value}};
                reply.Body = JsonBytes(value);
            }
            // Applies after the body has been changed, whatever its content type.
            if (faults.SuccessStatus > 0) reply.Status = faults.SuccessStatus;
        }
    }
    // Every reply built here keeps the endpoint's delay, faulty or not.
    reply.DelayMs = faults.DelayMs;
    return reply;
}

TReply GpStandInServer::Login(const GpStandInRequest& ARequest)
{
    // A field comes from a JSON object body, else from the form's pairs, the first of the name
    // winning; a missing field reads as empty.
    auto field = [&](const QString& AName) {
        if (ARequest.Json.isObject()) return ARequest.Json.toObject().value(AName).toString();
        for (const auto& item : ARequest.Form)
            if (item.first == AName) return item.second;
        return QString();
    };
    // The checks run in this order: grant type, then client, then credentials; only a wrong grant
    // type gets 400.
    if (field(QStringLiteral("grant_type")) != QLatin1String("password"))
        return ErrorReply(400, QStringLiteral("unsupported_grant_type"));
    // Any non-empty client id and secret pass; their values are not checked.
    if (field(QStringLiteral("client_id")).isEmpty() || field(QStringLiteral("client_secret")).isEmpty())
        return ErrorReply(401, QStringLiteral("invalid_client"));
    if (field(QStringLiteral("username")) != User || field(QStringLiteral("password")) != Password)
        return ErrorReply(401, QStringLiteral("invalid_credentials"));
    // Each login adds a token; the earlier ones stay valid.
    const QString token = NewToken();
    // The refresh token is the access token with "-refresh" appended; it is not in Tokens, so it
    // is never accepted as a bearer token.
    return JsonReply(
        200, QJsonObject{{QStringLiteral("token_type"), QStringLiteral("Bearer")},
                         {QStringLiteral("expires_in"), 3600},
                         {QStringLiteral("access_token"), token},
                         {QStringLiteral("refresh_token"), QString(token + QStringLiteral("-refresh"))}});
}

namespace {

// A missing, non-numeric or negative limit means no limit; limit=0 gives an empty list.
int LimitOf(const GpStandInRequest& ARequest)
{
    bool ok = false;
    const int limit = ARequest.Query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    return ok && limit >= 0 ? limit : std::numeric_limits<int>::max();
}

} // namespace

// Jobs in the order they were added, the first limit of them.
TReply GpStandInServer::ListJobs(const GpStandInRequest& ARequest)
{
    const int limit = LimitOf(ARequest);
    QJsonArray array;
    for (const GpStandInJob& job : Jobs) {
        if (array.size() >= limit) break;
        QJsonObject item{{QStringLiteral("id"), IdText(job.Id)},
                         {QStringLiteral("name"), job.Name},
                         {QStringLiteral("internal_name"), job.InternalName}};
        // "created" appears only when the job has it.
        if (!job.Created.isEmpty()) item.insert(QStringLiteral("created"), job.Created);
        array << item;
    }
    return JsonReply(200, array);
}

// An unknown job gets 404; the limit counts only this job's albums.
TReply GpStandInServer::ListGalleries(const GpStandInRequest& ARequest, qint64 AJobId)
{
    if (!FindJob(AJobId)) return ErrorReply(404, QStringLiteral("job not found"));
    const int limit = LimitOf(ARequest);
    QJsonArray array;
    for (const GpStandInGallery& gallery : Galleries) {
        if (gallery.JobId != AJobId) continue;
        if (array.size() >= limit) break;
        // photo_count counts every photo that names this album's id.
        int count = 0;
        for (const GpStandInPhoto& photo : Photos)
            if (photo.GalleryId == gallery.Id) ++count;
        // An empty description goes out as JSON null.
        array << QJsonObject{{QStringLiteral("id"), IdText(gallery.Id)},
                             {QStringLiteral("name"), gallery.Name},
                             {QStringLiteral("description"), gallery.Description.isEmpty()
                                                                 ? QJsonValue(QJsonValue::Null)
                                                                 : QJsonValue(gallery.Description)},
                             {QStringLiteral("job_id"), IdText(gallery.JobId)},
                             {QStringLiteral("photo_count"), QString::number(count)}};
    }
    return JsonReply(200, array);
}

// The checks run in this order: job, JSON object, name, job_id, refused name; the album is created
// only when all pass.
TReply GpStandInServer::CreateGallery(const GpStandInRequest& ARequest, qint64 AJobId)
{
    if (!FindJob(AJobId)) return ErrorReply(404, QStringLiteral("job not found"));
    if (!ARequest.Json.isObject()) return ErrorReply(400, QStringLiteral("a JSON object is expected"));
    const QJsonObject body = ARequest.Json.toObject();
    const QJsonValue name = body.value(QStringLiteral("name"));
    // The name must be a string with something besides whitespace; the album keeps it untrimmed.
    if (!name.isString() || name.toString().trimmed().isEmpty())
        return ErrorReply(422, QStringLiteral("name is required"));
    // job_id is optional, but when present, as a number or as a decimal string, it must equal the
    // path's job.
    if (body.contains(QStringLiteral("job_id"))) {
        qint64 bodyJob = 0;
        if (!ReadId(body.value(QStringLiteral("job_id")), &bodyJob) || bodyJob != AJobId)
            return ErrorReply(422, QStringLiteral("job_id does not match"));
    }
    // Matched on the exact name, so RefuseGalleryCreation must be given it as the client sends it.
    if (const auto refused = RefusedGalleries.constFind(name.toString());
        refused != RefusedGalleries.constEnd())
        return ErrorReply(refused.value(), QStringLiteral("fault switched on for this album"));
    GpStandInGallery gallery;
    gallery.JobId = AJobId;
    gallery.Name = name.toString();
    // A missing description reads as empty and is listed as null.
    gallery.Description = body.value(QStringLiteral("description")).toString();
    const qint64 id = AddGalleryLocked(gallery);
    // The new album's id, as a string, under "resource_id".
    return JsonReply(201, QJsonObject{{QStringLiteral("resource_id"), IdText(id)}});
}

TReply GpStandInServer::ExportCsv(qint64 AJobId)
{
    if (!FindJob(AJobId)) return ErrorReply(404, QStringLiteral("job not found"));
    TReply reply;
    reply.Status = 200;
    // An empty charset gives a bare "text/csv" with no parameter.
    reply.ContentType = CsvCharset.isEmpty() ? QByteArray("text/csv") : "text/csv; charset=" + CsvCharset;
    reply.Body = CsvTextLocked(AJobId);
    const QByteArray charset = CsvCharset.toLower();
    // The name is compared in lowercase. The body is built as UTF-8 and re-encoded only for these
    // two; any other charset is named in the header over UTF-8 bytes.
    if (charset == "iso-8859-1" || charset == "windows-1252")
        reply.Body = EightBit(QString::fromUtf8(reply.Body), charset == "windows-1252");
    return reply;
}

TReply GpStandInServer::GetPhotoRecord(const QString& APhotoId)
{
    // Looks the id up as text; an id the index lacks gets a 404.
    const auto found = PhotoIndex.constFind(APhotoId);
    if (found == PhotoIndex.constEnd()) return ErrorReply(404, QStringLiteral("photo not found"));
    return JsonReply(200, PhotoRecord(Photos[found.value()]));
}

TReply GpStandInServer::GetPhotoFile(const QString& APhotoId)
{
    const auto found = PhotoIndex.constFind(APhotoId);
    if (found == PhotoIndex.constEnd()) return ErrorReply(404, QStringLiteral("photo not found"));
    const GpStandInPhoto& photo = Photos[found.value()];
    // NotFound: the photo's record exists, but its file gets a 404.
    if (photo.Fault == GpPhotoFault::NotFound) return ErrorReply(404, QStringLiteral("file not found"));
    TReply reply;
    reply.Status = 200;
    // PNG when the file name ends in ".png" in any case; JPEG otherwise.
    reply.ContentType =
        photo.FileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "image/png" : "image/jpeg";
    // EmptyBody: a 200 whose Content-Length is 0.
    if (photo.Fault != GpPhotoFault::EmptyBody) reply.Body = photo.Bytes;
    reply.Truncate = photo.Fault == GpPhotoFault::Truncated;
    reply.CutWithoutLength = photo.Fault == GpPhotoFault::CutWithoutLength;
    // Trickle takes the interval that is current when the file is requested.
    if (photo.Fault == GpPhotoFault::Trickle) reply.TrickleMs = TrickleMs;
    return reply;
}

TReply GpStandInServer::Upload(const GpStandInRequest& ARequest)
{
    // Checked before the parts, so any other body type gets a 400 even when it holds parts.
    if (!ARequest.ContentType.toLower().startsWith("multipart/form-data"))
        return ErrorReply(400, QStringLiteral("multipart/form-data is expected"));
    const GpStandInPart* type = ARequest.Part(QStringLiteral("type"));
    const GpStandInPart* galleryPart = ARequest.Part(QStringLiteral("gallery_id"));
    const GpStandInPart* file = ARequest.Part(QStringLiteral("file"));
    // The parts are checked in this order: type, gallery_id, then a file with a name and data;
    // each missing one gets a 422.
    if (!type || type->Data.trimmed().isEmpty()) return ErrorReply(422, QStringLiteral("type is required"));
    if (!galleryPart) return ErrorReply(422, QStringLiteral("gallery_id is required"));
    if (!file || file->FileName.isEmpty() || file->Data.isEmpty())
        return ErrorReply(422, QStringLiteral("file is required"));
    bool ok = false;
    // The album id is read as a decimal from the part's trimmed text; an unreadable or unknown id
    // gets 404.
    const qint64 galleryId = QString::fromUtf8(galleryPart->Data.trimmed()).toLongLong(&ok);
    const GpStandInGallery* gallery = ok ? FindGallery(galleryId) : nullptr;
    if (!gallery) return ErrorReply(404, QStringLiteral("gallery not found"));
    GpStandInPhoto photo;
    // The photo takes its job from the album, not from the request.
    photo.JobId = gallery->JobId;
    photo.GalleryId = gallery->Id;
    photo.FileName = file->FileName;
    // The type is stored untrimmed, as sent.
    photo.Type = QString::fromUtf8(type->Data);
    photo.Bytes = file->Data;
    // The photo is added without an id, so each upload gets a new one from NextPhotoId.
    const QString id = AddPhotoLocked(photo);
    UploadIds << id;
    return JsonReply(201, QJsonObject{{QStringLiteral("resource_id"), id}});
}

std::optional<GpAnswerLoss> GpStandInServer::LosesAnswer(const GpStandInRequest& ARequest,
                                                         const TReply& AReply)
{
    TFaults& faults = FaultsOf(ARequest.Endpoint);
    // Only 2xx answers can be lost; LoseTimes 0 means none, -1 every one.
    if (faults.LoseTimes == 0 || AReply.Status < 200 || AReply.Status > 299) return std::nullopt;
    if (!faults.LoseName.isEmpty()) {
        const GpStandInPart* file = ARequest.Part(QStringLiteral("file"));
        // The file part's name for an upload, else the JSON body's "name", as in an album's
        // creation.
        const QString name =
            file ? file->FileName : ARequest.Json.toObject().value(QStringLiteral("name")).toString();
        if (name != faults.LoseName) return std::nullopt;
    }
    // Counted only when the answer is really lost, after the name has matched.
    if (faults.LoseTimes > 0) --faults.LoseTimes;
    return faults.LoseHow;
}

// --- The facade.

GpStandIn::GpStandIn() : FServer(std::make_shared<GpStandInServer>()) {}

// Stopping takes the server thread down and frees the port.
GpStandIn::~GpStandIn()
{
    Stop();
}

// APort 0 takes a free port; false when either listener cannot listen.
bool GpStandIn::Start(quint16 APort, GpScheme AScheme)
{
    return FServer->StartThread(APort, AScheme);
}

// Adds the test authority to the process's default TLS configuration, so later connections made
// with that default accept the HTTPS server.
void GpStandIn::TrustTestAuthority()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> authority = GpTestAuthority();
    // Nothing happens when there is no authority or it is already trusted, so repeated calls do
    // not add it twice.
    if (authority.isEmpty() || configuration.caCertificates().contains(authority.first())) return;
    configuration.addCaCertificates(authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void GpStandIn::Stop()
{
    FServer->StopThread();
}

// 0 before Start and after Stop.
quint16 GpStandIn::Port() const
{
    return FServer->ListenPort;
}

// Built from Base, so before Start the URL names port 0.
QString GpStandIn::UrlAuth() const
{
    return FServer->Base() + QStringLiteral("/auth");
}

QString GpStandIn::UrlApi() const
{
    return FServer->Base() + QStringLiteral("/api");
}

QString GpStandIn::UrlUpload() const
{
    return FServer->Base() + QStringLiteral("/upload");
}

QString GpStandIn::UrlFiles() const
{
    return FServer->Base() + QStringLiteral("/files");
}

// The same three variables ExportEnv sets, as "NAME=value" lines.
QStringList GpStandIn::EnvLines() const
{
    return {QStringLiteral("VEMITRA_GP_URL_AUTH=") + UrlAuth(),
            QStringLiteral("VEMITRA_GP_URL_API=") + UrlApi(),
            QStringLiteral("VEMITRA_GP_URL_UPLOAD=") + UrlUpload()};
}

void GpStandIn::ExportEnv() const
{
    // Set in this process's environment, where code that reads it later and processes started
    // after see it.
    qputenv("VEMITRA_GP_URL_AUTH", UrlAuth().toUtf8());
    qputenv("VEMITRA_GP_URL_API", UrlApi().toUtf8());
    qputenv("VEMITRA_GP_URL_UPLOAD", UrlUpload().toUtf8());
}

// Takes effect with the next login; tokens already issued stay valid.
void GpStandIn::SetAccount(const QString& AUserName, const QString& APassword)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->User = AUserName;
    FServer->Password = APassword;
}

// A token valid at once, with no login request.
QString GpStandIn::IssueToken()
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->NewToken();
}

QStringList GpStandIn::Tokens() const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->Tokens;
}

// Every bearer token is refused from now on; a new login issues a fresh one.
void GpStandIn::RevokeTokens()
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->Tokens.clear();
}

// Returns the id the job got, which is the one to use in the API paths.
qint64 GpStandIn::AddJob(const GpStandInJob& AJob)
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->AddJobLocked(AJob);
}

qint64 GpStandIn::AddGallery(const GpStandInGallery& AGallery)
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->AddGalleryLocked(AGallery);
}

// Adds an album with no description and a fresh id.
qint64 GpStandIn::AddGallery(qint64 AJobId, const QString& AName)
{
    GpStandInGallery gallery;
    gallery.JobId = AJobId;
    gallery.Name = AName;
    return AddGallery(gallery);
}

// Returns the participant's index among its job's participants, the value for a photo's
// Participant: with two already in job 1001, the next gets 2.
int GpStandIn::AddParticipant(const GpStandInParticipant& AParticipant)
{
    QMutexLocker lock(&FServer->Mutex);
    int index = 0;
    for (const GpStandInParticipant& participant : FServer->Participants)
        if (participant.JobId == AParticipant.JobId) ++index;
    FServer->Participants << AParticipant;
    return index;
}

QString GpStandIn::AddPhoto(const GpStandInPhoto& APhoto)
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->AddPhotoLocked(APhoto);
}

// Sets the counter as given, lower ones included; it is not checked against the ids in use.
void GpStandIn::SetNextGalleryId(qint64 AId)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->NextGalleryId = AId;
}

void GpStandIn::SetNextPhotoId(qint64 AId)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->NextPhotoId = AId;
}

// An empty text removes the fixed one, and the export is generated again.
void GpStandIn::SetCsvText(qint64 AJobId, const QByteArray& AText)
{
    QMutexLocker lock(&FServer->Mutex);
    if (AText.isEmpty())
        FServer->CsvTexts.remove(AJobId);
    else
        FServer->CsvTexts.insert(AJobId, AText);
}

// Leaves the account, the line rate, the upload processing time and SilentAfterEndpoint as they
// are.
void GpStandIn::Clear()
{
    bool wasSilent = false;
    {
        QMutexLocker lock(&FServer->Mutex);
        GpStandInServer& s = *FServer;
        // Remembered, so the listener can be reopened after the mutex is released; ListenAgain
        // waits for the server thread, which may be waiting for the mutex.
        wasSilent = s.Silent;
        s.Silent = false;
        s.AnswersLeft = -1;
        s.Tokens.clear();
        s.Jobs.clear();
        s.Galleries.clear();
        s.Participants.clear();
        s.Photos.clear();
        s.PhotoIndex.clear();
        s.UploadIds.clear();
        s.CsvTexts.clear();
        s.NextJobId = 1001;
        s.NextGalleryId = 5001;
        s.NextPhotoId = 900001;
        // Every endpoint's switches back to their defaults.
        s.Faults = {};
        s.UploadFaults.clear();
        s.ClearLaterAndAlbumFaults();
        s.CsvCharset = "utf-8";
        s.TrickleMs = 5000;
        s.Log.clear();
    }
    // Only a service that had gone silent closed its listener and needs it reopened.
    if (wasSilent) FServer->ListenAgain();
}

// Copies, taken under the mutex, so the caller can read them while the server runs.
QList<GpStandInJob> GpStandIn::Jobs() const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->Jobs;
}

QList<GpStandInGallery> GpStandIn::Galleries(qint64 AJobId) const
{
    QMutexLocker lock(&FServer->Mutex);
    QList<GpStandInGallery> result;
    for (const GpStandInGallery& gallery : FServer->Galleries)
        if (gallery.JobId == AJobId) result << gallery;
    return result;
}

QList<GpStandInParticipant> GpStandIn::Participants(qint64 AJobId) const
{
    QMutexLocker lock(&FServer->Mutex);
    QList<GpStandInParticipant> result;
    for (const GpStandInParticipant& participant : FServer->Participants)
        if (participant.JobId == AJobId) result << participant;
    return result;
}

QList<GpStandInPhoto> GpStandIn::Photos(qint64 AJobId) const
{
    QMutexLocker lock(&FServer->Mutex);
    QList<GpStandInPhoto> result;
    for (const GpStandInPhoto& photo : FServer->Photos)
        if (photo.JobId == AJobId) result << photo;
    return result;
}

// APhoto may be null, to only test whether the photo exists.
bool GpStandIn::Photo(const QString& AId, GpStandInPhoto* APhoto) const
{
    QMutexLocker lock(&FServer->Mutex);
    const auto found = FServer->PhotoIndex.constFind(AId);
    if (found == FServer->PhotoIndex.constEnd()) return false;
    if (APhoto) *APhoto = FServer->Photos[found.value()];
    return true;
}

// In upload order, each photo as it stands now, so a later replacement shows its current content.
QList<GpStandInPhoto> GpStandIn::Uploads() const
{
    QMutexLocker lock(&FServer->Mutex);
    QList<GpStandInPhoto> result;
    for (const QString& id : FServer->UploadIds) {
        const auto found = FServer->PhotoIndex.constFind(id);
        if (found != FServer->PhotoIndex.constEnd()) result << FServer->Photos[found.value()];
    }
    return result;
}

// Entries of the form "album|file name", sorted, with "?" for an album that is not found.
QStringList GpStandIn::Holdings(qint64 AJobId) const
{
    QMutexLocker lock(&FServer->Mutex);
    QStringList photos;
    for (const GpStandInPhoto& photo : FServer->Photos) {
        if (photo.JobId != AJobId) continue;
        const GpStandInGallery* gallery = FServer->FindGallery(photo.GalleryId);
        photos << (gallery ? gallery->Name : QStringLiteral("?")) + QLatin1Char('|') + photo.FileName;
    }
    photos.sort();
    return photos;
}

// Takes the mutex through Galleries.
QStringList GpStandIn::GalleryNames(qint64 AJobId) const
{
    QStringList names;
    for (const GpStandInGallery& gallery : Galleries(AJobId))
        names << gallery.Name;
    names.sort();
    return names;
}

// The generated or fixed text in UTF-8, before any re-encoding.
QByteArray GpStandIn::CsvText(qint64 AJobId) const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->CsvTextLocked(AJobId);
}

// 20 columns; the first five are the photo's own fields in CsvTextLocked, the rest participant
// values.
QStringList GpStandIn::EnglishCsvHeader()
{
    return {QStringLiteral("Photo"),       QStringLiteral("Photo ID"),   QStringLiteral("Type"),
            QStringLiteral("IndexPhoto"),  QStringLiteral("Album"),      QStringLiteral("Firstname"),
            QStringLiteral("Lastname"),    QStringLiteral("Gender"),     QStringLiteral("Birthdate"),
            QStringLiteral("Institution"), QStringLiteral("Identifier"), QStringLiteral("Group"),
            QStringLiteral("Teacher"),     QStringLiteral("Expires"),    QStringLiteral("Street"),
            QStringLiteral("Zip"),         QStringLiteral("City"),       QStringLiteral("State"),
            QStringLiteral("Access Code"), QStringLiteral("Barcode")};
}

// A negative ATimes fails every request; 0 sets the status but fails none.
void GpStandIn::FailRequests(GpEndpoint AEndpoint, int AStatus, int ATimes)
{
    QMutexLocker lock(&FServer->Mutex);
    TFaults& faults = FServer->FaultsOf(AEndpoint);
    faults.FailStatus = AStatus;
    faults.FailTimes = ATimes < 0 ? -1 : ATimes;
}

void GpStandIn::SetSuccessStatus(GpEndpoint AEndpoint, int AStatus)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->FaultsOf(AEndpoint).SuccessStatus = AStatus;
}

// Each call adds one more member; the list grows until faults are cleared.
void GpStandIn::DropMember(GpEndpoint AEndpoint, const QString& AMember)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->FaultsOf(AEndpoint).Drop << AMember;
}

void GpStandIn::SetNonArrayReply(GpEndpoint AEndpoint, bool AOn)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->FaultsOf(AEndpoint).NonArray = AOn;
}

// A negative delay counts as none.
void GpStandIn::SetDelay(GpEndpoint AEndpoint, int AMs)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->FaultsOf(AEndpoint).DelayMs = qMax(0, AMs);
}

// Stays on until ClearFaults or Clear.
void GpStandIn::SetRawReply(GpEndpoint AEndpoint, int AStatus, const QByteArray& ABody,
                            const QByteArray& AContentType)
{
    QMutexLocker lock(&FServer->Mutex);
    TFaults& faults = FServer->FaultsOf(AEndpoint);
    faults.Raw = true;
    faults.RawStatus = AStatus;
    faults.RawBody = ABody;
    faults.RawContentType = AContentType;
}

// A negative ABytes gives a body without end.
void GpStandIn::SetHugeReply(GpEndpoint AEndpoint, qint64 ABytes, bool AAnnounced)
{
    QMutexLocker lock(&FServer->Mutex);
    TFaults& faults = FServer->FaultsOf(AEndpoint);
    faults.Huge = true;
    faults.HugeBytes = ABytes < 0 ? -1 : ABytes;
    faults.HugeAnnounced = AAnnounced;
}

// An unknown photo id is ignored.
void GpStandIn::SetPhotoFault(const QString& APhotoId, GpPhotoFault AFault)
{
    QMutexLocker lock(&FServer->Mutex);
    const auto found = FServer->PhotoIndex.constFind(APhotoId);
    if (found != FServer->PhotoIndex.constEnd()) FServer->Photos[found.value()].Fault = AFault;
}

void GpStandIn::SetCsvCharset(const QByteArray& ACharset)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->CsvCharset = ACharset;
}

// At least 1 ms.
void GpStandIn::SetTrickleInterval(int AMs)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->TrickleMs = qMax(1, AMs);
}

// ACount below 1 counts as 1; the service goes silent after the ACount-th answer of that endpoint.
void GpStandIn::StopAnsweringAfter(GpEndpoint AEndpoint, int ACount)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->SilentAfterEndpoint = AEndpoint;
    FServer->AnswersLeft = qMax(1, ACount);
}

// A JSON error body unless ABody is given; ABody then replaces both body and content type. A
// second call for the same name replaces the first.
void GpStandIn::FailUploadOf(const QString& AFileName, int AStatus, const QByteArray& ABody,
                             const QByteArray& AContentType)
{
    TReply reply = ErrorReply(AStatus, QStringLiteral("fault switched on for this file"));
    if (!ABody.isEmpty()) {
        reply.Body = ABody;
        reply.ContentType = AContentType;
    }
    QMutexLocker lock(&FServer->Mutex);
    FServer->UploadFaults.insert(AFileName, reply);
}

// Keeps the data, the tokens and the log; also ends a silent spell and the upload processing time.
void GpStandIn::ClearFaults()
{
    bool wasSilent = false;
    {
        QMutexLocker lock(&FServer->Mutex);
        FServer->Faults = {};
        FServer->UploadFaults.clear();
        FServer->ClearLaterAndAlbumFaults();
        for (GpStandInPhoto& photo : FServer->Photos)
            photo.Fault = GpPhotoFault::None;
        wasSilent = FServer->Silent;
        FServer->Silent = false;
        FServer->AnswersLeft = -1;
        FServer->UploadProcessingMs = 0;
    }
    if (wasSilent) FServer->ListenAgain();
}

// A negative time counts as none.
void GpStandIn::SetUploadProcessing(int AMs)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->UploadProcessingMs = qMax(0, AMs);
}

// Stored, then put into effect on the server thread; before Start it is only stored and applied
// once the thread runs.
void GpStandIn::SetLineRate(qint64 ABytesPerSecond)
{
    {
        QMutexLocker lock(&FServer->Mutex);
        FServer->LineRate = qMax(qint64(0), ABytesPerSecond);
    }
    FServer->ApplyLine();
}

// 0 while the server does not run; otherwise read from the line on the server thread.
qint64 GpStandIn::LineTaken() const
{
    if (!FServer->Line || !FServer->Listener) return 0;
    qint64 taken = 0;
    FServer->OnServerThread([&] { taken = FServer->Line->Taken(); });
    return taken;
}

// ATimes 0 switches the fault off; a negative one loses every matching answer.
void GpStandIn::LoseAnswers(GpEndpoint AEndpoint, GpAnswerLoss AHow, int ATimes, const QString& AName)
{
    QMutexLocker lock(&FServer->Mutex);
    TFaults& faults = FServer->FaultsOf(AEndpoint);
    faults.LoseTimes = ATimes < 0 ? -1 : ATimes;
    faults.LoseHow = AHow;
    faults.LoseName = AName;
}

// --- Faults that come later in a run, or for one album

bool GpStandInServer::FailsLater(GpEndpoint AEndpoint)
{
    // With AAnswered 2, the first two requests pass as the count goes from 2 to 0, and every later
    // one fails; -1 never fails.
    TLaterFailure& later = LaterFailures[size_t(AEndpoint)];
    if (later.AnswersLeft < 0) return false;
    if (later.AnswersLeft == 0) return true;
    --later.AnswersLeft;
    return false;
}

// Left apart from Faults, so Clear and ClearFaults reset them with one call.
void GpStandInServer::ClearLaterAndAlbumFaults()
{
    LaterFailures = {};
    RefusedGalleries.clear();
}

// A negative AAnswered counts as 0, so the very next request already fails.
void GpStandIn::FailRequestsAfter(GpEndpoint AEndpoint, int AAnswered, int AStatus)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->LaterFailures[size_t(AEndpoint)] = {qMax(0, AAnswered), AStatus};
}

// A later call for the same name replaces the status.
void GpStandIn::RefuseGalleryCreation(const QString& AName, int AStatus)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->RefusedGalleries.insert(AName, AStatus);
}

// A copy of the whole log, in the order Answer took the requests.
QList<GpStandInRequest> GpStandIn::Requests() const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->Log;
}

// Only requests whose endpoint Handle found as AEndpoint; a silent service's requests keep the
// endpoint they had before they reached it.
QList<GpStandInRequest> GpStandIn::Requests(GpEndpoint AEndpoint) const
{
    QMutexLocker lock(&FServer->Mutex);
    QList<GpStandInRequest> result;
    for (const GpStandInRequest& request : FServer->Log)
        if (request.Endpoint == AEndpoint) result << request;
    return result;
}

int GpStandIn::RequestCount(GpEndpoint AEndpoint) const
{
    QMutexLocker lock(&FServer->Mutex);
    int count = 0;
    for (const GpStandInRequest& request : FServer->Log)
        if (request.Endpoint == AEndpoint) ++count;
    return count;
}

// Empties only the log; state and faults stay.
void GpStandIn::ClearRequests()
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->Log.clear();
}
