#pragma once
// Text helpers of the toolkit: the stored text forms of numbers, booleans, colours, rectangles
// and dates, the short base-36 hash identifiers, base-N numbers, file-name cleaning, delimiter
// guessing, and the general string helpers (character classes, comparisons, search, case,
// mark-up stripping, JSON-style escapes). Stored forms never depend on the user's locale.
// Everything is stateless and may be called from any thread.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTime>
#include <bitset>
#include <initializer_list>

// A set of 8-bit characters. A character above U+00FF is never a member, whatever its low byte.
class TSetOfChar
{
public:
    // One character or an inclusive range of characters, for building a set in place:
    // TSetOfChar{'a', {'0', '9'}}.
    struct TCharRange
    {
        constexpr TCharRange(char AChar) : First(static_cast<unsigned char>(AChar)), Last(First) {}
        constexpr TCharRange(char16_t AChar) : First(AChar), Last(AChar) {}
        constexpr TCharRange(QChar AChar) : First(AChar.unicode()), Last(First) {}
        constexpr TCharRange(char16_t AFirst, char16_t ALast) : First(AFirst), Last(ALast) {}
        char16_t First;
        char16_t Last;
    };

    TSetOfChar() = default;
    TSetOfChar(std::initializer_list<TCharRange> AMembers);

    bool Contains(QChar AChar) const { return AChar.unicode() <= 0xFF && FBits.test(AChar.unicode()); }

private:
    std::bitset<256> FBits;
};

// Digit base of the base-N conversions: 2..36.
using TNumberBase = int;

class TnStr
{
public:
    TnStr() = delete;

    // --- Numbers (fixed English format: "." and no grouping) ---

    // The single widened exactly to double, in fixed notation with ADecimalDigitCount digits
    // (0.1 gives "0.1000000015" with 10 digits).
    static QString FloatToStrEn(float AFloat, int ADecimalDigitCount);
    // Raises EConvertError on bad text and on values beyond the range of a single.
    static float StrToFloatEn(const QString& AString);
    static float StrToFloatEnDef(const QString& AString, float ADefault);

    // --- Booleans ---

    // "True"/"False", or "-1"/"0" without AUseBoolStrs.
    static QString BoolToStr(bool B, bool UseBoolStrs);
    // A number under the process-wide format (not zero = true), else "True"/"False" in any case.
    static bool TryStrToBool(const QString& S, bool& Value);
    static bool StrToBool(const QString& S, bool ADefault);
    static bool StrToBoolDef(const QString& S, bool Default);
    // "true" or "false" in any ASCII case; numbers do not count.
    static bool IsBoolean(const QString& AString);

    // --- Colours (0xAARRGGBB) ---

    // APrefix and the last ADigits upper-case hexadecimal digits, zero-padded.
    static QString AlphaColorToStr(quint32 AColor, int ADigits, const QString& APrefix);
    // A leading "#" or "x" counts as "$", then the integer syntax. With a non-zero default, bad
    // text or a value outside 0..$FFFFFFFF gives the default; with 0, EConvertError.
    static quint32 StrToAlphaColor(const QString& AString, quint32 ADefaultColor);

    // --- Rectangles, points, dates ---

    // Left, Top, Right, Bottom with right and bottom exclusive (Right = Left + Width).
    static QString RectToStr(const QRect& ARect, const QString& ASeparator);
    // The coordinates as singles through FloatToStrEn.
    static QString RectFToStr(const QRectF& ARectF, const QString& ASeparator, int ADecimalDigitCount);
    // Four comma-separated numbers Left, Top, Right, Bottom; any other count gives the empty
    // rectangle; a part that is no number raises EConvertError.
    static QRect StrToRect(const QString& AStr);
    static QRectF StrToRectF(const QString& AStr);
    static QString PointToStr(const QPoint& APoint, const QString& ASeparator);
    // X and Y as singles in the general form (15 significant digits) under the process-wide format.
    static QString PointFToStr(const QPointF& APointF, const QString& ASeparator);

    // Patterns such as "yyyymmdd@hhnnss" and "hh:nn:ss" under the process-wide format.
    static QString DateTimeToStr(const QDateTime& ADT, const QString& AFormat);
    static QString TimeToStr(const QTime& ADT, const QString& AFormat);
    // The time of day of ADayFraction (a span in days: milliseconds / 86,400,000).
    static QString TimeToStr(double ADayFraction, const QString& AFormat);
    static QString NowToStr(const QString& AFormat);
    // Reads "yyyy-mm-dd hh:nn:ss" as local time (seconds, or the whole time, may be left out);
    // raises EConvertError on bad text.
    static QDateTime StrToDateTime(const QString& S);

    // --- Hexadecimal blocks ---

    static QString StrToHex(const QByteArray& Buffer);
    // Length / 2 bytes; from the first pair that is not two hexadecimal digits on, the bytes are 0.
    static QByteArray HexToStr(const QString& Buffer);

    // --- Hashes and identifiers ---

    // h := rotl(h, 5) xor unit over the UTF-16 units, read as signed.
    static int HashCodeInt(const QString& AString);
    // The hash plus 2^31 in base 36 ("abc" gives "ZIM6G3"); 1 to 7 characters.
    static QString HashShort32(const QString& AString);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    static QString NewGUID();
    static QString HashShort32NewGuid();
    // MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
    static QString HashMD5(const QString& AString);

    // --- Base-N (digits 0-9, A-Z); a base outside 2..36 raises EArgumentError ---

    static QString IntToBaseNStr(qint64 Value, TNumberBase base);
    // A leading "-" negates; other characters and digits not below the base are skipped; the
    // value wraps around modulo 2^64 instead of overflowing.
    static qint64 BaseNStrToInt(const QString& S, TNumberBase base);

    // --- File names and delimited text ---

    // The eight characters " * , / : ? \ | replaced, then trimmed (see Trim).
    static QString ValidFileName(const QString& AFileName, QChar AReplacementForIllegalChars);
    // The most frequent of comma, semicolon, TAB (comma on ties or when none occurs).
    static QChar EstimateDelimiter(const QString& AStr);
    // The more frequent of double quote and apostrophe (double quote on ties).
    static QChar EstimateQuoteChar(const QString& AStr);

    // --- Character classes ("letter": Unicode letter; "digit": Unicode decimal digit) ---
    // Each Is... test holds for the empty text.

    static bool IsNumber(const QString& AString);
    static bool IsFloat(const QString& AString);   // characters of + - . 0-9 E only
    static bool IsInteger(const QString& AString); // characters of + - 0-9 only
    static bool IsHex(const QString& AString);
    static bool IsLetter(const QString& AString);
    static bool IsLetterOrNumber(const QString& AString);
    static bool IsValid(const QString& AString, const QString& AValidChars);
    static bool IsValid(const QString& AString, std::initializer_list<QChar> AValidCharArr);
    static bool IsValid(const QString& AString, const TSetOfChar& AValidCharSet);
    static bool CharIsInArray(QChar AChar, std::initializer_list<QChar> ACharArray);
    static bool CharIsInSet(QChar AChar, const TSetOfChar& ACharSet);

    // --- Comparison and search ---

    // Letter case ignored for ASCII letters only.
    static bool IsSame(const QString& AStr1, const QString& AStr2, bool AIgnoreCase);
    // Ordinal by code units: negative, 0, positive.
    static int Compare(const QString& AStr1, const QString& AStr2, bool AIgnoreCase);
    // Numbers inside the texts compare by value ("file9" before "file10"): -1, 0, 1.
    static int NaturalCompareStr(const QString& Str1, const QString& Str2);
    // Case-sensitive; an empty ASubText is never contained.
    static bool Contains(const QString& AText, const QString& ASubText);
    // Both texts upper-cased under the user's locale first.
    static bool ContainsText(const QString& AText, const QString& ASubText);
    // AText starts with ASubText; an empty ASubText gives true.
    static bool Starts(const QString& AText, const QString& ASubText);
    // ASubText starts with AText, case ignored (the roles are the reverse of Starts).
    static bool StartsText(const QString& AText, const QString& ASubText);
    static bool Ends(const QString& AText, const QString& ASubText);
    static bool EndsText(const QString& AText, const QString& ASubText);
    // 1-based position of the last occurrence, 0 if none; an empty ASubstring gives length + 1.
    static int PosFromRight(const QString& AStr, const QString& ASubstring);
    static int FindCharFromRight(const QString& AStr, QChar AChar);
    static int CountChar(const QString& AStr, QChar AChar);

    // --- Separated lists (0-based indexes; empty items count) ---

    static int IndexOfStr(const QString& AText, const QString& AStr, QChar ASeperator);
    static int IndexOfText(const QString& AText, const QString& AStr, QChar ASeperator);
    // Empty when AIndex is out of range.
    static QString StrAtIndex(const QString& AText, int AIndex, QChar ASeperator);
    // An item of strict comma text; raises EListError when AIndex is out of range.
    static QString ItemOfCommaText(const QString& ACommaText, int AIndex);

    // --- Building and changing text ---

    // AString1 + ASeparator + AString2 when both are non-empty, else the non-empty one.
    static QString Concat(const QString& AString1, const QString& AString2, const QString& ASeparator);
    static QString IfStrIsEmpty(const QString& AString, const QString& AIfEmpty);
    static QString ReplaceText(const QString& AText, const QString& AFromText, const QString& AToText);
    static QString ReplaceStr(const QString& AText, const QString& AFromText, const QString& AToText);
    // Members of the given characters replaced by ANewChar.
    static QString ReplaceChars(const QString& AString, const TSetOfChar& ACharSet, QChar ANewChar);
    static QString ReplaceChars(const QString& AString, std::initializer_list<QChar> ACharArray,
                                QChar ANewChar);
    static QString ReplaceChars(const QString& AString, const QString& AChars, QChar ANewChar);
    // Non-members of the given characters replaced by ANewChar.
    static QString KeepChars(const QString& AString, const TSetOfChar& ACharSet, QChar ANewChar);
    static QString KeepChars(const QString& AString, std::initializer_list<QChar> ACharArray, QChar ANewChar);
    static QString KeepChars(const QString& AString, const QString& AChars, QChar ANewChar);
    // Leading and trailing characters up to U+0020 removed.
    static QString Trim(const QString& AStr);
    // ASCII letters only; every other character stays.
    static QString Uppercase(const QString& AStr);
    static QString Lowercase(const QString& AStr);
    // Lower case under the user's locale, then every character after a non-letter upper case
    // ("nORTH-west o'clock" gives "North-West O'Clock").
    static QString ProperCase(const QString& AString);

    // --- Mark-up and escapes ---

    // "<BR>" and "<HR>" become CR LF, tags from "<" to the next ">" are dropped; an unclosed
    // "<" stays as text.
    static QString StripHtml(const QString& S);
    static bool IsHTML(const QString& AValue);
    // Quote, backslash and the control characters \b \f \n \r \t, and everything from U+0080
    // on, as "\uXXXX".
    static QString Escape(const QString& AValue);
    // Raises EConvertError "Unexpected end of string" or "Invalid code at position N".
    static QString Unescape(const QString& AValue);

    // --- Files and codecs ---

    // AStr as one line ended by CR LF, Windows-1252 or, when it does not fit, UTF-8 with BOM.
    // Raises EFileError when the file cannot be written.
    static void SaveToFile(const QString& AStr, const QString& AFileName);
    // The first line, or every line followed by CR LF. Raises EFileError when unreadable.
    static QString LoadFromFile(const QString& AFileName, bool AOnlyFirstLine);
    // Salted obfuscation (not security) into upper-case hexadecimal text; Decrypt reverses it
    // with the same salt and raises EConvertError on text that Encrypt cannot have made.
    static QString Encrypt(const QString& InString, const QString& Salt);
    static QString Decrypt(const QString& InString, const QString& Salt);
};

class nStr : public TnStr
{
};
