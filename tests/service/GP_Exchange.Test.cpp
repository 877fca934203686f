// A request that goes once, on the connection the client drives itself: the head it sends, the
// answers it reads, and over a slow line what the service acknowledged and what a cut leaves.
#include "GP_Exchange.h"

#include "GP_AnswerReader.h"

#include "EventLoop.h"
#include "GP_LineMeter.h"
#include "GpStandIn.h"
#include "GpTestSupport.h"
#include "Sys.TcpSendQueue.h"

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

enum class TEnding : uint8_t { Close, Reset, Stay };

// How a canned service answers: with Answer once it has read the request's head and BodyRead
// bytes of its body (-1: all the head announces), AnswerAfter ms later; then it ends the
// connection as Ending says, EndAfter ms after the answer, unless it sends Repeat after the answer
// again and again until the client ends the connection, every RepeatEvery ms or whenever the last
// one has left (0).
struct TCannedAnswer
{
    TCannedAnswer(QByteArray AAnswer = {}, QByteArray ARepeat = {}, int ARepeatEvery = 0,
                  qint64 ABodyRead = -1, int AAnswerAfter = 0, TEnding AEnding = TEnding::Close,
                  int AEndAfter = 0)
        : Answer(std::move(AAnswer)), Repeat(std::move(ARepeat)), RepeatEvery(ARepeatEvery),
          BodyRead(ABodyRead), AnswerAfter(AAnswerAfter), Ending(AEnding), EndAfter(AEndAfter)
    {}

    QByteArray Answer;
    QByteArray Repeat;
    int RepeatEvery;
    qint64 BodyRead;
    int AnswerAfter;
    TEnding Ending;
    int EndAfter;
};

// A service that answers every request as its script says and keeps what it read. Once it has
// answered it reads nothing more, and its buffers are small, so that the rest of a large body
// stays with the client, as at a service that stopped reading.
class TCannedService
{
public:
    explicit TCannedService(TCannedAnswer AScript = {}) : Script(std::move(AScript))
    {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = FServer.nextPendingConnection();
            socket->setReadBufferSize(kBuffer);
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kBuffer);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

    TCannedAnswer Script;
    QByteArray Received;
    bool Answered = false;

private:
    static constexpr qint64 kBuffer = 64 * 1024;

    void Read(QTcpSocket* ASocket)
    {
        if (Answered) return;
        Received += ASocket->readAll();
        if (FHeadEnd < 0) {
            const qsizetype end = Received.indexOf("\r\n\r\n");
            if (end < 0) return;
            FHeadEnd = end + 4;
            const qsizetype length = Received.indexOf("Content-Length: ");
            FBody = length < 0 ? 0 : Received.mid(length + 16).split('\r').value(0).toLongLong();
        }
        if (Received.size() < FHeadEnd + (Script.BodyRead < 0 ? FBody : Script.BodyRead)) return;
        Answered = true;
        if (Script.AnswerAfter > 0)
            return QTimer::singleShot(Script.AnswerAfter, ASocket, [this, ASocket] { Send(ASocket); });
        Send(ASocket);
    }

    void Send(QTcpSocket* ASocket)
    {
        ASocket->write(Script.Answer);
        if (!Script.Repeat.isEmpty()) return RepeatUntilEnded(ASocket);
        if (Script.EndAfter > 0)
            return QTimer::singleShot(Script.EndAfter, ASocket, [this, ASocket] { End(ASocket); });
        End(ASocket);
    }

    void End(QTcpSocket* ASocket) const
    {
        if (Script.Ending == TEnding::Close) ASocket->disconnectFromHost();
        if (Script.Ending == TEnding::Reset) {
            ASocket->flush();
            ResetOnClose(ASocket->socketDescriptor());
            ASocket->abort();
        }
    }

    void RepeatUntilEnded(QTcpSocket* ASocket)
    {
        const auto again = [this, ASocket] {
            if (ASocket->state() == QAbstractSocket::ConnectedState && ASocket->bytesToWrite() == 0)
                ASocket->write(Script.Repeat);
        };
        if (Script.RepeatEvery > 0) {
            auto* timer = new QTimer(ASocket);
            QObject::connect(timer, &QTimer::timeout, ASocket, again);
            timer->start(Script.RepeatEvery);
        } else {
            QObject::connect(ASocket, &QTcpSocket::bytesWritten, ASocket, again);
        }
        again();
    }

    QTcpServer FServer;
    qsizetype FHeadEnd = -1;
    qint64 FBody = 0;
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
// "(may take effect)" when the service may still carry it out and "(unreachable)" when it was not
// reached.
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
        const QString kind = dynamic_cast<const EGPAnswerLost*>(&E)      ? QStringLiteral("answer lost: ")
                             : dynamic_cast<const EGPTimeOut*>(&E)       ? QStringLiteral("time-out: ")
                             : dynamic_cast<const EGPAnsweredEarly*>(&E) ? QStringLiteral("answered early: ")
                             : dynamic_cast<const EGPConnectionEnded*>(&E)
                                 ? QStringLiteral("connection ended: ")
                                 : QStringLiteral("network: ");
        return QString(kind + E.Message() +
                       (E.MayTakeEffect() ? QStringLiteral(" (may take effect)") : QString()) +
                       (E.Unreachable() ? QStringLiteral(" (unreachable)") : QString()))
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
        TCannedAnswer script{c.Answer};
        if (QByteArray(c.Name).startsWith("longer than allowed, unannounced"))
            script.Answer += QByteArray(2000, 'y');
        TCannedService service(script);
        const TGPRequest request = OnceRequest(service.Url(), QStringLiteral("/up"), "body bytes");
        EXPECT_EQ(Outcome(request), c.Outcome);
        EXPECT_TRUE(service.Received.endsWith("\r\n\r\nbody bytes"));
    }
}

// What the service sends is untrusted: an answer whose heads or framing go on without end or past
// their bounds, also when a line's end comes in the same read, or that states two lengths, ends the
// request with its reason, long before the time-out would.
TEST(GP_Exchange, AnAnswerPastItsBoundsEndsInBoundedTimeWithItsReason)
{
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray longInterim = "HTTP/1.1 102 Processing\r\nX-Wait: " + QByteArray(2000, 'w') + "\r\n\r\n";
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string headTooLong =
        "network: The answer's head is longer than the 65536 bytes allowed (may take effect)";
    const std::string chunksBroken = "network: The answer's chunks are broken (may take effect)";
    const std::string twoLengths = "network: The answer announces no length it can have (may take effect)";
    const struct
    {
        const char* Name;
        TCannedAnswer Service;
        std::string Outcome;
    } cases[] = {
        {"interim answers without end, fast", {{}, interim.repeated(40000)}, headTooLong},
        {"interim answers without end, trickled", {{}, longInterim, 5}, headTooLong},
        {"interim answers past the bound together",
         {longInterim.repeated(40) + "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}"},
         headTooLong},
        {"interim answers within the bound",
         {interim.repeated(100) + "HTTP/1.1 201 Created\r\n\r\n{}"},
         "201 {}"},
        {"a head past the bound, with its end",
         {"HTTP/1.1 201 Created\r\nX-Long: " + QByteArray(100000, 'h') + "\r\nContent-Length: 2\r\n\r\n{}"},
         headTooLong},
        {"a long head within the bound",
         {"HTTP/1.1 201 Created\r\nX-Long: " + QByteArray(60000, 'h') + "\r\nContent-Length: 2\r\n\r\n{}"},
         "201 {}"},
        {"a chunk size line past the bound, with its end",
         {chunked + "1;x=" + QByteArray(10000, 'x') + "\r\nz\r\n0\r\n\r\n"},
         chunksBroken},
        {"a trailer line past the bound, with its end",
         {chunked + "1\r\nz\r\n0\r\nX-T: " + QByteArray(10000, 't') + "\r\n\r\n"},
         chunksBroken},
        {"two lengths in two fields",
         {"HTTP/1.1 201 Created\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}x"},
         twoLengths},
        {"two lengths in one field", {"HTTP/1.1 201 Created\r\nContent-Length: 2, 3\r\n\r\n{}x"}, twoLengths},
        {"one length stated twice", {"HTTP/1.1 201 Created\r\nContent-Length: 2, 2\r\n\r\n{}x"}, "201 {}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCannedService service(c.Service);
        const TGPRequest request = OnceRequest(service.Url(), QStringLiteral("/up"), "body bytes");
        QElapsedTimer watch;
        watch.start();
        EXPECT_EQ(Outcome(request), c.Outcome);
        EXPECT_LT(watch.elapsed(), request.TimeOut / 2);
    }
}

// An answer is a receipt only for a request the service had whole: a success that comes while
// part of the body is still on the client's side is none, whether it is whole at once or ends
// with the connection, and whether that part is still in the program or already in the system's
// queue; the body never follows, as the connection is broken off. A success after the whole body
// is the receipt, also one that ends with the connection, and a refusal is the service's answer
// whenever it comes.
//
// The service ends the connection a moment after its answer, as an answer reaches a client over a
// network before the end does: a reset that comes with the answer may make the client's system
// drop the answer before the client read it (when a write fails first), and the request then ends
// as a connection the service ended.
TEST(GP_Exchange, ASuccessBeforeTheServiceHadTheWholeRequestIsNoReceipt)
{
    const QByteArray created = "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}";
    const QByteArray untilClose = "HTTP/1.1 201 Created\r\n\r\n{}";
    const std::string early = "answered early: The service answered before it had the whole request";
    // Far more than the system's buffers on both sides take; and less than the client's system
    // takes into its send queue, but more than the service's small buffers do: answered a moment
    // after the head, when the client's system holds the whole body.
    constexpr int kLarge = 16 * 1024 * 1024;
    constexpr int kQueued = 300 * 1024;
    // Each ends the connection a moment after its answer.
    const auto script = [](const QByteArray& AAnswer, qint64 ABodyRead, int AAnswerAfter, TEnding AEnding) {
        return TCannedAnswer{AAnswer, {}, 0, ABodyRead, AAnswerAfter, AEnding, 50};
    };
    const struct
    {
        const char* Name;
        TCannedAnswer Service;
        int Body;
        std::string Outcome;
    } cases[] = {
        {"a success after the head, ended by the close", script(untilClose, 0, 0, TEnding::Close), kLarge,
         early},
        {"a success after the head, ended by a reset", script(untilClose, 0, 0, TEnding::Reset), kLarge,
         early},
        {"a success with its length after the head", script(created, 0, 0, TEnding::Stay), kLarge, early},
        {"a success after part of the body", script(created, 1024 * 1024, 0, TEnding::Stay), kLarge, early},
        {"a success while the body waits in the system's queue", script(created, 0, 300, TEnding::Stay),
         kQueued, early},
        {"a success after the whole body", script(created, -1, 0, TEnding::Close), kLarge, "201 {}"},
        {"a success after the whole body, ended by the close", script(untilClose, -1, 0, TEnding::Close),
         kLarge, "201 {}"},
        {"a refusal after the head",
         script("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 2\r\n\r\n{}", 0, 0, TEnding::Close),
         kLarge, "413 {}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCannedService service(c.Service);
        EXPECT_EQ(Outcome(OnceRequest(service.Url(), QStringLiteral("/up"), QByteArray(c.Body, 'b'))),
                  c.Outcome);
    }
}

// A service that was reached and ends the connection in the middle of the body, with a close or a
// reset, is named as such, never by the socket's own text; one that cannot be reached stays
// unreachable.
TEST(GP_Exchange, AConnectionTheServiceEndsBeforeItHadTheRequestIsNamedAsSuch)
{
    const std::string ended =
        "connection ended: The service ended the connection before it had the whole request";
    const QByteArray body(16 * 1024 * 1024, 'b');
    for (const TEnding ending : {TEnding::Close, TEnding::Reset}) {
        SCOPED_TRACE(int(ending));
        TCannedService service({{}, {}, 0, 1024 * 1024, 0, ending});
        EXPECT_EQ(Outcome(OnceRequest(service.Url(), QStringLiteral("/up"), body)), ended);
        EXPECT_TRUE(service.Answered);
    }

    // Nothing listens on a port that was just given up.
    QString closed;
    {
        TCannedService gone;
        closed = gone.Url();
    }
    EXPECT_THAT(Outcome(OnceRequest(closed, QStringLiteral("/up"), body)),
                testing::MatchesRegex("network: .+ \\(unreachable\\)"));
}

// A reason phrase is shown as a line of its own: both transports take it as text on one line of
// at most 200 characters.
TEST(GP_Exchange, AReasonPhraseIsOneShortLineOnBothTransports)
{
    const QString longPhrase = QStringLiteral("Bad<BR>").repeated(6000); // 42,000 characters
    const struct
    {
        QString Phrase;
        QString Shown;
    } phrases[] = {
        {QStringLiteral("Created"), QStringLiteral("Created")},
        {QStringLiteral(" Not  Found\r\n"), QStringLiteral("Not  Found")},
        {QStringLiteral("a\r\nb\tc") + QChar(1) + QStringLiteral("d") + QChar(0x7F) + QChar(0x85) +
             QStringLiteral("e") + QChar(0x2028) + QStringLiteral("f"),
         QStringLiteral("a  b c d  e f")},
        {longPhrase, longPhrase.left(197) + QStringLiteral("...")},
        {QString(196, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QString(10, QLatin1Char('y')),
         QString(196, QLatin1Char('x')) + QStringLiteral("...")},
    };
    for (const auto& p : phrases)
        EXPECT_EQ(TGPHttp::ReasonPhrase(p.Phrase), p.Shown) << p.Phrase.left(40).toStdString();

    // Over the wire, with a control character in the middle of a phrase of 42,000 bytes.
    QByteArray phrase = longPhrase.toLatin1();
    phrase[1000] = '\x01';
    for (const bool once : {true, false}) {
        SCOPED_TRACE(once ? "the exchange" : "Qt's transport");
        TCannedService service({"HTTP/1.1 400 " + phrase + "\r\nContent-Length: 2\r\n\r\n{}"});
        TGPRequest request = OnceRequest(service.Url(), QStringLiteral("/up"), "body bytes");
        request.SendOnce = once;
        QNetworkAccessManager manager;
        const TGPResponse response = TGPTransport::Execute(manager, request, nullptr, 5);
        EXPECT_EQ(response.Status, 400);
        EXPECT_EQ(response.StatusText, longPhrase.left(197) + QStringLiteral("..."));
    }
}

namespace {

// What the answer reader makes of AAnswer cut into reads at ACuts (ascending offsets), with a head
// bound of 64 bytes, a frame line bound of 16 and a body limit of 100 bytes: the state, the status,
// reason phrase and body, or the reason it is broken.
std::string ReadAnswer(const QByteArray& AAnswer, const QList<qsizetype>& ACuts)
{
    TGPAnswerReader reader(false, 64, 16);
    QByteArray body;
    bool stopped = false;
    reader.OnBody = [&](const char* AData, qint64 ASize) {
        EXPECT_FALSE(stopped) << "body after the reader was told to stop";
        body.append(AData, qMin(ASize, 101 - body.size()));
        stopped = body.size() > 100;
        return !stopped;
    };
    qsizetype from = 0;
    for (const qsizetype cut : ACuts + QList<qsizetype>{AAnswer.size()}) {
        reader.Feed(AAnswer.mid(from, cut - from));
        from = cut;
    }
    switch (reader.End()) {
    case TGPAnswerReader::TState::NeedMore:
        return "need more after " + std::to_string(body.size());
    case TGPAnswerReader::TState::Whole:
        return QStringLiteral("%1 %2: %3")
            .arg(reader.Head().Status)
            .arg(reader.Head().StatusText, QString::fromLatin1(body))
            .toStdString();
    case TGPAnswerReader::TState::Broken:
        return "broken: " + reader.Reason().toStdString();
    case TGPAnswerReader::TState::Stopped:
        return "stopped after " + std::to_string(body.size());
    }
    return {};
}

} // namespace

// The reader alone: an answer reads the same in one read, byte by byte and cut anywhere in two,
// its bounds included, which hold whether a line's end comes in the same read or a later one.
TEST(GP_AnswerReader, ReadsAnAnswerTheSameWhereverItIsCut)
{
    // A head of ABytes bytes, its end included.
    const auto head = [](int ABytes) -> QByteArray {
        const QByteArray start = "HTTP/1.1 201 Created\r\nX: ";
        return start + QByteArray(ABytes - start.size() - 4, 'h') + "\r\n\r\n";
    };
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct
    {
        const char* Name;
        QByteArray Answer;
        std::string Outcome;
    } cases[] = {
        {"announced", "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}", "201 Created: {}"},
        {"ended by the connection, after an interim answer",
         "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\r\n\r\nabc", "200 OK: abc"},
        {"chunked", chunked + "3;x\r\nabc\n1\r\nd\r\n0\r\nT: 1\r\n\r\n", "200 OK: abcd"},
        {"no answer to a request without a body", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n",
         "204 No Content: "},
        {"a head as long as the bound", head(64), "201 Created: "},
        {"a head past the bound", head(65) + "more",
         "broken: The answer's head is longer than the 64 bytes allowed"},
        {"heads past the bound together", "HTTP/1.1 100 Continue\r\n\r\n" + head(40),
         "broken: The answer's head is longer than the 64 bytes allowed"},
        {"a chunk line as long as the bound", chunked + "1;" + QByteArray(12, 'x') + "\r\nz\r\n0\r\n\r\n",
         "200 OK: z"},
        {"a chunk line past the bound", chunked + "1;" + QByteArray(13, 'x') + "\r\nz\r\n0\r\n\r\n",
         "broken: The answer's chunks are broken"},
        {"a trailer line past the bound", chunked + "0\r\n" + QByteArray(15, 't') + "\r\n\r\n",
         "broken: The answer's chunks are broken"},
        {"chunk data without its line end", chunked + "1\r\nzz\r\n0\r\n\r\n",
         "broken: The answer's chunks are broken"},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1, 2\r\n\r\nab",
         "broken: The answer announces no length it can have"},
        {"no HTTP", "SSH-2.0-OpenSSH\r\n\r\n", "broken: The answer is no HTTP answer"},
        {"broken off", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", "need more after 2"},
        {"over the body's limit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(150, 'b'), "stopped after 101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadAnswer(c.Answer, {}), c.Outcome);
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < c.Answer.size(); ++i)
            everyByte << i;
        EXPECT_EQ(ReadAnswer(c.Answer, everyByte), c.Outcome);
        for (qsizetype cut = 1; cut < c.Answer.size(); ++cut)
            ASSERT_EQ(ReadAnswer(c.Answer, {cut}), c.Outcome) << "cut at " << cut;
    }
}

TEST(GP_Exchange, ASilentServiceEndsAsATimeOutAndMayStillTakeTheRequest)
{
    TCannedService service({{}, {}, 0, -1, 0, TEnding::Stay});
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
