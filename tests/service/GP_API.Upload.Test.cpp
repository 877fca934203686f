#include "UploadFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace GpTest;
using namespace UploadTest;

TEST_F(GP_APIUpload, ListIntoAlbumsSkipsWhatTheServiceHas)
{
    const QString windowsPath = QStringLiteral("D:\\Export\\ABC_1.JPG"); // never read: it is skipped
    const QString sameNameOtherAlbum = MakeFile(QStringLiteral("abc_1.jpg"));
    const QString blankType = MakeFile(QStringLiteral("p2.jpg"));
    const QString group = MakeFile(QStringLiteral("p3.jpg"));
    AddItem(windowsPath, QStringLiteral("Class A"));
    AddItem(sameNameOtherAlbum, QStringLiteral("Class B"));
    AddItem(blankType, QStringLiteral("Class A"), QStringLiteral("  "));
    AddItem(group, QStringLiteral("Class B"), QStringLiteral("group"));
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    const int from = Api->LogAll().size();

    ASSERT_TRUE(Api->TASK_UploadPhotos()) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 3);
    EXPECT_EQ(Api->NumUpTaskErrors(), 0);
    ASSERT_FALSE(notified.isEmpty());
    EXPECT_EQ(notified.first(), QStringLiteral("Upload start."));
    EXPECT_TRUE(
        Matches(QStringLiteral("4 / 4 Photos uploaded \\(1 skipped, 0 errors\\) ") + kTime, notified.last()))
        << notified.last().toStdString();
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("[UP01]: Skipping 1 of 4.")), 1);
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("3 upload-tasks started (1).")), 1);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);

    // One line per file, sorted without regard to case, under the header.
    ASSERT_EQ(Api->UploadResults().size(), 5);
    EXPECT_EQ(Api->UploadResults().first(), QStringLiteral("Filename, Timestamp, Result"));
    QStringList sorted = Api->UploadResults().mid(1);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(sorted, Api->UploadResults().mid(1));
    const QMap<QString, QString> results = Results();
    EXPECT_EQ(results.value(windowsPath), QStringLiteral("Skipped"));
    EXPECT_EQ(results.value(sameNameOtherAlbum), QStringLiteral("Uploaded"));
    EXPECT_EQ(results.value(blankType), QStringLiteral("Uploaded"));
    EXPECT_EQ(results.value(group), QStringLiteral("Uploaded"));

    // Class A existed, Class B was made once for both of its files.
    const QList<GpStandInGallery> albums = Server.Galleries(Job);
    ASSERT_EQ(albums.size(), 2);
    const qint64 classB = albums[1].Id;
    EXPECT_EQ(albums[1].Name, QStringLiteral("Class B"));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 1);
    const auto& items = Api->UploadList();
    EXPECT_EQ(items[0]->GalleryID, ClassA);
    EXPECT_EQ(items[1]->GalleryID, classB);
    EXPECT_EQ(items[2]->phototype, QStringLiteral("individual"));

    // The requests: three parts in order, the file under its name without folder.
    const struct
    {
        QString FileName;
        const char* Type;
        qint64 Gallery;
    } sent[] = {
        {sameNameOtherAlbum, "individual", classB},
        {blankType, "individual", ClassA},
        {group, "group", classB},
    };
    const QList<GpStandInRequest> uploads = Server.Requests(GpEndpoint::Upload);
    ASSERT_EQ(uploads.size(), 3);
    for (const auto& s : sent) {
        const QString name = QFileInfo(s.FileName).fileName();
        const auto request = std::find_if(uploads.begin(), uploads.end(), [&](const GpStandInRequest& R) {
            return R.Part(QStringLiteral("file")) && R.Part(QStringLiteral("file"))->FileName == name;
        });
        ASSERT_NE(request, uploads.end()) << name.toStdString();
        EXPECT_EQ(request->Status, 201);
        EXPECT_EQ(request->Authorization, "Bearer " + Api->Token().toLatin1());
        ASSERT_EQ(request->Parts.size(), 3);
        EXPECT_EQ(request->Parts[0].Name, QStringLiteral("type"));
        EXPECT_EQ(request->Parts[0].Data, QByteArray(s.Type));
        EXPECT_EQ(request->Parts[1].Name, QStringLiteral("gallery_id"));
        EXPECT_EQ(request->Parts[1].Data, QByteArray::number(s.Gallery));
        EXPECT_EQ(request->Parts[2].Name, QStringLiteral("file"));
        EXPECT_EQ(request->Parts[2].ContentType, QByteArray("application/octet-stream"));
        EXPECT_EQ(request->Parts[2].Data, readAll(s.FileName));
    }

    // The service's CSV now lists every file in its album: a second run sends nothing.
    Server.ClearRequests();
    ASSERT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->NumPhotosSkipped(), 4);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
    EXPECT_TRUE(
        Matches(QStringLiteral("4 / 4 Photos uploaded \\(4 skipped, 0 errors\\) ") + kTime, LogAll().last()));

    // Overwriting sends them all again, without fetching the CSV.
    Server.ClearRequests();
    Api->SetUploadOverwrite(true);
    Api->UploadList().erase(Api->UploadList().begin());
    ASSERT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 3);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 0);
}

TEST_F(GP_APIUpload, FileInTheCsv)
{
    Server.SetCsvText(Job,
                      "\"Photo\",\"Album\",\r\n\"abc_1.jpg\",\"Class A\",\r\n\"Def.PNG\",\"Class B\",\r\n");
    ASSERT_TRUE(Api->GetCsv(false));
    const struct
    {
        const char* FileName;
        const char* Gallery;
        bool Listed;
    } cases[] = {
        {"D:\\Export\\ABC_1.JPG", "Class A", true},
        {"/home/me/abc_1.jpg", "class a", true},
        {"abc_1.jpg", " Class A ", true},
        {"abc_1.jpg", "Class B", false},
        {"abc_1.jpg", "", true},
        {"C:\\x\\def.png", "", true},
        {"abc_2.jpg", "", false},
        {"abc_1", "Class A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Api->CsvContainsFileName(QString::fromUtf8(c.FileName), QString::fromUtf8(c.Gallery)),
                  c.Listed)
            << c.FileName << " / " << c.Gallery;

    // Against the current album; none chosen: false.
    EXPECT_FALSE(Api->CsvContainsFileName(QStringLiteral("abc_1.jpg")));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class B"), false));
    EXPECT_FALSE(Api->CsvContainsFileName(QStringLiteral("abc_1.jpg")));
    EXPECT_TRUE(Api->CsvContainsFileName(QStringLiteral("x/def.png")));

    // An empty album name in the list skips by name alone.
    AddItem(QStringLiteral("/nowhere/ABC_1.jpg"), QString());
    const int from = Api->LogAll().size();
    ASSERT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("0 upload-tasks started (1).")), 1);
}

TEST_F(GP_APIUpload, FailedUploadsAreErrors)
{
    const struct
    {
        int Status;
        QByteArray Body;
        const char* Logged;
        const char* Reason; // in the communication log's line of each failed file and at the end
    } cases[] = {
        {200, "{}", "[UTC]: EGPJsonError: The member \"resource_id\" is missing",
         "The photo service answered something that is no upload receipt."},
        {200, "not json", "[UTC]: EGPJsonError: The member \"resource_id\" is missing",
         "The photo service answered something that is no upload receipt."},
        {500, "{\"resource_id\": \"77\"}", "[UTC]: EGPStatusError: 500 Internal Server Error",
         "The photo service answered 500 Internal Server Error."},
        // An answer like any other: no photo was looked for.
        {404, "{\"error\": \"no such album\"}", "[UTC]: EGPStatusError: 404 Not Found",
         "The photo service answered 404 Not Found."},
    };
    const QString first = MakeFile(QStringLiteral("first.jpg"));
    const QString second = MakeFile(QStringLiteral("second.jpg"));
    // A grace wait of a minute: the run must not sit it out.
    TGPTiming timing = FastTiming();
    timing.TaskGraceTurn = 500;
    Api->SetTiming(timing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Logged);
        Server.ClearFaults();
        Server.SetRawReply(GpEndpoint::Upload, c.Status, c.Body);
        Api->UploadList().clear();
        AddItem(first, QStringLiteral("Class A"));
        AddItem(second, QStringLiteral("Class A"));
        QStringList notified;
        Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
        const int from = Api->LogAll().size();
        QElapsedTimer watch;
        watch.start();

        EXPECT_FALSE(Api->TASK_UploadPhotos());
        EXPECT_LT(watch.elapsed(), 10000);
        EXPECT_EQ(Api->NumUpTaskErrors(), 2);
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
        const QString reason = QString::fromUtf8(c.Reason);
        EXPECT_EQ(notified.filter(QStringLiteral(" failed: ")).size(), 2);
        EXPECT_TRUE(notified.contains(QStringLiteral("Upload of \"second.jpg\" failed: ") + reason));
        EXPECT_EQ(Api->UploadFailure(), reason);
        EXPECT_FALSE(Api->UploadStopped());
        EXPECT_EQ(CountContaining(LogFrom(from), QString::fromUtf8(c.Logged)), 2);
        EXPECT_EQ(Results().value(second), QStringLiteral("Error"));
        EXPECT_EQ(Results().size(), 2);
        EXPECT_TRUE(Matches(QStringLiteral("0 / 2 Photos uploaded \\(0 skipped, 2 errors\\) ") + kTime,
                            notified.last()))
            << notified.last().toStdString();
    }
    // The handler writes into a list that is gone now.
    Api->OnMessage = nullptr;

    // A file that cannot be read is an error of its own.
    Server.ClearFaults();
    Server.ClearRequests();
    Api->UploadList().clear();
    AddItem(QDir(Folder.path()).filePath(QStringLiteral("missing.jpg")), QStringLiteral("Class A"));
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Api->NumUpTaskErrors(), 1);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[UTC]: EFileError: Cannot read ")), 1);
    EXPECT_TRUE(Api->UploadFailure().startsWith(
        QStringLiteral("Cannot read \"%1\": ")
            .arg(QDir(Folder.path()).filePath(QStringLiteral("missing.jpg")))))
        << Api->UploadFailure().toStdString();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
}

TEST_F(GP_APIUpload, AnAlbumThatCannotBeMadeHoldsBackItsOwnFilesOnly)
{
    // a1, a2 go into Class B, which the run makes; g1..g3 into Gone, whose creation the service
    // refuses. Class A exists and the service has abc_1.jpg there already.
    const QString status500 = QStringLiteral("The photo service answered 500 Internal Server Error.");
    const QString gone = QStringLiteral("The album \"Gone\" could not be created. ") + status500;
    const QString noList =
        QStringLiteral("The list of the albums on the service could not be fetched. ") + status500;
    const struct
    {
        const char* Name;
        QStringList Albums;     // of a1, a2, g1, g2, g3
        bool LookupFails;       // the list read again after the refusal cannot be read
        QStringList Sent;       // the files the service got, sorted
        QStringList Failed;     // the user log's line of each file held back
        QStringList AlbumLines; // the album step's own lines in the user log
    } cases[] = {
        {"the other album's files go",
         {"Class B", "Class B", "Gone", "Gone", "Gone"},
         false,
         {"a1.jpg", "a2.jpg"},
         {"g1.jpg", "g2.jpg", "g3.jpg"},
         {gone}},
        // The cache went with the failed read: Class A, which the service has, must not be made
        // again, so its files wait too.
        {"the list read again fails",
         {"Class A", "Class A", "Gone", "Gone", "Gone"},
         true,
         {},
         {"a1.jpg", "a2.jpg", "g1.jpg", "g2.jpg", "g3.jpg"},
         {noList, gone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearFaults();
        Server.ClearRequests();
        Server.RefuseGalleryCreation(QStringLiteral("Gone"), 500);
        Api->UploadList().clear();
        int i = 0;
        for (const char* name : {"a1.jpg", "a2.jpg", "g1.jpg", "g2.jpg", "g3.jpg"})
            AddItem(MakeFile(QString::fromUtf8(name)), c.Albums[i++]);
        // Gone comes first in the second case, so the look-up after its refusal is the second read.
        if (c.LookupFails) {
            std::rotate(Api->UploadList().begin(), Api->UploadList().begin() + 2, Api->UploadList().end());
            Server.FailRequestsAfter(GpEndpoint::Galleries, 1, 500);
        }
        const QStringList albumsBefore = Server.GalleryNames(Job);
        const qsizetype stored = Server.Uploads().size();
        const int from = Api->Log().size();

        EXPECT_FALSE(Api->TASK_UploadPhotos());
        // One creation request for Gone, none for an album the service has; the list read once,
        // and again only after the refusal.
        QStringList created;
        for (const GpStandInRequest& request : Server.Requests(GpEndpoint::CreateGallery))
            created << request.Json.toObject().value(QStringLiteral("name")).toString();
        created.sort();
        EXPECT_EQ(created, c.LookupFails ? QStringList{"Gone"} : (QStringList{"Class B", "Gone"}));
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Galleries), 2);
        QStringList sent;
        for (const GpStandInRequest& request : Server.Requests(GpEndpoint::Upload))
            sent << request.Part(QStringLiteral("file"))->FileName;
        sent.sort();
        EXPECT_EQ(sent, c.Sent);
        EXPECT_EQ(Server.Uploads().size() - stored, c.Sent.size());
        QStringList albumsAfter = albumsBefore;
        if (!c.LookupFails) albumsAfter << QStringLiteral("Class B");
        albumsAfter.sort();
        EXPECT_EQ(Server.GalleryNames(Job), albumsAfter);

        // Each file held back is an error with its album's reason: a line of its own, its result
        // line, and the album's sentence once.
        EXPECT_EQ(Api->NumPhotosUpLoaded(), c.Sent.size());
        EXPECT_EQ(Api->NumUpTaskErrors(), c.Failed.size());
        EXPECT_EQ(Api->UploadFailure(), gone);
        const QStringList log = Bodies(Api->Log().mid(from));
        QStringList failed;
        for (const QString& line : log)
            if (line.startsWith(QStringLiteral("Upload of \""))) failed << line;
        QStringList expected;
        for (const QString& file : c.Failed)
            expected << QStringLiteral("Upload of \"%1\" failed: %2")
                            .arg(file, file.startsWith(QLatin1Char('g')) ? gone : noList);
        failed.sort();
        EXPECT_EQ(failed, expected);
        for (const QString& line : c.AlbumLines)
            EXPECT_EQ(log.count(line), 1) << line.toStdString();
        for (const QString& file : c.Failed)
            EXPECT_EQ(Results().value(QDir(Folder.path()).filePath(file)), QStringLiteral("Error"));
        EXPECT_EQ(Api->UploadCounted(), !c.Sent.isEmpty());
    }

    // Once the service makes the album, the files held back go, each into its album.
    Server.ClearFaults();
    Server.ClearRequests();
    EXPECT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 5);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 1);
    const QStringList held = Server.Holdings(Job);
    for (const char* line : {"Class A|a1.jpg", "Class A|a2.jpg", "Gone|g1.jpg", "Gone|g2.jpg", "Gone|g3.jpg"})
        EXPECT_EQ(held.count(QString::fromUtf8(line)), 1) << line;
}

TEST_F(GP_APIUpload, StopDuringTheWait)
{
    for (int i = 0; i < 20; ++i)
        AddItem(MakeFile(QStringLiteral("p%1.jpg").arg(i)), QStringLiteral("Class A"));
    Server.SetDelay(GpEndpoint::Upload, 300);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    // Once the first files are on their way.
    Api->OnProgress = [&](TObject*, double) {
        if (Server.RequestCount(GpEndpoint::Upload) > 0 &&
            !LogAll().contains(QStringLiteral("Stop signalled.")))
            Api->Stop();
    };
    const int from = Api->LogAll().size();

    EXPECT_FALSE(Api->TASK_UploadPhotos());
    const QStringList lines = LogFrom(from);
    EXPECT_GT(CountContaining(lines, QStringLiteral("CANCEL ")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("[TUP1B]: EGPTaskCancelled: ")), 1);
    // The running uploads were aborted, the others never sent: the stop is no error of any file.
    const int sent = Server.RequestCount(GpEndpoint::Upload);
    EXPECT_LT(sent, 20);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 0) << "every upload waits longer than the stop";
    EXPECT_EQ(Api->NumUpTaskErrors(), 0);
    EXPECT_TRUE(Api->UploadStopped());
    EXPECT_EQ(Api->UploadFailure(), QString());
    EXPECT_TRUE(Matches(QStringLiteral("Stopped, 0 / 20 Photos uploaded \\(0 skipped, 0 errors\\) ") + kTime,
                        notified.last()))
        << notified.last().toStdString();
    // A result for each upload that had started; one aborted while it was being sent never
    // reached the service.
    EXPECT_GE(Results().size(), sent);
    EXPECT_LT(Results().size(), 20);
    for (const QString& result : Results())
        EXPECT_EQ(result, QStringLiteral("Stopped"));

    // Both flags are clear: a CSV fetch with one failed attempt makes its second one.
    Server.FailRequests(GpEndpoint::ExportCsv, 500, 1);
    EXPECT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(LogAll().last(), QStringLiteral("GetCSV finished (2) (+)."));
}

TEST_F(GP_APIUpload, RefusedRuns)
{
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_EQ(LogAll().last(), QStringLiteral("Error: Photo-List empty."));
    EXPECT_EQ(progress, std::vector<double>{100});
    EXPECT_TRUE(Api->UploadResults().isEmpty());

    // The file list needs an album.
    const QStringList files{MakeFile(QStringLiteral("a.jpg"))};
    progress.clear();
    EXPECT_FALSE(Api->TASK_UploadPhotos(files, QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Error: No Album for Upload selected."));
    EXPECT_EQ(progress, std::vector<double>{100});
    EXPECT_FALSE(Api->UploadPhotos(files, QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Error: No Album selected."));
    EXPECT_FALSE(Api->UploadPhoto(files.first(), QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Upload error: %1.").arg(files.first()));
    EXPECT_TRUE(Server.Requests().isEmpty());

    // While another upload runs: refused, and the running one keeps its counts and lines.
    AddItem(files.first(), QStringLiteral("Class A"));
    AddItem(QStringLiteral("X:\\abc_1.jpg"), QStringLiteral("Class A"));
    int calls = 0;
    bool refused = false;
    Api->OnProgress = [&](TObject*, double) {
        if (calls++ == 0 || Api->UploadResults().isEmpty()) return;
        if (!refused) {
            refused = true;
            EXPECT_FALSE(Api->TASK_UploadPhotos());
            EXPECT_EQ(LogAll().last(), QStringLiteral("Exit (In Progress)."));
        }
    };
    EXPECT_TRUE(Api->TASK_UploadPhotos());
    EXPECT_TRUE(refused);
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Api->UploadResults().size(), 3);
}

TEST_F(GP_APIUpload, NoFileIsSentWithoutALoginOrWithoutTheServicesFileList)
{
    AddItem(MakeFile(QStringLiteral("a.jpg")), QStringLiteral("Class A"));
    AddItem(MakeFile(QStringLiteral("b.jpg")), QStringLiteral("Class B"));
    const QString refused =
        QStringLiteral("The photo service no longer accepts the login: please log in again.");
    // Stops once the service was asked for AEndpoint's list: the file list has not come, or the
    // albums are not settled yet.
    QTimer requestWatch;
    requestWatch.setInterval(5);
    GpEndpoint watched = GpEndpoint::Unknown;
    QObject::connect(&requestWatch, &QTimer::timeout, [&] {
        if (Server.RequestCount(watched) == 0) return;
        requestWatch.stop();
        Api->Stop();
    });
    const auto stopOnceAsked = [&](GpEndpoint AEndpoint) {
        watched = AEndpoint;
        requestWatch.start();
    };
    const struct
    {
        const char* Name;
        bool Overwrite;
        std::function<void()> Arrange;
        QString Failure; // empty: stopped
    } cases[] = {
        {"never logged in", true, [&] { Api->SetToken(QString()); },
         QStringLiteral("You are not logged in to the photo service: please log in first.")},
        // The album to be made meets the refusal: the client is logged out before any file goes.
        {"the login refused while the albums are made", true, [&] { Server.RevokeTokens(); }, refused},
        {"the file list fails", false, [&] { Server.FailRequests(GpEndpoint::ExportCsv, 500); },
         QStringLiteral("The list of the files on the service could not be fetched. The photo service "
                        "answered 500 Internal Server Error.")},
        {"a stop while the file list comes", false,
         [&] {
             Server.SetDelay(GpEndpoint::ExportCsv, 200);
             stopOnceAsked(GpEndpoint::ExportCsv);
         },
         QString()},
        {"a stop while the albums are settled", true,
         [&] {
             Server.SetDelay(GpEndpoint::Galleries, 300);
             stopOnceAsked(GpEndpoint::Galleries);
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.ClearFaults();
        Server.ClearRequests();
        Api->SetToken(Server.IssueToken());
        Api->OnProgress = nullptr;
        Api->SetUploadOverwrite(c.Overwrite);
        c.Arrange();
        const int from = Api->Log().size();

        EXPECT_FALSE(Api->TASK_UploadPhotos());
        EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
        EXPECT_EQ(Api->NumPhotosUpLoaded(), 0);
        EXPECT_EQ(Api->UploadStopped(), c.Failure.isEmpty());
        EXPECT_EQ(Api->UploadFailure(), c.Failure);
        // Nothing of the run reached the service: it knows no count.
        EXPECT_FALSE(Api->UploadCounted());
        if (!c.Failure.isEmpty()) {
            EXPECT_TRUE(
                Bodies(Api->Log().mid(from)).contains(QStringLiteral("Upload not started: ") + c.Failure));
        }
    }
    Api->OnProgress = nullptr;
    // Never logged in, nothing at all was asked of the service.
    Server.ClearRequests();
    Api->SetToken(QString());
    EXPECT_FALSE(Api->TASK_UploadPhotos());
    EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST_F(GP_APIUpload, FileListIntoTheCurrentAlbum)
{
    ASSERT_TRUE(Api->GetGalleries(false));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class A"), false));
    const QStringList files{QStringLiteral("  ") + MakeFile(QStringLiteral("ABC_1.jpg")),
                            MakeFile(QStringLiteral("new.jpg")) + QStringLiteral(" ")};
    const int from = Api->LogAll().size();
    ASSERT_TRUE(Api->TASK_UploadPhotos(files, QStringLiteral(" group ")));
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 1);
    const QStringList lines = LogFrom(from);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("[UP02]: Skipping 1 of 2.")), 1);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("1 upload-tasks started (2).")), 1);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 0);
    const QList<GpStandInRequest> uploads = Server.Requests(GpEndpoint::Upload);
    ASSERT_EQ(uploads.size(), 1);
    // The type goes as given; the name trimmed.
    EXPECT_EQ(uploads[0].Part(QStringLiteral("type"))->Data, QByteArray(" group "));
    EXPECT_EQ(uploads[0].Part(QStringLiteral("file"))->FileName, QStringLiteral("new.jpg"));
    EXPECT_EQ(uploads[0].Part(QStringLiteral("gallery_id"))->Data, QByteArray::number(ClassA));
    EXPECT_EQ(Results().value(files[0].trimmed()), QStringLiteral("Skipped"));
    EXPECT_EQ(Results().value(files[1].trimmed()), QStringLiteral("Uploaded"));
}

TEST_F(GP_APIUpload, SingleFilesAndOneAfterAnother)
{
    ASSERT_TRUE(Api->GetCsv(false));
    ASSERT_TRUE(Api->GetGalleries(false));
    ASSERT_TRUE(Api->SecureGallery(QStringLiteral("Class A"), false));
    const QString listed = MakeFile(QStringLiteral("abc_1.jpg"));
    const QString fresh = MakeFile(QStringLiteral("fresh.jpg"));

    EXPECT_TRUE(Api->UploadPhoto(listed, QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Skipped %1.").arg(listed));
    EXPECT_TRUE(Api->UploadPhoto(fresh, QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Photo upload: %1.").arg(fresh));
    ASSERT_EQ(Server.Uploads().size(), 1);
    EXPECT_EQ(Api->UploadResponse(), QStringLiteral("\"%1\"").arg(Server.Uploads().first().Id));

    // A reply with another success status is still an upload; an error status is none.
    Server.SetSuccessStatus(GpEndpoint::Upload, 200);
    EXPECT_TRUE(Api->UploadPhoto(fresh, QStringLiteral("individual")));
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("Upload Error: Photo: %1 (Status: 200).").arg(fresh)),
              1);
    Server.SetRawReply(GpEndpoint::Upload, 409, "{\"resource_id\": \"5\"}");
    EXPECT_FALSE(Api->UploadPhoto(fresh, QStringLiteral("individual")));
    EXPECT_EQ(LogAll().last(), QStringLiteral("Upload error: %1.").arg(fresh));
    Server.ClearFaults();

    // One after another: listed, sent, missing.
    const QString missing = QDir(Folder.path()).filePath(QStringLiteral("missing.jpg"));
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    EXPECT_FALSE(
        Api->UploadPhotos({listed, MakeFile(QStringLiteral("next.jpg")), missing}, QStringLiteral("group")));
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 1);
    EXPECT_TRUE(notified.contains(QStringLiteral("Skipping 1 of 3.")));
    EXPECT_TRUE(notified.contains(QStringLiteral("Uploading 2 of 3.")));
    EXPECT_TRUE(notified.contains(QStringLiteral("Upload Error: %1 (Status: 0).").arg(missing)));
    EXPECT_TRUE(
        Matches(QStringLiteral("Finished, 2 / 3 Photos uploaded \\(1 skipped\\) ") + kTime, notified.last()))
        << notified.last().toStdString();
    EXPECT_EQ(Server.Uploads().last().Type, QStringLiteral("group"));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(GP_APIUpload, SimulationSendsNothing)
{
    Api->SetSimulate(true);
    AddItem(MakeFile(QStringLiteral("a.jpg")), QStringLiteral("Class 1a"));
    AddItem(MakeFile(QStringLiteral("IMG_0001.jpg")), QStringLiteral("Class 1a"));
    ASSERT_TRUE(Api->TASK_UploadPhotos());
    // The sample CSV lists IMG_0001.jpg in Class 1a.
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Api->NumPhotosUpLoaded(), 1);
    EXPECT_TRUE(Server.Requests().isEmpty());
}
