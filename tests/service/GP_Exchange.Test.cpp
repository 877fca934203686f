// A request that goes once, on the connection the client drives itself: the head it sends, the
// answers it reads, and over a slow line what the service acknowledged and what a cut leaves.
#include "GP_Exchange.h"

#include "EventLoop.h"
#include "GP_LineMeter.h"
#include "GpStandIn.h"
#include "GpTestSupport.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace GpTest;

namespace {

// A service that answers every request with the same bytes once it has read the request's head
// and as much body as the head announces, then closes when told to; it keeps what it read.
class TCannedService
{
public:
    TCannedService()
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = FServer.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                Received += socket->readAll();
                const qsizetype end = Received.indexOf("\r\n\r\n");
                if (end < 0 || Answered) return;
                const qsizetype length = Received.indexOf("Content-Length: ");
                const qint64 body =
                    length < 0 ? 0 : Received.mid(length + 16).split('\r').value(0).toLongLong();
                if (Received.size() < end + 4 + body) return;
                Answered = true;
                socket->write(Answer);
                if (CloseAfter) socket->disconnectFromHost();
            });
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

    QByteArray Answer;
    bool CloseAfter = true;
    QByteArray Received;
    bool Answered = false;

private:
    QTcpServer FServer;
};

TGPRequest OnceRequest(const QString& ABaseUrl, const QString& AResource, const QByteArray& ABody)
{
    TGPRequest request;
    request.Method = "POST";
    request.BaseUrl = ABaseUrl;
    request.Resource = AResource;
    request.Body = ABody;
    request.SendOnce = true;
    request.TimeOut = 10000;
    request.MaxReplyBytes = 1000;
    return request;
}

// What a request ends with: its status and content, or its exception's kind and message, with
// "(may take effect)" when the service may still carry it out.
std::string Outcome(const TGPRequest& ARequest, TGPTask* ATask = nullptr)
{
    QNetworkAccessManager manager;
    try {
        const TGPResponse response = TGPTransport::Execute(manager, ARequest, ATask, 5);
        return QStringLiteral("%1 %2")
            .arg(response.Status)
            .arg(QString::fromLatin1(response.Content))
            .toStdString();
    } catch (const EGPNetworkError& E) {
        const QString kind = dynamic_cast<const EGPAnswerLost*>(&E) ? QStringLiteral("answer lost: ")
                             : dynamic_cast<const EGPTimeOut*>(&E)  ? QStringLiteral("time-out: ")
                                                                    : QStringLiteral("network: ");
        return QString(kind + E.Message() +
                       (E.MayTakeEffect() ? QStringLiteral(" (may take effect)") : QString()))
            .toStdString();
    }
}

} // namespace

TEST(GP_Exchange, SendsItsHeadOnceWithItsLengthAndTheConnectionsEnd)
{
    const QUrl url(QStringLiteral("http://example.org:8080/upload/v1?a=1&b=%20"));
    const QByteArray head = TGPExchange::RequestHead("POST", url,
                                                     {{"Authorization", "Bearer abc"},
                                                      {"Content-Type", "multipart/form-data; boundary=x"},
                                                      {"Connection", "keep-alive"},
                                                      {"User-Agent", "Vemitra\r\nX-Injected: 1"}},
                                                     12);
    EXPECT_EQ(head, QByteArray("POST /upload/v1?a=1&b=%20 HTTP/1.1\r\n"
                               "Host: example.org:8080\r\n"
                               "Authorization: Bearer abc\r\n"
                               "Content-Type: multipart/form-data; boundary=x\r\n"
                               "User-Agent: Vemitra  X-Injected: 1\r\n"
                               "Content-Length: 12\r\n"
                               "Connection: close\r\n\r\n"));
    // The scheme's own port is not named; an address without a path asks for "/".
    EXPECT_TRUE(TGPExchange::RequestHead("POST", QUrl(QStringLiteral("https://[::1]")), {}, 0)
                    .startsWith("POST / HTTP/1.1\r\nHost: [::1]\r\nContent-Length: 0\r\n"));
}

TEST(GP_Exchange, ReadsEachFormOfAnswerAndNamesOneThatBrokeOff)
{
    const struct
    {
        const char* Name;
        const char* Answer;
        const char* Outcome;
    } cases[] = {
        {"announced", "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}", "201 {}"},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\nX-T: "
         "1\r\n\r\n",
         "200 abcde"},
        {"ended by the close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nabc", "200 abc"},
        {"after an interim answer",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx", "201 x"},
        {"a redirect is the caller's to judge",
         "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", "302 "},
        {"broken off", "HTTP/1.1 201 Created\r\nContent-Length: 10\r\n\r\nabc",
         "network: The reply broke off after 3 of 10 bytes (may take effect)"},
        {"chunks broken off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
         "network: The reply broke off after 2 bytes (may take effect)"},
        {"no answer at all", "",
         "answer lost: The connection ended before the service answered (may take effect)"},
        {"no HTTP", "SSH-2.0-OpenSSH\r\n\r\n", "network: The answer is no HTTP answer (may take effect)"},
        {"longer than allowed", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n",
         "network: The reply announces 5000 bytes, more than the 1000 allowed (may take effect)"},
        {"longer than allowed, unannounced",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n", // 2000 bytes follow below
         "network: The reply is longer than the 1000 bytes allowed (may take effect)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCannedService service;
        service.Answer = c.Answer;
        if (QByteArray(c.Name).startsWith("longer than allowed, unannounced"))
            service.Answer += QByteArray(2000, 'y');
        const TGPRequest request = OnceRequest(service.Url(), QStringLiteral("/up"), "body bytes");
        EXPECT_EQ(Outcome(request), c.Outcome);
        EXPECT_TRUE(service.Received.endsWith("\r\n\r\nbody bytes"));
    }
}

TEST(GP_Exchange, ASilentServiceEndsAsATimeOutAndMayStillTakeTheRequest)
{
    TCannedService service;
    service.CloseAfter = false;
    TGPRequest request = OnceRequest(service.Url(), QStringLiteral("/up"), "body bytes");
    request.TimeOut = 300;
    EXPECT_THAT(
        Outcome(request),
        testing::MatchesRegex("time-out: The request timed out: nothing came for 3[0-9][0-9] ms \\(may take "
                              "effect\\)"));
    EXPECT_TRUE(service.Answered);
}

namespace {

// Over the stand-in's slow line, over http and https: a body far larger than what the system's
// buffers take at once, sent where the service refuses it (405) once it has read the whole request.
class GP_ExchangeOverALine : public ::testing::TestWithParam<GpScheme>
{
protected:
    void SetUp() override { ASSERT_TRUE(Start(Server, GetParam())); }

    TGPRequest Body(qint64 ABytes) const
    {
        TGPRequest request =
            OnceRequest(Server.UrlApi(), QStringLiteral("/v4/jobs"), QByteArray(int(ABytes), 'b'));
        request.MinBytesPerSecond = 0;
        return request;
    }

    // Whether the service read a request of that body size.
    bool Arrived(qint64 ABytes) const
    {
        for (const GpStandInRequest& request : Server.Requests())
            if (request.Body.size() == ABytes) return true;
        return false;
    }

    GpStandIn Server;
};

INSTANTIATE_TEST_SUITE_P(Schemes, GP_ExchangeOverALine, ::testing::ValuesIn(kSchemes), SchemeName);

} // namespace

// The body waits in the system's queue far longer than the time-out: what moves is what the
// service acknowledges, so the request is not taken for silent.
TEST_P(GP_ExchangeOverALine, ABodyOnItsWayIsNoSilence)
{
    Server.SetLineRate(64 * 1024);
    TGPRequest request = Body(160 * 1024);
    request.TimeOut = 500;
    QElapsedTimer watch;
    watch.start();
    EXPECT_EQ(Outcome(request).substr(0, 4), "405 ");
    EXPECT_GE(watch.elapsed(), 2000);
    EXPECT_TRUE(Arrived(160 * 1024));
}

// What the exchange counts as acknowledged the service's side has taken, at every moment: over
// https too, where Qt says it wrote a piece once it has encrypted it, before the system has it.
TEST_P(GP_ExchangeOverALine, WhatItCountsAsAcknowledgedTheServiceHasTaken)
{
    constexpr qint64 kBody = 256 * 1024;
    Server.SetLineRate(64 * 1024);
    TGPRequest request = Body(kBody);
    request.LineMeter = std::make_shared<TGPLineMeter>();
    qint64 ahead = 0; // the most the count ran ahead of what the service's side had taken
    int looks = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The body's part of the count (once the request is whole, its answer counts as well).
        const qint64 counted = qMin(request.LineMeter->Read(request.LineMeter->Now()).Bytes, kBody);
        ahead = qMax(ahead, counted - Server.LineTaken());
        ++looks;
    });
    look.start(2);
    EXPECT_EQ(Outcome(request).substr(0, 4), "405 ");
    EXPECT_GT(looks, 100);
    EXPECT_LE(ahead, 0);
    EXPECT_TRUE(Arrived(kBody));
}

// A cut connection drops what the system still holds: the service never gets the body, also once
// the line could have carried all of it. One whose whole body had left may still arrive.
TEST_P(GP_ExchangeOverALine, ACutBodyNeverArrivesLaterUnlessItHadLeftWhole)
{
    Server.SetLineRate(32 * 1024);
    TGPTask task;
    QTimer::singleShot(700, [&task] { task.CancelRequested = true; });
    EXPECT_EQ(Outcome(Body(96 * 1024), &task), "network: The request was cancelled");
    Settle(4000);
    EXPECT_FALSE(Arrived(96 * 1024));

    // A small body leaves at once; the service holds back its answer.
    Server.SetDelay(GpEndpoint::Jobs, 20000);
    TGPTask small;
    QTimer::singleShot(700, [&small] { small.CancelRequested = true; });
    EXPECT_EQ(Outcome(Body(1000), &small), "network: The request was cancelled (may take effect)");
    EXPECT_TRUE(WaitUntil([&] { return Arrived(1000); }));
}
