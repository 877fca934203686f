/*
 * Loads the tests' authority, the server certificate and its EC key from Qt resources, and lets a
 * port either accept plain sockets or wrap each accepted descriptor in a TLS socket. That socket
 * starts its server handshake and is queued as pending at once. GpBytesToWrite adds a TLS socket's
 * encrypted backlog to its plain one.
 */
#include "GpStandInTls.h"

#include <QFile>
#include <QSslKey>
#include <QSslSocket>

namespace {

QByteArray Resource(const QString& AName)
{
    QFile file(QStringLiteral(":/gpstandin/tls/") + AName);
    // A resource that cannot be opened gives empty data, so the lists and key built from it come
    // out empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QList<QSslCertificate> GpTestAuthority()
{
    return QSslCertificate::fromData(Resource(QStringLiteral("ca.pem")), QSsl::Pem);
}

QSslConfiguration GpServerTls()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(
        QSslCertificate::fromData(Resource(QStringLiteral("server.pem")), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(Resource(QStringLiteral("server.key")), QSsl::Ec, QSsl::Pem));
    // The clients bring no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void GpListener::incomingConnection(qintptr ASocketDescriptor)
{
    if (!FTls) {
        QTcpServer::incomingConnection(ASocketDescriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(ASocketDescriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(*FTls);
    socket->startServerEncryption();
    // The socket is queued while its handshake still runs; the server reads decrypted bytes once
    // it is done.
    addPendingConnection(socket);
}

qint64 GpBytesToWrite(const QTcpSocket* ASocket)
{
    qint64 held = ASocket->bytesToWrite();
    if (const auto* tls = qobject_cast<const QSslSocket*>(ASocket)) held += tls->encryptedBytesToWrite();
    return held;
}
