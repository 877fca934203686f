#pragma once
// A raw front before a GpStandIn, for services that misbehave below HTTP's surface in ways the
// stand-in's HTTP server cannot: an answer before the request is whole, interim answers without
// end, an answer that trickles after the service stored the request, a service that stops
// reading or swallows a body, a status line of any length.
//
// The front is a TCP port on 127.0.0.1 (a free port, on a thread of its own, like the stand-in's
// server). Each connection it takes is told apart by its first request's head: one to the chosen
// endpoint (an upload, or an album's creation) is answered the way the front's mode says; every
// other connection is relayed to the stand-in byte for byte, both ways, holding only a little of
// either direction ahead of the other side, so that the client's progress still follows the
// stand-in's line. The front's addresses (Url*) are the stand-in's, on the front's port.
//
// Every public member is thread-safe. A mode set applies to the connections whose head arrives
// from then on.

#include "GpStandIn.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

enum class GpRawMode : uint8_t {
    Relay,            // no request is answered by the front
    EarlyAnswer,      // 201 {"resource_id":"424242"} right after the head, before any of the body is
                      // read; then the connection is closed, or reset (Reset)
    EndlessInterim,   // "HTTP/1.1 100 Continue" without end: as fast as the connection takes them,
                      // or one every IntervalMs
    StoreThenTrickle, // the whole request goes to the stand-in (which carries it out); its answer
                      // then goes to the client one byte every IntervalMs
    StopReading,      // reads the head and Bytes of the body, then nothing more; stays open
    Swallow,          // reads the whole body; never answers nor passes it on; stays open
    Reason,           // once the whole request is read: StatusLine, a small JSON body, closed
};

struct GpRawBehaviour
{
    GpRawMode Mode = GpRawMode::Relay;
    // The endpoint whose requests the mode answers: Upload or CreateGallery.
    GpEndpoint Endpoint = GpEndpoint::Upload;
    bool Reset = false;    // EarlyAnswer: the connection ends with a reset
    int IntervalMs = 0;    // EndlessInterim (0: as fast as it goes), StoreThenTrickle
    qint64 Bytes = 0;      // StopReading: the body bytes read
    QByteArray StatusLine; // Reason: the whole first line without its line end
};

// One request the front answered in its mode.
struct GpRawRequest
{
    GpEndpoint Endpoint = GpEndpoint::Unknown;
    GpRawMode Mode = GpRawMode::Relay;
    QByteArray Head;       // the request's head as received
    qint64 Announced = -1; // the body's Content-Length; -1: none
    qint64 BodyRead = 0;   // the body bytes the front read (as far as it has got)
    qint64 AnswerSent = 0; // the answer bytes written to the client
};

class GpRawFrontServer;

class GpRawFront
{
public:
    GpRawFront();
    ~GpRawFront(); // stops the front
    GpRawFront(const GpRawFront&) = delete;
    GpRawFront& operator=(const GpRawFront&) = delete;

    // Starts the front's thread before AStandIn (which must run); false when no port can be had.
    bool Start(const GpStandIn& AStandIn);
    void Stop();
    quint16 Port() const;
    QString UrlAuth() const;
    QString UrlApi() const;
    QString UrlUpload() const;

    void SetBehaviour(const GpRawBehaviour& ABehaviour);
    // The requests the front answered in its mode, in the order their heads arrived.
    QList<GpRawRequest> Requests() const;
    // The connections it relayed unchanged.
    int Relayed() const;

private:
    // AUrl of the stand-in, on the front's port.
    QString OnThisPort(const QString& AUrl) const;

    std::shared_ptr<GpRawFrontServer> FServer;
    QStringList FStandInUrls; // auth, API, upload
};
