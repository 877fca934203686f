#pragma once
// What the transfers of one run move together over the line they share. The photos of an import
// (over all its passes) or the files of an upload go several at once, and on a slow line each
// gets only its share of it: whether a transfer is too slow can only be judged against what the
// line as a whole moves. Every request of the run joins the meter while it runs and reports the
// bytes it moves; the meter keeps the run's bytes over time, the integral over time of how many of
// its requests were running, and when each request had the line (from its start until it ended
// or, for an upload, until the service had acknowledged its whole body; once it moved a byte), so
// that a request can tell what the line moved during its own span, how many requests shared it
// on average, and what the line carried lately while other transfers of the run had it.
//
// A transfer that gets far less than its share of the line (FarBelowShare) is the service's
// trickle or stall: it has the line without using it, so its time is no measure of what the line
// carries, neither while it runs nor, once it ended as a time-out, afterwards. An upload also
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
    // When the run's first and latest byte moved; -1: none yet.
    qint64 FirstMoved() const;
    qint64 LastMoved() const;

    // A request starts (its number, for the calls below) and ends; AStalled: it ended as the
    // service's stall.
    int Join(qint64 ANow);
    void Leave(int ARequest, qint64 ANow, bool AStalled = false);
    // The service has acknowledged the request's whole body: from now on it waits for the
    // service's answer and no longer uses the line.
    void OffTheLine(int ARequest, qint64 ANow);
    // A request moved ABytes more (sent or received): its time counts as time on the line.
    void Moved(int ARequest, qint64 ABytes, qint64 ANow);
    // The bytes the system holds for the run's uploads, unacknowledged, changed by ADelta.
    void Queued(qint64 ADelta);
    qint64 Queued() const;

    // What the line carried over the latest AWindowMs of the time that other requests of the run
    // than ARequest had it, up to ANow (those far below their share of a line at AFloor bytes per
    // second, and those that ended as a stall, not counted): the bytes the whole run moved then,
    // and that time (less than AWindowMs when they had it for less; 0: nobody else had it).
    struct TCarried
    {
        qint64 Bytes = 0;
        qint64 Ms = 0;
    };
    TCarried OthersCarried(int ARequest, qint64 ANow, qint64 AWindowMs, qint64 AFloor) const;
    // Whether ARequest got far less than its share of the line since its first byte: of what the
    // line moved meanwhile, or of the floor (AFloor bytes per second) where it moved less, divided
    // by how many shared it. False before its first byte.
    bool FarBelowShare(int ARequest, qint64 ANow, qint64 AFloor) const;
    // The rule itself: AOwn bytes against ALineBytes moved by the line over ASpanMs, shared by
    // ASharing requests on average.
    static bool FarBelowShare(qint64 AOwn, qint64 ALineBytes, qint64 ASpanMs, double ASharing, qint64 AFloor);

    // The verdict that the line as a whole is too slow, with the rate seen and the reason the
    // request that found it ends with. The first verdict stays; later ones change nothing.
    void SetTooSlow(qint64 ABytesPerSecond, const QString& AReason);
    bool TooSlow() const;
    // The rate of the verdict in bytes per second, and its reason; -1 and empty without one.
    qint64 TooSlowRate() const;
    QString TooSlowReason() const;

private:
    void Advance(qint64 ANow);
    TReading ReadLocked(qint64 ANow) const;
    // The run's bytes as they stood at ANow (the history keeps them to the millisecond lately,
    // coarser further back).
    qint64 BytesAt(qint64 ANow) const;
    bool FarBelowShareLocked(int ARequest, qint64 ANow, qint64 AFloor) const;
    // The request leaves the line at ANow: its time on it joins the ended intervals unless it
    // never moved a byte or AStalled.
    void EndOnTheLine(int ARequest, qint64 ANow, bool AStalled);

    // One request's time on the line: from its start to its end (-1: it runs), once it moved a
    // byte; its own bytes and the run's reading just before its first byte.
    struct TSpan
    {
        qint64 Start = 0;
        qint64 End = -1;
        bool OnTheLine = true;
        qint64 FirstMoved = -1;
        TReading AtFirstMoved;
        qint64 Bytes = 0;
    };

    QElapsedTimer FClock;
    mutable QMutex FMutex;
    qint64 FBytes = 0;
    qint64 FFirstMoved = -1;
    qint64 FLastMoved = -1;
    int FRunning = 0;
    qint64 FRunningMs = 0; // the integral up to FSince
    qint64 FSince = 0;
    qint64 FQueued = 0;
    std::vector<TSpan> FSpans;  // by request number
    std::vector<int> FUnderWay; // the numbers of the requests on the line
    // The time ended requests had the line (not those that stalled), as disjoint intervals in
    // order: a busy run's transfers overlap into a few, however many they are.
    std::vector<std::pair<qint64, qint64>> FEndedOnTheLine;
    // The run's bytes over time: (ms, bytes moved up to then), in order.
    std::vector<std::pair<qint64, qint64>> FHistory;
    qint64 FTooSlowRate = -1;
    QString FTooSlowReason;
};
