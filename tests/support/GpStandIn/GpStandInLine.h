#pragma once
// The line between the client and the stand-in, as a slow link (a mobile hotspot, a rural line, a
// school's shared network) has it: one shared total rate for everything the service sends and
// reads, over all its connections. Without root and without touching the machine's network: the
// stand-in's public port takes each connection itself and, while a rate is set, relays it to the
// HTTP server's own port through one token bucket, shared evenly by every connection and both
// directions. What the client sends must wait on its side, as it would on the link: the public
// port gives the connections it takes a small receive buffer, and the relay reads from them only
// as the bucket allows, so that the client's upload progress follows the line, down to what its
// system counts as acknowledged. The little the stand-in's system holds ahead of the line (its
// receive buffer and what Qt reads ahead) is acknowledged at once, when the connection starts:
// the line pays for it first, before it carries anything else, so that from a connection's start
// on, over any span longer than the line needs for that, what the client's system counts as
// acknowledged is what the line carried. A connection the client ends, closed or reset, still
// delivers at the line's pace what
// the stand-in had taken from it, as bytes already on their way over a link still arrive; the
// service then sees the connection close.
//
// Over TLS the relay carries the connection's bytes as they are, and the HTTP server's own port
// speaks TLS: the line carries the handshake and the encrypted records, with their overhead, as a
// real link does, and what the client's system counts as acknowledged is again only what the line
// carried. (A relay that ended TLS itself would put the plain bytes on the line, without the
// handshake and the records' overhead that a real link carries.)
//
// Everything here lives on the stand-in's server thread; only SetRate is called from others.

#include "GpStandInTls.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>

class QTcpSocket;
class GpLineRelay;

class GpLine : public QObject
{
public:
    explicit GpLine(QObject* AParent = nullptr);
    ~GpLine() override;

    // Bytes per second over all connections and both directions; 0: no line (connections go
    // straight to the HTTP server). Any thread.
    void SetRate(qint64 ABytesPerSecond);
    qint64 Rate() const { return FRate; }

    // Relays AClient (a connection the public port took) to the HTTP server on APort.
    void Relay(QTcpSocket* AClient, quint16 APort);
    // The bytes the stand-in's system has taken from the clients through the line, over every
    // connection so far: what their systems count as acknowledged.
    qint64 Taken() const;

private:
    friend class GpLineRelay;

    // Hands out the bytes the bucket holds, evenly over the connections that have any waiting.
    void Tick();

    std::atomic<qint64> FRate{0};
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLastTick = 0;
    double FTokens = 0;
    QList<QPointer<GpLineRelay>> FRelays;
    qint64 FTakenByGone = 0; // Taken by the connections that are gone
};

// The public port: takes each connection itself, so that it can go through the line; without a
// line it serves the connection as the HTTP server's own port does, over TLS where that speaks it.
class GpLineListener : public GpListener
{
public:
    // AInner: the HTTP server's own port, which the relayed connections reach.
    GpLineListener(GpLine* ALine, QTcpServer* AInner, QObject* AParent);
    // A small receive buffer for the connections taken from now on, set on the listening socket
    // so that the window they announce from their first packet on fits it.
    void UseSmallReceiveBuffer();

protected:
    void incomingConnection(qintptr ASocketDescriptor) override;

private:
    GpLine* FLine;
    QTcpServer* FInner;
};
