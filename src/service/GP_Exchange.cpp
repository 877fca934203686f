#include "GP_Exchange.h"

#include "Sys.TcpSendQueue.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace {

// How much of the request Qt holds at a time: the rest stays in the request until the system
// takes what Qt holds, so that what the system took is known to within this.
constexpr qint64 kPiece = 64 * 1024;
// How often the exchange looks at the send queue while it waits (ms).
constexpr int kQueueLook = 10;

// A header value as it can go into a line of its own.
QByteArray HeaderValue(QByteArray AValue)
{
    return AValue.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

TGPExchange::TGPExchange(const TGPRequest& ARequest, const QUrl& AUrl,
                         const QList<QPair<QByteArray, QByteArray>>& AHeaders, TGPTransportWatch& AWatch)
    : FRequest(ARequest), FWatch(AWatch),
      FHead(RequestHead(ARequest.Method, AUrl, AHeaders, ARequest.Body.size())), FHost(AUrl.host()),
      FTls(AUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0),
      FReader(ARequest.Method == "HEAD")
{
    FPort = quint16(AUrl.port(FTls ? 443 : 80));
    FTotal = FHead.size() + ARequest.Body.size();
    FWatch.Sending(FTotal);
    FReader.OnAnnounced = [this](const std::vector<qint64>& ALengths) { return !FWatch.Announced(ALengths); };
    FReader.OnBody = [this](const char* AData, qint64 ASize) { return TakeBody(AData, ASize); };
}

TGPExchange::~TGPExchange()
{
    Close();
}

QByteArray TGPExchange::RequestHead(const QByteArray& AMethod, const QUrl& AUrl,
                                    const QList<QPair<QByteArray, QByteArray>>& AHeaders, qint64 ABodySize)
{
    QByteArray target = AUrl.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (AUrl.hasQuery()) target += '?' + AUrl.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = AUrl.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    const bool tls = AUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (AUrl.port() >= 0 && AUrl.port() != (tls ? 443 : 80)) host += ':' + QByteArray::number(AUrl.port());

    QByteArray head = AMethod + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : AHeaders) {
        const QByteArray lower = name.toLower();
        // The exchange states these itself.
        if (lower == "host" || lower == "content-length" || lower == "connection") continue;
        head += name + ": " + HeaderValue(value) + "\r\n";
    }
    if (ABodySize > 0 || AMethod != "GET")
        head += "Content-Length: " + QByteArray::number(ABodySize) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

qint64 TGPExchange::HeldByQt() const
{
    if (!FSocket) return 0;
    qint64 held = FSocket->bytesToWrite();
#if QT_CONFIG(ssl)
    if (FTls) held += static_cast<QSslSocket*>(FSocket.get())->encryptedBytesToWrite();
#endif
    return held;
}

void TGPExchange::Feed()
{
    if (!FConnected || !FSocket) return;
    while (FWritten < FTotal && HeldByQt() < kPiece) {
        const QByteArray& source = FWritten < FHead.size() ? FHead : FRequest.Body;
        const qint64 offset = FWritten < FHead.size() ? FWritten : FWritten - FHead.size();
        const qint64 size = qMin(kPiece, source.size() - offset);
        const qint64 written = FSocket->write(source.constData() + offset, size);
        if (written <= 0) break;
        FWritten += written;
    }
    // Over TLS Qt tells that it wrote a piece once the piece is encrypted, before the encrypted
    // bytes reach its socket's buffer: at that moment neither Qt's buffers nor the system's queue
    // show them, and they would count as acknowledged. The queue is looked at from the event loop
    // instead (the watchdog), where every byte Qt has not handed over is in its buffers.
    if (!FTls) LookAtQueue();
}

void TGPExchange::LookAtQueue()
{
    // Once the connection is gone, what the queue held is what the exchange last saw.
    if (!FConnected || !FSocket || FSocket->socketDescriptor() < 0) return;
    FHanded = qMax(FHanded, FWritten - HeldByQt());
    const TTcpSendQueue queue = ReadTcpSendQueue(FSocket->socketDescriptor(), FHanded);
    // Where the system does not tell, what it took counts as sent, as Qt counts it.
    FUnacknowledged = queue.Known() ? qMin(queue.Unacknowledged, FHanded) : 0;
    FNotSent = queue.NotSent;
    FWatch.Queued(FUnacknowledged);
    if (FWatch.Sent(FHanded - FUnacknowledged, FClock.elapsed())) Close();
}

bool TGPExchange::TakeBody(const char* AData, qint64 ASize)
{
    if (ASize <= 0) return true;
    const qint64 taken = qMin(ASize, FWatch.Room());
    FResponse.Content.append(AData, taken);
    FResponse.BodyBytes += taken;
    return !FWatch.Taken(taken);
}

bool TGPExchange::Read()
{
    if (!FSocket || FWatch.End() != TGPTransportWatch::TEnd::None) return false;
    if (FReader.State() != TGPAnswerReader::TState::NeedMore)
        return FReader.State() == TGPAnswerReader::TState::Whole;
    // A socket that Qt closed after a failed write has nothing left to read.
    const QByteArray piece = FSocket->isOpen() ? FSocket->readAll() : QByteArray();
    if (piece.isEmpty()) return false;
    FReceivedAny += piece.size();
    // What the service acknowledged of the request came with its answer, or before it. Every byte
    // of the answer moves, its head's too: a service that trickles its head is no silent one,
    // and the watch's floor judges it.
    LookAtQueue();
    if (FWatch.Arrived(FReceivedAny, FClock.elapsed()) || FWatch.End() != TGPTransportWatch::TEnd::None)
        return false;
    switch (FReader.Feed(piece)) {
    case TGPAnswerReader::TState::NeedMore:
        return false;
    case TGPAnswerReader::TState::Whole:
        Answered();
        return true;
    case TGPAnswerReader::TState::Broken:
    case TGPAnswerReader::TState::Stopped:
        break;
    }
    Close();
    return false;
}

void TGPExchange::Answered()
{
    FEarly = TGPHttp::IsSuccess(FReader.Head().Status) && !Acknowledged();
}

void TGPExchange::Close()
{
    if (!FSocket) return;
    // Whatever the system still holds of the request goes nowhere: a connection the client ends
    // is broken off, never finished later from its queue.
    if (FSocket->socketDescriptor() >= 0) ResetOnClose(FSocket->socketDescriptor());
    FSocket->disconnect();
    FSocket->abort();
    FConnected = false;
}

bool TGPExchange::AllHanded() const
{
    // FHanded reaches the total only at a look that found Qt holding nothing, over TLS nothing
    // encrypted either: the system then has the request's last byte as it goes on the line.
    return FWritten == FTotal && FHanded == FTotal;
}

bool TGPExchange::LeftWhole() const
{
    return AllHanded() && FNotSent <= 0;
}

bool TGPExchange::Acknowledged() const
{
    return AllHanded() && FUnacknowledged == 0;
}

void TGPExchange::RaiseEnded(const QString& AReason)
{
    Close();
    EGPNetworkError error(AReason);
    if (LeftWhole()) error.SetMayTakeEffect(FUnacknowledged);
    throw error;
}

void TGPExchange::RaiseWithFate()
{
    try {
        FWatch.Raise();
    } catch (EGPNetworkError& E) {
        // Cut after the whole request had left the program: it may still arrive whole.
        if (LeftWhole()) E.SetMayTakeEffect(FUnacknowledged);
        throw;
    }
    // Only called once the watch has ended the request.
    throw EGPNetworkError(QStringLiteral("The request was cancelled"));
}

TGPResponse TGPExchange::Run(const std::function<bool()>& ACancelled, int ACancelPoll)
{
    QEventLoop loop;
#if QT_CONFIG(ssl)
    if (FTls) {
        if (!QSslSocket::supportsSsl())
            throw EGPNetworkError(QStringLiteral("This system cannot make secure connections"), true);
        FSocket = std::make_unique<QSslSocket>();
    }
#else
    if (FTls) throw EGPNetworkError(QStringLiteral("This program cannot make secure connections"), true);
#endif
    if (!FSocket) FSocket = std::make_unique<QTcpSocket>();
    FSocket->setReadBufferSize(1024 * 1024);
    FClock.start();

    const auto connected = [&] {
        FConnected = FReached = true;
        Feed();
    };
    const auto readyRead = [&] {
        if (Read() || FWatch.End() != TGPTransportWatch::TEnd::None ||
            FReader.State() != TGPAnswerReader::TState::NeedMore)
            loop.quit();
    };
    const auto gone = [&] {
        // What Qt still has of the answer comes first: an answer that ends with the connection
        // is whole now.
        readyRead();
        if (FReader.State() == TGPAnswerReader::TState::NeedMore &&
            FReader.End() == TGPAnswerReader::TState::Whole)
            Answered();
        loop.quit();
    };
    QObject::connect(FSocket.get(), &QAbstractSocket::bytesWritten, &loop, [this](qint64) { Feed(); });
#if QT_CONFIG(ssl)
    if (FTls) {
        auto* tls = static_cast<QSslSocket*>(FSocket.get());
        QObject::connect(tls, &QSslSocket::encrypted, &loop, connected);
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, &loop, [this](qint64) { Feed(); });
        tls->connectToHostEncrypted(FHost, FPort);
    }
#endif
    if (!FTls) {
        QObject::connect(FSocket.get(), &QAbstractSocket::connected, &loop, connected);
        FSocket->connectToHost(FHost, FPort);
    }
    QObject::connect(FSocket.get(), &QIODevice::readyRead, &loop, readyRead);
    QObject::connect(FSocket.get(), &QAbstractSocket::disconnected, &loop, gone);
    // When a write fails on a connection the service reset, Qt closes the socket before anything
    // can read what the system had received: an answer that came just before the reset is gone,
    // and the request ends as one whose connection the service ended.
    QObject::connect(FSocket.get(), &QAbstractSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError) {
                         FSocketError = FSocket->errorString();
                         gone();
                     });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        LookAtQueue();
        if (FWatch.Look(FClock.elapsed(), ACancelled())) Close();
        if (FWatch.End() != TGPTransportWatch::TEnd::None) loop.quit();
    });
    watchdog.start(qMin(kQueueLook, FWatch.Interval(ACancelPoll)));
    if (FWatch.End() == TGPTransportWatch::TEnd::None) loop.exec();
    watchdog.stop();
    // The last look at the queue, for what the service may still take.
    LookAtQueue();
    FSocket->disconnect();
    FWatch.Finish(FClock.elapsed());

    if (FWatch.End() != TGPTransportWatch::TEnd::None) {
        Close();
        RaiseWithFate();
    }
    if (FReader.State() == TGPAnswerReader::TState::Broken) RaiseEnded(FReader.Reason());
    if (FReader.State() == TGPAnswerReader::TState::Whole) {
        Close();
        // The rest of the request never arrives: the connection was broken off.
        if (FEarly)
            throw EGPAnsweredEarly(QStringLiteral("The service answered before it had the whole request"));
        TGPResponse response = FReader.Head();
        response.Content = std::move(FResponse.Content);
        response.BodyBytes = FResponse.BodyBytes;
        response.Json = TGPHttp::ParseJson(response.Content);
        return response;
    }
    if (FReceivedAny == 0) {
        Close();
        // Ended by the service: what the system last said it had not sent may be gone since.
        if (AllHanded())
            throw EGPAnswerLost(QStringLiteral("The connection ended before the service answered"));
        // The socket's own words for a connection broken off say nothing the user can act on.
        if (FReached)
            throw EGPConnectionEnded(
                QStringLiteral("The service ended the connection before it had the whole request"));
        throw EGPNetworkError(FSocketError.isEmpty() ? QStringLiteral("The connection ended") : FSocketError,
                              true);
    }
    if (FReader.InHead()) RaiseEnded(QStringLiteral("The connection ended in the middle of the answer"));
    if (FReader.Announced() >= 0)
        RaiseEnded(QStringLiteral("The reply broke off after %1 of %2 bytes")
                       .arg(FResponse.BodyBytes)
                       .arg(FReader.Announced()));
    RaiseEnded(QStringLiteral("The reply broke off after %1 bytes").arg(FResponse.BodyBytes));
}
