/*
 * Holds the ISO/IEC 18004 capacity, block and alignment tables, a GF(256) log/antilog table and a
 * BCH remainder helper, and exposes them through TQRTables' static lookups. The capacity tables
 * are indexed by version - 1, with the level enum's value as the row, and dataCodewords is derived
 * from three of them. The generator polynomials are built once, on first use, from the field table
 * through gfMultiply. formatWord and versionWord both append check bits computed by bchRemainder.
 */
#include "ToolObj.QRTables.h"

#include <QtGlobal>

#include <array>

namespace {

// Row count of the per-level tables; levelIndex casts the enum directly, so these rows must follow
// the L, M, Q, H order of TQRCodeECLevel.
constexpr int kLevels = 4;

// ISO/IEC 18004 Table 1: total codewords per version (1 to 40).
constexpr std::array<int, TQRTables::MaxVersion> kTotalCodewords = {
    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
    655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
    2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Table 9: error-correction codewords per block, rows L, M, Q, H.
constexpr std::array<std::array<int, TQRTables::MaxVersion>, kLevels> kEcPerBlock = {{
    {7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};

// Table 9: number of error-correction blocks, rows L, M, Q, H. The data codewords are spread
// over them with the shorter blocks first.
constexpr std::array<std::array<int, TQRTables::MaxVersion>, kLevels> kBlocks = {{
    {1, 1, 1, 1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

// Annex E: alignment-pattern centre coordinates, versions 1 to 39.
const std::vector<std::vector<int>>& alignmentTable()
{
    // 39 rows for versions 1 to 39, with version 1 empty; alignmentCentres returns an empty list
    // for version 40 because it lies past the end.
    static const std::vector<std::vector<int>> table = {
        {},
        {6, 18},
        {6, 22},
        {6, 26},
        {6, 30},
        {6, 34},
        {6, 22, 38},
        {6, 24, 42},
        {6, 26, 46},
        {6, 28, 50},
        {6, 30, 54},
        {6, 32, 58},
        {6, 34, 62},
        {6, 26, 46, 66},
        {6, 26, 48, 70},
        {6, 26, 50, 74},
        {6, 30, 54, 78},
        {6, 30, 56, 82},
        {6, 30, 58, 86},
        {6, 34, 62, 90},
        {6, 28, 50, 72, 94},
        {6, 26, 50, 74, 98},
        {6, 30, 54, 78, 102},
        {6, 28, 54, 80, 106},
        {6, 32, 58, 84, 110},
        {6, 30, 58, 86, 114},
        {6, 34, 62, 90, 118},
        {6, 26, 50, 74, 98, 122},
        {6, 30, 54, 78, 102, 126},
        {6, 26, 52, 78, 104, 130},
        {6, 30, 56, 82, 108, 134},
        {6, 34, 60, 86, 112, 138},
        {6, 30, 58, 86, 114, 142},
        {6, 34, 62, 90, 118, 146},
        {6, 30, 54, 78, 102, 126, 150},
        {6, 24, 50, 76, 102, 128, 154},
        {6, 28, 54, 80, 106, 132, 158},
        {6, 32, 58, 84, 110, 136, 162},
        {6, 26, 54, 82, 110, 138, 166},
    };
    return table;
}

// Exp[i] holds alpha^i and Log is its inverse over the 255 non-zero elements. Log[0] keeps 0 and
// has no meaning, which is why gfMultiply tests for zero first.
struct TGaloisField
{
    std::array<int, 256> Exp{};
    std::array<int, 256> Log{};
    TGaloisField()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            Exp[i] = x;
            Log[x] = i;
            x <<= 1;
            // A shift that carries into bit 8 is reduced by the field polynomial, so x always
            // stays below 256.
            if (x & 0x100) x ^= 0x11D; // x^8 + x^4 + x^3 + x^2 + 1
        }
        // alpha^255 equals alpha^0; gfMultiply reduces exponents modulo 255, so it never reads
        // this entry.
        Exp[255] = Exp[0];
    }
};

// A function-local static, so the table is filled once on first call, and C++11 makes that
// initialisation thread-safe.
const TGaloisField& field()
{
    static const TGaloisField f;
    return f;
}

constexpr int kMaxGeneratorDegree = 30;

// Remainder of AValue (already shifted left by the generator's degree) divided by AGenerator
// over GF(2): the BCH check bits of the format and version words.
int bchRemainder(int AValue, int AGenerator)
{
    // degree is the index of the generator's highest set bit; for a generator of 0b1011 it becomes
    // 3.
    int degree = 0;
    while ((AGenerator >> (degree + 1)) != 0)
        ++degree;
    // Each set bit at or above the degree is cancelled by the generator shifted under it, so only
    // a remainder below the degree is left. AValue must fit in 31 bits.
    for (int bit = 30; bit >= degree; --bit)
        if (AValue & (1 << bit)) AValue ^= AGenerator << (bit - degree);
    return AValue;
}

int levelIndex(TQRCodeECLevel ALevel)
{
    return static_cast<int>(ALevel);
}

} // namespace

int TQRTables::totalCodewords(int version)
{
    // Q_ASSERT only checks in debug builds; release builds index without a check.
    Q_ASSERT(version >= 1 && version <= MaxVersion);
    return kTotalCodewords[version - 1];
}

int TQRTables::dataCodewords(int version, TQRCodeECLevel level)
{
    // For example, version 5 at Q gives 134 - 18 * 4 = 62 data codewords.
    return totalCodewords(version) - ecCodewordsPerBlock(version, level) * blockCount(version, level);
}

int TQRTables::ecCodewordsPerBlock(int version, TQRCodeECLevel level)
{
    Q_ASSERT(version >= 1 && version <= MaxVersion);
    return kEcPerBlock[levelIndex(level)][version - 1];
}

int TQRTables::blockCount(int version, TQRCodeECLevel level)
{
    Q_ASSERT(version >= 1 && version <= MaxVersion);
    return kBlocks[levelIndex(level)][version - 1];
}

int TQRTables::levelBits(TQRCodeECLevel level)
{
    // The format bits do not follow the enum order, so a switch maps each level.
    switch (level) {
    case TQRCodeECLevel::LEVEL_L:
        return 1;
    case TQRCodeECLevel::LEVEL_M:
        return 0;
    case TQRCodeECLevel::LEVEL_Q:
        return 3;
    case TQRCodeECLevel::LEVEL_H:
        return 2;
    }
    // Reached only for a value outside the enum.
    return 0;
}

int TQRTables::characterCountBits(TQRCodeEncoding mode, int version)
{
    // Three width groups: versions 1-9, 10-26 and 27 and up. For example, byte mode in version 10
    // uses 16 bits.
    const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    switch (mode) {
    case TQRCodeEncoding::ENC_NUMERIC:
        return std::array<int, 3>{10, 12, 14}[group];
    case TQRCodeEncoding::ENC_ALPHA:
        return std::array<int, 3>{9, 11, 13}[group];
    case TQRCodeEncoding::ENC_BYTE:
        return std::array<int, 3>{8, 16, 16}[group];
    case TQRCodeEncoding::ENC_KANJI:
        return std::array<int, 3>{8, 10, 12}[group];
    case TQRCodeEncoding::ENC_AUTO:
        break;
    }
    return 0;
}

int TQRTables::alphanumericValue(int value)
{
    // Maps the 45-character set onto 0-44; lower-case letters are not in the set and give -1.
    if (value >= '0' && value <= '9') return value - '0';
    if (value >= 'A' && value <= 'Z') return value - 'A' + 10;
    switch (value) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

const std::vector<int>& TQRTables::alignmentCentres(int version)
{
    static const std::vector<int> none;
    const auto& table = alignmentTable();
    // The table has 39 rows, so version 40 and out-of-range versions share the empty list.
    if (version < 1 || version > static_cast<int>(table.size())) return none;
    return table[version - 1];
}

int TQRTables::formatWord(int levelBits, int mask)
{
    // Five data bits: level bits above, mask below. For example, L (01) with mask 2 gives 0b01010
    // = 10.
    const int data = ((levelBits & 3) << 3) | (mask & 7);
    // Ten BCH check bits follow the five data bits, and then all 15 bits are XORed with the fixed
    // mask 0x5412.
    return ((data << 10) | bchRemainder(data << 10, 0x537)) ^ 0x5412;
}

int TQRTables::versionWord(int version)
{
    // Six version bits followed by 12 check bits make the 18-bit word.
    return (version << 12) | bchRemainder(version << 12, 0x1F25);
}

const std::vector<int>& TQRTables::generatorPolynomial(int degree)
{
    // Every degree from 1 to 30 is built in a single pass on first call; each step extends the
    // previous product by one factor.
    static const std::vector<std::vector<int>> polynomials = [] {
        std::vector<std::vector<int>> result(kMaxGeneratorDegree + 1);
        std::vector<int> g = {1}; // full coefficients, highest degree first
        for (int d = 1; d <= kMaxGeneratorDegree; ++d) {
            // g := g * (x + alpha^(d - 1))
            const int root = field().Exp[d - 1];
            std::vector<int> next(g.size() + 1, 0);
            for (size_t k = 0; k < g.size(); ++k) {
                next[k] ^= g[k];
                // Multiplying by (x + root): each coefficient moves up one degree unchanged, and
                // its product with root is added to the next lower degree. Addition in GF(2^8) is
                // XOR.
                next[k + 1] ^= gfMultiply(g[k], root);
            }
            g = next;
            // The leading coefficient stays 1 through every step, so it is dropped from the stored
            // form.
            result[d].assign(g.begin() + 1, g.end());
        }
        return result;
    }();
    Q_ASSERT(degree >= 1 && degree <= kMaxGeneratorDegree);
    return polynomials[degree];
}

int TQRTables::gfMultiply(int a, int b)
{
    if (a == 0 || b == 0) return 0;
    const TGaloisField& f = field();
    // Multiplication adds logarithms modulo 255; for example, 2 * 2 has Log[2] = 1, the sum is 2,
    // and Exp[2] = 4.
    return f.Exp[(f.Log[a] + f.Log[b]) % 255];
}
