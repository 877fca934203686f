// The streamed PDF writer, judged by qpdf and poppler: page sizes, the pictures as stored (JPEG
// bytes unchanged, pixels without loss with their alpha), thousands of pages, no file without a
// page, and a failed write that leaves an earlier file whole.
#include "Obj.ExportOutput.h"
#include "Obj.PdfWriter.h"
#include "PdfTools.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with detail everywhere, so that a JPEG of it is of a realistic size.
QImage Picture(int AWidth, int AHeight, quint32 ASeed)
{
    QImage picture(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, AWidth, AHeight);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(240, 210, 120));
    p.fillRect(picture.rect(), gradient);
    QRandomGenerator random(ASeed);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        p.drawEllipse(random.bounded(AWidth), random.bounded(AHeight), AWidth / 6, AHeight / 6);
    }
    return picture;
}

QByteArray Jpeg(const QImage& APicture)
{
    return TExportOutputs::Encode(APicture, TExportFormat::Jpeg, 80, QStringLiteral("code 4711"), 300);
}

// Writes the pages and finishes; the reason of a failure in AError.
bool WritePdf(const QString& AFileName, const QList<TPdfImage>& APages, QString* AError = nullptr)
{
    // Stops at the first AddPage that fails and returns false without calling Finish, so the
    // writer is destroyed unfinished. The tests below rely on this to check that an earlier file
    // is left as it was.
    TPdfWriter pdf(AFileName);
    for (const TPdfImage& page : APages)
        if (!pdf.AddPage(page, AError)) return false;
    return pdf.Finish(AError);
}

} // namespace

TEST(PdfWriter, JpegAndPixelPagesPassTheChecksWithTheirSizesAndPicturesUnchanged)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    // Pictures of two different sizes and seeds give two distinct JPEGs. The later byte
    // comparisons then also show that each page got its own file and that the order was kept.
    const QByteArray card = Jpeg(Picture(1011, 638, 1));
    const QByteArray large = Jpeg(Picture(2400, 3000, 2));
    // Alpha from transparent to opaque across the picture, colours that differ in every pixel.
    QImage alpha(64, 48, QImage::Format_ARGB32);
    // Alpha runs from 0 at x = 0 up to 252 at x = 63. Because the format is not premultiplied, the
    // colours of fully transparent pixels are kept too. The pixel check below then requires the
    // writer to keep them as well.
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x)
            alpha.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, x * 4));
    // PNG keeps colours and alpha without loss, so the decoded PNG can serve as the exact
    // reference for the pixel page.
    const QByteArray png = TExportOutputs::Encode(alpha, TExportFormat::Png, 80, QString(), 0);
    // An encoder that failed returns an empty array; stopping here keeps such a failure from
    // showing up later as a puzzling PDF difference.
    ASSERT_FALSE(card.isEmpty() || large.isEmpty() || png.isEmpty());

    const QString file = dir.filePath("pages.pdf");
    QString error;
    // One error string is shared by both FromJpeg calls and the write, so it holds the message of
    // whichever step failed.
    ASSERT_TRUE(WritePdf(file,
                         {TPdfImage::FromJpeg(card, &error), TPdfImage::FromJpeg(large, &error),
                          TPdfImage::FromPixels(QImage::fromData(png))},
                         &error))
        << error.toStdString();

    QString check;
    EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
    // No Dpi is set on these pages, so each side is one unit per pixel, as the next test also
    // shows for an unknown resolution.
    EXPECT_EQ(PdfPageSizes(file), (std::vector<QSize>{{1011, 638}, {2400, 3000}, {64, 48}}));
    EXPECT_TRUE(readAll(file).startsWith("%PDF-1.5\n"));

    QStringList names;
    const QList<QByteArray> images = PdfImages(file, &names);
    // The alpha of the pixel page is stored as a separate soft-mask image, which is why three
    // pages give four images.
    ASSERT_EQ(images.size(), 4) << names.join(' ').toStdString(); // two JPEGs, the pixels and their mask
    // The JPEG pages hold the exported files byte for byte.
    EXPECT_EQ(Md5(images[0]), Md5(card));
    EXPECT_EQ(Md5(images[1]), Md5(large));
    // The pixel page: the PNG file's colours and its alpha as the soft mask.
    const QImage file0 = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
    const QImage colours = QImage::fromData(images[2]).convertToFormat(QImage::Format_RGB32);
    const QImage mask = QImage::fromData(images[3]).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(colours.size(), file0.size());
    ASSERT_EQ(mask.size(), file0.size());
    int differences = 0;
    for (int y = 0; y < file0.height(); ++y)
        for (int x = 0; x < file0.width(); ++x) {
            const QRgb want = file0.pixel(x, y);
            // The 0xFFFFFF mask compares only red, green and blue. The alpha is checked against
            // the grey level of the mask instead. For example, at x = 0 the alpha is 0 but the
            // red, green and blue values must still match.
            if ((colours.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF) ||
                qGray(mask.pixel(x, y)) != qAlpha(want))
                ++differences;
        }
    EXPECT_EQ(differences, 0);
}

TEST(PdfWriter, APageHasThePrintSizeOfItsPictureAndKeepsEveryPixel)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    const QByteArray card = Jpeg(Picture(1011, 638, 7));
    // Each side is pixels / dpi * 72. For example, 1011 / 300 * 72 = 242.64 and 638 / 300 * 72 =
    // 153.12, and 600 dpi halves both. At 72 dpi a unit is a pixel, and zero or negative dpi
    // counts as unknown.
    const struct
    {
        double Dpi;
        const char* Size;
    } cases[] = {
        {300, "242.64 x 153.12"},                                        // an ID-1 card: 85.6 x 54 mm
        {600, "121.32 x 76.56"},  {72, "1011 x 638"}, {0, "1011 x 638"}, // unknown: a unit per pixel
        {-1, "1011 x 638"},
    };
    QList<TPdfImage> pages;
    QStringList sizes, images;
    for (const auto& c : cases) {
        TPdfImage page = TPdfImage::FromJpeg(card);
        page.Dpi = c.Dpi;
        pages << page;
        sizes << c.Size;
        // Whatever the Dpi, the stored image keeps its 1011 x 638 pixels; only the page side
        // changes.
        images << QStringLiteral("%1 1011 x 638").arg(pages.size());
    }
    const QString file = dir.filePath("cards.pdf");
    QString error;
    ASSERT_TRUE(WritePdf(file, pages, &error)) << error.toStdString();
    QString check;
    EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
    EXPECT_EQ(PdfPageSizeTexts(file), sizes);
    EXPECT_EQ(PdfImageList(file), images);
    for (const QByteArray& image : PdfImages(file))
        EXPECT_EQ(Md5(image), Md5(card));
    // PageSide is checked directly with the same numbers, and a dpi of 0 returns the pixel count
    // unchanged.
    EXPECT_DOUBLE_EQ(TPdfWriter::PageSide(1011, 300), 242.64);
    EXPECT_DOUBLE_EQ(TPdfWriter::PageSide(638, 0), 638);
}

TEST(PdfWriter, AnOpaquePixelPageHasNoSoftMask)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    const QString file = dir.filePath("opaque.pdf");
    // Picture fills its whole area with an opaque gradient, so there is no alpha to store and the
    // page has a single image.
    ASSERT_TRUE(WritePdf(file, {TPdfImage::FromPixels(Picture(40, 30, 3))}));
    EXPECT_TRUE(QpdfCheck(file));
    EXPECT_EQ(PdfImages(file).size(), 1);
    // An empty image and bytes that are no JPEG both give null pages rather than failing later in
    // the writer.
    EXPECT_TRUE(TPdfImage::FromPixels(QImage()).IsNull());
    EXPECT_TRUE(TPdfImage::FromJpeg("no picture").IsNull());
}

TEST(PdfWriter, TwentyThousandTinyPagesMakeAValidDocument)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    const QString file = dir.filePath("many.pdf");
    // A 4 x 3 picture keeps twenty thousand pages small. The test is about the document's
    // structure at that count, not about its size.
    const TPdfImage tiny = TPdfImage::FromJpeg(Jpeg(Picture(4, 3, 4)));
    ASSERT_FALSE(tiny.IsNull());
    TPdfWriter pdf(file);
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(pdf.AddPage(tiny)) << i;
    EXPECT_EQ(pdf.PageCount(), 20000);
    ASSERT_TRUE(pdf.Finish());
    QString check;
    // qpdf may report a lot for so many pages; only the last 2000 characters are shown.
    EXPECT_TRUE(QpdfCheck(file, &check)) << check.right(2000).toStdString();
    EXPECT_EQ(PdfPageCount(file), 20000);
}

TEST(PdfWriter, ADocumentWithoutPagesWritesNothingAndLeavesAnEarlierFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("none.pdf");
    {
        TPdfWriter pdf(file);
        // Finish without pages succeeds but creates no file at all.
        EXPECT_TRUE(pdf.Finish());
    }
    EXPECT_FALSE(QFileInfo::exists(file));

    writeAll(file, "earlier");
    {
        TPdfWriter pdf(file);
        // An empty document also leaves an existing file of the same name untouched.
        EXPECT_TRUE(pdf.Finish());
    }
    {
        // Dropped without Finish: the pages so far go with it.
        TPdfWriter pdf(file);
        // The writer goes out of scope after this page without Finish. The listing below shows
        // that neither the earlier file nor a temporary file changed or remained.
        ASSERT_TRUE(pdf.AddPage(TPdfImage::FromPixels(Picture(8, 8, 5))));
    }
    EXPECT_EQ(readAll(file), QByteArray("earlier"));
    // QDir::Hidden is included so that hidden leftovers would be listed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"none.pdf"});
}

#ifdef Q_OS_UNIX
TEST(PdfWriter, AFailedWriteLeavesTheEarlierFileWholeAndNoTemporaryFile)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    const QString file = dir.filePath("job.pdf");
    const TPdfImage page = TPdfImage::FromJpeg(Jpeg(Picture(1011, 638, 6)));
    ASSERT_TRUE(WritePdf(file, {page}));
    const QByteArray earlier = readAll(file);

    QString error;
    bool written = true;
    {
        // Room for the earlier file's size and a bit, not for three pages.
        TFileSizeLimit limit(rlim_t(earlier.size() * 2));
        written = WritePdf(file, {page, page, page}, &error);
    }
    EXPECT_FALSE(written);
    // The message names the target PDF rather than a temporary file, followed by the system's
    // reason.
    EXPECT_EQ(error, QStringLiteral("Cannot write \"%1\": File too large").arg(file));
    EXPECT_EQ(readAll(file), earlier);
    EXPECT_TRUE(QpdfCheck(file));
    // After the failure the earlier file is still whole and valid, and no temporary file is left
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.pdf"});
}

TEST(PdfWriter, TheWholePagesOfAFailedDocumentCanEndUnderAnotherName)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    QTemporaryDir dir;
    const QString file = dir.filePath("job.pdf");
    const QString other = dir.filePath("job (incomplete).pdf");
    const QByteArray card = Jpeg(Picture(1011, 638, 8));
    TPdfImage page = TPdfImage::FromJpeg(card);
    page.Dpi = 300;
    ASSERT_TRUE(WritePdf(file, {page}));
    const QByteArray earlier = readAll(file);
    writeAll(other, "an earlier incomplete one");

    {
        TPdfWriter pdf(file);
        QString error;
        {
            // Two pages fit, the third is cut short.
            TFileSizeLimit limit(rlim_t(card.size() * 5 / 2));
            int added = 0;
            // The loop ends at the first AddPage that fails, so added counts only the pages that
            // were written completely.
            while (added < 5 && pdf.AddPage(page, &error))
                ++added;
            EXPECT_EQ(added, 2);
            EXPECT_EQ(error, QStringLiteral("Cannot write \"%1\": File too large").arg(file));
            EXPECT_TRUE(pdf.Failed());
            // The pages written before the failure are finished under the other name, replacing
            // the file that was already there, while the limit still holds.
            ASSERT_TRUE(pdf.FinishAs(other, &error)) << error.toStdString();
        }
    }
    QString check;
    EXPECT_TRUE(QpdfCheck(other, &check)) << check.toStdString();
    // Both kept pages have the 300 dpi card size.
    EXPECT_EQ(PdfPageSizeTexts(other), QStringList(2, "242.64 x 153.12"));
    const QList<QByteArray> images = PdfImages(other);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(Md5(images[1]), Md5(card));
    EXPECT_EQ(readAll(file), earlier);
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // A space sorts before a dot, so "job (incomplete).pdf" comes first in the name order.
    EXPECT_EQ(files, (QStringList{"job (incomplete).pdf", "job.pdf"}));

    // A document that never had a whole page ends as no file.
    {
        TPdfWriter pdf(dir.filePath("none.pdf"));
        // With no whole page, FinishAs succeeds and creates nothing, so the listing is unchanged.
        EXPECT_TRUE(pdf.FinishAs(dir.filePath("none (incomplete).pdf")));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
}

TEST(PdfWriter, AFullDiskIsNamedAndTheEarlierFileStays)
{
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    TSmallFileSystem disk(4 * 1024 * 1024);
    // The small file system may not be available on every machine; Why gives the reason for
    // skipping.
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    const QString file = disk.FilePath("job.pdf");
    const QByteArray card = Jpeg(Picture(1011, 638, 9));
    const TPdfImage page = TPdfImage::FromJpeg(card);
    ASSERT_TRUE(WritePdf(file, {page}));
    const QByteArray earlier = readAll(file);
    // The fill is chosen so that, as expected below, two pages fit and the third runs out of
    // space.
    disk.Fill(card.size() * 5 / 2);

    TPdfWriter pdf(file);
    QString error;
    int added = 0;
    while (added < 10 && pdf.AddPage(page, &error))
        ++added;
    EXPECT_EQ(added, 2);
    EXPECT_EQ(error, QStringLiteral("Cannot write \"%1\": No space left on device").arg(file));
    QString finished;
    // Finish after a failed AddPage fails too and repeats the same message.
    EXPECT_FALSE(pdf.Finish(&finished));
    EXPECT_EQ(finished, error);
    EXPECT_EQ(readAll(file), earlier);
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".filler", "job.pdf"}));
}
#endif

TEST(PdfWriter, OnlyItsOwnTemporariesOfThePdfLeftBeforeTheStartAreRemoved)
{
    QTemporaryDir dir;
    // The brackets and space must be matched literally. "VemitraJob 1.pdf.0a1b2c3d.tmp" would be
    // caught if "[1]" were read as a pattern.
    const QString file = dir.filePath("VemitraJob [1].pdf");
    // Files dated an hour before the start are stale; a minute after it stands for a run that is
    // going on now.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const QDateTime before = start.addSecs(-3600);
    const QDateTime after = start.addSecs(60);
    const struct
    {
        const char* Name;
        bool Before;
        bool Removed;
    } cases[] = {
        {"VemitraJob [1].pdf.0a1b2c3d.tmp", true, true},
        {"VemitraJob [1].pdf.FFFFFFFF.tmp", true, true},
        // A run going on now.
        {"VemitraJob [1].pdf.12345678.tmp", false, false},
        // Not the writer's: other digits, another PDF, the user's and the job save's own files.
        {"VemitraJob [1].pdf.1234567.tmp", true, false},
        {"VemitraJob [1].pdf.123456789.tmp", true, false},
        {"VemitraJob [1].pdf.1234567g.tmp", true, false},
        {"VemitraJob [1].pdf.0a1b2c3d.tmp.keep", true, false},
        {"VemitraJob 1.pdf.0a1b2c3d.tmp", true, false},
        {"VemitraJob [1] (incomplete).pdf", true, false},
        {"VemitraJob [1].pdf", true, false},
        {"Job.VemitraJob.backup", true, false},
        {"Job.VemitraJob.a1B2c3", true, false},
    };
    // Each file gets the modification time of its case.
    for (const auto& c : cases)
        writeAllDated(dir.filePath(c.Name), "bytes", c.Before ? before : after);
    // A folder of that form is no temporary file of the writer.
    ASSERT_TRUE(QDir(dir.path()).mkdir("VemitraJob [1].pdf.0b1b2c3d.tmp"));

    TPdfWriter::RemoveStaleTemporaries(file, start);
    for (const auto& c : cases)
        EXPECT_NE(QFileInfo::exists(dir.filePath(c.Name)), c.Removed) << c.Name;
    EXPECT_TRUE(QFileInfo(dir.filePath("VemitraJob [1].pdf.0b1b2c3d.tmp")).isDir());

    // Without a time: the program's start. A file of this minute was made since.
    writeAllDated(dir.filePath("VemitraJob [1].pdf.0a1b2c3d.tmp"), "old", before);
    writeAll(dir.filePath("VemitraJob [1].pdf.00000001.tmp"), "new");
    TPdfWriter::RemoveStaleTemporaries(file);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("VemitraJob [1].pdf.0a1b2c3d.tmp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("VemitraJob [1].pdf.00000001.tmp")));
    // A folder that is not there is nothing to clean.
    TPdfWriter::RemoveStaleTemporaries(dir.filePath("gone/VemitraJob.pdf"), start);
}

#ifdef Q_OS_UNIX
TEST(PdfWriter, ATemporaryFileThatCannotBeMadeIsNamed)
{
    QTemporaryDir dir;
    // The PDF's own name fits; its temporary name, 12 bytes longer, does not.
    const QString file = dir.filePath(QStringLiteral("Vemitra") + QString(244, QLatin1Char('x')) + ".pdf");
    TPdfWriter pdf(file);
    QString error;
    // The temporary file is made when the first page is added, so that is where the failure shows.
    EXPECT_FALSE(pdf.AddPage(TPdfImage::FromPixels(Picture(8, 8, 5)), &error));
    // The file name is escaped because it contains dots. The anchored pattern must match the whole
    // message, with eight lowercase hex digits.
    const QRegularExpression named(QRegularExpression::anchoredPattern(
        QStringLiteral("Cannot create \"%1\\.[0-9a-f]{8}\\.tmp\": File name too long")
            .arg(QRegularExpression::escape(file))));
    EXPECT_TRUE(named.match(error).hasMatch()) << error.toStdString();
    QString finished;
    EXPECT_FALSE(pdf.Finish(&finished));
    EXPECT_EQ(finished, error);
    // Nothing was created in the folder at all.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
#endif

TEST(PdfWriter, CrossReferenceEntriesHoldOffsetsBeyondTenDigits)
{
    // 12345678901 has eleven digits and is larger than 2^32, so the offset needs more than four
    // bytes.
    const qint64 offset = 12345678901;
    const QByteArray entry = TPdfWriter::XrefEntry(offset);
    ASSERT_EQ(entry.size(), 1 + TPdfWriter::XrefOffsetBytes + 2);
    // The entry is type 1, an object at a byte offset, followed by the offset big-endian and two
    // zero bytes.
    EXPECT_EQ(entry[0], char(1));
    qint64 decoded = 0;
    for (int i = 1; i <= TPdfWriter::XrefOffsetBytes; ++i)
        decoded = decoded << 8 | quint8(entry[i]);
    EXPECT_EQ(decoded, offset);
    EXPECT_EQ(entry.right(2), QByteArray(2, '\0'));
}
