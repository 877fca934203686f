#include "GP_TransportWatch.h"

#include "GP_Request.h"

namespace {

// A transfer of a line that moves is cut only when it gets less than this part of its share: the
// shares of a real line are never quite even, a trickle's is next to nothing.
constexpr double kShareFraction = 1.0 / 8;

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
    FMeter->Leave(FMeterRequest, FStart + qMax(FLatest, ANow), FEnd == TEnd::TimedOut);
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
        if (FMeter) FLineAtFirstMoved = FMeter->Read(FStart + ANow);
        FOlderMark = FNewerMark = {ANow, FMeter ? FLineAtFirstMoved.Bytes : 0};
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

bool TGPTransportWatch::Sent(qint64 ATotal, qint64 ANow)
{
    Moved(FSent, ATotal, ANow);
    if (FOnSent) FOnSent(ATotal);
    return false;
}

void TGPTransportWatch::Queued(qint64 ABytes)
{
    const qint64 queued = qMax(qint64(0), ABytes);
    if (FMeter && !FFinished) FMeter->Queued(queued - FQueued);
    FQueued = queued;
}

qint64 TGPTransportWatch::QueueAllowance() const
{
    if (FQueued <= 0) return 0;
    const qint64 queued = FMeter ? qMax(FQueued, FMeter->Queued()) : FQueued;
    const qint64 floor = FMinBytesPerSecond > 0 ? FMinBytesPerSecond : TGPRateFloor().BytesPerSecond;
    return queued * 1000 / floor;
}

bool TGPTransportWatch::Received(qint64 ATotal, qint64 ANow)
{
    Moved(FReceived, ATotal, ANow);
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
    if (LineTooSlow()) return true;
    if (FTimeOut > 0 && ANow - FLastMoved >= FTimeOut + QueueAllowance())
        return Ends(TEnd::TimedOut,
                    QStringLiteral("The request timed out: nothing came for %1 ms").arg(ANow - FLastMoved));
    if (FNewerMark.At >= 0 && FRateFloorFrom > 0 && ANow - FNewerMark.At >= FRateFloorFrom) {
        FOlderMark = FNewerMark;
        FNewerMark = {ANow, LineBytes(ANow)};
    }
    // The time the service takes before its first byte is the time-out's to judge: an export
    // prepared at length still arrives at full speed.
    const qint64 span = FFirstMoved < 0 ? 0 : ANow - FFirstMoved;
    if (FMinBytesPerSecond > 0 && span > 0 && span >= FRateFloorFrom &&
        FMoved * 1000 < FMinBytesPerSecond * span)
        return BelowFloor(ANow, span);
    return false;
}

qint64 TGPTransportWatch::LineBytes(qint64 ANow) const
{
    return FMeter ? FMeter->Read(FStart + ANow).Bytes : FMoved;
}

qint64 TGPTransportWatch::LatelyCarried(qint64 ANow) const
{
    const qint64 ms = ANow - FOlderMark.At;
    return ms > 0 ? (LineBytes(ANow) - FOlderMark.Bytes) * 1000 / ms : 0;
}

bool TGPTransportWatch::BelowFloor(qint64 ANow, qint64 ASpan)
{
    // What the line moved during the request's span, and over the run the time other transfers of
    // the run had it: a request left alone that stalls says nothing of the line that carried the
    // others, nor does an earlier one that stalled. Without a meter, or where no other transfer had
    // the line, the request is the whole line.
    qint64 lineBytes = FMoved;
    qint64 runBytes = FMoved;
    qint64 runMs = ASpan;
    double sharing = 1;
    if (FMeter) {
        const qint64 now = FStart + ANow;
        const TGPLineMeter::TReading reading = FMeter->Read(now);
        lineBytes = reading.Bytes - FLineAtFirstMoved.Bytes;
        runBytes = reading.Bytes;
        const qint64 runFirst = FMeter->FirstMoved();
        runMs = FMeter->OthersOnTheLine(FMeterRequest, runFirst, now);
        if (runMs <= 0) runMs = qMax(ASpan, now - runFirst);
        sharing = qMax(1.0, double(reading.RunningMs - FLineAtFirstMoved.RunningMs) / double(ASpan));
    }
    const qint64 floor = FMinBytesPerSecond;
    if (lineBytes * 1000 < floor * ASpan && runBytes * 1000 < floor * runMs) {
        const qint64 rate = LatelyCarried(ANow);
        const QString reason =
            QStringLiteral("The connection is too slow: %1 bytes in %2 ms, less than %3 bytes per second")
                .arg(lineBytes)
                .arg(ASpan)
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
    const double line = qMax(double(lineBytes), double(floor) * double(ASpan) / 1000.0);
    if (double(FMoved) >= kShareFraction * line / sharing) return false;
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
