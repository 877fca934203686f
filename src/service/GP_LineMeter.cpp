#include "GP_LineMeter.h"

#include <QMutexLocker>

TGPLineMeter::TGPLineMeter()
{
    FClock.start();
}

qint64 TGPLineMeter::Now() const
{
    return FClock.elapsed();
}

void TGPLineMeter::Advance(qint64 ANow)
{
    // Requests on several threads tell their times a little out of order: the integral never
    // runs backwards.
    if (ANow <= FSince) return;
    FRunningMs += qint64(FRunning) * (ANow - FSince);
    FSince = ANow;
}

TGPLineMeter::TReading TGPLineMeter::Read(qint64 ANow) const
{
    QMutexLocker lock(&FMutex);
    return {FBytes, FRunningMs + qint64(FRunning) * qMax(qint64(0), ANow - FSince)};
}

qint64 TGPLineMeter::FirstMoved() const
{
    QMutexLocker lock(&FMutex);
    return FFirstMoved;
}

void TGPLineMeter::Join(qint64 ANow)
{
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    ++FRunning;
}

void TGPLineMeter::Leave(qint64 ANow)
{
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    FRunning = qMax(0, FRunning - 1);
}

void TGPLineMeter::Moved(qint64 ABytes, qint64 ANow)
{
    if (ABytes <= 0) return;
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    FBytes += ABytes;
    if (FFirstMoved < 0) FFirstMoved = ANow;
}

void TGPLineMeter::SetTooSlow(qint64 ABytesPerSecond, const QString& AReason)
{
    QMutexLocker lock(&FMutex);
    if (FTooSlowRate >= 0) return;
    FTooSlowRate = qMax(qint64(0), ABytesPerSecond);
    FTooSlowReason = AReason;
}

bool TGPLineMeter::TooSlow() const
{
    return TooSlowRate() >= 0;
}

qint64 TGPLineMeter::TooSlowRate() const
{
    QMutexLocker lock(&FMutex);
    return FTooSlowRate;
}

QString TGPLineMeter::TooSlowReason() const
{
    QMutexLocker lock(&FMutex);
    return FTooSlowReason;
}
