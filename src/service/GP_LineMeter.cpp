#include "GP_LineMeter.h"

#include <QMutexLocker>
#include <algorithm>
#include <utility>

namespace {

// A transfer of a line that moves is far below its share when it gets less than this part of it:
// the shares of a real line are never quite even, a trickle's is next to nothing.
constexpr double kShareFraction = 1.0 / 8;
// The history of the run's bytes keeps one point per this many milliseconds, and at most this many
// points: past that, the older half is thinned, so that a run of hours stays small and the last
// minutes, which the rules look at, stay exact.
constexpr qint64 kHistoryStep = 50;
constexpr size_t kHistoryPoints = 8192;

} // namespace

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

TGPLineMeter::TReading TGPLineMeter::ReadLocked(qint64 ANow) const
{
    return {FBytes, FRunningMs + qint64(FRunning) * qMax(qint64(0), ANow - FSince)};
}

TGPLineMeter::TReading TGPLineMeter::Read(qint64 ANow) const
{
    QMutexLocker lock(&FMutex);
    return ReadLocked(ANow);
}

qint64 TGPLineMeter::FirstMoved() const
{
    QMutexLocker lock(&FMutex);
    return FFirstMoved;
}

qint64 TGPLineMeter::LastMoved() const
{
    QMutexLocker lock(&FMutex);
    return FLastMoved;
}

int TGPLineMeter::Join(qint64 ANow)
{
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    ++FRunning;
    TSpan span;
    span.Start = ANow;
    FSpans.push_back(span);
    FUnderWay.push_back(int(FSpans.size()) - 1);
    return FUnderWay.back();
}

void TGPLineMeter::EndOnTheLine(int ARequest, qint64 ANow, bool AStalled)
{
    Advance(ANow);
    FRunning = qMax(0, FRunning - 1);
    TSpan& span = FSpans[size_t(ARequest)];
    span.OnTheLine = false;
    FUnderWay.erase(std::remove(FUnderWay.begin(), FUnderWay.end(), ARequest), FUnderWay.end());
    if (span.FirstMoved < 0 || AStalled) return;
    // Into the ordered intervals, merged with those it overlaps. A transfer over within the
    // clock's millisecond still took time.
    auto& ended = FEndedOnTheLine;
    std::pair<qint64, qint64> merged{span.Start, qMax(ANow, span.Start + 1)};
    auto first = std::lower_bound(ended.begin(), ended.end(), merged,
                                  [](const auto& A, const auto& B) { return A.second < B.first; });
    auto last = first;
    while (last != ended.end() && last->first <= merged.second) {
        merged = {qMin(merged.first, last->first), qMax(merged.second, last->second)};
        ++last;
    }
    ended.insert(ended.erase(first, last), merged);
}

void TGPLineMeter::Leave(int ARequest, qint64 ANow, bool AStalled)
{
    QMutexLocker lock(&FMutex);
    if (ARequest < 0 || ARequest >= int(FSpans.size()) || FSpans[size_t(ARequest)].End >= 0) return;
    TSpan& span = FSpans[size_t(ARequest)];
    span.End = qMax(ANow, span.Start + 1);
    if (span.OnTheLine) EndOnTheLine(ARequest, span.End, AStalled);
}

void TGPLineMeter::OffTheLine(int ARequest, qint64 ANow)
{
    QMutexLocker lock(&FMutex);
    if (ARequest < 0 || ARequest >= int(FSpans.size())) return;
    const TSpan& span = FSpans[size_t(ARequest)];
    if (span.End < 0 && span.OnTheLine) EndOnTheLine(ARequest, ANow, false);
}

void TGPLineMeter::Moved(int ARequest, qint64 ABytes, qint64 ANow)
{
    if (ABytes <= 0) return;
    QMutexLocker lock(&FMutex);
    Advance(ANow);
    if (ARequest >= 0 && ARequest < int(FSpans.size())) {
        TSpan& span = FSpans[size_t(ARequest)];
        if (span.FirstMoved < 0) {
            span.FirstMoved = ANow;
            span.AtFirstMoved = ReadLocked(ANow);
        }
        span.Bytes += ABytes;
    }
    FBytes += ABytes;
    if (FFirstMoved < 0) FFirstMoved = ANow;
    FLastMoved = qMax(FLastMoved, ANow);
    if (!FHistory.empty() && FHistory.back().first + kHistoryStep > ANow) {
        FHistory.back().second = FBytes;
        return;
    }
    FHistory.emplace_back(ANow, FBytes);
    if (FHistory.size() <= kHistoryPoints) return;
    // Every other point of the older half goes: what the line moved there stays counted, only
    // when within it is known more coarsely.
    const size_t half = FHistory.size() / 2;
    std::vector<std::pair<qint64, qint64>> thinned;
    thinned.reserve(FHistory.size());
    for (size_t i = 0; i < half; ++i)
        if (i % 2 == 1) thinned.push_back(FHistory[i]);
    thinned.insert(thinned.end(), FHistory.begin() + qsizetype(half), FHistory.end());
    FHistory.swap(thinned);
}

qint64 TGPLineMeter::BytesAt(qint64 ANow) const
{
    const auto after = std::upper_bound(FHistory.begin(), FHistory.end(), ANow,
                                        [](qint64 AAt, const auto& APoint) { return AAt < APoint.first; });
    return after == FHistory.begin() ? 0 : std::prev(after)->second;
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

bool TGPLineMeter::FarBelowShare(qint64 AOwn, qint64 ALineBytes, qint64 ASpanMs, double ASharing,
                                 qint64 AFloor)
{
    // Where the line moved less than the floor, the floor stands for it: a transfer left alone
    // after the others is judged against what the line is taken to carry, not against its own
    // trickle.
    const double line = qMax(double(ALineBytes), double(AFloor) * double(ASpanMs) / 1000.0);
    return double(AOwn) < kShareFraction * line / qMax(1.0, ASharing);
}

bool TGPLineMeter::FarBelowShareLocked(int ARequest, qint64 ANow, qint64 AFloor) const
{
    if (ARequest < 0 || ARequest >= int(FSpans.size())) return false;
    const TSpan& span = FSpans[size_t(ARequest)];
    const qint64 ms = ANow - span.FirstMoved;
    if (span.FirstMoved < 0 || ms <= 0) return false;
    const TReading now = ReadLocked(ANow);
    return FarBelowShare(span.Bytes, now.Bytes - span.AtFirstMoved.Bytes, ms,
                         double(now.RunningMs - span.AtFirstMoved.RunningMs) / double(ms), AFloor);
}

bool TGPLineMeter::FarBelowShare(int ARequest, qint64 ANow, qint64 AFloor) const
{
    QMutexLocker lock(&FMutex);
    return FarBelowShareLocked(ARequest, ANow, AFloor);
}

TGPLineMeter::TCarried TGPLineMeter::OthersCarried(int ARequest, qint64 ANow, qint64 AWindowMs,
                                                   qint64 AFloor) const
{
    QMutexLocker lock(&FMutex);
    std::vector<std::pair<qint64, qint64>> spans;
    for (const auto& [start, end] : FEndedOnTheLine)
        if (start < ANow) spans.emplace_back(start, qMin(end, ANow));
    for (const int request : FUnderWay) {
        const TSpan& span = FSpans[size_t(request)];
        if (request != ARequest && span.FirstMoved >= 0 && span.Start < ANow &&
            !FarBelowShareLocked(request, ANow, AFloor))
            spans.emplace_back(span.Start, ANow);
    }
    // The union of the spans, latest first: time when several had the line counts once.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<qint64, qint64>> joined;
    for (const auto& span : spans) {
        if (!joined.empty() && span.first <= joined.back().second)
            joined.back().second = qMax(joined.back().second, span.second);
        else
            joined.push_back(span);
    }
    TCarried carried;
    for (auto it = joined.rbegin(); it != joined.rend() && carried.Ms < AWindowMs; ++it) {
        const qint64 from = qMax(it->first, it->second - (AWindowMs - carried.Ms));
        carried.Ms += it->second - from;
        carried.Bytes += BytesAt(it->second) - BytesAt(from - 1);
    }
    return carried;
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
