/*
 * Converts between text and bytes in ANSI (Windows-1252), UTF-8 and UTF-16. ANSI conversion uses
 * kHigh for the bytes 0x80..0x9F in both directions and maps every other byte to the character of
 * the same value. DecodeText picks the encoding from a byte-order mark. Without one it decodes
 * with the given default, and an ANSI default is first checked for UTF-8. EncodeAnsiOrUtf8Bom
 * chooses ANSI only when those same checks would read its bytes back as ANSI.
 */
#include "Sys.Encoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {
// Windows-1252 characters of the bytes 0x80..0x9F; the others equal their byte value.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString AnsiToString(const char* AData, qsizetype ALength)
{
    // One character per byte, so the result has exactly ALength characters.
    QString result(ALength, Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < ALength; ++i) {
        const auto b = static_cast<unsigned char>(AData[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return result;
}

int CharToAnsi(QChar AChar)
{
    const char16_t u = AChar.unicode();
    // ASCII and 0xA0..0xFF map to their own byte; any other character is searched in kHigh, and
    // one found nowhere gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u) return static_cast<int>(0x80 + i);
    return -1;
}

bool FitsAnsi(QStringView AText)
{
    for (QChar c : AText)
        if (CharToAnsi(c) < 0) return false;
    return true;
}

QByteArray StringToAnsi(QStringView AText, bool* AOk)
{
    // Each UTF-16 unit gives one byte. An unmappable unit becomes '?' and clears ok, so a
    // character outside the BMP turns into two '?'.
    QByteArray result(AText.size(), Qt::Uninitialized);
    bool ok = true;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const int b = CharToAnsi(AText[i]);
        if (b < 0) ok = false;
        result[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    if (AOk) *AOk = ok;
    return result;
}

namespace {
// The text of bytes that read as UTF-8 (UTF-8 with a byte above 127); false for any other bytes.
bool DecodeUtf8WithoutMark(const QByteArray& ABytes, QString& AText)
{
    // Pure ASCII returns false: it reads the same as ANSI, so DecodeText goes on treating it as
    // ANSI.
    return std::any_of(ABytes.cbegin(), ABytes.cend(), [](char c) { return (c & 0x80) != 0; }) &&
           DecodeUtf8Strict(ABytes, AText);
}
} // namespace

bool DecodeUtf8Strict(const QByteArray& ABytes, QString& AText)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    AText = decoder.decode(ABytes);
    return !decoder.hasError();
}

bool ReadsAsUtf8(const QByteArray& ABytes)
{
    QString text;
    return DecodeUtf8WithoutMark(ABytes, text);
}

QByteArray EncodeAnsiOrUtf8Bom(QStringView AText, TTextEncoding* AUsed)
{
    bool ok = false;
    QByteArray ansi = StringToAnsi(AText, &ok);
    // A text that begins like a byte-order mark ("ï»¿", "ÿþ", "þÿ") or whose bytes are UTF-8
    // ("MÃ¼ller") would come back in another encoding, as other characters.
    if (ok && (DetectBom(ansi, nullptr) > 0 || ReadsAsUtf8(ansi))) ok = false;
    if (AUsed) *AUsed = ok ? TTextEncoding::Ansi : TTextEncoding::UTF8;
    // The UTF-8 fallback carries a mark, so DecodeText recognises it without checking the bytes.
    return ok ? ansi : EncodeText(AText, TTextEncoding::UTF8, true);
}

int DetectBom(const QByteArray& ABytes, TTextEncoding* AEncoding)
{
    const auto at = [&](int i) { return static_cast<unsigned char>(ABytes.at(i)); };
    TTextEncoding enc = TTextEncoding::Ansi;
    int len = 0;
    if (ABytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        enc = TTextEncoding::UTF8;
        len = 3;
    } else if (ABytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        enc = TTextEncoding::UTF16LE;
        len = 2;
    } else if (ABytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        enc = TTextEncoding::UTF16BE;
        len = 2;
    }
    // With no mark AEncoding is left untouched, which lets DecodeText keep its default.
    if (AEncoding && len > 0) *AEncoding = enc;
    return len;
}

QString DecodeText(const QByteArray& ABytes, TTextEncoding* ADetected, TTextEncoding ADefault)
{
    TTextEncoding enc = ADefault;
    const int bom = DetectBom(ABytes, &enc);
    // Only an ANSI default is checked for UTF-8; any other default with no mark is decoded as that
    // default.
    if (bom == 0 && enc == TTextEncoding::Ansi) {
        QString utf8;
        const bool isUtf8 = DecodeUtf8WithoutMark(ABytes, utf8);
        if (ADetected) *ADetected = isUtf8 ? TTextEncoding::UTF8 : TTextEncoding::Ansi;
        return isUtf8 ? utf8 : AnsiToString(ABytes);
    }
    if (ADetected) *ADetected = enc;
    const QByteArray body = ABytes.mid(bom);
    switch (enc) {
    case TTextEncoding::Ansi:
        return AnsiToString(body);
    case TTextEncoding::UTF8:
        // After a mark the body is decoded leniently: invalid sequences become replacement
        // characters, with no fall back to ANSI.
        return QString::fromUtf8(body);
    case TTextEncoding::UTF16LE: {
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return dec.decode(body);
    }
    case TTextEncoding::UTF16BE: {
        QStringDecoder dec(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return dec.decode(body);
    }
    }
    return {};
}

QByteArray EncodeText(QStringView AText, TTextEncoding AEncoding, bool AWithBom)
{
    QByteArray out;
    switch (AEncoding) {
    case TTextEncoding::Ansi:
        // ANSI ignores AWithBom and replaces unmappable characters with '?'.
        return StringToAnsi(AText);
    case TTextEncoding::UTF8:
        if (AWithBom) out = QByteArray("\xEF\xBB\xBF", 3);
        return out + AText.toUtf8();
    case TTextEncoding::UTF16LE:
    case TTextEncoding::UTF16BE: {
        const bool le = AEncoding == TTextEncoding::UTF16LE;
        if (AWithBom) out = le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        out.reserve(out.size() + AText.size() * 2);
        // Each UTF-16 code unit is written as two bytes in the chosen order; a surrogate pair
        // passes through as its two units.
        for (QChar c : AText) {
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            const char hi = static_cast<char>(c.unicode() >> 8);
            out.append(le ? lo : hi).append(le ? hi : lo);
        }
        return out;
    }
    }
    return out;
}
