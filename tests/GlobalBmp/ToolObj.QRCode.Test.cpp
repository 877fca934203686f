/*
 * Tests the QR encoder from the inside out: the bit string type, the segment bit stream built from
 * the input, codeword padding and error correction, tilde escapes, version choice, painting into a
 * rectangle, and round trips at every version and level. The helpers in the anonymous namespace
 * parse a bit stream back into segment headers with their own copy of the count-field widths, so
 * stream tests do not lean on the encoder's tables. streamOf runs takeInput and then
 * buildBitStream for one version. decoded runs buildSymbol, paints with a quiet zone and passes
 * the image to ReadCode, whose result gives the text, validity and error-correction level that the
 * tests compare.
 */
#include "ToolObj.QRCode.h"

#include "CodeReader.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Character-count widths of ISO/IEC 18004 Table 3, typed here independently of the encoder.
int countBits(char AMode, int AVersion)
{
    // Versions fall into three groups, 1-9, 10-26 and 27-40, and the count field widens from one
    // group to the next; for example numeric at version 27 takes group 2, giving 14 bits.
    const int group = AVersion <= 9 ? 0 : AVersion <= 26 ? 1 : 2;
    switch (AMode) {
    case 'N':
        return std::array{10, 12, 14}[group];
    case 'A':
        return std::array{9, 11, 13}[group];
    case 'B':
        return std::array{8, 16, 16}[group];
    default:
        // Any mode letter other than N, A and B lands here, which in practice is 'K' for Kanji.
        return std::array{8, 10, 12}[group];
    }
}

// Reads back the segment structure of a bit stream: "N8 B1", "E26 B3", ... (S: structured append,
// F1 / F2: FNC1 in first / second position).
QString segments(const QString& ABits, int AVersion)
{
    // pos is the single cursor shared by every read: take parses n characters as a
    // most-significant-first binary number and moves past them.
    int pos = 0;
    const auto take = [&](int n) {
        const int v = ABits.mid(pos, n).toInt(nullptr, 2);
        pos += n;
        return v;
    };
    QStringList out;
    // Stops once fewer than four bits are left for a mode indicator; the streams under test carry
    // no terminator, so a 0000 here would hit the unknown-mode branch.
    while (pos + 4 <= ABits.size()) {
        const int mode = take(4);
        if (mode == 0b0011) {
            // Structured append: 4 bits of index, 4 bits of count and 8 bits of parity, skipped as
            // one 16-bit read.
            take(16);
            out << QStringLiteral("S");
        } else if (mode == 0b0111) {
            // Peeks at three bits without moving pos to learn the ECI designator length: a leading
            // 0 means 8 bits, 10 means 16 bits with 14 value bits, 110 means 24 bits with 21 value
            // bits; for example 200 is written as "10" followed by 00000011001000, and the mask
            // 0x3FFF strips the prefix.
            const int lead = ABits.mid(pos, 3).toInt(nullptr, 2);
            const int eci = lead < 4 ? take(8) : lead < 6 ? take(16) & 0x3FFF : take(24) & 0x1FFFFF;
            out << QStringLiteral("E%1").arg(eci);
        } else if (mode == 0b0101) {
            out << QStringLiteral("F1");
        } else if (mode == 0b1001) {
            // FNC1 in second position is followed by an 8-bit application indicator, which is
            // skipped.
            take(8);
            out << QStringLiteral("F2");
        } else {
            // Mode indicators 0001, 0010, 0100 and 1000 stand for numeric, alphanumeric, byte and
            // Kanji.
            const char m = mode == 1 ? 'N' : mode == 2 ? 'A' : mode == 4 ? 'B' : mode == 8 ? 'K' : '?';
            // An unknown mode ends the parse and leaves a visible " ?" so a comparison with the
            // expected segment list fails instead of looping on garbage.
            if (m == '?') return out.join(' ') + QStringLiteral(" ?");
            const int n = take(countBits(m, AVersion));
            // Numeric packs three digits into 10 bits with 7 or 4 bits for a trailing pair or
            // single; for 8 digits that is 10 * 2 + 7 = 27. Alphanumeric packs pairs into 11 bits
            // plus 6 for an odd one, byte uses 8 bits and Kanji 13 bits per character.
            const int dataBits = m == 'N'   ? 10 * (n / 3) + (n % 3 == 2   ? 7
                                                              : n % 3 == 1 ? 4
                                                                           : 0)
                                 : m == 'A' ? 11 * (n / 2) + 6 * (n % 2)
                                 : m == 'B' ? 8 * n
                                            : 13 * n;
            take(dataBits);
            out << QStringLiteral("%1%2").arg(QLatin1Char(m)).arg(n);
        }
    }
    return out.join(' ');
}

// The version decides only the count-field widths of the stream, so the same text can be compared
// at different versions.
QString streamOf(TQRCode& AQr, int AVersion = 1)
{
    return AQr.buildBitStream(AQr.takeInput(), AVersion).toString();
}

QString streamOf(const QString& AText, int AVersion = 1)
{
    TQRCode qr;
    qr.Fcode = AText;
    return streamOf(qr, AVersion);
}

// Prints each codeword as two uppercase hex digits separated by spaces, matching the layout of the
// expected strings.
QString hex(const TQRVector& ACodewords)
{
    QStringList parts;
    for (int c : ACodewords)
        parts << QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(' ');
}

// Renders the symbol on white with a quiet zone of four modules and reads it back.
DecodedCode decoded(TQRCode& AQr, int AModulePixels = 3)
{
    // A build that fails gives a default DecodedCode, so the caller's checks on text and validity
    // fail rather than reading an empty image.
    if (AQr.buildSymbol() != TQRBuildResult::Built) return {};
    const int side = AQr.bitmap()->getMaxX();
    // The image is side + 8 modules wide so four light modules surround the symbol on each side;
    // version 1 at three pixels per module gives (21 + 8) * 3 = 87 pixels.
    QImage image((side + 8) * AModulePixels, (side + 8) * AModulePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(AQr.PaintBarcode(painter, QRectF(4 * AModulePixels, 4 * AModulePixels, side * AModulePixels,
                                               side * AModulePixels)),
              TQRBuildResult::Built);
    // The painter must be ended before the image is read, or drawing may not yet be flushed into
    // it.
    painter.end();
    return ReadCode(image, QStringLiteral("QRCode"));
}

// The mask number the symbol's format information names.
int maskOf(const TQRBitMap& ABitmap)
{
    // Collects the 15 format bits from the modules beside the top-left finder, jumping over index
    // 6, where the timing pattern runs.
    int word = 0;
    for (int i = 0; i < 6; ++i)
        word |= (ABitmap.isBlack(8, i) ? 1 : 0) << i;
    word |= (ABitmap.isBlack(8, 7) ? 1 : 0) << 6;
    word |= (ABitmap.isBlack(8, 8) ? 1 : 0) << 7;
    word |= (ABitmap.isBlack(7, 8) ? 1 : 0) << 8;
    for (int i = 9; i < 15; ++i)
        word |= (ABitmap.isBlack(14 - i, 8) ? 1 : 0) << i;
    // Xor with 0x5412 removes the format mask, and bits 10 to 12 then hold the mask number; a word
    // of 0x5412 itself gives mask 0.
    return ((word ^ 0x5412) >> 10) & 7;
}

QString levelName(TQRCodeECLevel ALevel)
{
    // The enum's numeric value indexes "LMQH", so 0 gives L and 3 gives H, the letters ReadCode
    // reports.
    return QString(QLatin1Char("LMQH"[static_cast<int>(ALevel)]));
}

} // namespace

TEST(BitString, AppendsAndRemovesBits)
{
    TBitString bits;
    // addBits appends most significant bit first, so 0b101 with 3 bits reads "101".
    bits.addBits(0b101, 3);
    bits.addBits(0x1F0, 4); // only the low four bits
    EXPECT_EQ(bits.toString(), QStringLiteral("1010000"));
    TBitString tail;
    tail.addBits(0b11, 2);
    bits.concatenate(tail);
    EXPECT_EQ(bits.getLength(), 9);
    // FILO takes from the end: 101000011 loses its last three bits 011, and the next plain read
    // takes 1010 from the front.
    EXPECT_EQ(bits.getAndRemoveBitsFILO(3), 0b011u);
    EXPECT_EQ(bits.getAndRemoveBits(4), 0b1010u);
    EXPECT_EQ(bits.getAndRemoveBits(4), 0b0011u); // two bits left, the missing ones read as 1
    EXPECT_EQ(bits.getLength(), 0);
    // 0x5412 is the same constant maskOf uses to unmask the format word.
    EXPECT_EQ(TBitString::convertStringToInt(QStringLiteral("101010000010010")), 0x5412u);
}

TEST(QRCode, NumericExampleAtLevelL)
{
    TQRCode qr;
    qr.Fcode = QStringLiteral("12345678");
    // Mode 0001, count 8 in 10 bits, then 123, 456 as 10-bit groups and the pair 78 as a 7-bit
    // group.
    EXPECT_EQ(streamOf(qr), QStringLiteral("0001"
                                           "0000001000"
                                           "0001111011"
                                           "0111001000"
                                           "1001110"));
    ASSERT_EQ(qr.buildSymbol(), TQRBuildResult::Built);
    EXPECT_EQ(qr.selectedVersion(), 1);
    const DecodedCode read = decoded(qr);
    EXPECT_EQ(read.Text, qr.Fcode);
    EXPECT_EQ(read.EcLevel, QStringLiteral("L"));
}

TEST(QRCode, StandardExampleAtVersion1M)
{
    TQRCode qr;
    qr.Fcode = QStringLiteral("01234567");
    TBitString bits = qr.buildBitStream(qr.takeInput(), 1);
    // Version 1-M has 16 data and 10 error-correction codewords: the six data bytes are followed
    // by alternating EC and 11 pad bytes, and the last ten are the Reed-Solomon check bytes.
    EXPECT_EQ(hex(TQRCode::addErrorCorrection(bits, 1, TQRCodeECLevel::LEVEL_M)),
              QStringLiteral("10 20 0C 56 61 80 EC 11 EC 11 EC 11 EC 11 EC 11 "
                             "A5 24 D4 C1 ED 36 C7 87 2C 55"));
}

TEST(QRCode, TerminatorAndPadding)
{
    TBitString empty;
    // Version 1-L holds 19 data codewords plus 7 for error correction, 26 in total.
    const TQRVector codewords = TQRCode::addErrorCorrection(empty, 1, TQRCodeECLevel::LEVEL_L);
    ASSERT_EQ(codewords.size(), 26u);
    // An empty stream still gets a four-bit terminator, filled to the byte 00, and then
    // alternating pad bytes.
    EXPECT_EQ(hex(TQRVector(codewords.begin(), codewords.begin() + 19)),
              QStringLiteral("00 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11 EC 11"));
    // A stream that fills the capacity but for two bits gets a terminator of two bits only.
    TBitString nearlyFull;
    // 70 one-bits against the 72 bits of 1-H's nine data codewords: the terminator shrinks to the
    // two bits left, so the last byte reads 111111 00, which is FC.
    nearlyFull.addBits(0xFFFFFFFF, 32);
    nearlyFull.addBits(0xFFFFFFFF, 32);
    nearlyFull.addBits(0x3F, 6);
    const TQRVector c2 = TQRCode::addErrorCorrection(nearlyFull, 1, TQRCodeECLevel::LEVEL_H);
    EXPECT_EQ(hex(TQRVector(c2.begin(), c2.begin() + 9)), QStringLiteral("FF FF FF FF FF FF FF FF FC"));
    // One bit more than the capacity: nothing is cut off, nothing is built.
    TBitString tooLong;
    // 9 * 8 + 1 = 73 bits, one more than 1-H holds, so the result must be empty.
    for (int i = 0; i < 9; ++i)
        tooLong.addBits(0xAB, 8);
    tooLong.addBits(1, 1);
    EXPECT_TRUE(TQRCode::addErrorCorrection(tooLong, 1, TQRCodeECLevel::LEVEL_H).empty());
}

TEST(QRCode, AutomaticSegmentation)
{
    struct Case
    {
        QString Text;
        int Version;
        QString Want;
    };
    // Each case sits at a boundary where switching modes costs as much as it saves, and ties keep
    // fewer segments. For "1234a" at version 1, N4 B1 takes 28 + 20 = 48 bits against 52 for B5;
    // at version 27 the wider count fields make both 60, so B5 wins. "123a" ties the same way at
    // 44 bits.
    const Case cases[] = {
        {QStringLiteral("12345678"), 1, QStringLiteral("N8")},
        {QStringLiteral("abc"), 1, QStringLiteral("B3")},
        {QStringLiteral("1a"), 1, QStringLiteral("B2")},
        {QStringLiteral("A1"), 1, QStringLiteral("B2")},
        {QStringLiteral("ABCDE"), 1, QStringLiteral("A5")},
        {QStringLiteral("ABCDEFa"), 1, QStringLiteral("A6 B1")},
        {QStringLiteral("123a"), 1, QStringLiteral("B4")},
        {QStringLiteral("1234a"), 1, QStringLiteral("N4 B1")},
        {QStringLiteral("1234a"), 27, QStringLiteral("B5")},
        {QStringLiteral("12345A"), 1, QStringLiteral("A6")},
        {QStringLiteral("123456A"), 1, QStringLiteral("N6 A1")},
        {QStringLiteral("a123456"), 1, QStringLiteral("B1 N6")},
        {QStringLiteral("a12345"), 1, QStringLiteral("B6")},
        {QStringLiteral("a1234567"), 9, QStringLiteral("B8")},
        {QStringLiteral("aABCDEFGHIJK"), 1, QStringLiteral("B1 A11")},
        {QStringLiteral("aABCDEFGHIJ"), 1, QStringLiteral("B11")},
        {QStringLiteral("ABCDEF1234567890123"), 1, QStringLiteral("A6 N13")},
        {QStringLiteral("ABCDEF123456789012"), 1, QStringLiteral("A18")},
        {QStringLiteral("123#"), 1, QStringLiteral("B4")},
        {QStringLiteral("HTTPS://X.COM/ID?123456"), 1, QStringLiteral("A16 B1 N6")},
        {QString(), 1, QString()},
    };
    // Each text is encoded at its version and parsed back with the same version's count-field
    // widths.
    for (const auto& c : cases)
        EXPECT_EQ(segments(streamOf(c.Text, c.Version), c.Version), c.Want) << c.Text.toStdString();
}

TEST(QRCode, FixedModesAndHeaders)
{
    TQRCode qr;
    qr.Fencoding = TQRCodeEncoding::ENC_NUMERIC;
    qr.Fcode = QStringLiteral("12A3");
    // The count of 2 shows that writing in fixed numeric mode stops at 'A': only "12" is written,
    // as one 7-bit group, and the trailing 3 is not.
    EXPECT_EQ(streamOf(qr), QStringLiteral("0001"
                                           "0000000010"
                                           "0001100"));
    qr.Fencoding = TQRCodeEncoding::ENC_ALPHA;
    qr.Fcode = QStringLiteral("AB c");
    // Likewise only "AB " reaches the stream: the space is alphanumeric, the 'c' ends the segment.
    EXPECT_EQ(segments(streamOf(qr), 1), QStringLiteral("A3"));
    qr.Fencoding = TQRCodeEncoding::ENC_BYTE;
    qr.SetCodeBinary({0x141, 0x42});
    // Fixed byte mode keeps the low 8 bits of each value, so 0x141 is written as 0x41.
    EXPECT_EQ(streamOf(qr), QStringLiteral("0100"
                                           "00000010"
                                           "01000001"
                                           "01000010"));

    TQRCode headers;
    headers.Fcode = QStringLiteral("AB");
    headers.FstructuredAppend = true;
    headers.FstructuredAppendIndex = 2;
    headers.FstructuredAppendCounter = 3;
    // Index 2 and counter 3 are written one lower, as 0001 and 0010, and the parity byte is 'A'
    // xor 'B' = 3.
    EXPECT_TRUE(streamOf(headers).startsWith(QStringLiteral("0011"
                                                            "0001"
                                                            "0010"
                                                            "00000011"))); // A xor B
    headers.FstructuredAppend = false;
    struct Case
    {
        int Eci;
        TQRCodeFNC1Mode Fnc1;
        QString Prefix;
    };
    // Eci -1 writes no ECI header. The three ECI values cover the 8-, 16- and 24-bit designators,
    // FNC1 second carries the indicator 37 as 00100101, and with both set the ECI header comes
    // before the FNC1 one; 0010 after them is the alphanumeric mode of "AB".
    const Case cases[] = {
        {3, TQRCodeFNC1Mode::NO,
         QStringLiteral("0111"
                        "00000011")},
        {200, TQRCodeFNC1Mode::NO,
         QStringLiteral("0111"
                        "10"
                        "00000011001000")},
        {20000, TQRCodeFNC1Mode::NO,
         QStringLiteral("0111"
                        "110"
                        "000000100111000100000")},
        {-1, TQRCodeFNC1Mode::FIRST,
         QStringLiteral("0101"
                        "0010")},
        {-1, TQRCodeFNC1Mode::SECOND,
         QStringLiteral("1001"
                        "00100101"
                        "0010")},
        {3, TQRCodeFNC1Mode::SECOND,
         QStringLiteral("0111"
                        "00000011"
                        "1001"
                        "00100101"
                        "0010")},
    };
    headers.FapplicationIndicator = 37;
    for (const auto& c : cases) {
        headers.Feci = c.Eci;
        headers.Ffnc1Mode = c.Fnc1;
        EXPECT_TRUE(streamOf(headers).startsWith(c.Prefix))
            << c.Eci << " " << streamOf(headers).toStdString();
    }
}

TEST(QRCode, TildeEscapes)
{
    struct Case
    {
        QString In;
        QString Out;
        TQRVector Control;
    };
    // The control vector has one entry per output character: -1 for a plain one, or the ECI number
    // for the position an ~e escape leaves. Escapes that are cut short or hold a non-digit stay as
    // literal text with the tilde dropped.
    const Case cases[] = {
        {QStringLiteral("a~~b"), QStringLiteral("a~b"), {-1, -1, -1}},
        {QStringLiteral("~d065BC"), QStringLiteral("ABC"), {-1, -1, -1}},
        {QStringLiteral("~D300"), QStringLiteral("\u00FF"), {-1}},
        {QStringLiteral("~d06"), QStringLiteral("d06"), {-1, -1, -1}},
        {QStringLiteral("x~"), QStringLiteral("x"), {-1}},
        {QStringLiteral("~q"), QStringLiteral("q"), {-1}},
        {QStringLiteral("~e000026Z"), QStringLiteral("0Z"), {26, -1}},
        {QStringLiteral("~e000026"), QStringLiteral("e000026"), {-1, -1, -1, -1, -1, -1, -1}},
        {QStringLiteral("~E12345x9"), QStringLiteral("E12345x9"), TQRVector(8, -1)},
    };
    for (const auto& c : cases) {
        TQRVector control;
        EXPECT_EQ(TQRCode::processTilde(c.In, &control), c.Out) << c.In.toStdString();
        EXPECT_EQ(control, c.Control) << c.In.toStdString();
    }
    // Painting twice escapes the text once: the caller's text stays as it was.
    TQRCode qr;
    qr.FprocessTilde = true;
    qr.Fcode = QStringLiteral("~~d065");
    EXPECT_EQ(decoded(qr).Text, QStringLiteral("~d065"));
    EXPECT_EQ(decoded(qr).Text, QStringLiteral("~d065"));
    EXPECT_EQ(qr.Fcode, QStringLiteral("~~d065"));
}

TEST(QRCode, TextBeyondLatin1IsUtf8UnderEci26)
{
    // The Euro sign needs UTF-8, so an ECI 26 header (0111, 00011010) precedes a byte segment of
    // its three bytes E2 82 AC.
    EXPECT_EQ(streamOf(QStringLiteral("€")), QStringLiteral("0111"
                                                            "00011010"
                                                            "0100"
                                                            "00000011"
                                                            "11100010"
                                                            "10000010"
                                                            "10101100"));
    // Within Latin-1 the bits stay those of the raw characters, without an ECI.
    EXPECT_EQ(streamOf(QStringLiteral("Grüße")), QStringLiteral("0100"
                                                                "00000101"
                                                                "01000111"
                                                                "01110010"
                                                                "11111100"
                                                                "11011111"
                                                                "01100101"));
    // U+8A9E and U+9000 lie in the Kanji value ranges but are no Shift JIS: never Kanji mode.
    EXPECT_EQ(segments(streamOf(QStringLiteral("語退")), 1), QStringLiteral("E26 B6"));
    // Digits after the UTF-8 bytes may still go numeric.
    EXPECT_EQ(segments(streamOf(QStringLiteral("Ж1234567")), 1), QStringLiteral("E26 B2 N7"));

    // Each text is read back at all four levels, and the level ReadCode reports must match the
    // requested one.
    const QString texts[] = {QStringLiteral("€"),
                             QStringLiteral("Łukasz"),
                             QStringLiteral("Привет, мир"),
                             QStringLiteral("😀 emoji"),
                             QStringLiteral("日本語"),
                             QStringLiteral("Ärger € 12345 ok"),
                             QStringLiteral("Grüße aus Köln"),
                             QStringLiteral("HELLO WORLD"),
                             QStringLiteral("https://example.com/id?no=123456789")};
    for (const QString& text : texts) {
        for (int level = 0; level < 4; ++level) {
            TQRCode qr;
            qr.Fcode = text;
            qr.FcorrectionLevel = static_cast<TQRCodeECLevel>(level);
            const DecodedCode read = decoded(qr);
            EXPECT_TRUE(read.Valid) << text.toStdString();
            EXPECT_EQ(read.Text, text);
            EXPECT_EQ(read.EcLevel, levelName(qr.FcorrectionLevel));
        }
    }
}

TEST(QRCode, KanjiModeForBinaryShiftJisValues)
{
    TQRCode qr;
    qr.SetCodeBinary({0x93FA, 0x967B}); // "日本" in Shift JIS
    EXPECT_EQ(segments(streamOf(qr), 1), QStringLiteral("K2"));
    EXPECT_EQ(decoded(qr).Text, QStringLiteral("日本"));
    // Values no mode holds are written as bytes (their low 8 bits) instead of stalling.
    qr.SetCodeBinary({0x12341, -1, 0x9FFD, 'A'});
    // The four values become one byte segment of four, not a mix with an alphanumeric 'A'.
    EXPECT_EQ(segments(streamOf(qr), 1), QStringLiteral("B4"));
}

TEST(QRCode, PreferredVersionIsClampedAndFixedVersionsAreKept)
{
    struct Case
    {
        int Preferred;
        bool Auto;
        int Want;
    };
    // With auto configuration the preferred version acts as a floor clamped to 1..39, so the short
    // text still lands in version 12; with it off the version is taken as given, clamped the same
    // way.
    const Case cases[] = {{0, true, 1},     {-5, true, 1}, {40, true, 39},
                          {100, false, 39}, {3, false, 3}, {12, true, 12}};
    for (const auto& c : cases) {
        TQRCode qr;
        qr.Fcode = QStringLiteral("VEMITRA");
        qr.FpreferredVersion = c.Preferred;
        qr.FautoConfigurate = c.Auto;
        // Two pixels per module keep images of the larger versions small.
        const DecodedCode read = decoded(qr, 2);
        EXPECT_EQ(qr.selectedVersion(), c.Want) << c.Preferred;
        EXPECT_EQ(read.Text, qr.Fcode) << c.Preferred;
    }
}

TEST(QRCode, ContentTooLargeIsReportedAndNotPainted)
{
    TQRCode qr;
    qr.FbackColor = 0xFFFF0000;
    qr.Fcode = QStringLiteral("SMALL");
    ASSERT_EQ(qr.buildSymbol(), TQRBuildResult::Built);
    ASSERT_EQ(qr.selectedVersion(), 1);
    // Kept to show that a failed paint leaves the earlier bitmap in place.
    const TQRBitMap* previous = qr.bitmap();

    qr.Fcode = QString(7090, QLatin1Char('7')); // one digit more than version 40-L holds
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_EQ(qr.PaintBarcode(painter, QRectF(0, 0, 100, 100)), TQRBuildResult::TooLarge);
    painter.end();
    // The too-large paint changes neither the selected version nor the bitmap: both still belong
    // to "SMALL".
    EXPECT_EQ(qr.selectedVersion(), 1);
    EXPECT_EQ(qr.bitmap(), previous);
    // Every third pixel is checked to be the red background, so no part of the old symbol was
    // drawn.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(image.pixel(x, y), 0xFFFF0000u) << "only the background, not the previous symbol";

    // The largest numeric content of version 39-L still fits; one digit more does not.
    qr.Fcode = QString(6743, QLatin1Char('7'));
    EXPECT_EQ(qr.buildSymbol(), TQRBuildResult::Built);
    EXPECT_EQ(qr.selectedVersion(), 39);
    qr.Fcode.append(QLatin1Char('7'));
    EXPECT_EQ(qr.buildSymbol(), TQRBuildResult::TooLarge);

    // A fixed version that is too small reports the same instead of an empty symbol.
    TQRCode fixed;
    fixed.FautoConfigurate = false;
    fixed.Fcode = QStringLiteral("this text is longer than version one holds");
    EXPECT_EQ(fixed.buildSymbol(), TQRBuildResult::TooLarge);
    // With no earlier build to fall back on, a failed build leaves version -1 and no bitmap.
    EXPECT_EQ(fixed.selectedVersion(), -1);
    EXPECT_EQ(fixed.bitmap(), nullptr);
}

TEST(QRCode, PaintsIntoTheLargestCentredSquare)
{
    TQRCode qr;
    qr.Fcode = QStringLiteral("1");
    qr.FbackColor = 0xFFFF0000;
    QImage image(210, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ASSERT_EQ(qr.PaintBarcode(painter, QRectF(0, 0, 210, 100)), TQRBuildResult::Built);
    painter.end();
    // The 210 by 100 area yields a centred 100-pixel square starting at x = 55, and version 1 has
    // 21 modules, so each is 100 / 21 pixels wide with no quiet zone.
    EXPECT_FLOAT_EQ(qr.moduleWidth(), 100.0f / 21.0f);
    // Pixels 54 and 155 lie just outside the square and must stay transparent.
    EXPECT_EQ(image.pixel(54, 50), 0u);
    EXPECT_EQ(image.pixel(155, 50), 0u);
    // Maps a module's coordinates to the pixel at its centre inside the square.
    const auto moduleCentre = [&](int x, int y) {
        return image.pixel(static_cast<int>(55 + (x + 0.5) * qr.moduleWidth()),
                           static_cast<int>((y + 0.5) * qr.moduleWidth()));
    };
    EXPECT_EQ(moduleCentre(0, 0), 0xFF000000u); // finder
    EXPECT_EQ(moduleCentre(1, 1), 0xFFFF0000u); // its light ring shows the background
    EXPECT_EQ(moduleCentre(20, 20), qr.bitmap()->isBlack(20, 20) ? 0xFF000000u : 0xFFFF0000u);
    // An empty rectangle paints nothing and divides by nothing.
    QPainter again(&image);
    EXPECT_EQ(qr.PaintBarcode(again, QRectF(10, 10, 0, 50)), TQRBuildResult::Built);
    // A width of zero leaves the module width at 0 rather than dividing by the module count.
    EXPECT_EQ(qr.moduleWidth(), 0.0f);
}

TEST(QRCode, TransparentBackgroundOnlyAddsDarkModules)
{
    TQRCode qr;
    qr.Fcode = QStringLiteral("TRANSPARENT");
    // A fully transparent background paints nothing for light modules, leaving the image's own
    // blue.
    qr.FbackColor = 0;
    qr.FbarColor = 0xFF102030;
    QImage image(84, 84, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    ASSERT_EQ(qr.PaintBarcode(painter, QRectF(0, 0, 84, 84)), TQRBuildResult::Built);
    painter.end();
    const TQRBitMap& bitmap = *qr.bitmap();
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(image.pixel(x * 4 + 2, y * 4 + 2), bitmap.isBlack(x, y) ? 0xFF102030u : 0xFF0000FFu);
}

TEST(QRCode, FractionalModulesLeaveNoSeams)
{
    TQRCode qr;
    qr.Fcode = QStringLiteral("SEAMS");
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0.37, 0.37, 100.3, 100.3);
    ASSERT_EQ(qr.PaintBarcode(painter, area), TQRBuildResult::Built);
    painter.end();
    const double w = qr.moduleWidth();
    // Requires a fractional part above 0.1 (100.3 / 21 is about 4.78), so module borders fall
    // inside pixels where antialiased edges could leave a partly covered pixel.
    ASSERT_GT(w - static_cast<int>(w), 0.1);
    // The finder's outer row and column are seven dark modules in a line: every pixel fully
    // inside them is fully dark, also at the module borders.
    const int inner = static_cast<int>(w / 2) + 1;
    // Runs from pixel 2 to just short of seven modules; any seam would show as a value other than
    // opaque black.
    for (int i = 2; i < static_cast<int>(7 * w) - 1; ++i) {
        ASSERT_EQ(image.pixel(i, inner), 0xFF000000u) << "row pixel " << i;
        ASSERT_EQ(image.pixel(inner, i), 0xFF000000u) << "column pixel " << i;
    }
}

// Every level, every version 1-39 and the four kinds of text, read back by an independent decoder.
class QRRoundTrip : public ::testing::TestWithParam<TQRCodeECLevel>
{
};

TEST_P(QRRoundTrip, EveryVersionDecodes)
{
    const TQRCodeECLevel level = GetParam();
    // Collected over every version and kind of one level; each of the eight masks must appear at
    // least once.
    std::set<int> masks; // each mask must have been read back at least once
    struct Kind
    {
        const char* Name;
        QString Cycle;
    };
    const Kind kinds[] = {
        {"numeric", QStringLiteral("31415926535897932384626433832795")},
        {"alphanumeric", QStringLiteral("VEMITRA ID CARD $%*+-./:QRX")},
        {"byte", QStringLiteral("the quick brown fox, jumps over the lazy dog; ")},
        {"utf8", QStringLiteral("Привет мир € 😀 Łódź ")},
    };
    for (const Kind& kind : kinds) {
        const QString name = QString::fromLatin1(kind.Name);
        // Bits of the single segment each kind gives, from the standard's rules.
        const auto bits = [&](const QString& AText, int AVersion) {
            if (name == QStringLiteral("numeric")) {
                const int n = static_cast<int>(AText.size());
                return 4 + countBits('N', AVersion) + 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0);
            }
            if (name == QStringLiteral("alphanumeric")) {
                const int n = static_cast<int>(AText.size());
                return 4 + countBits('A', AVersion) + 11 * (n / 2) + 6 * (n % 2);
            }
            if (name == QStringLiteral("byte"))
                return 4 + countBits('B', AVersion) + 8 * static_cast<int>(AText.size());
            return 12 + 4 + countBits('B', AVersion) + 8 * static_cast<int>(AText.toUtf8().size());
        };
        const auto fits = [&](const QString& AText, int AVersion) {
            // Rounds bits up to whole codewords and compares with the data capacity; the
            // terminator is left out because it may be cut short.
            return (bits(AText, AVersion) + 7) / 8 <= TQRTables::dataCodewords(AVersion, level);
        };
        const QVector<uint> cycle = kind.Cycle.toUcs4();
        // next counts the characters taken from the cycle, so the text continues the cycle across
        // versions instead of restarting it.
        int next = 0;
        const auto grown = [&](const QString& AText) -> QString {
            const char32_t c = cycle[next % cycle.size()];
            return AText + QString::fromUcs4(&c, 1);
        };
        QString text;
        for (int version = 1; version <= TQRTables::MaxSymbolVersion; ++version) {
            // Version 1 is filled to the brim; every later version gets one character more than
            // the version before it holds.
            if (version == 1) {
                while (fits(grown(text), 1)) {
                    text = grown(text);
                    ++next;
                }
            } else {
                // Growing until the text no longer fits the previous version forces the encoder to
                // pick exactly this version, checked by the assertion below.
                while (fits(text, version - 1)) {
                    text = grown(text);
                    ++next;
                }
            }
            TQRCode qr;
            qr.Fcode = text;
            qr.FcorrectionLevel = level;
            const DecodedCode read = decoded(qr, 2);
            const std::string where = std::string(kind.Name) + " version " + std::to_string(version) +
                                      " level " + levelName(level).toStdString() + " length " +
                                      std::to_string(text.size());
            ASSERT_EQ(qr.selectedVersion(), version) << where;
            ASSERT_TRUE(read.Valid) << where;
            EXPECT_EQ(read.Text, text) << where;
            EXPECT_EQ(read.EcLevel, levelName(level)) << where;
            // maskOf reads the mask the encoder wrote into the format information.
            masks.insert(maskOf(*qr.bitmap()));
        }
    }
    EXPECT_EQ(masks.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Levels, QRRoundTrip,
                         ::testing::Values(TQRCodeECLevel::LEVEL_L, TQRCodeECLevel::LEVEL_M,
                                           TQRCodeECLevel::LEVEL_Q, TQRCodeECLevel::LEVEL_H),
                         [](const auto& info) { return levelName(info.param).toStdString(); });

TEST(QRCode, RandomInputAlwaysEnds)
{
    // A watchdog for the segmentation: arbitrary UTF-16 text (lone surrogates included) and
    // arbitrary binary values must each end in a symbol or in a too-large report.
    std::mt19937 random(20240611);
    const QString alphabet = QStringLiteral("0123456789ABCXYZ $%*+-./:abcxyz#&~\u00E4\u00FF\u20AC\u8A9E") +
                             QString::fromUcs4(U"\U0001F600", 1);
    for (int iteration = 0; iteration < 300; ++iteration) {
        const int length = std::uniform_int_distribution<int>(0, 500)(random);
        TQRCode qr;
        qr.FcorrectionLevel = static_cast<TQRCodeECLevel>(iteration % 4);
        qr.FprocessTilde = iteration % 5 == 0;
        // Iterations cycle through binary values, random UTF-16 code units and characters from the
        // alphabet; the right shift by 0 to 12 bits makes small binary values common, and values
        // down to -2 include negatives.
        if (iteration % 3 == 2) {
            TQRIntegerArray values;
            for (int i = 0; i < length; ++i)
                values.push_back(std::uniform_int_distribution<int>(-2, 0x10FFFF)(random) >>
                                 std::uniform_int_distribution<int>(0, 12)(random));
            qr.SetCodeBinary(values);
        } else {
            QString text;
            for (int i = 0; i < length; ++i)
                text.append(
                    iteration % 3 == 0
                        ? QChar(static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random)))
                        : alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)]);
            qr.Fcode = text;
        }
        // Either result is accepted, but a build must give a bitmap of version 1 to 39 and a
        // failure must leave no bitmap.
        const TQRBuildResult result = qr.buildSymbol();
        if (result == TQRBuildResult::Built) {
            ASSERT_NE(qr.bitmap(), nullptr);
            EXPECT_GE(qr.selectedVersion(), 1);
            EXPECT_LE(qr.selectedVersion(), 39);
        } else {
            EXPECT_EQ(result, TQRBuildResult::TooLarge);
            EXPECT_EQ(qr.bitmap(), nullptr);
        }
    }
}
