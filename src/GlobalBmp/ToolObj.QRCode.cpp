/*
 * Turns the configured text, or the values from SetCodeBinary, into a QR symbol and paints it.
 * takeInput resolves tilde escapes and chooses Latin-1 values or UTF-8 bytes. buildBitStream
 * writes the structured-append, ECI and FNC1 headers, then the data segments, with encodeAuto
 * splitting the values into runs of one mode. buildSymbol picks the version, and
 * addErrorCorrection pads the stream, splits it into blocks, adds Reed-Solomon codewords and
 * interleaves them. TQRBitMap places and masks the result, and PaintBarcode fills the dark
 * modules. TBitString holds bits as '0' and '1' characters with a read head FHead.
 */
#include "ToolObj.QRCode.h"

#include "Sys.RectFit.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

// The ECI designator that takeInput writes when the text is turned into UTF-8 bytes.
constexpr int kUtf8Eci = 26;

bool isNumeric(int v)
{
    return v >= '0' && v <= '9';
}
bool isAlphanumeric(int v)
{
    return TQRTables::alphanumericValue(v) >= 0;
}
bool isKanji(int v)
{
    // The two double-byte ranges of the Kanji mode. takeInput only produces values 0-255, so such
    // values come only from SetCodeBinary.
    return (v >= 0x8140 && v <= 0x9FFC) || (v >= 0xE040 && v <= 0xEBBF);
}
bool isExclusiveAlphanumeric(int v)
{
    return isAlphanumeric(v) && !isNumeric(v);
}
// Everything the byte writer has to take: 0-255 outside the alphanumeric set, and any other value
// that no other mode holds (only possible through SetCodeBinary), so that segmentation always
// advances.
bool isExclusiveByte(int v)
{
    return !isAlphanumeric(v) && !isKanji(v);
}

// Undecided is the starting state and is re-entered after every Kanji value.
enum class TSegmentMode : uint8_t { Undecided, Alphanumeric, Byte, Numeric, Kanji };

// Look-ahead windows, indexed by version group (1-8, 9-26, 27-40).
constexpr std::array<int, 3> kNumericBeforeByte = {4, 4, 5};
// The entries are picked by t in encodeAuto. For version 10, t is 1, so a numeric run needs 7
// values before it turns into an alphanumeric one.
constexpr std::array<int, 3> kNumericBeforeAlphanumeric = {6, 7, 8};
constexpr std::array<int, 3> kAlphanumericBeforeByte = {6, 7, 8};
constexpr std::array<int, 3> kAlphanumericToNumeric = {13, 15, 17};
constexpr std::array<int, 3> kByteToNumeric = {6, 8, 9};
constexpr std::array<int, 3> kByteToAlphanumeric = {11, 15, 16};

// Outcome of a look-ahead: all values in the class (Full), the input ended first (End), or the
// first value outside the class.
struct TRun
{
    // FValue is meaningful only for Value.
    enum Kind : uint8_t { Full, End, Value } FKind;
    int FValue;
    bool isValue() const { return FKind == Value; }
};

// Example: window 4 over "12A" with isNumeric stops at k = 2 and gives Value 'A'. Over "123" with
// nothing after it, it gives End at k = 3. Over "1234" it gives Full.
template <typename TClass>
TRun run(const TQRIntegerArray& AValues, size_t AStart, int AWindow, TClass AInClass)
{
    for (int k = 0; k < AWindow; ++k) {
        const size_t p = AStart + static_cast<size_t>(k);
        if (p >= AValues.size()) return {TRun::End, 0};
        if (!AInClass(AValues[p])) return {TRun::Value, AValues[p]};
    }
    return {TRun::Full, 0};
}

// Reads ACount characters from AIndex as a decimal number, or returns -1 at the first non-digit.
// Callers check the bounds first. Example: "065" gives 65.
int digitAt(const QString& AText, int AIndex, int ACount)
{
    int value = 0;
    for (int i = AIndex; i < AIndex + ACount; ++i) {
        const QChar c = AText[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Mode indicator and character count of a segment.
void writeSegmentHeader(TBitString& ABits, int AIndicator, TQRCodeEncoding AMode, int ACount, int AVersion)
{
    // A 4-bit mode indicator, then the count in the width that the table gives for this mode and
    // version.
    ABits.addBits(static_cast<quint32>(AIndicator), 4);
    ABits.addBits(static_cast<quint32>(ACount), TQRTables::characterCountBits(AMode, AVersion));
}

// Number of values from AStart (at most ACount) that belong to a class.
template <typename TClass>
int takeWhile(const TQRIntegerArray& AValues, int AStart, int ACount, TClass AInClass)
{
    int n = 0;
    while (n < ACount && AStart + n < static_cast<int>(AValues.size()) && AInClass(AValues[AStart + n]))
        ++n;
    return n;
}

// Shift-register division: r is the remainder, r[0] is its highest coefficient, and f is the
// feedback term for each data codeword. The loop reads AEcCount coefficients of g. The result is
// the AEcCount error-correction codewords in order.
std::vector<int> reedSolomon(const TQRVector& AData, int AEcCount)
{
    const std::vector<int>& g = TQRTables::generatorPolynomial(AEcCount);
    std::vector<int> r(static_cast<size_t>(AEcCount), 0);
    for (int d : AData) {
        const int f = d ^ r[0];
        for (int j = 0; j < AEcCount - 1; ++j)
            r[j] = r[j + 1] ^ TQRTables::gfMultiply(f, g[j]);
        r[AEcCount - 1] = TQRTables::gfMultiply(f, g[AEcCount - 1]);
    }
    return r;
}

} // namespace

// --- TBitString ---

void TBitString::addBits(quint32 AValue, int ABits)
{
    // Most significant bit first: addBits(5, 4) appends "0101". Bit positions of 32 and above are
    // written as '0'.
    for (int i = ABits - 1; i >= 0; --i)
        FValue.push_back(i < 32 && ((AValue >> i) & 1) ? '1' : '0');
}

void TBitString::concatenate(const TBitString& AOther)
{
    // Only the part of AOther from its read head onward is appended.
    FValue.append(AOther.FValue, AOther.FHead);
}

quint32 TBitString::getAndRemoveBits(int AN)
{
    quint32 result = 0;
    for (int i = 0; i < AN; ++i) {
        // Reading past the end yields '1' bits. addErrorCorrection only reads whole bytes of a
        // stream that is a multiple of 8 long.
        const bool bit = FHead < FValue.size() ? FValue[FHead++] == '1' : true;
        result = (result << 1) | (bit ? 1u : 0u);
    }
    return result;
}

quint32 TBitString::getAndRemoveBitsFILO(int AN)
{
    quint32 result = 0;
    // Takes bits from the tail: the last bit becomes bit 0. From "0110", taking 2 bits gives 2
    // ("10").
    for (int i = 0; i < AN && getLength() > 0; ++i) {
        result |= (FValue.back() == '1' ? 1u : 0u) << i;
        FValue.pop_back();
    }
    return result;
}

// Any character other than '1' counts as 0. With more than 32 characters, the leading ones are
// shifted out.
quint32 TBitString::convertStringToInt(const QString& AText)
{
    quint32 result = 0;
    for (const QChar c : AText)
        result = (result << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    return result;
}

// --- TQRCode ---

TQRCode::TQRCode() = default;
TQRCode::~TQRCode() = default;

void TQRCode::SetCodeBinary(const TQRIntegerArray& AValues)
{
    // From here on buildSymbol uses these values and ignores the text and its tilde escapes.
    FcodeBinary = AValues;
    FuseBinary = true;
}

// Escapes: "~~" gives "~", "~dNNN" gives the character NNN, and "~eNNNNNN" gives a '0' placeholder
// whose entry in AControlChars holds NNNNNN. The escape letter may be in either case.
// AControlChars runs parallel to the result, with -1 for each ordinary character.
QString TQRCode::processTilde(const QString& ACode, TQRVector* AControlChars)
{
    QString out;
    TQRVector control;
    const int n = static_cast<int>(ACode.size());
    const auto put = [&](QChar c, int AControl) {
        out.append(c);
        control.push_back(AControl);
    };
    int i = 0;
    while (i < n) {
        const QChar c = ACode[i];
        if (c != QLatin1Char('~')) {
            put(c, -1);
            ++i;
            continue;
        }
        const QChar e = i + 1 < n ? ACode[i + 1].toLower() : QChar();
        if (e == QLatin1Char('~')) {
            put(c, -1);
            i += 2;
        } else if (e == QLatin1Char('d') && i + 4 < n && digitAt(ACode, i + 2, 3) >= 0) {
            // Codes above 255 are clamped: "~d300" gives character 255.
            put(QChar(std::min(digitAt(ACode, i + 2, 3), 255)), -1);
            i += 5;
        } else if (e == QLatin1Char('e') && i + 8 < n && digitAt(ACode, i + 2, 6) >= 0) {
            put(QLatin1Char('0'), digitAt(ACode, i + 2, 6));
            i += 8;
        } else {
            ++i; // an unknown or unfinished escape: the "~" alone is dropped
        }
    }
    if (AControlChars) *AControlChars = std::move(control);
    return out;
}

TQRInput TQRCode::takeInput() const
{
    TQRInput input;
    input.Eci = Feci;
    if (FuseBinary) {
        input.Values = FcodeBinary;
        return input;
    }
    // With binary values the ECI is taken from Feci unchanged and ControlChars stays empty.
    const QString text = FprocessTilde ? processTilde(Fcode, &input.ControlChars) : Fcode;
    const bool beyondLatin1 =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 255; });
    // A single character above 255 sends the whole text as UTF-8 bytes and replaces Feci with
    // kUtf8Eci. Otherwise each character's code, 0-255, becomes one value.
    if (beyondLatin1) {
        const QByteArray utf8 = text.toUtf8();
        input.Values.reserve(static_cast<size_t>(utf8.size()));
        for (const char b : utf8)
            input.Values.push_back(static_cast<uchar>(b));
        input.Eci = kUtf8Eci;
    } else {
        input.Values.reserve(static_cast<size_t>(text.size()));
        for (const QChar c : text)
            input.Values.push_back(c.unicode());
    }
    return input;
}

TBitString TQRCode::buildBitStream(const TQRInput& AInput, int AVersion) const
{
    TBitString bits;
    const TQRIntegerArray& values = AInput.Values;
    // Mode 0011, then the symbol's position and the total count, each minus one in 4 bits (so
    // 1-16), then an 8-bit parity. The parity is the XOR of the low bytes; a Kanji value
    // contributes its high byte XOR its low byte. Example: 0x41 and 0x42 give parity 0x03.
    if (FstructuredAppend) {
        int parity = 0;
        for (int v : values)
            parity ^= isKanji(v) ? ((v >> 8) ^ v) & 0xFF : v & 0xFF;
        bits.addBits(0b0011, 4);
        bits.addBits(static_cast<quint32>(FstructuredAppendIndex - 1), 4);
        bits.addBits(static_cast<quint32>(FstructuredAppendCounter - 1), 4);
        bits.addBits(static_cast<quint32>(parity), 8);
    }
    // Designators up to 127 take one byte with a leading 0, up to 16383 take "10" plus 14 bits,
    // and larger ones take "110" plus 21 bits. Example: 26 is written as 0111 00011010.
    if (AInput.Eci >= 0) {
        const auto eci = static_cast<quint32>(AInput.Eci);
        bits.addBits(0b0111, 4);
        if (eci < 128) {
            bits.addBits(eci, 8); // 0 + 7 bits
        } else if (eci > 16383) {
            bits.addBits(0b110, 3);
            bits.addBits(eci, 21);
        } else {
            bits.addBits(0b10, 2);
            bits.addBits(eci, 14);
        }
    }
    // FNC1 in first position is indicator 0101 alone. In second position, 1001 is followed by the
    // 8-bit application indicator.
    if (Ffnc1Mode == TQRCodeFNC1Mode::FIRST) {
        bits.addBits(0b0101, 4);
    } else if (Ffnc1Mode == TQRCodeFNC1Mode::SECOND) {
        bits.addBits(0b1001, 4);
        bits.addBits(static_cast<quint32>(FapplicationIndicator), 8);
    }
    const int count = static_cast<int>(values.size());
    // The fixed modes start at value 0 with the whole count. The numeric, alphanumeric and Kanji
    // writers stop at the first value outside their class, and the position they return is not
    // used here.
    switch (Fencoding) {
    case TQRCodeEncoding::ENC_AUTO:
        encodeAuto(values, AVersion, bits);
        break;
    case TQRCodeEncoding::ENC_NUMERIC:
        encodeNumeric(values, 0, count, AVersion, bits);
        break;
    case TQRCodeEncoding::ENC_ALPHA:
        encodeAlphanumeric(values, 0, count, AVersion, bits);
        break;
    case TQRCodeEncoding::ENC_BYTE:
        encodeByte(values, 0, count, AVersion, bits);
        break;
    case TQRCodeEncoding::ENC_KANJI:
        encodeKanji(values, 0, count, AVersion, bits);
        break;
    }
    return bits;
}

int TQRCode::encodeNumeric(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                           TBitString& ABits)
{
    // Digits go in groups of three as 10 bits; a last group of two takes 7 bits and a single digit
    // takes 4. Example: "12345" is written as 123 in 10 bits and 45 in 7 bits, with a count of 5.
    const int n = takeWhile(AValues, AStart, ACount, isNumeric);
    writeSegmentHeader(ABits, 0b0001, TQRCodeEncoding::ENC_NUMERIC, n, AVersion);
    for (int i = 0; i < n; i += 3) {
        const int group = std::min(3, n - i);
        int value = 0;
        for (int k = 0; k < group; ++k)
            value = value * 10 + (AValues[AStart + i + k] - '0');
        ABits.addBits(static_cast<quint32>(value), group == 3 ? 10 : group == 2 ? 7 : 4);
    }
    return AStart + n;
}

int TQRCode::encodeAlphanumeric(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                                TBitString& ABits)
{
    const int n = takeWhile(AValues, AStart, ACount, isAlphanumeric);
    writeSegmentHeader(ABits, 0b0010, TQRCodeEncoding::ENC_ALPHA, n, AVersion);
    // Pairs are written as 45 * first + second in 11 bits, and an odd last value in 6 bits.
    for (int i = 0; i < n; i += 2) {
        const int first = TQRTables::alphanumericValue(AValues[AStart + i]);
        if (i + 1 < n)
            ABits.addBits(
                static_cast<quint32>(45 * first + TQRTables::alphanumericValue(AValues[AStart + i + 1])), 11);
        else
            ABits.addBits(static_cast<quint32>(first), 6);
    }
    return AStart + n;
}

int TQRCode::encodeByte(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                        TBitString& ABits)
{
    // Byte mode accepts any value. The count is clamped to the values left and never goes below 0,
    // and only the low 8 bits of each value are written.
    const int n = std::max(0, std::min(ACount, static_cast<int>(AValues.size()) - AStart));
    writeSegmentHeader(ABits, 0b0100, TQRCodeEncoding::ENC_BYTE, n, AVersion);
    for (int i = 0; i < n; ++i)
        ABits.addBits(static_cast<quint32>(AValues[AStart + i]) & 0xFF, 8);
    return AStart + n;
}

int TQRCode::encodeKanji(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                         TBitString& ABits)
{
    const int n = takeWhile(AValues, AStart, ACount, isKanji);
    writeSegmentHeader(ABits, 0b1000, TQRCodeEncoding::ENC_KANJI, n, AVersion);
    for (int i = 0; i < n; ++i) {
        const int v = AValues[AStart + i];
        // Kanji compression: subtract 0x8140 or 0xC140, then multiply the high byte by 0xC0 and
        // add the low byte, in 13 bits. Example: 0x935F becomes 0x121F, then 0x12 * 0xC0 + 0x1F =
        // 3487.
        const int shifted = v - (v <= 0x9FFC ? 0x8140 : 0xC140);
        ABits.addBits(static_cast<quint32>((shifted >> 8) * 0xC0 + (shifted & 0xFF)), 13);
    }
    return AStart + n;
}

void TQRCode::encodeAuto(const TQRIntegerArray& AValues, int AVersion, TBitString& ABits)
{
    const size_t count = AValues.size();
    // The group index for the windows: versions 1-8, 9-26, 27-40.
    const size_t t = AVersion <= 8 ? 0 : AVersion <= 26 ? 1 : 2;

    // First pass: a mode per position. Every state but the undecided one advances, and the
    // undecided one always leaves, so the pass ends.
    std::vector<TSegmentMode> modes(count, TSegmentMode::Undecided);
    TSegmentMode state = TSegmentMode::Undecided;
    size_t p = 0;
    while (p < count) {
        const int v = AValues[p];
        switch (state) {
        // Undecided only picks a state and does not advance p; the chosen state writes the value
        // on the next round. A letter or symbol of the alphanumeric set starts Byte if its window
        // ends at a value 0-255 that is not such a letter or symbol, digits included; otherwise it
        // starts Alphanumeric.
        case TSegmentMode::Undecided:
            if (isKanji(v)) {
                state = TSegmentMode::Kanji;
            } else if (isExclusiveByte(v)) {
                state = TSegmentMode::Byte;
            } else if (isExclusiveAlphanumeric(v)) {
                const TRun r = run(AValues, p, kAlphanumericBeforeByte[t], isExclusiveAlphanumeric);
                state = r.isValue() && r.FValue >= 0 && r.FValue <= 255 ? TSegmentMode::Byte
                                                                        : TSegmentMode::Alphanumeric;
            } else {
                // A digit starts Byte if a byte-only value follows within the short window,
                // Alphanumeric if an alphanumeric value follows within the longer one, and Numeric
                // otherwise. Example (t 0): "123A" starts Alphanumeric, no later window of 13
                // digits is Full, so all four values become one alphanumeric segment.
                TRun r = run(AValues, p, kNumericBeforeByte[t], isNumeric);
                if (r.isValue() && isExclusiveByte(r.FValue)) {
                    state = TSegmentMode::Byte;
                } else {
                    r = run(AValues, p, kNumericBeforeAlphanumeric[t], isNumeric);
                    state = r.isValue() && isAlphanumeric(r.FValue) ? TSegmentMode::Alphanumeric
                                                                    : TSegmentMode::Numeric;
                }
            }
            break;
        case TSegmentMode::Alphanumeric:
            modes[p++] = state;
            if (p < count) {
                if (isKanji(AValues[p])) state = TSegmentMode::Kanji;
                if (isExclusiveByte(AValues[p])) state = TSegmentMode::Byte;
                // Later checks override earlier ones. Only a Full window of digits switches to
                // Numeric, so a digit run cut short by the end of the input stays alphanumeric.
                if (run(AValues, p, kAlphanumericToNumeric[t], isNumeric).FKind == TRun::Full)
                    state = TSegmentMode::Numeric;
            }
            break;
        // Byte keeps alphanumeric values unless a Full window of digits or of alphanumeric letters
        // and symbols follows. When both windows are Full, the alphanumeric check comes last and
        // wins.
        case TSegmentMode::Byte:
            modes[p++] = state;
            if (p < count) {
                if (isKanji(AValues[p])) state = TSegmentMode::Kanji;
                if (run(AValues, p, kByteToNumeric[t], isNumeric).FKind == TRun::Full)
                    state = TSegmentMode::Numeric;
                if (run(AValues, p, kByteToAlphanumeric[t], isExclusiveAlphanumeric).FKind == TRun::Full)
                    state = TSegmentMode::Alphanumeric;
            }
            break;
        case TSegmentMode::Numeric:
            modes[p++] = state;
            if (p < count) {
                if (isKanji(AValues[p])) state = TSegmentMode::Kanji;
                if (isExclusiveByte(AValues[p])) state = TSegmentMode::Byte;
                if (isExclusiveAlphanumeric(AValues[p])) state = TSegmentMode::Alphanumeric;
            }
            break;
        case TSegmentMode::Kanji:
            // Each Kanji value is stored alone. The next one passes through Undecided and is
            // stored as Kanji again, and the second pass joins them into one run.
            modes[p++] = state;
            state = TSegmentMode::Undecided;
            break;
        }
    }

    // Second pass: one segment per run of equal modes. Each run only holds values of its mode,
    // so every writer takes the whole run.
    p = 0;
    // Each position received a mode in the first pass. Runs are maximal, so consecutive segments
    // always differ in mode.
    while (p < count) {
        size_t end = p;
        while (end < count && modes[end] == modes[p])
            ++end;
        const int start = static_cast<int>(p);
        const int n = static_cast<int>(end - p);
        int next = start;
        switch (modes[p]) {
        case TSegmentMode::Numeric:
            next = encodeNumeric(AValues, start, n, AVersion, ABits);
            break;
        case TSegmentMode::Alphanumeric:
            next = encodeAlphanumeric(AValues, start, n, AVersion, ABits);
            break;
        case TSegmentMode::Kanji:
            next = encodeKanji(AValues, start, n, AVersion, ABits);
            break;
        case TSegmentMode::Byte:
        // No position is left Undecided. Such a run would be written as bytes, which takes any
        // value.
        case TSegmentMode::Undecided:
            next = encodeByte(AValues, start, n, AVersion, ABits);
            break;
        }
        Q_ASSERT(next == static_cast<int>(end));
        Q_UNUSED(next);
        p = end;
    }
}

// The stream is padded to the capacity of AVersion at ALevel: up to 4 zero terminator bits, zeros
// up to a byte boundary, then codewords 236 and 17 alternately. Example: capacity 19 and 100 bits
// give 104 bits, which is 13 codewords, followed by 236, 17, 236, 17, 236, 17. An empty result
// means the stream did not fit.
TQRVector TQRCode::addErrorCorrection(TBitString& ABits, int AVersion, TQRCodeECLevel ALevel)
{
    const int capacity = TQRTables::dataCodewords(AVersion, ALevel);
    const int dataBits = capacity * 8;
    // A longer stream would lose its tail in the last codeword: nothing is built from it.
    if (ABits.getLength() > dataBits) return {};
    int room = dataBits - ABits.getLength();
    const int terminator = std::min(4, room);
    ABits.addBits(0, terminator);
    room -= terminator;
    if (ABits.getLength() % 8 != 0) ABits.addBits(0, std::min(8 - ABits.getLength() % 8, room));

    TQRVector data;
    data.reserve(static_cast<size_t>(capacity));
    const int n = ABits.getLength() / 8;
    for (int i = 0; i < n; ++i)
        data.push_back(static_cast<int>(ABits.getAndRemoveBits(8)));
    for (int i = n; i < capacity; ++i)
        data.push_back((i - n) % 2 == 0 ? 236 : 17);

    const int blocks = TQRTables::blockCount(AVersion, ALevel);
    const int ecPerBlock = TQRTables::ecCodewordsPerBlock(AVersion, ALevel);
    // Example: capacity 62 in 4 blocks gives short length 15, and 62 % 4 = 2, so two blocks of 15
    // are followed by two of 16.
    const int shortLength = capacity / blocks;
    const int shortBlocks = blocks - capacity % blocks; // the shorter blocks come first
    std::vector<TQRVector> dataBlocks;
    std::vector<TQRVector> ecBlocks;
    auto next = data.begin();
    for (int b = 0; b < blocks; ++b) {
        const int length = shortLength + (b < shortBlocks ? 0 : 1);
        dataBlocks.emplace_back(next, next + length);
        next += length;
        ecBlocks.push_back(reedSolomon(dataBlocks.back(), ecPerBlock));
    }

    TQRVector result;
    result.reserve(static_cast<size_t>(TQRTables::totalCodewords(AVersion)));
    // Interleaves codeword i of every block in turn. The extra codeword of each long block appears
    // only in the last column, i == shortLength.
    for (int i = 0; i <= shortLength; ++i)
        for (const TQRVector& block : dataBlocks)
            if (i < static_cast<int>(block.size())) result.push_back(block[i]);
    // Every error-correction block has ecPerBlock codewords, so these columns are full.
    for (int i = 0; i < ecPerBlock; ++i)
        for (const TQRVector& block : ecBlocks)
            result.push_back(block[i]);
    return result;
}

TQRBuildResult TQRCode::buildSymbol()
{
    // The control characters are kept for other users and replaced on every build.
    const TQRInput input = takeInput();
    FcontrolChars = input.ControlChars;
    // Without auto configuration the preferred version is used as is, and a stream too long for it
    // ends as TooLarge.
    int version = std::clamp(FpreferredVersion, 1, TQRTables::MaxSymbolVersion);
    TBitString bits = buildBitStream(input, version);
    if (FautoConfigurate) {
        // The count widths change after versions 9 and 26, so each group is tried with a stream
        // built for it.
        for (;;) {
            // The stream length is rounded up to whole bytes. A version whose capacity holds that
            // many bytes cannot fail in addErrorCorrection.
            const int bytes = (bits.getLength() + 7) / 8;
            const int groupEnd = version <= 9 ? 9 : version <= 26 ? 26 : TQRTables::MaxSymbolVersion;
            int fit = 0;
            // Searches upward within the current group. Example: preferred 5 with a stream needing
            // version 12 fails in 5-9, rebuilds for 10, then finds 12.
            for (int v = version; v <= groupEnd && fit == 0; ++v)
                if (bytes <= TQRTables::dataCodewords(v, FcorrectionLevel)) fit = v;
            if (fit != 0) {
                version = fit;
                break;
            }
            if (groupEnd == TQRTables::MaxSymbolVersion) return TQRBuildResult::TooLarge;
            version = groupEnd + 1;
            bits = buildBitStream(input, version);
        }
    }
    const TQRVector codewords = addErrorCorrection(bits, version, FcorrectionLevel);
    if (codewords.empty()) return TQRBuildResult::TooLarge;
    const int side = TQRTables::sideLength(version);
    // Fbitmap and FselectedVersion change only after a successful build. A TooLarge result keeps
    // those of the previous build.
    auto bitmap = std::make_unique<TQRBitMap>(side, side, version);
    bitmap->placeCodewords(codewords);
    bitmap->placeMask(TQRTables::levelBits(FcorrectionLevel));
    Fbitmap = std::move(bitmap);
    FselectedVersion = version;
    return TQRBuildResult::Built;
}

// Rebuilds the symbol on every call. The background square is filled even when the build fails,
// and the painter state is saved around the drawing.
TQRBuildResult TQRCode::PaintBarcode(QPainter& ACanvas, const QRectF& ARect)
{
    const TQRBuildResult result = buildSymbol();
    // A 1:1 shape fitted to ARect by FitRect, so the symbol is square.
    const QRectF square = FitRect(QRectF(0, 0, 1, 1), ARect);
    ACanvas.save();
    ACanvas.fillRect(square, QColor::fromRgba(FbackColor));
    if (result == TQRBuildResult::Built) {
        const int side = Fbitmap->getMaxX();
        // Module width is the square's width divided by the side. Example: 100 px and 25 modules
        // give 4 px.
        FmoduleWidth = static_cast<float>(square.width()) / static_cast<float>(side);
        const double w = FmoduleWidth;
        // One path for all dark modules: filled at once, neighbouring modules of a fractional size
        // share their edges without a lighter seam between them.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // Each horizontal run of dark modules adds one rectangle. Example: dark columns 3-5 in row
        // y give one rectangle from 3w to 6w.
        for (int y = 0; y < side; ++y) {
            int x = 0;
            while (x < side) {
                if (!Fbitmap->isBlack(x, y)) {
                    ++x;
                    continue;
                }
                const int runStart = x;
                while (x < side && Fbitmap->isBlack(x, y))
                    ++x;
                path.addRect(QRectF(QPointF(square.left() + runStart * w, square.top() + y * w),
                                    QPointF(square.left() + x * w, square.top() + (y + 1) * w)));
            }
        }
        ACanvas.fillPath(path, QColor::fromRgba(FbarColor));
    }
    ACanvas.restore();
    return result;
}
