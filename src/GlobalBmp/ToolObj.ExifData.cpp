/*
 * Reads the Exif block of a JPEG, or a bare TIFF structure, into per-section tag lists and writes
 * it back. LoadFromJpeg finds the Exif APP1 segment and hands its TIFF bytes to LoadFromTiff.
 * LoadFromTiff checks the byte order mark and the magic 42, reads the main IFD through ReadIfd,
 * then the Exif, GPS and Interop sub-IFDs, and reads the IFD after the main one as the thumbnail
 * section. Each kept tag holds a copy of its value bytes, so TagInteger and TagString need only
 * the tag lists and FBigEndian. SaveToJpeg writes the stored TIFF bytes as a new APP1 segment
 * right after the JPEG header and leaves out the old Exif segments.
 */
#include "ToolObj.ExifData.h"

#include "MetaXMP.h"
#include "Sys.AtomicFile.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace {

// These are the tags whose values the loader follows: the offsets of the Exif, GPS and Interop
// IFDs, and the thumbnail's start and length within the TIFF bytes.
enum : quint16 {
    TagExifIfd = 0x8769,
    TagGpsIfd = 0x8825,
    TagInteropIfd = 0xA005,
    TagThumbnailOffset = 0x0201,
    TagThumbnailLength = 0x0202,
};

// Bytes per element of the TIFF field types; 0 for a type the reader does not know.
int TypeSize(quint16 AType)
{
    switch (AType) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// 16 and 32-bit values in the byte order of the TIFF structure; the caller has checked the bounds.
quint32 ReadU16(const QByteArray& AData, qsizetype AOffset, bool ABigEndian)
{
    const char* p = AData.constData() + AOffset;
    return ABigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 ReadU32(const QByteArray& AData, qsizetype AOffset, bool ABigEndian)
{
    const char* p = AData.constData() + AOffset;
    return ABigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

// The largest TIFF structure an APP1 segment holds: a 16-bit length less itself and "Exif\0\0".
constexpr qsizetype kMaxTiffSize = 0xFFFF - 2 - 6;

} // namespace

// Resets every loaded part, so each load starts empty and a failed load keeps no half-read tags.
void TExifData::Clear()
{
    FTiff.clear();
    FBigEndian = false;
    for (auto& section : FSections)
        section.clear();
    FThumbnail.clear();
}

quint32 TExifData::Read16(qsizetype AOffset) const
{
    return ReadU16(FTiff, AOffset, FBigEndian);
}

quint32 TExifData::Read32(qsizetype AOffset) const
{
    return ReadU32(FTiff, AOffset, FBigEndian);
}

bool TExifData::LoadFromJpeg(const QByteArray& AJpeg)
{
    Clear();
    QVector<TJpegSegmentInfo> segments;
    ReadJpegHeaderSegments(AJpeg, segments); // a damaged tail still leaves the segments before it
    for (const TJpegSegmentInfo& segment : segments)
        if (IsJpegExifSegment(AJpeg, segment))
            return LoadFromTiff(AJpeg.mid(segment.Offset + 10, segment.Size - 10));
    return false;
}

bool TExifData::LoadFromTiff(const QByteArray& ATiff)
{
    Clear();
    // Eight bytes hold the byte order mark, the 42 and the first IFD offset. The upper limit keeps
    // the bytes small enough to fit one APP1 segment again on save.
    if (ATiff.size() < 8 || ATiff.size() > kMaxTiffSize) return false;
    if (ATiff.startsWith("MM"))
        FBigEndian = true;
    else if (!ATiff.startsWith("II"))
        return false;
    FTiff = ATiff;
    QVector<quint32> visited;
    quint32 next = 0;
    // Only the main IFD is required, and the 42 is read in the chosen byte order. One visited list
    // serves every IFD read, so an offset that points back to an IFD already read is refused and a
    // loop cannot form.
    if (Read16(2) != 42 || !ReadIfd(Read32(4), TExifSection::Main, visited, &next)) {
        Clear();
        return false;
    }
    // Sub-IFDs and the thumbnail are optional: a broken one is left out, the rest stays.
    qint64 offset = 0;
    if (TagInteger(TExifSection::Main, TagExifIfd, offset))
        ReadIfd(quint32(offset), TExifSection::Exif, visited, nullptr);
    if (TagInteger(TExifSection::Main, TagGpsIfd, offset))
        ReadIfd(quint32(offset), TExifSection::Gps, visited, nullptr);
    // Interop is looked up among the Exif tags, so it is read only when the Exif IFD was.
    if (TagInteger(TExifSection::Exif, TagInteropIfd, offset))
        ReadIfd(quint32(offset), TExifSection::Interop, visited, nullptr);
    if (next != 0 && ReadIfd(next, TExifSection::Thumbnail, visited, nullptr)) {
        qint64 start = 0, length = 0;
        // Both values must be positive, and start plus length must stay within the TIFF bytes,
        // before the thumbnail is copied.
        if (TagInteger(TExifSection::Thumbnail, TagThumbnailOffset, start) &&
            TagInteger(TExifSection::Thumbnail, TagThumbnailLength, length) && start > 0 && length > 0 &&
            start + length <= FTiff.size())
            FThumbnail = FTiff.mid(start, length);
    }
    return true;
}

bool TExifData::ReadIfd(quint32 AOffset, TExifSection ASection, QVector<quint32>& AVisited, quint32* ANext)
{
    // An offset below 8 would point into the header.
    if (AOffset < 8 || qsizetype(AOffset) + 2 > FTiff.size() || AVisited.contains(AOffset)) return false;
    AVisited.append(AOffset);
    const qsizetype start = AOffset + 2;
    // A count larger than the bytes present is cut to the entries that are there.
    const qsizetype count = std::min<qsizetype>(Read16(AOffset), (FTiff.size() - start) / 12);
    QVector<TExifTag>& tags = FSections[std::size_t(ASection)];
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = start + i * 12;
        TExifTag tag;
        tag.ID = quint16(Read16(entry));
        tag.DataType = quint16(Read16(entry + 2));
        tag.ElementCount = Read32(entry + 4);
        // The size is computed in 64 bits, so a count near 2^32 times 8 cannot overflow. Unknown
        // types are skipped.
        const quint64 size = quint64(TypeSize(tag.DataType)) * tag.ElementCount;
        if (TypeSize(tag.DataType) == 0) continue;
        // A value of four bytes or less sits in the entry's own value field. A larger one sits at
        // the offset stored there, and it is skipped when it reaches past the end.
        if (size <= 4) {
            tag.Data = FTiff.mid(entry + 8, qsizetype(size));
        } else {
            const quint64 valueOffset = Read32(entry + 8);
            if (valueOffset + size > quint64(FTiff.size())) continue;
            tag.Data = FTiff.mid(qsizetype(valueOffset), qsizetype(size));
        }
        tags.append(tag);
    }
    if (ANext) {
        // The four bytes after the last entry give the next IFD's offset. It is 0 when those bytes
        // are missing, for example after the count was cut.
        const qsizetype nextAt = start + count * 12;
        *ANext = nextAt + 4 <= FTiff.size() ? Read32(nextAt) : 0;
    }
    return true;
}

bool TExifData::LoadFromFile(const QString& AFilename)
{
    Clear();
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Mapping reads only the pages that the header walk touches, not the whole photo.
    if (uchar* mapped = file.map(0, file.size())) {
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
        const bool ok = LoadFromJpeg(view);
        // The view borrows the mapped pages. Detaching gives FTiff and FThumbnail their own bytes
        // before unmap.
        FTiff.detach();
        FThumbnail.detach();
        file.unmap(mapped);
        return ok;
    }
    // When the file cannot be mapped, it is read whole.
    return LoadFromJpeg(file.readAll());
}

QByteArray TExifData::SaveToJpeg(const QByteArray& AJpeg) const
{
    const qsizetype header = JpegHeaderSize(AJpeg);
    QVector<TJpegSegmentInfo> segments;
    if (!ReadJpegHeaderSegments(AJpeg, segments))
        throw EReadError(QStringLiteral("The JPEG picture's segments are damaged"));
    QByteArray result = AJpeg.left(header);
    if (!Empty()) {
        // The length field counts itself (2), "Exif\0\0" (6) and the TIFF bytes. A 1000-byte TIFF
        // gives 1008 = 0x03F0, written high byte first.
        const qsizetype length = 2 + 6 + FTiff.size();
        result.append(char(0xFF));
        result.append(char(0xE1));
        result.append(char(length >> 8 & 0xFF));
        result.append(char(length & 0xFF));
        result.append("Exif\0\0", 6);
        result.append(FTiff);
    }
    qsizetype pos = header;
    // Copies everything after the header except the old Exif segments. Segments inside the header
    // are already in result.
    for (const TJpegSegmentInfo& segment : segments) {
        if (segment.Offset < header || !IsJpegExifSegment(AJpeg, segment)) continue;
        result.append(AJpeg.mid(pos, segment.Offset - pos));
        pos = segment.Offset + segment.Size;
    }
    result.append(AJpeg.mid(pos));
    return result;
}

void TExifData::SaveToFile(const QString& AFilename) const
{
    QFile in(AFilename);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open the file \"%1\": %2").arg(AFilename, in.errorString()));
    // The whole file is read and closed before the atomic write replaces it.
    const QByteArray jpeg = SaveToJpeg(in.readAll());
    in.close();
    QString error;
    if (!WriteFileAtomic(AFilename, jpeg, &error)) throw EFileError(WriteFailedText(AFilename, error));
}

const TExifTag* TExifData::FindTag(TExifSection ASection, quint16 AID) const
{
    for (const TExifTag& tag : FSections[std::size_t(ASection)])
        if (tag.ID == AID) return &tag;
    return nullptr;
}

bool TExifData::TagInteger(TExifSection ASection, quint16 AID, qint64& AValue) const
{
    const TExifTag* tag = FindTag(ASection, AID);
    if (!tag || tag->ElementCount == 0) return false;
    const QByteArray& d = tag->Data;
    // Only the first element is read, and only integer types count. Rational, float and other
    // types give false.
    switch (tag->DataType) {
    case 1:
        AValue = quint8(d[0]);
        return true;
    case 6:
        AValue = qint8(d[0]);
        return true;
    case 3:
        AValue = ReadU16(d, 0, FBigEndian);
        return true;
    case 8:
        AValue = qint16(ReadU16(d, 0, FBigEndian));
        return true;
    case 4:
    case 13:
        AValue = ReadU32(d, 0, FBigEndian);
        return true;
    case 9:
        AValue = qint32(ReadU32(d, 0, FBigEndian));
        return true;
    default:
        return false;
    }
}

QString TExifData::TagString(TExifSection ASection, quint16 AID) const
{
    const TExifTag* tag = FindTag(ASection, AID);
    if (!tag) return QString();
    QByteArray bytes = tag->Data;
    // The text ends at the first NUL. Bytes that are not valid UTF-8 are decoded as ANSI instead.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = AnsiToString(bytes);
    return text.trimmed();
}

int TExifData::Orientation() const
{
    qint64 value = 0;
    // Gives 0 when the tag is missing or not an integer.
    return TagInteger(TExifSection::Main, TagOrientation, value) ? int(value) : 0;
}

int TExifData::ThumbnailOrientation() const
{
    qint64 value = 0;
    return TagInteger(TExifSection::Thumbnail, TagOrientation, value) ? int(value) : 0;
}
