#include "Obj.PdfWriter.h"

#include "MetaXMP.h"
#include "Sys.AtomicFile.h"
#include "Sys.NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Taken as the program loads: a temporary file last written before it belongs to no run that is
// still going in this program.
const QDateTime ProgramStart = QDateTime::currentDateTimeUtc();

// The small objects of a page are collected and written with it; larger data goes straight through.
constexpr qsizetype BufferSize = 1 << 16;

QByteArray Num(qint64 AValue)
{
    return QByteArray::number(AValue);
}

QByteArray Ref(int AObject)
{
    return Num(AObject) + " 0 R";
}

// A PDF real: fixed notation (a PDF reader knows no exponent), without trailing zeros.
QByteArray Real(double AValue)
{
    QString text = FormatFixed(AValue, 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text.toLatin1();
}

std::filesystem::path FileSystemPath(const QString& AFileName)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(AFileName).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(AFileName).toStdString());
#endif
}

QByteArray Deflate(const QByteArray& AData)
{
    uLongf size = compressBound(uLong(AData.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(AData.constData()), uLong(AData.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    return out;
}

bool IsFrameMarker(quint8 AMarker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return AMarker >= 0xC0 && AMarker <= 0xCF && AMarker != 0xC4 && AMarker != 0xC8 && AMarker != 0xCC;
}

int ByteAt(const QByteArray& AData, qsizetype AIndex)
{
    return static_cast<quint8>(AData[AIndex]);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPdfImage

TPdfImage TPdfImage::FromJpeg(const QByteArray& AJpeg, QString* AError)
{
    QVector<TJpegSegmentInfo> segments;
    if (!ReadJpegHeaderSegments(AJpeg, segments)) {
        if (AError) *AError = QStringLiteral("The data is no complete JPEG picture.");
        return TPdfImage();
    }
    for (const TJpegSegmentInfo& segment : segments) {
        if (!IsFrameMarker(segment.Marker) || segment.Size < 10) continue;
        const qsizetype at = segment.Offset + 4;
        TPdfImage image;
        image.Height = ByteAt(AJpeg, at + 1) << 8 | ByteAt(AJpeg, at + 2);
        image.Width = ByteAt(AJpeg, at + 3) << 8 | ByteAt(AJpeg, at + 4);
        image.Components = ByteAt(AJpeg, at + 5);
        image.Jpeg = true;
        image.Data = AJpeg;
        if (image.Width > 0 && image.Height > 0 && (image.Components == 1 || image.Components == 3))
            return image;
        break;
    }
    if (AError) *AError = QStringLiteral("The JPEG picture has no frame of one or three colour components.");
    return TPdfImage();
}

TPdfImage TPdfImage::FromPixels(const QImage& APicture)
{
    if (APicture.isNull()) return TPdfImage();
    // The samples a PNG file of the picture holds: colours divided by their alpha again.
    const QImage picture = APicture.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    QByteArray rgb(qsizetype(width) * height * 3, Qt::Uninitialized);
    QByteArray alpha(qsizetype(width) * height, Qt::Uninitialized);
    bool opaque = true;
    char* c = rgb.data();
    char* a = alpha.data();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            *c++ = char(qRed(pixel));
            *c++ = char(qGreen(pixel));
            *c++ = char(qBlue(pixel));
            *a++ = char(qAlpha(pixel));
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    TPdfImage image;
    image.Width = width;
    image.Height = height;
    image.Components = 3;
    image.Data = Deflate(rgb);
    if (!opaque) image.SoftMask = Deflate(alpha);
    if (image.Data.isEmpty() || (!opaque && image.SoftMask.isEmpty())) return TPdfImage();
    return image;
}

// ---------------------------------------------------------------------------------------------
// TPdfWriter

TPdfWriter::TPdfWriter(const QString& AFileName) : FFileName(AFileName) {}

TPdfWriter::~TPdfWriter()
{
    Cancel();
}

QByteArray TPdfWriter::XrefEntry(qint64 AOffset)
{
    QByteArray entry(1 + XrefOffsetBytes + 2, '\0');
    entry[0] = 1;
    for (int i = 0; i < XrefOffsetBytes; ++i)
        entry[XrefOffsetBytes - i] = char((quint64(AOffset) >> (8 * i)) & 0xFF);
    return entry;
}

bool TPdfWriter::Fail(const QString& AReason, QString* AError)
{
    if (!FFailed) FFailure = AReason;
    FFailed = true;
    if (AError) *AError = FFailure;
    return false;
}

void TPdfWriter::Put(const QByteArray& ABytes)
{
    if (FFailed) return;
    if (FBuffer.size() + ABytes.size() > BufferSize) {
        if (!Flush()) return;
        if (ABytes.size() > BufferSize) {
            // Picture data goes straight to the file.
            QString reason;
            if (!WriteAllBytes(*FFile, ABytes, &reason)) Fail(WriteFailedText(FTarget, reason), nullptr);
            FPos += ABytes.size();
            return;
        }
    }
    FBuffer.append(ABytes);
    FPos += ABytes.size();
}

bool TPdfWriter::Flush()
{
    if (FFailed) return false;
    if (FBuffer.isEmpty()) return true;
    // The file is unbuffered: a short write (a full disk) shows here.
    QString reason;
    if (!WriteAllBytes(*FFile, FBuffer, &reason)) return Fail(WriteFailedText(FTarget, reason), nullptr);
    FBuffer.clear();
    return true;
}

bool TPdfWriter::Begin(QString* AError)
{
    // A name of its own beside the target, so that putting it in place is a rename on one disk.
    for (int attempt = 0; attempt < 64 && !FFile; ++attempt) {
        auto file =
            std::make_unique<QFile>(TemporaryFileName(FFileName, QRandomGenerator::global()->generate()));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            FFile = std::move(file);
        else if (!file->exists())
            // The file that could not be made: its name may be what is wrong with it (too long).
            return Fail(
                QStringLiteral("Cannot create \"%1\": %2").arg(file->fileName(), WriteFailureReason(*file)),
                AError);
    }
    if (!FFile)
        return Fail(
            QStringLiteral("Cannot create \"%1\": no temporary file name is free beside it.").arg(FFileName),
            AError);
    FTarget = FFileName;
    FPos = 0;
    FBuffer.reserve(BufferSize);
    // The second line tells transfer programs that the file is binary.
    Put(QByteArray("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n"));
    // 1: the catalog; both it and the page tree are written at the end.
    FLastObject = 1;
    FOffsets.assign(2, 0);
    FWhole = TMark{FPos, FLastObject, 0};
    return true;
}

void TPdfWriter::StartObject(int ANumber)
{
    if (FOffsets.size() <= std::size_t(ANumber)) FOffsets.resize(std::size_t(ANumber) + 1, 0);
    FOffsets[std::size_t(ANumber)] = FPos;
    Put(Num(ANumber) + " 0 obj\n");
}

bool TPdfWriter::AddPage(const TPdfImage& AImage, QString* AError)
{
    if (FFailed) return Fail(FFailure, AError);
    if (AImage.IsNull()) {
        if (AError) *AError = QStringLiteral("The page of \"%1\" has no picture.").arg(FFileName);
        return false;
    }
    if (!FFile && !Begin(AError)) return false;

    const int pageIndex = int(FPageObjects.size());
    if (pageIndex % PagesPerNode == 0) FLeafNodes.push_back(NewObject());
    const int parent = FLeafNodes.back();

    int mask = 0;
    if (!AImage.Jpeg && !AImage.SoftMask.isEmpty()) {
        mask = NewObject();
        StartObject(mask);
        Put("<< /Type /XObject /Subtype /Image /Width " + Num(AImage.Width) + " /Height " +
            Num(AImage.Height) +
            " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " +
            Num(AImage.SoftMask.size()) + " >>\nstream\n");
        Put(AImage.SoftMask);
        Put("\nendstream\nendobj\n");
    }

    const int image = NewObject();
    StartObject(image);
    QByteArray head = "<< /Type /XObject /Subtype /Image /Width " + Num(AImage.Width) + " /Height " +
                      Num(AImage.Height) + " /ColorSpace " +
                      (AImage.Components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8" +
                      (AImage.Jpeg ? " /Filter /DCTDecode" : " /Filter /FlateDecode");
    if (mask) head += " /SMask " + Ref(mask);
    Put(head + " /Length " + Num(AImage.Data.size()) + " >>\nstream\n");
    Put(AImage.Data);
    Put("\nendstream\nendobj\n");

    // The picture fills the page: its pixels keep their number, the page has the card's size.
    const QByteArray width = Real(PageSide(AImage.Width, AImage.Dpi));
    const QByteArray height = Real(PageSide(AImage.Height, AImage.Dpi));
    const QByteArray size = width + " " + height;
    const QByteArray content = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";
    const int contents = NewObject();
    StartObject(contents);
    Put("<< /Length " + Num(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n");

    const int page = NewObject();
    StartObject(page);
    Put("<< /Type /Page /Parent " + Ref(parent) + " /MediaBox [0 0 " + size +
        "] /Resources << /XObject << /Im0 " + Ref(image) + " >> >> /Contents " + Ref(contents) +
        " >>\nendobj\n");
    // Each page reaches the disk before the next one is made, so that a full disk stops the run
    // at the page it hits.
    if (!Flush()) return Fail(FFailure, AError);
    FPageObjects.push_back(page);
    FWhole = TMark{FPos, FLastObject, FLeafNodes.size()};
    return true;
}

QString TPdfWriter::TemporaryFileName(const QString& AFileName, quint32 ANumber)
{
    return AFileName + QStringLiteral(".%1.tmp").arg(ANumber, 8, 16, QLatin1Char('0'));
}

void TPdfWriter::RemoveStaleTemporaries(const QString& AFileName)
{
    RemoveStaleTemporaries(AFileName, ProgramStart);
}

void TPdfWriter::RemoveStaleTemporaries(const QString& AFileName, const QDateTime& ABefore)
{
    const QFileInfo target(AFileName);
    const QRegularExpression own(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[0-9a-fA-F]{8}\\.tmp")));
    // No name filter: a job name may hold the filter's wildcard characters ("[").
    for (const QFileInfo& file : target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A removal that fails leaves the file for the next export; the run does not depend on it.
        if (own.match(file.fileName()).hasMatch() && file.lastModified() < ABefore)
            QFile::remove(file.filePath());
    }
}

double TPdfWriter::PageSide(int ASidePixels, double ADpi)
{
    return ADpi > 0 ? ASidePixels * 72.0 / ADpi : double(ASidePixels);
}

void TPdfWriter::WritePageTree(int& ARoot)
{
    // The lowest nodes were numbered as their pages came; the levels above are made now, until
    // one node holds everything.
    std::vector<int> level = FLeafNodes;
    std::vector<std::vector<int>> kids(level.size());
    std::vector<std::vector<qint64>> counts(level.size());
    for (std::size_t i = 0; i < FPageObjects.size(); ++i) {
        kids[i / PagesPerNode].push_back(FPageObjects[i]);
        counts[i / PagesPerNode].push_back(1);
    }
    for (;;) {
        const bool top = level.size() == 1;
        std::vector<int> upper;
        if (!top)
            for (std::size_t i = 0; i < level.size(); i += PagesPerNode)
                upper.push_back(NewObject());
        std::vector<qint64> totals;
        for (std::size_t i = 0; i < level.size(); ++i) {
            qint64 total = 0;
            for (qint64 count : counts[i])
                total += count;
            totals.push_back(total);
            StartObject(level[i]);
            Put("<< /Type /Pages");
            if (!top) Put(" /Parent " + Ref(upper[i / PagesPerNode]));
            Put(" /Count " + Num(total) + " /Kids [");
            for (int kid : kids[i])
                Put(Ref(kid) + " ");
            Put("] >>\nendobj\n");
        }
        if (top) {
            ARoot = level.front();
            return;
        }
        std::vector<std::vector<int>> upperKids(upper.size());
        std::vector<std::vector<qint64>> upperCounts(upper.size());
        for (std::size_t i = 0; i < level.size(); ++i) {
            upperKids[i / PagesPerNode].push_back(level[i]);
            upperCounts[i / PagesPerNode].push_back(totals[i]);
        }
        level = upper;
        kids = std::move(upperKids);
        counts = std::move(upperCounts);
    }
}

bool TPdfWriter::Finish(QString* AError)
{
    if (FFailed) {
        const QString reason = FFailure;
        Cancel();
        return Fail(reason, AError);
    }
    if (!FFile) return true;
    return Complete(FFileName, AError);
}

bool TPdfWriter::FinishAs(const QString& AFileName, QString* AError)
{
    if (!FFile) return true;
    if (FFailed && !Rewind()) {
        const QString reason = WriteFailedText(AFileName, WriteFailureReason(*FFile));
        Cancel();
        return Fail(reason, AError);
    }
    if (FPageObjects.empty()) {
        Cancel();
        return true;
    }
    return Complete(AFileName, AError);
}

bool TPdfWriter::Rewind()
{
    // What a failed page left behind goes; the document then ends after its last whole page.
    FBuffer.clear();
    if (!FFile->resize(FWhole.Pos) || !FFile->seek(FWhole.Pos)) return false;
    FPos = FWhole.Pos;
    FLastObject = FWhole.LastObject;
    FOffsets.resize(std::size_t(FLastObject) + 1, 0);
    FLeafNodes.resize(FWhole.Leaves);
    FFailed = false;
    FFailure.clear();
    return true;
}

bool TPdfWriter::Complete(const QString& ATarget, QString* AError)
{
    FTarget = ATarget;
    int root = 0;
    WritePageTree(root);
    StartObject(1);
    Put("<< /Type /Catalog /Pages " + Ref(root) + " >>\nendobj\n");

    const int xref = NewObject();
    const qint64 xrefOffset = FPos;
    FOffsets.resize(std::size_t(xref) + 1, 0);
    FOffsets[std::size_t(xref)] = xrefOffset;
    const int entryBytes = 1 + XrefOffsetBytes + 2;
    Put(Num(xref) + " 0 obj\n<< /Type /XRef /Size " + Num(xref + 1) + " /W [1 " + Num(XrefOffsetBytes) +
        " 2] /Root 1 0 R /Length " + Num(qint64(xref + 1) * entryBytes) + " >>\nstream\n");
    // Object 0 heads the list of free objects.
    QByteArray entry(entryBytes, '\0');
    entry[entryBytes - 2] = char(0xFF);
    entry[entryBytes - 1] = char(0xFF);
    Put(entry);
    for (int i = 1; i <= xref; ++i)
        Put(XrefEntry(FOffsets[std::size_t(i)]));
    Put("\nendstream\nendobj\nstartxref\n" + Num(xrefOffset) + "\n%%EOF\n");

    QString reason;
    bool written = Flush();
    if (!written) reason = FFailure;
#ifdef Q_OS_UNIX
    // On the disk before it takes the old file's place, so that a crash cannot leave an empty one.
    if (written && ::fsync(FFile->handle()) != 0) {
        written = false;
        reason = WriteFailedText(ATarget, WriteFailureReason(*FFile));
    }
#endif
    if (written) {
        FFile->close();
        std::error_code error;
        std::filesystem::rename(FileSystemPath(FFile->fileName()), FileSystemPath(ATarget), error);
        if (error) {
            written = false;
            reason = WriteFailedText(ATarget, QString::fromLocal8Bit(error.message().c_str()));
        }
    }
    if (!written) {
        Cancel();
        return Fail(reason, AError);
    }
    FFile.reset();
    FOffsets.clear();
    FPageObjects.clear();
    FLeafNodes.clear();
    return true;
}

void TPdfWriter::Cancel()
{
    if (FFile) {
        FFile->remove();
        FFile.reset();
    }
    FBuffer.clear();
    FOffsets.clear();
    FPageObjects.clear();
    FLeafNodes.clear();
}
