#pragma once
// One request to the photo service and its reply, as both transports take and give them: Qt's
// network access manager for every request that may be sent again (GP_Transport.h), and the
// client's own connection for a request that goes once (GP_Exchange.h). Plain data, so that a
// worker task can take a copy; with the exceptions a request ends with, and the small pieces of
// HTTP both transports read and write the same way.

#include "Sys.Errors.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QUrl;
class TGPLineMeter;

// A reply whose status the operation does not accept; the message is the status code, a blank
// and the reply's status text ("401 Unauthorized").
VEMITRA_DECLARE_EXCEPTION(EGPStatusError, Exception)
// A request that got no whole reply: connection refused or broken off, time-out, cancelled, a
// reply over its byte limit, an address that is no web address.
class EGPNetworkError : public Exception
{
public:
    // AUnreachable: no reply came at all (connection refused, host not found, the connection
    // closed before a status line).
    explicit EGPNetworkError(QString AMessage, bool AUnreachable = false)
        : Exception(std::move(AMessage)), FUnreachable(AUnreachable)
    {}
    bool Unreachable() const { return FUnreachable; }
    // A request that goes once (TGPRequest::SendOnce) and ended without its answer after its whole
    // body had left the program: the service may still carry it out. ABytesOnTheWay of it had
    // not been acknowledged by the service yet.
    void SetMayTakeEffect(qint64 ABytesOnTheWay) { FOnTheWay = qMax(qint64(0), ABytesOnTheWay); }
    bool MayTakeEffect() const { return FOnTheWay >= 0; }
    qint64 BytesOnTheWay() const { return qMax(qint64(0), FOnTheWay); }

private:
    bool FUnreachable;
    qint64 FOnTheWay = -1;
};
// A request that ended because the reply did not come in time: nothing moved for the request's
// time-out, or the transfer got far less than its share of a line that moves.
VEMITRA_DECLARE_EXCEPTION(EGPTimeOut, EGPNetworkError)
// A request that ended because its line as a whole stays below the rate floor: a request alone
// below it, or the transfers of a run together. Carries the line's rate.
class EGPTooSlow : public EGPTimeOut
{
public:
    EGPTooSlow(QString AMessage, qint64 ABytesPerSecond)
        : EGPTimeOut(std::move(AMessage)), FBytesPerSecond(ABytesPerSecond)
    {}
    // What the line moved, in bytes per second.
    qint64 BytesPerSecond() const { return FBytesPerSecond; }

private:
    qint64 FBytesPerSecond;
};
// A request that is sent once (TGPRequest::SendOnce) whose connection ended after it went out and
// before any answer came: the service may have carried it out.
class EGPAnswerLost : public EGPNetworkError
{
public:
    explicit EGPAnswerLost(QString AMessage) : EGPNetworkError(std::move(AMessage)) { SetMayTakeEffect(0); }
};
// A request that is sent once whose connection the service ended (closed or broke off) after it
// was reached and before it had the whole request: the service was reached, nothing of the
// request took effect.
VEMITRA_DECLARE_EXCEPTION(EGPConnectionEnded, EGPNetworkError)
// A request that is sent once and got a success answer before the service had acknowledged the
// whole request: that answer is no receipt for what the service never had, and the connection is
// broken off, so the rest never arrives.
VEMITRA_DECLARE_EXCEPTION(EGPAnsweredEarly, EGPNetworkError)

// The rate floor of every request unless the client's timing sets another. It lies far below any
// healthy line: at 20 KB/s even the largest reply the byte limits allow would take hours, and a
// minute leaves a slow start its time.
struct TGPRateFloor
{
    qint64 BytesPerSecond = 20 * 1024;
    int From = 60000; // ms after the first byte moved
};

// The longest reply body the client reads, by kind of reply, in bytes. Far above what the
// service sends (a job's export of thousands of participants is a few megabytes, a portrait a few
// dozen), far below what would exhaust the memory of the machines the program runs on.
struct TGPReplyLimits
{
    qint64 Json = 16 * 1024 * 1024;       // every JSON reply: login, lists, photo records, uploads
    qint64 CsvExport = 256 * 1024 * 1024; // the participant CSV of a job
    qint64 Photo = 256 * 1024 * 1024;     // one photo file
};

// One request as the client prepares it.
struct TGPRequest
{
    QByteArray Method = QByteArrayLiteral("GET");
    // Sent as "Accept" when not empty; a file host gets none.
    QByteArray Accept = QByteArrayLiteral("application/json");
    QString BaseUrl;
    QString Resource;
    QByteArray ContentType = QByteArrayLiteral("application/json");
    QByteArray Body;
    // A request that changes what the service holds (an upload, an album's creation): it goes out
    // once, on a connection of its own that the client drives itself (GP_Exchange.h). A request
    // whose connection ends before the answer is never sent again, as the service would then
    // carry it out twice: it ends with EGPAnswerLost instead, or with MayTakeEffect() when the
    // client cut it after its whole body had left, and the caller finds out from the service what
    // it holds.
    bool SendOnce = false;
    QString Token; // sent as "Authorization: Bearer <token>"; empty: no such header
    QString UserAgent;
    int TimeOut = 30000; // ms without any byte moving; 0: none
    // The rate floor: from RateFloorFrom ms after the first byte moved on, a request whose bytes
    // sent and received since average less than MinBytesPerSecond is judged by its line (see
    // TGPTransportWatch); 0: no floor.
    qint64 MinBytesPerSecond = TGPRateFloor().BytesPerSecond;
    int RateFloorFrom = TGPRateFloor().From;
    // The meter of the run the request belongs to, shared with the run's other transfers; null:
    // the request is its line alone.
    std::shared_ptr<TGPLineMeter> LineMeter;
    qint64 MaxReplyBytes = TGPReplyLimits().Json;
    // Told how many bytes of the request (head and body) the service has acknowledged so far, on
    // the thread that runs the request, whenever the transport learns more; null: nobody asks.
    std::function<void(qint64 ABytes)> OnSent;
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
    QByteArray ContentType; // the reply's "Content-Type" header as sent
    // The body; empty when it went to a sink. BodyBytes counts it either way.
    QByteArray Content;
    qint64 BodyBytes = 0;
    QJsonValue Json; // undefined when the content is no JSON document
    bool HasJson() const { return Json.isArray() || Json.isObject(); }
};

// What both transports read and write of HTTP the same way.
class TGPHttp
{
public:
    TGPHttp() = delete;

    // The request's address; raises EGPNetworkError for one that is not valid or no http or
    // https address (addresses also come from replies: a photo's file).
    static QUrl Url(const TGPRequest& ARequest);
    // The request's own header lines, name and value, in the order they go out ("Accept",
    // "User-Agent", "Authorization", "Content-Type"); raises EGPNetworkError for a token that
    // cannot go into a header.
    static QList<QPair<QByteArray, QByteArray>> Headers(const TGPRequest& ARequest);
    // The reply's JSON document (array or object); undefined for anything else.
    static QJsonValue ParseJson(const QByteArray& AContent);
    // The lengths a "Content-Length" header states (a header sent twice is one field of
    // comma-separated values); empty when it has none that reads as a number.
    static std::vector<qint64> AnnouncedLengths(const QByteArray& AContentLength);
    // A reply's reason phrase ("Created") as a text of one line to show: control characters and
    // line breaks become blanks, and one longer than kMaxReasonPhrase characters is cut with "...".
    static QString ReasonPhrase(const QString& APhrase);
    static constexpr qsizetype kMaxReasonPhrase = 200;
    // Printable ASCII without blanks: a token that can go into a header line as it is.
    static bool IsHeaderToken(const QString& AText);
    static bool IsSuccess(int AStatus) { return AStatus >= 200 && AStatus <= 299; }
};
