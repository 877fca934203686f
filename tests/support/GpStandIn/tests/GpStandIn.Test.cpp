// The stand-in over real HTTP: what a client sends, what it gets back, and that a slow answer
// does not hold up the others.
#include "GpStandIn.h"
#include "EventLoop.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <zlib.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Status stays 0 when no HTTP answer arrived, as on a refused, dropped or failed TLS connection.
struct THttp
{
    int Status = 0;
    QByteArray Body;
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    // A body that is not JSON gives an empty object, so lookups return undefined values instead of
    // failing.
    QJsonValue Json() const
    {
        const QJsonDocument doc = QJsonDocument::fromJson(Body);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
};

// Waits at most 10 seconds, then returns whatever the reply holds. The reply is deleted
// afterwards, so callers must not touch it after this returns.
THttp Wait(QNetworkReply* AReply)
{
    QEventLoop loop;
    QObject::connect(AReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer is tied to the loop, so it cannot fire once the loop is gone.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // The reply may have finished before finished was connected; without this check the loop would
    // sit out the whole 10 seconds.
    if (!AReply->isFinished()) loop.exec();
    THttp result;
    result.Status = AReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = AReply->readAll();
    result.Error = AReply->error();
    AReply->deleteLater();
    return result;
}

// The content type is always JSON. The Authorization header is added only for a non-empty token,
// which lets requests without a token be built too.
QNetworkRequest Request(const QString& AUrl, const QString& AToken = {})
{
    QNetworkRequest request{QUrl(AUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!AToken.isEmpty()) request.setRawHeader("Authorization", "Bearer " + AToken.toUtf8());
    return request;
}

quint32 Crc(const QByteArray& AData)
{
    return quint32(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
}

// Written as text: a QJsonObject would sort the members by key and lose the order the log is
// checked for.
QByteArray LoginBody(const QString& APassword)
{
    // Members in the order a client writes them; the log must keep that order.
    return QByteArrayLiteral("{\"grant_type\":\"password\",\"username\":\"demo\",\"password\":\"") +
           APassword.toUtf8() +
           QByteArrayLiteral(
               "\",\"client_id\":\"id\",\"client_secret\":\"secret\",\"scope\":\"core.jobs.read\"}");
}

class GpStandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server.Start());
        Sample = Server.AddSampleJob();
        Token = Server.IssueToken();
    }

    QString Api(const QString& APath) const { return Server.UrlApi() + APath; }
    THttp Get(const QString& AUrl, const QString& AToken) { return Wait(Net.get(Request(AUrl, AToken))); }
    THttp Post(const QString& AUrl, const QString& AToken, const QByteArray& ABody)
    {
        return Wait(Net.post(Request(AUrl, AToken), ABody));
    }
    // The parts go in a fixed order: type, gallery_id, file. The upload log tests check that
    // order.
    THttp Upload(const QByteArray& AType, const QByteArray& AGalleryId, const QString& AFileName,
                 const QByteArray& ABytes)
    {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto add = [multi](const QByteArray& ADisposition, const QByteArray& AData,
                           const QByteArray& AContentType) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", ADisposition);
            if (!AContentType.isEmpty()) part.setRawHeader("Content-Type", AContentType);
            part.setBody(AData);
            multi->append(part);
        };
        add("form-data; name=\"type\"", AType, {});
        add("form-data; name=\"gallery_id\"", AGalleryId, {});
        add("form-data; name=\"file\"; filename=\"" + AFileName.toUtf8() + "\"", ABytes,
            "application/octet-stream");
        QNetworkRequest request{QUrl(Server.UrlUpload())};
        request.setRawHeader("Authorization", "Bearer " + Token.toUtf8());
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = Net.post(request, multi);
        // Parented to the reply, so the multipart body lives as long as the request and is freed
        // with it.
        multi->setParent(reply);
        return Wait(reply);
    }

    GpStandIn Server;
    GpSampleJob Sample;
    QString Token;
    QNetworkAccessManager Net;
};

TEST_F(GpStandInTest, LoginHandsOutATokenThatTheApiAccepts)
{
    // The failed login comes first, so the successful one is the second entry of the login log.
    const THttp bad = Post(Server.UrlAuth() + QStringLiteral("/oauth/access_token"), {},
                           LoginBody(QStringLiteral("wrong")));
    EXPECT_EQ(bad.Status, 401);
    EXPECT_FALSE(bad.Json().toObject().contains(QStringLiteral("access_token")));

    const THttp login =
        Post(Server.UrlAuth() + QStringLiteral("/oauth/access_token"), {}, LoginBody(QStringLiteral("demo")));
    ASSERT_EQ(login.Status, 200);
    const QString token = login.Json()[QStringLiteral("access_token")].toString();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(Server.Tokens().contains(token));

    const THttp jobs = Get(Api(QStringLiteral("/v4/jobs?limit=99999")), token);
    ASSERT_EQ(jobs.Status, 200);
    const QJsonArray list = jobs.Json().toArray();
    // Three jobs come from AddSampleJob; the sample was added second, so it is at index 1.
    ASSERT_EQ(list.size(), 3);
    // Identifiers travel as strings; the stand-in keeps the order in which jobs were added.
    EXPECT_EQ(list[1][QStringLiteral("id")], QJsonValue(QString::number(Sample.JobId)));
    EXPECT_EQ(list[1][QStringLiteral("name")].toString(), QStringLiteral("Sample School 2024"));
    // limit caps the array's length.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs?limit=1")), token).Json().toArray().size(), 1);

    // The log holds the login body's members in sent order and the token of the later request.
    const QList<GpStandInRequest> logins = Server.Requests(GpEndpoint::Login);
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[1].JsonKeys, (QStringList{QStringLiteral("grant_type"), QStringLiteral("username"),
                                               QStringLiteral("password"), QStringLiteral("client_id"),
                                               QStringLiteral("client_secret"), QStringLiteral("scope")}));
    EXPECT_EQ(logins[1].Json[QStringLiteral("password")].toString(), QStringLiteral("demo"));
    EXPECT_EQ(Server.Requests(GpEndpoint::Jobs).first().Authorization, "Bearer " + token.toUtf8());
    EXPECT_EQ(Server.Requests(GpEndpoint::Jobs).first().Query.queryItemValue(QStringLiteral("limit")),
              QStringLiteral("99999"));
}

TEST_F(GpStandInTest, EveryApiAndUploadRequestNeedsAValidBearerToken)
{
    const QString job = QString::number(Sample.JobId);
    struct TCase
    {
        const char* Name;
        QString Authorization;
    };
    // One case sends the bare token without the Bearer prefix, another sends the prefix with
    // nothing after it; each must be refused like a missing header.
    const TCase cases[] = {{"none", QString()},
                           {"unknown token", QStringLiteral("Bearer nope")},
                           {"no Bearer", Token},
                           {"empty token", QStringLiteral("Bearer ")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Captures the current case by reference, so every request below carries that case's
        // header.
        auto request = [&](const QString& AUrl) {
            QNetworkRequest r{QUrl(AUrl)};
            r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            if (!c.Authorization.isEmpty()) r.setRawHeader("Authorization", c.Authorization.toUtf8());
            return r;
        };
        EXPECT_EQ(Wait(Net.get(request(Api(QStringLiteral("/v4/jobs"))))).Status, 401);
        EXPECT_EQ(
            Wait(Net.get(request(Api(QStringLiteral("/v4/jobs/") + job + QStringLiteral("/galleries")))))
                .Status,
            401);
        EXPECT_EQ(Wait(Net.post(request(Api(QStringLiteral("/v4/jobs/") + job +
                                            QStringLiteral("/export-metadata"))),
                                QByteArray()))
                      .Status,
                  401);
        EXPECT_EQ(Wait(Net.get(request(Api(QStringLiteral("/v4/photos/") + Sample.PhotoIds[0])))).Status,
                  401);
        EXPECT_EQ(Wait(Net.post(request(Server.UrlUpload()), QByteArray("x"))).Status, 401);
    }
    // Photo files are fetched from the record's address without a token.
    EXPECT_EQ(
        Wait(Net.get(QNetworkRequest(QUrl(Server.UrlFiles() + QStringLiteral("/") + Sample.PhotoIds[0]))))
            .Status,
        200);
    // None of the refused uploads stored a photo: the sample's 30 remain.
    EXPECT_EQ(Server.Photos(Sample.JobId).size(), 30);
}

TEST_F(GpStandInTest, CreatedAlbumIsListedWithItsExactName)
{
    const QString galleries = Api(QStringLiteral("/v4/jobs/%1/galleries").arg(Sample.JobId));
    // The next album gets id 123, which comes back as the string "123".
    Server.SetNextGalleryId(123);
    // The quote and the backslash must survive JSON escaping both ways, so the listed name equals
    // the one sent.
    const QString name = QStringLiteral("Team \"B\" \\ 2");
    QJsonObject body{{QStringLiteral("name"), name},
                     {QStringLiteral("description"), QStringLiteral("(Lodix)")}};
    // The job id goes as a number here; further down the same body goes with a string id of
    // another job and is refused.
    body.insert(QStringLiteral("job_id"), double(Sample.JobId));
    const THttp created = Post(galleries, Token, QJsonDocument(body).toJson());
    ASSERT_EQ(created.Status, 201);
    EXPECT_EQ(created.Json()[QStringLiteral("resource_id")], QJsonValue(QStringLiteral("123")));

    const THttp listed = Get(galleries + QStringLiteral("?limit=99999"), Token);
    ASSERT_EQ(listed.Status, 200);
    const QJsonArray albums = listed.Json().toArray();
    // The 3 sample albums plus the new one, listed last.
    ASSERT_EQ(albums.size(), 4);
    EXPECT_EQ(albums[3][QStringLiteral("id")], QJsonValue(QStringLiteral("123")));
    EXPECT_EQ(albums[3][QStringLiteral("name")].toString(), name);
    EXPECT_EQ(albums[3][QStringLiteral("job_id")], QJsonValue(QString::number(Sample.JobId)));
    // The first sample album holds ten of the 30 participants' photos, so photo_count is "10", as
    // a string.
    EXPECT_EQ(albums[0][QStringLiteral("photo_count")], QJsonValue(QStringLiteral("10")));

    // A body naming another job, a missing name or an unknown job changes nothing.
    body.insert(QStringLiteral("job_id"), QString::number(Sample.JobId + 1));
    EXPECT_EQ(Post(galleries, Token, QJsonDocument(body).toJson()).Status, 422);
    EXPECT_EQ(Post(galleries, Token, "{\"description\":\"x\"}").Status, 422);
    EXPECT_EQ(Post(Api(QStringLiteral("/v4/jobs/999999/galleries")), Token, "{\"name\":\"x\"}").Status, 404);
    // None of the three refused posts added an album.
    EXPECT_EQ(Server.Galleries(Sample.JobId).size(), 4);
}

TEST_F(GpStandInTest, UploadedFileAppearsInLaterExportsUnderItsAlbum)
{
    const QByteArray bytes = GpStandIn::MakePortraitJpeg(77);
    const THttp uploaded =
        Upload("portrait", QByteArray::number(Sample.GalleryIds[1]), QStringLiteral("ABC_1.jpg"), bytes);
    ASSERT_EQ(uploaded.Status, 201);
    const QString id = uploaded.Json()[QStringLiteral("resource_id")].toString();
    ASSERT_FALSE(id.isEmpty());

    // The log keeps the parts in the order sent, with the file part's name and type.
    const GpStandInRequest request = Server.Requests(GpEndpoint::Upload).last();
    ASSERT_EQ(request.Parts.size(), 3);
    EXPECT_EQ(request.Parts[0].Name, QStringLiteral("type"));
    EXPECT_EQ(request.Parts[0].Data, "portrait");
    EXPECT_EQ(request.Parts[1].Name, QStringLiteral("gallery_id"));
    EXPECT_EQ(request.Parts[1].Data, QByteArray::number(Sample.GalleryIds[1]));
    EXPECT_EQ(request.Parts[2].Name, QStringLiteral("file"));
    EXPECT_EQ(request.Parts[2].FileName, QStringLiteral("ABC_1.jpg"));
    EXPECT_EQ(request.Parts[2].ContentType, "application/octet-stream");
    EXPECT_EQ(request.Parts[2].Data, bytes);

    const THttp csv = Post(Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(Sample.JobId)), Token, {});
    ASSERT_EQ(csv.Status, 200);
    // Rows end in CRLF: the header line is trimmed of its CR, and the new row is looked for after
    // a CRLF.
    const QList<QByteArray> lines = csv.Body.split('\n');
    EXPECT_EQ(lines[0].trimmed(),
              "\"Photo\",\"Photo ID\",\"Type\",\"IndexPhoto\",\"Album\",\"Firstname\",\"Lastname\","
              "\"Gender\",\"Birthdate\",\"Institution\",\"Identifier\",\"Group\",\"Teacher\","
              "\"Expires\",\"Street\",\"Zip\",\"City\",\"State\",\"Access Code\",\"Barcode\",");
    EXPECT_TRUE(csv.Body.contains(
        QByteArray("\r\n\"ABC_1.jpg\",\"" + id.toUtf8() + "\",\"portrait\",\"0\",\"Class 4b\",")))
        << csv.Body.constData();

    // Its record names it and carries the CRC-32 of the bytes that arrived.
    const QJsonObject record = Get(Api(QStringLiteral("/v4/photos/") + id), Token).Json().toObject();
    EXPECT_EQ(record[QStringLiteral("file_name")].toString(), QStringLiteral("ABC_1.jpg"));
    // The CRC is written as eight lowercase hex digits, zero-padded.
    EXPECT_EQ(record[QStringLiteral("file_crc")].toString(),
              QStringLiteral("%1").arg(Crc(bytes), 8, 16, QLatin1Char('0')));

    // An unknown album or a missing type is refused and stores nothing.
    EXPECT_EQ(Upload("portrait", "-1", QStringLiteral("x.jpg"), bytes).Status, 404);
    // A type of blanks only counts as missing.
    EXPECT_EQ(Upload("  ", QByteArray::number(Sample.GalleryIds[1]), QStringLiteral("x.jpg"), bytes).Status,
              422);
    // Only the first upload was stored: the two refused ones left nothing.
    EXPECT_EQ(Server.Uploads().size(), 1);
}

TEST_F(GpStandInTest, SampleJobServesDistinctPortraitsWithMatchingCrcs)
{
    const QList<GpStandInPhoto> photos = Server.Photos(Sample.JobId);
    ASSERT_EQ(photos.size(), 30);
    EXPECT_EQ(Server.Participants(Sample.JobId).size(), 30);
    EXPECT_EQ(Sample.GalleryIds.size(), 3);
    QSet<quint32> crcs;
    // Indexes 0, 17 and 29 lie in three different albums; three distinct CRCs show the portraits
    // differ.
    for (int i : {0, 17, 29}) {
        SCOPED_TRACE(i);
        const QJsonObject record =
            Get(Api(QStringLiteral("/v4/photos/") + Sample.PhotoIds[i]), Token).Json().toObject();
        // The file address comes from the record's url.original and is fetched without a token.
        const THttp file = Get(record[QStringLiteral("url")][QStringLiteral("original")].toString(), {});
        ASSERT_EQ(file.Status, 200);
        EXPECT_EQ(record[QStringLiteral("file_crc")].toString().toUInt(nullptr, 16), Crc(file.Body));
        const QImage image = QImage::fromData(file.Body, "JPEG");
        EXPECT_EQ(image.size(), QSize(120, 160));
        EXPECT_GT(file.Body.size(), 1000);
        crcs << Crc(file.Body);
    }
    EXPECT_EQ(crcs.size(), 3);

    // The benchmark job pads each photo to the size asked for; the padding keeps it readable.
    const GpSampleJob bench = Server.AddBenchmarkJob(40, 50000);
    EXPECT_EQ(bench.PhotoIds.size(), 40);
    // 40 participants at 30 per album give 2 albums.
    EXPECT_EQ(bench.GalleryIds.size(), 2);
    GpStandInPhoto photo;
    ASSERT_TRUE(Server.Photo(bench.PhotoIds[39], &photo));
    // Padded to exactly 50000 bytes, yet still a readable JPEG.
    EXPECT_EQ(photo.Bytes.size(), 50000);
    EXPECT_FALSE(QImage::fromData(photo.Bytes, "JPEG").isNull());
}

TEST_F(GpStandInTest, FaultSwitchesChangeTheAnswers)
{
    const QString csvUrl = Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(Sample.JobId));
    // Two failing export attempts, then the export.
    Server.FailRequests(GpEndpoint::ExportCsv, 500, 2);
    EXPECT_EQ(Post(csvUrl, Token, {}).Status, 500);
    EXPECT_EQ(Post(csvUrl, Token, {}).Status, 500);
    EXPECT_EQ(Post(csvUrl, Token, {}).Status, 200);

    // A login answer without its token; a job list that is not an array.
    Server.DropMember(GpEndpoint::Login, QStringLiteral("access_token"));
    const THttp login =
        Post(Server.UrlAuth() + QStringLiteral("/oauth/access_token"), {}, LoginBody(QStringLiteral("demo")));
    EXPECT_EQ(login.Status, 200);
    EXPECT_FALSE(login.Json().toObject().contains(QStringLiteral("access_token")));
    EXPECT_TRUE(login.Json().toObject().contains(QStringLiteral("token_type")));
    Server.SetNonArrayReply(GpEndpoint::Jobs, true);
    // The non-array reply wraps the same three jobs in a data member.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs")), Token).Json()[QStringLiteral("data")].toArray().size(), 3);
    Server.SetRawReply(GpEndpoint::Jobs, 200, "not json", "text/plain");
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs")), Token).Body, "not json");
    Server.SetSuccessStatus(GpEndpoint::Upload, 200);
    Server.DropMember(GpEndpoint::Upload, QStringLiteral("resource_id"));
    const THttp upload =
        Upload("individual", QByteArray::number(Sample.GalleryIds[0]), QStringLiteral("n.jpg"), "xyz");
    EXPECT_EQ(upload.Status, 200);
    // With resource_id dropped the upload answer is an empty object, and 200 replaces the usual
    // 201.
    EXPECT_EQ(upload.Json().toObject(), QJsonObject());
    Server.ClearFaults();
    // ClearFaults undoes every switch set above, so the jobs come back as a plain array.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs")), Token).Json().toArray().size(), 3);

    // Faults of chosen photos, on the record and on the file.
    struct TCase
    {
        GpPhotoFault Fault;
        int Status;
        bool CrcMatches;
        bool HasCrc;
        bool NetworkError;
        bool EmptyBody;
    };
    // NotFound and Truncated both count as network errors in Qt. Truncated still carries status
    // 200, with fewer bytes than announced. EmptyBody comes with no error at all.
    const TCase cases[] = {
        {GpPhotoFault::None, 200, true, true, false, false},
        {GpPhotoFault::WrongCrc, 200, false, true, false, false},
        {GpPhotoFault::MissingCrc, 200, true, false, false, false},
        {GpPhotoFault::NotFound, 404, true, true, true, false},
        {GpPhotoFault::Truncated, 200, true, true, true, false},
        {GpPhotoFault::EmptyBody, 200, true, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Fault));
        const QString id = Sample.PhotoIds[3];
        // The same photo is used for every case, so each case's fault must replace the previous
        // one.
        Server.SetPhotoFault(id, c.Fault);
        GpStandInPhoto stored;
        ASSERT_TRUE(Server.Photo(id, &stored));
        const QJsonObject record = Get(Api(QStringLiteral("/v4/photos/") + id), Token).Json().toObject();
        EXPECT_EQ(record.contains(QStringLiteral("file_crc")), c.HasCrc);
        if (c.HasCrc) {
            EXPECT_EQ(record[QStringLiteral("file_crc")].toString().toUInt(nullptr, 16) == stored.Crc,
                      c.CrcMatches);
        }
        const THttp file = Get(record[QStringLiteral("url")][QStringLiteral("original")].toString(), {});
        EXPECT_EQ(file.Status, c.Status);
        EXPECT_EQ(file.Error != QNetworkReply::NoError, c.NetworkError);
        if (c.Fault == GpPhotoFault::None || c.Fault == GpPhotoFault::WrongCrc ||
            c.Fault == GpPhotoFault::MissingCrc) {
            EXPECT_EQ(file.Body, stored.Bytes);
        }
        if (c.Fault == GpPhotoFault::Truncated) {
            EXPECT_LT(file.Body.size(), stored.Bytes.size());
        }
        if (c.EmptyBody) {
            EXPECT_TRUE(file.Body.isEmpty());
        }
    }
}

TEST_F(GpStandInTest, PhotoBodiesThatTrickleOrBreakOffWithoutALength)
{
    GpStandInPhoto photo;
    photo.JobId = Sample.JobId;
    photo.FileName = QStringLiteral("slow.jpg");
    // 20 bytes, so 20 trickled pieces.
    photo.Bytes = QByteArray("0123456789abcdefghij");
    const QString id = Server.AddPhoto(photo);
    const QString url = Server.UrlFiles() + QStringLiteral("/") + id;

    // One byte every 50 ms, announced whole.
    Server.SetPhotoFault(id, GpPhotoFault::Trickle);
    Server.SetTrickleInterval(50);
    QElapsedTimer watch;
    watch.start();
    QNetworkReply* slow = Net.get(Request(url));
    QByteArray length;
    int pieces = 0;
    QObject::connect(slow, &QNetworkReply::metaDataChanged, slow,
                     [&] { length = slow->rawHeader("Content-Length"); });
    QObject::connect(slow, &QNetworkReply::readyRead, slow, [&] { ++pieces; });
    const THttp trickled = Wait(slow);
    EXPECT_EQ(trickled.Status, 200);
    EXPECT_EQ(trickled.Body, photo.Bytes);
    EXPECT_EQ(length, "20");
    // 20 bytes 50 ms apart leave 19 gaps, 950 ms; 50 ms of slack makes the bound 900 ms.
    EXPECT_GE(watch.elapsed(), 19 * 50 - 50);
    // More than five readyRead signals show the body came in pieces, not at once.
    EXPECT_GT(pieces, 5);

    // Half the bytes, no length and the connection closed: the client cannot tell it from a whole
    // file.
    Server.SetPhotoFault(id, GpPhotoFault::CutWithoutLength);
    QNetworkReply* cut = Net.get(Request(url));
    bool lengthSent = true;
    QObject::connect(cut, &QNetworkReply::metaDataChanged, cut,
                     [&] { lengthSent = cut->hasRawHeader("Content-Length"); });
    const THttp half = Wait(cut);
    EXPECT_EQ(half.Status, 200);
    // No length was announced, so a cut after 10 of the 20 bytes is no error to Qt.
    EXPECT_EQ(half.Error, QNetworkReply::NoError);
    EXPECT_FALSE(lengthSent);
    EXPECT_EQ(half.Body, photo.Bytes.left(10));
}

TEST_F(GpStandInTest, TheExportInAnEightBitCharsetAndWithLineBreaksInsideItsQuotes)
{
    GpStandInJob job;
    job.Name = QStringLiteral("Charsets");
    const qint64 jobId = Server.AddJob(job);
    const qint64 album = Server.AddGallery(jobId, QStringLiteral("A"));
    GpStandInParticipant participant;
    participant.JobId = jobId;
    // The first and last name take values 0 and 1, seven empty values fill 2 to 8, and the address
    // lands at 9, the Street column.
    participant.Values = QStringList{QStringLiteral("Zoë"), QString::fromUtf8("M\xc3\xbcller O\xe2\x80\x99"
                                                                              "Brien")};
    for (int c = 2; c < 9; ++c)
        participant.Values << QString();
    // The CRLF inside the value must stay within its quotes in every charset.
    participant.Values << QStringLiteral("Main St 1\r\nBuilding B");
    GpStandInPhoto photo;
    photo.JobId = jobId;
    photo.GalleryId = album;
    photo.FileName = QStringLiteral("m.jpg");
    photo.Participant = Server.AddParticipant(participant);
    photo.Bytes = "x";
    Server.AddPhoto(photo);
    const QString url = Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(jobId));
    // The reply referred to by the lambda is a local of fetch. This holds because metaDataChanged
    // only fires during the Wait inside fetch.
    const auto fetch = [&](QByteArray* AContentType) {
        QNetworkReply* reply = Net.post(Request(url, Token), QByteArray());
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [&] { *AContentType = reply->rawHeader("Content-Type"); });
        return Wait(reply).Body;
    };
    // For koi8-r and for no charset, the expected name is the UTF-8 bytes, while the header still
    // names koi8-r or no charset at all.
    const struct
    {
        QByteArray Charset;
        QByteArray ContentType;
        QByteArray Name; // the last name as sent
    } cases[] = {
        {"utf-8", "text/csv; charset=utf-8",
         "M\xc3\xbcller O\xe2\x80\x99"
         "Brien"},
        {"iso-8859-1", "text/csv; charset=iso-8859-1", "M\xfcller O?Brien"},
        {"windows-1252", "text/csv; charset=windows-1252",
         "M\xfcller O\x92"
         "Brien"},
        {"koi8-r", "text/csv; charset=koi8-r",
         "M\xc3\xbcller O\xe2\x80\x99"
         "Brien"},
        {"", "text/csv",
         "M\xc3\xbcller O\xe2\x80\x99"
         "Brien"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Charset.constData());
        // Each case sets the charset afresh, so the cases do not depend on their order.
        Server.SetCsvCharset(c.Charset);
        QByteArray contentType;
        const QByteArray body = fetch(&contentType);
        EXPECT_EQ(contentType, c.ContentType);
        EXPECT_TRUE(body.contains(QByteArray(",\"" + c.Name + "\","))) << body.constData();
        // The address keeps its line break inside its quotes.
        EXPECT_TRUE(body.contains(",\"Main St 1\r\nBuilding B\",")) << body.constData();
    }
}

TEST_F(GpStandInTest, AServiceThatStopsAnsweringAndComesBack)
{
    const QString jobs = Api(QStringLiteral("/v4/jobs"));
    // After two answered job lists the service stops answering.
    Server.StopAnsweringAfter(GpEndpoint::Jobs, 2);
    // Other endpoints do not count.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/photos/") + Sample.PhotoIds[0]), Token).Status, 200);
    // The photo request before these did not count toward the two.
    EXPECT_EQ(Get(jobs, Token).Status, 200);
    EXPECT_EQ(Get(jobs, Token).Status, 200);
    // Then nothing is answered: on a connection it had, or on a new one.
    const THttp dropped = Get(jobs, Token);
    EXPECT_EQ(dropped.Status, 0);
    EXPECT_NE(dropped.Error, QNetworkReply::NoError);
    // A new manager must open a new connection, and that one is refused: the port itself has
    // stopped accepting.
    QNetworkAccessManager fresh;
    const THttp refused =
        Wait(fresh.get(Request(Api(QStringLiteral("/v4/photos/") + Sample.PhotoIds[0]), Token)));
    EXPECT_EQ(refused.Status, 0);
    EXPECT_EQ(refused.Error, QNetworkReply::ConnectionRefusedError);

    Server.ClearFaults();
    QNetworkAccessManager again;
    // A manager of its own, so the request cannot go over a connection from before the outage.
    EXPECT_EQ(Wait(again.get(Request(jobs, Token))).Status, 200);
}

TEST_F(GpStandInTest, HugeRepliesHaveTheirLengthAndFormat)
{
    // Short enough to read whole here; the clients' tests ask for far more.
    const struct
    {
        GpEndpoint Endpoint;
        QString Url;
        const char* Start;
        QByteArray ContentType;
    } cases[] = {
        {GpEndpoint::Jobs, Api(QStringLiteral("/v4/jobs")), "[", "application/json"},
        {GpEndpoint::ExportCsv, Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(Sample.JobId)),
         "\"Photo\",", "text/csv; charset=utf-8"},
        {GpEndpoint::PhotoFile, Server.UrlFiles() + QStringLiteral("/") + Sample.PhotoIds.first(), "\xff\xd8",
         "image/jpeg"},
    };
    // Each body is exactly 300000 bytes, announced with a length or sent chunked.
    constexpr qint64 kBytes = 300000;
    for (const auto& c : cases)
        for (const bool announced : {true, false}) {
            SCOPED_TRACE(c.Url.toStdString());
            SCOPED_TRACE(announced);
            // Cleared each pass, so only the current endpoint's huge reply is set.
            Server.ClearFaults();
            // The CSV case is a POST and the others are GETs, matching how each endpoint is
            // called.
            Server.SetHugeReply(c.Endpoint, kBytes, announced);
            QNetworkReply* reply = c.Endpoint == GpEndpoint::ExportCsv
                                       ? Net.post(Request(c.Url, Token), QByteArray())
                                       : Net.get(Request(c.Url, Token));
            bool headers = false;
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
                headers = true;
                EXPECT_EQ(reply->rawHeader("Content-Length"),
                          announced ? QByteArray::number(kBytes) : QByteArray());
                EXPECT_EQ(reply->rawHeader("Transfer-Encoding"),
                          announced ? QByteArray() : QByteArray("chunked"));
                // The content type must be the one a normal answer from the same endpoint carries.
                EXPECT_EQ(reply->rawHeader("Content-Type"), c.ContentType);
            });
            const THttp http = Wait(reply);
            EXPECT_TRUE(headers);
            EXPECT_EQ(http.Status, 200);
            EXPECT_EQ(http.Body.size(), kBytes);
            EXPECT_TRUE(http.Body.startsWith(c.Start));
        }
}

TEST_F(GpStandInTest, DelayedAnswerDoesNotHoldUpOtherRequests)
{
    // The export is held back by 1.5 s.
    Server.SetDelay(GpEndpoint::ExportCsv, 1500);
    QNetworkReply* slow = Net.post(
        Request(Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(Sample.JobId)), Token), QByteArray());
    // Let the slow request reach the server before the fast one starts.
    WaitUntil([&] { return Server.RequestCount(GpEndpoint::ExportCsv) > 0; }, 10000);
    // Exactly one export request arrived, so the fast request below starts while the slow one is
    // waiting.
    ASSERT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 1);

    const THttp fast = Get(Api(QStringLiteral("/v4/jobs")), Token);
    EXPECT_EQ(fast.Status, 200);
    // The fast answer arrived while the slow one was still waiting.
    EXPECT_FALSE(slow->isFinished());
    const THttp late = Wait(slow);
    EXPECT_EQ(late.Status, 200);
    // The delayed export still comes whole, starting with the CSV header.
    EXPECT_TRUE(late.Body.startsWith("\"Photo\","));
}

TEST_F(GpStandInTest, RequestLogShowsFormBodiesAndRefusesUnknownPaths)
{
    QNetworkRequest form{QUrl(Server.UrlAuth() + QStringLiteral("/oauth/access_token"))};
    form.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    const THttp login = Wait(Net.post(
        form,
        QByteArray("grant_type=password&username=demo&password=demo&client_id=a+b&client_secret=s%26t")));
    EXPECT_EQ(login.Status, 200);
    const GpStandInRequest logged = Server.Requests(GpEndpoint::Login).last();
    // The login form has five pairs, kept in the order sent.
    ASSERT_EQ(logged.Form.size(), 5);
    // The values are decoded: + becomes a space and %26 becomes &.
    EXPECT_EQ(logged.Form[3], qMakePair(QStringLiteral("client_id"), QStringLiteral("a b")));
    EXPECT_EQ(logged.Form[4], qMakePair(QStringLiteral("client_secret"), QStringLiteral("s&t")));

    // A doubled slash and an unknown version are unknown paths and get 404.
    EXPECT_EQ(Get(Api(QStringLiteral("//v4/jobs")), Token).Status, 404);
    EXPECT_EQ(Get(Api(QStringLiteral("/v3/jobs")), Token).Status, 404);
    // GET on the export, which only answers POST, gets 405.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs/%1/export-metadata").arg(Sample.JobId)), Token).Status, 405);
    // Only the two 404s are logged as unknown; the 405 went to a known endpoint.
    EXPECT_EQ(Server.Requests(GpEndpoint::Unknown).size(), 2);
}

#ifdef VEMITRA_GP_STANDIN_EXE
TEST(GpStandInProgram, PrintsTheBaseAddressesAndServesTheSampleJob)
{
    QProcess program;
    // Only the user is given, so the password is the default, demo, used in the login below.
    program.start(QStringLiteral(VEMITRA_GP_STANDIN_EXE), {QStringLiteral("--user"), QStringLiteral("ann")});
    ASSERT_TRUE(program.waitForStarted());
    // Reads whole lines until three have come, or until 10 seconds pass with no output.
    QStringList lines;
    while (lines.size() < 3 && program.waitForReadyRead(10000))
        while (program.canReadLine())
            lines << QString::fromUtf8(program.readLine()).trimmed();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VEMITRA_GP_URL_AUTH=http://127.0.0.1:")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("VEMITRA_GP_URL_API=http://127.0.0.1:")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("VEMITRA_GP_URL_UPLOAD=http://127.0.0.1:")));
    // The value after the first '=' is the base address of each service.
    const QString auth = lines[0].section(QLatin1Char('='), 1);

    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(auth + QStringLiteral("/oauth/access_token"))};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = "{\"grant_type\":\"password\",\"username\":\"ann\",\"password\":\"demo\","
                            "\"client_id\":\"a\",\"client_secret\":\"b\"}";
    const THttp login = Wait(net.post(request, body));
    EXPECT_EQ(login.Status, 200);
    const QString token = login.Json()[QStringLiteral("access_token")].toString();
    const THttp jobs =
        Wait(net.get(Request(lines[1].section(QLatin1Char('='), 1) + QStringLiteral("/v4/jobs"), token)));
    EXPECT_EQ(jobs.Json().toArray().size(), 3);
    // The program runs until it is killed.
    program.kill();
    program.waitForFinished();
}
#endif

} // namespace

TEST_F(GpStandInTest, AnAnswerLostAfterTheRequestTookEffect)
{
    // A raw connection, so that nothing between the test and the stand-in sends a request again:
    // what comes back before the connection ends, and whether it ended.
    const auto createAlbum = [this](const QString& AName) -> QByteArray {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, Server.Port());
        EXPECT_TRUE(socket.waitForConnected(5000));
        const QByteArray body = "{\"name\":\"" + AName.toUtf8() + "\"}";
        socket.write("POST /api/v4/jobs/" + QByteArray::number(Sample.JobId) +
                     "/galleries HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + Token.toUtf8() +
                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray answer;
        QElapsedTimer watch;
        // A kept answer leaves the connection open; the loop stops when the body's opening brace
        // follows the headers, when the connection ends, or after 5 seconds.
        watch.start();
        // An answer comes whole at once; a lost one ends the connection.
        while (socket.state() == QAbstractSocket::ConnectedState && !answer.contains("\r\n\r\n{") &&
               watch.elapsed() < 5000)
            if (socket.waitForReadyRead(100)) answer += socket.readAll();
        // The first 12 bytes are the status line up to its code, "HTTP/1.1 201". A lost answer
        // gives nothing but "|ended".
        return answer.left(12) + (socket.state() == QAbstractSocket::ConnectedState ? "" : "|ended");
    };
    const int albums = Server.Galleries(Sample.JobId).size();
    // Both kinds of loss are tried; each pass makes three albums.
    for (const GpAnswerLoss how : {GpAnswerLoss::Closed, GpAnswerLoss::Reset}) {
        SCOPED_TRACE(int(how));
        Server.ClearRequests();
        // Only the creation of "Lost", and only once.
        Server.LoseAnswers(GpEndpoint::CreateGallery, how, 1, QStringLiteral("Lost"));
        // "Kept" does not match the name filter, so it is answered even though a loss is pending.
        EXPECT_EQ(createAlbum(QStringLiteral("Kept")), "HTTP/1.1 201");
        EXPECT_EQ(createAlbum(QStringLiteral("Lost")), "|ended");
        EXPECT_EQ(createAlbum(QStringLiteral("Lost")), "HTTP/1.1 201");
        const QList<GpStandInRequest> requests = Server.Requests(GpEndpoint::CreateGallery);
        ASSERT_EQ(requests.size(), 3);
        // A lost answer is logged with status 0.
        EXPECT_EQ(requests[1].Status, 0);
        EXPECT_EQ(requests[2].Status, 201);
    }
    // Every request took effect, the lost ones as well.
    EXPECT_EQ(Server.Galleries(Sample.JobId).size(), albums + 6);

    // Until cleared, for every request of the endpoint.
    Server.LoseAnswers(GpEndpoint::CreateGallery, GpAnswerLoss::Closed, -1);
    // -1 loses every request of the endpoint, whatever the name, until faults are cleared.
    EXPECT_EQ(createAlbum(QStringLiteral("A")), "|ended");
    EXPECT_EQ(createAlbum(QStringLiteral("B")), "|ended");
    Server.ClearFaults();
    EXPECT_EQ(createAlbum(QStringLiteral("C")), "HTTP/1.1 201");
}

TEST_F(GpStandInTest, TheLineCarriesEveryConnectionAndBothWaysAtOneSharedRate)
{
    // Switched on before the client's first connection, which therefore goes through it.
    constexpr qint64 kRate = 128 * 1024;
    // Two 96 KiB downloads and one 96 KiB upload at 128 KiB/s.
    constexpr qint64 kSize = 96 * 1024;
    // Set before the client's first connection, so every connection below goes through the line.
    Server.SetLineRate(kRate);
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        GpStandInPhoto photo;
        photo.JobId = Sample.JobId;
        photo.FileName = QStringLiteral("big%1.jpg").arg(i);
        // Padding makes each photo exactly kSize bytes, whatever the JPEG comes to.
        photo.Bytes = GpStandIn::MakePortraitJpeg(i, 120, 160, int(kSize));
        ids << Server.AddPhoto(photo);
    }
    const QByteArray upload = GpStandIn::MakePortraitJpeg(7, 120, 160, int(kSize));

    // Two photos down and one file up at once: their bytes share the line.
    QElapsedTimer watch;
    watch.start();
    QList<QNetworkReply*> fetches;
    QList<qint64> ended;
    for (const QString& id : ids) {
        fetches << Net.get(Request(Server.UrlFiles() + QStringLiteral("/") + id));
        QObject::connect(fetches.last(), &QNetworkReply::finished, fetches.last(),
                         [&] { ended << watch.elapsed(); });
    }
    // Waiting on the upload also runs the event loop, so the two downloads proceed at the same
    // time.
    const THttp uploaded =
        Upload("individual", QByteArray::number(Sample.GalleryIds[0]), QStringLiteral("up.jpg"), upload);
    // This finish time is added after the upload returns; the downloads' times come from their
    // finished signals. The list's order is not fixed.
    ended << watch.elapsed();
    QList<THttp> fetched;
    for (QNetworkReply* fetch : fetches)
        fetched << Wait(fetch);
    // The three bodies total 3 × 96 KiB = 294912 bytes; at 131072 B/s that takes 2250 ms, and the
    // check below allows 200 ms less for the burst.
    const qint64 total = watch.elapsed();

    EXPECT_EQ(uploaded.Status, 201);
    ASSERT_EQ(Server.Uploads().size(), 1);
    EXPECT_EQ(Server.Uploads().first().Bytes, upload);
    for (int i = 0; i < 2; ++i) {
        GpStandInPhoto served;
        ASSERT_TRUE(Server.Photo(ids[i], &served));
        EXPECT_EQ(fetched[i].Status, 200);
        EXPECT_EQ(fetched[i].Body, served.Bytes);
    }
    // No faster than the line lets the three bodies through (less the small burst it allows) ...
    EXPECT_GE(total, 3 * kSize * 1000 / kRate - 200);
    // ... and shared: none of them had the line to itself while the others waited.
    ASSERT_EQ(ended.size(), 3);
    // Each transfer finishing after 60 percent of the total shows they shared the line, rather
    // than running one after another.
    for (const qint64 at : ended)
        EXPECT_GT(at, total * 6 / 10) << "ended at " << at << " of " << total << " ms";
}

TEST_F(GpStandInTest, WhatAClientSentBeforeEndingItsConnectionStillCrossesTheLine)
{
    // Raw connections that end as the client's cut upload ends its own: closed, or reset so that
    // what its system still queued is dropped. What the line already took still arrives.
    constexpr qint64 kRate = 8000;
    // 8000 B/s: the large case needs about 1.5 s to cross the line, well within the 2.5 s wait
    // below.
    Server.SetLineRate(kRate);
    const QByteArray boundary = "line-boundary";
    const auto request = [&](const QString& AFileName, const QByteArray& AFile) -> QByteArray {
        QByteArray body;
        const auto part = [&](const QByteArray& ADisposition, const QByteArray& AData) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; " + ADisposition + "\r\n\r\n" +
                    AData + "\r\n";
        };
        part("name=\"type\"", "individual");
        part("name=\"gallery_id\"", QByteArray::number(Sample.GalleryIds[0]));
        part("name=\"file\"; filename=\"" + AFileName.toUtf8() + '"', AFile);
        body += "--" + boundary + "--\r\n";
        return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + Token.toUtf8() +
               "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    // Finds an upload by file name; each case uses its own name, so earlier cases' uploads cannot
    // match.
    const auto stored = [this](const QString& AFileName) {
        for (const GpStandInPhoto& upload : Server.Uploads())
            if (upload.FileName == AFileName) return upload.Bytes;
        return QByteArray();
    };
    const struct
    {
        const char* Name;
        int FileBytes;
        // Bytes of the request the client never writes.
        int Unwritten;
        bool Reset;
        bool Stored;
    } cases[] = {
        // Taken whole from the client before it ends the connection, then carried on at the
        // line's pace: it lands after the connection ended, as over a real line.
        {"whole, reset", 1500, 0, true, true},
        {"whole, closed", 1500, 0, false, true},
        // Only the closing delimiter's end missing: the service sees the request end incomplete.
        {"cut short, reset", 1500, 4, true, false},
        // The line has carried a fraction of it, and the stand-in holds little more than its
        // system's small buffer: the reset drops what the client's system still queued.
        {"whole but large, reset", 12 * 1024, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The case's position in the table numbers the file: up0.jpg to up3.jpg.
        const QString name = QStringLiteral("up%1.jpg").arg(&c - cases);
        const QByteArray file(c.FileBytes, 'f');
        const QByteArray bytes = request(name, file);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, Server.Port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        // With Unwritten at 4, the last four bytes, the final "--\r\n", are never sent.
        socket.write(bytes.left(bytes.size() - c.Unwritten));
        socket.flush();
        // Every byte was handed to the client's system before the connection ends.
        ASSERT_EQ(socket.bytesToWrite(), 0);
        // The client's system hands over what the stand-in's takes; the line carries a little.
        QThread::msleep(100);
        // A linger of zero time makes abort end the connection with a reset. Whatever the client's
        // system still queued is then dropped, not delivered.
        if (c.Reset) {
            const linger reset{1, 0};
            setsockopt(socket.socketDescriptor(), SOL_SOCKET, SO_LINGER,
                       reinterpret_cast<const char*>(&reset), sizeof reset);
            socket.abort();
        } else {
            socket.disconnectFromHost();
        }
        if (c.Stored) {
            // The stored bytes must equal the whole file: what the line held when the client ended
            // the connection still arrived.
            EXPECT_TRUE(WaitUntil([&] { return !stored(name).isEmpty(); }, 10000));
            EXPECT_TRUE(stored(name) == file) << stored(name).size() << " bytes stored";
        } else {
            // Long enough for the line to carry even the large request whole, had it taken it.
            EXPECT_FALSE(WaitUntil([&] { return !stored(name).isEmpty(); }, 2500));
        }
    }
    // Only the two "whole" cases stored an upload.
    EXPECT_EQ(Server.Uploads().size(), 2);
}

TEST_F(GpStandInTest, FaultsThatComeLaterOrForOneAlbum)
{
    const QString galleries = Api(QStringLiteral("/v4/jobs/%1/galleries").arg(Sample.JobId));
    const int albums = Server.Galleries(Sample.JobId).size();
    // The first two lists as usual, every later one refused until cleared.
    Server.FailRequestsAfter(GpEndpoint::Galleries, 2, 503);
    EXPECT_EQ(Get(galleries, Token).Status, 200);
    EXPECT_EQ(Get(galleries, Token).Status, 200);
    EXPECT_EQ(Get(galleries, Token).Status, 503);
    EXPECT_EQ(Get(galleries, Token).Status, 503);
    // Other endpoints answer as usual.
    EXPECT_EQ(Get(Api(QStringLiteral("/v4/jobs")), Token).Status, 200);

    // Only the album of that name is refused, and it is not made.
    Server.RefuseGalleryCreation(QStringLiteral("Blue"), 500);
    // Only the name Blue is refused; Green is made.
    EXPECT_EQ(Post(galleries, Token, "{\"name\":\"Blue\"}").Status, 500);
    EXPECT_EQ(Post(galleries, Token, "{\"name\":\"Green\"}").Status, 201);
    EXPECT_EQ(Server.Galleries(Sample.JobId).size(), albums + 1);

    Server.ClearFaults();
    EXPECT_EQ(Get(galleries, Token).Status, 200);
    // Once cleared, Blue is made too.
    EXPECT_EQ(Post(galleries, Token, "{\"name\":\"Blue\"}").Status, 201);
    EXPECT_EQ(Server.Galleries(Sample.JobId).size(), albums + 2);

    // Clear takes them too.
    Server.FailRequestsAfter(GpEndpoint::Galleries, 0, 500);
    Server.RefuseGalleryCreation(QStringLiteral("Red"), 500);
    // Count 0 fails the very first list.
    EXPECT_EQ(Get(galleries, Token).Status, 500);
    Server.Clear();
    // Clear also drops the stored data, so a new job and a new token are made before Red can be
    // tried.
    const qint64 job = Server.AddJob(GpStandInJob{});
    const QString other = Api(QStringLiteral("/v4/jobs/%1/galleries").arg(job));
    Token = Server.IssueToken();
    EXPECT_EQ(Get(other, Token).Status, 200);
    // Red is made, so Clear also dropped the refusal set before it.
    EXPECT_EQ(Post(other, Token, "{\"name\":\"Red\"}").Status, 201);
}

// Started over https, every connection is TLS from end to end, straight or through the line: a
// client that trusts the tests' authority gets its answers, one that trusts only the system's
// authorities gets none, and neither does plain HTTP on that port. Through the line, what the
// line carries is the encrypted connection itself.
TEST(GpStandInTls, EveryConnectionIsTlsWithACertificateOnlyTheTestsTrust)
{
    GpStandIn::TrustTestAuthority();
    GpStandIn server;
    // Over https every address, including the one for files, shares the one port.
    ASSERT_TRUE(server.Start(0, GpScheme::Https));
    const QString token = server.IssueToken();
    for (const QString& url : {server.UrlAuth(), server.UrlApi(), server.UrlUpload(), server.UrlFiles()})
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:%1/").arg(server.Port())))
            << url.toStdString();
    const QString jobs = server.UrlApi() + QStringLiteral("/v4/jobs");

    // Rate 0 serves connections straight from the public port; 256 KiB/s relays them through the
    // line, which then carries the encrypted bytes.
    for (const qint64 rate : {0, 256 * 1024}) {
        SCOPED_TRACE(rate);
        server.SetLineRate(rate);
        // A manager of its own each time: no connection made before the line stays open.
        QNetworkAccessManager net;
        const THttp trusted = Wait(net.get(Request(jobs, token)));
        EXPECT_EQ(trusted.Error, QNetworkReply::NoError);
        EXPECT_EQ(trusted.Status, 200);

        QNetworkRequest untrusted = Request(jobs, token);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Only the system's authorities are trusted, so the handshake fails and no request reaches
        // the service.
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates());
        untrusted.setSslConfiguration(tls);
        // A manager of its own too, which has no connection to reuse.
        QNetworkAccessManager other;
        const THttp refused = Wait(other.get(untrusted));
        EXPECT_EQ(refused.Error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_EQ(refused.Status, 0);

        // Plain HTTP to a TLS port gets no HTTP answer; the loop waits until the connection ends
        // or 3 s pass.
        QTcpSocket plain;
        plain.connectToHost(QHostAddress::LocalHost, server.Port());
        ASSERT_TRUE(plain.waitForConnected(5000));
        plain.write("GET /api/v4/jobs HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                    token.toUtf8() + "\r\n\r\n");
        QByteArray answer;
        QDeadlineTimer deadline(3000);
        while (plain.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            if (plain.waitForReadyRead(100)) answer += plain.readAll();
        // Catches bytes that arrived together with the close, after the loop's last read.
        answer += plain.readAll();
        EXPECT_FALSE(answer.contains("HTTP/1.1")) << answer.toStdString();
    }
    // Only the two trusted requests reached the service.
    EXPECT_EQ(server.RequestCount(GpEndpoint::Jobs), 2);
}
