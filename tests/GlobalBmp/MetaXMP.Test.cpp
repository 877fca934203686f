/*
 * Tests TMetaPic, which loads a JPEG or PNG from a stream or file, splits it into named segments,
 * adds a user comment and saves the result. For JPEG the comment becomes an Exif APP1 segment
 * placed after the SOI and any APP0, replacing an Exif segment found there. For PNG it becomes an
 * XMP iTXt chunk before the first IDAT, replacing an existing XMP chunk. Expected bytes are built
 * here from the layouts and checked with local chunk parsing, a separate bitwise CRC, Qt decoding
 * and, where installed, exiftool and exiv2. Damaged input must throw EReadError or report a failed
 * load, and a failed save must leave the old file as it was.
 */
#include "MetaXMP.h"

#include "ExifTestFiles.h"
#include "ExternalTools.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected byte
// strings only group the fields.
QByteArray Hex(const char* AHex)
{
    return QByteArray::fromHex(AHex);
}

// Reads a big-endian 32-bit value starting at AAt, as PNG chunk lengths and these Exif counts are
// stored. Each byte is cast through quint8 first, so a byte of 0x80 or more is not sign-extended
// into the upper bits. The caller must keep AAt + 3 inside AData.
quint32 BE32(const QByteArray& AData, qsizetype AAt)
{
    return quint32(quint8(AData[AAt])) << 24 | quint32(quint8(AData[AAt + 1])) << 16 |
           quint32(quint8(AData[AAt + 2])) << 8 | quint8(AData[AAt + 3]);
}

// Writes AValue high byte first, so 300 gives the bytes 00 00 01 2C.
QByteArray BE32Bytes(quint32 AValue)
{
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b += char(AValue >> shift & 0xFF);
    return b;
}

// The bitwise CRC-32 of PNG, written out here so that the chunk CRCs are not checked against
// the same zlib call that made them.
quint32 ReferenceCrc(const QByteArray& AData)
{
    // Starts from all ones and ends with the same XOR. With the bit-reversed polynomial
    // 0xEDB88320, each byte is folded in low bit first.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : AData) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Type holds the four type bytes. Bytes holds the whole chunk as stored (length field, type, data
// and CRC), so chunks can be compared and reassembled byte for byte.
struct TChunk
{
    QByteArray Type, Bytes;
};

// Walks the chunks after the 8-byte signature; each one takes its length plus 12 bytes. The loop
// stops once fewer than 12 bytes remain. A length that runs past the end yields a chunk cut at the
// end of the data, because mid clamps, and that ends the walk.
QVector<TChunk> Chunks(const QByteArray& APng)
{
    QVector<TChunk> chunks;
    for (qsizetype pos = 8; pos + 12 <= APng.size();) {
        const qsizetype length = BE32(APng, pos);
        chunks.append({APng.mid(pos + 4, 4), APng.mid(pos, length + 12)});
        pos += length + 12;
    }
    return chunks;
}

// Does the reverse of Chunks: the signature followed by each chunk's stored bytes. Order and CRCs
// are not checked, so the malformed-file tests can assemble broken files on purpose.
QByteArray Png(const QVector<TChunk>& AChunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const TChunk& chunk : AChunks)
        png += chunk.Bytes;
    return png;
}

// Builds a well-formed chunk whose CRC covers the type and data but not the length field.
TChunk MakeChunk(const QByteArray& AType, const QByteArray& AData)
{
    return {AType, BE32Bytes(quint32(AData.size())) + AType + AData + BE32Bytes(ReferenceCrc(AType + AData))};
}

// Runs the whole load, comment and save path on in-memory data. The comment is added and the
// picture saved even when LoadFromStream fails, so tests can see what a failed load still writes.
// ALoaded, when given, receives the load result.
QByteArray Commented(const QByteArray& AInput, const QString& AComment, bool* ALoaded = nullptr)
{
    QBuffer in;
    in.setData(AInput);
    in.open(QIODevice::ReadOnly);
    TMetaPic pic;
    const bool loaded = pic.LoadFromStream(in);
    if (ALoaded) *ALoaded = loaded;
    pic.AddUserComment(AComment);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    pic.SaveToStream(out);
    return out.data();
}

// Qt's own encodings of a 64 × 32 test picture, so every input is a file a standard writer
// produces.
QByteArray QtJpeg()
{
    return EncodeImage(TwoColourImage(64, 32), "JPG");
}
QByteArray QtPng()
{
    return EncodeImage(TwoColourImage(64, 32), "PNG");
}

// The rdf:li text of an XMP packet, read by Qt's XML parser.
QString XmpComment(const QByteArray& APacket)
{
    // Returns the text of the first element whose local name is li, whatever its prefix. If there
    // is none, it returns a marker text carrying the parser's error, so a failed comparison shows
    // why.
    QXmlStreamReader xml(APacket);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("li"))
            return xml.readElementText();
    return QStringLiteral("<no rdf:li: %1>").arg(xml.errorString());
}

// Assumes the chunk carries the 17-byte XMP keyword, so the packet starts at byte 30 and ends 4
// bytes before the chunk's end.
QByteArray XmpPacketOf(const QByteArray& AChunk)
{
    // length, type, keyword and its 5 zero/flag bytes, packet, CRC
    return AChunk.mid(8 + 22, AChunk.size() - 8 - 22 - 4);
}

} // namespace

// BuildJpgExifSegment is compared with a complete segment spelled out field by field. The lambda
// inserts the resolution rational twice, because X and Y resolution share one value.
TEST(MetaXMP, ExifSegmentForAbcIsTheExpectedBytes)
{
    // Assembled from the layout: APP1 marker and length, "Exif", TIFF header, IFD0 with its two
    // rationals (the resolution over 1), the Exif IFD, the character code and the padded text.
    const auto want = [](const char* AResolution) -> QByteArray {
        return Hex("FFE1 00B0"
                   "45786966 0000"
                   "4D4D 002A 00000008"
                   "0005"
                   "011A 0005 00000001 0000004A"
                   "011B 0005 00000001 00000052"
                   "0128 0003 00000001 0002 0000"
                   "0213 0003 00000001 0001 0000"
                   "8769 0004 00000001 0000005A"
                   "00000000") +
               Hex(AResolution) + Hex(AResolution) +
               Hex("0005"
                   "9000 0007 00000004 30323332"
                   "9101 0007 00000004 01020300"
                   "9286 0007 0000000B 0000009C"
                   "A000 0007 00000004 30313030"
                   "A001 0003 00000001 FFFF 0000"
                   "00000000"
                   "41534349 49000000"
                   "61626300");
    };
    // 299.6 expects the bytes of 300, so a fractional resolution is rounded to the nearest whole
    // number. -300 expects the bytes of 0, so a negative resolution is written as unknown, just
    // like 0.
    const struct
    {
        double Dpi;
        const char* Resolution;
    } cases[] = {
        {300, "0000012C 00000001"}, {600, "00000258 00000001"}, {299.6, "0000012C 00000001"},
        {72, "00000048 00000001"},  {0, "00000000 00000001"},   {-300, "00000000 00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        const QByteArray segment = TMetaPic::BuildJpgExifSegment(QStringLiteral("abc"), c.Dpi);
        // The segment is 178 bytes: the 2-byte marker plus the 176 bytes counted by the length
        // field, which counts its own two bytes but not the marker.
        EXPECT_EQ(segment.size(), 178);
        EXPECT_EQ(quint8(segment[2]) << 8 | quint8(segment[3]), 176);
        EXPECT_EQ(segment.toHex(' '), want(c.Resolution).toHex(' '));
    }
    // Without a resolution it is unknown.
    EXPECT_EQ(TMetaPic::BuildJpgExifSegment(QStringLiteral("abc")), want("00000000 00000001"));
}

// Saves to a real file with and without a resolution and reads the Exif tags back with exiftool.
// With dpi 0 the resolution reads as 0, while the unit still says inches.
TEST(MetaXMP, ExiftoolReadsTheResolutionInInchesAndTheSameComment)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool"), "exiftool missing");
    QTemporaryDir dir;
    for (const double dpi : {300.0, 0.0}) {
        SCOPED_TRACE(dpi);
        const QString file = dir.filePath(QStringLiteral("card%1.jpg").arg(dpi));
        QBuffer in;
        in.setData(QtJpeg());
        in.open(QIODevice::ReadOnly);
        TMetaPic pic;
        ASSERT_TRUE(pic.LoadFromStream(in));
        pic.AddUserComment(QStringLiteral("4182000007"), dpi);
        pic.SaveToFile(file);
        // -EXIF: the Exif segment's own tags, not JFIF's.
        const QString tags = RunTool(
            QStringLiteral("exiftool"),
            {QStringLiteral("-s"), QStringLiteral("-EXIF:XResolution"), QStringLiteral("-EXIF:YResolution"),
             QStringLiteral("-EXIF:ResolutionUnit"), QStringLiteral("-EXIF:UserComment"), file});
        const QString resolution = dpi > 0 ? QStringLiteral("300") : QStringLiteral("0");
        // exiftool -s prints one "Tag : value" line per tag. The lines are joined with "|" and
        // simplified, so padding and line endings do not matter.
        EXPECT_EQ(tags.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('|')).simplified(),
                  QStringLiteral("XResolution : %1|YResolution : %1|ResolutionUnit : inches|UserComment : "
                                 "4182000007")
                      .arg(resolution))
            << tags.toStdString();
    }
}

// ASCII is chosen for 7-bit text, as in the first two cases. ë, €, CJK and emoji text take
// UNICODE, with the text stored as UTF-16 big-endian code units.
TEST(MetaXMP, ExifUserCommentCharacterCodes)
{
    struct Case
    {
        QString Comment;
        QByteArray Code, Text;
        quint32 Count;
    };
    // Count is the 8-byte code plus the unpadded text bytes. "12345" is 5 bytes, padded with one
    // zero to an even 6, yet counted as 13. "Zoë" is 3 UTF-16 units, 6 bytes, count 14. 日本 plus
    // the emoji's surrogate pair is 4 units, 8 bytes, count 16.
    const Case cases[] = {
        {QStringLiteral("1234-ABC"), QByteArray("ASCII\0\0\0", 8), "1234-ABC", 16},
        {QStringLiteral("12345"), QByteArray("ASCII\0\0\0", 8), QByteArray("12345\0", 6),
         13}, // padded, count n + 8
        {QStringLiteral("Zoë"), QByteArray("UNICODE\0", 8), Hex("005A006F00EB"), 14},
        {QStringLiteral("€"), QByteArray("UNICODE\0", 8), Hex("20AC"), 10}, // in Windows-1252, still no "?"
        {QString::fromUtf8("日本\xF0\x9F\x98\x80"), QByteArray("UNICODE\0", 8), Hex("65E5672CD83DDE00"), 16},
    };
    for (const Case& c : cases) {
        const QByteArray s = TMetaPic::BuildJpgExifSegment(c.Comment);
        // Segment size grows by exactly the stored text bytes, padding included, over a fixed
        // 174-byte frame. The length field is always 2 less than the segment size.
        EXPECT_EQ(s.size(), 174 + c.Text.size()) << c.Comment.toStdString();
        EXPECT_EQ(quint8(s[2]) << 8 | quint8(s[3]), 172 + c.Text.size());
        // UserComment entry: count at TIFF offset 120, value at 156 (TIFF starts at 10)
        EXPECT_EQ(BE32(s, 10 + 120), c.Count) << c.Comment.toStdString();
        EXPECT_EQ(s.mid(10 + 156, 8), c.Code);
        EXPECT_EQ(s.mid(10 + 164).toHex(), c.Text.toHex()) << c.Comment.toStdString();
    }
}

// The length field cannot exceed 0xFFFF, so the text may take at most 0xFFFF - 172 = 65363 bytes.
TEST(MetaXMP, LongCommentsAreCutToOneSegment)
{
    // 65363 B fits the byte budget exactly but needs a padding zero, so it must still be cut. In
    // the surrogate case, 32680 x take 65360 bytes and the pair would end at 65364. Both halves
    // are dropped, leaving length 65532, which is the 0xFFFF - 3 floor checked below.
    const struct
    {
        QString Comment;
        bool Unicode;
    } cases[] = {
        {QString(70000, QLatin1Char('A')), false},
        {QString(65363, QLatin1Char('B')), false},
        {QString(40000, QChar(0x00E9)), true},
        // a surrogate pair straddling the limit is dropped whole
        {QString(32680, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("yz"),
         true},
    };
    for (const auto& c : cases) {
        const QByteArray s = TMetaPic::BuildJpgExifSegment(c.Comment);
        const int length = quint8(s[2]) << 8 | quint8(s[3]);
        EXPECT_EQ(s.size(), 2 + length);
        EXPECT_LE(s.size(), 2 + 0xFFFF);
        EXPECT_GE(s.size(), 2 + 0xFFFF - 3); // cut only as far as needed
        const QByteArray text = s.mid(10 + 164);
        if (c.Unicode) {
            EXPECT_EQ(BE32(s, 10 + 120), quint32(text.size()) + 8);
            // The last UTF-16 unit must not be a high surrogate left without its partner.
            const quint16 last = quint16(quint8(text[text.size() - 2]) << 8 | quint8(text[text.size() - 1]));
            EXPECT_FALSE(QChar::isHighSurrogate(last));
        } else {
            // ASCII text is padded to an even length, and the count leaves out the padding zero
            // when one was added.
            EXPECT_EQ(text.size() % 2, 0);
            EXPECT_EQ(BE32(s, 10 + 120) - 8, quint32(text.size() - (text.endsWith('\0') ? 1 : 0)));
        }
    }
}

TEST(MetaXMP, JpegCommentGoesAfterTheHeaderAndKeepsTheRest)
{
    // jpeg.left(20) is SOI (2 bytes) plus the APP0 marker (2) and its 16 counted bytes. The Exif
    // segment must go right there, and everything after it must be copied unchanged.
    const QByteArray jpeg = QtJpeg();
    ASSERT_EQ(jpeg.left(4), Hex("FFD8FFE0"));
    ASSERT_EQ(jpeg.mid(4, 2), Hex("0010")); // Qt writes a 16-byte JFIF APP0
    const QByteArray segment = TMetaPic::BuildJpgExifSegment(QStringLiteral("1234-ABC"));

    QBuffer in;
    in.setData(jpeg);
    in.open(QIODevice::ReadOnly);
    TMetaPic pic;
    ASSERT_TRUE(pic.LoadFromStream(in));
    EXPECT_TRUE(pic.IsJPG());
    EXPECT_EQ(pic.FileExt(), QLatin1String(".jpg"));
    pic.AddUserComment(QStringLiteral("1234-ABC"));
    // Loading splits the file into a header and a picture segment; the comment adds a third
    // segment, named EXIF, between them.
    ASSERT_EQ(pic.SegmentCount(), 3);
    EXPECT_EQ(pic.Segment(0).fName, QLatin1String("JPGHDR"));
    EXPECT_EQ(pic.Segment(1).fName, QLatin1String("EXIF"));
    EXPECT_EQ(pic.Segment(2).fName, QLatin1String("JPGPIC"));
    EXPECT_EQ(Commented(jpeg, QStringLiteral("1234-ABC")), jpeg.left(20) + segment + jpeg.mid(20));

    // Empty comment: unchanged.
    EXPECT_EQ(Commented(jpeg, QString()), jpeg);
}

// The segment must land right after SOI and any APP0, whatever the APP0's length. An Exif APP1
// found there is replaced, while another APP1 is kept behind the new segment. Every output must
// still decode.
TEST(MetaXMP, JpegHeaderVariants)
{
    const QByteArray jpeg = QtJpeg();
    const QByteArray body = jpeg.mid(20); // everything after SOI and the APP0
    const QByteArray segment = TMetaPic::BuildJpgExifSegment(QStringLiteral("X1"));
    const QByteArray soi = Hex("FFD8");
    // An APP0 longer than 16 bytes (JFIF with a 2 x 1 thumbnail) is kept whole in front.
    const QByteArray longApp0 =
        Hex("FFE00016") + QByteArray("JFIF\0", 5) + Hex("0101 00 0001 0001 02 01") + Hex("FFFFFF000000");
    ASSERT_EQ(longApp0.size(), 2 + 0x16);
    const QByteArray oldExif = TMetaPic::BuildJpgExifSegment(QStringLiteral("old"));
    // A minimal APP1 of another kind. Its declared length 0x23 = 35 covers its 2 length bytes and
    // 33 payload bytes.
    const QByteArray xmpApp1 = Hex("FFE10023") + QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33);
    ASSERT_EQ(xmpApp1.size(), 2 + 0x23);

    struct Case
    {
        const char* Name;
        QByteArray Input, Want;
    };
    const Case cases[] = {
        {"no APP0", soi + body, soi + segment + body},
        {"long APP0", soi + longApp0 + body, soi + longApp0 + segment + body},
        {"old Exif replaced", jpeg.left(20) + oldExif + body, jpeg.left(20) + segment + body},
        {"XMP APP1 kept", jpeg.left(20) + xmpApp1 + body, jpeg.left(20) + segment + xmpApp1 + body},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Commented(c.Input, QStringLiteral("X1")).toHex(), c.Want.toHex()) << c.Name;
        QImage decoded;
        EXPECT_TRUE(decoded.loadFromData(Commented(c.Input, QStringLiteral("X1")), "JPG")) << c.Name;
    }
    // An empty comment still drops an old Exif segment right after the header.
    EXPECT_EQ(Commented(jpeg.left(20) + oldExif + body, QString()), jpeg);
}

// Each input ends before the reader has what it needs, and each must throw EReadError. The APP0
// length 0xFFFF claims far more than the 46 bytes that follow the SOI.
TEST(MetaXMP, TruncatedJpegFailsCleanly)
{
    const QByteArray jpeg = QtJpeg();
    const QByteArray oldExif = TMetaPic::BuildJpgExifSegment(QStringLiteral("old"));
    const QByteArray inputs[] = {
        Hex("FF"),                                 // shorter than a start marker
        Hex("FFD8FF"),                             // shorter than header + 10
        jpeg.left(12),                             // APP0 cut off
        Hex("FFD8FFE0FFFF") + QByteArray(40, 'x'), // APP0 length past the end
        jpeg.left(20) + oldExif.left(60),          // Exif segment cut off
    };
    for (const QByteArray& input : inputs) {
        QBuffer in;
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        TMetaPic pic;
        EXPECT_THROW(pic.LoadFromStream(in), EReadError) << input.toHex().toStdString();
    }
    // A file cut inside its scan data is still split; the bytes are kept as they are.
    EXPECT_EQ(Commented(jpeg.left(jpeg.size() / 2), QStringLiteral("A")),
              jpeg.left(20) + TMetaPic::BuildJpgExifSegment(QStringLiteral("A")) +
                  jpeg.mid(20, jpeg.size() / 2 - 20));
}

// Exactly one chunk is added: an iTXt placed where the first IDAT was, with a correct length and
// CRC. Every other chunk stays byte-identical.
TEST(MetaXMP, PngChunkBeforeFirstIdat)
{
    const QByteArray png = QtPng();
    bool loaded = false;
    const QByteArray out = Commented(png, QStringLiteral("1234-ABC"), &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(out.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // Searching from offset 1 confirms the save wrote the signature only at the start.
    EXPECT_EQ(out.indexOf(QByteArray("\x89PNG", 4), 1), -1); // the signature once

    const QVector<TChunk> before = Chunks(png), after = Chunks(out);
    ASSERT_EQ(after.size(), before.size() + 1);
    int firstIdat = -1;
    for (int i = 0; i < before.size() && firstIdat < 0; ++i)
        if (before[i].Type == "IDAT") firstIdat = i;
    // Must be above 0 because IHDR comes first, so IDAT cannot sit at index 0.
    ASSERT_GT(firstIdat, 0);
    const QByteArray chunk = after[firstIdat].Bytes;
    EXPECT_EQ(after[firstIdat].Type, QByteArray("iTXt"));
    EXPECT_EQ(after[firstIdat + 1].Type, QByteArray("IDAT"));
    // The length field counts only the data, so it is the chunk size minus 12. The CRC is
    // recomputed independently over type and data.
    EXPECT_EQ(BE32(chunk, 0), quint32(chunk.size() - 12));
    EXPECT_EQ(BE32(chunk, chunk.size() - 4), ReferenceCrc(chunk.mid(4, chunk.size() - 8)));
    // The data starts with the XMP keyword, its zero terminator and four zero bytes: uncompressed,
    // with an empty language tag and an empty translated keyword.
    EXPECT_EQ(chunk.mid(8, 22), QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22));
    EXPECT_EQ(XmpComment(XmpPacketOf(chunk)), QLatin1String("1234-ABC"));
    // Every other chunk is byte-identical.
    for (int i = 0, j = 0; i < before.size(); ++i, ++j) {
        // j skips the inserted chunk, so each original chunk is paired with its copy in the
        // output.
        if (j == firstIdat) ++j;
        EXPECT_EQ(after[j].Bytes, before[i].Bytes);
    }
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(out, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(64, 32));
}

// The packet's opening and closing text are fixed byte for byte. In between, the comment must come
// back unchanged through a standard XML parser.
TEST(MetaXMP, XmpPacketIsUtf8AndEscaped)
{
    const QByteArray plain = TMetaPic::BuildXmpPacket(QStringLiteral("abc"));
    EXPECT_TRUE(plain.startsWith("<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                                 "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Horvex XMP 1.15'>\n"
                                 "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n\n"
                                 " <rdf:Description rdf:about=''\n"
                                 "  xmlns:exif='http://ns.adobe.com/exif/1.0/'>\n"));
    EXPECT_TRUE(plain.contains("\n    <rdf:li xml:lang='x-default'>abc</rdf:li>\n"));
    EXPECT_TRUE(plain.endsWith("</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='r'?>"));

    // Markup characters, a closing-tag injection and non-Latin text round-trip only if the packet
    // escapes them and stays well-formed XML.
    const QString comments[] = {QStringLiteral("a<b>&\"c'd"), QStringLiteral("</rdf:li><evil/>"),
                                QString::fromUtf8("Łukasz 日本"), QStringLiteral("Zoë Müller")};
    for (const QString& comment : comments)
        EXPECT_EQ(XmpComment(TMetaPic::BuildXmpPacket(comment)), comment) << comment.toStdString();
    // ë must appear as its UTF-8 bytes C3 AB, not as a character reference or a single Latin-1
    // byte.
    EXPECT_TRUE(TMetaPic::BuildXmpPacket(QStringLiteral("Zoë")).contains("Zo\xC3\xAB"));
    // Characters XML cannot carry at all are left out instead of breaking the packet.
    EXPECT_EQ(XmpComment(TMetaPic::BuildXmpPacket(QStringLiteral("a\x01"
                                                                 "b"))),
              QLatin1String("ab"));
}

// An iTXt with another keyword is left alone, while an existing XMP chunk is rewritten in place,
// so the chunk count stays the same.
TEST(MetaXMP, PngReplacesOnlyAnExistingXmpChunk)
{
    QVector<TChunk> chunks = Chunks(QtPng());
    // The 17 bytes are the 7-letter keyword, its five zero bytes and the 5-byte text.
    const TChunk comment = MakeChunk("iTXt", QByteArray("Comment\0\0\0\0\0hello", 17));
    const TChunk oldXmp = MakeChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + "<old/>");
    chunks.insert(1, comment);
    chunks.insert(2, oldXmp);
    const QByteArray out = Commented(Png(chunks), QStringLiteral("NEW"));
    const QVector<TChunk> after = Chunks(out);
    ASSERT_EQ(after.size(), chunks.size());
    EXPECT_EQ(after[1].Bytes, comment.Bytes);
    EXPECT_EQ(XmpComment(XmpPacketOf(after[2].Bytes)), QLatin1String("NEW"));
    for (int i = 3; i < chunks.size(); ++i)
        EXPECT_EQ(after[i].Bytes, chunks[i].Bytes);

    // A text chunk alone is no reason to skip the XMP chunk: one is added before IDAT.
    QVector<TChunk> withText = Chunks(QtPng());
    withText.insert(1, comment);
    const QVector<TChunk> added = Chunks(Commented(Png(withText), QStringLiteral("N2")));
    ASSERT_EQ(added.size(), withText.size() + 1);
    EXPECT_EQ(added[1].Bytes, comment.Bytes);
}

// Each broken file must report a failed load, and whatever the save then writes stays within 2000
// bytes of the input size.
TEST(MetaXMP, MalformedPngFailsCleanly)
{
    const QVector<TChunk> chunks = Chunks(QtPng());
    QVector<TChunk> noIdat, noIend = chunks, notIhdrFirst = chunks;
    for (const TChunk& chunk : chunks)
        if (chunk.Type != "IDAT") noIdat.append(chunk);
    noIend.removeLast();
    std::swap(notIhdrFirst[0], notIhdrFirst[1]);
    QByteArray badLength = Png(chunks);
    // Points at the IDAT length field, 4 bytes before its type. 0x7FFFFFF0 still fits a signed
    // 32-bit length; 0xFFFFFFF0 is above 2^31 and would be negative if read as signed.
    const qsizetype idat = badLength.indexOf("IDAT") - 4;
    badLength.replace(idat, 4, BE32Bytes(0x7FFFFFF0u));
    QByteArray hugeLength = Png(chunks);
    hugeLength.replace(idat, 4, BE32Bytes(0xFFFFFFF0u));

    struct Case
    {
        const char* Name;
        QByteArray Input;
    };
    const Case cases[] = {
        {"no IDAT", Png(noIdat)},
        {"no IEND", Png(noIend)},
        {"IHDR not first", Png(notIhdrFirst)},
        {"bad chunk length", badLength},
        {"chunk length above 2^31", hugeLength},
        {"signature only", Png({})},
        {"cut inside a chunk", Png(chunks).left(60)},
    };
    for (const Case& c : cases) {
        bool loaded = true;
        const QByteArray out = Commented(c.Input, QStringLiteral("Z"), &loaded);
        EXPECT_FALSE(loaded) << c.Name;
        EXPECT_LE(out.size(), c.Input.size() + 2000) << c.Name;
    }
    // A chunk whose length runs past the data is not kept in part.
    for (const QByteArray& input : {badLength, hugeLength})
        EXPECT_FALSE(Commented(input, QStringLiteral("Z")).contains("IDAT"));
    // Without image data the chunk still goes before IEND, never after it.
    const QVector<TChunk> out = Chunks(Commented(Png(noIdat), QStringLiteral("Z")));
    ASSERT_GE(out.size(), 2);
    EXPECT_EQ(out.last().Type, QByteArray("IEND"));
    // The new chunk sits second to last, directly before IEND.
    EXPECT_EQ(out[out.size() - 2].Type, QByteArray("iTXt"));
}

TEST(MetaXMP, OtherDataAndFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither JPEG nor PNG: no segments, nothing written, and AddCommentAndSave leaves the file.
    const QByteArray bmp = EncodeImage(TwoColourImage(8, 8), "BMP");
    QBuffer in;
    in.setData(bmp);
    in.open(QIODevice::ReadOnly);
    TMetaPic pic;
    EXPECT_TRUE(pic.LoadFromStream(in));
    EXPECT_EQ(pic.SegmentCount(), 0);
    // Saving data that is neither JPEG nor PNG writes no bytes at all.
    EXPECT_TRUE(Commented(bmp, QStringLiteral("A")).isEmpty());

    const QString bmpFile = dir.filePath(QStringLiteral("picture.bmp"));
    writeAll(bmpFile, bmp);
    TMetaPic other;
    // AddCommentAndSave returns false for a BMP and for a missing file, and the BMP stays
    // byte-identical.
    EXPECT_FALSE(other.AddCommentAndSave(bmpFile, QStringLiteral("A"), QString()));
    EXPECT_EQ(readAll(bmpFile), bmp);
    EXPECT_FALSE(
        other.AddCommentAndSave(dir.filePath(QStringLiteral("missing.jpg")), QStringLiteral("A"), QString()));

    // Saved names without an extension take the loaded format's.
    const QString jpgFile = dir.filePath(QStringLiteral("in.jpg"));
    writeAll(jpgFile, QtJpeg());
    TMetaPic named;
    EXPECT_TRUE(
        named.AddCommentAndSave(jpgFile, QStringLiteral("B7"), dir.filePath(QStringLiteral("noext"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("noext.jpg"))));
    ASSERT_TRUE(named.LoadFromFile(jpgFile));
    // A name ending in a dot gets "jpg" appended after the dot. keep.jpeg shows that an existing
    // extension is not replaced.
    named.SaveToFile(dir.filePath(QStringLiteral("dot.")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dot.jpg"))));
    named.SaveToFile(dir.filePath(QStringLiteral("keep.jpeg")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("keep.jpeg"))));
    EXPECT_THROW(named.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.jpg"))), EFileError);
}

#ifdef Q_OS_UNIX
// The limit of 100 applies only inside the braces. Under it, the save must throw EFileError.
// Afterwards the old content is still there and no extra file is left in the folder.
TEST(MetaXMP, ASaveThatCannotBeCompletedLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("picture.jpg"));
    writeAll(name, "old");
    QBuffer in;
    in.setData(QtJpeg());
    in.open(QIODevice::ReadOnly);
    TMetaPic pic;
    ASSERT_TRUE(pic.LoadFromStream(in));
    pic.AddUserComment(QStringLiteral("B7"));
    {
        TFileSizeLimit limit(100);
        EXPECT_THROW(pic.SaveToFile(name), EFileError);
    }
    EXPECT_EQ(readAll(name), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("picture.jpg")});
}
#endif

// a and c both carry the name A. Since c is the last of the four segments and d sits at index 1,
// the expected index 3 means IndexOfSegment returns the later match.
TEST(MetaXMP, SegmentListHelpers)
{
    TMetaPic pic;
    pic.InsertSegment(0, "a", QStringLiteral("A"));
    pic.InsertSegment(-1, "b", QStringLiteral("B"));
    pic.InsertSegment(99, "c", QStringLiteral("A"));
    pic.InsertSegment(1, "d", QStringLiteral("D"));
    ASSERT_EQ(pic.SegmentCount(), 4);
    EXPECT_EQ(pic.Segment(1).fDataStream, QByteArray("d"));
    EXPECT_EQ(pic.IndexOfSegment(QStringLiteral("A")), 3);
    EXPECT_EQ(pic.IndexOfSegment(QStringLiteral("Z")), -1);
    pic.ClearSegments();
    EXPECT_EQ(pic.SegmentCount(), 0);
    // 0xAE426082 is the CRC of the type IEND with no data, the value that closes every PNG file.
    EXPECT_EQ(TMetaPic::Crc32("IEND"), 0xAE426082u);
}

// The comments as standard readers see them: these are the tools the photo service's staff use.
class MetaXMPReaders : public ::testing::TestWithParam<const char*>
{
protected:
    // Writes the file with the test parameter as comment. Before the external readers run, it
    // checks that Qt still decodes the file at its original 64 × 32.
    QString WriteCommented(const QByteArray& AInput, const char* AExt)
    {
        const QString path = FDir.filePath(QStringLiteral("out.") + QLatin1String(AExt));
        writeAll(path, Commented(AInput, QString::fromUtf8(GetParam())));
        QImage decoded;
        EXPECT_TRUE(decoded.load(path));
        EXPECT_EQ(decoded.size(), QSize(64, 32));
        return path;
    }

    // Each test gets its own temporary folder, which is removed along with the fixture.
    QTemporaryDir FDir;
};

TEST_P(MetaXMPReaders, JpegUserComment)
{
    const QString comment = QString::fromUtf8(GetParam());
    const QString path = WriteCommented(QtJpeg(), "jpg");
    // When ToolsRequired() is true, both readers must be present; otherwise one is enough, and
    // each installed one is checked.
    SKIP_UNLESS_TOOLS(ToolsRequired()
                          ? HaveTool(QStringLiteral("exiftool")) && HaveTool(QStringLiteral("exiv2"))
                          : HaveTool(QStringLiteral("exiftool")) || HaveTool(QStringLiteral("exiv2")),
                      "exiftool or exiv2 is not installed");
    if (HaveTool(QStringLiteral("exiftool"))) {
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                          {QStringLiteral("-s3"), QStringLiteral("-UserComment"), path}),
                  comment);
    }
    if (HaveTool(QStringLiteral("exiv2"))) {
        const QString out =
            RunTool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), QStringLiteral("-K"),
                                              QStringLiteral("Exif.Photo.UserComment"), path});
        EXPECT_TRUE(out.startsWith(QLatin1String("Exif.Photo.UserComment"))) << out.toStdString();
        // exiv2 prints the key first and the value last on the line, with other columns between,
        // so only the two ends are compared.
        EXPECT_TRUE(out.endsWith(QLatin1Char(' ') + comment)) << out.toStdString();
    }
}

TEST_P(MetaXMPReaders, PngXmpUserComment)
{
    const QString comment = QString::fromUtf8(GetParam());
    const QString path = WriteCommented(QtPng(), "png");
    SKIP_UNLESS_TOOLS(ToolsRequired()
                          ? HaveTool(QStringLiteral("exiftool")) && HaveTool(QStringLiteral("exiv2"))
                          : HaveTool(QStringLiteral("exiftool")) || HaveTool(QStringLiteral("exiv2")),
                      "exiftool or exiv2 is not installed");
    if (HaveTool(QStringLiteral("exiftool"))) {
        EXPECT_EQ(RunTool(QStringLiteral("exiftool"),
                          {QStringLiteral("-s3"), QStringLiteral("-XMP-exif:UserComment"), path}),
                  comment);
    }
    if (HaveTool(QStringLiteral("exiv2"))) {
        // -px lists all XMP properties, and the comment must end the output.
        const QString out = RunTool(QStringLiteral("exiv2"), {QStringLiteral("-px"), path});
        EXPECT_TRUE(out.contains(QStringLiteral("Xmp.exif.UserComment"))) << out.toStdString();
        EXPECT_TRUE(out.endsWith(QLatin1Char(' ') + comment)) << out.toStdString();
    }
}

// The three comments cover the ASCII code, Latin letters with diacritics under UNICODE, and text
// outside Latin-1 in both UTF-16 Exif and UTF-8 XMP.
INSTANTIATE_TEST_SUITE_P(Comments, MetaXMPReaders,
                         ::testing::Values("1234-ABC", "Zoë Müller", "Łukasz 日本"));
