// The job's outputs: export names and albums of the cursor's combination, the stored
// corrections, the start of each output from its template's layers, and one output written in a
// row (SaveDocImage) with its edge cases, checked by exiftool and poppler.
#include "ExportJobFixture.h"
#include "Obj.DocClientDocView.h"
#include "Obj.DocView.h"
#include "Sys.Errors.h"
#include "ToolClass.nStr.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns nStr::HashShort32 of the text. The export-name cases use it to fill "<H1>" with the hash
// of the template's file name followed by the album name. The fourth case also hashes a fixed
// "NoGroupPhoto" prefix followed by the photo's name.
QString Hash(const QString& AText)
{
    return nStr::HashShort32(AText);
}

// The template's page on a headless visual page, as the preview's designer instance holds it.
struct TShownTemplate
{
    // The loaded template. Tests move its items to simulate corrections, and StartOutputDoc,
    // LoadEditedDoc and SaveDocImage rebuild it in place.
    TDocTree Doc;
    TDocView View;
    // Attaches Doc to View in the constructor, before the file is loaded.
    TDocClientDocView Client;
    // The items as comma text, taken right after loading and before any test changes an item.
    // StartOutputDoc and SaveDocImage get it so that each output can start again from the
    // template's own layers.
    QString Layers;

    explicit TShownTemplate(const QString& AFileName)
    {
        View.HideMissingImages = true;
        Client.Attach(Doc, View);
        EXPECT_TRUE(Doc.LoadFromFile(AFileName));
        Layers = Doc.SaveDocItemsToCommaText();
    }

    // Walks the tree with First and Next and returns the first item whose Caption equals ACaption,
    // or nullptr if none does. AddTemplate gives the caption "Name" only to the text item.
    TDocItem* Item(const QString& ACaption)
    {
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (node->Item->Caption == ACaption) return node->Item.get();
        return nullptr;
    }
};

// exiftool's -s3 prints the tag's value alone. The saving test compares the result with an empty
// string when no comment is expected.
QString UserComment(const QString& AFile)
{
    return RunTool(QStringLiteral("exiftool"),
                   {QStringLiteral("-s3"), QStringLiteral("-UserComment"), AFile});
}

} // namespace

TEST(MatJobOutputs, ExportNamesWithoutGroupPhoto)
{
    struct TCase
    {
        // Columns in the order of TExportJob::Header. Barcode comes before photo.
        QString Row; // album,Type,Access Code,Firstname,Lastname,Barcode,photo,photo_id
        QString Format;
        bool Composite;
        QString Album;
        // The name with "<H1>" for HashShort32(T + A); H2 as the hash of the group photo's and
        // the participant photo's names, worked out by hand.
        QString Name;
    };
    // Worked cases. A row without code or photo gives "NoIndivPhoto" and "NoIndiv". "a.b.jpg"
    // keeps "a.b", so only the last extension is cut. The folder of "sub\IMG_0001.JPG" is dropped
    // and "A/17" becomes "A_17". An empty format gives ".jpg", and "png" without a dot still gives
    // ".png".
    const TCase cases[] = {
        {"Team A,other,,,,,,", ".png", true, "Team A", "NoIndivPhoto_<H1>_NoIndiv_1AJBYEL_MM.png"},
        {"A,individual,X1,Ann,Lee,1,a.b.jpg,7", ".jpg", false, "A", "a.b_<H1>_X1_4XHGTE_MISC.jpg"},
        {"A,individual,A/17,Ann,Lee,1,sub\\IMG_0001.JPG,8", "", false, "A",
         "IMG_0001_<H1>_A_17_1K9NK6H_MISC.jpg"},
        // Characters no file name may hold become "_" in P and C; commas and blanks stay.
        {"B,individual,\"c, d*e?<f>|g\",Ann,Lee,1,\"p:q, r.png\",9", "png", false, "B",
         "q, r_<H1>_c, d_e__f__g_" + Hash("NoGroupPhotoq, r") + "_MISC.png"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row.toStdString());
        // A new job, with its own temporary folder, for each case so that no table, template or
        // export of one case reaches the next.
        TExportJob job;
        const QString templ = job.AddTemplate("T.Tessora", c.Format, c.Composite);
        job.SetRows({c.Row});
        ASSERT_TRUE(job.Job.Lists().First());
        QString name = c.Name;
        name.replace("<H1>", Hash(templ + c.Album));
        // The full file name is the job's Export folder, a separator and the name. MakeExportName
        // is the same name without the extension.
        EXPECT_EQ(job.Job.MakeExportFilename(templ), job.Path("Export") + QDir::separator() + name);
        EXPECT_EQ(job.Job.MakeExportName(templ), name.left(name.lastIndexOf('.')));
    }
}

TEST(MatJobOutputs, AlbumNamesFollowTheJobsNaming)
{
    TExportJob job;
    const QString templ = job.AddTemplate("T.Tessora", ".jpg");
    // The second row is an album without participants, which the walk still visits once. Next
    // therefore reaches it as the second output.
    job.SetRows({"Team 1,individual,K1,Ann,Lee,1,a.jpg,1", "Empty,other,,,,,,"});
    // Flat gives "IDCard". Template gives the album name AddTemplate stored. Team gives the album
    // column. Code gives the access code, or "_NoIndiv" when the output has no participant.
    const struct
    {
        const char* Naming;
        QString First, Second; // the participant's output, the album without participants
    } cases[] = {
        {"Flat", "IDCard", "IDCard"},  {"Template", "Album of T.Tessora", "Album of T.Tessora"},
        {"Team", "Team 1", "Empty"},   {"Code", "K1", "_NoIndiv"},
        {"", "IDCard", "IDCard"},      // missing: Flat
        {"Teams", "IDCard", "IDCard"}, // unknown: Flat ...
    };
    // All cases share one job. Only the ExportAlbumNames value changes, and First rewinds the
    // cursor before each check.
    for (const auto& c : cases) {
        job.Job.JobData().SetValue("ExportAlbumNames", c.Naming);
        ASSERT_TRUE(job.Job.Lists().First());
        EXPECT_EQ(job.Job.MakeExportAlbumName(), c.First) << c.Naming;
        ASSERT_TRUE(job.Job.Lists().Next());
        EXPECT_EQ(job.Job.MakeExportAlbumName(), c.Second) << c.Naming;
    }
    // ... and stays in the job data as it was.
    EXPECT_EQ(job.Job.JobData().GetValue("ExportAlbumNames"), "Teams");
}

namespace {

// Two participants K1 and ASecond under one JPEG template, shown as the preview shows it.
struct TTwoOutputs
{
    // Members are initialised in declaration order. So job exists before templ calls AddTemplate
    // on it, and lists refers to that job's cursor.
    TExportJob job;
    const QString templ = job.AddTemplate("T.Tessora", ".jpg");
    TFilteredLists& lists = job.Job.Lists();
    std::unique_ptr<TShownTemplate> Shown;

    // ASecond is spliced unquoted into the second row as its access code, so it must hold no
    // comma.
    explicit TTwoOutputs(const QString& ASecond)
    {
        job.SetRows({"A,individual,K1,Ann,Lee,1,a.jpg,1", "A,individual," + ASecond + ",Bo,Ek,2,b.jpg,2"});
        // Loaded only after SetRows, so the shown template starts from the file AddTemplate saved.
        Shown = std::make_unique<TShownTemplate>(templ);
    }
};

} // namespace

TEST(MatJobOutputs, CorrectionsAreKeyedByTheOutputIgnoringCase)
{
    // A code with "=" would end a line's name early.
    TTwoOutputs two("K=2");
    TExportJob& job = two.job;
    const QString& templ = two.templ;
    TShownTemplate& shown = *two.Shown;
    TFilteredLists& lists = two.lists;
    TDocItem* name = shown.Item("Name");
    ASSERT_NE(name, nullptr);

    // The first output has no correction yet. The index is -1, and LoadEditedDoc reports false.
    ASSERT_TRUE(lists.First());
    EXPECT_EQ(job.Job.IndexOfEditedDoc(templ), -1);
    EXPECT_FALSE(job.Job.LoadEditedDoc(shown.Doc, templ));
    name->PosX = 150;
    job.Job.SaveEditedDoc(shown.Doc, templ);
    ASSERT_TRUE(lists.Next());
    name->PosX = 170;
    // One correction per output: two lines. The second output's line is at index 1, and its key is
    // that output's export name followed by "=".
    job.Job.SaveEditedDoc(shown.Doc, templ);
    EXPECT_EQ(job.Job.Edits().Count(), 2);
    EXPECT_EQ(job.Job.IndexOfEditedDoc(templ), 1);
    EXPECT_TRUE(job.Job.Edits()[1].startsWith(job.Job.MakeExportName(templ) + "="));

    // Saving again replaces the line in place; a key in another letter case is the same key.
    ASSERT_TRUE(lists.First());
    const QString key = job.Job.MakeExportName(templ);
    job.Job.Edits().SetStrings(0, key.toLower() + "=" + job.Job.EditedDoc(templ));
    EXPECT_EQ(job.Job.IndexOfEditedDoc(templ), 0);
    name->PosX = 160;
    job.Job.SaveEditedDoc(shown.Doc, templ);
    EXPECT_EQ(job.Job.Edits().Count(), 2);
    EXPECT_TRUE(job.Job.Edits()[0].startsWith(key + "="));

    name->PosX = 0;
    // The item was moved to 0 first, so the 160 read back can only come from the stored
    // correction.
    EXPECT_TRUE(job.Job.LoadEditedDoc(shown.Doc, templ));
    EXPECT_EQ(shown.Item("Name")->PosX, 160);

    job.Job.RemoveEditedDoc(templ);
    EXPECT_EQ(job.Job.IndexOfEditedDoc(templ), -1);
    // Removing the first output's line moves the second output's line up to index 0.
    ASSERT_TRUE(lists.Next());
    EXPECT_EQ(job.Job.IndexOfEditedDoc(templ), 0);
    job.Job.RemoveEditedDoc(templ);
    EXPECT_EQ(job.Job.Edits().Count(), 0);
}

TEST(MatJobOutputs, EachOutputStartsFromTheTemplateThenItsOwnCorrection)
{
    TTwoOutputs two("K2");
    TExportJob& job = two.job;
    const QString& templ = two.templ;
    TShownTemplate& shown = *two.Shown;
    TFilteredLists& lists = two.lists;
    // The template's own position, recorded before any correction is made.
    const float templateX = shown.Item("Name")->PosX;

    ASSERT_TRUE(lists.First());
    shown.Item("Name")->PosX = 200;
    shown.Item("Name")->SetText("Corrected");
    job.Job.SaveEditedDoc(shown.Doc, templ);

    // The second output has no correction: nothing of the first one's stays.
    ASSERT_TRUE(lists.Next());
    // The second output has no correction. The document is rebuilt from the saved layers, so the
    // first output's position and text are gone.
    job.Job.StartOutputDoc(shown.Doc, shown.Layers, templ);
    EXPECT_EQ(shown.Item("Name")->PosX, templateX);
    EXPECT_EQ(shown.Item("Name")->Text(), "<B>[Firstname]</B> [Lastname]");

    ASSERT_TRUE(lists.First());
    // Back at the first output, its correction is applied over the template layers.
    job.Job.StartOutputDoc(shown.Doc, shown.Layers, templ);
    EXPECT_EQ(shown.Item("Name")->PosX, 200);
    EXPECT_EQ(shown.Item("Name")->Text(), "Corrected");

    // A correction line that cannot be read raises, naming it.
    EXPECT_THROW(
        TMatJob::ApplyOutputLayers(shown.Doc, QString(), shown.Item("Name")->Hash + "=Kind=Nonsense"),
        EConvertError);
}

TEST(MatJobOutputs, SavingOneOutputInARow)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool") && HavePdfTools(), "exiftool, qpdf or poppler-utils missing");
    struct TCase
    {
        const char* What;
        QString Format;
        QString ImageType;
        QString Row;
        // PhotoMissing leaves a.jpg out of the Import folder. Skip and Overwrite are passed to
        // SaveDocImage. Existing writes "old" to the export file beforehand.
        bool PhotoMissing, Skip, Overwrite, Existing;
        QSize Page;
        // Expected: the result, the file ("old": untouched, "" empty, else its user comment),
        // the PDF page (none when the result is false).
        bool Result;
        QString File;
    };
    const QString row = "Team A,individual,K1,Ann,Lee,B-77,a.jpg,1";
    // Outcomes shown by the cases. An existing file without Overwrite is kept, and false is
    // returned. A missing photo with Skip leaves an empty file and returns false. A group output
    // or an empty barcode writes no comment.
    const TCase cases[] = {
        {"individual with barcode",
         ".jpg",
         "individual",
         row,
         false,
         false,
         true,
         false,
         {320, 200},
         true,
         "B-77"},
        {"PNG", ".png", "individual", row, false, false, true, false, {320, 200}, true, "B-77"},
        {"individual, empty barcode",
         ".jpg",
         "individual",
         "Team A,individual,K1,Ann,Lee,,a.jpg,1",
         false,
         false,
         true,
         false,
         {320, 200},
         true,
         "<none>"},
        {"group output: no comment",
         ".jpg",
         "group",
         row,
         false,
         false,
         true,
         false,
         {320, 200},
         true,
         "<none>"},
        {"empty format: JPEG", "", "individual", row, false, false, true, false, {320, 200}, true, "B-77"},
        {"existing file kept",
         ".jpg",
         "individual",
         row,
         false,
         false,
         false,
         true,
         {320, 200},
         false,
         "old"},
        {"existing file replaced",
         ".jpg",
         "individual",
         row,
         false,
         false,
         true,
         true,
         {320, 200},
         true,
         "B-77"},
        {"missing photo skipped", ".jpg", "individual", row, true, true, true, false, {320, 200}, false, ""},
        {"missing photo not skipped",
         ".jpg",
         "individual",
         row,
         true,
         false,
         true,
         false,
         {320, 200},
         true,
         "B-77"},
        {"ID-1 card", ".jpg", "individual", row, false, false, true, false, {1011, 638}, true, "B-77"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TExportJob job;
        const QString templ =
            job.AddTemplate("T.Tessora", c.Format, false, c.ImageType, c.Page.width(), c.Page.height());
        // Naming a.jpg in AMissing stops SetRows from writing that photo.
        job.SetRows({c.Row}, c.PhotoMissing ? QStringList{"a.jpg"} : QStringList());
        TShownTemplate shown(templ);
        ASSERT_TRUE(job.Job.Lists().First());
        const QString file = job.Job.MakeExportFilename(templ);
        EXPECT_TRUE(file.startsWith(job.Path("Export")));
        // Only ".png" gives a PNG name. Every other format, the empty one included, ends in
        // ".jpg".
        EXPECT_TRUE(file.endsWith(c.Format == ".png" ? ".png" : ".jpg"));
        if (c.Existing) {
            QDir().mkpath(job.Path("Export"));
            writeAll(file, "old");
        }
        // Preset to a value no rendering here would leave. The "old" case checks that it stays,
        // showing that nothing was drawn.
        shown.View.MissingImageCount = 99;
        const QString pdfFile = job.Path("out.pdf");
        TPdfWriter pdf(pdfFile);
        // The barcode column of the first participant is passed as the comment. The "B-77"
        // expectations come from it.
        const bool result = job.Job.SaveDocImage(
            shown.Doc, shown.View, shown.Layers, templ, c.ImageType, false, 80,
            job.Job.Lists().IndivList()[0]->NameValues.GetValue("Barcode"), c.Overwrite, c.Skip, &pdf);
        // When the result is true, the PDF must hold one page of the print size. 320x200 pixels at
        // 300 DPI give 76.8x48 points, rounded to 77x48. The ID-1 card's 1011x638 give 243x153.
        // When the result is false, no PDF file may exist.
        ASSERT_TRUE(pdf.Finish());
        EXPECT_EQ(result, c.Result);
        if (c.File == "old") {
            EXPECT_EQ(readAll(file), QByteArray("old"));
            EXPECT_EQ(shown.View.MissingImageCount, 99); // nothing rendered
        } else if (c.File.isEmpty()) {
            EXPECT_TRUE(QFileInfo(file).isFile());
            EXPECT_EQ(QFileInfo(file).size(), 0);
        } else {
            const QImage picture(file);
            // The picture's pixel size equals the template's page size.
            EXPECT_EQ(picture.size(), c.Page);
            EXPECT_EQ(UserComment(file), c.File == "<none>" ? QString() : c.File);
        }
        // The page is the card's print size at the template's 300 DPI.
        if (c.Result)
            EXPECT_EQ(PdfPageSizes(pdfFile),
                      std::vector<QSize>{QSize(int(std::lround(c.Page.width() * 72 / 300.0)),
                                               int(std::lround(c.Page.height() * 72 / 300.0)))});
        else
            EXPECT_FALSE(QFileInfo::exists(pdfFile));
    }
}

TEST(MatJobOutputs, AnEmptyFileOfAMissingPhotoIsNoExistingOutput)
{
    TExportJob job;
    const QString templ = job.AddTemplate("T.Tessora", ".jpg");
    job.SetRows({"A,individual,K1,Ann,Lee,B-1,a.jpg,1"});
    TShownTemplate shown(templ);
    ASSERT_TRUE(job.Job.Lists().First());
    const QString file = job.Job.MakeExportFilename(templ);
    QDir().mkpath(job.Path("Export"));
    // A zero-byte export file stands in for an earlier skipped output. With Overwrite false,
    // SaveDocImage still renders over it and returns true.
    writeAll(file, QByteArray());
    EXPECT_TRUE(job.Job.SaveDocImage(shown.Doc, shown.View, shown.Layers, templ, "individual", false, 80,
                                     "B-1", false, true, nullptr));
    EXPECT_EQ(QImage(file).size(), QSize(320, 200));
}

TEST(MatJobOutputs, ATemplateFormatThatCannotBeWrittenIsRefused)
{
    TExportJob job;
    const QString templ = job.AddTemplate("T.Tessora", ".bmp");
    job.SetRows({"A,individual,K1,Ann,Lee,1,a.jpg,1"});
    TShownTemplate shown(templ);
    ASSERT_TRUE(job.Job.Lists().First());
    // ".bmp" raises EConvertError before anything reaches the Export folder, as the following
    // check of ExportFiles shows.
    EXPECT_THROW(job.Job.SaveDocImage(shown.Doc, shown.View, shown.Layers, templ, "individual", false, 80,
                                      "1", true, false, nullptr),
                 EConvertError);
    EXPECT_TRUE(job.ExportFiles().isEmpty());
    // A ".gif" name raises EFileError from SaveBitmapWithMetaData.
    EXPECT_THROW(
        TMatJob::SaveBitmapWithMetaData(job.Path("x.gif"), QImage(4, 4, QImage::Format_RGB32), 80, "c"),
        EFileError);
}

TEST(MatJobOutputs, BitmapsAreWrittenWithTheirCommentAndAsPdfPages)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool") && HavePdfTools(), "exiftool, qpdf or poppler-utils missing");
    TExportJob job;
    QImage picture(30, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    // No sub/dir folder exists beforehand, yet the comment check expects the file to have been
    // written there.
    const QString jpg = job.Path("sub/dir/x.jpg");
    TMatJob::SaveBitmapWithMetaData(jpg, picture, 80, "J-1");
    EXPECT_EQ(UserComment(jpg), "J-1");
    const QString png = job.Path("x.png");
    TMatJob::SaveBitmapWithMetaData(png, picture, 80, "P-1");
    EXPECT_EQ(UserComment(png), "P-1");
    // The opaque fill reads back unchanged from the PNG.
    EXPECT_EQ(QImage(png).pixel(3, 3), QColor(Qt::darkCyan).rgb());

    TPdfWriter pdf(job.Path("b.pdf"));
    TMatJob::AddBitmapToPdf(pdf, picture);
    ASSERT_TRUE(pdf.Finish());
    // The page is 30x20, one point per pixel. This differs from SaveDocImage's pages, which are
    // scaled by the template's DPI.
    EXPECT_EQ(PdfPageSizes(job.Path("b.pdf")), std::vector<QSize>{QSize(30, 20)});
}
