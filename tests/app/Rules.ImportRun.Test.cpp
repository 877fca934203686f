// The import run's order without a window: which answer ends it where, and which files, job data
// and handlers each way out leaves. The client runs in its simulation mode (three participants in
// the albums "Class 1a" and "Class 1b", no network), so every step runs for real.
#include "Rules.ImportRun.h"

#include "Obj.MatJob.h"
#include "PlainMessageRecorder.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Answers from a list and records every question.
class TScriptedQuestions : public TImportQuestions
{
public:
    // Answers are taken from the front. Once the list is empty, every further Confirm answers no.
    QList<bool> ConfirmAnswers;
    // Empty: the album choice is cancelled; otherwise the albums checked.
    std::optional<QStringList> Albums;
    // Unset means the index photo question is cancelled.
    std::optional<TIndexPhotoChoice> IndexPhoto;
    QStringList Asked;
    QStringList Preselected;

    // Every text is recorded before answering, so tests can compare the full sequence of questions
    // and notes.
    bool Confirm(const QString& AText) override
    {
        Asked << AText;
        return !ConfirmAnswers.isEmpty() && ConfirmAnswers.takeFirst();
    }
    void Inform(const QString& AText) override { Asked << AText; }
    // The album list is recorded joined with '/' so one string names the question and its albums.
    // The incoming checked list is saved as Preselected before it is overwritten.
    bool AskAlbums(const QStringList& AAlbums, QStringList& AChecked) override
    {
        Asked << QStringLiteral("albums ") + AAlbums.join(QLatin1Char('/'));
        Preselected = AChecked;
        if (!Albums) return false;
        AChecked = *Albums;
        return true;
    }
    // The question is recorded by its fixed text, since the interface passes only the choice.
    bool AskIndexPhoto(TIndexPhotoChoice& AChoice) override
    {
        Asked << ImportTexts::DoublesQuestion;
        if (!IndexPhoto) return false;
        AChoice = *IndexPhoto;
        return true;
    }
};

// Every delay and polling value is set small so the simulated client finishes its steps quickly.
TGPTiming QuickTiming()
{
    TGPTiming timing;
    timing.CsvAttemptPause = 1;
    timing.CsvPoll = 2;
    timing.SimulateShort = 1;
    timing.SimulateLong = 1;
    timing.SimulateRandomMin = 1;
    timing.SimulateRandomMax = 2;
    timing.TaskPoll = 2;
    timing.TaskGraceTurn = 2;
    timing.DownloadPassPause = 1;
    return timing;
}

class ImportRunTest : public ::testing::Test
{
protected:
    // The job file sits in a folder named like a real job folder inside the temporary directory.
    // The numeric GpJobID lets the run find a service job, and simulation mode keeps the client
    // off the network.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Job.SetFileName(Folder() + QStringLiteral("/Job.VemitraJob"));
        Job.JobData().SetValue(QStringLiteral("GpJobID"), QStringLiteral("4711"));
        Client.SetSimulate(true);
        Client.SetTiming(QuickTiming());
    }

    // The clock is fixed at 2024-01-31 15:45:02, which makes the dated copy's name
    // "Metadata.csv_20240131@154502" on every run. The events count progress calls and record each
    // processing state.
    TImportOutcome Run(bool AVedoruzoravu = false)
    {
        TImportRun::TEvents events;
        events.SetProcessing = [this](bool AValue) { Processing << AValue; };
        events.OnProgress = [this](TObject*, double) { ++Progress; };
        events.OnMessage = [](TObject*, const QString&) {};
        TImportRun run(Job, Client, Questions, events);
        run.VedoruzoravuMode = AVedoruzoravu;
        run.Now = [] { return QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2)); };
        const TImportOutcome outcome = run.Run();
        // Whatever outcome the run returns, it must detach the handlers it put on the client.
        EXPECT_FALSE(Client.OnProgress) << "progress handler left attached";
        EXPECT_FALSE(Client.OnMessage) << "message handler left attached";
        return outcome;
    }

    QString Folder() const
    {
        return QDir::toNativeSeparators(Dir.path() + QStringLiteral("/2022-08-12 ABC School"));
    }
    QString Import(const QString& AName) const { return Folder() + QStringLiteral("/Import/") + AName; }
    // The files of the Import folder, sorted.
    QStringList ImportFiles() const
    {
        // Names only, sorted by name, so a test can compare the folder's whole content with one
        // list.
        return QDir(Folder() + QStringLiteral("/Import")).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir Dir;
    TMatJob Job;
    TGPApi Client;
    TScriptedQuestions Questions;
    QList<bool> Processing;
    int Progress = 0;
    PlainMessageRecorder PlainMessages;
};

const QString Original = QStringLiteral("Metadata.gporiginal.csv");
const QString Dated = QStringLiteral("Metadata.csv_20240131@154502");

} // namespace

// The original copy is named by putting ".gporiginal" before the extension. The dated copy appends
// "_" plus date and time to the whole name.
TEST(ImportRunNames, CsvFilesBesideTheJobTable)
{
    const QString csv = QDir::toNativeSeparators(QStringLiteral("/jobs/A/Import/Metadata.csv"));
    EXPECT_EQ(TImportRun::OriginalCsvName(csv),
              QDir::toNativeSeparators(QStringLiteral("/jobs/A/Import/Metadata.gporiginal.csv")));
    // 09:05:02 gives "090502": every time part is padded to two digits.
    EXPECT_EQ(TImportRun::DatedCsvName(csv, QDateTime(QDate(2024, 1, 31), QTime(9, 5, 2))),
              QDir::toNativeSeparators(QStringLiteral("/jobs/A/Import/Metadata.csv_20240131@090502")));
}

// The rows show that any non-zero job id counts, a negative one too. A missing token, a zero id or
// an empty Import folder each block the start.
TEST(ImportRunNames, StartNeedsTokenServiceJobAndLoadedJob)
{
    struct TCase
    {
        bool Token;
        int JobId;
        const char* FolderImport;
        bool CanStart;
    };
    const TCase cases[] = {
        {true, 12, "/j/Import", true}, {false, 12, "/j/Import", false}, {true, 0, "/j/Import", false},
        {true, 12, "", false},         {true, -3, "/j/Import", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TImportRun::CanStart(c.Token, c.JobId, QLatin1String(c.FolderImport)), c.CanStart)
            << c.Token << " " << c.JobId << " " << c.FolderImport;

    TMatJob job;
    // ServiceJobId reads 0 from text that is not a number or is empty, and accepts a leading blank
    // (" 7" gives 7).
    for (const auto& [text, id] : {std::pair<const char*, int>{"12", 12}, {"abc", 0}, {"", 0}, {" 7", 7}}) {
        job.JobData().SetValue(QStringLiteral("GpJobID"), QLatin1String(text));
        EXPECT_EQ(TImportRun::ServiceJobId(job), id) << text;
    }
    // One row of earlier data is worth the question already.
    EXPECT_FALSE(TImportRun::AsksOverwrite(0));
    EXPECT_TRUE(TImportRun::AsksOverwrite(1));
    EXPECT_TRUE(TImportRun::AsksOverwrite(2));
}

// CsvFailed keeps the blank before its first "<BR>". A null reason adds no further line, while a
// given reason follows "Download process stopped." after a blank line.
TEST(ImportRunNames, EndMessagesCarryTheirReasonOnALineOfItsOwn)
{
    const struct
    {
        QString Text;
        const char* Expected;
    } cases[] = {
        {ImportTexts::CsvFailed(QString()),
         "Problem|Downloading Csv file from GotPhoto failed. <BR><BR>Download process stopped."},
        {ImportTexts::CsvFailed(QStringLiteral("The photo service cannot be reached: Connection refused.")),
         "Problem|Downloading Csv file from GotPhoto failed. <BR><BR>Download process stopped.<BR><BR>The "
         "photo "
         "service cannot be reached: Connection refused."},
        {ImportTexts::Finished(12), "Finished|All 12 photos processed."},
        {ImportTexts::Stopped(3, 12), "Stopped|3 of 12 photos processed."},
        {ImportTexts::Incomplete(8, 12, QStringLiteral("4 photos were not found on the service (404).")),
         "Incomplete|8 of 12 photos processed.<BR><BR>4 photos were not found on the service (404)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, QString::fromUtf8(c.Expected));
}

// "abc" reads as job id 0, so the run ends before any question and never switches processing on.
TEST_F(ImportRunTest, WithoutServiceJobNothingIsAsked)
{
    Job.JobData().SetValue(QStringLiteral("GpJobID"), QStringLiteral("abc"));
    EXPECT_EQ(Run(), TImportOutcome::NoServiceJob);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_TRUE(Processing.isEmpty());
}

// With no answers scripted, the first Confirm returns false. The Import folder is then never
// created.
TEST_F(ImportRunTest, NoAtTheStartChangesNothing)
{
    EXPECT_EQ(Run(), TImportOutcome::NotConfirmed);
    EXPECT_EQ(Questions.Asked, QStringList{ImportTexts::ConfirmStart});
    EXPECT_TRUE(Processing.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/Import")));
}

// Yes to the start and no to overwriting still switches processing on and back off, and the
// earlier one-row table stays byte for byte.
TEST_F(ImportRunTest, AJobWithOneRowAsksBeforeItIsOverwritten)
{
    nFile::ForceDirectories(Folder() + QStringLiteral("/Import"));
    writeAll(Job.FilenameCsv(), "album,access code\r\nOld,X1\r\n");
    Job.LoadCsvFile();
    ASSERT_EQ(Job.CsvList().Count(), 1);
    Questions.ConfirmAnswers = {true, false};
    EXPECT_EQ(Run(), TImportOutcome::NotConfirmed);
    EXPECT_EQ(Questions.Asked, (QStringList{ImportTexts::ConfirmStart, ImportTexts::ConfirmOverwrite}));
    EXPECT_EQ(Processing, (QList<bool>{true, false}));
    EXPECT_EQ(ImportFiles(), QStringList{"Metadata.csv"});
    EXPECT_EQ(readAll(Job.FilenameCsv()), QByteArray("album,access code\r\nOld,X1\r\n"));
}

// With nothing stored, both albums are preselected. The operator checks only "Class 1b", and the
// run ends by reporting one photo, since the simulation has one participant in that album.
TEST_F(ImportRunTest, AnAcceptedAlbumGivesTableCopiesAndPhotos)
{
    Questions.ConfirmAnswers = {true};
    Questions.Albums = QStringList{QStringLiteral("Class 1b")};
    EXPECT_EQ(Run(), TImportOutcome::Finished);
    EXPECT_EQ(Questions.Asked,
              (QStringList{ImportTexts::ConfirmStart, "albums Class 1a/Class 1b", ImportTexts::Finished(1)}));
    EXPECT_EQ(Questions.Preselected, (QStringList{"Class 1a", "Class 1b"})) << "nothing stored: all checked";
    EXPECT_EQ(Processing, (QList<bool>{true, false}));
    EXPECT_GT(Progress, 0);
    EXPECT_EQ(Job.JobData().GetValue(QStringLiteral("ImportSelectedAlbums")), QStringLiteral("Class 1b"));

    // The photo's file name is built through the job's own naming, so the test does not depend on
    // that naming rule.
    const QString photo =
        QFileInfo(Job.MakeImportFilename(QStringLiteral("IMG_0003.jpg"), QStringLiteral("3003"))).fileName();
    // The Import folder then holds exactly the photo, the job table, the dated copy and the copy
    // as received.
    EXPECT_EQ(ImportFiles(), (QStringList{photo, "Metadata.csv", Dated, Original}));
    EXPECT_EQ(readAll(Import(Dated)), readAll(Job.FilenameCsv()));
    // The copy as received holds all three rows; the job's table only the chosen album's.
    TCsvList original;
    ASSERT_TRUE(original.LoadFromFile(Import(Original), false));
    EXPECT_EQ(original.Count(), 3);
    ASSERT_EQ(Job.CsvList().Count(), 1);
    EXPECT_EQ(Job.CsvList().GetValueStr(0, QStringLiteral("Access Code")), QStringLiteral("CARA1B"));

    // The next import starts with the stored choice.
    Questions.ConfirmAnswers = {true, true};
    Questions.Albums.reset();
    Questions.Asked.clear();
    EXPECT_EQ(Run(), TImportOutcome::Cancelled);
    EXPECT_EQ(Questions.Preselected, QStringList{"Class 1b"});
}

// Cancelling the album choice and checking no album both end the run as Cancelled. Either way,
// only the copy as received stays, the stored choice is unchanged and the job's table is empty.
// Only the empty check adds the NoAlbums note.
TEST_F(ImportRunTest, EndingAtTheAlbumsLeavesOnlyTheCopyAsReceived)
{
    struct TCase
    {
        const char* Name;
        std::optional<QStringList> Albums;
        QStringList Asked;
    };
    const TCase cases[] = {
        {"cancelled", std::nullopt, {ImportTexts::ConfirmStart, "albums Class 1a/Class 1b"}},
        {"none checked",
         QStringList(),
         {ImportTexts::ConfirmStart, "albums Class 1a/Class 1b", ImportTexts::NoAlbums}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty job folder, so files from the previous case cannot
        // satisfy ImportFiles.
        QDir(Folder()).removeRecursively();
        Job.JobData().SetValue(QStringLiteral("ImportSelectedAlbums"), QStringLiteral("Class 1a"));
        Questions.ConfirmAnswers = {true};
        Questions.Albums = c.Albums;
        Questions.Asked.clear();
        EXPECT_EQ(Run(), TImportOutcome::Cancelled);
        EXPECT_EQ(Questions.Asked, c.Asked);
        EXPECT_EQ(ImportFiles(), QStringList{Original});
        EXPECT_EQ(Job.JobData().GetValue(QStringLiteral("ImportSelectedAlbums")), QStringLiteral("Class 1a"));
        EXPECT_EQ(Job.CsvList().Count(), 0);
    }
}

// With the rework on, no row survives the filters. The run ends with the NothingToImport note,
// switches processing off again and leaves only the copy as received.
TEST_F(ImportRunTest, FiltersThatLeaveNoRowImportNothing)
{
    // The rework keeps only this customer's photo names; the sample's "IMG_0001.jpg" is none.
    Questions.ConfirmAnswers = {true};
    Questions.Albums = QStringList{QStringLiteral("Class 1a"), QStringLiteral("Class 1b")};
    EXPECT_EQ(Run(true), TImportOutcome::NothingToImport);
    EXPECT_EQ(Questions.Asked.last(), ImportTexts::NothingToImport);
    EXPECT_EQ(ImportFiles(), QStringList{Original});
    EXPECT_EQ(Processing, (QList<bool>{true, false}));
}

TEST_F(ImportRunTest, AnUnwritableCsvEndsTheRunBeforeTheTableAndThePhotos)
{
    // A folder in the place of each file in turn; the job's earlier table must survive.
    const QByteArray before = "album,access code\r\nOld,X1\r\n";
    // A folder is created at each output path in turn, so writing that file fails while the
    // earlier table stays readable.
    for (const QString& blocked : {Original, Dated, QStringLiteral("Metadata.csv")}) {
        SCOPED_TRACE(blocked.toStdString());
        QDir(Folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/Import")));
        // When the job table's own path is blocked, no earlier table can exist beside it, so none
        // is written or loaded.
        if (blocked != QStringLiteral("Metadata.csv")) writeAll(Job.FilenameCsv(), before);
        ASSERT_TRUE(QDir().mkpath(Import(blocked) + QStringLiteral("/held")));
        Job.CsvList().Clear();
        if (blocked != QStringLiteral("Metadata.csv")) Job.LoadCsvFile();
        const int rowsBefore = Job.CsvList().Count();
        // Two yeses cover the overwrite question that an earlier table brings. Without an earlier
        // table the second answer is not used.
        Questions.ConfirmAnswers = {true, true};
        Questions.Albums = QStringList{QStringLiteral("Class 1a")};
        Questions.Asked.clear();
        PlainMessages.Messages.clear();

        EXPECT_EQ(Run(), TImportOutcome::WriteFailed);
        EXPECT_EQ(Questions.Asked.last(), ImportTexts::WriteFailed(Import(blocked)));
        // Exactly one message reaches the recorder before the run reports the failed write.
        EXPECT_EQ(PlainMessages.Messages.size(), 1) << "the table's own message comes first";
        // The job's in-memory table has the same row count as before, because it was reloaded from
        // the surviving file.
        EXPECT_EQ(Job.CsvList().Count(), rowsBefore) << "the job's table was reloaded";
        // No photo may be fetched once a table file could not be written.
        for (const QString& file : ImportFiles()) {
            EXPECT_FALSE(file.endsWith(QStringLiteral(".jpg")))
                << "a photo was fetched: " << file.toStdString();
        }
        if (blocked != QStringLiteral("Metadata.csv")) {
            EXPECT_EQ(readAll(Job.FilenameCsv()), before);
        }
    }
}
