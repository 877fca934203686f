#include "GpStandInLine.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

namespace {

// How often the bucket hands out bytes (ms).
constexpr int kTick = 5;
// The bucket holds at most this much of a second's rate: a line that stood idle sends no burst.
constexpr double kBurstSeconds = 0.05;
// The receive buffer of the connections the public port takes (the system doubles it, and keeps
// a smallest size of its own), and the largest segment they announce.
constexpr int kReceiveBuffer = 1024;
constexpr int kSegment = 536;
// What Qt reads from the service ahead of the line toward a client.
constexpr qint64 kHeldDown = 16 * 1024;

// What Qt reads from a client ahead of a line of ARate. The client counts what the relay's system
// took as acknowledged, though the line has not carried it: so little beyond the system's own
// small buffer, about two segments. On a fast line two ticks of the whole line, so that one
// connection can still take a tick's budget (a late tick's too) while Qt refills only between
// ticks. A line switched off again reads as fast as the client sends (0: no limit).
qint64 HeldUp(qint64 ARate)
{
    return ARate > 0 ? qMax(qint64(2 * kSegment), 2 * ARate * kTick / 1000) : 0;
}

// The bytes the system received on ASocket that Qt has not read yet.
qint64 SystemHolds(const QTcpSocket* ASocket)
{
    if (ASocket->socketDescriptor() < 0) return 0;
#ifdef Q_OS_WIN
    u_long bytes = 0;
    if (ioctlsocket(SOCKET(ASocket->socketDescriptor()), FIONREAD, &bytes) != 0) return 0;
#else
    int bytes = 0;
    if (ioctl(int(ASocket->socketDescriptor()), FIONREAD, &bytes) != 0) return 0;
#endif
    return qint64(bytes);
}

} // namespace

// One connection through the line: the client's socket and the stand-in's own to the HTTP server.
class GpLineRelay : public QObject
{
public:
    GpLineRelay(QTcpSocket* AClient, quint16 APort, qint64 ARate, GpLine* ALine)
        : QObject(ALine), FLine(ALine), FClient(AClient), FServer(new QTcpSocket(this))
    {
        FClient->setParent(this);
        Hold(ARate);
        FServer->setReadBufferSize(kHeldDown);
        connect(FClient, &QTcpSocket::disconnected, this, [this] {
            FClientGone = true;
            Settle();
        });
        // After a failed write Qt closes the client's socket and drops what it had read from it,
        // but reports the error first: the line has taken those bytes already.
        connect(FClient, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError) { Read(FClient->bytesAvailable()); });
        connect(FServer, &QTcpSocket::disconnected, this, [this] {
            FServerGone = true;
            Settle();
        });
        connect(FServer, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (FServer->state() != QAbstractSocket::ConnectedState) {
                FServerGone = true;
                Settle();
            }
        });
        FServer->connectToHost(QHostAddress::LocalHost, APort);
    }
    ~GpLineRelay() override
    {
        if (FLine) FLine->FTakenByGone += Taken();
    }

    // Qt reads no further ahead than this: the rest waits in the system's buffers and then on the
    // client's side.
    void Hold(qint64 ARate) { FClient->setReadBufferSize(HeldUp(ARate)); }

    // Bytes waiting to go toward the service, and toward the client. Qt keeps what it read from a
    // client that has gone, and reads what the client's system had delivered before its close or
    // reset, so that still goes.
    qint64 Up() const { return FServerGone ? 0 : FUp.size() + FClient->bytesAvailable(); }
    // What the line owes for bytes the stand-in took from the client ahead of it: the client's
    // system counts them as acknowledged once the stand-in's system has them. The line pays once
    // for the most that its receive buffer and Qt ever held together.
    qint64 Unpaid()
    {
        const qint64 held = Up() + (FServerGone ? 0 : SystemHolds(FClient));
        const qint64 unpaid = qMax(qint64(0), held - FPrepaid);
        FPrepaid = qMax(FPrepaid, held);
        return unpaid;
    }
    // What the stand-in's system has taken from the client so far.
    qint64 Taken() const { return FRead + FClient->bytesAvailable() + SystemHolds(FClient); }
    qint64 Down() const { return FClientGone ? 0 : FServer->bytesAvailable(); }
    void MoveUp(qint64 ABytes)
    {
        if (FUp.size() < ABytes) Read(ABytes - FUp.size());
        FServer->write(FUp.left(ABytes));
        FUp.remove(0, ABytes);
        Settle();
    }
    void MoveDown(qint64 ABytes)
    {
        FClient->write(FServer->read(ABytes));
        Settle();
    }

private:
    void Read(qint64 ABytes)
    {
        const QByteArray bytes = FClient->read(ABytes);
        FRead += bytes.size();
        FUp += bytes;
    }

    void Settle()
    {
        // The client went: nothing reaches it any more, but what it sent is on its way, as over a
        // real line. Once the line has carried it, the service sees the connection close; a
        // request cut short is then incomplete there.
        if (FClientGone) {
            if (FServerGone) {
                deleteLater();
            } else if (!FClosing && Up() == 0) {
                FClosing = true;
                FServer->disconnectFromHost();
            }
            return;
        }
        // The service closed: the client gets what is still on its way, then the close.
        if (FServerGone && FServer->bytesAvailable() == 0 &&
            FClient->state() == QAbstractSocket::ConnectedState)
            FClient->disconnectFromHost();
    }

    QPointer<GpLine> FLine;
    QTcpSocket* FClient;
    QTcpSocket* FServer;
    // What the line still has to carry that Qt no longer holds for the client's socket.
    QByteArray FUp;
    qint64 FRead = 0;    // read from the client, all told
    qint64 FPrepaid = 0; // the most the stand-in held ahead of the line, paid for (Unpaid)
    bool FClientGone = false;
    bool FServerGone = false;
    bool FClosing = false;
};

GpLine::GpLine(QObject* AParent) : QObject(AParent)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &GpLine::Tick);
}

GpLine::~GpLine() = default;

void GpLine::SetRate(qint64 ABytesPerSecond)
{
    FRate = qMax(qint64(0), ABytesPerSecond);
}

qint64 GpLine::Taken() const
{
    qint64 taken = FTakenByGone;
    for (const QPointer<GpLineRelay>& relay : FRelays)
        if (relay) taken += relay->Taken();
    return taken;
}

void GpLine::Relay(QTcpSocket* AClient, quint16 APort)
{
    FRelays << new GpLineRelay(AClient, APort, FRate, this);
    if (FTimer.isActive()) return;
    FClock.start();
    FLastTick = 0;
    FTokens = 0;
    FTimer.start(kTick);
}

void GpLine::Tick()
{
    FRelays.removeIf([](const QPointer<GpLineRelay>& ARelay) { return ARelay.isNull(); });
    if (FRelays.isEmpty()) {
        FTimer.stop();
        return;
    }
    // The line's time passes whether the timer comes on time or late.
    const qint64 now = FClock.elapsed();
    const qint64 rate = FRate;
    // A line switched off again lets the connections it still carries go unhindered.
    const double cap = rate > 0 ? qMax(double(rate) * kBurstSeconds, 1024.0) : 1e12;
    FTokens = std::min(FTokens + (rate > 0 ? double(rate) * double(now - FLastTick) / 1000.0 : cap), cap);
    FLastTick = now;

    // Every direction of every connection with bytes waiting gets an even share; what one cannot
    // use goes to the others. Who goes first changes from tick to tick.
    FRelays.append(FRelays.takeFirst());
    struct TFlow
    {
        GpLineRelay* Relay;
        bool Up;
        qint64 Waiting() const { return Up ? Relay->Up() : Relay->Down(); }
    };
    QList<TFlow> flows;
    for (const QPointer<GpLineRelay>& relay : FRelays) {
        relay->Hold(rate);
        // Paid before anything moves: while the line is in debt for them, it carries nothing.
        if (rate > 0) FTokens -= double(relay->Unpaid());
        flows << TFlow{relay.data(), true} << TFlow{relay.data(), false};
    }
    flows.removeIf([](const TFlow& AFlow) { return AFlow.Waiting() <= 0; });
    qint64 budget = qint64(FTokens);
    const qint64 given = budget;
    while (budget > 0 && !flows.isEmpty()) {
        const qint64 share = qMax(qint64(1), budget / flows.size());
        for (const TFlow& flow : flows) {
            const qint64 bytes = std::min({share, flow.Waiting(), budget});
            if (bytes <= 0) continue;
            if (flow.Up)
                flow.Relay->MoveUp(bytes);
            else
                flow.Relay->MoveDown(bytes);
            budget -= bytes;
        }
        flows.removeIf([](const TFlow& AFlow) { return AFlow.Waiting() <= 0; });
    }
    FTokens -= double(given - budget);
}

GpLineListener::GpLineListener(GpLine* ALine, QTcpServer* AInner, QObject* AParent)
    : GpListener(AParent), FLine(ALine), FInner(AInner)
{}

void GpLineListener::UseSmallReceiveBuffer()
{
    const int size = kReceiveBuffer;
    setsockopt(socketDescriptor(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
#ifdef TCP_MAXSEG
    // Small segments too: the client's system sizes its send buffer by the segments the service
    // announces, and a large one takes a whole body at once however slowly the line drains it.
    const int segment = kSegment;
    setsockopt(socketDescriptor(), IPPROTO_TCP, TCP_MAXSEG, reinterpret_cast<const char*>(&segment),
               sizeof segment);
#endif
}

void GpLineListener::incomingConnection(qintptr ASocketDescriptor)
{
    if (FLine->Rate() <= 0) {
        GpListener::incomingConnection(ASocketDescriptor);
        return;
    }
    auto* client = new QTcpSocket;
    if (!client->setSocketDescriptor(ASocketDescriptor)) {
        delete client;
        return;
    }
    FLine->Relay(client, FInner->serverPort());
}
