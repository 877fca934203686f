/*
 * Reads a JPEG or PNG into a list of named byte segments, adds one comment segment and writes the
 * segments back, so the image data is never decoded. A PNG becomes one segment per chunk. A JPEG
 * becomes two: the start marker with any APP0 segment, and everything after it. An Exif APP1
 * segment right after that header is dropped, so the one built here takes its place.
 * LoadFromStream must run first, because it sets the format flags, the first IDAT index and the
 * extension that AddUserComment and SaveToFile use. The free JPEG functions check every length
 * field against the bytes present.
 */
#include "MetaXMP.h"

#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <zlib.h>

namespace {

// The eight-byte PNG signature. LoadFromStream matches it but does not store it in a segment, so
// SaveToStream writes it again before the chunks.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kXmpKeyword("XML:com.adobe.xmp");

// An APP1 segment's length field counts itself and holds 16 bits; the fixed part of our Exif
// segment (everything but the comment bytes) takes 172 of them.
constexpr int kExifFixedLength = 172;
// Comment bytes left in one segment: 65535 - 172 = 65363. BuildJpgExifSegment keeps the text at or
// below this, so the length field (text size + 172) never passes 0xFFFF.
constexpr int kMaxCommentBytes = 0xFFFF - kExifFixedLength;

quint8 ByteAt(const QByteArray& AData, qsizetype AIndex)
{
    return static_cast<quint8>(AData[AIndex]);
}

// Big-endian: the bytes 0x01 0x02 give 0x0102. The index is not checked, so callers test the size
// first.
quint32 ReadBE16(const QByteArray& AData, qsizetype AOffset)
{
    return quint32(ByteAt(AData, AOffset)) << 8 | ByteAt(AData, AOffset + 1);
}

quint32 ReadBE32(const QByteArray& AData, qsizetype AOffset)
{
    return ReadBE16(AData, AOffset) << 16 | ReadBE16(AData, AOffset + 2);
}

void AppendBE16(QByteArray& AData, quint32 AValue)
{
    AData.append(char(AValue >> 8 & 0xFF));
    AData.append(char(AValue & 0xFF));
}

void AppendBE32(QByteArray& AData, quint32 AValue)
{
    AppendBE16(AData, AValue >> 16);
    AppendBE16(AData, AValue & 0xFFFF);
}

// Markers that stand alone, without a length field.
bool IsStandaloneMarker(quint8 AMarker)
{
    // TEM (0x01), and RST0 to RST7, SOI and EOI (0xD0 to 0xD9), carry no length field. Every other
    // marker is followed by a two-byte length.
    return AMarker == 0x01 || (AMarker >= 0xD0 && AMarker <= 0xD9);
}

// XML character data for the packet: markup characters as references, characters that XML 1.0
// does not allow at all (most C0 controls, non-characters, lone surrogates) left out.
QString XmlEscaped(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // A valid surrogate pair is copied as a unit before the lone-surrogate test below, so
        // characters outside the basic plane survive.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) {
            result.append(c);
            result.append(AText[++i]);
            continue;
        }
        const char16_t u = c.unicode();
        // These are dropped, not escaped, because XML 1.0 has no reference for them either.
        // Example: a, 0x07, <, b becomes a&lt;b.
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        switch (u) {
        case '&':
            result.append(QLatin1String("&amp;"));
            break;
        case '<':
            result.append(QLatin1String("&lt;"));
            break;
        case '>':
            result.append(QLatin1String("&gt;"));
            break;
        case '"':
            result.append(QLatin1String("&quot;"));
            break;
        case '\'':
            result.append(QLatin1String("&apos;"));
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

bool IsSevenBit(const QString& AText)
{
    for (QChar c : AText)
        if (c.unicode() > 0x7F) return false;
    return true;
}

// True when a PNG chunk (length, type, data, CRC) is an iTXt chunk with the XMP keyword.
bool IsXmpChunk(const TDataSegment& ASegment)
{
    const QByteArray& chunk = ASegment.fDataStream;
    // The chunk's first eight bytes are its length and type, so the keyword starts at offset 8.
    // The size check keeps mid from returning a shorter piece.
    return ASegment.fName == QLatin1String("iTXt") && chunk.size() >= 8 + kXmpKeyword.size() + 1 &&
           chunk.mid(8, kXmpKeyword.size() + 1) == kXmpKeyword + '\0';
}

} // namespace

bool ReadJpegSegment(const QByteArray& AData, qsizetype AOffset, TJpegSegmentInfo& ASegment)
{
    qsizetype pos = AOffset;
    // The byte at AOffset must be 0xFF. Further 0xFF bytes are fill, and pos moves to the last of
    // them, so Offset points at the marker's own 0xFF.
    if (pos < 0 || pos >= AData.size() || ByteAt(AData, pos) != 0xFF) return false;
    while (pos + 1 < AData.size() && ByteAt(AData, pos + 1) == 0xFF)
        ++pos;
    if (pos + 1 >= AData.size() || ByteAt(AData, pos + 1) == 0x00) return false;
    ASegment.Marker = ByteAt(AData, pos + 1);
    ASegment.Offset = pos;
    if (IsStandaloneMarker(ASegment.Marker)) {
        ASegment.Size = 2;
        return true;
    }
    // The length counts itself but not the marker: FF E0 00 10 gives length 16 and Size 18. A
    // length below 2, or one running past the data, fails.
    if (pos + 4 > AData.size()) return false;
    const qsizetype length = ReadBE16(AData, pos + 2);
    if (length < 2 || pos + 2 + length > AData.size()) return false;
    ASegment.Size = 2 + length;
    return true;
}

bool ReadJpegHeaderSegments(const QByteArray& AData, QVector<TJpegSegmentInfo>& ASegments)
{
    ASegments.clear();
    if (AData.size() < 2 || ByteAt(AData, 0) != 0xFF || ByteAt(AData, 1) != 0xD8) return false;
    qsizetype pos = 2;
    TJpegSegmentInfo segment;
    while (ReadJpegSegment(AData, pos, segment)) {
        ASegments.append(segment);
        // SOS ends the header, since the entropy-coded data after it cannot be walked segment by
        // segment. A read failing before SOS or EOI returns false and leaves the segments found so
        // far in ASegments.
        if (segment.Marker == 0xDA || segment.Marker == 0xD9) return true;
        pos = segment.Offset + segment.Size;
    }
    return false;
}

bool IsJpegExifSegment(const QByteArray& AData, const TJpegSegmentInfo& ASegment)
{
    static const QByteArray kExifId("Exif\0\0", 6);
    return ASegment.Marker == 0xE1 && ASegment.Size >= 4 + kExifId.size() &&
           AData.mid(ASegment.Offset + 4, kExifId.size()) == kExifId;
}

qsizetype JpegHeaderSize(const QByteArray& AData)
{
    if (AData.size() < 2 || ByteAt(AData, 0) != 0xFF || ByteAt(AData, 1) != 0xD8)
        throw EReadError(QStringLiteral("The data is no JPEG picture"));
    // The APP0 length is read, not assumed: JFIF segments with a thumbnail or JFXX are longer.
    if (AData.size() >= 4 && ByteAt(AData, 2) == 0xFF && ByteAt(AData, 3) == 0xE0) {
        TJpegSegmentInfo app0;
        if (!ReadJpegSegment(AData, 2, app0) || app0.Offset != 2)
            throw EReadError(QStringLiteral("The JPEG picture's APP0 segment is cut off"));
        return 2 + app0.Size;
    }
    return 2;
}

bool TMetaPic::LoadFromStream(QIODevice& AStream)
{
    // All state is reset first, so a failed or non-picture load keeps no flags, extension or
    // segments from an earlier load.
    FIsJPG = false;
    FIsPNG = false;
    FFileExt.clear();
    ClearSegments();
    FiDatSegment = -1;

    if (!AStream.isSequential()) AStream.seek(0);
    const QByteArray data = AStream.readAll();

    if (data.startsWith(kPngSignature)) {
        FIsPNG = true;
        qsizetype pos = kPngSignature.size();
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence length +
        // 12 bytes. The chunk is stored whole, so saving copies it unchanged. The loop needs at
        // least the length and type to be present.
        while (pos + 8 <= data.size()) {
            const quint32 length = ReadBE32(data, pos);
            const QByteArray type = data.mid(pos + 4, 4);
            if (FSegments.empty() && type != "IHDR") return false;
            // The length comes from the file: it is checked against what is there before any
            // bytes are copied, so a damaged length cannot ask for gigabytes.
            if (length > 0x7FFFFFFFu || qsizetype(length) > data.size() - pos - 12) return false;
            if (type == "IDAT" && FiDatSegment < 0) FiDatSegment = int(FSegments.size());
            FSegments.push_back(
                TDataSegment{QString::fromLatin1(type), data.mid(pos, qsizetype(length) + 12)});
            if (type == "IEND") {
                FFileExt = QStringLiteral(".png");
                // A PNG without image data is no picture, though its chunks can still be written.
                return FiDatSegment >= 0;
            }
            pos += qsizetype(length) + 12;
        }
        return false;
    }

    if (data.size() < 2)
        throw EReadError(QStringLiteral("The picture data is too short (%1 bytes)").arg(data.size()));
    // Data that is neither PNG nor JPEG returns true with no segments and neither flag set, so
    // SaveToStream and AddUserComment do nothing.
    if (ByteAt(data, 0) != 0xFF || ByteAt(data, 1) != 0xD8) return true;

    FIsJPG = true;
    const qsizetype header = JpegHeaderSize(data);
    // This leaves room for one marker and a segment identifier after the header, which the Exif
    // tests below read without further size checks.
    if (data.size() < header + 10)
        throw EReadError(QStringLiteral("The JPEG picture is too short (%1 bytes)").arg(data.size()));
    qsizetype rest = header;
    TJpegSegmentInfo next;
    const bool isSegment = ReadJpegSegment(data, header, next) && next.Offset == header;
    if (isSegment && IsJpegExifSegment(data, next))
        rest = next.Offset + next.Size; // our own Exif segment takes its place
    else if (!isSegment && ByteAt(data, header) == 0xFF && ByteAt(data, header + 1) == 0xE1 &&
             data.mid(header + 4, 5) == QByteArray("Exif\0", 5))
        throw EReadError(QStringLiteral("The JPEG picture's Exif segment is cut off"));
    FSegments.push_back(TDataSegment{QStringLiteral("JPGHDR"), data.left(header)});
    FSegments.push_back(TDataSegment{QStringLiteral("JPGPIC"), data.mid(rest)});
    FFileExt = QStringLiteral(".jpg");
    return true;
}

bool TMetaPic::LoadFromFile(const QString& AFilename)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open the file \"%1\": %2").arg(AFilename, file.errorString()));
    return LoadFromStream(file);
}

void TMetaPic::SaveToStream(QIODevice& AStream) const
{
    if (FSegments.empty() || (!FIsJPG && !FIsPNG)) return;
    const auto write = [&AStream](const QByteArray& ABytes) {
        QString reason;
        if (!WriteAllBytes(AStream, ABytes, &reason))
            throw EWriteError(QStringLiteral("Cannot write the picture data: %1").arg(reason));
    };
    if (FIsPNG) write(kPngSignature);
    for (const TDataSegment& segment : FSegments)
        write(segment.fDataStream);
}

void TMetaPic::SaveToFile(const QString& AFilename) const
{
    QString filename = AFilename;
    const QString name = QFileInfo(AFilename).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    // The extension is taken from the file name only, so a dot in a folder name does not count.
    // Examples: "out" becomes "out.jpg", "out." becomes "out.jpg", and "out.png" keeps its name
    // even for a JPEG.
    if (ext.trimmed().size() < 2) filename = AFilename.left(AFilename.size() - ext.size()) + FFileExt;

    // The whole picture is assembled in memory first, so an EWriteError from SaveToStream is
    // raised before the target file is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    QString error;
    if (!WriteFileAtomic(filename, buffer.data(), &error)) throw EFileError(WriteFailedText(filename, error));
}

void TMetaPic::AddUserComment(const QString& AUserComment, double ADpi)
{
    if (FSegments.empty() || AUserComment.isEmpty()) return;
    if (FIsJPG) {
        AddJpgExifUserComment(AUserComment, ADpi);
        return;
    }
    if (!FIsPNG) return;

    QByteArray data = kXmpKeyword;
    data.append("\0\0\0\0\0", 5); // keyword end, compression flag and method, empty language and translation
    data.append(BuildXmpPacket(AUserComment));
    QByteArray chunk;
    // The chunk length counts the data only. The CRC covers the type and the data, which is why
    // the four length bytes are skipped.
    AppendBE32(chunk, quint32(data.size()));
    chunk.append("iTXt");
    chunk.append(data);
    AppendBE32(chunk, Crc32(chunk.mid(4)));

    // Only an XMP chunk is ours to replace; other international text chunks are the picture's.
    for (int i = SegmentCount() - 1; i >= 0; --i)
        if (IsXmpChunk(FSegments[std::size_t(i)])) {
            // The search runs from the end, so the last XMP chunk is replaced and keeps its place
            // in the chunk order.
            FSegments[std::size_t(i)].fDataStream = chunk;
            return;
        }
    // Without image data the chunk still goes before IEND: nothing may follow IEND.
    const int at = FiDatSegment >= 0 ? FiDatSegment : IndexOfSegment(QStringLiteral("IEND"));
    InsertSegment(at, chunk, QStringLiteral("iTXt"));
    // The new chunk lies before the first IDAT, so that chunk's index moves up by one.
    if (FiDatSegment >= 0) ++FiDatSegment;
}

void TMetaPic::AddJpgExifUserComment(const QString& AUserComment, double ADpi)
{
    if (!FIsJPG || FSegments.empty() || AUserComment.isEmpty()) return;
    InsertSegment(1, BuildJpgExifSegment(AUserComment, ADpi), QStringLiteral("EXIF"));
}

bool TMetaPic::AddCommentAndSave(QIODevice& AStream, const QString& AFilename, const QString& AUserComment)
{
    try {
        // A false load means an incomplete PNG, and no segments means data of neither format;
        // neither is written. ADpi keeps its default of 0, so a JPEG's Exif resolution is 0/1.
        if (!LoadFromStream(AStream) || FSegments.empty()) return false;
        AddUserComment(AUserComment);
        SaveToFile(AFilename);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TMetaPic::AddCommentAndSave(const QString& AFilename, const QString& AUserComment,
                                 const QString& ANewFilename)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QBuffer buffer;
    buffer.setData(file.readAll());
    // The file is read into memory and closed before saving, so the target may be the source file
    // itself.
    file.close();
    buffer.open(QIODevice::ReadOnly);
    return AddCommentAndSave(buffer, ANewFilename.size() >= 2 ? ANewFilename : AFilename, AUserComment);
}

void TMetaPic::InsertSegment(int AIndex, const QByteArray& AData, const QString& AName)
{
    TDataSegment segment{AName, AData};
    // An out-of-range index appends instead of failing, for example the -1 that IndexOfSegment
    // returns when there is no IEND.
    if (AIndex < 0 || AIndex >= SegmentCount())
        FSegments.push_back(std::move(segment));
    else
        FSegments.insert(FSegments.begin() + AIndex, std::move(segment));
}

int TMetaPic::IndexOfSegment(const QString& AName) const
{
    for (int i = SegmentCount() - 1; i >= 0; --i)
        if (FSegments[std::size_t(i)].fName == AName) return i;
    return -1;
}

void TMetaPic::ClearSegments()
{
    FSegments.clear();
}

QByteArray TMetaPic::BuildXmpPacket(const QString& AUserComment)
{
    // The packet declares no encoding, which makes it UTF-8; its begin marker is U+FEFF.
    const QString packet =
        QStringLiteral("<?xpacket begin='") + QChar(0xFEFF) +
        QStringLiteral("' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Horvex XMP 1.15'>\n"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                       "\n"
                       " <rdf:Description rdf:about=''\n"
                       "  xmlns:exif='http://ns.adobe.com/exif/1.0/'>\n"
                       "  <exif:UserComment>\n"
                       "   <rdf:Alt>\n"
                       "    <rdf:li xml:lang='x-default'>") +
        XmlEscaped(AUserComment) +
        QStringLiteral("</rdf:li>\n"
                       "   </rdf:Alt>\n"
                       "  </exif:UserComment>\n"
                       " </rdf:Description>\n"
                       "</rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end='r'?>");
    return packet.toUtf8();
}

QByteArray TMetaPic::BuildJpgExifSegment(const QString& AUserComment, double ADpi)
{
    // Barcodes are 7-bit text and keep the plain ASCII form every reader knows; anything else is
    // stored as UNICODE in the TIFF's byte order (big-endian here), so that no character is lost.
    const bool ascii = IsSevenBit(AUserComment);
    QString comment = AUserComment;
    // ASCII keeps one byte free for padding to an even length; UNICODE takes two bytes per UTF-16
    // unit. That allows at most 65362 and 32681 units, which is 65362 bytes in both cases.
    const qsizetype maxUnits = ascii ? kMaxCommentBytes - 1 : kMaxCommentBytes / 2;
    if (comment.size() > maxUnits) {
        comment.truncate(maxUnits);
        // If the cut falls between the halves of a surrogate pair, the lone high half is dropped.
        if (comment.back().isHighSurrogate()) comment.chop(1);
    }
    QByteArray text;
    quint32 count = 0;
    if (ascii) {
        text = comment.toLatin1();
        // The count is the 8-byte character code plus the characters, without the pad byte.
        // Example: "AB1" gives 4 text bytes with the pad, count 11 and a length field of 176.
        count = quint32(comment.size()) + 8;
        if (text.size() % 2 != 0) text.append('\0');
    } else {
        for (QChar c : comment)
            AppendBE16(text, c.unicode());
        count = quint32(text.size()) + 8;
    }

    QByteArray s;
    s.append("\xFF\xE1", 2);
    // The length field covers itself and everything after the marker: the fixed 172 bytes plus the
    // comment bytes, pad byte included.
    AppendBE16(s, quint32(text.size() + kExifFixedLength));
    s.append("Exif\0\0", 6);
    // TIFF header, big-endian; offsets below count from here.
    s.append("MM", 2);
    AppendBE16(s, 42);
    AppendBE32(s, 8);
    // Each IFD entry takes 12 bytes: tag, type, count and a 4-byte value field. The value is
    // padded with zeros or cut to 4 bytes. Longer data is stored elsewhere, with its offset from
    // the TIFF header in the value field.
    const auto entry = [&s](quint32 ATag, quint32 AType, quint32 ACount, const QByteArray& AValue) {
        AppendBE16(s, ATag);
        AppendBE16(s, AType);
        AppendBE32(s, ACount);
        s.append(AValue.leftJustified(4, '\0', true));
    };
    const auto be16 = [](quint32 AValue) {
        QByteArray b;
        AppendBE16(b, AValue);
        return b;
    };
    const auto be32 = [](quint32 AValue) {
        QByteArray b;
        AppendBE32(b, AValue);
        return b;
    };
    constexpr quint32 kRational = 5, kShort = 3, kLong = 4, kUndefined = 7;
    // IFD0 at 8
    AppendBE16(s, 5);
    entry(0x011A, kRational, 1, be32(74)); // XResolution
    entry(0x011B, kRational, 1, be32(82)); // YResolution
    entry(0x0128, kShort, 1, be16(2));     // ResolutionUnit: inch
    entry(0x0213, kShort, 1, be16(1));     // YCbCrPositioning: centred
    entry(0x8769, kLong, 1, be32(90));     // Exif IFD
    AppendBE32(s, 0);
    // 74 and 82: the two resolutions, n/1
    const quint32 dpi = ADpi > 0 ? quint32(std::min<qint64>(RoundToInt64(ADpi), 0xFFFFFFFF)) : 0;
    for (int i = 0; i < 2; ++i) {
        AppendBE32(s, dpi);
        AppendBE32(s, 1);
    }
    // Exif IFD at 90
    AppendBE16(s, 5);
    entry(0x9000, kUndefined, 4, "0232");                    // ExifVersion
    entry(0x9101, kUndefined, 4, QByteArray("\1\2\3\0", 4)); // ComponentsConfiguration
    // The count includes the 8-byte character code, and offset 156 is where that code starts.
    entry(0x9286, kUndefined, count, be32(156));             // UserComment
    entry(0xA000, kUndefined, 4, "0100");                    // FlashpixVersion
    entry(0xA001, kShort, 1, be16(0xFFFF));                  // ColorSpace: uncalibrated
    AppendBE32(s, 0);
    // 156: the character code and the comment
    s.append(ascii ? QByteArray("ASCII\0\0\0", 8) : QByteArray("UNICODE\0", 8));
    s.append(text);
    return s;
}

quint32 TMetaPic::Crc32(const QByteArray& AData)
{
    // Calling crc32 with no data gives zlib's initial value, which then starts the CRC over AData.
    return quint32(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
}
