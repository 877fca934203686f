// "Export to local drive" in the real main window: a run from the start question to the opened
// PDF, and its variants (a missing photo with skipping, a stop, every output existing, a missing
// template, write errors, a correction). Judged by the files, their user comments (exiftool),
// the codes on a card (ZXing), the PDF (qpdf, poppler) and what the window shows.
#include "ExportFixture.h"

#include "Obj.DocTree.h"
#include "Obj.FilteredLists.h"

#include <QDirIterator>
#include <QImage>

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
        if (APdf) files << QStringLiteral("VemitraCards.pdf");
        return files;
    }

    // A run that fails: the message naming ANamed (a file or folder), then the end.
    void ExpectFailure(const QString& ANamed)
    {
        Script
            .ExpectMatch(QRegularExpression(QStringLiteral("Problem with export\\|.*") +
                                            QRegularExpression::escape(ANamed) +
                                            QStringLiteral(".*<BR><BR>Process stopped\\.")))
            .Click(mrOk);
        Script.Expect(QStringLiteral("Incomplete|Process was not completed.")).Click(mrOk);
    }

    QString EndText() const
    {
        return QStringLiteral(
                   "Success|Process completed.<BR><BR>Images and Pdf file including all images are "
                   "exported to folder<BR>\"%1/\".")
            .arg(JobFolder());
    }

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

    // The PDF: a page per output in cursor order, each the exported JPEG itself.
    QString check;
    EXPECT_TRUE(QpdfCheck(PdfFile(), &check)) << check.toStdString();
    const std::vector<QSize> sizes = PdfPageSizes(PdfFile());
    EXPECT_EQ(sizes, std::vector<QSize>(5, QSize(1011, 638)));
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
    Script.Expect(EndText()).Click(mrOk);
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
    MakeCards(3, 3);
    OpenJob();
    EnterExport(false);
    ExpectStart(false, 7);
    Script.ExpectOpenDocument(PdfFile());
    Script.Expect(EndText()).Click(mrOk);
    ClickStart();
    const QByteArray earlier = readAll(PdfFile());
    ASSERT_EQ(PdfPageCount(PdfFile()), 6);
    qint64 largest = 0;
    for (const QByteArray& bytes : ExportBytes())
        largest = std::max<qint64>(largest, bytes.size());

    // Every picture fits under the limit, the PDF of all of them does not (a full disk for it).
    ExpectStart(false, 7);
    ExpectFailure(PdfFile());
    {
        TFileSizeLimit limit(rlim_t(largest * 3 / 2));
        ClickStart();
    }
    ExpectIdle();
    EXPECT_EQ(readAll(PdfFile()), earlier);
    EXPECT_TRUE(QpdfCheck(PdfFile()));
    EXPECT_EQ(Leftovers(JobFolder(), JobFiles(WalkFiles(), true)), QStringList());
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
