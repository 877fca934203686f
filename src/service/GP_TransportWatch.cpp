#include "GP_TransportWatch.h"

#include "GP_Transport.h"

namespace {

QString TooLong(qint64 ALimit)
{
    return QStringLiteral("The reply is longer than the %1 bytes allowed").arg(ALimit);
}

} // namespace

TGPTransportWatch::TGPTransportWatch(const TGPRequest& ARequest)
    : FTimeOut(ARequest.TimeOut), FMinBytesPerSecond(ARequest.MinBytesPerSecond),
      FRateFloorFrom(ARequest.RateFloorFrom), FLimit(qMax(qint64(0), ARequest.MaxReplyBytes))
{}

bool TGPTransportWatch::Ends(TEnd AEnd, const QString& AReason)
{
    if (FEnd != TEnd::None) return false;
    FEnd = AEnd;
    FReason = AReason;
    return true;
}

void TGPTransportWatch::Moved(qint64 ANow)
{
    if (FSent + FReceived == FMoved) return;
    FLastMoved = ANow;
    if (FFirstMoved < 0) FFirstMoved = ANow;
    FMoved = FSent + FReceived;
}

bool TGPTransportWatch::Sent(qint64 ATotal, qint64 ANow)
{
    FSent = ATotal;
    Moved(ANow);
    return false;
}

bool TGPTransportWatch::Received(qint64 ATotal, qint64 ANow)
{
    FReceived = ATotal;
    Moved(ANow);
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
    if (ACancelled) return Ends(TEnd::Cancelled, QStringLiteral("The request was cancelled"));
    if (FTimeOut > 0 && ANow - FLastMoved >= FTimeOut)
        return Ends(TEnd::TimedOut,
                    QStringLiteral("The request timed out: nothing came for %1 ms").arg(ANow - FLastMoved));
    // The time the service takes before its first byte is the time-out's to judge: an export
    // prepared at length still arrives at full speed.
    const qint64 span = FFirstMoved < 0 ? 0 : ANow - FFirstMoved;
    if (FMinBytesPerSecond > 0 && span > 0 && span >= FRateFloorFrom &&
        FMoved * 1000 < FMinBytesPerSecond * span)
        return Ends(TEnd::TimedOut,
                    QStringLiteral("The request timed out: %1 bytes in %2 ms, less than %3 bytes per second")
                        .arg(FMoved)
                        .arg(span)
                        .arg(FMinBytesPerSecond));
    return false;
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
