/*
 * Tests TQRBitMap, the module grid of a QR symbol: the mask penalty rules on hand-drawn matrices,
 * the function patterns its constructor lays down for every version, the zigzag placement of
 * codewords, and the mask choice with its format and version words. Matrices are vectors of
 * columns indexed [x][y]; drawn and checkerboard build them, and transposed lets each row case run
 * again as a column. Symbols come either from TQRCode::buildSymbol through built, or step by step
 * through takeInput, buildBitStream, addErrorCorrection, placeCodewords and placeMask. The mask
 * test uses the step-by-step order so it can score every mask before placeMask fixes one.
 */
#include "ToolObj.QRBitMap.h"
#include "ToolObj.QRCode.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A matrix drawn as rows of '#' (dark data) and '.' (light data).
TQRMatrix drawn(const std::vector<std::string>& ARows)
{
    const size_t height = ARows.size();
    const size_t width = ARows.empty() ? 0 : ARows[0].size();
    // The outer index is the column x and the inner one the row y; every row is taken to be as
    // long as the first.
    TQRMatrix m(width, TQRVector(height, TQRBitMap::DataLight));
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            m[x][y] = ARows[y][x] == '#' ? TQRBitMap::DataDark : TQRBitMap::DataLight;
    return m;
}

TQRMatrix transposed(const TQRMatrix& AMatrix)
{
    // Needs a non-empty matrix, since the size of column 0 gives the new width.
    TQRMatrix t(AMatrix[0].size(), TQRVector(AMatrix.size()));
    for (size_t x = 0; x < AMatrix.size(); ++x)
        for (size_t y = 0; y < AMatrix[0].size(); ++y)
            t[y][x] = AMatrix[x][y];
    return t;
}

// A checkerboard of ASide x ASide with the given modules forced dark.
TQRMatrix checkerboard(int ASide, const std::vector<std::pair<int, int>>& ADark = {})
{
    // The parity of x + y makes every neighbour differ, so the plain board adds nothing to the run
    // and block penalties.
    TQRMatrix m(ASide, TQRVector(ASide));
    for (int x = 0; x < ASide; ++x)
        for (int y = 0; y < ASide; ++y)
            m[x][y] = (x + y) % 2 == 0 ? TQRBitMap::DataDark : TQRBitMap::DataLight;
    for (const auto& [x, y] : ADark)
        m[x][y] = TQRBitMap::DataDark;
    return m;
}

// Reads the 15-bit format word of the first (upper-left) and the second copy.
std::pair<int, int> formatCopies(const TQRBitMap& ABitmap)
{
    // getMaxX serves as the side length; the built-symbol test asserts that it equals 17 + 4 ×
    // version.
    const int size = ABitmap.getMaxX();
    int first = 0;
    int second = 0;
    for (int i = 0; i < 15; ++i) {
        // First copy: bits 0–5 run down column 8 at y 0–5, bit 6 at y 7 and bit 7 at y 8 (skipping
        // timing row 6), bit 8 at (7, 8), then bits 9–14 leftwards along row 8 from x 5 to 0.
        const int x1 = i < 8 ? 8 : (i == 8 ? 7 : 14 - i);
        const int y1 = i < 6 ? i : (i < 8 ? i + 1 : 8);
        // Second copy: bits 0–7 run along row 8 from x size−1 leftwards to size−8, and bits 8–14
        // run down column 8 from y size−7 to size−1.
        const int x2 = i < 8 ? size - 1 - i : 8;
        const int y2 = i < 8 ? 8 : size - 15 + i;
        first |= (ABitmap.isBlack(x1, y1) ? 1 : 0) << i;
        second |= (ABitmap.isBlack(x2, y2) ? 1 : 0) << i;
    }
    return {first, second};
}

std::unique_ptr<TQRCode> built(const QString& AText, TQRCodeECLevel ALevel, int AVersion = 1)
{
    auto qr = std::make_unique<TQRCode>();
    qr->Fcode = AText;
    qr->FcorrectionLevel = ALevel;
    qr->FpreferredVersion = AVersion;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // the pointer is returned even when the build fails.
    EXPECT_EQ(qr->buildSymbol(), TQRBuildResult::Built);
    return qr;
}

} // namespace

TEST(QRBitMap, AdjacentRunsOfFiveOrMore)
{
    struct Case
    {
        std::string Row;
        int Want;
    };
    // A run of five costs 3 and each module beyond five adds 1, so six gives 4 and two runs of
    // five give 6.
    const Case cases[] = {
        {"#####.#", 3},     // exactly five
        {"####.#.", 0},     // four add nothing
        {"######.", 4},     // six
        {".....#.", 3},     // light runs count too
        {"#####.#####", 6}, // two runs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQRBitMap::penaltyAdjacent(drawn({c.Row})), c.Want) << c.Row;
        EXPECT_EQ(TQRBitMap::penaltyAdjacent(transposed(drawn({c.Row}))), c.Want) << c.Row << " as a column";
    }
}

TEST(QRBitMap, BlocksGrowAndStopAtTheEdges)
{
    // A checkerboard has no 2 × 2 square of one colour.
    EXPECT_EQ(TQRBitMap::penaltyBlocks(checkerboard(7)), 0);
    // A 3 x 3 block away from the edges is one block of 3 x 2 x 2.
    EXPECT_EQ(TQRBitMap::penaltyBlocks(
                  checkerboard(7, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}})),
              12);
    // Two columns at the right edge, three rows high: the 2 x 2 block touches the edge and does
    // not grow downwards; the row left below it starts no block.
    EXPECT_EQ(TQRBitMap::penaltyBlocks(checkerboard(6, {{4, 1}, {5, 1}, {4, 2}, {5, 2}, {4, 3}, {5, 3}})), 3);
    // The same shape away from the edge grows to 2 x 3.
    EXPECT_EQ(TQRBitMap::penaltyBlocks(checkerboard(7, {{2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}})), 6);
}

TEST(QRBitMap, FinderLikePatternsNeedLightOnOneSide)
{
    struct Case
    {
        std::string Row;
        int Want;
    };
    // The pattern is dark, light, three dark, light, dark, in the ratio 1:1:3:1:1; each case with
    // a match scores 40.
    const Case cases[] = {
        {"....#.###.#....", 40}, {"##..#.###.#..##", 0}, // dark within four modules on both sides
        {"#.#.#.###.#....", 40},                         // light after is enough
        {"#.###.#", 40},                                 // at both edges
        {"#.###.#.#", 40},                               // light before: nothing lies before the start
        {"#.##.#.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TQRBitMap::penaltyFinderLike(drawn({c.Row})), c.Want) << c.Row;
        EXPECT_EQ(TQRBitMap::penaltyFinderLike(transposed(drawn({c.Row}))), c.Want)
            << c.Row << " as a column";
    }
}

TEST(QRBitMap, DarkShare)
{
    struct Case
    {
        int Dark;
        int Want;
    };
    // Each case makes Dark of the 100 modules dark, so Dark is the percentage; 45 to 55 cost
    // nothing and each further step of five costs 10: 56 and 44 give 10, 61 gives 20, 66 gives 30,
    // and 0 gives 90.
    const Case cases[] = {{50, 0},  {55, 0},  {56, 10}, {45, 0},  {44, 10},
                          {60, 10}, {61, 20}, {65, 20}, {66, 30}, {0, 90}};
    for (const auto& c : cases) {
        std::vector<std::string> rows(10, std::string(10, '.'));
        // Modules fill row by row: i / 10 is the row and i % 10 the column.
        for (int i = 0; i < c.Dark; ++i)
            rows[i / 10][i % 10] = '#';
        EXPECT_EQ(TQRBitMap::penaltyDarkShare(drawn(rows)), c.Want) << c.Dark << " %";
    }
}

TEST(QRBitMap, ChosenMaskHasTheLowestPenaltyAndTheLowerNumberOnTies)
{
    bool sawTie = false;
    const QStringList texts = {QStringLiteral("01234567"),
                               QStringLiteral("HELLO WORLD"),
                               QStringLiteral("abc"),
                               QStringLiteral("Vemitra ID 2024-0815"),
                               QString(),
                               QStringLiteral("x")};
    for (const QString& text : texts) {
        for (int level = 0; level < 4; ++level) {
            for (int version : {1, 2, 7}) {
                auto qr = std::make_unique<TQRCode>();
                qr->Fcode = text;
                qr->FcorrectionLevel = static_cast<TQRCodeECLevel>(level);
                qr->FpreferredVersion = version;
                qr->FautoConfigurate = false;
                const TQRInput input = qr->takeInput();
                TBitString bits = qr->buildBitStream(input, version);
                const TQRVector codewords = TQRCode::addErrorCorrection(bits, version, qr->FcorrectionLevel);
                const int side = TQRTables::sideLength(version);
                TQRBitMap bitmap(side, side, version);
                bitmap.placeCodewords(codewords);
                const int levelBits = TQRTables::levelBits(qr->FcorrectionLevel);
                std::vector<int> penalties;
                for (int mask = 0; mask < 8; ++mask)
                    penalties.push_back(bitmap.maskPenalty(levelBits, mask));
                // min_element returns the first of equal minima, so a tie goes to the lower mask
                // number.
                const auto lowest = std::min_element(penalties.begin(), penalties.end());
                const int want = static_cast<int>(lowest - penalties.begin());
                sawTie |= std::count(penalties.begin(), penalties.end(), *lowest) > 1;
                // placeMask must pick the same mask on its own; the format word, read from both
                // copies, tells which one it applied.
                bitmap.placeMask(levelBits);
                const auto [first, second] = formatCopies(bitmap);
                EXPECT_EQ(first, TQRTables::formatWord(levelBits, want));
                EXPECT_EQ(second, first);
            }
        }
    }
    // Without a tie the rule for the lower mask number would go unchecked.
    EXPECT_TRUE(sawTie) << "the sample should hold at least one tie";
}

TEST(QRBitMap, FunctionPatternsOfTheVersions)
{
    for (int version = 1; version <= TQRTables::MaxSymbolVersion; ++version) {
        const int side = TQRTables::sideLength(version);
        const TQRBitMap bitmap(side, side, version);
        // Every pair of centres but the three on the finders holds a dark-light-dark 5 x 5 pattern
        // (row and column 6 show the timing pattern's colours, which agree).
        const std::vector<int>& centres = TQRTables::alignmentCentres(version);
        int patterns = 0;
        for (int cx : centres) {
            for (int cy : centres) {
                // These three centres overlap the finder patterns and carry no alignment pattern.
                if ((cx == 6 && cy == 6) || (cx == 6 && cy == side - 7) || (cx == side - 7 && cy == 6))
                    continue;
                ++patterns;
                // The ring at Chebyshev distance 1 from the centre is light; the centre and the
                // ring at distance 2 are dark.
                for (int dx = -2; dx <= 2; ++dx)
                    for (int dy = -2; dy <= 2; ++dy)
                        EXPECT_EQ(TQRBitMap::isBlackValue(bitmap.getBit(cx + dx, cy + dy)),
                                  std::max(std::abs(dx), std::abs(dy)) != 1)
                            << "version " << version << " centre " << cx << "," << cy;
            }
        }
        int alignmentModules = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                alignmentModules += bitmap.getBit(x, y) == TQRBitMap::AlignmentDark ? 1 : 0;
        // Versions 2 to 6 have one pattern, at (side−7, side−7): 16 ring modules plus the centre
        // give 17 AlignmentDark modules.
        if (version >= 2 && version <= 6) {
            EXPECT_EQ(patterns, 1);
            EXPECT_EQ(alignmentModules, 17);
            EXPECT_EQ(bitmap.getBit(side - 7, side - 7), TQRBitMap::AlignmentDark);
        }
        EXPECT_EQ(patterns, version == 1 ? 0 : static_cast<int>(centres.size() * centres.size()) - 3);
        // Fixed modules of every version: the dark module of the format area, timing row 6 dark at
        // even x, timing column 6 light at odd y, a finder centre and a finder's light ring, and
        // the separator beside the lower-left finder.
        EXPECT_EQ(bitmap.getBit(8, side - 8), TQRBitMap::FormatDark);
        EXPECT_EQ(bitmap.getBit(10, 6), TQRBitMap::TimingDark);
        EXPECT_EQ(bitmap.getBit(6, 9), TQRBitMap::TimingLight);
        EXPECT_EQ(bitmap.getBit(3, 3), TQRBitMap::FinderDark);
        EXPECT_EQ(bitmap.getBit(side - 2, 1), TQRBitMap::FinderLight);
        EXPECT_EQ(bitmap.getBit(7, side - 1), TQRBitMap::PatternLight);
        // (0, side−11) is part of the version area only from version 7; below that it is still an
        // unset data module.
        EXPECT_EQ(bitmap.getBit(0, side - 11),
                  version >= 7 ? TQRBitMap::VersionLight : TQRBitMap::ModuleUnset);
    }
}

TEST(QRBitMap, BuiltSymbolsCarryFormatAndVersionInformationTwice)
{
    for (int version : {1, 6, 7, 8, 21, 39}) {
        const auto qr = built(QStringLiteral("A"), TQRCodeECLevel::LEVEL_Q, version);
        const TQRBitMap& bitmap = *qr->bitmap();
        const int side = bitmap.getMaxX();
        ASSERT_EQ(side, 17 + 4 * version);
        const auto [first, second] = formatCopies(bitmap);
        EXPECT_EQ(first, second);
        // XORed with 0x5412, the top two bits of the word are the level bits, 0b11 for Q.
        EXPECT_EQ((first ^ 0x5412) >> 13, 0b11) << "level Q";
        if (version < 7) continue;
        int upperRight = 0;
        int lowerLeft = 0;
        // Bit i of the 18-bit version word sits at (side−11 + i % 3, i / 3) at the upper right,
        // and mirrored at (i / 3, side−11 + i % 3) at the lower left.
        for (int i = 0; i < 18; ++i) {
            upperRight |= (bitmap.isBlack(side - 11 + i % 3, i / 3) ? 1 : 0) << i;
            lowerLeft |= (bitmap.isBlack(i / 3, side - 11 + i % 3) ? 1 : 0) << i;
        }
        EXPECT_EQ(upperRight, TQRTables::versionWord(version)) << "version " << version;
        EXPECT_EQ(lowerLeft, upperRight);
    }
}

TEST(QRBitMap, CodewordsFillTheDataAreaInZigzagOrder)
{
    const TQRBitMap empty(21, 21, 1);
    TQRBitMap bitmap(21, 21, 1);
    TQRVector codewords(26, 0);
    // Bits are placed most significant first: 1, 0, 1, 1, 0 land on the first five modules checked
    // below.
    codewords[0] = 0b10110000;
    bitmap.placeCodewords(codewords);
    // Upwards in the two right-most columns, right module first.
    EXPECT_EQ(bitmap.getBit(20, 20), TQRBitMap::DataDark);
    EXPECT_EQ(bitmap.getBit(19, 20), TQRBitMap::DataLight);
    EXPECT_EQ(bitmap.getBit(20, 19), TQRBitMap::DataDark);
    EXPECT_EQ(bitmap.getBit(19, 19), TQRBitMap::DataDark);
    EXPECT_EQ(bitmap.getBit(20, 18), TQRBitMap::DataLight);

    TQRBitMap full(21, 21, 1);
    // With every data bit set, version 1's 26 codewords give 26 × 8 = 208 dark modules, and no
    // function module may change.
    full.placeCodewords(TQRVector(26, 0xFF));
    int dark = 0;
    for (int x = 0; x < 21; ++x) {
        for (int y = 0; y < 21; ++y) {
            if (empty.getBit(x, y) != TQRBitMap::ModuleUnset) {
                EXPECT_EQ(full.getBit(x, y), empty.getBit(x, y)) << "function module changed";
            } else {
                dark += full.getBit(x, y) == TQRBitMap::DataDark ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(dark, 26 * 8);
    // The last pair of columns runs downwards and ends above the lower-left separator.
    EXPECT_EQ(full.getBit(0, 12), TQRBitMap::DataDark);
}

TEST(QRBitMap, MaskOnlyChangesData)
{
    // No codewords are placed, so the mask acts on unset modules only.
    TQRBitMap bitmap(25, 25, 2);
    const TQRBitMap before = bitmap;
    bitmap.placeMask(TQRTables::levelBits(TQRCodeECLevel::LEVEL_M));
    for (int x = 0; x < 25; ++x) {
        for (int y = 0; y < 25; ++y) {
            const int was = before.getBit(x, y);
            const int now = bitmap.getBit(x, y);
            // Unset modules end up as data of either colour; FormatLight modules may receive
            // format bits and are not compared.
            if (was == TQRBitMap::ModuleUnset) {
                EXPECT_TRUE(now == TQRBitMap::DataDark || now == TQRBitMap::DataLight);
            } else if (was != TQRBitMap::FormatLight) {
                EXPECT_EQ(now, was) << x << "," << y;
            }
        }
    }
}
