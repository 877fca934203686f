#include "GP_API.h"

#include "GpStandIn.h"
#include "GpTestSupport.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <zlib.h>

using namespace GpTest;

namespace {

// Builds distinct content for each seed: the seed's decimal digits repeated 2000 times between
// fixed leading and trailing bytes. Seed 3 gives 2000 '3' characters and seed 12 gives 4000
// characters, so different seeds differ in both bytes and checksum.
QByteArray PhotoBytes(int ASeed)
{
    return QByteArray("\xff\xd8 photo ") + QByteArray::number(ASeed).repeated(2000) + "\xff\xd9";
}

// Joins log lines with newlines into a std::string for gtest failure messages, so a failing check
// prints the whole log slice.
std::string Joined(const QStringList& ALines)
{
    return ALines.join(QLatin1Char('\n')).toStdString();
}

// CRC-32 of the bytes through zlib, starting from 0. The tests cast it to qint32 because the
// client's log lines print checksums as signed 32-bit numbers.
quint32 Crc(const QByteArray& ABytes)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef*>(ABytes.constData()), uInt(ABytes.size())));
}

} // namespace

// Each test gets a job with one gallery and a known Import path; Bytes keeps the expected content
// of every photo added, keyed by file name.
class GP_APIDownload : public JobFixture
{
protected:
    void SetUp() override
    {
        JobFixture::SetUp();
        // If the base SetUp failed fatally, Server or Api may not be usable, so the gallery is not
        // added.
        if (HasFatalFailure()) return;
        // Every photo added by AddPhoto attaches to this gallery of the fixture's job.
        Gallery = Server.AddGallery(Job, QStringLiteral("Class 1a"));
        // The path is only computed here, not created. Refused runs are checked to leave it
        // absent, and downloads create it themselves.
        Import = QDir(Folder.path()).filePath(QStringLiteral("Job/Import"));
    }

    QString AddPhoto(const QString& AFileName, const QByteArray& ABytes)
    {
        GpStandInPhoto photo;
        photo.JobId = Job;
        photo.GalleryId = Gallery;
        photo.FileName = AFileName;
        photo.Bytes = ABytes;
        const QString id = Server.AddPhoto(photo);
        Bytes[AFileName] = ABytes;
        return id;
    }

    // Photos IMG_0001.jpg ... with distinct bytes, and the CSV that lists them.
    QStringList AddPhotos(int ACount)
    {
        // Names are zero-padded to four digits: i = 7 gives IMG_0007.jpg and i = 12 gives
        // IMG_0012.jpg. Each gets PhotoBytes(i) as its content.
        QStringList ids;
        for (int i = 1; i <= ACount; ++i)
            ids << AddPhoto(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), PhotoBytes(i));
        // The CSV is loaded after all photos exist, so the client knows every photo id before a
        // download starts.
        LoadCsv();
        return ids;
    }

    // ASSERT_TRUE returns from this helper only; the fatal failure is still recorded against the
    // test.
    void LoadCsv() { ASSERT_TRUE(Api->GetCsv(false)); }

    QString ImportFile(const QString& AName) const { return QDir(Import).filePath(AName); }
    // Hidden files are listed too, so a temporary file left behind would show up. The list is
    // sorted by name so it can be compared with ordered expected lists.
    QStringList ImportFiles() const { return QDir(Import).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Id of the gallery made in SetUp; 0 until then.
    qint64 Gallery = 0;
    QString Import;
    // Expected bytes per file name, filled by AddPhoto and used to compare downloaded files.
    QHash<QString, QByteArray> Bytes;
};

// Pins every default of TGPTiming, so any change to a default shows up here as a failing check.
TEST(GP_APIDownloadDefaults, TimingOfTheTransfers)
{
    const TGPTiming timing;
    EXPECT_EQ(timing.TaskPoll, 50);
    EXPECT_EQ(timing.TaskGraceTurn, 250);
    EXPECT_EQ(timing.DownloadGraceTurns, 90);
    EXPECT_EQ(timing.UploadGraceTurns, 120);
    EXPECT_EQ(timing.DownloadPassPause, 100);
    EXPECT_EQ(timing.DownloadCancelPause, 25);
    EXPECT_EQ(timing.DownloadFilePause, 5);
    EXPECT_EQ(timing.DownloadFetchPause, 10);
    EXPECT_EQ(timing.DownloadTaskEndPause, 10);
    EXPECT_EQ(timing.UploadTaskPause, 50);
    EXPECT_EQ(timing.UploadStopPause, 250);
    // Low enough that the largest photo the limits allow passes it at any healthy speed.
    EXPECT_EQ(timing.RateFloorBytesPerSecond, 20 * 1024);
    EXPECT_EQ(timing.RateFloorFrom, 60000);
    const TGPRequest request;
    // A fresh TGPRequest takes its rate floor and its start time from the timing defaults.
    EXPECT_EQ(request.MinBytesPerSecond, timing.RateFloorBytesPerSecond);
    EXPECT_EQ(request.RateFloorFrom, timing.RateFloorFrom);
}

// FileNameOnly keeps what follows the last slash, backslash or drive colon. Thus "C:name.jpg"
// gives "name.jpg", and a name ending in a separator gives an empty string.
TEST(GP_APIDownloadDefaults, FileNameOnlyTakesEitherSeparator)
{
    const struct
    {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"D:\\Export\\ABC_1.JPG", "ABC_1.JPG"},
        {"/home/a/abc_1.jpg", "abc_1.jpg"},
        {"../../x.jpg", "x.jpg"},
        {"..\\..\\x.jpg", "x.jpg"},
        {"a/b\\c.jpg", "c.jpg"},
        {"C:name.jpg", "name.jpg"},
        {"plain.jpg", "plain.jpg"},
        {"folder/", ""},
        {"", ""},
    };
    // Each case is printed on failure, so the failing input is named.
    for (const auto& c : cases)
        EXPECT_EQ(TGPApi::FileNameOnly(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Expected)) << c.Name;
}

// Three photos with no faults must all arrive in the first of up to three passes, with no retry
// and no CRC error.
TEST_F(GP_APIDownload, ThreeMatchingPhotosInOnePass)
{
    const QStringList ids = AddPhotos(3);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };
    // Log size before the run; LogFrom(from) then holds only this run's lines.
    const int from = Api->LogAll().size();

    // 3 is the most passes allowed; on failure the whole log is printed.
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 3)) << LogAll().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 3);
    EXPECT_EQ(Api->NumPhotosSkipped(), 0);
    EXPECT_EQ(ImportFiles(), (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg"),
                                          QStringLiteral("IMG_0003.jpg")}));
    for (const QString& name : ImportFiles())
        EXPECT_EQ(readAll(ImportFile(name)), Bytes[name]) << name.toStdString();

    const QStringList lines = LogFrom(from);
    EXPECT_EQ(lines.first(), QStringLiteral("Downloading ..."));
    // The first pass is announced as loop 1 of 3; no second loop starts because every photo came
    // whole.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Download Loop 1 (3).")), 1);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Download Loop 2")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC false")), 0);
    // The summary line gives downloaded / total, the skip count, elapsed time as hh:mm:ss and the
    // CRC error count.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^3 / 3 Photos \\(0 skipped\\) \\(\\d\\d:\\d\\d:\\d\\d, CRC Errors: 0\\)$"))
            .match(lines.last())
            .hasMatch())
        << lines.last().toStdString();
    // The start reaches the handler; the summary is a full-log line only.
    EXPECT_EQ(notified.first(), QStringLiteral("Downloading ..."));
    // The summary goes only to the full log: it is neither sent to OnMessage nor written to the
    // user log (Log).
    EXPECT_FALSE(notified.contains(lines.last()));
    EXPECT_EQ(CountContaining(Bodies(Api->Log()), lines.last()), 0);
    ASSERT_FALSE(progress.empty());
    // The last progress value reported is exactly 100.
    EXPECT_EQ(progress.back(), 100);

    // The record asks with the token, the file address without.
    const QList<GpStandInRequest> records = Server.Requests(GpEndpoint::PhotoRecord);
    // One record request per photo, each sent with the client's bearer token.
    ASSERT_EQ(records.size(), 3);
    QStringList paths;
    for (const GpStandInRequest& request : records) {
        paths << request.Path;
        EXPECT_EQ(request.Authorization, "Bearer " + Api->Token().toLatin1());
    }
    // The tasks run in parallel, so requests arrive in any order; the paths are sorted before
    // being compared with the ids in the order they were added.
    std::sort(paths.begin(), paths.end());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(paths[i], QStringLiteral("/api/v4/photos/") + ids[i]);
    // The file is a plain GET: no API type asked for either, which a file host that negotiates the
    // content would refuse.
    const QList<GpStandInRequest> files = Server.Requests(GpEndpoint::PhotoFile);
    ASSERT_EQ(files.size(), 3);
    for (const GpStandInRequest& request : files) {
        // File requests carry no Authorization header and no Accept header, while record requests
        // ask for JSON.
        EXPECT_TRUE(request.Authorization.isEmpty());
        EXPECT_EQ(request.Header("Accept"), QByteArray());
    }
    for (const GpStandInRequest& request : records)
        EXPECT_EQ(request.Header("Accept"), "application/json");
}

// Checks that progress counts go out while tasks still run, not only at the end.
TEST_F(GP_APIDownload, CountsAreReportedWhileTasksRun)
{
    // More photos than workers, so that some are done while others still run; the delay leaves
    // the waiting thread many turns between the first photos and the last.
    AddPhotos(12);
    // Each record answer waits 250 ms, which spreads the photos over many turns of the waiting
    // thread.
    Server.SetDelay(GpEndpoint::PhotoRecord, 250);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };

    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 1));
    // Count messages read either "Downloading N of 12." or the same with a time estimate appended.
    const QStringList counts =
        notified.filter(QRegularExpression(QStringLiteral("^Downloading \\d+ of 12(\\.|, Time left: .*)$")));
    ASSERT_FALSE(counts.isEmpty()) << notified.join(QLatin1Char('\n')).toStdString();
    int last = 0;
    for (const QString& line : counts) {
        // The second space-separated word is the count: "Downloading 5 of 12." gives 5.
        const int done = line.section(QLatin1Char(' '), 1, 1).toInt();
        // Counts must rise strictly, so no message repeats or goes back, and the last one must
        // reach 12.
        EXPECT_GT(done, last);
        last = done;
    }
    EXPECT_EQ(last, 12) << "the count of the last photos was never shown";
    // Progress never goes down during the run.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

// Checks that with overwrite off, files already present are checked by checksum and skipped when
// they match, and fetched again when they differ.
TEST_F(GP_APIDownload, PresentFilesAreCheckedAndSkipped)
{
    AddPhotos(3);
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 3));
    // With overwrite off, the client compares files on disk with the service before fetching them.
    Api->SetDownloadOverwrite(false);
    // Only the second run's requests are counted below.
    Server.ClearRequests();
    const int from = Api->LogAll().size();

    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 3));
    // A skipped photo also counts as downloaded: 3 skipped and 3 downloaded.
    EXPECT_EQ(Api->NumPhotosSkipped(), 3);
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 3);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 0);
    const QString name = QStringLiteral("IMG_0002.jpg");
    const qint32 crc = qint32(Crc(Bytes[name]));
    // A skip line gives the path, then the service checksum and the local one, equal here, both as
    // signed 32-bit numbers.
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("skip %1 %2 %2").arg(ImportFile(name)).arg(crc)),
              1);
    EXPECT_EQ(CountContaining(LogFrom(from), QStringLiteral("skip ")), 3);
    EXPECT_TRUE(LogFrom(from).last().startsWith(QStringLiteral("3 / 3 Photos (3 skipped) (")));

    // A file that differs from the service's is fetched again and replaced.
    writeAll(ImportFile(name), "damaged");
    const int again = Api->LogAll().size();
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 3));
    EXPECT_EQ(Api->NumPhotosSkipped(), 2);
    // Only the damaged photo is fetched again. Its overwrite line gives the service checksum, then
    // the differing local one.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 1);
    EXPECT_EQ(readAll(ImportFile(name)), Bytes[name]);
    EXPECT_EQ(
        CountContaining(
            LogFrom(again),
            QStringLiteral("overwrite %1 %2 %3").arg(ImportFile(name)).arg(crc).arg(qint32(Crc("damaged")))),
        1);
}

// Checks that a photo whose record has no checksum is still fetched, written and counted, with CRC
// checking off and on.
TEST_F(GP_APIDownload, MissingCrcIsLoggedAndCountsWithoutAComparison)
{
    const QStringList ids = AddPhotos(3);
    // The second photo (row 1) comes without a checksum.
    Server.SetPhotoFault(ids[1], GpPhotoFault::MissingCrc);
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check);
        Api->SetPhotoCRCCheck(check);
        // Each loop round checks only its own log lines.
        const int from = Api->LogAll().size();

        // Fetched and counted: there is nothing to compare it with, so it is no CRC error.
        EXPECT_TRUE(Api->TASK_GetPhotos(Import, 3));
        EXPECT_EQ(Api->NumPhotosDownLoaded(), 3);
        EXPECT_EQ(Api->NumPhotosWhole(), 3);
        EXPECT_EQ(readAll(ImportFile(QStringLiteral("IMG_0002.jpg"))), Bytes[QStringLiteral("IMG_0002.jpg")]);
        const QStringList lines = LogFrom(from);
        // The line gives the zero-based row, 1, and the file name.
        EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC empty: 1 - IMG_0002.jpg ")), 1);
        // No second pass and no CRC error: a photo with nothing to compare counts as whole.
        EXPECT_EQ(CountContaining(lines, QStringLiteral("Download Loop 2")), 0);
        EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC false")), 0);
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(", CRC Errors: 0)"))) << lines.last().toStdString();
    }
}

// Checks that a photo whose bytes never match its checksum is fetched in every pass and never
// written, leaving an earlier copy unchanged.
TEST_F(GP_APIDownload, CrcMismatchIsFetchedInEveryPassAndNeverWritten)
{
    const QStringList ids = AddPhotos(3);
    // Only the third photo (row 2) gets a checksum that does not fit its bytes.
    Server.SetPhotoFault(ids[2], GpPhotoFault::WrongCrc);
    // An earlier, good copy of the photo must survive the bad fetches.
    ASSERT_TRUE(QDir().mkpath(Import));
    // This file must still hold these bytes after all passes.
    writeAll(ImportFile(QStringLiteral("IMG_0003.jpg")), "earlier good copy");
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    const int from = Api->LogAll().size();

    // The run fails because one photo never came whole; the other two count.
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 2);
    int fetches = 0;
    for (const GpStandInRequest& request : Server.Requests(GpEndpoint::PhotoFile))
        if (request.Path.endsWith(QLatin1Char('/') + ids[2])) ++fetches;
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(readAll(ImportFile(QStringLiteral("IMG_0003.jpg"))), QByteArray("earlier good copy"));

    const QStringList lines = LogFrom(from);
    // All three passes ran; the third is announced as loop 3 of 3.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Download Loop 3 (3).")), 1);
    // A retry message goes out before pass 2 and before pass 3, so there are 2 in all.
    const QStringList retries = notified.filter(QStringLiteral("Incomplete"));
    ASSERT_EQ(retries.size(), 2);
    const QRegularExpression retry(QStringLiteral(
        "^2 / 3 Photos \\(0 skipped\\): Incomplete, retry # (\\d)  \\(\\d\\d:\\d\\d:\\d\\d\\) $"));
    for (int pass = 1; pass <= 2; ++pass) {
        const QRegularExpressionMatch match = retry.match(retries[pass - 1]);
        ASSERT_TRUE(match.hasMatch()) << retries[pass - 1].toStdString();
        // The first retry message says retry # 1, the second retry # 2.
        EXPECT_EQ(match.captured(1).toInt(), pass);
    }
    // The mismatch is logged once with its row, 2, although the photo was fetched three times.
    EXPECT_EQ(lines.filter(QStringLiteral("CRC false: ")), QStringList{QStringLiteral("CRC false: 2")});
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(", CRC Errors: 1)")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("2 / 3 Photos (0 skipped) (")));
}

// Checks, for each kind of failed fetch, that the earlier file stays, no temporary file is left
// and nothing counts. The reason and the CRC error count must match the fault.
TEST_F(GP_APIDownload, FailedFetchesNeverReplaceAFileNorCount)
{
    const struct
    {
        // Fault set on the second photo (row 1).
        GpPhotoFault Fault;
        bool CrcCheck;
        // Expected text of the fetch's failure line.
        const char* Logged; // the fetch's failure line
        // Expected start of DownloadFailure() and of the "Photo 1 failed: " line.
        const char* Reason; // the start of the run's reason
        // Whether the bytes were compared with a checksum and differed, which makes a CRC error.
        bool Compared;      // whether a checksum was compared (and differed)
    } cases[] = {
        {GpPhotoFault::NotFound, true, "[DTC2]: EGPStatusError: 404 Not Found",
         "1 photo was not found on the service (404).", false},
        {GpPhotoFault::NotFound, false, "[DTC2]: EGPStatusError: 404 Not Found",
         "1 photo was not found on the service (404).", false},
        {GpPhotoFault::Truncated, true, "[DTC2]: EGPNetworkError: ", "1 photo could not be fetched: ", false},
        {GpPhotoFault::Truncated, false,
         "[DTC2]: EGPNetworkError: ", "1 photo could not be fetched: ", false},
        {GpPhotoFault::EmptyBody, true, "[DTC2]: EGPNetworkError: The file of photo ",
         "1 photo could not be fetched: The file of photo ", false},
        {GpPhotoFault::EmptyBody, false, "[DTC2]: EGPNetworkError: The file of photo ",
         "1 photo could not be fetched: The file of photo ", false},
        {GpPhotoFault::WrongCrc, true, "[DTC2]: DTask 1: The bytes of IMG_0002.jpg do not match its checksum",
         "1 photo did not match its checksum.", true},
        // Half the bytes and no length to tell: only the checksum shows it.
        {GpPhotoFault::CutWithoutLength, true,
         "[DTC2]: DTask 1: The bytes of IMG_0002.jpg do not match its checksum",
         "1 photo did not match its checksum.", true},
    };
    // The faults target ids[1], the second photo, which is row 1 in the log lines.
    const QStringList ids = AddPhotos(3);
    ASSERT_TRUE(QDir().mkpath(Import));
    const QString name = QStringLiteral("IMG_0002.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Fault));
        SCOPED_TRACE(c.CrcCheck);
        // Clears the previous case's fault so only this case's fault applies.
        Server.ClearFaults();
        Server.SetPhotoFault(ids[1], c.Fault);
        Api->SetPhotoCRCCheck(c.CrcCheck);
        // Rewritten each round, since every round must leave it as it was.
        writeAll(ImportFile(name), "earlier file");
        const int from = Api->LogAll().size();

        // One pass only, so the fault shows once in the log.
        EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
        EXPECT_EQ(Api->NumPhotosDownLoaded(), 2);
        EXPECT_EQ(Api->NumPhotosWhole(), 2);
        // Fetching every photo, the run never looked at the earlier file.
        EXPECT_EQ(Api->PhotoWhole(1), std::nullopt);
        EXPECT_EQ(Api->PhotoWhole(0), true);
        EXPECT_FALSE(Api->DownloadStopped());
        EXPECT_TRUE(Api->DownloadFailure().startsWith(QString::fromUtf8(c.Reason)))
            << Api->DownloadFailure().toStdString();
        EXPECT_EQ(readAll(ImportFile(name)), QByteArray("earlier file"));
        // No temporary file stays behind.
        EXPECT_EQ(ImportFiles().size(), 3) << ImportFiles().join(QLatin1Char(' ')).toStdString();
        const QStringList lines = LogFrom(from);
        EXPECT_EQ(CountContaining(lines, QString::fromUtf8(c.Logged)), 1) << Joined(lines);
        EXPECT_EQ(CountContaining(lines, QStringLiteral("Photo 1 failed: ") + QString::fromUtf8(c.Reason)), 1)
            << Joined(lines);
        // Only a checksum that was compared makes a CRC error.
        EXPECT_EQ(lines.filter(QStringLiteral("CRC false: ")),
                  c.Compared ? QStringList{QStringLiteral("CRC false: 1")} : QStringList());
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(", CRC Errors: %1)").arg(c.Compared ? 1 : 0)));
    }

    // Keeping the present photos that match, the run looks at the earlier file first: a damaged
    // one that a failed fetch leaves is known to be no photo.
    Api->SetDownloadOverwrite(false);
    Api->SetPhotoCRCCheck(true);
    for (const GpPhotoFault fault :
         {GpPhotoFault::WrongCrc, GpPhotoFault::NotFound, GpPhotoFault::Truncated}) {
        SCOPED_TRACE(int(fault));
        Server.ClearFaults();
        Server.SetPhotoFault(ids[1], fault);
        writeAll(ImportFile(name), "earlier file");
        EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
        EXPECT_EQ(Api->NumPhotosWhole(), 2);
        EXPECT_EQ(Api->PhotoWhole(1), false);
        // Row 2 is true because its file, written by the earlier rounds, matches the service.
        EXPECT_EQ(Api->PhotoWhole(2), true);
        EXPECT_EQ(readAll(ImportFile(name)), QByteArray("earlier file"));
    }

    // No record came: no photo was looked at, whatever the disk holds.
    Server.ClearFaults();
    // Every record request fails with 500, so no checksum is known for any row.
    Server.FailRequests(GpEndpoint::PhotoRecord, 500);
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    // Without a record, no row gets a verdict, whatever files are on disk.
    EXPECT_EQ(Api->NumPhotosWhole(), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Api->PhotoWhole(row), std::nullopt) << row;
    EXPECT_EQ(readAll(ImportFile(name)), QByteArray("earlier file"));
}

// Checks that service file names with folder parts or dots never write outside Import and that
// unusable names fail only their own photo.
TEST_F(GP_APIDownload, ServiceNamesStayInsideTheImportFolder)
{
    const QStringList names{QStringLiteral("../../x.jpg"),
                            QStringLiteral("..\\..\\y.jpg"),
                            QStringLiteral("sub/dir/z.jpg"),
                            QStringLiteral(".."),
                            QStringLiteral("."),
                            QStringLiteral("a/"),
                            QString()};
    // Seed equals the list index, so photo i has PhotoBytes(i).
    for (int i = 0; i < names.size(); ++i)
        AddPhoto(names[i], PhotoBytes(i));
    LoadCsv();
    const int from = Api->LogAll().size();

    // Runs once with plain names and once with photo-id names; each run fetches the three usable
    // names and fails the other four.
    for (const bool photoId : {false, true}) {
        Api->SetSaveAsPhotoID(photoId);
        EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
        EXPECT_EQ(Api->NumPhotosDownLoaded(), 3);
    }
    // Everything landed in Import, under the name without its folder part.
    EXPECT_EQ(
        QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
        QStringList{QStringLiteral("Job")});
    EXPECT_EQ(QDir(QDir(Folder.path()).filePath(QStringLiteral("Job")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Import")});
    // Six files: x, y and z under their plain names from the first run, and under the names with
    // the short hash from the second.
    EXPECT_EQ(ImportFiles().size(), 6);
    EXPECT_EQ(readAll(ImportFile(QStringLiteral("x.jpg"))), PhotoBytes(0));
    EXPECT_EQ(readAll(ImportFile(QStringLiteral("y.jpg"))), PhotoBytes(1));
    EXPECT_EQ(readAll(ImportFile(QStringLiteral("z.jpg"))), PhotoBytes(2));
    // The unusable names fail their photo, with the row in the line.
    const QStringList lines = LogFrom(from);
    // Rows 3 to 6 hold "..", ".", "a/" and the empty name; each fails once per run, so twice in
    // all.
    for (int row = 3; row < 7; ++row)
        EXPECT_EQ(CountContaining(lines, QStringLiteral("DTask %1: EGPJsonError: ").arg(row)), 2) << row;
}

// Checks that a drive prefix is dropped and that names made only of dots and blanks are refused.
TEST_F(GP_APIDownload, DriveAndDotOnlyNamesStayInsideTheImportFolder)
{
    // Windows reads "C:" as a drive and drops trailing dots and blanks, so "..." and ". ." would
    // name the folder or its parent there.
    const QStringList names{QStringLiteral("C:w.jpg"), QStringLiteral("..."), QStringLiteral(". ."),
                            QStringLiteral(".. ")};
    for (int i = 0; i < names.size(); ++i)
        AddPhoto(names[i], PhotoBytes(i));
    LoadCsv();
    const int from = Api->LogAll().size();

    // Only "C:w.jpg" is usable, saved as w.jpg; rows 1 to 3 fail once each.
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 1);
    EXPECT_EQ(ImportFiles(), QStringList{QStringLiteral("w.jpg")});
    EXPECT_EQ(readAll(ImportFile(QStringLiteral("w.jpg"))), PhotoBytes(0));
    const QStringList lines = LogFrom(from);
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(CountContaining(lines, QStringLiteral("DTask %1: EGPJsonError: ").arg(row)), 1) << row;
}

// Checks that photo-id naming inserts "_" and the short hash of the id before the extension,
// keeping the extension's case. Later runs look for the file under that same name.
TEST_F(GP_APIDownload, SaveAsPhotoIdAddsTheShortHash)
{
    const QString id = AddPhoto(QStringLiteral("IMG_0001.JPG"), PhotoBytes(1));
    LoadCsv();
    Api->SetSaveAsPhotoID(true);
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 1));
    // For IMG_0001.JPG this gives IMG_0001_, then HashShort32(id), then .JPG.
    const QString expected = QStringLiteral("IMG_0001_") + nStr::HashShort32(id) + QStringLiteral(".JPG");
    EXPECT_EQ(ImportFiles(), QStringList{expected});
    EXPECT_EQ(readAll(ImportFile(expected)), PhotoBytes(1));

    // The skip test looks under the same name.
    Api->SetDownloadOverwrite(false);
    Server.ClearRequests();
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 1));
    EXPECT_EQ(Api->NumPhotosSkipped(), 1);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 0);
}

// Checks that Stop() during a pass aborts the requests in flight, ends the download soon, counts
// nothing and leaves no flag set.
TEST_F(GP_APIDownload, StopDuringThePassEndsTheDownload)
{
    AddPhotos(20);
    // Every record takes far longer than a stop may: the stop aborts the ones on their way.
    Server.SetDelay(GpEndpoint::PhotoRecord, 20000);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    QElapsedTimer sinceStop;
    // Once the first photos are on their way.
    Api->OnProgress = [&](TObject*, double) {
        if (Server.RequestCount(GpEndpoint::PhotoRecord) > 0 && !sinceStop.isValid()) {
            sinceStop.start();
            Api->Stop();
        }
    };
    const int from = Api->LogAll().size();

    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    ASSERT_TRUE(sinceStop.isValid());
    // The stop must end the run within 5 s of being asked.
    EXPECT_LT(sinceStop.elapsed(), 5000);
    EXPECT_TRUE(Api->DownloadStopped());
    const QStringList lines = LogFrom(from);
    // At least one CANCEL line is logged, and the task loop logs its cancellation exactly once; no
    // second pass or retry follows.
    EXPECT_GT(CountContaining(lines, QStringLiteral("CANCEL ")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("DTasksLoop: EGPTaskCancelled: ")), 1);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Download Loop 2")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Incomplete")), 0);
    // The running ones were aborted, the others never asked the service; nothing was compared.
    EXPECT_LT(Server.RequestCount(GpEndpoint::PhotoRecord), 20);
    EXPECT_GT(CountContaining(lines, QStringLiteral("EGPNetworkError: The request was cancelled")), 0);
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 0);
    EXPECT_EQ(Api->NumPhotosWhole(), 0);
    EXPECT_TRUE(ImportFiles().isEmpty()) << ImportFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("CRC false: ")).size(), 0);

    // Neither the stop flag nor the busy flag is left set: a CSV fetch with one failed attempt
    // makes its second attempt.
    Server.ClearFaults();
    // The CSV export fails once with 500. The client's second attempt succeeds, which shows the
    // stop flag and the busy flag were cleared.
    Server.FailRequests(GpEndpoint::ExportCsv, 500, 1);
    EXPECT_TRUE(Api->GetCsv(false));
    EXPECT_EQ(LogAll().last(), QStringLiteral("GetCSV finished (2) (+)."));
}

// Checks that the client can be destroyed while its tasks still wait on slow requests.
TEST_F(GP_APIDownload, ClientCanGoWhileItsTasksRun)
{
    AddPhotos(20);
    // Records take 30 s, far longer than the destruction below may take.
    Server.SetDelay(GpEndpoint::PhotoRecord, 30000);
    // A handler that raises ends the download at once and leaves its tasks running.
    Api->OnProgress = [&](TObject*, double) {
        // The handler throws once a record request has been seen, which ends TASK_GetPhotos with
        // its tasks still running.
        if (Server.RequestCount(GpEndpoint::PhotoRecord) > 0) throw std::runtime_error("handler failed");
    };
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    // The exception from the handler is logged once under the [TGP2] tag.
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[TGP2]: ")), 1);
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 0);
    // The destructor ends the waiting tasks and waits until they have let go of the client.
    QElapsedTimer watch;
    watch.start();
    // Destroying the client must end the waiting tasks well inside the 30 s delay.
    Api.reset();
    EXPECT_LT(watch.elapsed(), 10000);
    EXPECT_LT(Server.RequestCount(GpEndpoint::PhotoRecord), 20);
    // No task got as far as a file request.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 0);
}

// Checks that each invalid precondition is refused with its own log line before any request is
// sent and without creating the folder.
TEST_F(GP_APIDownload, RefusedBeforeAnyRequest)
{
    AddPhotos(2);
    QTemporaryDir other;
    // A plain file named "file", so "file/Import" cannot be created as a folder.
    writeAll(QDir(other.path()).filePath(QStringLiteral("file")), "x");
    const QString belowAFile = QDir(other.path()).filePath(QStringLiteral("file/Import"));
    const struct
    {
        // A job id of 0 stands for no job selected.
        int JobId;
        bool ClearCsv;
        QString Path;
        int Passes;
        // Expected last log line; nullptr selects the folder-creation message built below.
        const char* Line;
    } cases[] = {
        {0, false, Import, 3, "Error: No Job selected."},
        {int(Job), true, Import, 3, "No Photo-IDs loaded, please load CSV first."},
        {int(Job), false, Import, 0, "Error: No download pass allowed (0)."},
        {int(Job), false, belowAFile, 3, nullptr},
        {int(Job), false, QStringLiteral("  "), 3, "Error: No folder for the photos."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line ? c.Line : "folder");
        Api->SetCurrentJobID(c.JobId);
        // The CSV is loaded only when a job is set and the case keeps the CSV; the no-CSV case
        // empties it instead.
        if (c.JobId > 0 && !c.ClearCsv) LoadCsv();
        if (c.ClearCsv) Api->Csv().Clear();
        // Only this case's requests remain, so the check below covers this case alone.
        Server.ClearRequests();
        EXPECT_FALSE(Api->TASK_GetPhotos(c.Path, c.Passes));
        // The folder message quotes the path with a trailing delimiter added.
        const QString line = c.Line ? QString::fromUtf8(c.Line)
                                    : QStringLiteral("Error: Folder \"%1\" cannot be created.")
                                          .arg(nPath::IncludeTrailingPathDelimiter(belowAFile));
        EXPECT_EQ(LogAll().last(), line);
        EXPECT_TRUE(Server.Requests().isEmpty());
    }
    // None of the refused runs created Import.
    EXPECT_FALSE(QFileInfo::exists(Import));
    // Nothing was left busy.
    Api->SetCurrentJobID(int(Job));
    LoadCsv();
    EXPECT_TRUE(Api->TASK_GetPhotos(Import, 1));
}

// Checks the one-after-another download: per-photo messages and progress, a 404 on one photo,
// skipping present files and a refused record.
TEST_F(GP_APIDownload, OneAfterAnother)
{
    const QStringList ids = AddPhotos(3);
    // The first photo (row 0) answers 404.
    Server.SetPhotoFault(ids[0], GpPhotoFault::NotFound);
    QStringList notified;
    Api->OnMessage = [&](TObject*, const QString& AMsg) { notified << AMsg; };
    std::vector<double> progress;
    Api->OnProgress = [&](TObject*, double AValue) { progress.push_back(AValue); };

    EXPECT_FALSE(Api->GetPhotos(Import));
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 2);
    EXPECT_EQ(ImportFiles(), (QStringList{QStringLiteral("IMG_0002.jpg"), QStringLiteral("IMG_0003.jpg")}));
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[GPH1]: EGPStatusError: 404 Not Found")), 1);
    // A message before each photo gives the count done so far: 0, 1, then 2 of 3.
    EXPECT_EQ(notified.filter(QStringLiteral("Downloading ")),
              (QStringList{QStringLiteral("Downloading 0 of 3."), QStringLiteral("Downloading 1 of 3."),
                           QStringLiteral("Downloading 2 of 3.")}));
    // The summary here has no skip count, just two spaces before the elapsed time, and ends with a
    // period.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2 / 3 Photos  \\(\\d\\d:\\d\\d:\\d\\d\\)\\.$"))
                    .match(notified.last())
                    .hasMatch())
        << notified.last().toStdString();
    // Progress is reported after each photo, including the failed one: 100/3, 200/3, then 100.
    EXPECT_EQ(progress, (std::vector<double>{100.0 / 3, 200.0 / 3, 100}));

    // Present files are skipped; a record the service refuses is a failed row.
    Server.ClearFaults();
    // One record request fails with 500; with overwrite off, the two present files still get their
    // records and are skipped.
    Server.FailRequests(GpEndpoint::PhotoRecord, 500, 1);
    Api->SetDownloadOverwrite(false);
    notified.clear();
    EXPECT_FALSE(Api->GetPhotos(Import));
    EXPECT_EQ(Api->NumPhotosSkipped(), 2);
    EXPECT_EQ(CountContaining(LogAll(), QStringLiteral("[GPH2]: EGPStatusError: 500 ")), 1);
    EXPECT_EQ(CountContaining(LogAll(),
                              QStringLiteral("[GPH]: skip ") + ImportFile(QStringLiteral("IMG_0003.jpg"))),
              1);
    // Each skip sends a "Skipping " message.
    EXPECT_EQ(notified.filter(QStringLiteral("Skipping ")).size(), 2);
    // With the fault gone, a third run fetches the missing photo and all three files are there.
    EXPECT_TRUE(Api->GetPhotos(Import));
    EXPECT_EQ(ImportFiles().size(), 3);
}

// Checks that simulation mode writes sample photos for the CSV it gives, without any request to
// the server.
TEST_F(GP_APIDownload, SimulationWritesSamplePhotos)
{
    Api->SetSimulate(true);
    // 1001 is the job id the simulation is asked for; its CSV must list 3 photos.
    Api->SetCurrentJobID(1001);
    ASSERT_TRUE(Api->GetCsv(false));
    ASSERT_EQ(Api->Csv().Count(), 3);
    Api->SetSaveAsPhotoID(true);
    ASSERT_TRUE(Api->TASK_GetPhotos(Import, 1));
    EXPECT_EQ(Api->NumPhotosDownLoaded(), 3);
    const QStringList files = ImportFiles();
    ASSERT_EQ(files.size(), 3);
    // Names use photo-id naming; the first file's id is "3001".
    EXPECT_EQ(files[0], QStringLiteral("IMG_0001_") + nStr::HashShort32(QStringLiteral("3001")) +
                            QStringLiteral(".jpg"));
    for (const QString& name : files)
        EXPECT_TRUE(readAll(ImportFile(name)).startsWith("\xff\xd8\xff")) << name.toStdString();
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// Checks that a photo sent too slowly is ended by the rate floor in each pass, reported as a
// time-out and not as a cancellation.
TEST_F(GP_APIDownload, ATricklingPhotoTimesOutInEveryPass)
{
    const QStringList ids = AddPhotos(3);
    // One byte every 20 ms never lets the time-out pass, but stays far below the floor, which the
    // test lets start after 300 ms.
    Server.SetPhotoFault(ids[1], GpPhotoFault::Trickle);
    // One byte every 20 ms is about 50 bytes per second, far below a floor of 1000 bytes per
    // second.
    Server.SetTrickleInterval(20);
    TGPTiming timing = FastTiming();
    timing.RateFloorBytesPerSecond = 1000;
    // The floor applies from 300 ms into a transfer, so each slow fetch ends soon after that.
    timing.RateFloorFrom = 300;
    Api->SetTiming(timing);
    const int from = Api->LogAll().size();
    QElapsedTimer watch;
    watch.start();

    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    // Three passes of the slow photo must finish well inside 20 s.
    EXPECT_LT(watch.elapsed(), 20000);
    EXPECT_FALSE(Api->DownloadStopped());
    EXPECT_EQ(Api->NumPhotosWhole(), 2);
    EXPECT_EQ(Api->DownloadFailure(), QStringLiteral("The photo service did not answer in time."));
    const QStringList lines = LogFrom(from);
    // Logged as what it is, in each of the three passes.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("[DTC2]: EGPTimeOut: The request timed out: ")), 3)
        << Joined(lines);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("Operation canceled")), 0);
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC false")), 0);
    // The other two photos are written; the slow one left no file.
    EXPECT_EQ(ImportFiles(), (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0003.jpg")}));
}

// Checks that photo bodies are streamed to disk and cut at the per-photo limit, with memory use
// staying low and nothing left behind.
TEST_F(GP_APIDownload, EndlessPhotosGoToTheDiskNotIntoMemory)
{
    // As many photos as the client fetches at once, each an endless body: held in memory up to
    // the limit, they would take eight times the limit at once.
    AddPhotos(8);
    constexpr qint64 kMiB = 1024 * 1024;
    TGPReplyLimits limits;
    // 32 MiB is 33554432 bytes, the number quoted in the log lines below.
    limits.Photo = 32 * kMiB;
    Api->SetReplyLimits(limits);
    Server.SetHugeReply(GpEndpoint::PhotoFile, -1, false);
    // Tells whether peak memory can be measured on this platform; the memory check runs only then.
    const bool measured = ResetPeakMemory();
    const qint64 before = PeakMemory();
    const int from = Api->LogAll().size();

    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));

    if (measured) {
        // Eight bodies held in memory up to the limit would take 256 MiB; the rise must stay under
        // 200 MiB.
        EXPECT_LT(PeakMemory() - before, 200 * kMiB);
    }
    // Each of 8 photos fails in each of 3 passes: 24 lines.
    EXPECT_EQ(CountContaining(LogFrom(from),
                              QStringLiteral("[DTC2]: EGPNetworkError: The reply is longer than the 33554432 "
                                             "bytes allowed")),
              24);
    // The reason gives the number of failed photos, 8, and the cause.
    EXPECT_TRUE(Api->DownloadFailure().startsWith(
        QStringLiteral("8 photos could not be fetched: The reply is longer")))
        << Api->DownloadFailure().toStdString();
    // What each wrote went with it.
    EXPECT_TRUE(ImportFiles().isEmpty()) << ImportFiles().join(QLatin1Char(' ')).toStdString();
}

// Checks that when the file host stops answering partway, the photos already complete stay, the
// rest fail with a reason, and a later run fetches only those.
TEST_F(GP_APIDownload, AServiceThatStopsAnsweringLeavesTheWholePhotosAndSaysWhy)
{
    AddPhotos(12);
    // Photos are fetched several at once: whichever eight come first are whole.
    Server.StopAnsweringAfter(GpEndpoint::PhotoFile, 8);
    const int from = Api->LogAll().size();

    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 3));
    EXPECT_FALSE(Api->DownloadStopped());
    EXPECT_EQ(Api->NumPhotosWhole(), 8);
    EXPECT_EQ(ImportFiles().size(), 8) << ImportFiles().join(QLatin1Char(' ')).toStdString();
    for (const QString& name : ImportFiles())
        EXPECT_EQ(readAll(ImportFile(name)), Bytes[name]) << name.toStdString();
    EXPECT_TRUE(Api->DownloadFailure().startsWith(QStringLiteral("The photo service cannot be reached: ")))
        << Api->DownloadFailure().toStdString();
    const QStringList lines = LogFrom(from);
    // No checksum was compared for the four that never came.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC false")), 0) << Joined(lines);
    // Nothing was compared for the four missing photos, so the summary reports 0 CRC errors.
    EXPECT_EQ(CountContaining(lines, QStringLiteral("CRC Errors: 0)")), 1);
    // Each of the four missing photos has its own failure line with the reason.
    EXPECT_EQ(lines
                  .filter(QRegularExpression(QStringLiteral("^Photo \\d+ failed: The photo service cannot be "
                                                            "reached: ")))
                  .size(),
              4)
        << Joined(lines);

    // Back again, a run that keeps what is there fetches only the other four.
    Server.ClearFaults();
    Server.ClearRequests();
    // With overwrite off, the 8 present files match and are skipped.
    Api->SetDownloadOverwrite(false);
    EXPECT_TRUE(Api->TASK_GetPhotos(Import, 3));
    // Only the 4 missing photos are requested; afterwards all 12 are whole and no failure is
    // reported.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 4);
    EXPECT_EQ(Api->NumPhotosWhole(), 12);
    EXPECT_EQ(Api->DownloadFailure(), QString());
}

// Checks that a 401 from the file host leaves the login alone, while a 401 from the service clears
// the token and reports a login problem.
TEST_F(GP_APIDownload, ALoginTheServiceNoLongerTakesLogsTheClientOut)
{
    AddPhotos(3);
    const QString token = Api->Token();
    // The file host answers 401 for its own reasons: the login is not its business.
    Server.FailRequests(GpEndpoint::PhotoFile, 401);
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    // The token stays and no login problem is set; only the download failure names the 401.
    EXPECT_EQ(Api->Token(), token);
    EXPECT_EQ(Api->LoginProblem(), QString());
    EXPECT_EQ(Api->DownloadFailure(), QStringLiteral("The photo service answered 401 Unauthorized."));

    // The service itself refuses the token: the client is logged out and says so.
    Server.ClearFaults();
    // The service now refuses the client's token.
    Server.RevokeTokens();
    // Size of the user log, so only this run's user lines are checked.
    const int user = Api->Log().size();
    EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    EXPECT_EQ(Api->Token(), QString());
    EXPECT_EQ(Api->LoginProblem(),
              QStringLiteral("The photo service no longer accepts the login: please log in again."));
    EXPECT_EQ(Api->DownloadFailure(),
              QStringLiteral("The photo service no longer accepts the login: please log in again."));
    // The user log gives the status code in its own wording, once.
    EXPECT_EQ(Bodies(Api->Log().mid(user))
                  .filter(QStringLiteral(
                      "The photo service no longer accepts the login (401); please log in again."))
                  .size(),
              1);
    // A new login forgets it.
    Api->SetToken(Server.IssueToken());
    EXPECT_EQ(Api->LoginProblem(), QString());
}

// Checks that write errors name the file and the system's reason, and that a file that could not
// be written leaves nothing behind.
TEST_F(GP_APIDownload, AFullDiskNamesThePhotoAndTheSystemsReason)
{
#ifdef Q_OS_UNIX
    AddPhotos(2);
    // A photo of 200 KB against a limit of 100 KB per file (no mount needed).
    AddPhoto(QStringLiteral("IMG_9999.jpg"), QByteArray(200 * 1024, 'b'));
    LoadCsv();
    ASSERT_TRUE(QDir().mkpath(Import));
    {
        // The size limit holds only inside this block and is lifted when the object goes out of
        // scope.
        const TFileSizeLimit limit(100 * 1024);
        EXPECT_FALSE(Api->TASK_GetPhotos(Import, 1));
    }
    // The failure quotes the full path of the photo over the limit and the system's text for the
    // error.
    EXPECT_EQ(Api->DownloadFailure(), QStringLiteral("Cannot write \"%1\": File too large.")
                                          .arg(ImportFile(QStringLiteral("IMG_9999.jpg"))));
    // The two small photos are written; the large one left no file.
    EXPECT_EQ(ImportFiles(), (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("IMG_0002.jpg")}));

    // A small file system that fills up, as a real disk does.
    TSmallFileSystem disk(1024 * 1024);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    // Filled before the run; the checks below expect at least IMG_9999.jpg not to fit.
    disk.Fill(64 * 1024);
    const QString full = disk.FilePath(QStringLiteral("Import"));
    EXPECT_FALSE(Api->TASK_GetPhotos(full, 1));
    EXPECT_TRUE(Api->DownloadFailure().startsWith(QStringLiteral("Cannot write \"%1").arg(full)))
        << Api->DownloadFailure().toStdString();
    EXPECT_TRUE(Api->DownloadFailure().endsWith(QStringLiteral(": No space left on device.")))
        << Api->DownloadFailure().toStdString();
    // The reason must come from the system's real error, never a generic one.
    EXPECT_FALSE(Api->DownloadFailure().contains(QStringLiteral("Unknown error")));
    // Whatever did not fit left no temporary file.
    const QStringList left = QDir(full).entryList(QDir::Files | QDir::Hidden);
    // Any file that did land holds its photo's complete bytes.
    for (const QString& name : left)
        EXPECT_EQ(readAll(QDir(full).filePath(name)), Bytes[name]) << name.toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("IMG_9999.jpg")));
#else
    GTEST_SKIP() << "file-size limits are a Unix facility";
#endif
}
