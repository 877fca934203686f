/*
 * Builds the module matrix of one QR symbol and picks its mask. The constructor first lays down
 * the finders, separators, alignment patterns, the reserved format and version areas, and the
 * timing patterns. placeCodewords then fills only the modules that are still ModuleUnset, so it
 * must come after the constructor. placeMask works on copies: for each of the eight masks, masked
 * changes only data and unset modules, writeInformation adds the format and version words, and
 * penalty scores the result. All four penalty rules read TDarkGrid, a flat dark/light copy of the
 * module codes.
 */
#include "ToolObj.QRBitMap.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Penalties only compare dark and light; a flat copy keeps the eight mask evaluations cheap.
class TDarkGrid
{
public:
    // Width is the number of columns in the outer vector, and height is the length of the first
    // column. An empty matrix gives a 0 x 0 grid. Cells are stored row by row.
    explicit TDarkGrid(const TQRMatrix& AModules)
        : FWidth(static_cast<int>(AModules.size())),
          FHeight(AModules.empty() ? 0 : static_cast<int>(AModules[0].size()))
    {
        FDark.resize(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
        for (int x = 0; x < FWidth; ++x)
            for (int y = 0; y < FHeight; ++y)
                FDark[index(x, y)] = TQRBitMap::isBlackValue(AModules[x][y]) ? 1 : 0;
    }
    int width() const { return FWidth; }
    int height() const { return FHeight; }
    bool dark(int x, int y) const { return FDark[index(x, y)] != 0; }
    // Row-major position: with width 21, module (3, 2) is at 2 * 21 + 3 = 45.
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(FWidth) + x; }

private:
    int FWidth;
    int FHeight;
    std::vector<uint8_t> FDark;
};

// Calls AVisit(modules, length) for every row and every column, each copied to one buffer.
template <typename TVisit> void forEachLine(const TDarkGrid& g, TVisit AVisit)
{
    // One buffer, sized for the longer side, is reused for every line. Rows are visited first,
    // then columns, and the visitor must read only the first ALength entries.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(g.width(), g.height())));
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x)
            line[x] = g.dark(x, y);
        AVisit(line.data(), g.width());
    }
    for (int x = 0; x < g.width(); ++x) {
        for (int y = 0; y < g.height(); ++y)
            line[y] = g.dark(x, y);
        AVisit(line.data(), g.height());
    }
}

int adjacentRuns(const TDarkGrid& g)
{
    int penalty = 0;
    // Scores each maximal run of one colour with 5 or more modules as length - 2. For example, a
    // run of 5 adds 3 and a run of 7 adds 5. Runs end at the line's edge and never continue into
    // the next line.
    forEachLine(g, [&](const uint8_t* ALine, int ALength) {
        int run = 1;
        // i goes one past the last index so that a run reaching the end of the line is still
        // closed and scored.
        for (int i = 1; i <= ALength; ++i) {
            if (i < ALength && ALine[i] == ALine[i - 1]) {
                ++run;
                continue;
            }
            if (run >= 5) penalty += run - 2;
            run = 1;
        }
    });
    return penalty;
}

// Rather than counting every 2 x 2 square, this grows a rectangle of one colour from each
// unvisited top-left corner and marks its modules as seen, so no module belongs to two blocks. A
// block of w x h scores 3 * (w - 1) * (h - 1), which is 3 for each 2 x 2 square inside it. A 3 x 2
// block scores 3 * 2 * 1 = 6.
int blocks(const TDarkGrid& g)
{
    const int w = g.width();
    const int h = g.height();
    std::vector<uint8_t> visited(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const auto seen = [&](int x, int y) -> uint8_t& { return visited[g.index(x, y)]; };
    int penalty = 0;
    // The loops stop one row and one column before the edge, because a block needs a neighbour to
    // the right and below.
    for (int y = 0; y <= h - 2; ++y) {
        for (int x = 0; x <= w - 2; ++x) {
            // The corner is marked seen even when no block starts there, so it can never be
            // absorbed by a later block.
            if (seen(x, y)) continue;
            seen(x, y) = 1;
            const bool colour = g.dark(x, y);
            const auto free = [&](int px, int py) { return !seen(px, py) && g.dark(px, py) == colour; };
            if (!free(x + 1, y) || !free(x, y + 1) || !free(x + 1, y + 1)) continue;
            seen(x + 1, y) = seen(x, y + 1) = seen(x + 1, y + 1) = 1;
            int bw = 2;
            int bh = 2;
            bool sideways = true;
            bool downwards = true;
            // Each round tries one more column, then one more row. Growth in both directions stops
            // when neither can grow, or as soon as the block reaches the right or bottom edge.
            while ((sideways || downwards) && y + bh < h && x + bw < w) {
                if (sideways) {
                    bool ok = true;
                    for (int r = y; r < y + bh && ok; ++r)
                        ok = free(x + bw, r);
                    if (ok) {
                        for (int r = y; r < y + bh; ++r)
                            seen(x + bw, r) = 1;
                        ++bw;
                    } else {
                        sideways = false;
                    }
                }
                if (downwards) {
                    bool ok = true;
                    // The new row spans the current width, which includes a column added earlier
                    // in the same round.
                    for (int c = x; c < x + bw && ok; ++c)
                        ok = free(c, y + bh);
                    if (ok) {
                        for (int c = x; c < x + bw; ++c)
                            seen(c, y + bh) = 1;
                        ++bh;
                    } else {
                        downwards = false;
                    }
                }
            }
            penalty += 3 * (bw - 1) * (bh - 1);
        }
    }
    return penalty;
}

// Looks for dark-light-dark-dark-dark-light-dark, module by module, in every row and column. Each
// match scores 40 if the up to four modules before it or the up to four after it are all light.
// Modules beyond the edge are not checked, so a match at s = 0 has an empty before-side and always
// scores.
int finderLike(const TDarkGrid& g)
{
    static constexpr uint8_t pattern[7] = {1, 0, 1, 1, 1, 0, 1};
    int penalty = 0;
    forEachLine(g, [&](const uint8_t* ALine, int ALength) {
        // s + 6 < ALength keeps all seven pattern modules inside the line.
        for (int s = 0; s + 6 < ALength; ++s) {
            if (!std::equal(pattern, pattern + 7, ALine + s)) continue;
            bool lightBefore = true;
            for (int k = std::max(0, s - 4); k < s && lightBefore; ++k)
                lightBefore = !ALine[k];
            bool lightAfter = true; // also when the pattern ends at the far edge
            for (int k = s + 7; k < std::min(ALength, s + 11) && lightAfter; ++k)
                lightAfter = !ALine[k];
            if (lightBefore || lightAfter) penalty += 40;
        }
    });
    return penalty;
}

// Scores how far the dark share is from half, in steps of 10. The percentage is truncated to a
// whole number, d is its distance from 50, and a nonzero multiple of 5 is lowered by one.
// Examples: 45 % gives d 5, lowered to 4, score 0. 44 % gives 6, score 10. 60 % gives 10, lowered
// to 9, score 10.
int darkShare(const TDarkGrid& g)
{
    const int total = g.width() * g.height();
    // An empty grid scores 0, which also avoids a division by zero.
    if (total == 0) return 0;
    int darkCount = 0;
    for (int x = 0; x < g.width(); ++x)
        for (int y = 0; y < g.height(); ++y)
            darkCount += g.dark(x, y) ? 1 : 0;
    int d = std::abs(darkCount * 100 / total - 50);
    if (d > 0 && d % 5 == 0) --d;
    return 10 * (d / 5);
}

} // namespace

// Fbitmap holds AWidth columns, each AHeight modules long, all starting as ModuleUnset. Every
// position below is computed from AWidth alone.
TQRBitMap::TQRBitMap(int AWidth, int AHeight, int AVersion)
    : Fbitmap(static_cast<size_t>(AWidth), TQRVector(static_cast<size_t>(AHeight), ModuleUnset)),
      FcodeVersion(AVersion), FmaxX(AWidth), FmaxY(AHeight)
{
    const int size = AWidth;
    // Finder patterns: 7 x 7 dark, 5 x 5 light ring, 3 x 3 dark centre.
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{size - 7, 0}, std::pair{0, size - 7}}) {
        setSquare(left, top, 7, FinderDark);
        setSquare(left + 1, top + 1, 5, FinderLight);
        setSquare(left + 2, top + 2, 3, FinderDark);
    }
    // Separators.
    for (int i = 0; i <= 7; ++i) {
        Fbitmap[7][i] = PatternLight;
        Fbitmap[i][7] = PatternLight;
        Fbitmap[size - 8][i] = PatternLight;
        Fbitmap[size - 8 + i][7] = PatternLight;
        Fbitmap[7][size - 8 + i] = PatternLight;
        Fbitmap[i][size - 8] = PatternLight;
    }
    // Alignment patterns, except where a centre falls on a finder.
    const std::vector<int>& centres = TQRTables::alignmentCentres(AVersion);
    for (int cx : centres) {
        for (int cy : centres) {
            // A centre is skipped if its module already carries a finder code. This drops the
            // combinations that fall on the three finders.
            const int code = Fbitmap[cx][cy];
            if (code == FinderLight || code == FinderDark) continue;
            setSquare(cx - 2, cy - 2, 5, AlignmentDark);
            setSquare(cx - 1, cy - 1, 3, PatternLight);
            Fbitmap[cx][cy] = AlignmentDark;
        }
    }
    // Format and version areas reserved with all-zero words (this also sets the dark module).
    writeFormatWord(Fbitmap, 0);
    if (AVersion >= 7) writeVersionWord(Fbitmap, 0);
    // Timing patterns last: where an alignment pattern crosses them the colours agree.
    for (int i = 8; i <= size - 9; ++i) {
        const int code = i % 2 == 0 ? TimingDark : TimingLight;
        Fbitmap[i][6] = code;
        Fbitmap[6][i] = code;
    }
}

void TQRBitMap::setSquare(int ALeft, int ATop, int ASide, int ACode)
{
    for (int x = ALeft; x < ALeft + ASide; ++x)
        for (int y = ATop; y < ATop + ASide; ++y)
            Fbitmap[x][y] = ACode;
}

// Fills column pairs starting at the right edge, moving two columns left each time. Within a row
// the right module comes first, and the direction flips after each pair. After the pair 8/7, right
// becomes 6 and is moved to 5, so the pairs 5/4, 3/2 and 1/0 follow and column 6 is never used.
// Only ModuleUnset modules take bits. Placing stops when the bits run out, and any modules still
// unset remain ModuleUnset.
void TQRBitMap::placeCodewords(const TQRVector& codewords)
{
    const int size = FmaxX;
    const size_t totalBits = codewords.size() * 8;
    size_t bit = 0;
    bool upwards = true;
    for (int right = size - 1; right >= 1 && bit < totalBits; right -= 2) {
        if (right == 6) // the vertical timing column is skipped
            right = 5;
        for (int step = 0; step < size && bit < totalBits; ++step) {
            const int y = upwards ? size - 1 - step : step;
            for (int x = right; x >= right - 1 && bit < totalBits; --x) {
                if (Fbitmap[x][y] != ModuleUnset) continue;
                const int codeword = codewords[bit / 8];
                // Most significant bit first: bits 0-7 of the stream are bits 7-0 of codeword 0.
                const bool dark = (codeword >> (7 - bit % 8)) & 1;
                Fbitmap[x][y] = dark ? DataDark : DataLight;
                ++bit;
            }
        }
        upwards = !upwards;
    }
}

// masked passes the row as i and the column as j. A number outside 0-7 inverts nothing.
bool TQRBitMap::maskInverts(int AMask, int i, int j)
{
    switch (AMask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
        return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return false;
    }
}

// Returns a copy and leaves Fbitmap as it is. Function-pattern codes are kept, and data and unset
// modules are rewritten as data modules of the masked colour.
TQRMatrix TQRBitMap::masked(int AMask) const
{
    TQRMatrix result = Fbitmap;
    for (int x = 0; x < FmaxX; ++x) {
        for (int y = 0; y < FmaxY; ++y) {
            int& code = result[x][y];
            if (code != ModuleUnset && code != DataLight && code != DataDark) continue;
            // Exclusive-or of the stored colour and the mask condition. An unset module counts as
            // light, so it becomes dark exactly where the mask condition holds.
            const bool dark = (code == DataDark) != maskInverts(AMask, y, x);
            code = dark ? DataDark : DataLight;
        }
    }
    return result;
}

// Bit i goes to two places. In the first copy, bits 0-5 go to rows 0-5 of column 8, bits 6-7 go to
// rows 7-8 (skipping timing row 6), bit 8 goes to column 7 of row 8, and bits 9-14 go to columns
// 5-0. In the second copy, bits 0-7 go along row 8 leftwards from the right edge, and bits 8-14 go
// down column 8 to rows size-7 through size-1.
void TQRBitMap::writeFormatWord(TQRMatrix& AModules, int AWord) const
{
    const int size = FmaxX;
    for (int i = 0; i < 15; ++i) {
        const int code = (AWord >> i) & 1 ? FormatDark : FormatLight;
        // Around the upper-left finder: down column 8, then leftwards along row 8.
        if (i < 6)
            AModules[8][i] = code;
        else if (i < 8)
            AModules[8][i + 1] = code;
        else if (i == 8)
            AModules[7][8] = code;
        else
            AModules[14 - i][8] = code;
        // The second copy: row 8 from the right edge, then column 8 towards the bottom.
        if (i < 8)
            AModules[size - 1 - i][8] = code;
        else
            AModules[8][size - 15 + i] = code;
    }
    // Written after both copies and for every word, so module (8, size-8) is dark even while the
    // reserved word is all zeros.
    AModules[8][size - 8] = FormatDark;
}

// 18 bits in two 6 x 3 blocks. Bit i goes to column i / 3, row size-11 + i % 3 at the lower left,
// and to the mirrored position at the upper right.
void TQRBitMap::writeVersionWord(TQRMatrix& AModules, int AWord) const
{
    const int size = FmaxX;
    for (int i = 0; i < 18; ++i) {
        const int code = (AWord >> i) & 1 ? VersionDark : VersionLight;
        AModules[i / 3][size - 11 + i % 3] = code;
        AModules[size - 11 + i % 3][i / 3] = code;
    }
}

void TQRBitMap::writeInformation(TQRMatrix& AModules, int ALevelBits, int AMask) const
{
    writeFormatWord(AModules, TQRTables::formatWord(ALevelBits, AMask));
    if (FcodeVersion >= 7) writeVersionWord(AModules, TQRTables::versionWord(FcodeVersion));
}

// Scores the candidate together with its format and version words, since those modules count in
// every rule.
int TQRBitMap::maskPenalty(int ALevelBits, int AMask) const
{
    TQRMatrix candidate = masked(AMask);
    writeInformation(candidate, ALevelBits, AMask);
    return penalty(candidate);
}

// All eight masks are scored in full. The strict comparison keeps the lower mask number on equal
// totals. The winner is then built once more and replaces Fbitmap.
void TQRBitMap::placeMask(int ALevelBits)
{
    int best = 0;
    int bestPenalty = maskPenalty(ALevelBits, 0);
    for (int mask = 1; mask < 8; ++mask) {
        const int p = maskPenalty(ALevelBits, mask);
        if (p < bestPenalty) {
            best = mask;
            bestPenalty = p;
        }
    }
    TQRMatrix result = masked(best);
    writeInformation(result, ALevelBits, best);
    Fbitmap = std::move(result);
}

int TQRBitMap::penaltyAdjacent(const TQRMatrix& AModules)
{
    return adjacentRuns(TDarkGrid(AModules));
}

int TQRBitMap::penaltyBlocks(const TQRMatrix& AModules)
{
    return blocks(TDarkGrid(AModules));
}

int TQRBitMap::penaltyFinderLike(const TQRMatrix& AModules)
{
    return finderLike(TDarkGrid(AModules));
}

int TQRBitMap::penaltyDarkShare(const TQRMatrix& AModules)
{
    return darkShare(TDarkGrid(AModules));
}

int TQRBitMap::penalty(const TQRMatrix& AModules)
{
    // One grid serves all four rules. The single-rule statics above each build their own.
    const TDarkGrid grid(AModules);
    return adjacentRuns(grid) + blocks(grid) + finderLike(grid) + darkShare(grid);
}
