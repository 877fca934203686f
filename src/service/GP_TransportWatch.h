#pragma once
// What ends a request before its reply is whole: a stop or cancel, nothing moving for the
// request's time-out, a transfer below its rate floor, a reply over its byte limit, a body sink
// that cannot take a piece. The transport tells the watch what moved and when, and looks at it
// every Interval() ms; the first reason to end is the one that counts, and Raise() turns it into
// the exception the request ends with.
//
// The watch keeps no clock of its own: every call gets the milliseconds since the request
// started, so that its rules can be checked without waiting.

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct TGPRequest;

// The rate floor of every request unless the client's timing sets another. It lies far below any
// healthy transfer: at 20 KB/s even the largest reply the byte limits allow would take hours, and
// a minute leaves a slow start its time.
struct TGPRateFloor
{
    qint64 BytesPerSecond = 20 * 1024;
    int From = 60000; // ms after the first byte moved
};

class TGPTransportWatch
{
public:
    enum class TEnd : uint8_t {
        None,       // the request may go on
        Cancelled,  // the task was cancelled or a stop asked it to end
        TimedOut,   // nothing moved for the time-out, or too little for the rate floor
        TooLong,    // the reply announces or sends more than its byte limit
        SinkFailed, // the body's sink could not take a piece
    };

    // The request's time-out, rate floor and byte limit.
    explicit TGPTransportWatch(const TGPRequest& ARequest);

    // Each of these is told what happened at ANow ms; true when the request must end now (the
    // first time a reason to end arises), so that the caller aborts it.
    // The totals of bytes sent and received so far (the transfer's progress).
    bool Sent(qint64 ATotal, qint64 ANow);
    bool Received(qint64 ATotal, qint64 ANow);
    // The lengths the reply's header announces.
    bool Announced(const std::vector<qint64>& ALengths);
    // ASize more bytes of the body were taken.
    bool Taken(qint64 ASize);
    // The sink refused a piece; AReason may be empty.
    bool SinkFailed(const QString& AReason);
    // The periodic look: ACancelled says whether the task wants the request to end.
    bool Look(qint64 ANow, bool ACancelled);

    // How many more body bytes may be read: one over the limit, so that a longer body is seen.
    qint64 Room() const { return FLimit + 1 - FTaken; }
    qint64 BodyBytes() const { return FTaken; }
    TEnd End() const { return FEnd; }
    const QString& Reason() const { return FReason; }
    // Raises what the request ends with: EGPNetworkError ("The request was cancelled", a reply too
    // long), EGPTimeOut, or EFileError with the sink's reason. Nothing while the request may go on.
    void Raise() const;
    // How often the transport looks: often enough that a stop, a time-out and the rate floor are
    // seen within a small part of their time.
    int Interval(int ACancelPoll) const;

private:
    bool Ends(TEnd AEnd, const QString& AReason);
    void Moved(qint64 ANow);

    int FTimeOut;
    qint64 FMinBytesPerSecond;
    int FRateFloorFrom;
    qint64 FLimit;
    qint64 FSent = 0;
    qint64 FReceived = 0;
    qint64 FMoved = 0;       // bytes sent and received so far
    qint64 FLastMoved = 0;   // ms when a byte last moved (the start until one does)
    qint64 FFirstMoved = -1; // ms when the first byte moved; -1: none yet
    qint64 FTaken = 0;
    TEnd FEnd = TEnd::None;
    QString FReason;
};
