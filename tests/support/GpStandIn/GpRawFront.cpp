#include "GpRawFront.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <future>

#ifdef Q_OS_WIN
#include <winsock2.h>
constexpr int kShutWrite = SD_SEND;
#else
#include <sys/socket.h>
constexpr int kShutWrite = SHUT_WR;
#endif

namespace {

// How much either direction of a relay holds ahead of the side it goes to.
constexpr qint64 kAhead = 16 * 1024;
// What Qt reads ahead of the front from a client, so that a front that stops reading stops the
// client soon after.
constexpr qint64 kClientReadBuffer = 4 * 1024;
// The system's receive buffer of each connection the front takes.
constexpr int kReceiveBuffer = 4 * 1024;
// The longest head the front looks for; a longer one is relayed unread.
constexpr qint64 kMaxHead = 64 * 1024;

const QByteArray kEarlyAnswer = "{\"resource_id\":\"424242\"}";
const QByteArray kInterim = "HTTP/1.1 100 Continue\r\n\r\n";

GpEndpoint EndpointOf(const QByteArray& AHead)
{
    const QList<QByteArray> first = AHead.left(AHead.indexOf("\r\n")).split(' ');
    if (first.size() < 2 || first[0] != "POST") return GpEndpoint::Unknown;
    const QByteArray path = first[1].split('?').value(0);
    if (path == "/upload" || path == "/upload/") return GpEndpoint::Upload;
    const QList<QByteArray> parts = path.split('/');
    // "", "api", "v4", "jobs", "<job>", "galleries"
    if (parts.size() == 6 && parts[1] == "api" && parts[3] == "jobs" && parts[5] == "galleries")
        return GpEndpoint::CreateGallery;
    return GpEndpoint::Unknown;
}

qint64 ContentLengthOf(const QByteArray& AHead)
{
    for (const QByteArray& line : AHead.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return -1;
}

// A response's head and, when the head announces one, its whole body are in ABytes.
bool AnswerWhole(const QByteArray& ABytes)
{
    const qsizetype end = ABytes.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const qint64 length = ContentLengthOf(ABytes.left(end + 2));
    return length >= 0 && ABytes.size() >= end + 4 + length;
}

void ResetConnection(QTcpSocket* ASocket)
{
    const linger reset{1, 0};
    setsockopt(ASocket->socketDescriptor(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
               sizeof reset);
    ASocket->abort();
}

} // namespace

class GpRawFrontServer
{
public:
    mutable QMutex Mutex;
    GpRawBehaviour Behaviour;
    QList<GpRawRequest> Requests;
    int Relayed = 0;

    QThread* Thread = nullptr;
    quint16 ListenPort = 0;
    quint16 UpstreamPort = 0;

    ~GpRawFrontServer() { StopThread(); }
    bool StartThread();
    void StopThread();
};

namespace {

// One connection the front took, on the front's thread.
class GpRawConnection : public QObject
{
public:
    GpRawConnection(QTcpSocket* AClient, GpRawFrontServer* AServer, QObject* AParent)
        : QObject(AParent), FServer(AServer), FClient(AClient)
    {
        FClient->setParent(this);
        FClient->setReadBufferSize(kClientReadBuffer);
        connect(FClient, &QIODevice::readyRead, this, [this] { FromClient(); });
        connect(FClient, &QIODevice::bytesWritten, this, [this](qint64) { ToClient(); });
        connect(FClient, &QAbstractSocket::disconnected, this, [this] { ClientGone(); });
        FTimer.setParent(this);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    }

private:
    // --- What arrives from the client.
    void FromClient()
    {
        // Qt reads on only once the front has taken what it holds.
        while (!FDecided && FClient->bytesAvailable() > 0) {
            FHead += ReadClient(kClientReadBuffer);
            const qsizetype end = FHead.indexOf("\r\n\r\n");
            if (end >= 0)
                Decide(EndpointOf(FHead.left(end + 4)), end + 4);
            else if (FHead.size() > kMaxHead)
                Decide(GpEndpoint::Unknown, FHead.size());
        }
        if (!FDecided) return;
        switch (FMode) {
        case GpRawMode::Relay:
        case GpRawMode::StoreThenTrickle:
            ToUpstream();
            break;
        case GpRawMode::StopReading:
            Take(qMax(qint64(0), FBehaviour.Bytes - Read()));
            break;
        case GpRawMode::EndlessInterim:
        case GpRawMode::Swallow:
            Take(FClient->bytesAvailable());
            break;
        case GpRawMode::Reason:
            Take(FClient->bytesAvailable());
            if (FAnnounced >= 0 && Read() >= FAnnounced && FAnswer.isEmpty()) {
                FAnswer = FBehaviour.StatusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(kEarlyAnswer.size()) + "\r\nConnection: close\r\n\r\n" +
                          kEarlyAnswer;
                Answer(FAnswer);
                FClient->disconnectFromHost();
            }
            break;
        case GpRawMode::EarlyAnswer:
            break;
        }
    }

    // The head is in (or the head is too long to look for): the connection is relayed, or
    // answered in the front's mode.
    void Decide(GpEndpoint AEndpoint, qsizetype AHeadSize)
    {
        FDecided = true;
        {
            QMutexLocker lock(&FServer->Mutex);
            FBehaviour = FServer->Behaviour;
            if (FBehaviour.Mode != GpRawMode::Relay && AEndpoint == FBehaviour.Endpoint) {
                FMode = FBehaviour.Mode;
                FIndex = int(FServer->Requests.size());
                GpRawRequest request;
                request.Endpoint = AEndpoint;
                request.Mode = FMode;
                request.Head = FHead.left(AHeadSize);
                request.Announced = ContentLengthOf(request.Head);
                FServer->Requests << request;
                FAnnounced = request.Announced;
            } else {
                ++FServer->Relayed;
            }
        }
        // What came after the head: the body so far.
        FPending = FHead.mid(AHeadSize);
        FHead.truncate(AHeadSize);
        switch (FMode) {
        case GpRawMode::Relay:
        case GpRawMode::StoreThenTrickle:
            FPending.prepend(FHead);
            ConnectUpstream();
            break;
        case GpRawMode::EarlyAnswer:
            Answer("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(kEarlyAnswer.size()) + "\r\nConnection: close\r\n\r\n" + kEarlyAnswer);
            FClient->flush();
            if (!FBehaviour.Reset) {
                // The answer, then the end of what the front sends; a close would reset the
                // connection over the body it did not read, and could drop the answer with it.
                shutdown(FClient->socketDescriptor(), kShutWrite);
            } else {
                // Once the answer has gone out: a reset drops what the system still holds.
                QTimer::singleShot(20, this, [this] { ResetConnection(FClient); });
            }
            break;
        case GpRawMode::EndlessInterim:
            if (FBehaviour.IntervalMs > 0)
                FTimer.start(FBehaviour.IntervalMs);
            else
                ToClient();
            break;
        default:
            break;
        }
        // The body bytes read with the head count as read.
        const QByteArray early = FPending;
        if (FMode != GpRawMode::Relay && FMode != GpRawMode::StoreThenTrickle) {
            FPending.clear();
            Count(early.size());
        }
    }

    qint64 Read() const { return FRead; }

    // Reads up to AMax body bytes from the client and drops them.
    void Take(qint64 AMax)
    {
        if (AMax <= 0) return;
        Count(ReadClient(AMax).size());
    }

    // Nothing once the client's connection is closed.
    QByteArray ReadClient(qint64 AMax) { return FClient->isOpen() ? FClient->read(AMax) : QByteArray(); }

    void Count(qint64 ABytes)
    {
        FRead += ABytes;
        if (FIndex < 0) return;
        QMutexLocker lock(&FServer->Mutex);
        FServer->Requests[FIndex].BodyRead = FRead;
    }

    void Answer(const QByteArray& ABytes)
    {
        FClient->write(ABytes);
        if (FIndex < 0) return;
        QMutexLocker lock(&FServer->Mutex);
        FServer->Requests[FIndex].AnswerSent += ABytes.size();
    }

    // --- The stand-in's side.
    void ConnectUpstream()
    {
        FUpstream = new QTcpSocket(this);
        FUpstream->setReadBufferSize(kAhead);
        connect(FUpstream, &QAbstractSocket::connected, this, [this] { ToUpstream(); });
        connect(FUpstream, &QIODevice::bytesWritten, this, [this](qint64) { ToUpstream(); });
        connect(FUpstream, &QIODevice::readyRead, this, [this] { FromUpstream(); });
        connect(FUpstream, &QAbstractSocket::disconnected, this, [this] { UpstreamGone(); });
        FUpstream->connectToHost(QHostAddress::LocalHost, FServer->UpstreamPort);
    }

    // The client's bytes on to the stand-in, a little ahead of what it has taken.
    void ToUpstream()
    {
        if (!FUpstream || FUpstream->state() != QAbstractSocket::ConnectedState) return;
        while (FUpstream->bytesToWrite() < kAhead) {
            if (FPending.isEmpty()) FPending = ReadClient(kAhead);
            if (FPending.isEmpty()) break;
            FUpstream->write(FPending);
            FPending.clear();
        }
        if (FClientGone && FPending.isEmpty() && (!FClient->isOpen() || FClient->bytesAvailable() == 0))
            FUpstream->disconnectFromHost();
    }

    void FromUpstream()
    {
        if (FMode == GpRawMode::StoreThenTrickle) {
            FAnswer += FUpstream->readAll();
            if (AnswerWhole(FAnswer) && !FTimer.isActive()) FTimer.start(qMax(1, FBehaviour.IntervalMs));
            return;
        }
        ToClient();
    }

    // The stand-in's bytes on to the client (a relay), or more interim answers.
    void ToClient()
    {
        if (FClientGone) return;
        if (FMode == GpRawMode::Relay && FUpstream) {
            const auto held = [this] { return FUpstream->isOpen() ? FUpstream->bytesAvailable() : 0; };
            while (FClient->bytesToWrite() < kAhead && held() > 0)
                FClient->write(FUpstream->read(kAhead));
            if (FUpstreamGone && held() == 0) FClient->disconnectFromHost();
        } else if (FMode == GpRawMode::EndlessInterim && FBehaviour.IntervalMs <= 0) {
            while (FClient->bytesToWrite() < kAhead)
                Answer(kInterim.repeated(64));
        }
    }

    void Tick()
    {
        if (FClientGone) {
            FTimer.stop();
            return;
        }
        if (FMode == GpRawMode::EndlessInterim) {
            Answer(kInterim);
            return;
        }
        // StoreThenTrickle: the stand-in's answer, a byte at a time.
        if (FTrickled < FAnswer.size()) Answer(FAnswer.mid(FTrickled++, 1));
        if (FTrickled >= FAnswer.size()) {
            FTimer.stop();
            FClient->disconnectFromHost();
        }
    }

    void ClientGone()
    {
        FClientGone = true;
        FTimer.stop();
        if (FUpstream) {
            ToUpstream();
            // What the front held goes on; then the stand-in sees the close.
            if (FPending.isEmpty()) FUpstream->disconnectFromHost();
        }
        if (!FUpstream || FUpstream->state() == QAbstractSocket::UnconnectedState) deleteLater();
    }

    void UpstreamGone()
    {
        FUpstreamGone = true;
        if (FMode == GpRawMode::StoreThenTrickle) {
            // An answer the stand-in ended by closing is whole now.
            if (!FAnswer.isEmpty() && !FTimer.isActive() && FTrickled == 0)
                FTimer.start(qMax(1, FBehaviour.IntervalMs));
        } else {
            ToClient();
        }
        if (FClientGone) deleteLater();
    }

    GpRawFrontServer* FServer;
    QTcpSocket* FClient;
    QTcpSocket* FUpstream = nullptr;
    QTimer FTimer;
    GpRawBehaviour FBehaviour;
    GpRawMode FMode = GpRawMode::Relay;
    int FIndex = -1; // in the server's Requests; -1: relayed
    bool FDecided = false;
    bool FClientGone = false;
    bool FUpstreamGone = false;
    QByteArray FHead;
    QByteArray FPending; // read from the client, not yet written on
    QByteArray FAnswer;  // StoreThenTrickle: the stand-in's answer; Reason: the front's
    qint64 FAnnounced = -1;
    qint64 FRead = 0;
    qsizetype FTrickled = 0;
};

} // namespace

bool GpRawFrontServer::StartThread()
{
    if (Thread) return true;
    auto ready = std::make_shared<std::promise<quint16>>();
    std::future<quint16> port = ready->get_future();
    Thread = QThread::create([this, ready] {
        QTcpServer server;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                new GpRawConnection(socket, this, &server);
        });
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            ready->set_value(0);
            return;
        }
        // A small receive buffer for every connection taken (set before the first, so that the
        // window they announce fits it): what the front has not read stays mostly with the client,
        // unacknowledged, as it would with a service that does not read.
        const int buffer = kReceiveBuffer;
        setsockopt(server.socketDescriptor(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer),
                   sizeof buffer);
        ListenPort = server.serverPort();
        ready->set_value(ListenPort);
        // QThread::quit ends every event loop of the thread, this one included.
        QEventLoop loop;
        loop.exec();
    });
    Thread->setObjectName(QStringLiteral("GpRawFront"));
    Thread->start();
    if (port.get() == 0) {
        Thread->wait();
        delete Thread;
        Thread = nullptr;
        return false;
    }
    return true;
}

void GpRawFrontServer::StopThread()
{
    if (!Thread) return;
    Thread->quit();
    Thread->wait();
    delete Thread;
    Thread = nullptr;
    ListenPort = 0;
}

GpRawFront::GpRawFront() : FServer(std::make_shared<GpRawFrontServer>()) {}

GpRawFront::~GpRawFront()
{
    Stop();
}

bool GpRawFront::Start(const GpStandIn& AStandIn)
{
    if (AStandIn.Port() == 0) return false;
    FServer->UpstreamPort = AStandIn.Port();
    FStandInUrls = {AStandIn.UrlAuth(), AStandIn.UrlApi(), AStandIn.UrlUpload()};
    return FServer->StartThread();
}

void GpRawFront::Stop()
{
    FServer->StopThread();
}

quint16 GpRawFront::Port() const
{
    return FServer->ListenPort;
}

QString GpRawFront::OnThisPort(const QString& AUrl) const
{
    QUrl url(AUrl);
    url.setPort(Port());
    return url.toString();
}

QString GpRawFront::UrlAuth() const
{
    return OnThisPort(FStandInUrls.value(0));
}

QString GpRawFront::UrlApi() const
{
    return OnThisPort(FStandInUrls.value(1));
}

QString GpRawFront::UrlUpload() const
{
    return OnThisPort(FStandInUrls.value(2));
}

void GpRawFront::SetBehaviour(const GpRawBehaviour& ABehaviour)
{
    QMutexLocker lock(&FServer->Mutex);
    FServer->Behaviour = ABehaviour;
}

QList<GpRawRequest> GpRawFront::Requests() const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->Requests;
}

int GpRawFront::Relayed() const
{
    QMutexLocker lock(&FServer->Mutex);
    return FServer->Relayed;
}
