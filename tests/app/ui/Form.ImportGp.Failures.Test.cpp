// The import's ways out short of a finished import, each in the real main window against the
// stand-in: the message it ends with, the files it leaves, and the window back at rest (closing
// allowed, the client's handlers detached, the start strip shown).
#include "ScreenFixture.h"

#include "Rules.ImportRun.h"
#include "ToolClass.nFile.h"

#include <QImage>
#include <QRegularExpression>

namespace {

const QString Original = QStringLiteral("Metadata.gporiginal.csv");
const QByteArray OneRow = "album,access code,photo\r\nOld,X1,old.jpg\r\n";

} // namespace

class ImportFailureTest : public ScreenTest
{
protected:
    // A service job of ACount participants in album "A", each with one index photo "p<i>.jpg";
    // opened in the local job "Job" (with AMore job file lines) and the import screen entered,
    // logged in.
    void Prepare(int ACount, const QByteArray& ACsv = QByteArray())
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

    QStringList Photos() const { return ImportFiles().filter(QRegularExpression(QStringLiteral("\\.jpg$"))); }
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
    Script.Expect(ImportTexts::CsvFailed).Click(mrOk);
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
    Script.Expect(ImportTexts::CsvFailed).Click(mrOk);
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

TEST_F(ImportFailureTest, AWrongChecksumCountsThePhotoButStops)
{
    Prepare(3);
    Server.SetPhotoFault(PhotoIds[1], GpPhotoFault::WrongCrc);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Stopped(3, 3)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Photos().size(), 3);
    EXPECT_EQ(Job().CsvList().Count(), 3);
}

TEST_F(ImportFailureTest, AMissingPhotoLeavesTheOthersWhole)
{
    Prepare(3);
    Server.SetPhotoFault(PhotoIds[1], GpPhotoFault::NotFound);
    ScriptToAlbums();
    Script.Expect(ImportTexts::Stopped(2, 3)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    for (int i : {0, 2}) {
        GpStandInPhoto served;
        ASSERT_TRUE(Server.Photo(PhotoIds[i], &served));
        EXPECT_EQ(readAll(PhotoFile(i)), served.Bytes);
    }
    EXPECT_FALSE(QFileInfo::exists(PhotoFile(1)));
    EXPECT_EQ(Photos().size(), 2);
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
