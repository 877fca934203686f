// Requests that change what the service holds (an upload, an album's creation) whose answer is
// lost after the service carried them out: the connection is closed or reset before a byte of the
// answer. Qt's HTTP layer sends such a request again on its own; the client must not let it, must
// count the request as failed, and must leave each output and each album on the service once.
#include "GP_API.h"

#include "GpStandIn.h"
#include "GpTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QMap>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace GpTest;

namespace {

// The upload requests the stand-in received for each file name.
QMap<QString, int> UploadRequests(const GpStandIn& AServer)
{
    QMap<QString, int> counts;
    for (const GpStandInRequest& request : AServer.Requests(GpEndpoint::Upload))
        if (const GpStandInPart* file = request.Part(QStringLiteral("file"))) ++counts[file->FileName];
    return counts;
}

const char* LossName(GpAnswerLoss AHow)
{
    return AHow == GpAnswerLoss::Closed ? "closed" : "reset";
}

} // namespace

class GP_APIStoredOnce : public JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        if (HasFatalFailure()) return;
        ClassA = Server.AddGallery(Job, QStringLiteral("Class A"));
    }

    // A service with only the job and Class A, and a new client logged in there with the job
    // chosen: each case starts from nothing.
    void Anew()
    {
        Server.Clear();
        Job = Server.AddJob(GpStandInJob{});
        ClassA = Server.AddGallery(Job, QStringLiteral("Class A"));
        Api = std::make_unique<TGPApi>();
        ConnectTo(*Api, Server);
        Api->SetToken(Server.IssueToken());
        Api->SetCurrentJobID(int(Job));
    }

    // A local file of ASize bytes that differ along the file, so that a body sent out of order or
    // cut shows.
    QString MakeFile(const QString& AName, int ASize = 64)
    {
        QByteArray bytes(ASize, Qt::Uninitialized);
        for (int i = 0; i < ASize; ++i)
            bytes[i] = char((i * 7 + AName.size()) % 251);
        const QString fileName = QDir(Folder.path()).filePath(AName);
        writeAll(fileName, bytes);
        return fileName;
    }

    void AddItem(const QString& AFileName, const QString& AGallery)
    {
        auto item = std::make_unique<TGPUploadListItem>();
        item->FileName = AFileName;
        item->GalleryName = AGallery;
        Api->UploadList().push_back(std::move(item));
    }

    // A multipart upload of one small file into Class A, as the client sends it.
    TGPRequest UploadOfOneFile(bool ASendOnce) const
    {
        TGPRequest request;
        request.Method = "POST";
        request.BaseUrl = Server.UrlUpload();
        request.Token = Api->Token();
        request.TimeOut = 10000;
        request.SendOnce = ASendOnce;
        request.ContentType = "multipart/form-data; boundary=B";
        request.Body = "--B\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nindividual\r\n"
                       "--B\r\nContent-Disposition: form-data; name=\"gallery_id\"\r\n\r\n" +
                       QByteArray::number(ClassA) +
                       "\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\nbytes\r\n--B--\r\n";
        return request;
    }

    qint64 ClassA = 0;
};

TEST_F(GP_APIStoredOnce, ARequestSentOnceIsNotSentAgainWhenItsAnswerIsLost)
{
    // Without SendOnce, Qt sends the request again and hands on the second answer: the service
    // holds the photo twice while the caller hears of one upload. That is the fault the stand-in's
    // switch brings out; with SendOnce the request goes once and ends as a lost answer.
    for (const GpAnswerLoss how : {GpAnswerLoss::Closed, GpAnswerLoss::Reset})
        for (const bool once : {false, true}) {
            SCOPED_TRACE(testing::Message() << LossName(how) << (once ? " once" : " as Qt sends it"));
            Anew();
            Server.LoseAnswers(GpEndpoint::Upload, how);
            QNetworkAccessManager manager;
            QString outcome;
            try {
                outcome =
                    QString::number(TGPTransport::Execute(manager, UploadOfOneFile(once), nullptr, 5).Status);
            } catch (const EGPAnswerLost& E) {
                outcome = QStringLiteral("lost: ") + E.Message();
            } catch (const Exception& E) {
                outcome = QStringLiteral("other: ") + E.Message();
            }
            const int copies = once ? 1 : 2;
            EXPECT_EQ(outcome, once ? QStringLiteral("lost: The connection ended before the service answered")
                                    : QStringLiteral("201"));
            EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), copies);
            EXPECT_EQ(Server.Uploads().size(), copies);
        }
}

TEST_F(GP_APIStoredOnce, EachUploadCallSendsAFileOnceAndCountsALostAnswerAsFailed)
{
    enum class TCall { Single, Files, List };
    const QString big = MakeFile(QStringLiteral("big.jpg"), 600 * 1024);
    const QString small = MakeFile(QStringLiteral("small.jpg"));
    for (const GpAnswerLoss how : {GpAnswerLoss::Closed, GpAnswerLoss::Reset})
        for (const TCall call : {TCall::Single, TCall::Files, TCall::List}) {
            SCOPED_TRACE(testing::Message() << LossName(how) << " call " << int(call));
            Anew();
            // The big file's answer is lost, the small one's comes.
            Server.LoseAnswers(GpEndpoint::Upload, how, 1, QStringLiteral("big.jpg"));
            const int from = Api->LogAll().size();
            bool result = true;
            switch (call) {
            case TCall::Single:
                ASSERT_TRUE(Api->GetGalleries(false) && Api->SecureGallery(QStringLiteral("Class A"), false));
                result = Api->UploadPhoto(big, QStringLiteral("individual"));
                break;
            case TCall::Files:
                ASSERT_TRUE(Api->GetGalleries(false) && Api->SecureGallery(QStringLiteral("Class A"), false));
                result = Api->TASK_UploadPhotos({big, small}, QStringLiteral("individual"));
                break;
            case TCall::List:
                AddItem(big, QStringLiteral("Class A"));
                AddItem(small, QStringLiteral("Class A"));
                result = Api->TASK_UploadPhotos();
                break;
            }
            EXPECT_FALSE(result);
            EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
            EXPECT_EQ(UploadRequests(Server).value(QStringLiteral("big.jpg")), 1);
            EXPECT_GE(CountContaining(LogFrom(from),
                                      QStringLiteral("The connection ended before the service answered")),
                      1)
                << LogFrom(from).join(QLatin1Char('\n')).toStdString();
            // What the service holds is whole and there once.
            QByteArray stored;
            for (const GpStandInPhoto& photo : Server.Uploads())
                if (photo.FileName == QLatin1String("big.jpg")) stored = photo.Bytes;
            EXPECT_EQ(stored, readAll(big));
            if (call == TCall::Single) continue;
            EXPECT_EQ(Api->NumUpTaskErrors(), 1);
            EXPECT_EQ(Api->NumPhotosUpLoaded(), 1);
            EXPECT_TRUE(Api->UploadResults().filter(QStringLiteral(", Error")).value(0).startsWith(big));
            const QStringList held = Server.Holdings(Job);
            EXPECT_EQ(held, (QStringList{"Class A|big.jpg", "Class A|small.jpg"}));

            // The next run reads what the service holds and sends nothing.
            Server.ClearRequests();
            if (call == TCall::Files)
                EXPECT_TRUE(Api->TASK_UploadPhotos({big, small}, QStringLiteral("individual")));
            else
                EXPECT_TRUE(Api->TASK_UploadPhotos());
            EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
            EXPECT_EQ(Api->NumPhotosSkipped(), 2);
            EXPECT_EQ(Server.Holdings(Job), held);
        }
}

TEST_F(GP_APIStoredOnce, AnUploadRunLeavesEachOutputAndEachAlbumOnTheServiceOnce)
{
    // Class A exists, Class B and Class C are made by the run; p1 and p2 go into Class A, p3 and
    // p4 into Class B, p5 into Class C.
    const struct
    {
        const char* Name;
        GpEndpoint Endpoint;
        GpAnswerLoss How;
        int Times;
        const char* For;
        bool Result; // the run's: true only when the client knows every output is on the service
    } cases[] = {
        // The album is there once, and the list read again tells its identifier: every file of
        // it goes in.
        {"an album's creation", GpEndpoint::CreateGallery, GpAnswerLoss::Reset, 1, "Class B", true},
        {"every album's creation", GpEndpoint::CreateGallery, GpAnswerLoss::Closed, -1, "", true},
        {"one upload", GpEndpoint::Upload, GpAnswerLoss::Closed, 1, "p3.jpg", false},
        {"every upload", GpEndpoint::Upload, GpAnswerLoss::Reset, -1, "", false},
    };
    const QStringList expected{"Class A|p1.jpg", "Class A|p2.jpg", "Class B|p3.jpg", "Class B|p4.jpg",
                               "Class C|p5.jpg"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Anew();
        for (const char* album : {"Class A", "Class A", "Class B", "Class B", "Class C"})
            AddItem(MakeFile(QStringLiteral("p%1.jpg").arg(Api->UploadList().size() + 1)),
                    QString::fromUtf8(album));
        Server.LoseAnswers(c.Endpoint, c.How, c.Times, QString::fromUtf8(c.For));

        EXPECT_EQ(Api->TASK_UploadPhotos(), c.Result) << LogAll().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 2);
        EXPECT_EQ(Server.GalleryNames(Job), (QStringList{"Class A", "Class B", "Class C"}));
        EXPECT_EQ(Server.Holdings(Job), expected);
        for (const int requests : UploadRequests(Server))
            EXPECT_EQ(requests, 1);

        // A second run leaves the service as it is.
        Server.ClearFaults();
        Server.ClearRequests();
        EXPECT_TRUE(Api->TASK_UploadPhotos());
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
        EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
        EXPECT_EQ(Server.GalleryNames(Job), (QStringList{"Class A", "Class B", "Class C"}));
        EXPECT_EQ(Server.Holdings(Job), expected);
    }
}

TEST_F(GP_APIStoredOnce, WithoutTheServicesAlbumListNoAlbumIsMadeAndNoFileSent)
{
    // The cached list may lack an album the service has (made by an answer that was lost), so
    // an album list that cannot be read makes the run make none: the service could hold it.
    // Nor is a file sent without its album: into none the service would refuse it or keep it
    // where nobody looks.
    AddItem(MakeFile(QStringLiteral("p1.jpg")), QStringLiteral("Class A"));
    AddItem(MakeFile(QStringLiteral("p2.jpg")), QStringLiteral("Class B"));
    Server.FailRequests(GpEndpoint::Galleries, 500);
    const int from = Api->Log().size();
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Galleries), 1);
    EXPECT_EQ(Server.GalleryNames(Job), QStringList{"Class A"});
    EXPECT_TRUE(Server.Uploads().isEmpty());

    // Both files failed for the album list's reason, which the log names once; nothing of the
    // run reached the service, so it knows no count.
    const QString reason = QStringLiteral("The list of the albums on the service could not be fetched. The "
                                          "photo service answered 500 Internal Server Error.");
    EXPECT_EQ(Api->UploadFailure(), reason);
    EXPECT_EQ(Api->NumUpTaskErrors(), 2);
    EXPECT_FALSE(Api->UploadCounted());
    const QStringList log = Bodies(Api->Log().mid(from));
    EXPECT_EQ(log.count(reason), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Upload of \"")),
              (QStringList{QStringLiteral("Upload of \"p1.jpg\" failed: ") + reason,
                           QStringLiteral("Upload of \"p2.jpg\" failed: ") + reason}));
    EXPECT_EQ(Api->UploadResults().filter(QStringLiteral(", Error")).size(), 2);
}
