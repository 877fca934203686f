#include "ToolObj.Barcode1DSymbols.h"

#include <gtest/gtest.h>

using Symbols = TBarcode1DSymbols;

namespace {

constexpr int StartA = 103, StartB = 104, StartC = 105, Stop = 106;
constexpr int Shift = 98, CodeC = 99, CodeB = 100, CodeA = 101, Fnc1 = 102;

QVector<int> Values(const QString& ACode, const QString& AStartSet = QStringLiteral("B"), bool ACheck = true)
{
    return Symbols::EncodeCode128(ACode, AStartSet, ACheck).Values;
}

} // namespace

TEST(Barcode1DSymbols, Code128WorkedExamples)
{
    struct Case
    {
        QString Code;
        QVector<int> Want;
        QString Text;
    };
    const Case cases[] = {
        {QStringLiteral("12345678"), {StartB, CodeC, 12, 34, 56, 78, 16, Stop}, QStringLiteral("12345678")},
        {QStringLiteral("AB12345"),
         {StartB, 33, 34, CodeC, 12, 34, CodeB, 21, 25, Stop},
         QStringLiteral("AB12345")},
        {QStringLiteral("1234567"),
         {StartB, CodeC, 12, 34, 56, CodeB, 23, 58, Stop},
         QStringLiteral("1234567")},
        {QStringLiteral("ab\tc"), {StartB, 65, 66, CodeA, 73, CodeB, 67, 47, Stop}, QStringLiteral("ab\tc")},
        {QString::fromUtf8("Grün"), {StartB, 39, 82, 78, 26, Stop}, QStringLiteral("Grn")},
        {QString::fromUtf8("Ê0112345678901234"),
         {StartB, Fnc1, CodeC, 1, 12, 34, 56, 78, 90, 12, 34, 100, Stop},
         QStringLiteral("_1020112345678901234")},
        {QString::fromUtf8("12Ç"), {StartB, 17, 18, CodeC, CodeB, 30, Stop}, QStringLiteral("12")},
        // An empty code still has start, check (start value mod 103) and stop.
        {QString(), {StartB, 1, Stop}, QString()},
        // ISO/IEC 15417's own example.
        {QStringLiteral("AIM"), {StartB, 33, 41, 45, 45, Stop}, QStringLiteral("AIM")},
    };
    for (const Case& c : cases) {
        const TCode128Symbols symbols = Symbols::EncodeCode128(c.Code, QStringLiteral("B"), true);
        EXPECT_EQ(symbols.Values, c.Want) << c.Code.toStdString();
        EXPECT_EQ(symbols.Text, c.Text) << c.Code.toStdString();
    }
}

TEST(Barcode1DSymbols, Code128StartSetsAndShift)
{
    // Set C starts on digit pairs; a lone last digit goes through set B.
    EXPECT_EQ(Values(QStringLiteral("123"), QStringLiteral("C"), false),
              (QVector<int>{StartC, 12, CodeB, 19, Stop}));
    // Start A with a lower-case letter: SHIFT when a control character comes first, else CODE B.
    EXPECT_EQ(Values(QStringLiteral("A`\t"), QStringLiteral("A"), false),
              (QVector<int>{StartA, 33, Shift, 64, 73, Stop}));
    EXPECT_EQ(Values(QStringLiteral("Ab"), QStringLiteral("A"), false),
              (QVector<int>{StartA, 33, CodeB, 66, Stop}));
    // An unknown start set encodes in set A and leaves out what set A lacks ...
    EXPECT_EQ(Values(QStringLiteral("Ab"), QStringLiteral("X"), false), (QVector<int>{StartA, 33, Stop}));
    // ... until set C was used.
    EXPECT_EQ(Values(QStringLiteral("1234b"), QStringLiteral("X"), false),
              (QVector<int>{StartA, CodeC, 12, 34, CodeB, 66, Stop}));
    // FNC2 and FNC3 exist in sets A and B only.
    EXPECT_EQ(Symbols::EncodeCode128(QString::fromUtf8("1234ÅÄ"), QStringLiteral("B"), false).Text,
              QStringLiteral("1234_97_96"));
    EXPECT_EQ(Values(QString::fromUtf8("1234ÅÄ"), QStringLiteral("B"), false),
              (QVector<int>{StartB, CodeC, 12, 34, CodeB, 97, 96, Stop}));
}

TEST(Barcode1DSymbols, Code128SwitchCharactersChangeTheSetOnlyWhenNeeded)
{
    const QString toA = QString(QChar(0x00C9)), toB = QString(QChar(0x00C8));
    struct Case
    {
        QString Code;
        QVector<int> Want;
    };
    const Case cases[] = {
        // Set B: to A writes CODE A and the rest is read in set A; to B writes nothing.
        {QStringLiteral("ab") + toA + QStringLiteral("CD"), {StartB, 65, 66, CodeA, 35, 36, Stop}},
        {QStringLiteral("ab") + toB + QStringLiteral("cd"), {StartB, 65, 66, 67, 68, Stop}},
        // After the switch to A a lower-case letter switches back by the usual rules.
        {QStringLiteral("a") + toA + QStringLiteral("b"), {StartB, 65, CodeA, CodeB, 66, Stop}},
        // In set C both switch.
        {QStringLiteral("1234") + toA + QStringLiteral("X"), {StartB, CodeC, 12, 34, CodeA, 56, Stop}},
        {QStringLiteral("1234") + toB + QStringLiteral("x"), {StartB, CodeC, 12, 34, CodeB, 88, Stop}},
        // Right after CODE C as well.
        {QString::fromUtf8("AÇ") + toB + QStringLiteral("x"), {StartB, 33, CodeC, CodeB, 88, Stop}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Values(c.Code, QStringLiteral("B"), false), c.Want) << c.Code.toStdString();
    // A switch that writes nothing takes no weight: the check equals the one without it.
    EXPECT_EQ(Values(QStringLiteral("ab") + toB + QStringLiteral("cd")), Values(QStringLiteral("abcd")));
    // Characters beyond set A and B are left out with no weight.
    EXPECT_EQ(Values(QString::fromUtf8("A€B")), Values(QStringLiteral("AB")));
}

TEST(Barcode1DSymbols, Ean128)
{
    // FNC1 follows the start; the AI-less escapes are ordinary (and unencodable) characters.
    EXPECT_EQ(Symbols::EncodeCode128(QStringLiteral("0112"), QStringLiteral("C"), false, true).Values,
              (QVector<int>{StartC, Fnc1, 1, 12, Stop}));
    EXPECT_EQ(Symbols::EncodeCode128(QString::fromUtf8("AÇ1"), QStringLiteral("B"), false, true).Values,
              (QVector<int>{StartB, Fnc1, 33, 17, Stop}));
    EXPECT_EQ(Symbols::Code128SetChoice(QStringLiteral("0112"), 0), QStringLiteral("C"));
    EXPECT_EQ(Symbols::Code128SetChoice(QStringLiteral("A\tb"), 0), QStringLiteral("A"));
    EXPECT_EQ(Symbols::Code128SetChoice(QStringLiteral("Ab\t"), 0), QStringLiteral("B"));

    struct Case
    {
        const char* Code;
        const char* Text;
    };
    const Case cases[] = {
        {"0112345678901234", "(01)12345678901234"},
        {"011234567890123410ABC123", "(01)12345678901234 (10)ABC123"},
        {"0112345678901234 17250101", "(01)12345678901234 (17)250101"},
        {"10ABCÊ21XYZ", "(10)ABC (21)XYZ"},
        {"3102001234", "(3102)001234"},
        {"241PART", "(241)PART"},
        {"8005123456", "(8005)123456"},
        {"00123456789012345678", "(00)123456789012345678"},
        // Unknown identifiers, AI 38 among them, leave the whole text as it is.
        {"3812345", "3812345"},
        {"0112345678901234 5512", "0112345678901234 5512"},
        {"A1", "A1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Symbols::Ean128Text(QString::fromUtf8(c.Code)), QString::fromUtf8(c.Text)) << c.Code;
}

TEST(Barcode1DSymbols, UpcEReduction)
{
    struct Case
    {
        const char* UpcA;
        const char* UpcE;
    };
    const Case cases[] = {
        {"012345000058", "123455"}, // M5 not 0
        {"012340000053", "123454"}, // M4 M5 = 40
        {"012300000457", "123453"}, // M3 M4 M5 = 300
        {"012000003455", "123450"}, // M3 M4 M5 = 000 ... 200
        {"011200004565", "114562"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Symbols::UpcEFromUpcA(QLatin1String(c.UpcA)), QLatin1String(c.UpcE)) << c.UpcA;
}

TEST(Barcode1DSymbols, CheckDigitsAndParities)
{
    EXPECT_EQ(Symbols::Mod10Check(QStringLiteral("01234567890")), 5);
    EXPECT_EQ(Symbols::Mod10Check(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(Symbols::Mod10Check(QStringLiteral("01234")), 8);
    // MSI: 1234567 -> 1357 doubled 2714, 2+7+1+4 + 2+4+6 = 26 -> 4.
    EXPECT_EQ(Symbols::MsiCheck(QStringLiteral("1234567")), 4);
    EXPECT_EQ(Symbols::MsiCheck(QStringLiteral("80523")), 4);
    // Code 11 "123-45": C 5, then K 2.
    EXPECT_EQ(Symbols::Code11Check({1, 2, 3, 10, 4, 5}, 10), 5);
    EXPECT_EQ(Symbols::Code11Check({1, 2, 3, 10, 4, 5, 5}, 9), 2);
    // Code 93 "TEST93": C "+" (41), K "6".
    QVector<int> test93{29, 14, 28, 29, 9, 3};
    EXPECT_EQ(Symbols::Code93Check(test93, 20), 41);
    test93.push_back(41);
    EXPECT_EQ(Symbols::Code93Check(test93, 15), 6);

    // Two digits by their value mod 4.
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("12")), QStringLiteral("OO"));
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("13")), QStringLiteral("OE"));
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("14")), QStringLiteral("EO"));
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("15")), QStringLiteral("EE"));
    // 52495: 3 x (5 + 4 + 5) + 9 x (2 + 9) = 141 -> 1.
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("52495")), QStringLiteral("EOEOO"));
    EXPECT_EQ(Symbols::SupplementParity(QStringLiteral("123")), QString());
    EXPECT_EQ(Symbols::UpcEParity(8, false), QStringLiteral("EOEOOE"));
    EXPECT_EQ(Symbols::UpcEParity(8, true), QStringLiteral("OEOEEO"));
}

TEST(Barcode1DSymbols, LookupsOutsideTheTablesAreEmpty)
{
    for (const int v : {-1, 107, 1000})
        EXPECT_TRUE(Symbols::Code128Widths(v).isEmpty()) << v;
    EXPECT_TRUE(Symbols::Code39Widths(44).isEmpty());
    EXPECT_TRUE(Symbols::Code93Widths(47).isEmpty());
    EXPECT_TRUE(Symbols::CodabarWidths(20).isEmpty());
    EXPECT_TRUE(Symbols::TwoOfFiveWidths(10).isEmpty());
    EXPECT_TRUE(Symbols::PostnetBars(-1).isEmpty());
    EXPECT_TRUE(Symbols::FullAscii(128).isEmpty());
    EXPECT_TRUE(Symbols::Code93FullAscii(200).isEmpty());
    EXPECT_EQ(Symbols::Code39Value(QLatin1Char('a')), -1);
    EXPECT_EQ(Symbols::Code39Value(QChar(0x0141)), -1); // not read through its low byte
    EXPECT_EQ(Symbols::Code93Value(QLatin1Char('*')), -1);
    EXPECT_EQ(Symbols::CodabarValue(QLatin1Char('E')), -1);
    EXPECT_EQ(Symbols::Code11Value(QLatin1Char('+')), -1);
}

TEST(Barcode1DSymbols, PatternWidthsAddUp)
{
    // Every Code 128 character is 11 modules (the stop 13), every Code 93 one 9; Code 39
    // characters have three wide elements of nine.
    auto modules = [](QLatin1String AWidths) {
        int sum = 0;
        for (const char w : AWidths)
            sum += w - '0';
        return sum;
    };
    for (int v = 0; v < 106; ++v) {
        ASSERT_EQ(Symbols::Code128Widths(v).size(), 6) << v;
        EXPECT_EQ(modules(Symbols::Code128Widths(v)), 11) << v;
    }
    EXPECT_EQ(modules(Symbols::Code128Widths(Stop)), 13);
    for (int v = 0; v < 47; ++v)
        EXPECT_EQ(modules(Symbols::Code93Widths(v)), 9) << v;
    for (int v = 0; v < 44; ++v)
        EXPECT_EQ(QString(Symbols::Code39Widths(v)).count(QLatin1Char('w')), 3) << v;
}
