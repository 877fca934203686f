// The parallel export: a job of about forty outputs (two templates, corrections, a missing photo,
// a name that two outputs share) written with one and with four workers, overwriting or not;
// stopping; templates and files that fail. Judged by the files, their bytes, and the PDF as
// qpdf and poppler read it.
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

    TFortyOutputs()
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

    QString Pdf() const { return Path("VemitraJob X.pdf"); }

    // Every output file with its bytes' checksum, and the PDF's pictures' checksums in page order.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : ExportFiles())
            files[name] = Md5(readAll(Path("Export/" + name)));
        return files;
    }
    QList<QByteArray> PdfPictures() const
    {
        QList<QByteArray> sums;
        for (const QByteArray& image : PdfImages(Pdf()))
            sums << Md5(image);
        return sums;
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

    const TExportRunResult one = job.Export(1, true);
    ASSERT_EQ(one.End, TExportEnd::Completed) << one.Failure.toStdString();
    EXPECT_EQ(one.Progress.Total, 40);
    EXPECT_EQ(one.Progress.Done, 40);
    EXPECT_EQ(one.Progress.Written, 36);
    EXPECT_EQ(one.Progress.Empty, 2); // B5, under each template
    EXPECT_EQ(one.PdfPages, 36);
    EXPECT_TRUE(one.PdfWritten);
    QString check;
    EXPECT_TRUE(QpdfCheck(job.Pdf(), &check)) << check.toStdString();
    const auto files = job.Files();
    const QList<QByteArray> pages = job.PdfPictures();
    EXPECT_EQ(int(files.size()), 36);
    // The card's pages are the card files' bytes in cursor order; R3's first card was replaced
    // by its second.
    const QStringList walkOrder = job.WalkNames();
    int page = 0;
    for (int i = 0; i < walkOrder.size() && page < pages.size(); ++i) {
        const QString name = FileName(walkOrder[i]);
        if (!name.endsWith(".jpg") || name.startsWith("b5_")) continue;
        if (walkOrder.indexOf(walkOrder[i]) == i && walkOrder.lastIndexOf(walkOrder[i]) != i)
            EXPECT_NE(pages[page], files.at(name)) << name.toStdString();
        else
            EXPECT_EQ(pages[page], files.at(name)) << name.toStdString();
        ++page;
    }
    EXPECT_EQ(page, 18);
    // Every file of more than 0 bytes, once, in cursor order, with its album and photo type.
    const QStringList uploads = UploadLines(one);
    EXPECT_EQ(uploads.size(), 34);
    EXPECT_EQ(uploads.first(), FileName(walkOrder.first()) + " > Red / individual");
    EXPECT_EQ(uploads.last(), FileName(walkOrder.last()) + " > Blue / group");
    for (const QString& line : uploads)
        EXPECT_FALSE(line.startsWith("b5_")) << line.toStdString();

    job.Clean();
    const TExportRunResult four = job.Export(4, true);
    ASSERT_EQ(four.End, TExportEnd::Completed) << four.Failure.toStdString();
    EXPECT_EQ(job.Files(), files);
    EXPECT_EQ(job.PdfPictures(), pages);
    EXPECT_EQ(UploadLines(four), uploads);
    EXPECT_EQ(TExportRules::PreparedLabel(four), "Preparing of 40 images finished.");

    // Again without overwriting: every file is kept, nothing is rendered, no PDF is begun (the
    // earlier one stays), and the existing files still go to the upload.
    const QByteArray pdf = readAll(job.Pdf());
    for (int workers : {1, 4}) {
        const TExportRunResult again = job.Export(workers, false);
        ASSERT_EQ(again.End, TExportEnd::Completed) << again.Failure.toStdString();
        EXPECT_EQ(again.Progress.Written, 0);
        EXPECT_EQ(again.Progress.Existing, 38);
        EXPECT_FALSE(again.PdfWritten);
        EXPECT_EQ(readAll(job.Pdf()), pdf);
        EXPECT_EQ(job.Files(), files);
        EXPECT_EQ(UploadLines(again), uploads);
        EXPECT_EQ(TExportRules::DiskEndMessage(again, job.Folder),
                  "Success|Process completed.<BR><BR>No image was created, so no Pdf file was written.");
        EXPECT_EQ(TExportRules::PreparedLabel(again),
                  "Preparing of 40 images finished. 38 existing images skipped");
    }
}

TEST(ExportEngine, WithoutOverwritingANameTakenEarlierInTheRunCountsAsExisting)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    std::map<QString, QByteArray> files;
    QList<QByteArray> pages;
    for (int workers : {1, 4}) {
        job.Clean();
        const TExportRunResult result = job.Export(workers, false);
        ASSERT_EQ(result.End, TExportEnd::Completed) << result.Failure.toStdString();
        EXPECT_EQ(result.Progress.Written, 34);
        EXPECT_EQ(result.Progress.Existing, 2);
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

TEST(ExportEngine, StoppingWritesTheFirstOutputsWithoutAGap)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TFortyOutputs job;
    const QStringList walk = job.WalkNames();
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
        if (!expected.contains(FileName(walk[i]))) expected << FileName(walk[i]);
        if (!FileName(walk[i]).startsWith("b5_")) ++pages;
    }
    expected.sort();
    EXPECT_EQ(job.ExportFiles(), expected);
    EXPECT_EQ(PdfPageCount(job.Pdf()), pages);
    EXPECT_TRUE(QpdfCheck(job.Pdf()));
    EXPECT_EQ(TExportRules::PreparedLabel(result),
              QStringLiteral("Preparing incomplete, stopped at image %1.").arg(k));
    EXPECT_EQ(TExportRules::DiskEndMessage(result, job.Folder), "Incomplete|Process was not completed.");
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
    EXPECT_EQ(result.Progress.Total, 40);
    EXPECT_TRUE(job.ExportFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(job.Pdf()));
}

TEST(ExportEngine, TemplatesThatCannotBeUsedStopTheRunNamingThem)
{
    struct TCase
    {
        const char* What;
        std::function<void(TFortyOutputs&)> Spoil;
        int Done; // outputs made before the failure
        const char* Named;
    };
    const TCase cases[] = {
        {"missing", [](TFortyOutputs& AJob) { QFile::remove(AJob.Group); }, 20, "Group.Tessora"},
        {"damaged", [](TFortyOutputs& AJob) { writeAll(AJob.Group, QByteArray(300, 'x')); }, 20,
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
        EXPECT_EQ(result.PdfWritten, c.Done > 0);
        // The cards made before are written whole; nothing of the failed template.
        for (const QString& name : job.ExportFiles())
            EXPECT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        EXPECT_TRUE(TExportRules::FailureMessage(result).startsWith("Problem with export|"));
        EXPECT_EQ(TExportRules::DiskEndMessage(result, job.Folder), "Incomplete|Process was not completed.");
    }
}

TEST(ExportEngine, WriteErrorsStopTheRunNamingFileAndReasonAndKeepTheEarlierPdf)
{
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
    QFile::remove(job.Path("Export"));

#ifdef Q_OS_UNIX
    // A file-size limit (a full disk): the PDF outgrows it first.
    TExportRunResult limited;
    {
        TFileSizeLimit limit(60 * 1024);
        limited = job.Export(4, true);
    }
    ASSERT_EQ(limited.End, TExportEnd::Failed);
    EXPECT_TRUE(limited.Failure.contains(job.Pdf())) << limited.Failure.toStdString();
    EXPECT_FALSE(limited.PdfWritten);
    EXPECT_EQ(readAll(job.Pdf()), QByteArray("earlier pdf"));
    EXPECT_GT(limited.Progress.Written, 0);
    EXPECT_LT(limited.Progress.Written, 36);
    for (const QString& name : job.ExportFiles()) {
        if (name.startsWith("b5_")) continue; // empty for the missing photo
        EXPECT_GT(QFileInfo(job.Path("Export/" + name)).size(), 0) << name.toStdString();
    }
    EXPECT_EQ(QDir(job.Folder).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary file
#endif
}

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
    EXPECT_EQ(PdfPageCount(job.Pdf()), result.Progress.Written);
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
