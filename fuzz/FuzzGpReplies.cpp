// Fuzz target for the photo-service client's handling of replies: the local stand-in of the
// service answers the request that the input's first byte picks with the rest of the input, and
// the client's operation reads it as it reads the service's replies, over real HTTP:
//   0: the job list, then every job's members;     1: the album list, then every album's members;
//   2: the CSV export (in line or in the background), then the rows' skip test;
//   3: a photo record, then the photo's fetch, check and save into a folder;
//   4: the login reply;                            5: an upload reply;
//   6: the reply to an album's creation.
// The status comes from the first byte too (200, 201, 404, 500), and for the CSV export and the
// photo record a variant (in the background; named after the identifier). In a photo record "@FILES@"
// stands for the stand-in's file address, so that a record can name a file that exists.
// Properties: no operation raises (each reports through its result and log); a photo never
// lands outside its folder; a received token can go into a header; a job list that is a JSON
// array is taken whole.
// Addresses other than the stand-in's go to a proxy that refuses at once, so a record never
// makes the run wait for a name lookup.

#include "FuzzSupport.h"
#include "GP_API.h"
#include "GpStandIn.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QTemporaryDir>

namespace {

const int kStatuses[] = {200, 201, 404, 500};
constexpr int kOperations = 7;

// Only the stand-in on this machine is reached directly.
class TLocalOnly : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& AQuery) override
    {
        if (AQuery.peerHostName() == QLatin1String("127.0.0.1")) return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};

struct TWorld
{
    QTemporaryDir Folder;
    GpStandIn Server;
    TGPApi Api;
    QString Import;
    QString UploadFile;
};

TWorld* World = nullptr;

TGPTiming Quick()
{
    TGPTiming timing;
    timing.CsvAttemptPause = 0;
    timing.CsvWaitLimit = 5000;
    timing.CsvPoll = 1;
    timing.CsvErrorPause = 0;
    timing.CancelPoll = 2;
    return timing;
}

void SetUpWorld()
{
    World = new TWorld;
    TWorld& w = *World;
    Fuzz::Check(w.Folder.isValid() && w.Server.Start(), "the stand-in does not start");
    GpStandInJob job;
    job.Name = QStringLiteral("School");
    const qint64 jobId = w.Server.AddJob(job);
    GpStandInPhoto photo;
    photo.Id = QStringLiteral("1");
    photo.JobId = jobId;
    photo.GalleryId = w.Server.AddGallery(jobId, QStringLiteral("Class 1a"));
    photo.FileName = QStringLiteral("IMG_0001.jpg");
    photo.Bytes = QByteArray("\xff\xd8 photo \xff\xd9");
    w.Server.AddPhoto(photo);

    TGPApi& api = w.Api;
    api.SetUrlAuth(w.Server.UrlAuth());
    api.SetUrlApi(w.Server.UrlApi());
    api.SetUrlUpload(w.Server.UrlUpload());
    api.SetTiming(Quick());
    api.SetTimeOut(3000);
    api.SetToken(w.Server.IssueToken());
    api.SetCurrentJobID(int(jobId));
    api.SetCSVExcludeSuffix1(QStringLiteral("_x"));
    api.SetUploadOverwrite(true);
    api.SetGetCSVAsync(false);
    Fuzz::Check(api.GetCsv(false) && api.SecureGallery(QStringLiteral("Class 1a"), false),
                "the stand-in's job does not load");

    w.Import = QDir(w.Folder.path()).filePath(QStringLiteral("Job/Import"));
    w.UploadFile = QDir(w.Folder.path()).filePath(QStringLiteral("upload.jpg"));
    QFile upload(w.UploadFile);
    Fuzz::Check(upload.open(QIODevice::WriteOnly) && upload.write("\xff\xd8 upload \xff\xd9") > 0,
                "the upload file cannot be made");
}

// Every file under the work folder, except the upload file, lies in the import folder; the
// photos are removed for the next input.
void CheckAndClearFiles()
{
    TWorld& w = *World;
    const QString inside = QDir(w.Import).absolutePath() + QLatin1Char('/');
    QDirIterator files(w.Folder.path(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = QFileInfo(files.next()).absoluteFilePath();
        if (file == QFileInfo(w.UploadFile).absoluteFilePath()) continue;
        Fuzz::Check(file.startsWith(inside), "a photo was written outside its folder");
        QFile::remove(file);
    }
}

void ReadJobs(const QByteArray& ABody)
{
    TGPApi& api = World->Api;
    const bool loaded = api.GetJobs();
    const QJsonDocument document = QJsonDocument::fromJson(ABody);
    if (loaded && document.isArray())
        Fuzz::Check(api.Jobs().Count() == document.array().size(), "a job list is not taken whole");
    for (int i = 0; i < api.Jobs().Count(); ++i) {
        try {
            (void)api.Jobs().IDs(i);
            (void)api.Jobs().Names(i);
            (void)api.Jobs().InternalNames(i);
        } catch (const Exception&) {
        }
    }
}

void ReadGalleries()
{
    TGPApi& api = World->Api;
    api.GetGalleries(false);
    const TGPGalleries& galleries = api.galleries();
    for (int i = 0; i < galleries.Count(); ++i) {
        try {
            (void)galleries.IDs(i);
            (void)galleries.Names(i);
            (void)galleries.Descriptions(i);
            (void)galleries.PhotoCount(i);
        } catch (const Exception&) {
        }
    }
    try {
        (void)galleries.GetNameById(5001);
    } catch (const Exception&) {
    }
}

void ReadCsv(bool AInBackground)
{
    TGPApi& api = World->Api;
    api.SetGetCSVAsync(AInBackground);
    if (api.GetCsv(false))
        Fuzz::Check(api.Csv().HeaderSL()->Count() > 0, "a CSV export loaded without a header");
    (void)api.CsvContainsFileName(QStringLiteral("IMG_0001.jpg"), QStringLiteral("Class 1a"));
    (void)api.CsvContainsFileName(QStringLiteral("C:\\folder\\IMG_0001.JPG"));
    api.SetGetCSVAsync(false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::StartGuiApplication();
    QNetworkProxyFactory::setApplicationProxyFactory(new TLocalOnly);
    SetUpWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray body;
    if (!Fuzz::Split(AData, ASize, &selector, &body)) return 0;
    TWorld& w = *World;
    TGPApi& api = w.Api;
    const int operation = selector % kOperations;
    const int status = kStatuses[(selector / kOperations) % 4];
    // The CSV fetch in the background, photos named after their identifier.
    const bool variant = (selector / (kOperations * 4)) % 2 == 1;
    w.Server.ClearFaults();
    w.Server.ClearRequests();

    switch (operation) {
    case 0:
        w.Server.SetRawReply(GpEndpoint::Jobs, status, body);
        ReadJobs(body);
        break;
    case 1:
        w.Server.SetRawReply(GpEndpoint::Galleries, status, body);
        ReadGalleries();
        break;
    case 2:
        w.Server.SetRawReply(GpEndpoint::ExportCsv, status, body, "text/csv");
        ReadCsv(variant);
        break;
    case 3:
        body.replace("@FILES@", w.Server.UrlFiles().toUtf8());
        w.Server.SetRawReply(GpEndpoint::PhotoRecord, status, body);
        api.SetSaveAsPhotoID(variant);
        api.GetPhotos(w.Import);
        CheckAndClearFiles();
        break;
    case 4: {
        const QString before = api.Token();
        w.Server.SetRawReply(GpEndpoint::Login, status, body);
        if (api.GetToken())
            Fuzz::Check(TGPHttp::IsHeaderToken(api.Token()), "a received token cannot go into a header");
        api.SetToken(before);
        break;
    }
    case 5:
        w.Server.SetRawReply(GpEndpoint::Upload, status, body);
        api.UploadPhoto(w.UploadFile, QStringLiteral("individual"));
        break;
    default:
        w.Server.SetRawReply(GpEndpoint::CreateGallery, status, body);
        api.SecureGallery(QStringLiteral("New album"), false);
        // Back to the job's albums, so that the album list does not grow from input to input.
        w.Server.ClearFaults();
        api.SecureGallery(QStringLiteral("Class 1a"), false);
        break;
    }
    return 0;
}
