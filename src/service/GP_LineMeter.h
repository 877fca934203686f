#pragma once
// What the transfers of one run move together over the line they share. The photos of an import
// (over all its passes) or the files of an upload go several at once, and on a slow line each
// gets only its share of it: whether a transfer is too slow can only be judged against what the
// line as a whole moves. Every request of the run joins the meter while it runs and reports the
// bytes it moves; the meter keeps the run's total of bytes and the integral over time of how many
// of its requests were running, so that a request can tell what the line moved during its own
// span and how many requests shared it on average (TGPTransportWatch draws the conclusions).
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

    // A request starts and ends (each request joins once and leaves once).
    void Join(qint64 ANow);
    void Leave(qint64 ANow);
    // A request moved ABytes more (sent or received).
    void Moved(qint64 ABytes, qint64 ANow);

    // The verdict that the line as a whole is too slow, with the rate seen and the reason the
    // request that found it ends with. The first verdict stays; later ones change nothing.
    void SetTooSlow(qint64 ABytesPerSecond, const QString& AReason);
    bool TooSlow() const;
    // The rate of the verdict in bytes per second, and its reason; -1 and empty without one.
    qint64 TooSlowRate() const;
    QString TooSlowReason() const;

private:
    void Advance(qint64 ANow);

    QElapsedTimer FClock;
    mutable QMutex FMutex;
    qint64 FBytes = 0;
    qint64 FFirstMoved = -1;
    int FRunning = 0;
    qint64 FRunningMs = 0; // the integral up to FSince
    qint64 FSince = 0;
    qint64 FTooSlowRate = -1;
    QString FTooSlowReason;
};
