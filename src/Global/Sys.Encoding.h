#pragma once
// Text encodings of stored files. The "system's 8-bit code page" is Windows-1252 on every
// platform (own table, so that files read the same on Windows and Linux). When a text to be
// written 8-bit holds a character that code page lacks, it is written as UTF-8 with a
// byte-order mark instead; every reader honours a byte-order mark. Nothing becomes "?".
// Spreadsheets save UTF-8 without a mark: a text without one that is UTF-8 and holds a byte
// above 127 is read as UTF-8, every other one as Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringView>

enum class TTextEncoding : uint8_t { Ansi, UTF8, UTF16LE, UTF16BE };

// Windows-1252 bytes to text. The five unassigned bytes (81, 8D, 8F, 90, 9D) map to the
// C1 control characters of the same value, as Windows does.
QString AnsiToString(const char* AData, qsizetype ALength);
inline QString AnsiToString(const QByteArray& ABytes)
{
    return AnsiToString(ABytes.constData(), ABytes.size());
}

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int CharToAnsi(QChar AChar);

// True when every character of AText has a Windows-1252 byte.
bool FitsAnsi(QStringView AText);

// Text to Windows-1252 bytes. Characters the code page lacks become "?" and AOk (when given)
// is set false; callers that must not lose text use EncodeAnsiOrUtf8Bom instead.
QByteArray StringToAnsi(QStringView AText, bool* AOk = nullptr);

// AText := the bytes read as UTF-8; false, AText undefined, when they are no UTF-8 (a broken or
// cut sequence, an overlong form, a surrogate, a code point above U+10FFFF).
bool DecodeUtf8Strict(const QByteArray& ABytes, QString& AText);

// True when ABytes, without a byte-order mark, would be read as UTF-8: they are UTF-8 and hold a
// byte above 127.
bool ReadsAsUtf8(const QByteArray& ABytes);

// The bytes of a text file's content: Windows-1252 when every character fits and the bytes read
// back as the same text (they neither begin like a byte-order mark nor read as UTF-8), else
// UTF-8 with BOM.
QByteArray EncodeAnsiOrUtf8Bom(QStringView AText, TTextEncoding* AUsed = nullptr);

// Bytes of a text file to text: a byte-order mark (UTF-8, UTF-16 LE/BE) decides the encoding
// and is dropped. Without one, ADefault does; the default, Windows-1252, stands for "UTF-8 when
// the bytes read as UTF-8, else Windows-1252". ADetected tells which encoding was used.
QString DecodeText(const QByteArray& ABytes, TTextEncoding* ADetected = nullptr,
                   TTextEncoding ADefault = TTextEncoding::Ansi);

// Encodes AText in AEncoding, with a byte-order mark for the UTF encodings when AWithBom.
QByteArray EncodeText(QStringView AText, TTextEncoding AEncoding, bool AWithBom);

// Length of the byte-order mark at the start of ABytes (0 when none) and its encoding.
int DetectBom(const QByteArray& ABytes, TTextEncoding* AEncoding);
