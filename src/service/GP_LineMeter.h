#pragma once
// What the transfers of one run move together over the line they share. The photos of an import
// (over all its passes) or the files of an upload go several at once, and on a slow line each
// gets only its share of it: whether a transfer is too slow can only be judged against what the
// line as a whole moves. Every request of the run joins the meter while it runs and reports the
// bytes it moves; the meter keeps the run's total of bytes, the integral over time of how many of
// its requests were running, and when each request had the line (from its start to its end, once
// it moved a byte), so that a request can tell what the line moved during its own span, how many
// requests shared it on average, and for how long other transfers of the run had the line.
//
// A request that ended as the service's stall (it got nothing, or far less than its share) had
// the line without using it: its time is no measure of what the line carries. An upload also
// tells what of its body the system still holds unacknowledged, so that the run knows how much
// the line has yet to carry.
//
// Once a request finds the line as a whole too slow, that verdict holds for the whole run: the
// other requests end with it and no further one starts.
//
// The meter keeps no clock of its own for its rules: every call gets the time on the run's clock
// (Now(), the milliseconds since the meter was made), so that the rules can be checked without
// waiting. Thread-safe: requests run on several worker threads at once.

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

class TGPLineMeter
{
public:
    TGPLineMeter();
    TGPLineMeter(const TGPLineMeter&) = delete;
    TGPLineMeter& operator=(const TGPLineMeter&) = delete;

    // The run's clock: milliseconds since the meter was made.
    qint64 Now() const;

    // What the run has moved up to a moment: the bytes, and the integral of the number of running
    // requests over time (request-milliseconds). The difference of two readings gives what the
    // line moved in between and how many requests shared it on average.
    struct TReading
    {
        qint64 Bytes = 0;
        qint64 RunningMs = 0;
    };
    TReading Read(qint64 ANow) const;
    // When the run's first byte moved; -1: none yet.
    qint64 FirstMoved() const;

    // A request starts (its number, for the calls below) and ends; AStalled: it ended as the
    // service's stall.
    int Join(qint64 ANow);
    void Leave(int ARequest, qint64 ANow, bool AStalled = false);
    // A request moved ABytes more (sent or received): its time counts as time on the line.
    void Moved(int ARequest, qint64 ABytes, qint64 ANow);
    // The bytes the system holds for the run's uploads, unacknowledged, changed by ADelta.
    void Queued(qint64 ADelta);
    qint64 Queued() const;
    // How long, between AFrom and ANow, any request of the run other than ARequest had the line
    // (not counting those that ended as a stall).
    qint64 OthersOnTheLine(int ARequest, qint64 AFrom, qint64 ANow) const;

    // The verdict that the line as a whole is too slow, with the rate seen and the reason the
    // request that found it ends with. The first verdict stays; later ones change nothing.
    void SetTooSlow(qint64 ABytesPerSecond, const QString& AReason);
    bool TooSlow() const;
    // The rate of the verdict in bytes per second, and its reason; -1 and empty without one.
    qint64 TooSlowRate() const;
    QString TooSlowReason() const;

private:
    void Advance(qint64 ANow);

    // One request's time on the line: from its start to its end (-1: it runs), once it moved a
    // byte.
    struct TSpan
    {
        qint64 Start = 0;
        qint64 End = -1;
        bool Moved = false;
        bool Stalled = false;
    };

    QElapsedTimer FClock;
    mutable QMutex FMutex;
    qint64 FBytes = 0;
    qint64 FFirstMoved = -1;
    int FRunning = 0;
    qint64 FRunningMs = 0; // the integral up to FSince
    qint64 FSince = 0;
    qint64 FQueued = 0;
    std::vector<TSpan> FSpans;  // by request number
    std::vector<int> FUnderWay; // the numbers of the requests that run
    // The time ended requests had the line (not those that stalled), as disjoint intervals in
    // order: a busy run's transfers overlap into a few, however many they are.
    std::vector<std::pair<qint64, qint64>> FEndedOnTheLine;
    qint64 FTooSlowRate = -1;
    QString FTooSlowReason;
};
