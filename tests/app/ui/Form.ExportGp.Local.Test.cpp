// "Export to local drive" in the real main window: a run from the start question to the opened
// PDF, and its variants (a missing photo with skipping, a stop, every output existing, a missing
// template, write errors, a correction). Judged by the files, their user comments (exiftool),
// the codes on a card (ZXing), the PDF (qpdf, poppler) and what the window shows.
#include "ExportFixture.h"

#include "DialogDriver.h"
#include "Obj.DocTree.h"
#include "Obj.FilteredLists.h"
#include "Rules.ImportRun.h"
#include "ToolObj.nDlg.h"

#include <QDirIterator>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A ten-digit barcode of its own for every access code ("R7" gives 4182000007).
QString Barcode(const QString& ACode)
{
    return QStringLiteral("41%1%2").arg(int(ACode[0].unicode())).arg(ACode.mid(1), 6, QLatin1Char('0'));
}

// Participant rows: album, Type, Access Code, Firstname, Lastname, Barcode, photo, photo_id.
QStringList Rows(const QString& AAlbum, const QString& APrefix, int ACount, int AFirstId)
{
    QStringList rows;
    for (int i = 1; i <= ACount; ++i) {
        const QString code = APrefix + QString::number(i);
        rows << QStringLiteral("%1,individual,%2,%3 %4,Lee,%5,%6.jpg,%7")
                    .arg(AAlbum, code, AAlbum, QString::number(i), Barcode(code), code.toLower())
                    .arg(AFirstId + i);
    }
    return rows;
}

// Files of the folder and below that are neither expected nor the job's own.
QStringList Leftovers(const QString& AFolder, const QStringList& AExpected)
{
    QStringList left;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(AFolder).relativeFilePath(it.next());
        if (!AExpected.contains(name)) left << name;
    }
    return left;
}

} // namespace

class LocalExportTest : public ExportScreenTest
{
protected:
    // The sample card over the albums Red (ARed participants), Blue (ABlue) and Empty (a row
    // without participant).
    void MakeCards(int ARed, int ABlue, const QStringList& AMissingPhotos = {})
    {
        Card = AddSampleCard(QStringLiteral("Card.Tessora"));
        Made->SetRows(Rows("Red", "R", ARed, 0) + Rows("Blue", "B", ABlue, 100) +
                          QStringList{"Empty,other,,,,,,"},
                      AMissingPhotos);
    }

    // The job folder's own files besides the outputs.
    QStringList JobFiles(const QStringList& AOutputs, bool APdf)
    {
        QStringList files{QStringLiteral("Job.VemitraJob"), QStringLiteral("Card.Tessora"),
                          QStringLiteral("Import/Metadata.csv")};
        for (const QString& name : QDir(ImportFolder()).entryList(QDir::Files))
            if (!files.contains(QStringLiteral("Import/") + name)) files << QStringLiteral("Import/") + name;
        for (const QString& output : AOutputs)
            files << QStringLiteral("Export/") + output;
        if (APdf) files << QFileInfo(PdfFile()).fileName();
        return files;
    }

    // A run that fails: the message naming ANamed (a file or folder), then the end (AEnd after
    // the end's first text).
    void ExpectFailure(const QString& ANamed, const QString& AEnd = QString())
    {
        Script
            .ExpectMatch(QRegularExpression(QStringLiteral("Problem with export\\|.*") +
                                            QRegularExpression::escape(ANamed) +
                                            QStringLiteral(".*<BR><BR>Process stopped\\.")))
            .Click(mrOk);
        Script.Expect(QStringLiteral("Incomplete|Process was not completed.") + AEnd).Click(mrOk);
    }

    // A first, complete run over 3 x 3 cards; the size of its largest picture, so that a
    // file-size limit a little above it lets every picture through but not the PDF of all.
    qint64 ExportCardsOnce()
    {
        MakeCards(3, 3);
        OpenJob();
        EnterExport(false);
        ExpectStart(false, 7);
        Script.ExpectOpenDocument(PdfFile());
        Script.Expect(EndText()).Click(mrOk);
        ClickStart();
        qint64 largest = 0;
        for (const QByteArray& bytes : ExportBytes())
            largest = std::max<qint64>(largest, bytes.size());
        return largest;
    }

    QString EndText() const
    {
        return QStringLiteral(
                   "Success|Process completed.<BR><BR>Images and Pdf file including all images are "
                   "exported to folder<BR>\"%1/\".")
            .arg(JobFolder());
    }

#ifdef Q_OS_UNIX
    // A complete export of the made job, then one whose PDF a file-size limit cuts short (a full
    // disk for it, every picture fits): the complete PDF stays, the pages made go beside it.
    void ExpectACutPdfToLeaveTheEarlierOneAndTheIncompleteOne()
    {
        const qint64 largest = ExportCardsOnce();
        const QByteArray earlier = readAll(PdfFile());
        ASSERT_EQ(PdfPageCount(PdfFile()), 6);

        const QString incomplete =
            JobFolder() +
            QStringLiteral("/Vemitra%1 (incomplete).pdf").arg(QFileInfo(JobFolder()).fileName());
        ExpectStart(false, 7);
        ExpectFailure(PdfFile() + "\": File too large",
                      "<BR><BR>The pages made so far are in<BR>\"" + incomplete +
                          "\".<BR><BR>The earlier Pdf file<BR>\"" + PdfFile() + "\"<BR>was kept as it was.");
        {
            TFileSizeLimit limit(rlim_t(largest * 3 / 2));
            ClickStart();
        }
        ExpectIdle();
        EXPECT_EQ(readAll(PdfFile()), earlier);
        EXPECT_TRUE(QpdfCheck(PdfFile()));
        EXPECT_TRUE(QpdfCheck(incomplete));
        EXPECT_EQ(PdfPageCount(incomplete), ExportScreen()->LastResult().PdfPages);
        EXPECT_GT(PdfPageCount(incomplete), 0);
        EXPECT_LT(PdfPageCount(incomplete), 6);
        EXPECT_EQ(Leftovers(JobFolder(), JobFiles(WalkFiles(), true) << QFileInfo(incomplete).fileName()),
                  QStringList());
    }
#endif

    QString Card;
};

TEST_F(LocalExportTest, AFlowFromTheStartQuestionToTheOpenedPdf)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool") && HavePdfTools(), "exiftool, qpdf or poppler-utils missing");
    MakeCards(3, 2);
    OpenJob();
    EnterExport(false);
    Screenshot(QStringLiteral("ready"));
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Export images to disk Cards"));
    // The local export shows neither the service's parts nor its options.
    EXPECT_FALSE(Visible(QStringLiteral("LayoutConnect")));
    EXPECT_FALSE(Visible(QStringLiteral("LayoutAlbumNames")));
    EXPECT_FALSE(Visible(QStringLiteral("ExpanderAdvanced")));
    EXPECT_TRUE(Enabled(QStringLiteral("ButtonStart")));

    const QStringList walk = WalkFiles();
    ASSERT_EQ(walk.size(), 5);
    bool previewSeen = false;
    // Five participants and an album without any: six combinations.
    ExpectStart(false, 6);
    // The preview area comes with the first template.
    WhenRunning([this] { return Visible(QStringLiteral("LayoutPreview")); },
                [&] {
                    previewSeen = true;
                    EXPECT_FALSE(Main().AllowClose());
                    EXPECT_EQ(Menu(), QStringLiteral("--------"));
                    EXPECT_TRUE(Visible(QStringLiteral("LayoutStop")));
                    EXPECT_FALSE(Visible(QStringLiteral("LayoutOptions")));
                    EXPECT_FALSE(Visible(QStringLiteral("LayoutStopUpload")));
                    Screenshot(QStringLiteral("running"));
                });
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    EXPECT_TRUE(previewSeen);
    ExpectIdle();
    Screenshot(QStringLiteral("done"));
    EXPECT_EQ(
        Script.Transcript(),
        (QStringList{"Dialog " + TExportRules::StartConfirmation(false, 6, Job().FolderExport()) + " -> 6",
                     "OpenDocument " + PdfFile() + " -> true", "Dialog " + EndText() + " -> 1"}));
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing of 6 images finished."));
    EXPECT_EQ(BarValue(QStringLiteral("ProgressBarPrepare")), 6);

    // A file per output, nothing else, each with its participant's barcode.
    QStringList sorted = walk;
    sorted.sort();
    EXPECT_EQ(Made->ExportFiles(), sorted);
    EXPECT_EQ(Leftovers(JobFolder(), JobFiles(walk, true)), QStringList());
    const QStringList codes{"R1", "R2", "R3", "B1", "B2"};
    for (int i = 0; i < walk.size(); ++i)
        EXPECT_EQ(UserComment(ExportFolder() + QLatin1Char('/') + walk[i]), Barcode(codes[i]))
            << walk[i].toStdString();

    // The first card's codes as a reader sees them.
    QImage card(ExportFolder() + QLatin1Char('/') + walk[0]);
    ASSERT_EQ(card.size(), QSize(1011, 638));
    card = card.convertToFormat(QImage::Format_RGB32);
    const DecodedCode qr = ReadCode(card.copy(770, 280, 220, 220), QStringLiteral("QRCode"));
    EXPECT_EQ(qr.Text, QStringLiteral("R1"));
    const DecodedCode bars = ReadCode(card.copy(360, 410, 420, 180), QStringLiteral("Code128"));
    EXPECT_EQ(bars.Text, Barcode("R1"));

    // The PDF: a page per output in cursor order, each the exported JPEG itself, the page as
    // large as the card prints (1011 x 638 pixels at 300 DPI: 85.6 x 54 mm).
    QString check;
    EXPECT_TRUE(QpdfCheck(PdfFile(), &check)) << check.toStdString();
    EXPECT_EQ(PdfPageSizeTexts(PdfFile()), QStringList(5, QStringLiteral("242.64 x 153.12")));
    EXPECT_EQ(PdfImageList(PdfFile()),
              (QStringList{"1 1011 x 638", "2 1011 x 638", "3 1011 x 638", "4 1011 x 638", "5 1011 x 638"}));
    // The card file says so in Exif too (read before JFIF by many programs), with its comment.
    EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                      {QStringLiteral("-s3"), QStringLiteral("-EXIF:XResolution"),
                       QStringLiteral("-EXIF:YResolution"), QStringLiteral("-EXIF:ResolutionUnit"),
                       QStringLiteral("-EXIF:UserComment"), ExportFolder() + QLatin1Char('/') + walk[0]})
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"300", "300", "inches", Barcode("R1")}));
    const QList<QByteArray> images = PdfImages(PdfFile());
    ASSERT_EQ(images.size(), walk.size());
    for (int i = 0; i < walk.size(); ++i)
        EXPECT_EQ(Md5(images[i]), Md5(readAll(ExportFolder() + QLatin1Char('/') + walk[i]))) << i;
    // The designer instance holds the template it loaded.
    EXPECT_FALSE(ExportScreen()->CurrentTemplateLayers().isEmpty());
}

TEST_F(LocalExportTest, AMissingPhotoWithSkippingLeavesAnEmptyFileAndNoPage)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    MakeCards(3, 0, {"r2.jpg"});
    OpenJob({QStringLiteral("SkipIfImageMissing=True")});
    EnterExport(false);
    const QStringList walk = WalkFiles();
    ExpectStart(false, 4);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText() + "<BR><BR>1 output was made without its photo: Lee, Red 2").Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(QFileInfo(ExportFolder() + QLatin1Char('/') + walk[1]).size(), 0);
    EXPECT_GT(QFileInfo(ExportFolder() + QLatin1Char('/') + walk[0]).size(), 0);
    EXPECT_EQ(PdfPageCount(PdfFile()), 2);
    const QList<QByteArray> images = PdfImages(PdfFile());
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(Md5(images[1]), Md5(readAll(ExportFolder() + QLatin1Char('/') + walk[2])));
}

TEST_F(LocalExportTest, AStopWritesTheFirstOutputsAndTheirPages)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool") && HavePdfTools(), "exiftool, qpdf or poppler-utils missing");
    MakeCards(30, 30);
    OpenJob();
    EnterExport(false);
    const QStringList walk = WalkFiles();
    ASSERT_EQ(walk.size(), 60);
    // Stop from a timer once the first output is written, as a click does while the run works.
    ExpectStart(false, 61);
    WhenRunning([this] { return BarValue(QStringLiteral("ProgressBarPrepare")) >= 1; },
                [this] {
                    // The first output written shows in the preview area.
                    EXPECT_TRUE(Visible(QStringLiteral("ImagePreview")));
                    auto* stop = Find<QPushButton>(QStringLiteral("ButtonStopPrepare"));
                    QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
                    EXPECT_FALSE(stop->isEnabled());
                    Screenshot(QStringLiteral("stopping"));
                });
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(QStringLiteral("Incomplete|Process was not completed.")).Click(mrOk);
    ClickStart();
    ASSERT_TRUE(WatchFired());
    ExpectIdle();

    const QStringList files = Made->ExportFiles();
    const int k = int(files.size());
    ASSERT_GT(k, 0);
    ASSERT_LT(k, 60);
    // The first k outputs of the walk, no gap; every one whole, with its comment, and its page.
    QStringList first = walk.mid(0, k);
    first.sort();
    EXPECT_EQ(files, first);
    for (int i = 0; i < k; ++i) {
        EXPECT_FALSE(QImage(ExportFolder() + QLatin1Char('/') + walk[i]).isNull()) << i;
        EXPECT_EQ(UserComment(ExportFolder() + QLatin1Char('/') + walk[i]),
                  Barcode((i < 30 ? "R" : "B") + QString::number(i % 30 + 1)));
    }
    EXPECT_TRUE(QpdfCheck(PdfFile()));
    EXPECT_EQ(PdfPageCount(PdfFile()), k);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing incomplete, stopped at image %1.").arg(k));
    // No temporary file is left behind.
    EXPECT_EQ(Leftovers(JobFolder(), JobFiles(walk.mid(0, k), true)), QStringList());
}

TEST_F(LocalExportTest, OutputsThatAllExistAreKeptAndNoPdfIsWritten)
{
    MakeCards(2, 1);
    OpenJob({QStringLiteral("OverwriteExisting=False")});
    ASSERT_TRUE(QDir().mkpath(ExportFolder()));
    const QStringList walk = WalkFiles();
    for (const QString& name : walk)
        writeAll(ExportFolder() + QLatin1Char('/') + name, "earlier " + name.toUtf8());
    const QMap<QString, QByteArray> before = ExportBytes();
    EnterExport(false);
    // No page, so no PDF is written or opened.
    ExpectStart(false, 4);
    Script
        .Expect(QStringLiteral(
            "Success|Process completed.<BR><BR>No image was created, so no Pdf file was written."))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(ExportBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(PdfFile()));
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing of 4 images finished. 3 existing images skipped"));
}

TEST_F(LocalExportTest, ATemplateThatCannotBeLoadedStopsTheRunNamingIt)
{
    MakeCards(2, 1);
    OpenJob();
    ASSERT_TRUE(QFile::remove(Card));
    EnterExport(false);
    ExpectStart(false, 4);
    ExpectFailure(Card);
    ClickStart();
    ExpectIdle();
    ASSERT_EQ(Script.Transcript().size(), 3);
    EXPECT_TRUE(Script.Transcript()[1].contains("The template \"" + Card + "\" cannot be loaded: "));
    EXPECT_EQ(Made->ExportFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(PdfFile()));
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing incomplete, stopped at image 0."));
}

TEST_F(LocalExportTest, AnExportFolderThatIsAFileStopsTheRunNamingIt)
{
    MakeCards(2, 1);
    OpenJob();
    writeAll(ExportFolder(), "a file where the Export folder belongs");
    EnterExport(false);
    ExpectStart(false, 4);
    ExpectFailure(ExportFolder());
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(readAll(ExportFolder()), QByteArray("a file where the Export folder belongs"));
    EXPECT_FALSE(QFileInfo::exists(PdfFile()));
}

#ifdef Q_OS_UNIX
TEST_F(LocalExportTest, APdfThatCannotBeWrittenStopsTheRunAndTheEarlierOneStaysWhole)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    ExpectACutPdfToLeaveTheEarlierOneAndTheIncompleteOne();
}

TEST_F(LocalExportTest, AJobNamedAtTheLimitWritesItsPdfAndItsIncompletePdf)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    // The longest name the job list takes: the PDF's temporary name and its "(incomplete)" name
    // then fill a file name's 255 bytes exactly.
    const QString name(231, QLatin1Char('x'));
    Made = std::make_unique<TExportJob>(WorkingFolder() + QLatin1Char('/') + name);
    ExpectACutPdfToLeaveTheEarlierOneAndTheIncompleteOne();
    EXPECT_EQ(QFileInfo(PdfFile()).fileName().toUtf8().size() + 13, 255);
}
#endif

TEST_F(LocalExportTest, TheNextExportRemovesTheTemporaryPdfThatAKilledOneLeft)
{
    MakeCards(2, 1);
    OpenJob();
    // What an export killed midway left yesterday, beside the user's own copy of the job file;
    // and a temporary PDF that is being written now (by another run of the program).
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    const QString stale = PdfFile() + QStringLiteral(".0a1b2c3d.tmp");
    const QString backup = JobFolder() + QStringLiteral("/Job.VemitraJob.backup");
    const QString fresh = PdfFile() + QStringLiteral(".00c0ffee.tmp");
    writeAllDated(stale, QByteArray("%PDF-1.5\n") + QByteArray(512 * 1024, 'x'), yesterday);
    writeAllDated(backup, "TmpCount=0\r\n", yesterday);
    writeAll(fresh, "%PDF-1.5\n");
    EnterExport(false);
    const QStringList walk = WalkFiles();
    ExpectStart(false, 4);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(readAll(backup), QByteArray("TmpCount=0\r\n"));
    EXPECT_EQ(readAll(fresh), QByteArray("%PDF-1.5\n"));
    EXPECT_TRUE(readAll(PdfFile()).startsWith("%PDF-"));
    EXPECT_EQ(Leftovers(JobFolder(), JobFiles(walk, true)
                                         << QFileInfo(backup).fileName() << QFileInfo(fresh).fileName()),
              QStringList());
}

#ifdef Q_OS_UNIX
TEST_F(LocalExportTest, TheIncompleteEndShowsEveryLineOfItsTextInItsWindow)
{
    const qint64 largest = ExportCardsOnce();

    // The run of the PDF that cannot be written, its two messages in real windows.
    QStringList paragraphs;
    bool shown = false;
    DialogDriver dialogs;
    dialogs.Otherwise([&](QDialog& AWindow) {
        if (AWindow.windowTitle() == QStringLiteral("Incomplete")) {
            shown = true;
            Screenshot(QStringLiteral("incomplete"), &AWindow);
            auto* label = DialogDriver::Child<TnDlgLabel>(AWindow, "LabelText");
            auto* area = DialogDriver::Child<QScrollArea>(AWindow, "TextArea");
            if (label && area) {
                paragraphs = label->text().split(QLatin1Char('\n'));
                const QRect viewport(area->viewport()->mapTo(&AWindow, QPoint(0, 0)),
                                     area->viewport()->size());
                EXPECT_TRUE(AWindow.rect().contains(viewport));
                EXPECT_FALSE(area->verticalScrollBar()->isVisible());
                // Every line, each whole, lies within the box.
                QString text;
                for (const TnDlgLabel::TLine& line : label->Lines()) {
                    text += line.Text;
                    EXPECT_TRUE(viewport.contains(
                        line.Rect.translated(label->mapTo(&AWindow, QPoint(0, 0))).toAlignedRect()))
                        << line.Text.toStdString();
                    EXPECT_LE(line.Rect.width(), label->width()) << line.Text.toStdString();
                }
                EXPECT_EQ(text, QString(label->text()).remove(QLatin1Char('\n')));
            }
        }
        DialogDriver::Press(Qt::Key_Return);
    });
    {
        TFileSizeLimit limit(rlim_t(largest * 3 / 2));
        ClickStart();
    }
    ExpectIdle();
    ASSERT_TRUE(shown) << dialogs.Transcript().join('\n').toStdString();
    ASSERT_GE(paragraphs.size(), 3);
    EXPECT_EQ(paragraphs.constFirst(), QStringLiteral("Process was not completed."));
    EXPECT_EQ(paragraphs.constLast(), QStringLiteral("was kept as it was."));
    EXPECT_EQ(readAll(PdfFile()).left(5), QByteArray("%PDF-"));
}
#endif

TEST_F(LocalExportTest, ACorrectionChangesItsOwnOutputOnly)
{
    MakeCards(3, 2);
    OpenJob();
    EnterExport(false);
    ExpectStart(false, 6);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    const QMap<QString, QByteArray> before = ExportBytes();
    ASSERT_EQ(before.size(), 5);

    // The operator moves the texts of R2's card (as the preview screen stores it).
    TDocTree doc;
    ASSERT_TRUE(doc.LoadFromFile(Card));
    for (PItem node = doc.DITree().First(); node; node = TDocNodeTree::Next(node))
        if (node->Item->Kind == TDocItemKind::Text) node->Item->PosX += 40;
    TFilteredLists& lists = Job().Lists();
    QString corrected;
    for (bool more = lists.First(); more && corrected.isEmpty(); more = lists.Next())
        if (lists.IndivList().CurrentItem() &&
            lists.IndivList().CurrentItem()->NameValues.GetValue("Access Code") == QStringLiteral("R2")) {
            Job().SaveEditedDoc(doc, Card);
            corrected = QFileInfo(Job().MakeExportFilename(Card)).fileName();
        }
    ASSERT_FALSE(corrected.isEmpty());

    ExpectStart(false, 6);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    ExpectIdle();
    const QMap<QString, QByteArray> after = ExportBytes();
    ASSERT_EQ(after.keys(), before.keys());
    for (const QString& name : before.keys())
        EXPECT_EQ(after[name] != before[name], name == corrected) << name.toStdString();
}

TEST_F(LocalExportTest, TheDemoJobSaysWhichOutputsWereMadeWithoutTheirPhoto)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    // The stand-in's sample job imported through the import screen, the sample card attached.
    const GpSampleJob sample = Server.AddSampleJob();
    StartWithJob(QStringLiteral("Demo"), ServiceJobBytes(sample.JobId, QStringLiteral("Sample School 2024"),
                                                         QStringLiteral("sample-school-2024")));
    EnterImportLoggedIn();
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion).Click(mrOk);
    Script.Expect(ImportTexts::Finished(30)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_EQ(Job().CsvList().Count(), 30);
    {
        TDocTree doc;
        TSampleLayout::Build(doc);
        ASSERT_TRUE(doc.SaveToFile(JobFolder() + QStringLiteral("/Card.Tessora")));
        TTmpItem& card = *Job().TmpList()[Job().TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true)];
        card.OutputFormat = QStringLiteral(".jpg");
        card.OutputImageType = QStringLiteral("individual");
    }
    ASSERT_TRUE(Job().SaveToFile());
    // The side menu learns of the template.
    Click(QStringLiteral("ButtonJob"));
    const TCsvList& table = Job().CsvList();
    const auto value = [&table](int ARow, const char* AField) -> QString {
        return table.GetValueStrByFieldIndex(ARow, table.IndexOfField(QString::fromLatin1(AField)));
    };
    const auto photo = [&](int ARow) -> QString {
        return Job().MakeImportFilename(value(ARow, "photo"), value(ARow, "photo_id"));
    };
    const auto name = [&](int ARow) -> QString {
        return value(ARow, "Lastname") + ", " + value(ARow, "Firstname");
    };
    const QString pdf = JobFolder() + QStringLiteral("/VemitraDemo.pdf");
    int empty = -1;
    const auto exportAll = [&](const QString& AEnd) {
        Click(QStringLiteral("ButtonExportLocal"));
        ASSERT_NE(ExportScreen(), nullptr);
        ExpectStart(false, 30);
        Script.ExpectOpenDocument(pdf);
        Script.Expect(EndText() + AEnd).Click(mrOk);
        ClickStart();
        ExpectIdle();
        empty = ExportScreen()->LastResult().Progress.Empty;
        // Leaving the screen stores its skipping choice.
        Click(QStringLiteral("ButtonJob"));
    };

    // With every photo: the message of old.
    exportAll(QString());
    EXPECT_EQ(PdfPageCount(pdf), 30);

    // One photo gone, one a text file under a picture's name: their cards have no photo.
    ASSERT_TRUE(QFile::remove(photo(3)));
    writeAll(photo(17), "this is no picture");
    exportAll("<BR><BR>2 outputs were made without their photo: " + name(3) + "; " + name(17));
    EXPECT_EQ(PdfPageCount(pdf), 30);

    // The text file made a photo again; with skipping the card without its photo is left empty.
    writeAll(photo(17), GpStandIn::MakePortraitJpeg(17));
    Job().JobData().SetValueBool(QStringLiteral("SkipIfImageMissing"), true);
    exportAll("<BR><BR>1 output was made without its photo: " + name(3));
    EXPECT_EQ(PdfPageCount(pdf), 29);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(QFileInfo(Job().FolderExport()).isDir(), true);
}

TEST_F(LocalExportTest, AlbumsWhoseRowsAlternateGiveEachFileOnceAndAPagePerFile)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    // 24 participants sorted by last name, their two albums alternating from row to row.
    Card = AddSampleCard(QStringLiteral("Card.Tessora"));
    QStringList rows;
    for (int i = 1; i <= 24; ++i) {
        const QString code = QStringLiteral("K%1").arg(i);
        rows << QStringLiteral("%1,individual,%2,Kid,Name%3,%4,%5.jpg,%6")
                    .arg(i % 2 ? "Green" : "Gold", code, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                         Barcode(code), code.toLower(), QString::number(i));
    }
    Made->SetRows(rows);
    OpenJob();
    EnterExport(false);
    ASSERT_EQ(Job().Lists().Count(), 288);
    QStringList firstVisits = WalkFiles();
    firstVisits.removeDuplicates();
    ASSERT_EQ(firstVisits.size(), 24);

    // The estimate counts each file once.
    ExpectStart(false, 24);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing of 24 images finished."));
    EXPECT_EQ(ExportScreen()->LastResult().Progress.Written, 24);
    QStringList sorted = firstVisits;
    sorted.sort();
    EXPECT_EQ(Made->ExportFiles(), sorted);
    // A page per file, in the order of the first visits.
    EXPECT_EQ(PdfPageCount(PdfFile()), 24);
    const QList<QByteArray> images = PdfImages(PdfFile());
    ASSERT_EQ(images.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(Md5(images[i]), Md5(readAll(ExportFolder() + QLatin1Char('/') + firstVisits[i]))) << i;
}
