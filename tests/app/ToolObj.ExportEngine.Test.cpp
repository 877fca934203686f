// The parallel export: a job of about forty outputs (two templates, corrections, a missing photo,
// a name that two outputs share) written with one and with four workers, overwriting or not;
// stopping; templates and files that fail, a full disk; albums whose rows are not together.
// Judged by the files, their bytes, and the PDF as qpdf and poppler read it.
#include "CodeReader.h"
#include "EventLoop.h"
#include "ExportJobFixture.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocView.h"
#include "Rules.Export.h"
#include "Sys.Errors.h"
#include "ToolObj.ExportEngine.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

// The job: albums Red (R1..R6, then R3 once more: a second output of R3's name, with other
// values), Blue (B1..B12, B5's photo missing) and Empty (no participant), under a JPEG card and
// a PNG group picture. Corrections for R2's card and B7's group picture.
class TFortyOutputs : public TExportJob
{
public:
    QString Card, Group;

    TFortyOutputs() { Make(); }
    explicit TFortyOutputs(const QString& AFolder) : TExportJob(AFolder) { Make(); }

    void Make()
    {
        Card = AddTemplate("Card.Tessora", ".jpg", false, "individual");
        Group = AddTemplate("Group.Tessora", ".png", true, "group", 240, 160);
        QStringList rows;
        for (int i = 1; i <= 6; ++i)
            rows << QStringLiteral("Red,individual,R%1,Red%1,Lee,C-R%1,r%1.jpg,%1").arg(i);
        rows << "Red,individual,R3,Again,Lee,C-R3b,r3.jpg,3";
        for (int i = 1; i <= 12; ++i)
            rows << QStringLiteral("Blue,individual,B%1,Blue%1,Ek,C-B%1,b%1.jpg,%2").arg(i).arg(100 + i);
        rows << "Empty,other,,,,,,";
        SetRows(rows, {"b5.jpg"});
        Job.JobData().SetValue("ExportAlbumNames", "Team");
        Correct(Card, "R2", 150);
        Correct(Group, "B7", 20);
    }

    // Stores a correction that moves the name of ACode's output under ATemplate.
    void Correct(const QString& ATemplate, const QString& ACode, float AX)
    {
        TDocTree doc;
        ASSERT_TRUE(doc.LoadFromFile(ATemplate));
        TFilteredLists& lists = Job.Lists();
        for (bool more = lists.First(); more; more = lists.Next()) {
            const TFilteredItem* who = lists.IndivList().CurrentItem();
            if (lists.TmpList().CurrentItem()->NameValues.GetValue("Filename") != ATemplate || !who ||
                who->NameValues.GetValue("Access Code") != ACode)
                continue;
            for (PItem node = doc.DITree().First(); node; node = TDocNodeTree::Next(node))
                if (node->Item->Caption == "Name") node->Item->PosX = AX;
            Job.SaveEditedDoc(doc, ATemplate);
            return;
        }
        ADD_FAILURE() << "no output of " << ACode.toStdString();
    }

    TExportRunResult Export(int AWorkers, bool AOverwrite,
                            const std::function<void(TExportEngine&)>& ASetUp = {})
    {
        TExportEngine engine(Job);
        engine.Settings.Workers = AWorkers;
        engine.Settings.Overwrite = AOverwrite;
        engine.Settings.SkipIfImageMissing = true;
        engine.Settings.PdfFileName = TExportRules::PdfFileName(Job);
        if (ASetUp) ASetUp(engine);
        return engine.Run();
    }

    QString Pdf() const { return Path(QStringLiteral("Vemitra%1.pdf").arg(QFileInfo(Folder).fileName())); }
    QString IncompletePdf() const { return TExportEngine::IncompletePdfFileName(Pdf()); }

    // Every output file with its bytes' checksum, and the PDF's pictures' checksums in page order.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : ExportFiles())
            files[name] = Md5(readAll(Path("Export/" + name)));
        return files;
    }
    QList<QByteArray> PdfPictures(const QString& APdf = QString()) const
    {
        QList<QByteArray> sums;
        for (const QByteArray& image : PdfImages(APdf.isEmpty() ? Pdf() : APdf))
            sums << Md5(image);
        return sums;
    }
    // Each export file once, in the order of the walk's first visits.
    QStringList FirstVisits()
    {
        QStringList names = CountedOutputs();
        names.removeAll(QString());
        return names;
    }
    // The outputs as a run counts them: each file once at its first visit, and an album without
    // participants as an output that makes no file (an empty name).
    QStringList CountedOutputs()
    {
        QStringList outputs;
        TFilteredLists& lists = Job.Lists();
        lists.FillGroupList();
        for (bool more = lists.First(); more; more = lists.Next()) {
            if (lists.IndivList().Count() == 0) {
                outputs << QString();
                continue;
            }
            const QString name =
                Job.MakeExportFilename(lists.TmpList().CurrentItem()->NameValues.GetValue("Filename"));
            if (!outputs.contains(name)) outputs << name;
        }
        return outputs;
    }
    void Clean()
    {
        QDir(Path("Export")).removeRecursively();
        QFile::remove(Pdf());
    }
};

QStringList UploadLines(const TExportRunResult& AResult)
{
    QStringList lines;
    for (const TExportUploadItem& item : AResult.UploadItems)
        lines << QFileInfo(item.FileName).fileName() + " > " + item.AlbumName + " / " + item.PhotoType;
    return lines;
}

QString FileName(const QString& APath)
{
    return QFileInfo(APath).fileName();
}

} // namespace

TEST(ExportEngine, OneAndFourWorkersWriteTheSameFilesPagesAndUploads)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    QStringList walk = job.WalkNames();
    ASSERT_EQ(walk.size(), 38);
    ASSERT_EQ(walk.removeDuplicates(), 2); // R3's second output, under each template
    // Each template: 7 + 12 participants and the album without any, R3's second output once more.
    EXPECT_EQ(TExportEngine::OutputCount(job.Job), 38);

    const TExportRunResult one = job.Export(1, true);
    ASSERT_EQ(one.End, TExportEnd::Completed) << one.Failure.toStdString();
    EXPECT_EQ(one.Progress.Total, 38);
    EXPECT_EQ(one.Progress.Done, 38);
    EXPECT_EQ(one.Progress.Written, 34);
    EXPECT_EQ(one.Progress.Empty, 2); // B5, under each template
    EXPECT_EQ(one.PdfPages, 34);
    EXPECT_TRUE(one.PdfWritten);
    EXPECT_TRUE(one.IncompletePdfFileName.isEmpty());
    EXPECT_EQ(one.WithoutPhoto, 2);
    EXPECT_EQ(one.WithoutPhotoNames, QStringList{"Ek, Blue5"});
    QString check;
    EXPECT_TRUE(QpdfCheck(job.Pdf(), &check)) << check.toStdString();
    const auto files = job.Files();
    const QList<QByteArray> pages = job.PdfPictures();
    EXPECT_EQ(int(files.size()), 36);
    // The card's pages are the card files' bytes, one per file in the order of the first visits:
    // R3's second output (other values, same name) is passed over, its file is the first's.
    const QStringList firstVisits = job.FirstVisits();
    int page = 0;
    for (const QString& file : firstVisits) {
        const QString name = FileName(file);
        if (!name.endsWith(".jpg") || name.startsWith("b5_") || page >= pages.size()) continue;
        EXPECT_EQ(pages[page], files.at(name)) << name.toStdString();
        ++page;
    }
    EXPECT_EQ(page, 17);
    // Every file of more than 0 bytes, once, in cursor order, with its album and photo type.
    const QStringList uploads = UploadLines(one);
    EXPECT_EQ(uploads.size(), 34);
    EXPECT_EQ(uploads.first(), FileName(firstVisits.first()) + " > Red / individual");
    EXPECT_EQ(uploads.last(), FileName(firstVisits.last()) + " > Blue / group");
    for (const QString& line : uploads)
        EXPECT_FALSE(line.startsWith("b5_")) << line.toStdString();

    job.Clean();
    const TExportRunResult four = job.Export(4, true);
    ASSERT_EQ(four.End, TExportEnd::Completed) << four.Failure.toStdString();
    EXPECT_EQ(job.Files(), files);
    EXPECT_EQ(job.PdfPictures(), pages);
    EXPECT_EQ(UploadLines(four), uploads);
    EXPECT_EQ(TExportRules::PreparedLabel(four), "Preparing of 38 images finished.");

    // Again without overwriting: every file is kept, nothing is rendered, no PDF is begun (the
    // earlier one stays), and the existing files still go to the upload. B5's empty files count
    // as not made: they are made again, empty again while the photo is still missing.
    const QByteArray pdf = readAll(job.Pdf());
    for (int workers : {1, 4}) {
        const TExportRunResult again = job.Export(workers, false);
        ASSERT_EQ(again.End, TExportEnd::Completed) << again.Failure.toStdString();
        EXPECT_EQ(again.Progress.Written, 0);
        EXPECT_EQ(again.Progress.Existing, 34);
        EXPECT_EQ(again.Progress.Empty, 2);
        EXPECT_FALSE(again.PdfWritten);
        EXPECT_EQ(readAll(job.Pdf()), pdf);
        EXPECT_EQ(job.Files(), files);
        EXPECT_EQ(UploadLines(again), uploads);
        EXPECT_EQ(
            TExportRules::DiskEndMessage(again, job.Folder),
            "Success|Process completed.<BR><BR>No image was created, so no Pdf file was written.<BR><BR>2 "
            "outputs were made without their photo: Ek, Blue5");
        EXPECT_EQ(TExportRules::PreparedLabel(again),
                  "Preparing of 38 images finished. 34 existing images skipped");
    }
}

TEST(ExportEngine, ARepeatedNameIsMadeOnceFromItsFirstVisit)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    std::map<QString, QByteArray> files;
    QList<QByteArray> pages;
    for (bool overwrite : {true, false})
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            job.Clean();
            const TExportRunResult result = job.Export(workers, overwrite);
            ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
            EXPECT_EQ(result.Progress.Written, 34);
            EXPECT_EQ(result.Progress.Existing, 0);
            EXPECT_EQ(result.PdfPages, 34);
            if (files.empty()) {
                files = job.Files();
                pages = job.PdfPictures();
            }
            EXPECT_EQ(job.Files(), files);
            EXPECT_EQ(job.PdfPictures(), pages);
        }
    // R3's card is the first of its two outputs: its page and its file are the same bytes.
    const QStringList walk = job.WalkNames();
    const QString r3 = FileName(walk[2]);
    ASSERT_TRUE(r3.startsWith("r3_"));
    EXPECT_EQ(pages[2], files.at(r3));
}

TEST(ExportEngine, AnAlbumInSeveralRunsOfRowsGivesEachFileOncePerRun)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    // 24 participants sorted by last name, their albums alternating: the cursor makes an album
    // entry per row, each listing all twelve participants of its album.
    TExportJob job;
    job.AddTemplate("Card.Tessora", ".jpg");
    QStringList rows;
    for (int i = 1; i <= 24; ++i)
        rows << QStringLiteral("%1,individual,K%2,Ann,Name%3,C%2,k%2.jpg,%2")
                    .arg(i % 2 ? "Green" : "Gold")
                    .arg(i)
                    .arg(i, 2, 10, QLatin1Char('0'));
    job.SetRows(rows);
    ASSERT_EQ(job.Job.Lists().Count(), 288);
    QStringList firstVisits = job.WalkNames();
    firstVisits.removeDuplicates();
    ASSERT_EQ(firstVisits.size(), 24);
    EXPECT_EQ(TExportEngine::OutputCount(job.Job), 24);

    TExportEngine engine(job.Job);
    engine.Settings.Workers = 4;
    engine.Settings.PdfFileName = job.Path("cards.pdf");
    int writtenSeen = 0;
    engine.OnProgress = [&](const TExportProgress& AProgress) { writtenSeen = AProgress.Written; };
    const TExportRunResult result = engine.Run();
    ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
    // Each file written once.
    EXPECT_EQ(result.Progress.Total, 24);
    EXPECT_EQ(result.Progress.Done, 24);
    EXPECT_EQ(result.Progress.Written, 24);
    EXPECT_EQ(writtenSeen, 24);
    EXPECT_EQ(TExportRules::PreparedLabel(result), "Preparing of 24 images finished.");
    EXPECT_EQ(job.ExportFiles().size(), 24);
    // One page per file, in the order of the first visits.
    EXPECT_EQ(PdfPageCount(job.Path("cards.pdf")), 24);
    const QList<QByteArray> images = PdfImages(job.Path("cards.pdf"));
    ASSERT_EQ(images.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(Md5(images[i]), Md5(readAll(firstVisits[i]))) << i;
    EXPECT_EQ(result.UploadItems.size(), 24u);
}

TEST(ExportEngine, AnEmptyFileLeftForAMissingPhotoIsMadeAgainWithoutOverwriting)
{
    TExportJob job;
    job.AddTemplate("Card.Tessora", ".jpg");
    job.SetRows({"Red,individual,R1,Ann,Lee,C1,r1.jpg,1", "Red,individual,R2,Bo,Kim,C2,r2.jpg,2"},
                {"r2.jpg"});
    const QStringList walk = job.WalkNames();
    const auto run = [&](bool ASkip) {
        TExportEngine engine(job.Job);
        engine.Settings.Overwrite = false;
        engine.Settings.SkipIfImageMissing = ASkip;
        return engine.Run();
    };
    TExportRunResult result = run(true);
    ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
    ASSERT_EQ(QFileInfo(walk[1]).size(), 0);
    const QByteArray first = readAll(walk[0]);

    // Still missing: left empty again.
    result = run(true);
    EXPECT_EQ(result.Progress.Existing, 1);
    EXPECT_EQ(result.Progress.Empty, 1);
    EXPECT_EQ(QFileInfo(walk[1]).size(), 0);

    // The photo has come: the card is made, the other one kept.
    TExportJob::WritePhoto(job.Job.MakeImportFilename("r2.jpg", "2"), 2);
    result = run(true);
    ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
    EXPECT_EQ(result.Progress.Existing, 1);
    EXPECT_EQ(result.Progress.Written, 1);
    EXPECT_EQ(QImage(walk[1]).size(), QSize(320, 200));
    EXPECT_EQ(readAll(walk[0]), first);
    ASSERT_EQ(result.UploadItems.size(), 2u);
}

TEST(ExportEngine, StoppingWritesTheFirstOutputsWithoutAGap)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    const QStringList walk = job.CountedOutputs();
    int previews = 0;
    int stoppedAt = -1;
    const TExportRunResult result = job.Export(4, true, [&](TExportEngine& AEngine) {
        AEngine.OnProgress = [&](const TExportProgress& AProgress) {
            if (AProgress.Done < 5 || stoppedAt >= 0) return;
            stoppedAt = AProgress.Done;
            AEngine.Stop();
        };
        AEngine.OnPreview = [&](const QImage& APicture, const QString&) {
            ++previews;
            EXPECT_EQ(APicture.size(), QSize(320, 200));
        };
    });
    ASSERT_EQ(result.End, TExportEnd::Stopped) << result.Failure.toStdString();
    const int k = result.Progress.Done;
    EXPECT_GE(k, stoppedAt);
    // What was on its way when Stop came: at most twice as many outputs as workers.
    EXPECT_LE(k, stoppedAt + 2 * 4);
    EXPECT_GE(previews, 1);
    // The Red album comes first: its outputs are the first k combinations.
    QStringList expected;
    int pages = 0;
    for (int i = 0; i < k; ++i) {
        if (walk[i].isEmpty()) continue;
        expected << FileName(walk[i]);
        if (!FileName(walk[i]).startsWith("b5_")) ++pages;
    }
    expected.sort();
    EXPECT_EQ(job.ExportFiles(), expected);
    EXPECT_EQ(PdfPageCount(job.Pdf()), pages);
    EXPECT_TRUE(QpdfCheck(job.Pdf()));
    EXPECT_EQ(TExportRules::PreparedLabel(result),
              QStringLiteral("Preparing incomplete, stopped at image %1.").arg(k));
    // B5's card, when the run got that far, was made without its photo.
    const bool b5 =
        std::any_of(expected.begin(), expected.end(), [](const QString& A) { return A.startsWith("b5_"); });
    EXPECT_EQ(
        TExportRules::DiskEndMessage(result, job.Folder),
        QStringLiteral("Incomplete|Process was not completed.") +
            (b5 ? QStringLiteral("<BR><BR>1 output was made without its photo: Ek, Blue5") : QString()));
    // No temporary file anywhere.
    const QStringList jobFiles = QDir(job.Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(jobFiles, (QStringList{"Card.Tessora", "Group.Tessora", "VemitraJob X.pdf"}));
}

TEST(ExportEngine, AStopBeforeTheFirstOutputWritesNothing)
{
    TFortyOutputs job;
    TExportEngine engine(job.Job);
    engine.Settings.PdfFileName = TExportRules::PdfFileName(job.Job);
    int finished = 0;
    engine.OnFinished = [&](const TExportRunResult&) { ++finished; };
    engine.Start();
    engine.Stop();
    // While the run goes on, neither Start nor Run begins another.
    engine.Start();
    engine.Run();
    EXPECT_TRUE(engine.Running());
    ASSERT_TRUE(WaitUntil([&] { return !engine.Running(); }));
    EXPECT_EQ(finished, 1);
    const TExportRunResult& result = engine.Result();
    EXPECT_EQ(result.End, TExportEnd::Stopped);
    EXPECT_EQ(result.Progress.Done, 0);
    EXPECT_EQ(result.Progress.Total, 38);
    EXPECT_TRUE(job.ExportFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(job.Pdf()));
}

TEST(ExportEngine, TemplatesThatCannotBeUsedStopTheRunNamingThem)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    struct TCase
    {
        const char* What;
        std::function<void(TFortyOutputs&)> Spoil;
        int Done; // outputs made before the failure
        const char* Named;
    };
    const TCase cases[] = {
        {"missing", [](TFortyOutputs& AJob) { QFile::remove(AJob.Group); }, 19, "Group.Tessora"},
        {"damaged", [](TFortyOutputs& AJob) { writeAll(AJob.Group, QByteArray(300, 'x')); }, 19,
         "Group.Tessora"},
        {"unreadable format", [](TFortyOutputs& AJob) { AJob.Job.TmpList()[1]->OutputFormat = ".gif"; }, 0,
         "Group.Tessora"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TFortyOutputs job;
        c.Spoil(job);
        job.Job.Lists().Init();
        const TExportRunResult result = job.Export(3, true);
        ASSERT_EQ(result.End, TExportEnd::Failed);
        EXPECT_TRUE(result.Failure.contains(c.Named)) << result.Failure.toStdString();
        EXPECT_EQ(result.Progress.Done, c.Done);
        // The cards made before are written whole, their pages in a PDF of their own; nothing of
        // the failed template.
        EXPECT_FALSE(result.PdfWritten);
        EXPECT_FALSE(QFileInfo::exists(job.Pdf()));
        EXPECT_EQ(result.IncompletePdfFileName, c.Done > 0 ? job.IncompletePdf() : QString());
        EXPECT_EQ(PdfPageCount(job.IncompletePdf()), c.Done > 0 ? 17 : -1);
        for (const QString& name : job.ExportFiles())
            EXPECT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        EXPECT_TRUE(TExportRules::FailureMessage(result).startsWith("Problem with export|"));
        EXPECT_EQ(TExportRules::DiskEndMessage(result, job.Folder),
                  c.Done > 0 ? "Incomplete|Process was not completed.<BR><BR>1 output was made without its "
                               "photo: Ek, Blue5<BR><BR>The pages made so far are in<BR>\"" +
                                   job.IncompletePdf() + "\"."
                             : QStringLiteral("Incomplete|Process was not completed."));
    }
}

TEST(ExportEngine, WriteErrorsStopTheRunNamingFileAndReasonAndKeepTheEarlierPdf)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    writeAll(job.Pdf(), "earlier pdf");
    // The Export folder cannot be made: a file takes its name.
    writeAll(job.Path("Export"), "in the way");
    const TExportRunResult blocked = job.Export(4, true);
    ASSERT_EQ(blocked.End, TExportEnd::Failed);
    EXPECT_TRUE(blocked.Failure.contains(job.Path("Export") + QDir::separator()))
        << blocked.Failure.toStdString();
    EXPECT_TRUE(blocked.Failure.contains("folder")) << blocked.Failure.toStdString();
    EXPECT_EQ(blocked.Progress.Done, 0);
    EXPECT_EQ(readAll(job.Pdf()), QByteArray("earlier pdf"));
    EXPECT_TRUE(blocked.EarlierPdfKept);
    EXPECT_TRUE(blocked.IncompletePdfFileName.isEmpty());
    QFile::remove(job.Path("Export"));

#ifdef Q_OS_UNIX
    // A file-size limit: the PDF outgrows it first.
    TExportRunResult limited;
    {
        TFileSizeLimit limit(60 * 1024);
        limited = job.Export(4, true);
    }
    ASSERT_EQ(limited.End, TExportEnd::Failed);
    EXPECT_EQ(limited.Failure, QStringLiteral("Cannot write \"%1\": File too large").arg(job.Pdf()));
    EXPECT_FALSE(limited.PdfWritten);
    EXPECT_EQ(readAll(job.Pdf()), QByteArray("earlier pdf"));
    EXPECT_TRUE(limited.EarlierPdfKept);
    EXPECT_GT(limited.Progress.Written, 0);
    EXPECT_LT(limited.Progress.Written, 34);
    // The pages of the outputs written, the one the limit cut short left out.
    EXPECT_EQ(limited.IncompletePdfFileName, job.IncompletePdf());
    EXPECT_TRUE(QpdfCheck(job.IncompletePdf()));
    EXPECT_EQ(limited.PdfPages, limited.Progress.Written);
    EXPECT_EQ(PdfPageCount(job.IncompletePdf()), limited.PdfPages);
    for (const QString& name : job.ExportFiles()) {
        if (name.startsWith("b5_")) continue; // empty for the missing photo
        EXPECT_GT(QFileInfo(job.Path("Export/" + name)).size(), 0) << name.toStdString();
    }
    // No temporary file.
    EXPECT_EQ(
        QDir(job.Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{"Card.Tessora", "Group.Tessora", "VemitraJob X (incomplete).pdf", "VemitraJob X.pdf"}));
#endif
}

#ifdef Q_OS_UNIX
TEST(ExportEngine, AFullDiskIsNamedWithItsFileAndTheEarlierPdfStays)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    struct TCase
    {
        // What lies on the small disk: the Export folder, or the job folder with the PDF.
        const char* What;
        bool ExportOnDisk;
    };
    for (const TCase c : {TCase{"Export folder", true}, TCase{"job folder", false}}) {
        SCOPED_TRACE(c.What);
        TSmallFileSystem disk(2 * 1024 * 1024);
        if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
        QTemporaryDir elsewhere;
        const QString folder = (c.ExportOnDisk ? elsewhere.path() : disk.Path()) + QStringLiteral("/Job X");
        TFortyOutputs job(folder);
        // The other folder lives on the large disk, through a link.
        const QString exportTarget = c.ExportOnDisk ? disk.Path() : elsewhere.filePath("Export");
        ASSERT_TRUE(QDir().mkpath(exportTarget));
        ASSERT_TRUE(QFile::link(exportTarget, job.Path("Export")));
        ASSERT_EQ(job.Export(2, true).End, TExportEnd::Completed);
        const QByteArray earlier = readAll(job.Pdf());
        ASSERT_GT(PdfPageCount(job.Pdf()), 0);
        // The outputs are made anew, so that they need room.
        for (const QString& name : job.ExportFiles())
            ASSERT_TRUE(QFile::remove(job.Path("Export/" + name)));
        disk.Fill(60 * 1024);

        const TExportRunResult result = job.Export(2, true);
        ASSERT_EQ(result.End, TExportEnd::Failed);
        const QString named = c.ExportOnDisk ? job.Path("Export") + QDir::separator() : job.Pdf();
        EXPECT_TRUE(result.Failure.contains(named)) << result.Failure.toStdString();
        EXPECT_TRUE(result.Failure.endsWith("\": No space left on device")) << result.Failure.toStdString();
        EXPECT_EQ(readAll(job.Pdf()), earlier);
        EXPECT_TRUE(result.EarlierPdfKept);
        EXPECT_EQ(result.IncompletePdfFileName, job.IncompletePdf());
        EXPECT_TRUE(QpdfCheck(job.IncompletePdf()));
        EXPECT_EQ(PdfPageCount(job.IncompletePdf()), result.PdfPages);
        EXPECT_GT(result.PdfPages, 0);
        // No temporary file in either folder.
        EXPECT_EQ(QDir(job.Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"Card.Tessora", "Group.Tessora", "VemitraJob X (incomplete).pdf",
                               "VemitraJob X.pdf"}));
        QStringList outputs = job.FirstVisits();
        for (QString& output : outputs)
            output = FileName(output);
        for (const QString& name : QDir(exportTarget).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(outputs.contains(name) || name == ".filler") << name.toStdString();
    }
}
#endif

TEST(ExportEngine, TheScreensDocumentChecksEachTemplateOnce)
{
    TFortyOutputs job;
    TDocTree shown;
    QStringList loaded;
    const TExportRunResult result = job.Export(2, true, [&](TExportEngine& AEngine) {
        AEngine.TemplateDoc = &shown;
        AEngine.Settings.PdfFileName.clear();
        AEngine.OnTemplateLoaded = [&](const QString& AFile) { loaded << FileName(AFile); };
    });
    ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
    EXPECT_EQ(loaded, (QStringList{"Card.Tessora", "Group.Tessora"}));
    EXPECT_EQ(shown.DocItems(shown.Page())->SizeX, 240); // the group template, last loaded
    EXPECT_FALSE(QFileInfo::exists(job.Pdf()));
    EXPECT_GE(TExportEngine::DefaultWorkers(), 1);
    EXPECT_LE(TExportEngine::DefaultWorkers(), 8);
}

TEST(ExportEngine, AHandlerThatRaisesEndsTheRunInsteadOfReachingTheEventLoop)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    const TExportRunResult result = job.Export(2, true, [](TExportEngine& AEngine) {
        AEngine.OnProgress = [](const TExportProgress& AProgress) {
            if (AProgress.Done >= 3) throw EWriteError(QStringLiteral("the label is gone"));
        };
    });
    ASSERT_EQ(result.End, TExportEnd::Failed);
    EXPECT_EQ(result.Failure, "the label is gone");
    EXPECT_GE(result.Progress.Done, 3);
    EXPECT_FALSE(QFileInfo::exists(job.Pdf()));
    EXPECT_EQ(PdfPageCount(job.IncompletePdf()), result.Progress.Written);
}

TEST(ExportEngine, ACorrectionThatCannotBeReadStopsTheRunAtItsOutput)
{
    TFortyOutputs job;
    // R2's card (the second output) gets a correction whose line names no item kind.
    TDocTree doc;
    ASSERT_TRUE(doc.LoadFromFile(job.Card));
    const QString hash = doc.DocItems(doc.Page())->Hash;
    ASSERT_EQ(job.Job.Edits().Count(), 2);
    const QString line = job.Job.Edits()[0];
    job.Job.Edits().SetStrings(0, line.left(line.indexOf('=') + 1) + hash + "=Kind=Nonsense");
    const QString r2 = job.WalkNames()[1];
    const TExportRunResult result = job.Export(4, true);
    ASSERT_EQ(result.End, TExportEnd::Failed);
    EXPECT_TRUE(result.Failure.contains(r2)) << result.Failure.toStdString();
    EXPECT_EQ(result.Progress.Done, 1);
    EXPECT_EQ(job.ExportFiles(), QStringList{FileName(job.WalkNames()[0])});
}

TEST(ExportEngine, ARunStartsOnTheTableAsItIsOnDisk)
{
    // Another program changes a participant's barcode (the card's QR code) and adds one after the
    // job read its table: the run's outputs are those of the file.
    TExportJob job;
    job.AddTemplate("Card.Tessora", ".png");
    job.SetRows({"Red,individual,R1,Ann,Lee,C1,r1.jpg,1"});
    const QString table = job.Job.FilenameCsv();
    QByteArray bytes = readAll(table);
    bytes.replace(",C1,", ",C1-new,");
    bytes += "Red,individual,R2,Bo,Kim,C2,r2.jpg,2\r\n";
    writeAll(table, bytes);
    TExportJob::WritePhoto(job.Job.MakeImportFilename("r2.jpg", "2"), 2);

    TExportEngine engine(job.Job);
    TExportRunResult result = engine.Run();
    ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
    EXPECT_EQ(result.Progress.Written, 2);
    EXPECT_EQ(job.Job.CsvList().Count(), 2);
    const QStringList walk = job.WalkNames();
    ASSERT_EQ(walk.size(), 2);
    EXPECT_EQ(ReadCode(QImage(walk[0]), QStringLiteral("QRCode")).Text, QStringLiteral("C1-new"));
    EXPECT_EQ(ReadCode(QImage(walk[1]), QStringLiteral("QRCode")).Text, QStringLiteral("C2"));

    // A table changed into something no program can read: the run makes nothing and names the file
    // and the reason; the rows held stay.
    for (const QString& file : walk)
        ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QDir().mkdir(table));
    result = engine.Run();
    EXPECT_EQ(result.End, TExportEnd::Failed);
    EXPECT_TRUE(result.Failure.startsWith(QStringLiteral("Cannot read \"%1\": ").arg(table)))
        << result.Failure.toStdString();
    EXPECT_EQ(result.Progress.Done, 0);
    EXPECT_TRUE(job.ExportFiles().isEmpty());
    EXPECT_EQ(job.Job.CsvList().Count(), 2);
}
