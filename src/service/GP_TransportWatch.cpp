#include "GP_TransportWatch.h"

#include "GP_Request.h"

namespace {

QString TooLong(qint64 ALimit)
{
    return QStringLiteral("The reply is longer than the %1 bytes allowed").arg(ALimit);
}

} // namespace

TGPTransportWatch::TGPTransportWatch(const TGPRequest& ARequest, qint64 AStart)
    : FTimeOut(ARequest.TimeOut), FMinBytesPerSecond(ARequest.MinBytesPerSecond),
      FRateFloorFrom(ARequest.RateFloorFrom), FLimit(qMax(qint64(0), ARequest.MaxReplyBytes)),
      FMeter(ARequest.LineMeter), FOnSent(ARequest.OnSent), FStart(AStart)
{
    if (FMeter) FMeterRequest = FMeter->Join(FStart);
}

TGPTransportWatch::~TGPTransportWatch()
{
    Finish(FLatest);
}

void TGPTransportWatch::Finish(qint64 ANow)
{
    if (FFinished) return;
    FFinished = true;
    if (!FMeter) return;
    FMeter->Queued(-FQueued);
    // A time-out of a transfer that got its share is no stall of the service: a line that drops
    // starves some connections for a while, and their time shows what the line carries.
    const qint64 now = FStart + qMax(FLatest, ANow);
    FMeter->Leave(FMeterRequest, now,
                  FEnd == TEnd::TimedOut && FMeter->FarBelowShare(FMeterRequest, now, FMinBytesPerSecond));
}

bool TGPTransportWatch::Ends(TEnd AEnd, const QString& AReason)
{
    if (FEnd != TEnd::None) return false;
    FEnd = AEnd;
    FReason = AReason;
    return true;
}

void TGPTransportWatch::Moved(qint64& ATotal, qint64 ANewTotal, qint64 ANow)
{
    FLatest = qMax(FLatest, ANow);
    // A total never moves bytes back: Qt starts one anew when it sends a request again, and ends an
    // upload's with a total of 0 (before the reply's end is seen), which moved nothing.
    const qint64 moved = qMax(qint64(0), ANewTotal - ATotal);
    ATotal = ANewTotal;
    if (moved == 0) return;
    FLastMoved = ANow;
    if (FFirstMoved < 0) {
        FFirstMoved = ANow;
        FOlderMark = FNewerMark = {ANow, FMeter ? FMeter->Read(FStart + ANow).Bytes : 0, 0};
    }
    if (FMeter) FMeter->Moved(FMeterRequest, moved, FStart + ANow);
    FMoved += moved;
}

bool TGPTransportWatch::EndsTooSlow(qint64 ABytesPerSecond, const QString& AReason)
{
    if (!Ends(TEnd::TooSlow, AReason)) return false;
    FTooSlowRate = ABytesPerSecond;
    return true;
}

bool TGPTransportWatch::LineTooSlow()
{
    return FMeter && FMeter->TooSlow() && EndsTooSlow(FMeter->TooSlowRate(), FMeter->TooSlowReason());
}

void TGPTransportWatch::Sending(qint64 ABytes)
{
    FSendTotal = ABytes;
}

bool TGPTransportWatch::Sent(qint64 ATotal, qint64 ANow)
{
    Moved(FSent, ATotal, ANow);
    if (FOnSent) FOnSent(ATotal);
    if (FAnswering || FSendTotal <= 0 || FSent < FSendTotal) return false;
    // The service has the whole request: what follows is its answer, and its slowness or silence
    // is the service's.
    FAnswering = true;
    FLastMoved = ANow;
    FReceivedBeforeAnswer = FReceived;
    if (FMeter) FMeter->OffTheLine(FMeterRequest, FStart + ANow);
    return false;
}

void TGPTransportWatch::Queued(qint64 ABytes)
{
    const qint64 queued = qMax(qint64(0), ABytes);
    if (FMeter && !FFinished) FMeter->Queued(queued - FQueued);
    FQueued = queued;
}

qint64 TGPTransportWatch::QueueAllowance(qint64 ANow) const
{
    // A body waits in the system while the line carries the run's other transfers; once nothing
    // of the run moves for the time-out, the line is silent, and so is the service that stopped
    // reading. A request without a run is its line alone.
    if (FQueued <= 0 || !FMeter || FStart + ANow - FMeter->LastMoved() >= FTimeOut) return 0;
    const qint64 queued = FMeter ? qMax(FQueued, FMeter->Queued()) : FQueued;
    const qint64 floor = FMinBytesPerSecond > 0 ? FMinBytesPerSecond : TGPRateFloor().BytesPerSecond;
    return queued * 1000 / floor;
}

bool TGPTransportWatch::Arrived(qint64 ATotal, qint64 ANow)
{
    Moved(FReceived, ATotal, ANow);
    if (FAnswering && FAnswerFirst < 0 && FReceived > FReceivedBeforeAnswer) FAnswerFirst = ANow;
    return false;
}

bool TGPTransportWatch::Received(qint64 ATotal, qint64 ANow)
{
    Arrived(ATotal, ANow);
    return ATotal > FLimit && Ends(TEnd::TooLong, TooLong(FLimit));
}

bool TGPTransportWatch::Announced(const std::vector<qint64>& ALengths)
{
    for (const qint64 length : ALengths)
        if (length > FLimit)
            return Ends(TEnd::TooLong,
                        QStringLiteral("The reply announces %1 bytes, more than the %2 allowed")
                            .arg(length)
                            .arg(FLimit));
    return false;
}

bool TGPTransportWatch::Taken(qint64 ASize)
{
    FTaken += ASize;
    return FTaken > FLimit && Ends(TEnd::TooLong, TooLong(FLimit));
}

bool TGPTransportWatch::SinkFailed(const QString& AReason)
{
    return Ends(TEnd::SinkFailed,
                AReason.isEmpty() ? QStringLiteral("The reply could not be stored") : AReason);
}

bool TGPTransportWatch::Look(qint64 ANow, bool ACancelled)
{
    FLatest = qMax(FLatest, ANow);
    if (ACancelled) return Ends(TEnd::Cancelled, QStringLiteral("The request was cancelled"));
    // A request whose whole body the service has is no longer on the line: its answer is the
    // service's, whatever the line does.
    if (!FAnswering && LineTooSlow()) return true;
    if (FTimeOut > 0 && ANow - FLastMoved >= FTimeOut + QueueAllowance(ANow))
        return Ends(TEnd::TimedOut,
                    QStringLiteral("The request timed out: nothing came for %1 ms").arg(ANow - FLastMoved));
    if (FAnswering) return AnswerBelowFloor(ANow);
    if (FNewerMark.At >= 0 && FRateFloorFrom > 0 && ANow - FNewerMark.At >= FRateFloorFrom) {
        FOlderMark = FNewerMark;
        FNewerMark = {ANow, LineBytes(ANow), FMoved};
    }
    // The time the service takes before its first byte is the time-out's to judge: an export
    // prepared at length still arrives at full speed. A request is judged once it averages below
    // the floor since its first byte, or did so lately: a fast past must not hide a line that
    // dropped.
    const qint64 span = FFirstMoved < 0 ? 0 : ANow - FFirstMoved;
    const qint64 floor = FMinBytesPerSecond;
    if (floor <= 0 || span <= 0 || span < FRateFloorFrom) return false;
    const qint64 lately = ANow - FOlderMark.At;
    if (FMoved * 1000 < floor * span ||
        (FRateFloorFrom > 0 && lately >= FRateFloorFrom && (FMoved - FOlderMark.Own) * 1000 < floor * lately))
        return BelowFloor(ANow, span);
    return false;
}

bool TGPTransportWatch::AnswerBelowFloor(qint64 ANow)
{
    // Only the answer's own bytes count, from its first one on: a service that stores a body and
    // then trickles its answer holds the upload as surely as one that never answers.
    const qint64 span = FAnswerFirst < 0 ? 0 : ANow - FAnswerFirst;
    const qint64 bytes = FReceived - FReceivedBeforeAnswer;
    if (FMinBytesPerSecond <= 0 || span <= 0 || span < FRateFloorFrom ||
        bytes * 1000 >= FMinBytesPerSecond * span)
        return false;
    return Ends(
        TEnd::TimedOut,
        QStringLiteral("The request timed out: the answer brought %1 bytes in %2 ms, less than %3 bytes "
                       "per second")
            .arg(bytes)
            .arg(span)
            .arg(FMinBytesPerSecond));
}

qint64 TGPTransportWatch::LineBytes(qint64 ANow) const
{
    return FMeter ? FMeter->Read(FStart + ANow).Bytes : FMoved;
}

bool TGPTransportWatch::BelowFloor(qint64 ANow, qint64 ASpan)
{
    const qint64 floor = FMinBytesPerSecond;
    // What the line carried lately: since the older mark, one to two floor starts back (the two
    // marks leapfrog), so that neither the bytes it took in at the start nor a faster past stand
    // for what it carries now.
    const qint64 windowMs = qMax(qint64(1), ANow - FOlderMark.At);
    const qint64 windowBytes = LineBytes(ANow) - FOlderMark.Bytes;
    const bool lineBelow = windowBytes * 1000 < floor * windowMs;
    // And over the latest two floor starts of the time other transfers of the run had the line: a
    // request left alone that stalls says nothing of the line that carried the others, nor does an
    // earlier one that stalled, nor others that stall beside it. Without a meter, or where no
    // other transfer had the line, the request is the whole line.
    bool runBelow = lineBelow;
    if (FMeter) {
        const TGPLineMeter::TCarried carried =
            FMeter->OthersCarried(FMeterRequest, FStart + ANow, 2 * qint64(FRateFloorFrom), floor);
        if (carried.Ms > 0) runBelow = carried.Bytes * 1000 < floor * carried.Ms;
    }
    if (lineBelow && runBelow) {
        const qint64 rate = windowBytes * 1000 / windowMs;
        const QString reason =
            QStringLiteral("The connection is too slow: %1 bytes in %2 ms, less than %3 bytes per second")
                .arg(windowBytes)
                .arg(windowMs)
                .arg(floor);
        if (!FMeter) return EndsTooSlow(rate, reason);
        // The first request of the run to find it names the rate; every other one ends with that
        // verdict.
        FMeter->SetTooSlow(rate, reason);
        return LineTooSlow();
    }
    // The line moves the floor, or has moved it in this run and is taken to carry it still: a
    // request that gets far less than its share of that trickles while the others move, or
    // stalls after they are done.
    const bool farBelow = FMeter ? FMeter->FarBelowShare(FMeterRequest, FStart + ANow, floor)
                                 : TGPLineMeter::FarBelowShare(FMoved, FMoved, ASpan, 1, floor);
    if (!farBelow) return false;
    return Ends(
        TEnd::TimedOut,
        QStringLiteral("The request timed out: %1 bytes in %2 ms, less than an eighth of its share of "
                       "the line")
            .arg(FMoved)
            .arg(ASpan));
}

void TGPTransportWatch::Raise() const
{
    switch (FEnd) {
    case TEnd::None:
        return;
    case TEnd::SinkFailed:
        throw EFileError(FReason);
    case TEnd::TimedOut:
        throw EGPTimeOut(FReason);
    case TEnd::TooSlow:
        throw EGPTooSlow(FReason, FTooSlowRate);
    case TEnd::Cancelled:
    case TEnd::TooLong:
        throw EGPNetworkError(FReason);
    }
}

int TGPTransportWatch::Interval(int ACancelPoll) const
{
    int interval = qMax(1, ACancelPoll);
    if (FTimeOut > 0) interval = qMin(interval, qMax(1, FTimeOut / 10));
    if (FMinBytesPerSecond > 0) interval = qMin(interval, qMax(1, FRateFloorFrom / 10));
    return interval;
}
