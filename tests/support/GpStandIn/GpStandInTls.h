#pragma once
// The stand-in's TLS: a certificate for 127.0.0.1 and localhost issued by an authority made for
// the tests alone (tls/make-certificates.sh says how), and the ports that speak TLS with it. Only
// a process that trusts that authority (GpStandIn::TrustTestAuthority) accepts the certificate;
// nothing is added to the machine's own store.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <optional>

// The authority that issued the stand-in's certificate.
QList<QSslCertificate> GpTestAuthority();
// The server side of the stand-in's TLS: its certificate and key.
QSslConfiguration GpServerTls();

// A port that takes connections as they come, or, once SetTls is called, speaks TLS on each: the
// handshake runs while the HTTP server already waits for the request, which it reads decrypted.
class GpListener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    void SetTls(const QSslConfiguration& AConfiguration) { FTls = AConfiguration; }
    bool Tls() const { return FTls.has_value(); }

protected:
    void incomingConnection(qintptr ASocketDescriptor) override;

private:
    std::optional<QSslConfiguration> FTls;
};

// What Qt still holds to send on ASocket: over TLS the plain bytes not yet encrypted and the
// encrypted ones not yet taken by the system.
qint64 GpBytesToWrite(const QTcpSocket* ASocket);
