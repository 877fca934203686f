/*
 * Converts numbers, booleans, colours, rectangles, points, times, hex blocks and base-N integers
 * to and from text, and provides hashing, character-class tests, ordinal and natural comparison,
 * separated-list access, case changes, mark-up stripping, backslash escapes, file loading and
 * saving, and salted encryption for TnStr's static methods. Helpers in the anonymous namespace
 * hold the shared steps: digit values, the base check, comma splitting, exact decimal comparison
 * and the key stream. The methods keep no state between calls; only a few read the global format
 * settings or the default locale. Encrypt and Decrypt undo each other because the key stream is
 * XOR-based and so is its own inverse.
 */
#include "ToolClass.nStr.h"

#include "Sys.AtomicFile.h"
#include "Sys.DateTimeFormat.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "Sys.FormatSettings.h"
#include "Sys.NumberFormat.h"
#include "Sys.StringList.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <cmath>
#include <limits>

// Each range sets the bits from First to Last, cut off at 0xFF, so only Latin-1 codes are stored;
// a range whose First is above its Last adds nothing.
TSetOfChar::TSetOfChar(std::initializer_list<TCharRange> AMembers)
{
    for (const TCharRange& r : AMembers)
        for (unsigned c = r.First; c <= r.Last && c <= 0xFF; ++c)
            FBits.set(c);
}

namespace {
// The index into this alphabet is the digit value, so kDigits[11] is 'B'; digitsOf and hex4 both
// write uppercase digits from it.
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Value of a digit of the base-N alphabet (either letter case), or -1.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'Z') return u - u'A' + 10;
    if (u >= u'a' && u <= u'z') return u - u'a' + 10;
    return -1;
}

// Only digit values below 16 count, so 'g' (value 16) gives -1, just as a non-alphanumeric
// character does.
int hexValue(QChar c)
{
    const int d = digitValue(c);
    return d < 16 ? d : -1;
}

// Bases outside 2..36 are rejected because kDigits has exactly 36 digits, so larger bases could
// not be written.
void checkBase(TNumberBase ABase)
{
    if (ABase < 2 || ABase > 36)
        throw EArgumentError(QStringLiteral("Number base %1 is outside 2..36").arg(ABase));
}

// Remainders are prepended, so the least significant digit comes out first: 255 in base 16 gives
// 15 ('F'), then 15 ('F'), which is "FF". Zero is handled separately because the loop would not
// run and would leave the text empty.
QString digitsOf(quint64 AMagnitude, int ABase)
{
    if (AMagnitude == 0) return QStringLiteral("0");
    QString out;
    while (AMagnitude != 0) {
        out.prepend(QLatin1Char(kDigits[AMagnitude % static_cast<quint64>(ABase)]));
        AMagnitude /= static_cast<quint64>(ABase);
    }
    return out;
}

// Decimal text through IntToBaseNStr, so negative values get a leading '-'.
QString intToStr(qint64 AValue)
{
    return TnStr::IntToBaseNStr(AValue, 10);
}

// A double narrowed to single precision as the hardware does it (beyond the range: infinity),
// without the undefined behaviour of an out-of-range cast.
float toSingle(double AValue)
{
    // NaN and the infinities pass through the cast unchanged; only finite values beyond float's
    // range are turned into infinity here.
    if (std::isfinite(AValue) && std::fabs(AValue) > std::numeric_limits<float>::max())
        return AValue > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(AValue);
}

// A value whose magnitude exceeds float's range, infinity included, is rejected rather than turned
// into infinity, so StrToFloatEnDef falls back to its default for it.
bool tryStrToFloatEn(const QString& AString, float& AValue)
{
    double v = 0;
    if (!TryParseFloat(AString, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    AValue = static_cast<float>(v);
    return true;
}

[[noreturn]] void raiseNotInteger(const QString& AText)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
}

// The text split at commas into at most four parts (the last one keeps any further commas).
QStringList splitRectParts(const QString& AStr)
{
    // The loop stops after three parts, so the fourth part takes the rest: "1,2,3,4,5" gives "1",
    // "2", "3", "4,5". "1,2" gives two parts, which the rectangle readers treat as no rectangle.
    QStringList parts;
    qsizetype start = 0;
    while (parts.size() < 3) {
        const qsizetype comma = AStr.indexOf(QLatin1Char(','), start);
        if (comma < 0) break;
        parts << AStr.mid(start, comma - start);
        start = comma + 1;
    }
    parts << AStr.mid(start);
    return parts;
}

int countOf(const QString& AStr, QChar AChar)
{
    return static_cast<int>(AStr.count(AChar));
}

// The first candidate wins ties and also wins when no candidate occurs, because only a strictly
// greater count replaces it: "a;b,c" counts ',' and ';' once each and gives ','. The candidate
// list must not be empty, since its first element is read.
QChar mostFrequent(const QString& AStr, std::initializer_list<QChar> ACandidates)
{
    QChar winner = *ACandidates.begin();
    int best = countOf(AStr, winner);
    for (QChar c : ACandidates) {
        const int n = countOf(AStr, c);
        if (n > best) {
            winner = c;
            best = n;
        }
    }
    return winner;
}

// An empty string gives true, so every Is... test below accepts "".
template <typename TPredicate> bool allChars(const QString& AString, TPredicate APredicate)
{
    for (QChar c : AString)
        if (!APredicate(c)) return false;
    return true;
}

// Works on a copy and changes characters only in place, so the result has the same length as the
// input.
template <typename TPredicate>
QString replaceWhere(const QString& AString, QChar ANewChar, TPredicate APredicate)
{
    QString out = AString;
    for (QChar& c : out)
        if (APredicate(c)) c = ANewChar;
    return out;
}

bool inArray(QChar AChar, std::initializer_list<QChar> AArray)
{
    for (QChar c : AArray)
        if (c == AChar) return true;
    return false;
}

// Only 'a'..'z' are changed; other letters stay as they are, which Compare and Uppercase rely on.
QChar asciiUpper(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

QChar asciiLower(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

// Compares two decimal numbers given as digit runs (fraction runs may be empty) by value, exactly.
int compareDecimal(QStringView AInt1, QStringView AFrac1, QStringView AInt2, QStringView AFrac2)
{
    const auto stripLeadingZeros = [](QStringView s) {
        while (!s.isEmpty() && s.front() == QLatin1Char('0'))
            s = s.mid(1);
        return s;
    };
    const QStringView i1 = stripLeadingZeros(AInt1);
    const QStringView i2 = stripLeadingZeros(AInt2);
    // A longer integer run without leading zeros is the larger number, so "100" beats "99" before
    // any digit is compared; with equal lengths, comparing the digits as text gives their numeric
    // order.
    if (i1.size() != i2.size()) return i1.size() < i2.size() ? -1 : 1;
    const int c = i1.compare(i2);
    if (c != 0) return c < 0 ? -1 : 1;
    // The shorter fraction is padded with zeros, so "5" equals "5.0" and "1.25" is greater than
    // "1.2".
    const qsizetype len = qMax(AFrac1.size(), AFrac2.size());
    for (qsizetype k = 0; k < len; ++k) {
        const QChar d1 = k < AFrac1.size() ? AFrac1[k] : QLatin1Char('0');
        const QChar d2 = k < AFrac2.size() ? AFrac2[k] : QLatin1Char('0');
        if (d1 != d2) return d1 < d2 ? -1 : 1;
    }
    return 0;
}

// Reads the number at APos: digits, then one "." with at least one digit after it as a fraction.
void readNumber(const QString& AStr, qsizetype& APos, QStringView& AInt, QStringView& AFrac)
{
    // A dot that is not followed by a digit is left for the caller: on "3.x" this reads "3" with
    // an empty fraction and leaves APos on the dot.
    const qsizetype n = AStr.size();
    const qsizetype start = APos;
    while (APos < n && isAsciiDigit(AStr[APos]))
        ++APos;
    AInt = QStringView(AStr).mid(start, APos - start);
    AFrac = {};
    if (APos + 1 < n && AStr[APos] == QLatin1Char('.') && isAsciiDigit(AStr[APos + 1])) {
        const qsizetype fracStart = ++APos;
        while (APos < n && isAsciiDigit(AStr[APos]))
            ++APos;
        AFrac = QStringView(AStr).mid(fracStart, APos - fracStart);
    }
}

QString hex4(char16_t AUnit)
{
    QString s = QStringLiteral("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        s += QLatin1Char(kDigits[(AUnit >> shift) & 0xF]);
    return s;
}

// The position is that of the backslash, counted from 1.
[[noreturn]] void raiseInvalidCode(qsizetype ABackslash)
{
    throw EConvertError(QStringLiteral("Invalid code at position %1").arg(ABackslash + 1));
}

// XOR with a key stream of SHA-256 blocks over the salt and a block counter; its own inverse.
QByteArray applyKeyStream(QByteArray AData, const QString& ASalt)
{
    // Each 32-byte block is the SHA-256 of the salt's UTF-16LE bytes followed by the block number
    // as 8 little-endian bytes. Data byte i uses byte i % 32 of block i / 32, so the same salt
    // always yields the same stream and XORing twice gives the data back. A new block is hashed
    // only when pos wraps to 0.
    const QByteArray salt = EncodeText(ASalt, TTextEncoding::UTF16LE, false);
    QByteArray block;
    for (qsizetype i = 0; i < AData.size(); ++i) {
        const qsizetype pos = i % 32;
        if (pos == 0) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(salt);
            quint64 counter = static_cast<quint64>(i / 32);
            char counterBytes[8];
            for (char& b : counterBytes) {
                b = static_cast<char>(counter & 0xFF);
                counter >>= 8;
            }
            hash.addData(QByteArrayView(counterBytes, 8));
            block = hash.result();
        }
        AData[i] = static_cast<char>(AData[i] ^ block[pos]);
    }
    return AData;
}
} // namespace

// --- Numbers ---

QString TnStr::FloatToStrEn(float AFloat, int ADecimalDigitCount)
{
    // The float is widened exactly to double before FormatFixed does the formatting.
    return FormatFixed(static_cast<double>(AFloat), ADecimalDigitCount);
}

float TnStr::StrToFloatEn(const QString& AString)
{
    float v = 0;
    // The error names the text as it was given; out-of-range values fail here too.
    if (!tryStrToFloatEn(AString, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AString));
    return v;
}

float TnStr::StrToFloatEnDef(const QString& AString, float ADefault)
{
    float v = 0;
    return tryStrToFloatEn(AString, v) ? v : ADefault;
}

// --- Booleans ---

QString TnStr::BoolToStr(bool B, bool UseBoolStrs)
{
    // The numeric form writes true as "-1", not "1".
    if (UseBoolStrs) return B ? QStringLiteral("True") : QStringLiteral("False");
    return B ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TnStr::TryStrToBool(const QString& S, bool& Value)
{
    double number = 0;
    // Numbers are tried first, read with the global decimal separator: any nonzero number is true,
    // so "2" and "-1" give true and "0" gives false. After that only the words true and false are
    // accepted, in any case. On failure Value is left untouched.
    if (TryParseFloat(S, number, GlobalFormatSettings().DecimalSeparator)) {
        Value = number != 0.0;
        return true;
    }
    if (S.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        Value = true;
        return true;
    }
    if (S.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        Value = false;
        return true;
    }
    return false;
}

bool TnStr::StrToBool(const QString& S, bool ADefault)
{
    // A text that cannot be read gives ADefault; StrToBoolDef just forwards here.
    bool value = ADefault;
    return TryStrToBool(S, value) ? value : ADefault;
}

bool TnStr::StrToBoolDef(const QString& S, bool Default)
{
    return StrToBool(S, Default);
}

bool TnStr::IsBoolean(const QString& AString)
{
    // Unlike TryStrToBool, only the two words count here, not numbers; case is ignored for ASCII
    // letters only.
    return IsSame(AString, QStringLiteral("true"), true) || IsSame(AString, QStringLiteral("false"), true);
}

// --- Colours ---

QString TnStr::AlphaColorToStr(quint32 AColor, int ADigits, const QString& APrefix)
{
    // ADigits of zero or less gives the prefix alone. A longer hex text keeps its rightmost
    // ADigits digits and a shorter one is padded with zeros: 0xFF00FF00 with 6 digits gives
    // "00FF00", and 0xFF with 4 gives "00FF".
    if (ADigits <= 0) return APrefix;
    const QString hex = IntToBaseNStr(AColor, 16);
    if (hex.size() >= ADigits) return APrefix + hex.right(ADigits);
    return APrefix + QString(ADigits - hex.size(), QLatin1Char('0')) + hex;
}

quint32 TnStr::StrToAlphaColor(const QString& AString, quint32 ADefaultColor)
{
    QString text = AString;
    // A leading '#' or 'x' is replaced by '$' before parsing, so "#FF0000" and "xFF0000" are read
    // like "$FF0000".
    if (!text.isEmpty() && (text[0] == QLatin1Char('#') || text[0] == QLatin1Char('x')))
        text[0] = QLatin1Char('$');
    // A nonzero default makes the read lenient: a parse failure or a value outside 0..0xFFFFFFFF
    // returns the default. A zero default makes it strict: a bad text raises EConvertError naming
    // the original text, prefix included.
    if (ADefaultColor != 0) {
        qint64 value = 0;
        if (!TryParseInt64(text, value) || value < 0 || value > 0xFFFFFFFFLL) return ADefaultColor;
        return static_cast<quint32>(value);
    }
    quint32 value = 0;
    if (!TryParseUInt32(text, value)) raiseNotInteger(AString);
    return value;
}

// --- Rectangles, points, dates ---

QString TnStr::RectToStr(const QRect& ARect, const QString& ASeparator)
{
    // QRect's right and bottom are inclusive; the stored form has them exclusive.
    return intToStr(ARect.left()) + ASeparator + intToStr(ARect.top()) + ASeparator +
           intToStr(qint64(ARect.right()) + 1) + ASeparator + intToStr(qint64(ARect.bottom()) + 1);
}

QString TnStr::RectFToStr(const QRectF& ARectF, const QString& ASeparator, int ADecimalDigitCount)
{
    // Each coordinate is narrowed to float and then formatted. Right and bottom are written as
    // QRectF gives them, with no +1, because QRectF edges are not inclusive the way QRect's are.
    const auto f = [ADecimalDigitCount](double v) { return FloatToStrEn(toSingle(v), ADecimalDigitCount); };
    return f(ARectF.left()) + ASeparator + f(ARectF.top()) + ASeparator + f(ARectF.right()) + ASeparator +
           f(ARectF.bottom());
}

QRect TnStr::StrToRect(const QString& AStr)
{
    const QStringList parts = splitRectParts(AStr);
    // Fewer than four parts gives the empty rectangle at the origin with no error, whereas a part
    // that is not an integer raises an error naming that part; a fourth part that still contains
    // commas fails that way.
    if (parts.size() != 4) return QRect(0, 0, 0, 0);
    qint32 v[4];
    for (int k = 0; k < 4; ++k)
        if (!TryParseInt32(parts[k], v[k])) raiseNotInteger(parts[k]);
    // Exclusive right/bottom to QRect's inclusive ones; clamped where int cannot hold them.
    const auto inclusive = [](qint32 AExclusive) {
        return static_cast<int>(qMax<qint64>(qint64(AExclusive) - 1, std::numeric_limits<int>::min()));
    };
    QRect r;
    r.setCoords(v[0], v[1], inclusive(v[2]), inclusive(v[3]));
    return r;
}

QRectF TnStr::StrToRectF(const QString& AStr)
{
    const QStringList parts = splitRectParts(AStr);
    // Parts are read as float, so coordinates keep only single precision, and a bad part raises
    // EConvertError through StrToFloatEn.
    if (parts.size() != 4) return QRectF(0, 0, 0, 0);
    float v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = StrToFloatEn(parts[k]);
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QString TnStr::PointToStr(const QPoint& APoint, const QString& ASeparator)
{
    return intToStr(APoint.x()) + ASeparator + intToStr(APoint.y());
}

QString TnStr::PointFToStr(const QPointF& APointF, const QString& ASeparator)
{
    // Unlike RectFToStr, this writes with the decimal separator from the global format settings,
    // through FormatGeneral with 15 as its digit argument.
    const QChar sep = GlobalFormatSettings().DecimalSeparator;
    return FormatGeneral(toSingle(APointF.x()), 15, sep) + ASeparator +
           FormatGeneral(toSingle(APointF.y()), 15, sep);
}

QString TnStr::DateTimeToStr(const QDateTime& ADT, const QString& AFormat)
{
    return FormatDateTime(AFormat, ADT, GlobalFormatSettings());
}

QString TnStr::TimeToStr(const QTime& ADT, const QString& AFormat)
{
    // A time alone sits on day zero of the day count (30 Dec 1899); UTC keeps it clear of any
    // historic local-time rules.
    return FormatDateTime(AFormat, QDateTime(QDate(1899, 12, 30), ADT, Qt::UTC), GlobalFormatSettings());
}

QString TnStr::TimeToStr(double ADayFraction, const QString& AFormat)
{
    // Only the fractional part counts, taken by its magnitude, so 1.25 and -0.25 both give 06:00.
    // Rounding to milliseconds and taking the result modulo one day turns 0.99999999999 into
    // 00:00:00.000 instead of an invalid time. NaN and the infinities give midnight.
    constexpr qint64 msPerDay = 86400000;
    qint64 ms = 0;
    if (std::isfinite(ADayFraction)) {
        double whole = 0;
        const double fraction = std::fabs(std::modf(ADayFraction, &whole));
        ms = RoundToInt64(fraction * msPerDay) % msPerDay;
    }
    return TimeToStr(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), AFormat);
}

QString TnStr::NowToStr(const QString& AFormat)
{
    return DateTimeToStr(QDateTime::currentDateTime(), AFormat);
}

QDateTime TnStr::StrToDateTime(const QString& S)
{
    // One expression per call: the helpers may run on several threads at once.
    const QRegularExpression pattern(QStringLiteral(
        "^ *([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?: +([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)? *$"));
    // The pattern accepts a four-digit year, a one- or two-digit month and day, and an optional
    // time of hours:minutes with optional seconds, with spaces around it. Out-of-range parts such
    // as month 13 match here but fail the validity check below.
    const QRegularExpressionMatch m = pattern.match(S);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // An empty group 4 means no time was given. Missing seconds capture as empty text, which
        // toInt reads as 0.
        const QTime time = m.capturedLength(4) > 0
                               ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                               : QTime(0, 0);
        // The QDateTime is built in local time; an invalid date or time falls through to the
        // exception.
        if (date.isValid() && time.isValid()) return QDateTime(date, time);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(S));
}

// --- Hexadecimal blocks ---

QString TnStr::StrToHex(const QByteArray& Buffer)
{
    // Two uppercase hex digits per byte, so the text is always twice the byte count long.
    return QString::fromLatin1(Buffer.toHex().toUpper());
}

QByteArray TnStr::HexToStr(const QString& Buffer)
{
    // An odd trailing character is ignored. At the first pair that is not hex the loop stops, but
    // the array keeps its full size, so the bytes after it stay zero.
    QByteArray out(Buffer.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = hexValue(Buffer[2 * i]);
        const int lo = hexValue(Buffer[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// --- Hashes and identifiers ---

int TnStr::HashCodeInt(const QString& AString)
{
    // The hash is rotated left by 5 bits and then XORed with each UTF-16 unit: for "AB", 0x41
    // rotates to 0x820, and XOR 0x42 gives 0x862 (2146). The bits are returned as a signed int.
    quint32 h = 0;
    for (QChar c : AString)
        h = ((h << 5) | (h >> 27)) ^ c.unicode();
    return static_cast<qint32>(h);
}

QString TnStr::HashShort32(const QString& AString)
{
    // Adding 2^31 moves the signed hash into 0..2^32-1, so the base-36 text never has a minus sign
    // and has at most seven digits.
    return IntToBaseNStr(qint64(HashCodeInt(AString)) + (qint64(1) << 31), 36);
}

QString TnStr::NewGUID()
{
    // The text is in braces and uppercase.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TnStr::HashShort32NewGuid()
{
    return HashShort32(NewGUID());
}

QString TnStr::HashMD5(const QString& AString)
{
    // Hashes the UTF-8 bytes and writes 32 lowercase hex digits, unlike StrToHex's uppercase.
    return QString::fromLatin1(QCryptographicHash::hash(AString.toUtf8(), QCryptographicHash::Md5).toHex());
}

// --- Base-N ---

QString TnStr::IntToBaseNStr(qint64 Value, TNumberBase base)
{
    checkBase(base);
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    const quint64 magnitude =
        Value < 0 ? quint64(0) - static_cast<quint64>(Value) : static_cast<quint64>(Value);
    // For the smallest qint64, the unsigned subtraction gives 2^63, which negating the signed
    // value could not represent.
    const QString digits = digitsOf(magnitude, base);
    return Value < 0 ? QLatin1Char('-') + digits : digits;
}

qint64 TnStr::BaseNStrToInt(const QString& S, TNumberBase base)
{
    checkBase(base);
    bool negative = false;
    quint64 result = 0;
    // A '-' counts as a sign only at index 0. Characters that are not digits of the base are
    // skipped silently, so "1_0" in base 10 gives 10 and "" gives 0. The sum is kept in unsigned
    // arithmetic, so too many digits wrap modulo 2^64 rather than fail.
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (i == 0 && S[i] == QLatin1Char('-')) {
            negative = true;
            continue;
        }
        const int d = digitValue(S[i]);
        if (d >= 0 && d < base) result = result * static_cast<quint64>(base) + static_cast<quint64>(d);
    }
    if (negative) result = quint64(0) - result;
    return static_cast<qint64>(result);
}

// --- File names and delimited text ---

QString TnStr::ValidFileName(const QString& AFileName, QChar AReplacementForIllegalChars)
{
    // The listed characters are replaced first; Trim then drops every character at or below 0x20
    // from both ends.
    return Trim(ReplaceChars(AFileName, QStringLiteral("\"*,/:?\\|"), AReplacementForIllegalChars));
}

QChar TnStr::EstimateDelimiter(const QString& AStr)
{
    // With no delimiter present, or with a tie, ',' is returned, because it is the first
    // candidate.
    return mostFrequent(AStr, {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')});
}

QChar TnStr::EstimateQuoteChar(const QString& AStr)
{
    // '"' is the result on a tie or when neither quote occurs.
    return mostFrequent(AStr, {QLatin1Char('"'), QLatin1Char('\'')});
}

// --- Character classes ---

bool TnStr::IsNumber(const QString& AString)
{
    // QChar::isDigit accepts any Unicode decimal digit, unlike the ASCII-only tests in IsFloat and
    // IsInteger.
    return allChars(AString, [](QChar c) { return c.isDigit(); });
}

bool TnStr::IsFloat(const QString& AString)
{
    // Only the characters are checked, not their order, so "1-.E" passes; only an uppercase 'E' is
    // accepted.
    return allChars(AString, [](QChar c) {
        return isAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
               c == QLatin1Char('E');
    });
}

bool TnStr::IsInteger(const QString& AString)
{
    return allChars(
        AString, [](QChar c) { return isAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-'); });
}

bool TnStr::IsHex(const QString& AString)
{
    // Accepts hex digits in either case; Decrypt relies on this together with its length check.
    return allChars(AString, [](QChar c) { return hexValue(c) >= 0; });
}

bool TnStr::IsLetter(const QString& AString)
{
    return allChars(AString, [](QChar c) { return c.isLetter(); });
}

bool TnStr::IsLetterOrNumber(const QString& AString)
{
    // Not QChar::isLetterOrNumber: that also takes other numbers such as superscripts.
    return allChars(AString, [](QChar c) { return c.isLetter() || c.isDigit(); });
}

bool TnStr::IsValid(const QString& AString, const QString& AValidChars)
{
    return allChars(AString, [&](QChar c) { return AValidChars.contains(c); });
}

bool TnStr::IsValid(const QString& AString, std::initializer_list<QChar> AValidCharArr)
{
    return allChars(AString, [&](QChar c) { return inArray(c, AValidCharArr); });
}

bool TnStr::IsValid(const QString& AString, const TSetOfChar& AValidCharSet)
{
    return allChars(AString, [&](QChar c) { return AValidCharSet.Contains(c); });
}

bool TnStr::CharIsInArray(QChar AChar, std::initializer_list<QChar> ACharArray)
{
    return inArray(AChar, ACharArray);
}

bool TnStr::CharIsInSet(QChar AChar, const TSetOfChar& ACharSet)
{
    return ACharSet.Contains(AChar);
}

// --- Comparison and search ---

bool TnStr::IsSame(const QString& AStr1, const QString& AStr2, bool AIgnoreCase)
{
    // The length check lets texts of different lengths fail before Compare scans them; case is
    // ignored only for ASCII letters.
    return AStr1.size() == AStr2.size() && Compare(AStr1, AStr2, AIgnoreCase) == 0;
}

int TnStr::Compare(const QString& AStr1, const QString& AStr2, bool AIgnoreCase)
{
    // Compares UTF-16 units after optional ASCII uppercasing, and a shorter prefix sorts first
    // ("ab" before "abc"). Uppercasing changes the order around the characters between the cases:
    // Compare("a", "_", true) gives -1 because 'A' is below '_', while without ignoring case it
    // gives 1.
    const qsizetype n = qMin(AStr1.size(), AStr2.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c1 = AIgnoreCase ? asciiUpper(AStr1[i]) : AStr1[i];
        const QChar c2 = AIgnoreCase ? asciiUpper(AStr2[i]) : AStr2[i];
        if (c1 != c2) return c1.unicode() < c2.unicode() ? -1 : 1;
    }
    if (AStr1.size() == AStr2.size()) return 0;
    return AStr1.size() < AStr2.size() ? -1 : 1;
}

int TnStr::NaturalCompareStr(const QString& Str1, const QString& Str2)
{
    qsizetype i = 0, j = 0;
    while (i < Str1.size() && j < Str2.size()) {
        // When both positions hold digits, the whole numbers are read and compared by value, so
        // "file9" comes before "file10". Fractions are compared digit by digit, so "v1.5" comes
        // after "v1.10". Equal numbers continue after themselves.
        if (isAsciiDigit(Str1[i]) && isAsciiDigit(Str2[j])) {
            QStringView int1, frac1, int2, frac2;
            readNumber(Str1, i, int1, frac1);
            readNumber(Str2, j, int2, frac2);
            const int c = compareDecimal(int1, frac1, int2, frac2);
            if (c != 0) return c;
            continue;
        }
        if (Str1[i] != Str2[j]) return Str1[i].unicode() < Str2[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // Numbers that are equal but of different lengths are settled here: "a01" and "a1" match
    // through the number, and then the longer "a01" sorts after.
    if (Str1.size() == Str2.size()) return 0;
    return Str1.size() < Str2.size() ? -1 : 1;
}

bool TnStr::Contains(const QString& AText, const QString& ASubText)
{
    // An empty search text is never contained.
    return !ASubText.isEmpty() && AText.contains(ASubText);
}

bool TnStr::ContainsText(const QString& AText, const QString& ASubText)
{
    // Both texts are uppercased with the default locale, so case is ignored beyond ASCII here,
    // unlike IsSame.
    const QLocale locale;
    return Contains(locale.toUpper(AText), locale.toUpper(ASubText));
}

// The empty-text checks matter: Qt says a null string does not start with an empty one.
bool TnStr::Starts(const QString& AText, const QString& ASubText)
{
    return ASubText.isEmpty() || AText.startsWith(ASubText);
}

bool TnStr::StartsText(const QString& AText, const QString& ASubText)
{
    return AText.isEmpty() || ASubText.startsWith(AText, Qt::CaseInsensitive);
}

bool TnStr::Ends(const QString& AText, const QString& ASubText)
{
    return ASubText.isEmpty() || AText.endsWith(ASubText);
}

bool TnStr::EndsText(const QString& AText, const QString& ASubText)
{
    return ASubText.isEmpty() || AText.endsWith(ASubText, Qt::CaseInsensitive);
}

int TnStr::PosFromRight(const QString& AStr, const QString& ASubstring)
{
    // The result is a 1-based position and 0 when the text is absent: "abab" with "b" gives 4. An
    // empty search text gives the length plus one.
    if (ASubstring.isEmpty()) return static_cast<int>(AStr.size()) + 1;
    return static_cast<int>(AStr.lastIndexOf(ASubstring)) + 1;
}

int TnStr::FindCharFromRight(const QString& AStr, QChar AChar)
{
    // 1-based position of the last occurrence, or 0 when the character is absent.
    return static_cast<int>(AStr.lastIndexOf(AChar)) + 1;
}

int TnStr::CountChar(const QString& AStr, QChar AChar)
{
    return countOf(AStr, AChar);
}

// --- Separated lists ---

int TnStr::IndexOfStr(const QString& AText, const QString& AStr, QChar ASeperator)
{
    // Splitting keeps empty items, so ",a" finds "a" at index 1. The match is case-sensitive, and
    // -1 means not found.
    return static_cast<int>(AText.split(ASeperator).indexOf(AStr));
}

int TnStr::IndexOfText(const QString& AText, const QString& AStr, QChar ASeperator)
{
    const QStringList items = AText.split(ASeperator);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (IsSame(items[i], AStr, true)) return static_cast<int>(i);
    return -1;
}

QString TnStr::StrAtIndex(const QString& AText, int AIndex, QChar ASeperator)
{
    // An index out of range, negative included, gives an empty string rather than an error.
    return AText.split(ASeperator).value(AIndex);
}

QString TnStr::ItemOfCommaText(const QString& ACommaText, int AIndex)
{
    TStringList items;
    items.SetStrictDelimiter(true);
    items.SetCommaText(ACommaText);
    return items.Strings(AIndex);
}

// --- Building and changing text ---

QString TnStr::Concat(const QString& AString1, const QString& AString2, const QString& ASeparator)
{
    // The separator is added only when both parts are non-empty.
    if (AString1.isEmpty()) return AString2;
    if (AString2.isEmpty()) return AString1;
    return AString1 + ASeparator + AString2;
}

QString TnStr::IfStrIsEmpty(const QString& AString, const QString& AIfEmpty)
{
    return AString.isEmpty() ? AIfEmpty : AString;
}

// An empty search text leaves the text alone (Qt would insert the replacement everywhere).
QString TnStr::ReplaceText(const QString& AText, const QString& AFromText, const QString& AToText)
{
    if (AFromText.isEmpty()) return AText;
    return QString(AText).replace(AFromText, AToText, Qt::CaseInsensitive);
}

QString TnStr::ReplaceStr(const QString& AText, const QString& AFromText, const QString& AToText)
{
    if (AFromText.isEmpty()) return AText;
    return QString(AText).replace(AFromText, AToText, Qt::CaseSensitive);
}

QString TnStr::ReplaceChars(const QString& AString, const TSetOfChar& ACharSet, QChar ANewChar)
{
    return replaceWhere(AString, ANewChar, [&](QChar c) { return ACharSet.Contains(c); });
}

QString TnStr::ReplaceChars(const QString& AString, std::initializer_list<QChar> ACharArray, QChar ANewChar)
{
    return replaceWhere(AString, ANewChar, [&](QChar c) { return inArray(c, ACharArray); });
}

QString TnStr::ReplaceChars(const QString& AString, const QString& AChars, QChar ANewChar)
{
    return replaceWhere(AString, ANewChar, [&](QChar c) { return AChars.contains(c); });
}

QString TnStr::KeepChars(const QString& AString, const TSetOfChar& ACharSet, QChar ANewChar)
{
    // Every character not in the set is replaced and the length is kept: KeepChars("a1b",
    // "0123456789", '_') gives "_1_".
    return replaceWhere(AString, ANewChar, [&](QChar c) { return !ACharSet.Contains(c); });
}

QString TnStr::KeepChars(const QString& AString, std::initializer_list<QChar> ACharArray, QChar ANewChar)
{
    return replaceWhere(AString, ANewChar, [&](QChar c) { return !inArray(c, ACharArray); });
}

QString TnStr::KeepChars(const QString& AString, const QString& AChars, QChar ANewChar)
{
    return replaceWhere(AString, ANewChar, [&](QChar c) { return !AChars.contains(c); });
}

QString TnStr::Trim(const QString& AStr)
{
    // Every unit at or below 0x20 counts as blank, control characters included, while Unicode
    // spaces above that do not. An all-blank text gives "".
    qsizetype first = 0, last = AStr.size();
    while (first < last && AStr[first].unicode() <= 0x20)
        ++first;
    while (last > first && AStr[last - 1].unicode() <= 0x20)
        --last;
    return AStr.mid(first, last - first);
}

QString TnStr::Uppercase(const QString& AStr)
{
    // Only ASCII letters change; 'é' stays as it is.
    QString out = AStr;
    for (QChar& c : out)
        c = asciiUpper(c);
    return out;
}

QString TnStr::Lowercase(const QString& AStr)
{
    QString out = AStr;
    for (QChar& c : out)
        c = asciiLower(c);
    return out;
}

QString TnStr::ProperCase(const QString& AString)
{
    // Lowercases with the locale, then uppercases each character that starts the text or follows a
    // non-letter: "HELLO-WORLD 2x" becomes "Hello-World 2X".
    QString out = QLocale().toLower(AString);
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || !out[i - 1].isLetter()) out[i] = out[i].toUpper();
    return out;
}

// --- Mark-up and escapes ---

QString TnStr::StripHtml(const QString& S)
{
    QString text = S;
    // <BR> and <HR>, in any case, become line breaks before the tags are removed, which would
    // otherwise remove them too. Only these exact forms match, so "<br/>" is simply removed.
    text.replace(QLatin1String("<BR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("<HR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    QString out;
    qsizetype pos = 0;
    // Each '<' up to the next '>' is dropped. A '<' with no closing '>' ends the loop, and it and
    // the rest of the text are kept.
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), pos);
        if (open < 0) break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) break;
        out += QStringView(text).mid(pos, open - pos);
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

bool TnStr::IsHTML(const QString& AValue)
{
    // Treats the text as mark-up if it has a closing tag, a self-closing tag end or a <BR> in any
    // case.
    return AValue.contains(QLatin1String("</")) || AValue.contains(QLatin1String("/>")) ||
           AValue.contains(QLatin1String("<BR>"), Qt::CaseInsensitive);
}

QString TnStr::Escape(const QString& AValue)
{
    QString out;
    out.reserve(AValue.size());
    for (QChar c : AValue) {
        const char16_t u = c.unicode();
        const bool special =
            u == u'"' || u == u'\\' || u == u'\b' || u == u'\f' || u == u'\n' || u == u'\r' || u == u'\t';
        if (special || u >= 0x80)
            out += hex4(u);
        else
            out += c;
    }
    return out;
}

QString TnStr::Unescape(const QString& AValue)
{
    QString out;
    out.reserve(AValue.size());
    const qsizetype n = AValue.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (AValue[i] != QLatin1Char('\\')) {
            out += AValue[i];
            continue;
        }
        const qsizetype backslash = i;
        if (++i >= n) throw EConvertError(QStringLiteral("Unexpected end of string"));
        switch (AValue[i].unicode()) {
        case u'\\':
            out += QLatin1Char('\\');
            break;
        case u'/':
            out += QLatin1Char('/');
            break;
        case u'"':
            out += QLatin1Char('"');
            break;
        case u'b':
            out += QLatin1Char('\b');
            break;
        case u'f':
            out += QLatin1Char('\f');
            break;
        case u'n':
            out += QLatin1Char('\n');
            break;
        case u'r':
            out += QLatin1Char('\r');
            break;
        case u't':
            out += QLatin1Char('\t');
            break;
        case u'u': {
            if (i + 4 >= n) raiseInvalidCode(backslash);
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const int d = hexValue(AValue[i + k]);
                if (d < 0) raiseInvalidCode(backslash);
                unit = static_cast<char16_t>(unit * 16 + d);
            }
            out += QChar(unit);
            i += 4;
            break;
        }
        default:
            raiseInvalidCode(backslash);
        }
    }
    return out;
}

// --- Files and codecs ---

void TnStr::SaveToFile(const QString& AStr, const QString& AFileName)
{
    QString error;
    // CRLF is appended before encoding, and WriteFileAtomic's error text is carried into the
    // EFileError.
    if (!WriteFileAtomic(AFileName, EncodeAnsiOrUtf8Bom(QString(AStr + QLatin1String("\r\n"))), &error))
        throw EFileError(WriteFailedText(AFileName, error));
}

QString TnStr::LoadFromFile(const QString& AFileName, bool AOnlyFirstLine)
{
    TStringList lines;
    lines.LoadFromFile(AFileName);
    // Returns the first line, or "" when the file has no lines.
    if (AOnlyFirstLine) return lines.Count() > 0 ? lines[0] : QString();
    return lines.Text();
}

QString TnStr::Encrypt(const QString& InString, const QString& Salt)
{
    // The text's UTF-16LE bytes are XORed with the key stream and written as uppercase hex, four
    // digits per character, so "ab" gives eight digits.
    return StrToHex(applyKeyStream(EncodeText(InString, TTextEncoding::UTF16LE, false), Salt));
}

QString TnStr::Decrypt(const QString& InString, const QString& Salt)
{
    // A length that is not a multiple of four cannot come from Encrypt, which writes four hex
    // digits per character. After XORing with the same salt's stream, byte pairs are rebuilt as
    // little-endian UTF-16 units. An empty input gives "".
    if (InString.size() % 4 != 0 || !IsHex(InString))
        throw EConvertError(QStringLiteral("'%1' is not an encrypted text").arg(InString));
    const QByteArray bytes = applyKeyStream(HexToStr(InString), Salt);
    QString out(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype k = 0; k < out.size(); ++k)
        out[k] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1]) << 8)));
    return out;
}
