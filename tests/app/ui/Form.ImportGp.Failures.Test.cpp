// The import's ways out short of a finished import, each in the real main window against the
// stand-in: the message it ends with, the files it leaves, and the window back at rest (closing
// allowed, the client's handlers detached, the start strip shown).
#include "ScreenFixture.h"

#include "Rules.ImportRun.h"
#include "ToolClass.nFile.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace {

const QString Original = QStringLiteral("Metadata.gporiginal.csv");
const QByteArray OneRow = "album,access code,photo\r\nOld,X1,old.jpg\r\n";

// Faults that the fetch of a photo meets, and the reason the import's end gives for one photo.
const struct
{
    const char* Name;
    GpPhotoFault Fault;
    const char* Reason;
} kPhotoFaults[] = {
    {"a wrong checksum", GpPhotoFault::WrongCrc, "1 photo did not match its checksum."},
    {"no such file", GpPhotoFault::NotFound, "1 photo was not found on the service (404)."},
    // Half the bytes, no length to tell: only the checksum shows it.
    {"cut without a length", GpPhotoFault::CutWithoutLength, "1 photo did not match its checksum."},
};

} // namespace

class ImportFailureTest : public ScreenTest
{
protected:
    // A service job of ACount participants in album "A", each with one index photo "p<i>.jpg";
    // opened in the local job "Job" (with ACsv as its table, when given) and the import screen
    // entered, logged in. AShape may change each participant's values (Lastname at index 1,
    // Street at 9).
    void Prepare(int ACount, const QByteArray& ACsv = QByteArray(),
                 const std::function<void(int AIndex, QStringList& AValues)>& AShape = {})
    {
        GpStandInJob job;
        job.Name = QStringLiteral("Small");
        job.InternalName = QStringLiteral("small");
        JobId = Server.AddJob(job);
        const qint64 album = Server.AddGallery(JobId, QStringLiteral("A"));
        for (int i = 0; i < ACount; ++i) {
            GpStandInParticipant participant;
            participant.JobId = JobId;
            participant.Values = QStringList{QStringLiteral("F%1").arg(i), QStringLiteral("L%1").arg(i)};
            for (int c = 2; c < 13; ++c)
                participant.Values << QString();
            participant.Values << QStringLiteral("C%1").arg(i) << QStringLiteral("9%1").arg(i);
            if (AShape) AShape(i, participant.Values);
            GpStandInPhoto photo;
            photo.JobId = JobId;
            photo.GalleryId = album;
            photo.FileName = QStringLiteral("p%1.jpg").arg(i);
            photo.IndexPhoto = true;
            photo.Participant = Server.AddParticipant(participant);
            photo.Bytes = GpStandIn::MakePortraitJpeg(i);
            PhotoIds << Server.AddPhoto(photo);
        }
        MakeJob(QStringLiteral("Job"), ServiceJobBytes(JobId, job.Name, job.InternalName));
        if (!ACsv.isEmpty()) Write(WorkingFolder() + QStringLiteral("/Job/Import/Metadata.csv"), ACsv);
        StartWithJob(QStringLiteral("Job"));
        EnterImportLoggedIn();
    }

    // Answers up to the album choice with album A checked.
    void ScriptToAlbums(bool AOverwriteQuestion = false)
    {
        Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
        if (AOverwriteQuestion) Script.Expect(ImportTexts::ConfirmOverwrite).Click(mrYes);
        Script.Expect(ImportTexts::AlbumQuestion).Check({QStringLiteral("A")}).Click(mrOk);
    }

    // Runs an import of the albums (ScriptToAlbums) and clicks Stop once AFetches photo files have
    // been asked for and AMs ms have passed since; its end message must match AEnd. The ms from the
    // click to that message; -1 when it never came.
    qint64 StopWhileFetching(int AFetches, int AMs, const QRegularExpression& AEnd)
    {
        QElapsedTimer sinceStop;
        QElapsedTimer fetching;
        WhenRunning(
            [&] {
                if (!fetching.isValid() && Server.RequestCount(GpEndpoint::PhotoFile) >= AFetches)
                    fetching.start();
                return fetching.isValid() && fetching.elapsed() >= AMs;
            },
            [&] {
                sinceStop.start();
                Click(QStringLiteral("ButtonStop"));
            });
        ScriptToAlbums();
        qint64 stopToEnd = -1;
        Script.ExpectMatch(AEnd).Do([&](TnDlgEx&) { stopToEnd = sinceStop.elapsed(); }).Click(mrOk);
        Click(QStringLiteral("ButtonStart"));
        EXPECT_TRUE(WatchFired());
        return stopToEnd;
    }

    QStringList Photos() const { return ImportFiles().filter(QRegularExpression(QStringLiteral("\\.jpg$"))); }
    // The Import folder without the dated copies of the table, one per import.
    QStringList FilesBesideTheCopies() const
    {
        QStringList files = ImportFiles();
        files.removeIf(
            [](const QString& AName) { return AName.startsWith(QStringLiteral("Metadata.csv_")); });
        return files;
    }
    // A column of the job's table, sorted.
    QStringList Column(const QString& AField)
    {
        QStringList values;
        for (int row = 0; row < Job().CsvList().Count(); ++row)
            values << Job().CsvList().GetValueStr(row, AField);
        values.sort();
        return values;
    }
    // The local file of the participant's photo.
    QString PhotoFile(int AIndex)
    {
        return Job().MakeImportFilename(QStringLiteral("p%1.jpg").arg(AIndex), PhotoIds[AIndex]);
    }

    qint64 JobId = 0;
    QStringList PhotoIds;
};

TEST_F(ImportFailureTest, ServiceErrorOnTheCsvExportWritesNothing)
{
    Prepare(2);
    Server.FailRequests(GpEndpoint::ExportCsv, 500);
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    // The reason on a line of its own, the progress bar not standing full behind it.
    Script
        .Expect(
            ImportTexts::CsvFailed(QStringLiteral("The photo service answered 500 Internal Server Error.")))
        .Do([this](TnDlgEx&) { EXPECT_EQ(Find<QProgressBar>(QStringLiteral("ProgressBar"))->value(), 0); })
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_GT(Server.RequestCount(GpEndpoint::ExportCsv), 1) << "the client tries again";
    EXPECT_TRUE(ImportFiles().isEmpty());
    EXPECT_FALSE(Job().JobData().IndexOfName(QStringLiteral("ImportSelectedAlbums")) >= 0);
}

TEST_F(ImportFailureTest, StopWhileTheServicePreparesTheCsv)
{
    Prepare(2);
    // Without the stop the export would come and the album question after it.
    Server.SetDelay(GpEndpoint::ExportCsv, 20000);
    WhenRunning(
        [this] { return ImportScreen()->Processing() && Server.RequestCount(GpEndpoint::ExportCsv) > 0; },
        [this] {
            Screenshot(QStringLiteral("waiting"));
            Click(QStringLiteral("ButtonStop"));
        });
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::CsvFailed(QStringLiteral("The fetch was stopped."))).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    EXPECT_TRUE(WatchFired());
    ExpectIdle();
    EXPECT_TRUE(ImportFiles().isEmpty());
}

TEST_F(ImportFailureTest, NoAlbumCheckedLeavesOnlyTheCopyAsReceived)
{
    Prepare(2);
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion).Check({}).Click(mrOk);
    Script.Expect(ImportTexts::NoAlbums).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(ImportFiles(), QStringList{Original});
    EXPECT_EQ(Job().CsvList().Count(), 0);
}

TEST_F(ImportFailureTest, AFaultyPhotoIsKeptOutAndTheNextImportFetchesOnlyIt)
{
    Prepare(3);
    bool again = false;
    for (const auto& c : kPhotoFaults) {
        SCOPED_TRACE(c.Name);
        QFile::remove(PhotoFile(1));
        Server.ClearFaults();
        Server.SetPhotoFault(PhotoIds[1], c.Fault);
        ScriptToAlbums(again);
        again = true;
        Script.Expect(ImportTexts::Incomplete(2, 3, QString::fromUtf8(c.Reason))).Click(mrOk);
        Click(QStringLiteral("ButtonStart"));
        ExpectIdle();
        // Not in the job, nothing half-written beside it; the others whole.
        EXPECT_FALSE(QFileInfo::exists(PhotoFile(1)));
        EXPECT_EQ(FilesBesideTheCopies(),
                  (QStringList{QStringLiteral("Metadata.csv"), Original, QFileInfo(PhotoFile(0)).fileName(),
                               QFileInfo(PhotoFile(2)).fileName()}));
        for (int i : {0, 2}) {
            GpStandInPhoto served;
            ASSERT_TRUE(Server.Photo(PhotoIds[i], &served));
            EXPECT_EQ(readAll(PhotoFile(i)), served.Bytes);
        }
        EXPECT_EQ(Job().CsvList().Count(), 3);

        // The service sends it whole again: the next import fetches that one only.
        Server.ClearFaults();
        Server.ClearRequests();
        ScriptToAlbums(true);
        Script.Expect(ImportTexts::Finished(3)).Click(mrOk);
        Click(QStringLiteral("ButtonStart"));
        ExpectIdle();
        GpStandInPhoto served;
        ASSERT_TRUE(Server.Photo(PhotoIds[1], &served));
        EXPECT_EQ(readAll(PhotoFile(1)), served.Bytes);
        ASSERT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 1);
        EXPECT_TRUE(Server.Requests(GpEndpoint::PhotoFile).first().Path.endsWith(PhotoIds[1]));
    }
}

TEST_F(ImportFailureTest, ATricklingPhotoTimesOutAndTheRunEndsIncomplete)
{
    Prepare(3);
    Server.SetPhotoFault(PhotoIds[1], GpPhotoFault::Trickle);
    Server.SetTrickleInterval(20);
    // The floor starts after 300 ms here, not after a minute.
    TGPTiming timing = gGPApi->Timing();
    timing.RateFloorBytesPerSecond = 1000;
    timing.RateFloorFrom = 300;
    gGPApi->SetTiming(timing);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Incomplete(2, 3, QStringLiteral("The photo service did not answer in time.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    // Nothing under its name, nothing half-written beside it.
    EXPECT_FALSE(QFileInfo::exists(PhotoFile(1)));
    EXPECT_EQ(Photos().size(), 2) << ImportFiles().join(' ').toStdString();
    EXPECT_EQ(ImportFiles().size(), 5) << ImportFiles().join(' ').toStdString();
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("EGPTimeOut: The request timed out")),
              3);
}

TEST_F(ImportFailureTest, AStopDuringATricklingPhotoEndsTheRunWithinSeconds)
{
    Prepare(3);
    // One byte every 5 s: no time-out without bytes ever passes, and the floor only starts after a
    // minute.
    Server.SetPhotoFault(PhotoIds[1], GpPhotoFault::Trickle);
    Server.SetTrickleInterval(5000);
    const qint64 stopToEnd = StopWhileFetching(
        3, 5000, QRegularExpression(QRegularExpression::escape(ImportTexts::Stopped(2, 3))));
    ExpectIdle();
    EXPECT_GE(stopToEnd, 0);
    EXPECT_LT(stopToEnd, 5000);
    EXPECT_FALSE(QFileInfo::exists(PhotoFile(1)));
    EXPECT_EQ(ImportFiles().size(), 5) << ImportFiles().join(' ').toStdString();
}

TEST_F(ImportFailureTest, TheServiceStopsAnsweringAfterEightOfTwelvePhotos)
{
    Prepare(12);
    Server.StopAnsweringAfter(GpEndpoint::PhotoFile, 8);
    ScriptToAlbums();
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral(
            "Incomplete\\|8 of 12 photos processed\\.<BR><BR>The photo service cannot be reached: .+\\.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Photos().size(), 8);
    // No checksum was compared for the four that never came.
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("CRC false")), 0);
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("CRC Errors: 0)")), 1);

    // Back again: a re-import fetches only the other four.
    Server.ClearFaults();
    Server.ClearRequests();
    ScriptToAlbums(true);
    Script.Expect(ImportTexts::Finished(12)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 4);
    EXPECT_EQ(Photos().size(), 12);
}

TEST_F(ImportFailureTest, AnEndShortOfAllPhotosCountsTheJobsWholePhotos)
{
    Prepare(30);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(30)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    // Five are lost: the job holds 25 of its 30 photos, whole.
    for (int i = 25; i < 30; ++i)
        ASSERT_TRUE(QFile::remove(PhotoFile(i)));

    // The service ends while the album choice is open: the export comes, then nothing more.
    Server.ClearRequests();
    Server.StopAnsweringAfter(GpEndpoint::ExportCsv, 1);
    ScriptToAlbums(true);
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral(
            "Incomplete\\|25 of 30 photos processed\\.<BR><BR>.*The photo service cannot be reached: .+")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 0);
    EXPECT_EQ(Photos().size(), 25);

    // A stop at the same point: the photo records are awaited.
    Server.ClearFaults();
    Server.ClearRequests();
    Server.SetDelay(GpEndpoint::PhotoRecord, 20000);
    WhenRunning([this] { return Server.RequestCount(GpEndpoint::PhotoRecord) > 0; },
                [this] { Click(QStringLiteral("ButtonStop")); });
    ScriptToAlbums(true);
    Script.Expect(ImportTexts::Stopped(25, 30)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_TRUE(WatchFired());
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 0);
    EXPECT_EQ(Photos().size(), 25);
}

TEST_F(ImportFailureTest, ADamagedEarlierPhotoIsNotCountedWhenItsFetchFails)
{
    Prepare(12);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(12)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    const QByteArray whole = readAll(PhotoFile(1));
    const QByteArray half = whole.left(whole.size() / 2);
    for (const auto& c : kPhotoFaults) {
        SCOPED_TRACE(c.Name);
        // Cut to half on disk, and the service fails to send it again.
        Write(PhotoFile(1), half);
        Server.ClearFaults();
        Server.SetPhotoFault(PhotoIds[1], c.Fault);
        ScriptToAlbums(true);
        Script.Expect(ImportTexts::Incomplete(11, 12, QString::fromUtf8(c.Reason))).Click(mrOk);
        Click(QStringLiteral("ButtonStart"));
        ExpectIdle();
        // The damaged copy stays as it was; nothing half-written beside it.
        EXPECT_EQ(readAll(PhotoFile(1)), half);
        EXPECT_EQ(Photos().size(), 12);
    }

    // Sent whole again, it replaces the damaged copy.
    Server.ClearFaults();
    ScriptToAlbums(true);
    Script.Expect(ImportTexts::Finished(12)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(readAll(PhotoFile(1)), whole);
}

TEST_F(ImportFailureTest, EndlessPhotosEndTheRunWithoutFillingTheMemory)
{
    // As many photos as the client fetches at once, each without end: held in memory up to the
    // (lowered) limit, they would take eight times it at once.
    Prepare(8);
    constexpr qint64 kMiB = 1024 * 1024;
    TGPReplyLimits limits = gGPApi->ReplyLimits();
    limits.Photo = 32 * kMiB;
    gGPApi->SetReplyLimits(limits);
    Server.SetHugeReply(GpEndpoint::PhotoFile, -1, false);
    ScriptToAlbums();
    Script
        .Expect(ImportTexts::Incomplete(
            0, 8,
            QStringLiteral(
                "8 photos could not be fetched: The reply is longer than the 33554432 bytes allowed.")))
        .Click(mrOk);
    const bool measured = GpTest::ResetPeakMemory();
    const qint64 before = GpTest::PeakMemory();
    Click(QStringLiteral("ButtonStart"));
    if (measured) {
        EXPECT_LT(GpTest::PeakMemory() - before, 200 * kMiB);
    }
    ExpectIdle();
    EXPECT_TRUE(Photos().isEmpty());
    EXPECT_EQ(FilesBesideTheCopies(), (QStringList{QStringLiteral("Metadata.csv"), Original}));
}

TEST_F(ImportFailureTest, APhotoThatDoesNotFitOnTheDiskNamesTheFileAndTheReason)
{
#ifdef Q_OS_UNIX
    Prepare(3);
    ScriptToAlbums();
    Script
        .ExpectMatch(QRegularExpression(
            QStringLiteral("Incomplete\\|0 of 3 photos processed\\.<BR><BR>Cannot write \"") +
            QRegularExpression::escape(ImportFolder()) + QStringLiteral(".+\\.jpg\": File too large\\.")))
        .Click(mrOk);
    {
        // The tables fit, the photos do not.
        const TFileSizeLimit limit(2000);
        Click(QStringLiteral("ButtonStart"));
    }
    ExpectIdle();
    EXPECT_FALSE(Script.Transcript().join(' ').contains(QStringLiteral("Unknown error")));
    EXPECT_EQ(Job().CsvList().Count(), 3);
    // No photo and no temporary file.
    EXPECT_EQ(ImportFiles().size(), 3) << ImportFiles().join(' ').toStdString();
    EXPECT_TRUE(Photos().isEmpty());
#else
    GTEST_SKIP() << "file-size limits are a Unix facility";
#endif
}

TEST_F(ImportFailureTest, StopDuringSlowPhotosKeepsWholePhotosOnly)
{
    // More photos than the client fetches at once, each slow: a stop comes while most still wait.
    constexpr int count = 40;
    Prepare(count);
    Server.SetDelay(GpEndpoint::PhotoFile, 200);
    WhenRunning([this] { return !Photos().isEmpty(); },
                [this] {
                    Screenshot(QStringLiteral("downloading"));
                    Click(QStringLiteral("ButtonStop"));
                });
    ScriptToAlbums();
    Script.ExpectMatch(QRegularExpression(QStringLiteral("Stopped\\|\\d+ of 40 photos processed\\.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_TRUE(WatchFired());
    ExpectIdle();

    const QRegularExpressionMatch stopped =
        QRegularExpression(QStringLiteral("Stopped\\|(\\d+) of 40")).match(Script.Transcript().join('\n'));
    ASSERT_TRUE(stopped.hasMatch()) << Script.Transcript().join('\n').toStdString();
    const int done = stopped.captured(1).toInt();
    EXPECT_GE(done, 1);
    EXPECT_LT(done, count);
    // Only the table, its copies and photos that were finished: no half-written temporary file.
    QStringList expected{Original, QStringLiteral("Metadata.csv")};
    for (int i = 0; i < count; ++i)
        expected << QFileInfo(PhotoFile(i)).fileName();
    for (const QString& file : ImportFiles()) {
        if (file.startsWith(QStringLiteral("Metadata.csv_"))) continue;
        EXPECT_TRUE(expected.contains(file)) << file.toStdString();
        if (file.endsWith(QStringLiteral(".jpg"))) {
            EXPECT_FALSE(QImage(ImportPath(file)).isNull()) << file.toStdString();
        }
    }
    EXPECT_EQ(Photos().size(), done);
}

TEST_F(ImportFailureTest, ACopyAsReceivedThatCannotBeWrittenChangesNothing)
{
    Prepare(3, OneRow);
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::ConfirmOverwrite).Click(mrYes);
    Script.Expect(ImportTexts::WriteFailed(TImportRun::OriginalCsvName(Job().FilenameCsv()))).Click(mrOk);
    {
        // As a full disk would: every write beyond a few bytes fails.
        const TFileSizeLimit limit(64);
        Click(QStringLiteral("ButtonStart"));
    }
    ExpectIdle();
    EXPECT_EQ(PlainMessages.Messages.size(), 1) << "the table's own message";
    EXPECT_EQ(ImportFiles(), QStringList{QStringLiteral("Metadata.csv")});
    EXPECT_EQ(readAll(Job().FilenameCsv()), OneRow);
    EXPECT_EQ(Job().CsvList().Count(), 1);
}

TEST_F(ImportFailureTest, ATableThatCannotBeWrittenFetchesNoPhoto)
{
    Prepare(3);
    // Something holds the place of "Metadata.csv".
    ASSERT_TRUE(QDir().mkpath(ImportPath(QStringLiteral("Metadata.csv/held"))));
    ScriptToAlbums();
    Script.Expect(ImportTexts::WriteFailed(Job().FilenameCsv())).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(PlainMessages.Messages.size(), 1) << "the table's own message";
    EXPECT_TRUE(Photos().isEmpty());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoRecord), 0);
    EXPECT_EQ(Job().CsvList().Count(), 0);
    // The dated copy went first; the copy as received before it.
    EXPECT_EQ(ImportFiles().size(), 2) << ImportFiles().join(' ').toStdString();
    EXPECT_TRUE(ImportFiles().contains(Original));
}

TEST_F(ImportFailureTest, AJobWithOneRowAsksAndNoChangesNothing)
{
    Prepare(2, OneRow);
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::ConfirmOverwrite).Click(mrNo);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    EXPECT_EQ(ImportFiles(), QStringList{QStringLiteral("Metadata.csv")});
    EXPECT_EQ(readAll(Job().FilenameCsv()), OneRow);
}

TEST_F(ImportFailureTest, FiltersThatLeaveNoRowImportNothing)
{
    // This customer's rework keeps only its own photo names; "p0.jpg" is none of them.
    FirstParam = VedoruzoravuParameter;
    Script.Expect(QStringLiteral("Command line parameter|Program startet with parameter vedoruzoravu."))
        .Click(mrOk);
    Prepare(2);
    ScriptToAlbums();
    Script.Expect(ImportTexts::NothingToImport).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(ImportFiles(), QStringList{Original});
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoRecord), 0);
}

TEST_F(ImportFailureTest, ExportsInAnEightBitCharsetImportTheirNamesRight)
{
    Prepare(2, QByteArray(), [](int AIndex, QStringList& AValues) {
        AValues[1] = AIndex == 0 ? QStringLiteral("Müller") : QStringLiteral("Bäcker");
    });
    bool again = false;
    for (const char* charset : {"iso-8859-1", "windows-1252"}) {
        SCOPED_TRACE(charset);
        Server.SetCsvCharset(charset);
        ScriptToAlbums(again);
        Script.Expect(ImportTexts::Finished(2)).Click(mrOk);
        Click(QStringLiteral("ButtonStart"));
        ExpectIdle();
        again = true;
        EXPECT_EQ(Column(QStringLiteral("lastname")),
                  (QStringList{QStringLiteral("Bäcker"), QStringLiteral("Müller")}));
        // The job's table keeps them in its own 8-bit form.
        EXPECT_TRUE(readAll(Job().FilenameCsv()).contains("M\xfcller"));
    }
}

TEST_F(ImportFailureTest, AQuotedAddressOverTwoLinesIsOneParticipant)
{
    Prepare(2, QByteArray(), [](int AIndex, QStringList& AValues) {
        if (AIndex == 0) AValues[9] = QStringLiteral("Main St 1\r\nBuilding B");
    });
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(2)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    ASSERT_EQ(Job().CsvList().Count(), 2);
    EXPECT_EQ(Column(QStringLiteral("street")),
              (QStringList{QString(), QStringLiteral("Main St 1\u000bBuilding B")}));
    // A header and two rows, in the copy as received too.
    EXPECT_EQ(readAll(Job().FilenameCsv()).count("\r\n"), 3);
    EXPECT_EQ(readAll(ImportPath(Original)).count("\r\n"), 3);
}

TEST_F(ImportFailureTest, AQuoteLeftOpenImportsLineByLine)
{
    Prepare(2);
    // The first row's street opens a quote that nothing closes: each line stays a row.
    Server.SetCsvText(JobId, "Photo,Photo ID,Type,IndexPhoto,Album,Firstname,Lastname,Street,Access Code\r\n"
                             "p0.jpg," +
                                 PhotoIds[0].toUtf8() +
                                 ",individual,1,A,F0,L0,\"Main St,C0\r\n"
                                 "p1.jpg," +
                                 PhotoIds[1].toUtf8() + ",individual,1,A,F1,L1,Elm St,C1\r\n");
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(2)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Column(QStringLiteral("street")),
              (QStringList{QStringLiteral("Elm St"), QStringLiteral("Main St,C0")}));
    EXPECT_EQ(Photos().size(), 2);
}

TEST_F(ImportFailureTest, AReplyThatIsNoExportKeepsTheEarlierCopyAndSaysWhy)
{
    Prepare(2);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(2)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    const QByteArray original = readAll(ImportPath(Original));
    const QByteArray table = readAll(Job().FilenameCsv());
    ASSERT_FALSE(original.isEmpty());

    // Binary bytes that happen to pass as UTF-8.
    Server.SetRawReply(GpEndpoint::ExportCsv, 200,
                       QByteArray("PK\x03\x04\x14\0\0\0\x08\0photo,album\r\n", 24),
                       "application/octet-stream");
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::ConfirmOverwrite).Click(mrYes);
    Script.Expect(ImportTexts::CsvFailed(QStringLiteral("The reply is no CSV export: it holds binary data.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(readAll(ImportPath(Original)), original);
    EXPECT_EQ(readAll(Job().FilenameCsv()), table);
    EXPECT_EQ(Job().CsvList().Count(), 2);
}

TEST_F(ImportFailureTest, AnExportWithOnlyItsHeaderIsAnEmptyJob)
{
    Prepare(2);
    Server.SetCsvText(
        JobId, "\"Photo\",\"Photo ID\",\"Type\",\"IndexPhoto\",\"Album\",\"Firstname\",\"Lastname\",\r\n");
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion)
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.ResultStringList().Count(), 0); })
        .Click(mrOk);
    Script.Expect(ImportTexts::NoAlbums).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(readAll(ImportPath(Original)), "photo,photo_id,type,indexphoto,album,firstname,lastname,\r\n");
    EXPECT_EQ(Job().CsvList().Count(), 0);
}

TEST_F(ImportFailureTest, ALoginTheServiceNoLongerTakesEndsTheRunAndLogsOut)
{
    Prepare(2);
    // The service forgets the session between the login and the import.
    Server.RevokeTokens();
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script
        .Expect(ImportTexts::CsvFailed(
            QStringLiteral("The photo service no longer accepts the login: please log in again.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_TRUE(gGPApi->Token().isEmpty());
    // The panel shows it, and the start waits for a new login.
    EXPECT_EQ(Find<QLabel>(QStringLiteral("LabelLoginText"))->text(),
              QStringLiteral("The photo service no longer accepts the login: please log in again."));
    EXPECT_TRUE(Visible(QStringLiteral("ButtonLoginNew")));
    EXPECT_FALSE(Enabled(QStringLiteral("ButtonStart")));
    EXPECT_EQ(GpTest::CountContaining(gGPApi->Log(), QStringLiteral("no longer accepts the login (401)")), 1);
    Screenshot(QStringLiteral("logged-out"));
    EXPECT_TRUE(ImportFiles().isEmpty());
}

// Over a slow line: the stand-in sends and reads at one shared rate for all its connections, the
// floor starts a second after a transfer's first byte (GpTest::OverASlowLine).
class ImportSlowLineTest : public ImportFailureTest
{
protected:
    // Prepare(ACount) with every photo padded to 40 KB, over a line of ALineRate bytes per second:
    // eight photos that share the measured line take seconds, far longer than the floor's start.
    void PrepareOverASlowLine(int ACount, qint64 ALineRate)
    {
        Prepare(ACount);
        for (int i = 0; i < ACount; ++i) {
            GpStandInPhoto photo;
            ASSERT_TRUE(Server.Photo(PhotoIds[i], &photo));
            photo.Bytes = GpStandIn::MakePortraitJpeg(i, 120, 160, kPhotoBytes);
            Server.AddPhoto(photo);
        }
        GpTest::OverASlowLine(*gGPApi, Server, ALineRate);
    }

    // The photo is in the job whole, as the service serves it.
    void ExpectWhole(int AIndex)
    {
        GpStandInPhoto served;
        ASSERT_TRUE(Server.Photo(PhotoIds[AIndex], &served));
        EXPECT_EQ(readAll(PhotoFile(AIndex)), served.Bytes) << AIndex;
    }

    // The lines of both logs that name a time-out or a slow line.
    static QStringList SlowLines()
    {
        QStringList lines;
        for (const QString& line : gGPApi->LogAll() + gGPApi->Log())
            if (line.contains(QStringLiteral("timed out")) || line.contains(QStringLiteral("in time")) ||
                line.contains(QStringLiteral("too slow")))
                lines << line;
        return lines;
    }

    // The photos ATrickling trickle, a byte every AIntervalMs each: the import of the albums ends
    // "N of 12" as not answered in time, each of them cut in each of the three passes as the
    // service's stall and never as a slow line, the others whole. The ms the run took.
    qint64 ImportWithPhotosTrickling(const QList<int>& ATrickling, int AIntervalMs)
    {
        for (const int i : ATrickling)
            Server.SetPhotoFault(PhotoIds[i], GpPhotoFault::Trickle);
        Server.SetTrickleInterval(AIntervalMs);
        const int whole = 12 - int(ATrickling.size());
        ScriptToAlbums();
        Script
            .Expect(ImportTexts::Incomplete(whole, 12,
                                            QStringLiteral("The photo service did not answer in time.")))
            .Click(mrOk);
        QElapsedTimer watch;
        watch.start();
        Click(QStringLiteral("ButtonStart"));
        ExpectIdle();
        const qint64 ms = watch.elapsed();
        for (int i = 0; i < 12; ++i) {
            if (ATrickling.contains(i))
                EXPECT_FALSE(QFileInfo::exists(PhotoFile(i))) << i;
            else
                ExpectWhole(i);
        }
        EXPECT_EQ(Photos().size(), whole) << ImportFiles().join(' ').toStdString();
        // Cut in each of the three passes, and only they.
        EXPECT_EQ(
            GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("EGPTimeOut: The request timed out")),
            3 * ATrickling.size());
        EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), whole + 3 * ATrickling.size());
        EXPECT_EQ(GpTest::CountContaining(SlowLines(), QStringLiteral("too slow")), 0)
            << SlowLines().join('\n').toStdString();
        return ms;
    }

    static constexpr int kPhotoBytes = 40 * 1024;
    const QRegularExpression TooSlow{
        QStringLiteral("The connection to the photo service is too slow: \\d+ (KB|bytes)/s\\.")};
};

TEST_F(ImportSlowLineTest, AnHonestSlowLineFinishesInOnePass)
{
    PrepareOverASlowLine(12, GpTest::HonestLine);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Finished(12)).Click(mrOk);
    QElapsedTimer watch;
    watch.start();
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    // The line held them: eight side by side for seconds, each far below the floor.
    EXPECT_GE(watch.elapsed(), 12 * kPhotoBytes * 1000 / GpTest::HonestLine * 8 / 10);
    for (int i = 0; i < 12; ++i)
        ExpectWhole(i);
    // Each fetched once, in one pass.
    QSet<QString> fetched;
    for (const GpStandInRequest& request : Server.Requests(GpEndpoint::PhotoFile))
        fetched << request.Path;
    EXPECT_EQ(Server.RequestCount(GpEndpoint::PhotoFile), 12);
    EXPECT_EQ(fetched.size(), 12);
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("Download Loop 2")), 0);
    EXPECT_TRUE(SlowLines().isEmpty()) << SlowLines().join('\n').toStdString();
}

TEST_F(ImportSlowLineTest, ATricklingPhotoAmongHealthyOnesStillEndsAsATimeOut)
{
    PrepareOverASlowLine(12, GpTest::HonestLine);
    // One byte every 20 ms: it must not hide behind the bytes of the others, nor, fetched alone in
    // the later passes, pass for a slow line.
    ImportWithPhotosTrickling({1}, 20);
}

// Twelve small photos on a fast line, one of which trickles: the eleven others are whole within a
// moment, and the one left alone after them stalls; the line that has just carried them is not to
// blame, in any pass.
TEST_F(ImportSlowLineTest, APhotoThatStallsAfterTheOthersAreWholeIsTheServicesStallInEveryPass)
{
    Prepare(12);
    // From the fifth second on: by then the few KB of the eleven average far below the floor over
    // the wall time since the run's first byte, though the line carried them at full speed.
    TGPTiming timing = gGPApi->Timing();
    timing.RateFloorFrom = 5000;
    gGPApi->SetTiming(timing);
    // Each of the three attempts ends about the floor's start after its first byte.
    EXPECT_LT(ImportWithPhotosTrickling({1}, 1000), 7 * timing.RateFloorFrom);
}

// The same with two photos that stall side by side: neither is a measure of the line for the
// other.
TEST_F(ImportSlowLineTest, TwoPhotosThatStallTogetherAfterTheOthersAreWholeAreTheServicesStallInEveryPass)
{
    Prepare(12);
    TGPTiming timing = gGPApi->Timing();
    timing.RateFloorFrom = 5000;
    gGPApi->SetTiming(timing);
    EXPECT_LT(ImportWithPhotosTrickling({1, 7}, 1000), 7 * timing.RateFloorFrom);
}

// Twelve large photos over a line that carries them well for a while and then drops far below the
// floor for good: what the line carried lately falls below the floor, and the line is named too
// slow, not the service, within a few floor starts of the drop however much it carried before.
TEST_F(ImportSlowLineTest, ALineThatDropsBelowTheFloorDuringTheRunIsFoundTooSlow)
{
    Prepare(12);
    for (int i = 0; i < 12; ++i) {
        GpStandInPhoto photo;
        ASSERT_TRUE(Server.Photo(PhotoIds[i], &photo));
        photo.Bytes = GpStandIn::MakePortraitJpeg(i, 120, 160, 2 * 1024 * 1024);
        Server.AddPhoto(photo);
    }
    // 128 KiB/s for ten seconds, then 2 KiB/s, against the floor of 20 KiB/s from the third second:
    // the run's average since its start would stay above the floor for almost a minute.
    GpTest::OverASlowLine(*gGPApi, Server, 128 * 1024);
    TGPTiming timing = gGPApi->Timing();
    timing.RateFloorFrom = 3000;
    gGPApi->SetTiming(timing);
    QElapsedTimer sinceStart;
    QElapsedTimer sinceDrop;
    WhenRunning(
        [&] {
            if (!sinceStart.isValid() && Server.RequestCount(GpEndpoint::PhotoFile) > 0) sinceStart.start();
            return sinceStart.isValid() && sinceStart.elapsed() >= 10000;
        },
        [&] {
            Server.SetLineRate(2 * 1024);
            sinceDrop.start();
        });
    ScriptToAlbums();
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral("Incomplete\\|0 of 12 photos processed\\.<BR><BR>") +
                                        TooSlow.pattern()))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    ASSERT_TRUE(WatchFired());
    EXPECT_LT(sinceDrop.elapsed(), 5 * timing.RateFloorFrom);
    EXPECT_EQ(GpTest::CountContaining(SlowLines(), QStringLiteral("timed out")), 0)
        << SlowLines().join('\n').toStdString();
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("Download Loop 2")), 0);
}

TEST_F(ImportSlowLineTest, ALineTooSlowAsAWholeEndsTheRunWithItsReason)
{
    PrepareOverASlowLine(12, GpTest::TooSlowLine);
    ScriptToAlbums();
    Script
        .ExpectMatch(QRegularExpression(QStringLiteral("Incomplete\\|0 of 12 photos processed\\.<BR><BR>") +
                                        TooSlow.pattern()))
        .Do([this](TnDlgEx& ADlg) { Screenshot(QStringLiteral("end"), ADlg.LayoutMain()); })
        .Click(mrOk);
    QElapsedTimer watch;
    watch.start();
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    // By itself, long before the line would have brought the photos, and without a further pass.
    EXPECT_LT(watch.elapsed(), 60000);
    EXPECT_EQ(GpTest::CountContaining(gGPApi->LogAll(), QStringLiteral("Download Loop 2")), 0);
    EXPECT_LE(Server.RequestCount(GpEndpoint::PhotoFile), 12);
    EXPECT_TRUE(Photos().isEmpty()) << ImportFiles().join(' ').toStdString();
    // Named once in the communication log, and never as a time-out.
    const QStringList user = GpTest::Bodies(gGPApi->Log());
    EXPECT_EQ(user.filter(QRegularExpression(QRegularExpression::anchoredPattern(TooSlow.pattern()))).size(),
              1)
        << user.join('\n').toStdString();
    EXPECT_EQ(GpTest::CountContaining(user, QStringLiteral("too slow")), 1);
    EXPECT_EQ(GpTest::CountContaining(SlowLines(), QStringLiteral("timed out")), 0);
}

TEST_F(ImportSlowLineTest, AStopDuringASlowImportEndsTheRunWithinTwoSeconds)
{
    PrepareOverASlowLine(12, GpTest::HonestLine);
    const qint64 stopToEnd = StopWhileFetching(
        8, 1500, QRegularExpression(QStringLiteral("Stopped\\|\\d+ of 12 photos processed\\.")));
    ExpectIdle();
    EXPECT_GE(stopToEnd, 0);
    EXPECT_LT(stopToEnd, 2000);
    // Nothing half-written under a final name, nothing left beside the photos.
    QStringList whole;
    for (int i = 0; i < 12; ++i) {
        if (!QFileInfo::exists(PhotoFile(i))) continue;
        ExpectWhole(i);
        whole << QFileInfo(PhotoFile(i)).fileName();
    }
    EXPECT_LT(whole.size(), 12);
    whole.sort();
    EXPECT_EQ(Photos(), whole);
    EXPECT_EQ(FilesBesideTheCopies().size(), 2 + whole.size()) << ImportFiles().join(' ').toStdString();
}
