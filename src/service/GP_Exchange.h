#pragma once
// A request that goes once (TGPRequest::SendOnce: an upload, an album's creation) on a connection
// that the client opens and drives itself: one HTTP/1.1 request per connection, "Connection:
// close", never sent again.
//
// Qt's network access manager counts a body as sent once the system has taken it into the
// connection's send queue, which on a slow uplink holds many seconds of the line, and it ends a
// connection it aborts with an orderly close, after which the system still sends what it had
// queued: a body the client gave up on could land at the service later, unseen. Here the exchange
// tells the watch what the service has acknowledged of the request and what the system still
// queues (Sys.TcpSendQueue), so that a body on its way is not taken for silence; and every
// connection it ends without its whole answer ends with a reset, so that the system drops what it
// still holds and the service sees a broken body. Only when the whole body had already left the
// program (sent at least once, in flight or in the service's hands) may the service still take
// it: the request then raises with MayTakeEffect().
//
// The answer is read by a TGPAnswerReader, its body held to the request's limits as it comes.
// Only an answer to a request that left whole is a receipt: a success that comes before the
// service has acknowledged the whole request raises EGPAnsweredEarly, as the connection is then
// broken off and the rest never arrives; a refusal is the service's answer whenever it comes.
// Redirects are not followed: the caller judges a 3xx as any other status.

#include "GP_AnswerReader.h"
#include "GP_Request.h"
#include "GP_TransportWatch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <functional>
#include <memory>

class QTcpSocket;
class QUrl;

class TGPExchange
{
public:
    // ARequest's method, address and headers as the request is made (AUrl, AHeaders: name and
    // value, in order) and its body; the watch gets every byte moved and ends the request.
    TGPExchange(const TGPRequest& ARequest, const QUrl& AUrl,
                const QList<QPair<QByteArray, QByteArray>>& AHeaders, TGPTransportWatch& AWatch);
    ~TGPExchange();
    TGPExchange(const TGPExchange&) = delete;
    TGPExchange& operator=(const TGPExchange&) = delete;

    // Sends the request and waits for its whole answer in an event loop of its own, looking at
    // ACancelled (a stop) at every look of the watch. Raises what the watch ends the request
    // with; EGPAnswerLost when the connection ends after the whole request went out and before
    // any answer; EGPConnectionEnded when the service ends it earlier, before any answer;
    // EGPNetworkError when it could not be made (Unreachable), or ends in the middle of the answer
    // or the answer cannot be read; EGPAnsweredEarly for a success before the whole request.
    TGPResponse Run(const std::function<bool()>& ACancelled, int ACancelPoll);

    // The request's head as it goes out (request line and header lines).
    static QByteArray RequestHead(const QByteArray& AMethod, const QUrl& AUrl,
                                  const QList<QPair<QByteArray, QByteArray>>& AHeaders, qint64 ABodySize);

private:
    // Hands the system more of the request while Qt holds little of it.
    void Feed();
    // What the system took and what the service acknowledged, told to the watch. Only where Qt
    // holds in its buffers every byte it has not handed to the system (Feed says when).
    void LookAtQueue();
    // Reads what arrived into the answer; true when the answer is whole.
    bool Read();
    // The answer is whole now: whether it is a receipt is judged by what the service had
    // acknowledged of the request at the last look, which came with the answer's last bytes.
    void Answered();
    // Takes ASize bytes of the body into the response; false when the watch ends the request.
    bool TakeBody(const char* AData, qint64 ASize);
    // The bytes Qt still holds of what the exchange wrote (for TLS, before and after encryption;
    // what it holds encrypted counts as the bytes they encrypt, a little more).
    qint64 HeldByQt() const;
    // Ends the connection with a reset: nothing the system still holds of it goes out.
    void Close();
    // The system took the whole request; and it had sent all of it at least once (or does not
    // tell), so that the service may have it whole; and the service acknowledged all of it (or
    // the system does not tell).
    bool AllHanded() const;
    bool LeftWhole() const;
    bool Acknowledged() const;
    [[noreturn]] void RaiseEnded(const QString& AReason);
    [[noreturn]] void RaiseWithFate();

    const TGPRequest& FRequest;
    TGPTransportWatch& FWatch;
    QByteArray FHead;
    QString FHost;
    quint16 FPort = 0;
    bool FTls = false;
    std::unique_ptr<QTcpSocket> FSocket;
    QElapsedTimer FClock;

    // --- Sending.
    qint64 FTotal = 0;   // head and body
    qint64 FWritten = 0; // given to Qt
    qint64 FHanded = 0;  // taken by the system, as last looked at
    qint64 FUnacknowledged = 0;
    qint64 FNotSent = -1; // -1: the system does not tell
    bool FConnected = false;
    QString FSocketError;

    // --- The answer.
    TGPAnswerReader FReader;
    bool FReached = false; // the connection was made
    qint64 FReceivedAny = 0;
    bool FEarly = false;   // a success before the whole request was acknowledged
    TGPResponse FResponse; // the body, as taken
};
