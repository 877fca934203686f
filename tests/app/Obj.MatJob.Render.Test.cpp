// What an output shows of its template and photos, in the preview and in the export alike: a
// stored correction that would change an item's kind is passed over (the output is the one the
// template gives), and a photo stored turned with its EXIF orientation shows upright.
#include "ExportJobFixture.h"
#include "ExternalTools.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocView.h"
#include "Obj.PreviewDoc.h"
#include "Rules.Export.h"
#include "ToolObj.ExportEngine.h"
#include "TurnedPhoto.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>

namespace {

const QRect PhotoBox(10, 10, 90, 120);

// Three participants under a card with the photo, the name (a text), the code and an oval.
class TCardJob : public TExportJob
{
public:
    QString Card;
    TDocTree Doc;
    TDocView View;
    TDocClientDocView Client;
    TPreviewDoc Preview;

    TCardJob()
    {
        Card = AddTemplate("Card.Tessora", ".jpg", false, "individual", 320, 200, [](TDocTree& ADoc) {
            AddItem(ADoc, TDocItemKind::Ellipse, QRectF(240, 120, 60, 60), [](TDocItem& I) {
                I.Caption = QStringLiteral("Oval");
                I.Fill.Color = 0xFFFF0000;
            });
        });
        SetRows({"A,individual,K1,Anna,Smith,B-1,a.jpg,1", "A,individual,K2,Ben,Doe,B-2,b.jpg,2",
                 "A,individual,K3,Cleo,Roe,B-3,c.jpg,3"});
        Client.Attach(Doc, View);
    }

    // Moves the cursor to ACode's output.
    bool GoTo(const QString& ACode)
    {
        TFilteredLists& lists = Job.Lists();
        for (bool more = lists.First(); more; more = lists.Next())
            if (const TFilteredItem* who = lists.IndivList().CurrentItem();
                who && who->NameValues.GetValue("Access Code") == ACode)
                return true;
        ADD_FAILURE() << "no output of " << ACode.toStdString();
        return false;
    }

    // The page the preview shows for ACode's output.
    QImage PreviewOf(const QString& ACode)
    {
        QImage page;
        if (!GoTo(ACode)) return page;
        const TPreviewDoc::TUpdate update = Preview.Update(Job, Doc);
        EXPECT_TRUE(update.Problem.isEmpty()) << update.Problem.toStdString();
        EXPECT_TRUE(View.MakeScreenShot(page));
        return page;
    }

    TExportRunResult Export(int AWorkers)
    {
        TExportEngine engine(Job);
        engine.Settings.Workers = AWorkers;
        engine.Settings.Overwrite = true;
        engine.Settings.PdfFileName = TExportRules::PdfFileName(Job);
        return engine.Run();
    }

    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : ExportFiles())
            files[name] = readAll(Path("Export/" + name));
        return files;
    }
};

} // namespace

TEST(MatJobRender, ACorrectionThatChangesAnItemsKindIsPassedOverInThePreviewAndTheExport)
{
    TCardJob job;
    const QImage templatePage = job.PreviewOf("K2");
    ASSERT_FALSE(templatePage.isNull());
    const TExportRunResult plain = job.Export(1);
    ASSERT_EQ(plain.End, TExportEnd::Completed) << plain.Failure.toStdString();
    const auto plainFiles = job.Files();
    ASSERT_EQ(plainFiles.size(), 3u);

    // Ben's correction turns the name into a picture and the oval into a rectangle, as a job
    // file edited by hand or written by another version may hold; stored in the job file and
    // read back from it.
    TDocTree corrected;
    ASSERT_TRUE(corrected.LoadFromFile(job.Card));
    for (PItem node = corrected.DITree().First(); node; node = TDocNodeTree::Next(node)) {
        TDocItem& item = *node->Item;
        if (item.Caption == "Name") {
            item.Kind = TDocItemKind::Image;
            item.Filename = job.Job.MakeImportFilename("a.jpg", "1");
        } else if (item.Caption == "Oval") {
            item.Kind = TDocItemKind::Rectangle;
        }
    }
    ASSERT_TRUE(job.GoTo("K2"));
    job.Job.SaveEditedDoc(corrected, job.Card);
    ASSERT_TRUE(job.Job.SaveToFile());
    job.Job.LoadFromFile(job.Job.FileName());
    ASSERT_EQ(job.Job.Edits().Count(), 1);
    ASSERT_TRUE(job.Job.Edits()[0].contains("Kind=Image"));
    job.Job.Lists().Init();

    // The preview shows Ben's card as the template gives it, every item of its own kind.
    EXPECT_EQ(job.PreviewOf("K2"), templatePage);
    for (PItem node = job.Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
        EXPECT_EQ(TDocClientDocView::ControlOf(node->Item.get(), 0)->Kind(), node->Item->Kind)
            << node->Item->Caption.toStdString();

    // The export writes every card as without the correction, with one worker and with several.
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        QDir(job.Path("Export")).removeRecursively();
        const TExportRunResult run = job.Export(workers);
        ASSERT_EQ(run.End, TExportEnd::Completed) << run.Failure.toStdString();
        EXPECT_EQ(run.Progress.Written, 3);
        EXPECT_EQ(job.Files(), plainFiles);
    }
}

TEST(MatJobRender, APhotoStoredTurnedIsUprightInThePreviewAndInTheExportedCard)
{
    TCardJob job;
    // Every participant's portrait as a camera stores it: turned, with orientation 6.
    for (const auto& [name, id] : {std::pair{"a.jpg", "1"}, {"b.jpg", "2"}, {"c.jpg", "3"}})
        writeAll(job.Job.MakeImportFilename(name, id),
                 TurnedPhoto::TurnedJpeg(TurnedPhoto::Quarters(300, 400)));

    EXPECT_EQ(TurnedPhoto::QuartersIn(job.PreviewOf("K1"), PhotoBox), "0 1 2 3");
    EXPECT_EQ(TurnedPhoto::QuartersIn(job.PreviewOf("K3"), PhotoBox), "0 1 2 3");

    // The preview's single save and the export.
    ASSERT_TRUE(job.GoTo("K2"));
    job.Preview.Update(job.Job, job.Doc);
    ASSERT_TRUE(job.Preview.SaveImage(job.Job, job.Doc, job.View, 90));
    const QString saved = job.Job.MakeExportFilename(job.Card);
    EXPECT_EQ(TurnedPhoto::QuartersIn(QImage(saved), PhotoBox), "0 1 2 3");
    QFile::remove(saved);

    const TExportRunResult run = job.Export(2);
    ASSERT_EQ(run.End, TExportEnd::Completed) << run.Failure.toStdString();
    const QStringList files = job.ExportFiles();
    ASSERT_EQ(files.size(), 3);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = job.Path("Export/" + name);
        EXPECT_EQ(TurnedPhoto::QuartersIn(QImage(file), PhotoBox), "0 1 2 3");
    }
    // The card is upright as it is: it carries no orientation that would make a reader turn it.
    SKIP_UNLESS_TOOLS(HaveTool(QStringLiteral("exiftool")), "exiftool missing");
    for (const QString& name : files)
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-Orientation"),
                                                       job.Path("Export/" + name)}),
                  QString())
            << name.toStdString();
}
