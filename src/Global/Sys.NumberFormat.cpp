/*
 * Rounds, formats and parses numbers with a separator the caller chooses, independent of the C
 * locale. Formatting goes through std::to_chars, and the "." in the result is swapped for the
 * separator. Float parsing checks the syntax itself, maps the separator back to "." and lets
 * std::from_chars convert. The integer parsers share one syntax scanner and differ only in their
 * range checks.
 */
#include "Sys.NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

double RoundHalfEven(double AValue)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless
    // someone changed it; be explicit instead of relying on that.
    const double fl = std::floor(AValue);
    const double diff = AValue - fl;
    if (diff > 0.5) return fl + 1.0;
    if (diff < 0.5) return fl;
    // Halfway cases go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fmod
    // -1) gives -2.
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

qint64 RoundToInt64(double AValue)
{
    return static_cast<qint64>(RoundHalfEven(AValue));
}

int RoundToInt(double AValue)
{
    // NaN gives 0, and other values, infinities included, are clamped to the int range, so 1e20
    // yields the int maximum.
    if (std::isnan(AValue)) return 0;
    return static_cast<int>(std::clamp(RoundHalfEven(AValue), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

namespace {
QString nonFinite(double AValue)
{
    if (std::isnan(AValue)) return QStringLiteral("NAN");
    return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString withSeparator(const char* ABegin, const char* AEnd, QChar ASeparator)
{
    // to_chars output is ASCII with "." as its decimal point, so a Latin-1 read and one replace
    // give the requested form.
    QString s = QString::fromLatin1(ABegin, AEnd - ABegin);
    if (ASeparator != QLatin1Char('.')) s.replace(QLatin1Char('.'), ASeparator);
    return s;
}
} // namespace

QString FormatFixed(double AValue, int ADecimals, QChar ADecimalSeparator)
{
    if (!std::isfinite(AValue)) return nonFinite(AValue);
    if (ADecimals < 0) ADecimals = 0;
    // 1e308 with many decimals needs 309 + decimals characters.
    std::string buf(static_cast<std::size_t>(330 + ADecimals), '\0');
    // Rounds correctly to ADecimals places: FormatFixed(1234.5678, 2, ',') gives "1234,57".
    auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), AValue, std::chars_format::fixed, ADecimals);
    return withSeparator(buf.data(), res.ptr, ADecimalSeparator);
}

QString FormatGeneral(double AValue, int APrecision, QChar ADecimalSeparator)
{
    if (!std::isfinite(AValue)) return nonFinite(AValue);
    if (APrecision < 1) APrecision = 1;
    // Zero, negative zero included, gives "0" without a sign.
    if (AValue == 0.0) return QStringLiteral("0");
    // Digits and decimal exponent of the value rounded to APrecision significant digits.
    std::array<char, 64> buf{};
    // Scientific form with APrecision - 1 decimals rounds to APrecision significant digits; 123456
    // at precision 4 gives "1.235e+05", so the exponent is 5 and the digits are "1235".
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), AValue, std::chars_format::scientific,
                             APrecision - 1);
    std::string sci(buf.data(), res.ptr);
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string mantissa = sci.substr(0, ePos);
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    // Trailing zeros are dropped, keeping at least one digit, so 1200 at precision 15 leaves
    // digits "12" with exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Plain notation is used for exponents from -5 up to APrecision - 1, otherwise E notation;
    // 123456 at precision 4 has exponent 5 and gives "1.235E5".
    const bool fixed = exponent >= -5 && exponent < APrecision;
    if (fixed) {
        if (exponent < 0) {
            // Exponent -4 with digits "123" gives "0.000123".
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto intLen = static_cast<std::size_t>(exponent + 1);
            // Fewer digits than integer places are padded with zeros: "12" with exponent 3 gives
            // "1200".
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen) + "." + digits.substr(intLen);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E";
        out += std::to_string(exponent);
    }
    return withSeparator(out.data(), out.data() + out.size(), ADecimalSeparator);
}

bool TryParseFloat(QStringView AText, double& AValue, QChar ADecimalSeparator)
{
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // Only plain spaces are trimmed, at both ends; any other whitespace makes the parse fail.
    while (i < n && AText[i] == QLatin1Char(' '))
        ++i;
    qsizetype end = n;
    while (end > i && AText[end - 1] == QLatin1Char(' '))
        --end;
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(end - i));
    bool sawDigit = false, sawSep = false, sawExp = false, expDigit = false;
    // A leading "+" is dropped and a "-" kept, because from_chars does not accept a "+".
    if (i < end && (AText[i] == QLatin1Char('+') || AText[i] == QLatin1Char('-'))) {
        if (AText[i] == QLatin1Char('-')) ascii += '-';
        ++i;
    }
    // Accepts digits, one separator before any exponent (rewritten as "."), and one e or E after a
    // mantissa digit, with an optional sign; any other character fails.
    for (; i < end; ++i) {
        const QChar c = AText[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (sawExp ? expDigit : sawDigit) = true;
            ascii += static_cast<char>(c.unicode());
        } else if (c == ADecimalSeparator && !sawSep && !sawExp) {
            sawSep = true;
            ascii += '.';
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && sawDigit && !sawExp) {
            sawExp = true;
            ascii += 'e';
            if (i + 1 < end && (AText[i + 1] == QLatin1Char('+') || AText[i + 1] == QLatin1Char('-'))) {
                ++i;
                ascii += static_cast<char>(AText[i].unicode());
            }
        } else {
            return false;
        }
    }
    // A mantissa without digits (".", "-") or an exponent without digits ("1e", "1e+") fails.
    if (!sawDigit || (sawExp && !expDigit)) return false;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    double value = 0;
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    // Out of range is split in two. A negative exponent, or, without an exponent, a value that is
    // zero or whose first nonzero digit follows the point, counts as underflow and gives 0;
    // anything else fails. So "1e-400" gives 0 and "1e400" gives false.
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0, overflow is no number of this type.
        const auto e = ascii.find('e');
        const bool tiny = e != std::string::npos ? ascii.compare(e, 2, "e-") == 0
                                                 : ascii.find_first_not_of("-0.") == std::string::npos ||
                                                       ascii.find('.') < ascii.find_first_of("123456789");
        if (!tiny) return false;
        value = 0.0;
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    AValue = value;
    return true;
}

namespace {
// Parses the integer syntax into sign and magnitude; AHex tells which digits were used.
bool parseIntegerSyntax(QStringView AText, bool& ANegative, quint64& AMagnitude, bool& AHex)
{
    qsizetype i = 0;
    const qsizetype n = AText.size();
    // Leading spaces are skipped but trailing ones are not, so "12 " fails.
    while (i < n && AText[i] == QLatin1Char(' '))
        ++i;
    ANegative = false;
    if (i < n && (AText[i] == QLatin1Char('+') || AText[i] == QLatin1Char('-'))) {
        ANegative = AText[i] == QLatin1Char('-');
        ++i;
    }
    AHex = false;
    // "$", "x", "X" or "0x" after the sign selects hex digits; "0x" with nothing after it leaves
    // no digits and fails below.
    if (i < n &&
        (AText[i] == QLatin1Char('$') || AText[i] == QLatin1Char('x') || AText[i] == QLatin1Char('X'))) {
        AHex = true;
        ++i;
    } else if (i + 1 < n && AText[i] == QLatin1Char('0') &&
               (AText[i + 1] == QLatin1Char('x') || AText[i + 1] == QLatin1Char('X'))) {
        AHex = true;
        i += 2;
    }
    if (i >= n) return false;
    const quint64 base = AHex ? 16 : 10;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        quint64 d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (AHex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (AHex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        // Checks value * base + d against the quint64 maximum before computing it, so a longer
        // input fails instead of wrapping.
        if (value > (std::numeric_limits<quint64>::max() - d) / base) return false;
        value = value * base + d;
    }
    AMagnitude = value;
    return true;
}

template <typename TSigned, typename TUnsigned> bool parseSigned(QStringView AText, TSigned& AValue)
{
    bool negative = false, hex = false;
    quint64 magnitude = 0;
    if (!parseIntegerSyntax(AText, negative, magnitude, hex)) return false;
    // Hex gives a bit pattern: any value up to the unsigned maximum is reinterpreted, so
    // "$FFFFFFFF" reads as -1 for 32 bits, and so does "-$1".
    if (hex) {
        if (magnitude > std::numeric_limits<TUnsigned>::max()) return false;
        auto bits = static_cast<TUnsigned>(magnitude);
        if (negative) bits = static_cast<TUnsigned>(TUnsigned(0) - bits);
        AValue = static_cast<TSigned>(bits);
        return true;
    }
    // Decimal allows one more for a minus sign, so "-2147483648" fits 32 bits; the negation is
    // done in the unsigned type.
    const quint64 limit = static_cast<quint64>(std::numeric_limits<TSigned>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return false;
    AValue = negative ? static_cast<TSigned>(TUnsigned(0) - static_cast<TUnsigned>(magnitude))
                      : static_cast<TSigned>(magnitude);
    return true;
}
} // namespace

bool TryParseInt32(QStringView AText, qint32& AValue)
{
    return parseSigned<qint32, quint32>(AText, AValue);
}

bool TryParseInt64(QStringView AText, qint64& AValue)
{
    return parseSigned<qint64, quint64>(AText, AValue);
}

bool TryParseUInt32(QStringView AText, quint32& AValue)
{
    bool negative = false, hex = false;
    quint64 magnitude = 0;
    if (!parseIntegerSyntax(AText, negative, magnitude, hex)) return false;
    // A minus sign is accepted only on zero, so "-0" reads 0; hex and decimal share the 32-bit
    // limit.
    if ((negative && magnitude != 0) || magnitude > std::numeric_limits<quint32>::max()) return false;
    AValue = static_cast<quint32>(magnitude);
    return true;
}
