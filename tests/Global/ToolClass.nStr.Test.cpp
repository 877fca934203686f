// The text helpers: stored forms of values, short hashes, base-N numbers and the string helpers.
#include "LocaleGuard.h"
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolClass.nStr.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Builds a QString from UTF-8, so literals such as "Grüße" and "中" come through intact.
QString q(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// The message of the EConvertError (or other Exception) that AAction raises; empty if none.
template <typename TException, typename TAction> QString raisedMessage(TAction AAction)
{
    try {
        AAction();
    } catch (const TException& e) {
        return e.Message();
    }
    // Reached only when AAction returns normally. An exception of another type is not caught here
    // and passes to gtest, which reports it as a failure.
    return {};
}

} // namespace

// --- Numbers and booleans ---

TEST(nStrNumbers, FloatToStrEnWritesTheSinglesBinaryValue)
{
    struct Case
    {
        float Value;
        const char* Text;
    };
    // FloatToStrEn writes the exact binary value of the float to the given number of decimals. For
    // example, 0.1f is 0.10000000149…, which gives "0.1000000015", and 12.7f is 12.69999980…,
    // which gives "12.6999998093".
    const Case cases[] = {
        {0.1f, "0.1000000015"}, {12.7f, "12.6999998093"}, {1.0f / 3.0f, "0.3333333433"},
        {0.5f, "0.5000000000"}, {1.0f, "1.0000000000"},   {-2.5f, "-2.5000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::FloatToStrEn(c.Value, 10), q(c.Text)) << c.Value;
    // With no decimals, 2.5 gives "2", so a tie does not round up here.
    EXPECT_EQ(nStr::FloatToStrEn(2.5f, 0), q("2"));
}

TEST(nStrNumbers, StrToFloatEnReadsTheFixedFormOnly)
{
    // Reading back the ten-decimal text gives the same float exactly, so stored values round-trip.
    EXPECT_EQ(nStr::StrToFloatEn(q("0.1000000015")), 0.1f);
    // An exponent form is read as well.
    EXPECT_EQ(nStr::StrToFloatEn(q("-1.25e2")), -125.0f);
    // A comma as decimal separator is rejected: the Def variants return their default, and
    // StrToFloatEn raises EConvertError quoting the text.
    EXPECT_EQ(nStr::StrToFloatEnDef(q("1,5"), 7.0f), 7.0f);
    EXPECT_EQ(nStr::StrToFloatEnDef(q(""), 7.0f), 7.0f);
    EXPECT_EQ(nStr::StrToFloatEnDef(q("2.5"), 7.0f), 2.5f);
    EXPECT_EQ(raisedMessage<EConvertError>([] { nStr::StrToFloatEn(q("1,5")); }),
              q("'1,5' is not a valid floating point value"));
    // Beyond the range of a single there is no value to return.
    EXPECT_EQ(nStr::StrToFloatEnDef(q("1e300"), 7.0f), 7.0f);
    EXPECT_THROW(nStr::StrToFloatEn(q("1e300")), EConvertError);
}

// Any number counts as a boolean (non-zero is true, so -1 and 2.5 are true and 0.0 is false), and
// blanks around a number are allowed. The words True and False match in any case but allow no
// trailing blank, and "yes" fails.
TEST(nStrNumbers, BooleanReadersTakeNumbersAndWords)
{
    struct Case
    {
        const char* Text;
        bool Ok;
        bool Value;
    };
    const Case cases[] = {
        {"1", true, true},      {"-1", true, true},    {"2.5", true, true},  {"0", true, false},
        {"0.0", true, false},   {" 3 ", true, true},   {"TRUE", true, true}, {"false", true, false},
        {"FaLsE", true, false}, {"yes", false, false}, {"", false, false},   {"True ", false, false},
        {"1,5", false, false},
    };
    for (const auto& c : cases) {
        // v starts as the opposite of the expected value, so a reader that leaves v untouched
        // would fail the check.
        bool v = !c.Value;
        EXPECT_EQ(nStr::TryStrToBool(q(c.Text), v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
        // On bad text, StrToBoolDef returns its default. StrToBool, called here with false, comes
        // back false.
        EXPECT_EQ(nStr::StrToBoolDef(q(c.Text), true), c.Ok ? c.Value : true) << c.Text;
        EXPECT_EQ(nStr::StrToBool(q(c.Text), false), c.Ok ? c.Value : false) << c.Text;
    }
    // The second argument picks the form: the words True/False, or the numbers -1/0.
    EXPECT_EQ(nStr::BoolToStr(true, true), q("True"));
    EXPECT_EQ(nStr::BoolToStr(false, true), q("False"));
    EXPECT_EQ(nStr::BoolToStr(true, false), q("-1"));
    EXPECT_EQ(nStr::BoolToStr(false, false), q("0"));
    // IsBoolean accepts only the two words, matched in any case, and nothing else.
    EXPECT_TRUE(nStr::IsBoolean(q("TRUE")));
    EXPECT_TRUE(nStr::IsBoolean(q("false")));
    EXPECT_FALSE(nStr::IsBoolean(q("1")));
    EXPECT_FALSE(nStr::IsBoolean(q("truex")));
    EXPECT_FALSE(nStr::IsBoolean(q("")));
}

// A German locale writes the decimal separator as a comma, but stored forms must keep the dot.
TEST(nStrNumbers, StoredFormsIgnoreAGermanLocale)
{
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok());
    char c[16];
    // The snprintf check proves the locale switch took effect. Without it, the checks below could
    // pass without testing anything.
    std::snprintf(c, sizeof c, "%.1f", 0.5);
    ASSERT_STREQ(c, "0,5") << "the locale did not take effect";

    EXPECT_EQ(nStr::FloatToStrEn(0.1f, 10), q("0.1000000015"));
    EXPECT_EQ(nStr::StrToFloatEn(q("0.1000000015")), 0.1f);
    EXPECT_EQ(nStr::StrToFloatEnDef(q("1,5"), 3.0f), 3.0f);
    EXPECT_EQ(nStr::BoolToStr(true, true), q("True"));
    bool v = false;
    EXPECT_TRUE(nStr::TryStrToBool(q("2.5"), v));
    EXPECT_TRUE(v);
    EXPECT_TRUE(nStr::TryStrToBool(q("0.0"), v));
    EXPECT_FALSE(v);
    // "0,5" is still rejected under the German locale, so the reader never takes the locale's
    // separator.
    EXPECT_FALSE(nStr::TryStrToBool(q("0,5"), v));
    // RectFToStr writes left, top, right, bottom: 0.5+2 gives 2.5 and 1+3 gives 4, shown with two
    // decimals.
    EXPECT_EQ(nStr::RectFToStr(QRectF(0.5, 1, 2, 3), q(","), 2), q("0.50,1.00,2.50,4.00"));
    EXPECT_EQ(nStr::PointFToStr(QPointF(1.5, -2), q(";")), q("1.5;-2"));
}

// --- Colours ---

TEST(nStrColours, AlphaColorToStrKeepsTheLastDigits)
{
    // The colour is written as eight hex digits, and only the last N are kept: six drops the alpha
    // byte FF, and ten pads with two leading zeros.
    EXPECT_EQ(nStr::AlphaColorToStr(0xFF0080C0u, 8, q("#")), q("#FF0080C0"));
    EXPECT_EQ(nStr::AlphaColorToStr(0xFF0080C0u, 6, q("#")), q("#0080C0"));
    EXPECT_EQ(nStr::AlphaColorToStr(0xFFFF0000u, 8, q("#")), q("#FFFF0000"));
    EXPECT_EQ(nStr::AlphaColorToStr(0x000000ABu, 8, q("#")), q("#000000AB"));
    EXPECT_EQ(nStr::AlphaColorToStr(0xFF0080C0u, 10, q("")), q("00FF0080C0"));
}

TEST(nStrColours, StrToAlphaColorReadsTheIntegerSyntax)
{
    // Bad text returns the default passed in, so black here stands for "no colour read".
    const quint32 black = 0xFF000000u, green = 0xFF00FF00u;
    struct Case
    {
        QString Text;
        bool Ok;
        quint32 Value;
    };
    // The prefixes #, x, X, $ and 0x are accepted, as is plain decimal. Six hex digits give alpha
    // 0 (0x0000FF00), not an opaque colour.
    const Case cases[] = {
        {q("#FF00FF00"), true, green},
        {q("xFF00FF00"), true, green},
        {q("$FF00FF00"), true, green},
        {q("4278255360"), true, green},
        {q("0xFF00FF00"), true, green},
        {q("XFF00FF00"), true, green},
        {q("#00FF00"), true, 0x0000FF00u},
        {q("#ff00ff00"), true, green},
        {q("0"), true, 0},
        {q("#FFFFFFFF"), true, 0xFFFFFFFFu},
        // Bad text: empty, a blank before "#", the lone U+0000, negative or beyond 32 bits.
        {q(""), false, 0},
        {q(" #FF00FF00"), false, 0},
        {QString(QChar(0)), false, 0},
        {q("zz"), false, 0},
        {q("-1"), false, 0},
        {q("$1FFFFFFFF"), false, 0},
        {q("4294967296"), false, 0},
        {q("#"), false, 0},
        {q("#FF00FF00 "), false, 0},
    };
    for (const auto& c : cases) {
        // With a non-zero default, bad text returns that default. With 0 as default, bad text
        // raises EConvertError instead, while valid text still returns its value.
        EXPECT_EQ(nStr::StrToAlphaColor(c.Text, black), c.Ok ? c.Value : black) << c.Text.toStdString();
        if (c.Ok) {
            EXPECT_EQ(nStr::StrToAlphaColor(c.Text, 0), c.Value) << c.Text.toStdString();
        } else {
            // The message quotes the text as given, including any blanks.
            EXPECT_EQ(raisedMessage<EConvertError>([&] { nStr::StrToAlphaColor(c.Text, 0); }),
                      QStringLiteral("'%1' is not a valid integer value").arg(c.Text))
                << c.Text.toStdString();
        }
    }
}

// --- Rectangles, points, dates ---

TEST(nStrGeometry, RectanglesRoundTripWithExclusiveRightAndBottom)
{
    const QRect r(1, 2, 3, 4); // right and bottom edges at 4 and 6
    // Right and bottom are written exclusively: 1+3 gives 4 and 2+4 gives 6, not QRect's inclusive
    // right() and bottom() of 3 and 5.
    EXPECT_EQ(nStr::RectToStr(r, q(",")), q("1,2,4,6"));
    EXPECT_EQ(nStr::StrToRect(q("1,2,4,6")), r);
    // Blanks and 0x hex are read. The exclusive right 7 and bottom 8 become QRect's inclusive 6
    // and 7.
    EXPECT_EQ(nStr::StrToRect(q(" -5, 0x10, 7,8")), QRect(QPoint(-5, 16), QPoint(6, 7)));
    EXPECT_EQ(nStr::RectToStr(QRect(), q(";")), q("0;0;0;0"));
    // Fewer than four parts give an empty rectangle at the origin rather than an error.
    for (const char* text : {"1,2,3", "", "1"}) {
        const QRect empty = nStr::StrToRect(q(text));
        EXPECT_TRUE(empty.left() == 0 && empty.top() == 0 && empty.width() == 0 && empty.height() == 0)
            << text;
        EXPECT_EQ(nStr::StrToRectF(q(text)), QRectF(0, 0, 0, 0)) << text;
    }
    // The message quotes only the part that failed.
    EXPECT_EQ(raisedMessage<EConvertError>([] { nStr::StrToRect(q("1,2,x,4")); }),
              q("'x' is not a valid integer value"));
    // At most four parts: the fourth keeps the extra comma and is then no number.
    EXPECT_EQ(raisedMessage<EConvertError>([] { nStr::StrToRect(q("1,2,3,4,5")); }),
              q("'4,5' is not a valid integer value"));

    // The third and fourth numbers are a corner, not a size, so (2,3) is the bottom-right point.
    EXPECT_EQ(nStr::StrToRectF(q("0.5,1,2,3")), QRectF(QPointF(0.5, 1), QPointF(2, 3)));
    // Coordinates pass through single precision, so 0.1 shows as 0.1000000015.
    EXPECT_EQ(nStr::RectFToStr(QRectF(QPointF(0.1, 1), QPointF(2, 3)), q(";"), 10),
              q("0.1000000015;1.0000000000;2.0000000000;3.0000000000"));
    EXPECT_THROW(nStr::StrToRectF(q("0.5,1,2,x")), EConvertError);
}

TEST(nStrGeometry, PointsAsIntegersAndGeneralFloats)
{
    // Integer points take no decimals. PointFToStr writes up to 15 significant digits and drops
    // trailing zeros, so 2 stays "2".
    EXPECT_EQ(nStr::PointToStr(QPoint(-3, 4), q(",")), q("-3,4"));
    // Points are single precision, so 0.6 shows the single's value.
    EXPECT_EQ(nStr::PointFToStr(QPointF(0.6, 2), q(",")), q("0.600000023841858,2"));
}

TEST(nStrDates, FormatsWithTheStoredPatterns)
{
    const QDateTime dt(QDate(2024, 1, 31), QTime(15, 45, 2));
    // In the pattern, mm is the month and nn the minutes.
    EXPECT_EQ(nStr::DateTimeToStr(dt, q("yyyymmdd@hhnnss")), q("20240131@154502"));
    EXPECT_EQ(nStr::TimeToStr(QTime(1, 2, 3), q("hh:nn:ss")), q("01:02:03"));
    // Remaining time as milliseconds / 86,400,000; whole days drop out.
    EXPECT_EQ(nStr::TimeToStr(3723000 / 86400000.0, q("hh:nn:ss")), q("01:02:03"));
    // Whole days drop out: 1.5 days leaves half a day, which is 12:00:00.
    EXPECT_EQ(nStr::TimeToStr(1.5, q("hh:nn:ss")), q("12:00:00"));
    EXPECT_EQ(nStr::TimeToStr(0.0, q("hh:nn:ss")), q("00:00:00"));
    // One millisecond short of a day still shows 23:59:59, so milliseconds are dropped rather than
    // rounded up.
    EXPECT_EQ(nStr::TimeToStr(86399999 / 86400000.0, q("hh:nn:ss")), q("23:59:59"));

    const QString pattern = q("yyyymmdd@hhnnss");
    const QString before = nStr::DateTimeToStr(QDateTime::currentDateTime(), pattern);
    const QString now = nStr::NowToStr(pattern);
    const QString after = nStr::DateTimeToStr(QDateTime::currentDateTime(), pattern);
    // The pattern is fixed-width and runs from year to second, so comparing the texts compares the
    // times. NowToStr must fall between the two clock readings.
    EXPECT_TRUE(before <= now && now <= after) << now.toStdString();
}

TEST(nStrDates, StrToDateTimeReadsIsoLikeText)
{
    // Single-digit fields are allowed and the time is optional; a date alone means midnight.
    EXPECT_EQ(nStr::StrToDateTime(q("2024-01-31 14:25:01")), QDateTime(QDate(2024, 1, 31), QTime(14, 25, 1)));
    EXPECT_EQ(nStr::StrToDateTime(q("2024-1-5 4:05")), QDateTime(QDate(2024, 1, 5), QTime(4, 5)));
    EXPECT_EQ(nStr::StrToDateTime(q("2024-02-29")), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Rejected are month 13, 29 February of the non-leap 2023, hour 24, day-first order, the ISO
    // "T" separator and trailing text. Each raises EConvertError quoting the text.
    for (const char* bad : {"", "2024-13-01 00:00:00", "2023-02-29 00:00:00", "2024-01-31 24:00:00",
                            "31.01.2024 14:25:01", "2024-01-31T14:25:01", "2024-01-31 14:25:01x"})
        EXPECT_EQ(raisedMessage<EConvertError>([&] { nStr::StrToDateTime(q(bad)); }),
                  QStringLiteral("'%1' is not a valid date and time").arg(q(bad)))
            << bad;
}

// --- Hexadecimal blocks, hashes, base-N ---

TEST(nStrHex, BytesToHexAndBack)
{
    // The length is given so the leading zero byte is kept in the array.
    const QByteArray bytes("\x00\xAB\x7F\xFF", 4);
    EXPECT_EQ(nStr::StrToHex(bytes), q("00AB7FFF"));
    // Hex digits are read in either case. A trailing odd digit is ignored, so "414" gives the
    // single byte 0x41.
    EXPECT_EQ(nStr::HexToStr(q("00ab7Fff")), bytes);
    EXPECT_EQ(nStr::HexToStr(q("414")), QByteArray("A"));
    EXPECT_EQ(nStr::StrToHex(QByteArray()), q(""));
    // Decoding stops at the first bad pair; the remaining bytes are zero.
    EXPECT_EQ(nStr::HexToStr(q("41zz42")), QByteArray("A\0\0", 3));
    // The output length is half the digit count (six digits give three bytes). Once a pair fails,
    // that byte and all later ones stay zero.
    EXPECT_EQ(nStr::HexToStr(q("4g")), QByteArray("\0", 1));
}

TEST(nStrHash, ShortIdentifiers)
{
    EXPECT_EQ(nStr::HashCodeInt(q("abc")), 0x18823);
    EXPECT_EQ(nStr::HashShort32(q("abc")), q("ZIM6G3"));
    EXPECT_EQ(nStr::HashShort32(q("")), q("ZIK0ZK"));
    // The hash is case-sensitive, so "ABC" and "abc" differ.
    EXPECT_NE(nStr::HashShort32(q("ABC")), nStr::HashShort32(q("abc")));
    // "@" and five U+0000 rotate bit 6 up to bit 31: the hash is $80000000.
    const QString top = q("@") + QString(5, QChar(0));
    EXPECT_EQ(nStr::HashCodeInt(top), std::numeric_limits<qint32>::min());
    // The most negative hash value gives the short form "0".
    EXPECT_EQ(nStr::HashShort32(top), q("0"));
    // The rotation wraps: bits leaving the top come back at the bottom.
    EXPECT_EQ(nStr::HashCodeInt(q("@") + QString(6, QChar(0))), 1 << 4);

    // A GUID is braces around uppercase hex groups of 8-4-4-4-12 digits. Two calls must differ.
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString g1 = nStr::NewGUID(), g2 = nStr::NewGUID();
    EXPECT_TRUE(guid.match(g1).hasMatch()) << g1.toStdString();
    EXPECT_NE(g1, g2);
    const QString id = nStr::HashShort32NewGuid();
    // The short id from a new GUID has one to seven uppercase letters or digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Z]{1,7}$")).match(id).hasMatch())
        << id.toStdString();

    // MD5 comes out as 32 lowercase hex digits.
    EXPECT_EQ(nStr::HashMD5(q("")), q("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(nStr::HashMD5(q("abc")), q("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(nStr::HashMD5(q("ä")), q("8419b71c87a225a2c70b50486fbee545"));
}

// Digits run 0-9 then A-Z, up to base 36. Negatives get a minus sign rather than two's complement,
// so -1 in base 2 is "-1". Both ends of the qint64 range convert.
TEST(nStrBaseN, IntToBaseNStr)
{
    constexpr qint64 min = std::numeric_limits<qint64>::min(), max = std::numeric_limits<qint64>::max();
    struct Case
    {
        qint64 Value;
        int Base;
        const char* Text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {-35, 36, "-Z"},
        {255, 16, "FF"},
        {5, 2, "101"},
        {-1, 2, "-1"},
        {4294967295LL, 36, "1Z141Z3"},
        {min, 10, "-9223372036854775808"},
        {max, 10, "9223372036854775807"},
        {max, 36, "1Y2P0IJ32E8E7"},
        {min, 16, "-8000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nStr::IntToBaseNStr(c.Value, c.Base), q(c.Text)) << c.Text;
        // Every case is also read back, so writing and reading agree across the range.
        EXPECT_EQ(nStr::BaseNStrToInt(q(c.Text), c.Base), c.Value) << c.Text;
    }
    // The minimum is -2^63, which in base 2 is "-1" followed by 63 zeros.
    EXPECT_EQ(nStr::IntToBaseNStr(min, 2), q("-1") + QString(63, QLatin1Char('0')));
}

// A leading minus, even doubled, makes the value negative. Later minus signs, blanks and
// characters outside the base are skipped, so "1-2" reads as 12 and "19" in base 8 reads as 1. An
// empty text or a lone "-" gives 0.
TEST(nStrBaseN, BaseNStrToIntSkipsAndWraps)
{
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char* Text;
        int Base;
        qint64 Value;
    };
    // The wrap follows from modulo 2^64: 2^64+1 gives 1, and -(2^64-1) gives 1.
    const Case cases[] = {
        {"-zz", 36, -1295},
        {"1-2", 10, 12},
        {"ff", 16, 255},
        {"19", 8, 1},
        {"", 10, 0},
        {"-", 10, 0},
        {" 4 2 ", 10, 42},
        {"--5", 10, -5},
        // Past the Int64 range the value wraps around modulo 2^64.
        {"9223372036854775808", 10, min},
        {"18446744073709551617", 10, 1},
        {"-18446744073709551615", 10, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::BaseNStrToInt(q(c.Text), c.Base), c.Value) << c.Text;
    // A base outside 2..36 raises EArgumentError in both directions.
    for (int bad : {1, 37, 0, -10}) {
        EXPECT_THROW(nStr::IntToBaseNStr(1, bad), EArgumentError) << bad;
        EXPECT_THROW(nStr::BaseNStrToInt(q("1"), bad), EArgumentError) << bad;
    }
}

// --- File names and delimited text ---

TEST(nStrText, ValidFileNameAndGuessers)
{
    // The listed reserved characters become the given replacement and the ends are trimmed. "<"
    // and ">" are kept.
    EXPECT_EQ(nStr::ValidFileName(q(" a/b:c "), QLatin1Char('_')), q("a_b_c"));
    EXPECT_EQ(nStr::ValidFileName(q("x<y>"), QLatin1Char('_')), q("x<y>"));
    EXPECT_EQ(nStr::ValidFileName(q("\"*,/:?\\|"), QLatin1Char('_')), q("________"));
    // Control characters and blanks at both ends are removed, while inner blanks stay.
    EXPECT_EQ(nStr::ValidFileName(q("\t\x01 Jahrgang 5 \n"), QLatin1Char('_')), q("Jahrgang 5"));

    struct Case
    {
        const char* Text;
        QChar Delimiter;
        QChar Quote;
    };
    // In these cases the more frequent candidate wins: "a;b;c,d" gives ';' and "'a';'b';\"c\""
    // gives '\''. A tie or an empty text gives ',' and '"'.
    const Case cases[] = {
        {"a;b,c", ',', '"'}, {"a;b;c,d", ';', '"'}, {"a\tb\tc;d", '\t', '"'},     {"", ',', '"'},
        {"it's", ',', '\''}, {"a\"b'c", ',', '"'},  {"'a';'b';\"c\"", ';', '\''},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nStr::EstimateDelimiter(q(c.Text)), c.Delimiter) << c.Text;
        EXPECT_EQ(nStr::EstimateQuoteChar(q(c.Text)), c.Quote) << c.Text;
    }
}

// --- Character classes and sets ---

TEST(nStrClasses, EveryCharacterTests)
{
    // Each predicate tests every character of the whole text, so an empty text passes.
    struct Case
    {
        bool (*Test)(const QString&);
        const char* Name;
        const char* Text;
        bool Result;
    };
    // IsNumber takes decimal digits of any script but not superscripts. IsFloat checks characters
    // only, so "E..+" passes while a lowercase e or a comma fails. IsInteger allows ASCII digits
    // and signs anywhere. IsHex takes no 0x prefix.
    const Case cases[] = {
        {&nStr::IsNumber, "IsNumber", "", true},
        {&nStr::IsNumber, "IsNumber", "20240131142501", true},
        {&nStr::IsNumber, "IsNumber", "2024-01-31", false},
        {&nStr::IsNumber, "IsNumber", "\u0661\u0662\u0663", true}, // Arabic-Indic digits
        {&nStr::IsNumber, "IsNumber", "\u00B2", false},            // superscript two is no decimal digit
        {&nStr::IsFloat, "IsFloat", "-1.5E3", true},
        {&nStr::IsFloat, "IsFloat", "E..+", true},
        {&nStr::IsFloat, "IsFloat", "1e3", false},
        {&nStr::IsFloat, "IsFloat", "1,5", false},
        {&nStr::IsInteger, "IsInteger", "+12-", true},
        {&nStr::IsInteger, "IsInteger", "1.0", false},
        {&nStr::IsInteger, "IsInteger", "\u0661", false},
        {&nStr::IsHex, "IsHex", "09afAF", true},
        {&nStr::IsHex, "IsHex", "0x1", false},
        {&nStr::IsLetter, "IsLetter", "Ab\u00E9\u4E2D\u00AA", true},
        {&nStr::IsLetter, "IsLetter", "a1", false},
        {&nStr::IsLetter, "IsLetter", "a_", false},
        {&nStr::IsLetterOrNumber, "IsLetterOrNumber", "a1\u00E9\u0661", true},
        {&nStr::IsLetterOrNumber, "IsLetterOrNumber", "a\u00B2", false},
        {&nStr::IsLetterOrNumber, "IsLetterOrNumber", "a b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Test(q(c.Text)), c.Result) << c.Name << " " << c.Text;
}

TEST(nStrClasses, SetsArraysAndTexts)
{
    // A TSetOfChar holds single characters and ranges up to U+00FF. U+0141 is not stored, nor is
    // it folded to its low byte 0x41.
    const TSetOfChar digitsAndA{'a', {'0', '9'}, u'\u00FF', u'\u0141'};
    EXPECT_TRUE(digitsAndA.Contains(QLatin1Char('5')));
    EXPECT_TRUE(digitsAndA.Contains(QLatin1Char('a')));
    EXPECT_TRUE(digitsAndA.Contains(QChar(0xFF)));
    EXPECT_FALSE(digitsAndA.Contains(QLatin1Char('b')));
    EXPECT_FALSE(digitsAndA.Contains(QChar(0x141))); // above U+00FF: never a member
    EXPECT_FALSE(digitsAndA.Contains(QChar(0x41)));  // its low byte was not added either
    // Even the full 00..FF range excludes a character above U+00FF.
    EXPECT_FALSE(nStr::CharIsInSet(QChar(0x161), TSetOfChar{{0x00, 0xFF}}));
    EXPECT_TRUE(nStr::CharIsInSet(QChar(0x61), TSetOfChar{{0x00, 0xFF}}));

    EXPECT_TRUE(nStr::CharIsInArray(QLatin1Char('b'), {'a', 'b'}));
    EXPECT_FALSE(nStr::CharIsInArray(QLatin1Char('c'), {'a', 'b'}));
    // An empty array contains nothing.
    EXPECT_FALSE(nStr::CharIsInArray(QLatin1Char('c'), {}));

    // IsValid checks that every character is allowed, whether the allowed ones are given as a
    // string, a list or a set. An empty text always passes.
    EXPECT_TRUE(nStr::IsValid(q("abba"), q("ab")));
    EXPECT_FALSE(nStr::IsValid(q("abc"), q("ab")));
    EXPECT_TRUE(nStr::IsValid(q("abba"), {'a', 'b'}));
    EXPECT_FALSE(nStr::IsValid(q("abc"), {'a', 'b'}));
    EXPECT_TRUE(nStr::IsValid(q("a09"), digitsAndA));
    EXPECT_FALSE(nStr::IsValid(q("a\u0141"), digitsAndA));
    EXPECT_TRUE(nStr::IsValid(q(""), q("")));

    // Characters above U+00FF stay even when the set holds their low byte (U+0141 / "A").
    EXPECT_EQ(nStr::ReplaceChars(q("A\u0141b"), TSetOfChar{'A', 'b'}, QLatin1Char('_')), q("_\u0141_"));
    EXPECT_EQ(nStr::ReplaceChars(q("a,b;c"), {',', ';'}, QLatin1Char(' ')), q("a b c"));
    // A string of characters does hold U+0141, unlike a set, so it is replaced here.
    EXPECT_EQ(nStr::ReplaceChars(q("a,b;\u0141"), q(";\u0141"), QLatin1Char('.')), q("a,b.."));
    // KeepChars replaces every character that is not allowed. The Arabic-Indic digit U+0661 falls
    // outside '0'..'9' and is replaced.
    EXPECT_EQ(nStr::KeepChars(q("a1b2\u0661"), TSetOfChar{{'0', '9'}}, QLatin1Char('_')), q("_1_2_"));
    EXPECT_EQ(nStr::KeepChars(q("a1b2"), {'a', 'b'}, QLatin1Char('_')), q("a_b_"));
    EXPECT_EQ(nStr::KeepChars(q("a1\u0141"), q("\u01411"), QLatin1Char('_')), q("_1\u0141"));
}

// --- Comparison and search ---

TEST(nStrCompare, OrdinalWithAsciiCaseFolding)
{
    // The third argument turns on case folding, which applies to ASCII letters only, so "ä" and
    // "Ä" differ.
    EXPECT_TRUE(nStr::IsSame(q("abc"), q("ABC"), true));
    EXPECT_FALSE(nStr::IsSame(q("abc"), q("ABC"), false));
    EXPECT_FALSE(nStr::IsSame(q("ä"), q("Ä"), true)); // ASCII letters only
    EXPECT_FALSE(nStr::IsSame(q("ab"), q("abc"), true));
    EXPECT_LT(nStr::Compare(q("a"), q("b"), false), 0);
    // By code, 'B' (0x42) sorts before 'a' (0x61). With folding it becomes 'b' and sorts after.
    // "ß" is equal in both texts, so only the ASCII letters needed folding.
    EXPECT_LT(nStr::Compare(q("B"), q("a"), false), 0);
    EXPECT_GT(nStr::Compare(q("B"), q("a"), true), 0);
    EXPECT_EQ(nStr::Compare(q("Straße"), q("STRAßE"), true), 0);
    EXPECT_LT(nStr::Compare(q("ab"), q("abc"), true), 0);
    // Without folding the order is by code, so é (0xE9) sorts after z (0x7A).
    EXPECT_GT(nStr::Compare(q("\u00E9"), q("z"), false), 0);
}

TEST(nStrCompare, NaturalOrder)
{
    struct Case
    {
        const char* A;
        const char* B;
        int Result;
    };
    // Digit runs compare as numbers, including a decimal fraction, so "2.10" < "2.9" (2.1 against
    // 2.9) and "10" > "9.99". When the values are equal, leading zeros or an extra ".0" sort
    // later.
    const Case cases[] = {
        {"file9", "file10", -1},
        {"file10", "file9", 1},
        {"a1.25", "a1.5", -1},
        {"a1", "a01", -1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"a", "b", -1},
        {"ab", "a", 1},
        {"x2.0", "x2", 1},
        {"v1.2.3", "v1.2.4", -1},
        {"a1.b", "a1.c", -1},
        {"10", "9.99", 1},
        {"007", "7", 1},
        {"2.10", "2.9", -1},
        // Long digit runs compare exactly, not through a rounded floating-point value.
        {"n12345678901234567890", "n12345678901234567891", -1},
        {"n0.12345678901234567891", "n0.1234567890123456789", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nStr::NaturalCompareStr(q(c.A), q(c.B)), c.Result) << c.A << " / " << c.B;
        // Each pair is also checked reversed, so the result must be antisymmetric.
        EXPECT_EQ(nStr::NaturalCompareStr(q(c.B), q(c.A)), -c.Result) << c.B << " / " << c.A;
    }
}

TEST(nStrSearch, ContainsStartsEnds)
{
    EXPECT_TRUE(nStr::Contains(q("abc"), q("bc")));
    EXPECT_FALSE(nStr::Contains(q("abc"), q("BC")));
    // An empty text to look for is never found, not even in an empty text.
    EXPECT_FALSE(nStr::Contains(q("abc"), q("")));
    EXPECT_FALSE(nStr::Contains(QString(), QString()));
    EXPECT_TRUE(nStr::ContainsText(q("StyleBookDark"), q("dark")));
    // ContainsText folds case beyond ASCII, so "GRÜ" is found in "Grüße".
    EXPECT_TRUE(nStr::ContainsText(q("Grüße"), q("GRÜ")));
    EXPECT_FALSE(nStr::ContainsText(q("abc"), q("")));

    // Null and empty texts behave alike.
    EXPECT_TRUE(nStr::Starts(q("abc"), q("")));
    // Any text, even a null one, starts and ends with the empty text.
    EXPECT_TRUE(nStr::Starts(QString(), q("")));
    EXPECT_TRUE(nStr::Ends(QString(), q("")));
    EXPECT_TRUE(nStr::Starts(q("abc"), q("ab")));
    EXPECT_FALSE(nStr::Starts(q("abc"), q("AB")));
    EXPECT_TRUE(nStr::Ends(q("abc"), q("bc")));
    EXPECT_FALSE(nStr::Ends(q("abc"), q("ab")));
    // StartsText: the second text starts with the first.
    EXPECT_TRUE(nStr::StartsText(q("STY"), q("stylebook")));
    EXPECT_FALSE(nStr::StartsText(q("stylebook"), q("STY")));
    EXPECT_TRUE(nStr::StartsText(q(""), QString()));
    // EndsText ignores case, so ".jpg" matches "Photo.JPG".
    EXPECT_TRUE(nStr::EndsText(q("Photo.JPG"), q(".jpg")));
    EXPECT_FALSE(nStr::EndsText(q("Photo.JPG"), q(".png")));
    EXPECT_TRUE(nStr::EndsText(QString(), q("")));

    // Positions are 1-based, with 0 for not found. The last "bc" of "abcabc" starts at 0-based 4,
    // so 5 is returned. The empty text gives length+1.
    EXPECT_EQ(nStr::PosFromRight(q("abcabc"), q("bc")), 5);
    EXPECT_EQ(nStr::PosFromRight(q("abc"), q("abc")), 1);
    EXPECT_EQ(nStr::PosFromRight(q("abc"), q("x")), 0);
    EXPECT_EQ(nStr::PosFromRight(q("abc"), q("")), 4);
    EXPECT_EQ(nStr::PosFromRight(QString(), q("")), 1);
    // FindCharFromRight is 1-based as well: the last '.' of "a.b.c" is at 0-based 3, so 4 is
    // returned.
    EXPECT_EQ(nStr::FindCharFromRight(q("a.b.c"), QLatin1Char('.')), 4);
    EXPECT_EQ(nStr::FindCharFromRight(q("abc"), QLatin1Char('.')), 0);
    EXPECT_EQ(nStr::CountChar(q("a.b.c."), QLatin1Char('.')), 3);
    EXPECT_EQ(nStr::CountChar(q(""), QLatin1Char('.')), 0);
}

TEST(nStrLists, SeparatedItems)
{
    // Item indexes are 0-based and empty items count. IndexOfStr matches case-sensitively and
    // finds "b" at item 3, while IndexOfText also matches "B" at item 2. A text containing the
    // separator matches no single item.
    EXPECT_EQ(nStr::IndexOfStr(q("a;;B;b"), q(""), QLatin1Char(';')), 1);
    EXPECT_EQ(nStr::IndexOfStr(q("a;;B;b"), q("b"), QLatin1Char(';')), 3);
    EXPECT_EQ(nStr::IndexOfText(q("a;;B;b"), q("b"), QLatin1Char(';')), 2);
    EXPECT_EQ(nStr::IndexOfStr(q("a;b"), q("c"), QLatin1Char(';')), -1);
    EXPECT_EQ(nStr::IndexOfText(q("a;b"), q("A;B"), QLatin1Char(';')), -1);
    EXPECT_EQ(nStr::StrAtIndex(q("a;b;;c"), 1, QLatin1Char(';')), q("b"));
    EXPECT_EQ(nStr::StrAtIndex(q("a;b;;c"), 3, QLatin1Char(';')), q("c"));
    // An index past the last item, or a negative one, gives an empty text.
    EXPECT_EQ(nStr::StrAtIndex(q("a;b;;c"), 4, QLatin1Char(';')), q(""));
    EXPECT_EQ(nStr::StrAtIndex(q("a;b;;c"), -1, QLatin1Char(';')), q(""));
}

TEST(nStrLists, ItemOfStrictCommaText)
{
    struct Case
    {
        const char* Text;
        int Index;
        const char* Item;
    };
    // Empty items are kept, including the one after a trailing comma. A quote opens a quoted item
    // only at the start of the item, and a doubled quote inside yields one quote.
    const Case cases[] = {
        {"a,,b,", 0, "a"},
        {"a,,b,", 1, ""},
        {"a,,b,", 2, "b"},
        {"a,,b,", 3, ""},
        {"\"x,y\",z", 0, "x,y"},
        {"\"x,y\",z", 1, "z"},
        {"\"say \"\"hi\"\"\",z", 0, "say \"hi\""},
        {" a , b", 0, " a "},
        {" a , b", 1, " b"},           // blanks are ordinary characters
        {"a\"b,c", 0, "a\"b"},         // a quote inside an item is plain text
        {"\"open,end", 0, "open,end"}, // an unclosed quote runs to the end
        {"\"\"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::ItemOfCommaText(q(c.Text), c.Index), q(c.Item)) << c.Text << " [" << c.Index << "]";
    // An index at or beyond the item count raises EListError with the index, and an empty text has
    // no item 0.
    EXPECT_EQ(raisedMessage<EListError>([] { nStr::ItemOfCommaText(q("a,,b,"), 4); }),
              q("List index out of bounds (4)"));
    EXPECT_EQ(raisedMessage<EListError>([] { nStr::ItemOfCommaText(q(""), 0); }),
              q("List index out of bounds (0)"));
    EXPECT_EQ(raisedMessage<EListError>([] { nStr::ItemOfCommaText(q("a"), -1); }),
              q("List index out of bounds (-1)"));
}

// --- Building and changing text ---

TEST(nStrChange, ConcatReplaceTrimCase)
{
    // The separator goes in only when both parts are non-empty.
    EXPECT_EQ(nStr::Concat(q("a"), q(""), q("-")), q("a"));
    EXPECT_EQ(nStr::Concat(q(""), q("b"), q("-")), q("b"));
    EXPECT_EQ(nStr::Concat(q("a"), q("b"), q("-")), q("a-b"));
    EXPECT_EQ(nStr::Concat(q(""), q(""), q("-")), q(""));
    EXPECT_EQ(nStr::IfStrIsEmpty(q(""), q("x")), q("x"));
    // A blank is not empty, so it is kept.
    EXPECT_EQ(nStr::IfStrIsEmpty(q(" "), q("x")), q(" "));

    // ReplaceText ignores case and replaces every match, while ReplaceStr is case-sensitive. An
    // empty pattern leaves the text unchanged.
    EXPECT_EQ(nStr::ReplaceText(q("Hello hello HELLO"), q("hello"), q("x")), q("x x x"));
    EXPECT_EQ(nStr::ReplaceText(q("[Name] and [NAME]"), q("[name]"), q("Eva")), q("Eva and Eva"));
    EXPECT_EQ(nStr::ReplaceStr(q("Hello hello"), q("hello"), q("x")), q("Hello x"));
    EXPECT_EQ(nStr::ReplaceText(q("abc"), q(""), q("x")), q("abc"));
    EXPECT_EQ(nStr::ReplaceStr(q("abc"), q(""), q("x")), q("abc"));
    // Inserted text is not searched again, so each "a" becomes "aa" once and the text stops at
    // six.
    EXPECT_EQ(nStr::ReplaceStr(q("aaa"), q("a"), q("aa")), q("aaaaaa"));

    // Trim removes every character up to U+0020, including controls, but not the no-break space
    // U+00A0.
    EXPECT_EQ(nStr::Trim(q("\t\n x y \r\x01")), q("x y"));
    EXPECT_EQ(nStr::Trim(q("\u00A0x\u00A0")), q("\u00A0x\u00A0")); // above U+0020
    EXPECT_EQ(nStr::Trim(q("   ")), q(""));

    // The case changes apply to ASCII letters only, so ä and Ä stay as they are.
    EXPECT_EQ(nStr::Uppercase(q("äb")), q("äB"));
    EXPECT_EQ(nStr::Lowercase(q("ÄB")), q("Äb"));
    EXPECT_EQ(nStr::Uppercase(q("a-z{}")), q("A-Z{}"));
}

TEST(nStrChange, ProperCase)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
    // Each letter that follows a non-letter (a hyphen, apostrophe, digit, blank, "<" or "/") is
    // raised and the others are lowered. Non-ASCII letters such as É and Æ change case too.
    const Case cases[] = {
        {"nORTH-west o'clock", "North-West O'Clock"},
        {"2nd place", "2Nd Place"},
        {"<b>bold</b>", "<B>Bold</B>"},
        {"ÉCOLE de BEAUX-ARTS", "École De Beaux-Arts"},
        {"", ""},
        {"ÆSIR øl", "Æsir Øl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::ProperCase(q(c.In)), q(c.Out)) << c.In;
}

// --- Mark-up and escapes ---

TEST(nStrMarkup, StripHtml)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
    // Tags are dropped, and BR and HR in any case become CRLF.
    const Case cases[] = {
        {"a<b>c</b><br>d", "ac\r\nd"},
        {"x<HR>y<Br>", "x\r\ny\r\n"},
        {"plain", "plain"},
        {"<i>a</i> < b", "a < b"},
        // A ">" before the tag is text; it neither duplicates text nor ends the tag.
        {"a>b<c>d", "a>bd"},
        // An unclosed "<" keeps the rest as text.
        {"a<b", "a<b"},
        {"<b>x</b> y<z", "x y<z"},
        {"a<b<c>d", "ad"},
        {"<>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::StripHtml(q(c.In)), q(c.Out)) << c.In;

    // A closing tag, a self-closing tag or a BR counts as HTML. An unclosed "<" or plain text with
    // a slash does not.
    EXPECT_TRUE(nStr::IsHTML(q("a</b>")));
    EXPECT_TRUE(nStr::IsHTML(q("<br/>")));
    EXPECT_TRUE(nStr::IsHTML(q("x<Br>y")));
    EXPECT_FALSE(nStr::IsHTML(q("a<b")));
    EXPECT_FALSE(nStr::IsHTML(q("1 / 2")));
}

TEST(nStrMarkup, EscapeAndUnescape)
{
    EXPECT_EQ(nStr::Escape(q("a\"\\\b\f\n\r\t/")), q("a\\u0022\\u005C\\u0008\\u000C\\u000A\\u000D\\u0009/"));
    EXPECT_EQ(nStr::Escape(q("é€\x7F\x01")), q("\\u00E9\\u20AC\x7F\x01"));
    const QString sample = q("Zoë \"quoted\"\\path\ttab\r\n€ ") + QChar(0xD83D) + QChar(0xDE00);
    // The sample includes a surrogate pair, so each half must escape and come back intact.
    EXPECT_EQ(nStr::Unescape(nStr::Escape(sample)), sample);

    struct Case
    {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"a\\u0041", "aA"},           {"\\u00e9\\u00E9", "éé"},
        {"\\\\\\/\\\"", "\\/\""},     {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"no escapes", "no escapes"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nStr::Unescape(q(c.In)), q(c.Out)) << c.In;

    struct Bad
    {
        const char* In;
        const char* Message;
    };
    const Bad bad[] = {
        {"a\\", "Unexpected end of string"},       {"a\\x", "Invalid code at position 2"},
        {"\\u12", "Invalid code at position 1"},   {"ab\\u12G4", "Invalid code at position 3"},
        {"\\U0041", "Invalid code at position 1"},
    };
    for (const auto& b : bad)
        EXPECT_EQ(raisedMessage<EConvertError>([&] { nStr::Unescape(q(b.In)); }), q(b.Message)) << b.In;
}

// --- Files and codecs ---

TEST(nStrFiles, SaveAndLoadTextFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ansi = dir.filePath(QStringLiteral("ansi.txt"));
    nStr::SaveToFile(q("Grüße"), ansi);
    // With every character in Windows-1252, the file is written in that encoding and a CRLF is
    // appended.
    EXPECT_EQ(readAll(ansi), QByteArray("Gr\xFC\xDF"
                                        "e\r\n"));
    // true reads the first line only, without its break. false reads the whole text with the CRLF
    // kept.
    EXPECT_EQ(nStr::LoadFromFile(ansi, true), q("Grüße"));
    EXPECT_EQ(nStr::LoadFromFile(ansi, false), q("Grüße\r\n"));

    // A character outside Windows-1252 makes the file UTF-8 with a byte-order mark.
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    nStr::SaveToFile(q("中 €"), utf8);
    EXPECT_EQ(readAll(utf8), QByteArray("\xEF\xBB\xBF") + q("中 €\r\n").toUtf8());
    EXPECT_EQ(nStr::LoadFromFile(utf8, true), q("中 €"));

    const QString mixed = dir.filePath(QStringLiteral("mixed.txt"));
    // CR, LF and CRLF all become CRLF, and a final CRLF is added when missing. The first line ends
    // at the first break.
    writeAll(mixed, QByteArray("l1\r\nl2\nl3\rl4\r\n\r\nl6"));
    EXPECT_EQ(nStr::LoadFromFile(mixed, true), q("l1"));
    EXPECT_EQ(nStr::LoadFromFile(mixed, false), q("l1\r\nl2\r\nl3\r\nl4\r\n\r\nl6\r\n"));

    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    writeAll(empty, QByteArray());
    EXPECT_EQ(nStr::LoadFromFile(empty, true), q(""));
    EXPECT_EQ(nStr::LoadFromFile(empty, false), q(""));

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // File errors raise EFileError with the path in the message, both for a missing file and for a
    // missing folder.
    EXPECT_TRUE(raisedMessage<EFileError>([&] { nStr::LoadFromFile(missing, true); }).contains(missing));
    const QString noFolder = dir.filePath(QStringLiteral("no/such/folder/x.txt"));
    EXPECT_TRUE(raisedMessage<EFileError>([&] { nStr::SaveToFile(q("x"), noFolder); }).contains(noFolder));
}

TEST(nStrCodec, EncryptAndDecryptRoundTrip)
{
    const QString salt = q("pepper");
    const QString texts[] = {
        q(""),
        q("a"),
        q("Geheimnis 123"),
        q("Zoë € 中"),
        QString(100, QLatin1Char('x')),
        QString(QChar(0xD800)) + q("lone surrogate"),
        QString(QChar(0)),
    };
    for (const QString& t : texts) {
        const QString coded = nStr::Encrypt(t, salt);
        EXPECT_EQ(nStr::Decrypt(coded, salt), t);
        // The code is all hex digits, does not show the plain text, and changes with the salt.
        EXPECT_TRUE(nStr::IsHex(coded));
        if (!t.isEmpty()) {
            EXPECT_FALSE(coded.contains(t));
            EXPECT_NE(nStr::Encrypt(t, q("salt2")), coded);
        }
    }
    // A long run of one character does not give a repeating code.
    const QString longCode = nStr::Encrypt(QString(100, QLatin1Char('x')), salt);
    // A hundred equal characters must not give two equal 128-digit blocks, so the code does not
    // simply repeat per character.
    EXPECT_NE(longCode.mid(0, 128), longCode.mid(128, 128));
    // A wrong salt does not give the text back, and here it raises nothing.
    EXPECT_NE(nStr::Decrypt(nStr::Encrypt(q("Geheimnis"), salt), q("other")), q("Geheimnis"));
    // Codes that cannot be decoded, such as an odd-length "ABC" or the non-hex "ZZZZ", raise
    // EConvertError.
    EXPECT_THROW(nStr::Decrypt(q("ABC"), salt), EConvertError);
    EXPECT_THROW(nStr::Decrypt(q("ZZZZ"), salt), EConvertError);
}
