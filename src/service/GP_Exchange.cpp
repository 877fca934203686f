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
// The longest head of an answer read: far above any service's, far below what would fill memory.
constexpr qint64 kMaxHead = 64 * 1024;
// The longest line of a chunked body's framing (a size with its extensions, a trailer line).
constexpr qint64 kMaxFrameLine = 4096;

// A header value as it can go into a line of its own.
QByteArray HeaderValue(QByteArray AValue)
{
    return AValue.replace('\r', ' ').replace('\n', ' ');
}

// The lines of a head: the first line, then each "name: value" (a line without a colon ends
// nothing and is left out, as a lenient reader does).
QList<QByteArray> HeadLines(const QByteArray& AHead)
{
    QList<QByteArray> lines;
    for (QByteArray line : AHead.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TGPExchange::TGPExchange(const TGPRequest& ARequest, const QUrl& AUrl,
                         const QList<QPair<QByteArray, QByteArray>>& AHeaders, TGPTransportWatch& AWatch)
    : FRequest(ARequest), FWatch(AWatch),
      FHead(RequestHead(ARequest.Method, AUrl, AHeaders, ARequest.Body.size())), FHost(AUrl.host()),
      FTls(AUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
{
    FPort = quint16(AUrl.port(FTls ? 443 : 80));
    FTotal = FHead.size() + ARequest.Body.size();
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
    if (FWatch.Taken(taken) || FWatch.Received(FResponse.BodyBytes, FClock.elapsed())) return false;
    return true;
}

bool TGPExchange::ParseHead()
{
    qsizetype end = FBuffer.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    if (const qsizetype bare = FBuffer.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        skip = 2;
    }
    if (end < 0) {
        if (FBuffer.size() > kMaxHead)
            return Broken(
                QStringLiteral("The answer's head is longer than the %1 bytes allowed").arg(kMaxHead));
        return false;
    }
    const QList<QByteArray> lines = HeadLines(FBuffer.left(end));
    FBuffer.remove(0, end + skip);
    const QList<QByteArray> status = lines.value(0).split(' ');
    bool ok = false;
    const int code = status.value(1).toInt(&ok);
    if (!lines.value(0).startsWith("HTTP/") || !ok || code < 100 || code > 999)
        return Broken(QStringLiteral("The answer is no HTTP answer"));
    // An interim answer ("100 Continue") comes before the real one.
    if (code < 200) return ParseHead();

    FResponse.Status = code;
    FResponse.StatusText = QString::fromLatin1(lines.value(0)).section(QLatin1Char(' '), 2);
    QByteArray contentLength;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-type" && FResponse.ContentType.isEmpty()) FResponse.ContentType = value;
        if (name == "transfer-encoding" && value.toLower().contains("chunked")) chunked = true;
        // A header sent twice is one field of comma-separated values.
        if (name == "content-length") contentLength += (contentLength.isEmpty() ? "" : ",") + value;
    }
    const std::vector<qint64> lengths = TGPHttp::AnnouncedLengths(contentLength);
    if (FWatch.Announced(lengths)) return false;
    if (FRequest.Method == "HEAD" || code == 204 || code == 304) {
        FState = TState::Done;
    } else if (chunked) {
        FState = TState::ChunkSize;
    } else if (!lengths.empty()) {
        FAnnounced = lengths.front();
        for (const qint64 length : lengths)
            if (length != FAnnounced || length < 0)
                return Broken(QStringLiteral("The answer announces no length it can have"));
        FLeft = FAnnounced;
        FState = FLeft > 0 ? TState::Length : TState::Done;
    } else {
        FState = TState::UntilClose;
    }
    return true;
}

bool TGPExchange::ParseBody()
{
    // A line of the chunked framing, without its line end; false while it is not whole.
    const auto frameLine = [this](QByteArray& ALine) {
        const qsizetype end = FBuffer.indexOf('\n');
        if (end < 0) {
            if (FBuffer.size() > kMaxFrameLine) Broken(QStringLiteral("The answer's chunks are broken"));
            return false;
        }
        ALine = FBuffer.left(end);
        if (ALine.endsWith('\r')) ALine.chop(1);
        FBuffer.remove(0, end + 1);
        return true;
    };
    while (FState != TState::Done) {
        QByteArray line;
        switch (FState) {
        case TState::Length:
        case TState::ChunkData: {
            const qint64 size = qMin(FLeft, qint64(FBuffer.size()));
            if (size == 0) return true;
            if (!TakeBody(FBuffer.constData(), size)) return false;
            FBuffer.remove(0, size);
            FLeft -= size;
            if (FLeft == 0) FState = FState == TState::Length ? TState::Done : TState::ChunkEnd;
            break;
        }
        case TState::UntilClose:
            if (!TakeBody(FBuffer.constData(), FBuffer.size())) return false;
            FBuffer.clear();
            return true;
        case TState::ChunkSize: {
            if (!frameLine(line)) return FBroken.isEmpty();
            const QByteArray digits = line.split(';').value(0).trimmed();
            bool ok = false;
            FLeft = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            if (!ok || FLeft < 0) return Broken(QStringLiteral("The answer's chunks are broken"));
            FState = FLeft == 0 ? TState::Trailer : TState::ChunkData;
            break;
        }
        case TState::ChunkEnd:
            if (!frameLine(line)) return FBroken.isEmpty();
            if (!line.isEmpty()) return Broken(QStringLiteral("The answer's chunks are broken"));
            FState = TState::ChunkSize;
            break;
        case TState::Trailer:
            if (!frameLine(line)) return FBroken.isEmpty();
            if (line.isEmpty()) FState = TState::Done;
            break;
        case TState::Head:
        case TState::Done:
            return true;
        }
    }
    return true;
}

bool TGPExchange::Broken(const QString& AReason)
{
    if (FBroken.isEmpty()) FBroken = AReason;
    return false;
}

bool TGPExchange::Read()
{
    if (!FSocket || FWatch.End() != TGPTransportWatch::TEnd::None || !FBroken.isEmpty()) return false;
    const QByteArray piece = FSocket->readAll();
    if (piece.isEmpty()) return FState == TState::Done;
    FReceivedAny += piece.size();
    FBuffer += piece;
    if (FState == TState::Head && !ParseHead()) {
        if (FWatch.End() != TGPTransportWatch::TEnd::None || !FBroken.isEmpty()) Close();
        return false;
    }
    if (FState != TState::Head && !ParseBody()) {
        Close();
        return false;
    }
    return FState == TState::Done;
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
        FConnected = true;
        Feed();
    };
    const auto readyRead = [&] {
        if (Read() || FWatch.End() != TGPTransportWatch::TEnd::None || !FBroken.isEmpty()) loop.quit();
    };
    const auto gone = [&] {
        // What Qt still has of the answer comes first: an answer that ends with the connection
        // is whole now.
        readyRead();
        if (FState == TState::UntilClose && FBroken.isEmpty()) FState = TState::Done;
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
    if (FState != TState::Done && FWatch.End() == TGPTransportWatch::TEnd::None) loop.exec();
    watchdog.stop();
    // The last look at the queue, for what the service may still take.
    LookAtQueue();
    FSocket->disconnect();
    FWatch.Finish(FClock.elapsed());

    if (FWatch.End() != TGPTransportWatch::TEnd::None) {
        Close();
        RaiseWithFate();
    }
    if (!FBroken.isEmpty()) RaiseEnded(FBroken);
    if (FState == TState::Done) {
        Close();
        FResponse.Json = TGPHttp::ParseJson(FResponse.Content);
        return FResponse;
    }
    if (FReceivedAny == 0) {
        // Ended by the service: what the system last said it had not sent may be gone since.
        if (AllHanded()) {
            Close();
            throw EGPAnswerLost(QStringLiteral("The connection ended before the service answered"));
        }
        const QString reason = FSocketError.isEmpty() ? QStringLiteral("The connection ended") : FSocketError;
        Close();
        throw EGPNetworkError(reason, true);
    }
    if (FState == TState::Head)
        RaiseEnded(QStringLiteral("The connection ended in the middle of the answer"));
    if (FAnnounced >= 0)
        RaiseEnded(QStringLiteral("The reply broke off after %1 of %2 bytes")
                       .arg(FResponse.BodyBytes)
                       .arg(FAnnounced));
    RaiseEnded(QStringLiteral("The reply broke off after %1 bytes").arg(FResponse.BodyBytes));
}
