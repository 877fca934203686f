#include "GP_LineMeter.h"

#include <QMutexLocker>
#include <algorithm>
#include <utility>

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

int TGPLineMeter::Join(qint64 ANow)
{
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    ++FRunning;
    FSpans.push_back({ANow, -1, false, false});
    FUnderWay.push_back(int(FSpans.size()) - 1);
    return FUnderWay.back();
}

void TGPLineMeter::Leave(int ARequest, qint64 ANow, bool AStalled)
{
    QMutexLocker lock(&FMutex);
    if (ARequest < 0 || ARequest >= int(FSpans.size()) || FSpans[size_t(ARequest)].End >= 0) return;
    Advance(ANow);
    FRunning = qMax(0, FRunning - 1);
    TSpan& span = FSpans[size_t(ARequest)];
    // A transfer over within the clock's millisecond still took time.
    span.End = qMax(ANow, span.Start + 1);
    span.Stalled = AStalled;
    FUnderWay.erase(std::remove(FUnderWay.begin(), FUnderWay.end(), ARequest), FUnderWay.end());
    if (!span.Moved || span.Stalled) return;
    // Into the ordered intervals, merged with those it overlaps.
    auto& ended = FEndedOnTheLine;
    std::pair<qint64, qint64> merged{span.Start, span.End};
    auto first = std::lower_bound(ended.begin(), ended.end(), merged,
                                  [](const auto& A, const auto& B) { return A.second < B.first; });
    auto last = first;
    while (last != ended.end() && last->first <= merged.second) {
        merged = {qMin(merged.first, last->first), qMax(merged.second, last->second)};
        ++last;
    }
    ended.insert(ended.erase(first, last), merged);
}

void TGPLineMeter::Moved(int ARequest, qint64 ABytes, qint64 ANow)
{
    if (ABytes <= 0) return;
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    FBytes += ABytes;
    if (FFirstMoved < 0) FFirstMoved = ANow;
    if (ARequest >= 0 && ARequest < int(FSpans.size())) FSpans[size_t(ARequest)].Moved = true;
}

void TGPLineMeter::Queued(qint64 ADelta)
{
    QMutexLocker lock(&FMutex);
    FQueued = qMax(qint64(0), FQueued + ADelta);
}

qint64 TGPLineMeter::Queued() const
{
    QMutexLocker lock(&FMutex);
    return FQueued;
}

qint64 TGPLineMeter::OthersOnTheLine(int ARequest, qint64 AFrom, qint64 ANow) const
{
    std::vector<std::pair<qint64, qint64>> spans;
    {
        QMutexLocker lock(&FMutex);
        const auto add = [&](qint64 AStart, qint64 AEnd) {
            const qint64 from = qMax(AFrom, AStart);
            const qint64 to = qMin(ANow, AEnd);
            if (to > from) spans.emplace_back(from, to);
        };
        for (const auto& [start, end] : FEndedOnTheLine)
            add(start, end);
        for (const int request : FUnderWay)
            if (request != ARequest && FSpans[size_t(request)].Moved)
                add(FSpans[size_t(request)].Start, ANow);
    }
    // The union of the spans: time when several had the line counts once.
    std::sort(spans.begin(), spans.end());
    qint64 total = 0;
    qint64 covered = AFrom;
    for (const auto& [from, to] : spans) {
        if (to <= covered) continue;
        total += to - qMax(from, covered);
        covered = to;
    }
    return total;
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
