#include "ToolObj.QRBitMap.h"
#include "ToolObj.QRTables.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

int alphaPower(int AExponent)
{
    int value = 1;
    for (int i = 0; i < AExponent; ++i)
        value = TQRTables::gfMultiply(value, 2);
    return value;
}

} // namespace

TEST(QRTables, FormatAndVersionWordsAreTheStandardOnes)
{
    // Format words of ISO/IEC 18004 Annex C (mask pattern applied) and version words of Annex D.
    EXPECT_EQ(TQRTables::formatWord(0b00, 0), 0x5412); // M, mask 0
    EXPECT_EQ(TQRTables::formatWord(0b01, 0), 0x77C4); // L, mask 0
    EXPECT_EQ(TQRTables::formatWord(0b01, 7), 0x6976); // L, mask 7
    EXPECT_EQ(TQRTables::formatWord(0b10, 5), 0x0255); // H, mask 5
    EXPECT_EQ(TQRTables::formatWord(0b11, 3), 0x3A06); // Q, mask 3
    EXPECT_EQ(TQRTables::versionWord(7), 0x07C94);
    EXPECT_EQ(TQRTables::versionWord(8), 0x085BC);
    EXPECT_EQ(TQRTables::versionWord(21), 0x15683);
    EXPECT_EQ(TQRTables::versionWord(39), 0x27541);
    EXPECT_EQ(TQRTables::versionWord(40), 0x28C69);
}

TEST(QRTables, GeneratorPolynomialOfDegreeSevenIsAnnexA)
{
    // Annex A: x^7 + a^87 x^6 + a^229 x^5 + a^146 x^4 + a^149 x^3 + a^238 x^2 + a^102 x + a^21.
    std::vector<int> want;
    for (int e : {87, 229, 146, 149, 238, 102, 21})
        want.push_back(alphaPower(e));
    EXPECT_EQ(TQRTables::generatorPolynomial(7), want);
}

TEST(QRTables, DataCapacityOfTheFirstVersions)
{
    // Table 7, data codewords for versions 1 to 10 and the last one, rows L, M, Q, H.
    const int want[4][11] = {
        {19, 34, 55, 80, 108, 136, 156, 194, 232, 274, 2956},
        {16, 28, 44, 64, 86, 108, 124, 154, 182, 216, 2334},
        {13, 22, 34, 48, 62, 76, 88, 110, 132, 154, 1666},
        {9, 16, 26, 36, 46, 60, 66, 86, 100, 122, 1276},
    };
    for (int level = 0; level < 4; ++level) {
        for (int i = 0; i < 11; ++i) {
            const int version = i < 10 ? i + 1 : 40;
            EXPECT_EQ(TQRTables::dataCodewords(version, static_cast<TQRCodeECLevel>(level)), want[level][i])
                << "version " << version << " level " << level;
        }
    }
}

TEST(QRTables, CodewordCountsMatchTheModulesLeftByTheFunctionPatterns)
{
    // Every module of the data area holds a codeword bit except the standard's remainder bits,
    // so the typed codeword table, the alignment table and the pattern layout check each other.
    const auto remainderBits = [](int v) {
        if (v >= 2 && v <= 6) return 7;
        if ((v >= 14 && v <= 20) || (v >= 28 && v <= 34)) return 3;
        if (v >= 21 && v <= 27) return 4;
        return 0;
    };
    for (int version = 1; version <= TQRTables::MaxSymbolVersion; ++version) {
        const int side = TQRTables::sideLength(version);
        const TQRBitMap bitmap(side, side, version);
        int free = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                free += bitmap.getBit(x, y) == TQRBitMap::ModuleUnset ? 1 : 0;
        EXPECT_EQ(free, TQRTables::totalCodewords(version) * 8 + remainderBits(version))
            << "version " << version;
        for (int level = 0; level < 4; ++level) {
            const auto l = static_cast<TQRCodeECLevel>(level);
            EXPECT_GT(TQRTables::dataCodewords(version, l), 0);
            EXPECT_GE(TQRTables::dataCodewords(version, l) / TQRTables::blockCount(version, l), 1);
        }
    }
}

TEST(QRTables, AlignmentCentresFollowTheSpacingRule)
{
    // Annex E spaces the centres evenly from 6 to side - 7, the step rounded up to an even number
    // (version 32 alone uses a step of 26); a decoder's error correction would hide a few
    // misplaced patterns, so the typed table is held against the rule.
    for (int version = 2; version <= TQRTables::MaxSymbolVersion; ++version) {
        const int side = TQRTables::sideLength(version);
        const int count = version / 7 + 2;
        const int step = version == 32 ? 26 : (side - 13 + 2 * (count - 1) - 1) / (2 * (count - 1)) * 2;
        std::vector<int> want(static_cast<size_t>(count));
        want[0] = 6;
        for (int i = 1; i < count; ++i)
            want[static_cast<size_t>(i)] = side - 7 - (count - 1 - i) * step;
        EXPECT_EQ(TQRTables::alignmentCentres(version), want) << "version " << version;
    }
    EXPECT_TRUE(TQRTables::alignmentCentres(1).empty());
    EXPECT_TRUE(TQRTables::alignmentCentres(40).empty());
}

TEST(QRTables, AlphanumericValues)
{
    EXPECT_EQ(TQRTables::alphanumericValue('0'), 0);
    EXPECT_EQ(TQRTables::alphanumericValue('9'), 9);
    EXPECT_EQ(TQRTables::alphanumericValue('A'), 10);
    EXPECT_EQ(TQRTables::alphanumericValue('Z'), 35);
    const QString specials = QStringLiteral(" $%*+-./:");
    for (int i = 0; i < specials.size(); ++i)
        EXPECT_EQ(TQRTables::alphanumericValue(specials[i].unicode()), 36 + i);
    for (int v : {int('a'), int('z'), int('#'), int('@'), 0xC4, 0x141, -1})
        EXPECT_EQ(TQRTables::alphanumericValue(v), -1) << v;
}
