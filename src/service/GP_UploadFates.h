#pragma once
// The outputs whose upload has an unknown fate: the request's whole body had left the program and
// no answer came (the connection ended, the client's time-out or a stop cut it), so the service
// may still store it, however slowly it works. Such an output is not sent again before the
// service's file list shows whether it did: a run waits until the list holds it, or until the
// service has had several minutes since it had the body (TGPTiming::MayLandWait), counted from
// when the bytes still on their way would have arrived at the rate floor.
//
// An output is known by its job, its album's name and its file name as the service's list has
// them (Key). The record keeps no clock of its own: every call gets the time in milliseconds on
// the steady clock (Now()), so that its rules can be checked without waiting.

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <tuple>

class TGPUploadFates
{
public:
    // The wait: how long the service may take to store a body it has (ms), and the rate at which
    // the bytes still on their way arrive at least (bytes per second; 0 or less: the client's
    // default floor).
    void SetRules(qint64 AWaitMs, qint64 AFloorBytesPerSecond);

    // The upload of AFileName into album AAlbum of job AJob ended at ANow without its answer after
    // its whole body had left; ABytesOnTheWay of it the service had not acknowledged. Returns
    // until when the service may still store it.
    qint64 MayLand(int AJob, const QString& AAlbum, const QString& AFileName, qint64 ABytesOnTheWay,
                   qint64 ANow);
    // Until when a run must wait for that output before it sends it again; none when it need not:
    // no upload of it is on its way, or its wait is over.
    std::optional<qint64> WaitUntil(int AJob, const QString& AAlbum, const QString& AFileName,
                                    qint64 ANow) const;
    // The service's file list was read after the output could have arrived, or the output goes
    // again anyway: its fate is known.
    void Settle(int AJob, const QString& AAlbum, const QString& AFileName);
    // Drops every record whose wait is over at ANow.
    void ForgetExpired(qint64 ANow);

    // Milliseconds on the steady clock.
    static qint64 Now();
    // The album and file names as the service's file list has them: trimmed, in upper case, the
    // file without its folder.
    static QString ListedAlbum(const QString& AAlbum);
    static QString ListedFile(const QString& AFileName);

private:
    using TKey = std::tuple<int, QString, QString>;
    static TKey Key(int AJob, const QString& AAlbum, const QString& AFileName);

    qint64 FWaitMs = 180000;
    qint64 FFloor = 0;
    // Until when the service may still store each output.
    std::map<TKey, qint64> FUntil;
};
