#pragma once
// What ends a request before its reply is whole: a stop or cancel, nothing moving for the
// request's time-out, a transfer below its rate floor, a reply over its byte limit, a body sink
// that cannot take a piece. The transport tells the watch what moved and when, and looks at it
// every Interval() ms; the first reason to end is the one that counts, and Raise() turns it into
// the exception the request ends with.
//
// The rate floor judges the line, not the request's share of it. A request of a run (a request
// with a TGPLineMeter) shares the line with the run's other transfers; one that stays below the
// floor from its floor's start on is judged by what the line carried lately: during the request's
// last one to two floor starts, and over the latest two floor starts of the time other transfers
// of the run had it (not wall time: once they are done, a transfer left alone that stalls says
// nothing of the line, and neither do transfers that stall beside it):
// - the line as a whole carried less than the floor, in both: the line is too slow, and so is
//   every other request of the run (TooSlow). A line that drops for good is found within about
//   two floor starts of the drop, whatever it carried before;
// - otherwise the line carries enough (or carried enough while other transfers had it to be taken
//   as carrying the floor now), and the request is cut only when it gets far less than its share
//   of that: a reply that trickles while the others move, or after they are done (TimedOut). An
//   honest transfer that shares a slow line gets its share and goes on.
// A request that had the line to itself all along is the whole line: below the floor it is too
// slow.
//
// What an upload's system still holds of its body is on its way, not silence: the watch is told
// what the service acknowledged (Sent) and what the system still queues (Queued), and while the
// run's other transfers move, the silent time-out waits until the line, at the floor, could have
// carried everything the run's uploads have queued. Once nothing of the run moves for the
// time-out, silence is silence: a service that stops reading a body holds the upload as surely as
// one that never answers. Once the service has acknowledged the whole request (Sending tells the
// watch its size), only the answer's own bytes count toward its silence and its floor, and its
// slowness is the service's (TimedOut), never the line's.
//
// The watch keeps no clock of its own: every call gets the milliseconds since the request
// started, so that its rules can be checked without waiting; with a meter, AStart places the
// request's start on the run's clock.

#include "GP_LineMeter.h"
#include "GP_Request.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGPTransportWatch
{
public:
    enum class TEnd : uint8_t {
        None,       // the request may go on
        Cancelled,  // the task was cancelled or a stop asked it to end
        TimedOut,   // nothing moved for the time-out, or far less than its share of a moving line
        TooLong,    // the reply announces or sends more than its byte limit
        SinkFailed, // the body's sink could not take a piece
        TooSlow,    // the line as a whole stays below the rate floor
    };

    // The request's time-out, rate floor, byte limit and line meter; with a meter the request
    // joins it at AStart (on the run's clock) and leaves it with Finish().
    explicit TGPTransportWatch(const TGPRequest& ARequest, qint64 AStart = 0);
    // Leaves the meter at the last time the watch was told, when Finish() has not.
    ~TGPTransportWatch();
    TGPTransportWatch(const TGPTransportWatch&) = delete;
    TGPTransportWatch& operator=(const TGPTransportWatch&) = delete;

    // True when the run's line was found too slow before this request started: it ends at once.
    bool LineTooSlow();
    // Each of these is told what happened at ANow ms; true when the request must end now (the
    // first time a reason to end arises), so that the caller aborts it.
    // The size of the whole request (head and body) that the transport sends, where it counts
    // what the service acknowledged of it.
    void Sending(qint64 ABytes);
    // The totals of bytes sent (that the service acknowledged, where the transport can tell) and
    // received so far: the transfer's progress.
    bool Sent(qint64 ATotal, qint64 ANow);
    // Received is the body's total, held to the reply's limit; Arrived every byte of the answer,
    // its head included, which only moves.
    bool Received(qint64 ATotal, qint64 ANow);
    bool Arrived(qint64 ATotal, qint64 ANow);
    // The bytes of the request that the system holds, not yet acknowledged by the service.
    void Queued(qint64 ABytes);
    // The lengths the reply's header announces.
    bool Announced(const std::vector<qint64>& ALengths);
    // ASize more bytes of the body were taken.
    bool Taken(qint64 ASize);
    // The sink refused a piece; AReason may be empty.
    bool SinkFailed(const QString& AReason);
    // The periodic look: ACancelled says whether the task wants the request to end.
    bool Look(qint64 ANow, bool ACancelled);
    // The request is over at ANow: it leaves the meter (as a stall when it timed out).
    void Finish(qint64 ANow);

    // How many more body bytes may be read: one over the limit, so that a longer body is seen.
    qint64 Room() const { return FLimit + 1 - FTaken; }
    qint64 BodyBytes() const { return FTaken; }
    TEnd End() const { return FEnd; }
    const QString& Reason() const { return FReason; }
    // The line's rate that a TooSlow end names, in bytes per second; -1 for any other end.
    qint64 TooSlowRate() const { return FTooSlowRate; }
    // Raises what the request ends with: EGPNetworkError ("The request was cancelled", a reply too
    // long), EGPTimeOut, EGPTooSlow, or EFileError with the sink's reason. Nothing while the
    // request may go on.
    void Raise() const;
    // How often the transport looks: often enough that a stop, a time-out and the rate floor are
    // seen within a small part of their time.
    int Interval(int ACancelPoll) const;

private:
    bool Ends(TEnd AEnd, const QString& AReason);
    bool EndsTooSlow(qint64 ABytesPerSecond, const QString& AReason);
    // A transfer's total (FSent or FReceived) is ANewTotal at ANow.
    void Moved(qint64& ATotal, qint64 ANewTotal, qint64 ANow);
    // The request stays below the floor over ASpan ms since its first byte: judged by its line.
    bool BelowFloor(qint64 ANow, qint64 ASpan);
    // How much longer than the time-out a silence may last, in ms: the time the line needs at the
    // floor for what the run's uploads have queued, while this request has bytes queued and the
    // run's line moves.
    qint64 QueueAllowance(qint64 ANow) const;
    // The service has the whole request: its answer stays below the floor.
    bool AnswerBelowFloor(qint64 ANow);
    // What the line (the run's, or the request's own) has moved up to ANow.
    qint64 LineBytes(qint64 ANow) const;
    int FTimeOut;
    qint64 FMinBytesPerSecond;
    int FRateFloorFrom;
    qint64 FLimit;
    std::shared_ptr<TGPLineMeter> FMeter;
    // The request's, told the total of Sent.
    std::function<void(qint64 ABytes)> FOnSent;
    int FMeterRequest = -1; // the request's number in the meter
    qint64 FStart;          // the request's start on the run's clock
    qint64 FLatest = 0;     // the latest time the watch was told
    bool FFinished = false;
    qint64 FSent = 0; // the totals as the transport told them last
    qint64 FReceived = 0;
    qint64 FQueued = 0;               // bytes the system holds for the request
    qint64 FSendTotal = -1;           // the whole request; -1: not told
    bool FAnswering = false;          // the service acknowledged the whole request
    qint64 FReceivedBeforeAnswer = 0; // FReceived then
    qint64 FAnswerFirst = -1;         // ms when the answer's first byte came; -1: none yet
    qint64 FMoved = 0;                // bytes sent and received so far
    qint64 FLastMoved = 0;            // ms when a byte last moved (the start until one does)
    qint64 FFirstMoved = -1;          // ms when the first byte moved; -1: none yet
    struct TMark
    {
        qint64 At = -1;   // ms since the request started; -1: none yet
        qint64 Bytes = 0; // the line's
        qint64 Own = 0;   // the request's
    };
    TMark FOlderMark, FNewerMark; // what the line carried lately
    qint64 FTaken = 0;
    TEnd FEnd = TEnd::None;
    QString FReason;
    qint64 FTooSlowRate = -1;
};
