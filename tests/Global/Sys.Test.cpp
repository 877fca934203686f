// The platform layer under the toolkit: number text, encodings, date patterns, errors.
#include "LocaleGuard.h"
#include "PlainMessageRecorder.h"
#include "Sys.DateTimeFormat.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

TEST(NumberFormat, FixedIsTheExactBinaryValueRounded)
{
    struct Case
    {
        double Value;
        int Digits;
        const char* Text;
    };
    // float literals stored as double show the float's exact binary value: 0.1f gives
    // 0.1000000015. Ties round to even: 2.5 gives 2 and 3.5 gives 4, and 0.125 is exact in binary,
    // so it gives 0.12. The sign stays on a value rounded to zero, and 1e20 is written in full
    // without an exponent.
    const Case cases[] = {
        {0.1f, 10, "0.1000000015"},
        {12.7f, 10, "12.6999998093"},
        {1.0f / 3.0f, 10, "0.3333333433"},
        {0.5f, 10, "0.5000000000"},
        {1.0f, 10, "1.0000000000"},
        {-2.5f, 10, "-2.5000000000"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.125, 2, "0.12"},
        {-0.0001, 2, "-0.00"},
        {1e20, 1, "100000000000000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.Value, c.Digits), QString::fromLatin1(c.Text)) << c.Value;
    // NaN is written as NAN, whatever the number of digits.
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), QStringLiteral("NAN"));
}

TEST(NumberFormat, GeneralHasFifteenSignificantDigits)
{
    struct Case
    {
        double Value;
        const char* Text;
    };
    // Fifteen significant digits show the error in 0.6f; 1234567890123456 needs sixteen, so it
    // switches to an exponent, rounded to ...46E15. Small values stay fixed down to 0.00001, and
    // 0.000001 becomes 1E-6, with no plus sign and no leading zeros in the exponent.
    const Case cases[] = {
        {2, "2"},
        {1.5, "1.5"},
        {0.6f, "0.600000023841858"},
        {-0.25, "-0.25"},
        {0, "0"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {300.0f, "300"},
        {0.1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.Value), QString::fromLatin1(c.Text)) << c.Value;
    // The third argument sets the decimal separator.
    EXPECT_EQ(FormatGeneral(1.5, 15, QLatin1Char(',')), QStringLiteral("1,5"));
}

TEST(NumberFormat, ParseFloatAcceptsOnlyTheStoredSyntax)
{
    struct Case
    {
        const char* Text;
        bool Ok;
        double Value;
    };
    // Blanks at either end, a sign, a missing integer or fraction part and an exponent are
    // accepted. A comma, empty text, a bare sign, an exponent without digits, inf, nan, hex and an
    // overflow such as 1e999 are rejected.
    const Case cases[] = {
        {"0.5", true, 0.5},  {" -1.25e2 ", true, -125}, {"+3", true, 3},     {".5", true, 0.5},
        {"5.", true, 5},     {"1E-3", true, 0.001},     {"1,5", false, 0},   {"", false, 0},
        {"-", false, 0},     {"1e", false, 0},          {"inf", false, 0},   {"nan", false, 0},
        {"1.2.3", false, 0}, {"0x10", false, 0},        {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        // v is checked only when parsing succeeds, so failing cases make no claim about it.
        double v = -42;
        EXPECT_EQ(TryParseFloat(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
        }
    }
    double v = 0;
    // With ',' passed as the separator, the comma form parses.
    EXPECT_TRUE(TryParseFloat(u"1,5", v, QLatin1Char(',')));
    EXPECT_DOUBLE_EQ(v, 1.5);
}

TEST(NumberFormat, StoredFormsIgnoreTheProcessLocale)
{
    // ASSERT stops the test if the German locale cannot be set.
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok()) << "the German locale is missing (scripts/install-deps.sh generates it)";
    char c[16];
    // snprintf shows that the C library now writes a comma, so the checks below prove these
    // functions do not follow it.
    std::snprintf(c, sizeof c, "%.1f", 0.5);
    ASSERT_STREQ(c, "0,5") << "the locale did not take effect";
    EXPECT_EQ(FormatFixed(0.1f, 10), QStringLiteral("0.1000000015"));
    EXPECT_EQ(FormatGeneral(1.5), QStringLiteral("1.5"));
    double v = 0;
    EXPECT_TRUE(TryParseFloat(u"2.25", v));
    EXPECT_DOUBLE_EQ(v, 2.25);
    EXPECT_FALSE(TryParseFloat(u"2,25", v));
}

TEST(NumberFormat, RoundingIsHalfToEven)
{
    // Ties go to the even neighbour: 84.5 gives 84, 85.5 gives 86, -1.5 gives -2.
    // 0.49999999999999994 lies just below one half and gives 0.
    const double in[] = {84.5, 85.5, -0.5, -1.5, 0.49999999999999994, 2.6};
    const double out[] = {84, 86, 0, -2, 0, 3};
    for (std::size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(RoundHalfEven(in[i]), out[i]) << in[i];
    // RoundToInt uses the same rule, clamps to the int limits and maps NaN to 0.
    EXPECT_EQ(RoundToInt(84.5), 84);
    EXPECT_EQ(RoundToInt(-1.5), -2);
    EXPECT_EQ(RoundToInt(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundToInt(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(NumberFormat, IntegerSyntax)
{
    struct Case
    {
        const char* Text;
        bool Ok;
        qint64 Value;
    };
    // $, x and 0X mark hex; $FFFFFFFF fills 32 bits and reads as -1, while $100000000 is too wide.
    // Leading blanks are accepted but a trailing one is not, and a prefix without digits fails.
    const Case cases32[] = {
        {"42", true, 42},
        {"  -7", true, -7},
        {"+8", true, 8},
        {"$FF", true, 255},
        {"x1f", true, 31},
        {"0X10", true, 16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"12 ", false, 0},
        {"1.0", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"ab", false, 0},
    };
    for (const auto& c : cases32) {
        qint32 v = 0;
        EXPECT_EQ(TryParseInt32(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
    }
    // The unsigned reader takes values up to 4294967295 and rejects any minus sign.
    quint32 u = 0;
    EXPECT_TRUE(TryParseUInt32(u"4278255360", u));
    EXPECT_EQ(u, 0xFF00FF00u);
    EXPECT_FALSE(TryParseUInt32(u"4294967296", u));
    EXPECT_FALSE(TryParseUInt32(u"-1", u));
    // The 64-bit reader accepts its minimum and rejects one more than its maximum.
    qint64 w = 0;
    EXPECT_TRUE(TryParseInt64(u"-9223372036854775808", w));
    EXPECT_EQ(w, std::numeric_limits<qint64>::min());
    EXPECT_FALSE(TryParseInt64(u"9223372036854775808", w));
}

TEST(Encoding, Windows1252RoundTripAndFallback)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // All 256 bytes go through the 8-bit reader; the byte values must come back unchanged through
    // StringToAnsi, so no two bytes share a character.
    const QString text = AnsiToString(all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE4), QChar(0x00E4));
    EXPECT_EQ(StringToAnsi(text), all);

    // used reports which encoding EncodeAnsiOrUtf8Bom chose.
    TTextEncoding used{};
    // Every character fits the code page, so the bytes are 8-bit without a mark.
    EXPECT_EQ(EncodeAnsiOrUtf8Bom(u"Zoë €", &used), QByteArray("Zo\xEB \x80"));
    EXPECT_EQ(used, TTextEncoding::Ansi);
    const QString polish = QStringLiteral("Łukasz Nowak");
    // One character outside the code page sends the whole text to UTF-8 with a mark, which
    // DecodeText reads back.
    const QByteArray bytes = EncodeAnsiOrUtf8Bom(polish, &used);
    EXPECT_EQ(used, TTextEncoding::UTF8);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(DecodeText(bytes), polish);
    // StringToAnsi writes '?' for a character it cannot map and clears ok.
    bool ok = true;
    EXPECT_EQ(StringToAnsi(polish, &ok), QByteArray("?ukasz Nowak"));
    EXPECT_FALSE(ok);
}

TEST(Encoding, ATextWhose8BitBytesWouldReadBackOtherwiseIsWrittenAsUtf8WithAMark)
{
    const struct
    {
        QString Text;
        TTextEncoding Used;
    } cases[] = {
        {QStringLiteral("\u00EF\u00BB\u00BFGpJobID=7"), TTextEncoding::UTF8}, // "ï»¿": the UTF-8 mark
        {QStringLiteral("\u00FF\u00FEa=b"), TTextEncoding::UTF8},             // "ÿþ": UTF-16 LE
        {QStringLiteral("\u00FE\u00FFa=b"), TTextEncoding::UTF8},             // "þÿ": UTF-16 BE
        {QStringLiteral("\u00EF\u00BB"), TTextEncoding::Ansi},                // two of three bytes
        {QStringLiteral("\u00FF\u00FF"), TTextEncoding::Ansi},
        {QStringLiteral("a\u00EF\u00BB\u00BF"), TTextEncoding::UTF8}, // not at the start, but UTF-8
        {QStringLiteral("\u00FE"), TTextEncoding::Ansi},
        // 8-bit bytes that are UTF-8 with a byte above 127 would read back as UTF-8: "MÃ¼ller" as
        // "Müller", "Ã°" (a letter and a symbol) as one letter.
        {QStringLiteral("M\u00C3\u00BCller"), TTextEncoding::UTF8},
        {QStringLiteral("5\u00C3\u00B0C"), TTextEncoding::UTF8},
        {QStringLiteral("M\u00C3ller \u00BC"), TTextEncoding::Ansi}, // no UTF-8: stays 8-bit
        {QStringLiteral("M\u00FCller"), TTextEncoding::Ansi},
        {QStringLiteral("plain"), TTextEncoding::Ansi},
    };
    // Whatever encoding is chosen, decoding the bytes must give the text back; for Ansi the bytes
    // must equal StringToAnsi.
    for (const auto& c : cases) {
        TTextEncoding used{};
        const QByteArray bytes = EncodeAnsiOrUtf8Bom(c.Text, &used);
        EXPECT_EQ(used, c.Used) << c.Text.toStdString();
        EXPECT_EQ(DecodeText(bytes), c.Text) << c.Text.toStdString();
        if (c.Used == TTextEncoding::Ansi) {
            EXPECT_EQ(bytes, StringToAnsi(c.Text)) << c.Text.toStdString();
        }
    }
}

TEST(Encoding, ByteOrderMarkDecidesTheReader)
{
    const QString text = QStringLiteral("ő€");
    // With the mark written, DecodeText reports the same encoding it was given.
    for (auto enc : {TTextEncoding::UTF8, TTextEncoding::UTF16LE, TTextEncoding::UTF16BE}) {
        TTextEncoding detected = TTextEncoding::Ansi;
        EXPECT_EQ(DecodeText(EncodeText(text, enc, true), &detected), text);
        EXPECT_EQ(detected, enc);
    }
    // detected starts at UTF8, so the check shows it is overwritten with Ansi for unmarked
    // non-UTF-8 bytes.
    TTextEncoding detected = TTextEncoding::UTF8;
    EXPECT_EQ(DecodeText(QByteArray("\xE9t\xE9"), &detected), QStringLiteral("été"));
    EXPECT_EQ(detected, TTextEncoding::Ansi);
    // nullptr means no encoding is reported; the third argument is the caller's default.
    EXPECT_EQ(DecodeText(QByteArray("\xC3\xA9"), nullptr, TTextEncoding::UTF8), QStringLiteral("é"));
}

TEST(Encoding, Utf8WithoutAMarkIsReadAsUtf8AndOtherBytesAs8Bit)
{
    // As spreadsheets save tables: UTF-8 without a byte-order mark. Only bytes that are UTF-8 and
    // hold one above 127 are; ASCII and every other text read as the 8-bit code page, as before.
    const struct
    {
        QByteArray Bytes;
        QString Text;
        TTextEncoding Detected;
    } cases[] = {
        {"J\xC3\xBCrgen M\xC3\xBCller", QStringLiteral("Jürgen Müller"), TTextEncoding::UTF8},
        {"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", QStringLiteral("Łukasz Żółć"),
         TTextEncoding::UTF8},
        {"\xE2\x82\xAC 5\r\n\xF0\x9F\x98\x80", QStringLiteral("€ 5\r\n\U0001F600"), TTextEncoding::UTF8},
        {"J\xFCrgen M\xFCller", QStringLiteral("Jürgen Müller"), TTextEncoding::Ansi},
        {"plain ASCII", QStringLiteral("plain ASCII"), TTextEncoding::Ansi},
        {"", QString(), TTextEncoding::Ansi},
        // One byte that is no UTF-8 makes the whole text 8-bit.
        {"M\xC3\xBCller, Wei\xDF", QStringLiteral("MÃ¼ller, Weiß"), TTextEncoding::Ansi},
        {"end \xC3", QStringLiteral("end Ã"), TTextEncoding::Ansi},             // cut short
        {"\xC0\xAF", QStringLiteral("À¯"), TTextEncoding::Ansi},                // overlong "/"
        {"\xED\xA0\x80", QStringLiteral("í\u00A0€"), TTextEncoding::Ansi},      // a surrogate
        {"\xF4\x90\x80\x80", QStringLiteral("ô\u0090€€"), TTextEncoding::Ansi}, // above U+10FFFF
    };
    for (const auto& c : cases) {
        // detected starts at UTF16BE, which no case expects, so every case proves the value was
        // set.
        TTextEncoding detected = TTextEncoding::UTF16BE;
        EXPECT_EQ(DecodeText(c.Bytes, &detected), c.Text) << c.Bytes.toHex().constData();
        EXPECT_EQ(detected, c.Detected) << c.Bytes.toHex().constData();
    }
    // A mark still decides, and a caller's own default is kept.
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFEM\0\xFC\0", 6)), QStringLiteral("Mü"));
    // For unmarked bytes the caller's UTF-16 LE default applies, so the two bytes form one code
    // unit, low byte first.
    EXPECT_EQ(DecodeText(QByteArray("\xC3\xBC"), nullptr, TTextEncoding::UTF16LE), QStringLiteral("\uBCC3"));
}

TEST(DateTimeFormat, StoredPatternsFormatAndTranslate)
{
    // The English settings with both separators replaced: '/' in a pattern writes the date
    // separator and ':' the time separator.
    TFormatSettings fs = TFormatSettings::English();
    fs.DateSeparator = QLatin1Char('.');
    fs.TimeSeparator = QLatin1Char(':');
    const QDateTime dt(QDate(2024, 1, 31), QTime(15, 45, 2, 7));
    struct Case
    {
        const char* Pattern;
        const char* Text;
    };
    // mm after hh means minutes, as nn does, while m elsewhere is the month; quoted text is copied
    // as it is, and zzz writes milliseconds with three digits. am/pm writes lowercase and AMPM
    // uppercase, and both switch to a twelve-hour clock.
    const Case cases[] = {
        {"yyyymmdd@hhnnss", "20240131@154502"},
        {"hh:nn:ss", "15:45:02"},
        {"hh:mm", "15:45"},
        {"d/m/yy", "31.1.24"},
        {"mmm dddd", "Jan Wednesday"},
        {"h:nn am/pm", "3:45 pm"},
        {"'yyyy' \"mm\" zzz", "yyyy mm 007"},
        {"hh:nn AMPM", "03:45 PM"},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.Pattern);
        EXPECT_EQ(FormatDateTime(pattern, dt, fs), QString::fromLatin1(c.Text)) << c.Pattern;
        // Patterns with mmm skip the comparison with Qt's formatting of the translated pattern.
        if (!pattern.contains(QLatin1String("mmm"))) {
            EXPECT_EQ(QLocale(QLocale::English).toString(dt, StoredToQtDateTimePattern(pattern, fs)),
                      QString::fromLatin1(c.Text))
                << c.Pattern;
        }
    }
    // Builds a file name from a fixed prefix and the timestamp.
    EXPECT_EQ(QStringLiteral("Metadata.csv_") + FormatDateTime(QStringLiteral("yyyymmdd@hhnnss"), dt, fs),
              QStringLiteral("Metadata.csv_20240131@154502"));
    // Going the other way, Qt's MM becomes mm, its minutes mm become nn and HH becomes hh.
    EXPECT_EQ(QtToStoredDateTimePattern(QStringLiteral("dd.MM.yyyy HH:mm")),
              QStringLiteral("dd.mm.yyyy hh:nn"));
}

TEST(Errors, MessagesAndPlainMessageHandler)
{
    try {
        // Message and what() give the same text here.
        throw EConvertError(QStringLiteral("'abc' is not a valid integer value"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    // Assert throws only when its condition is false.
    EXPECT_THROW(Assert(false, QStringLiteral("stream given")), EAssertionFailed);
    EXPECT_NO_THROW(Assert(true, QStringLiteral("stream given")));
    // The recorder collects every message shown while it is alive.
    PlainMessageRecorder recorder;
    ShowPlainMessage(QStringLiteral("Error in TCsvList.LoadFromStream"));
    EXPECT_EQ(recorder.Messages, QStringList{QStringLiteral("Error in TCsvList.LoadFromStream")});
}

TEST(Errors, ExceptionMessageNamesWhatWasCaught)
{
    struct TCase
    {
        std::exception_ptr Error;
        QString Message;
    };
    // ExceptionMessage takes Message from project exceptions, keeping non-ASCII text, and what()
    // from standard ones; anything else becomes "Unknown error.".
    const TCase cases[] = {
        // The project's own message, not the UTF-8 bytes of what().
        {std::make_exception_ptr(EFileError(QStringLiteral("Cannot open \"Größe.csv\""))),
         QStringLiteral("Cannot open \"Größe.csv\"")},
        {std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("disk full")},
        {std::make_exception_ptr(42), QStringLiteral("Unknown error.")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExceptionMessage(c.Error), c.Message);
}
