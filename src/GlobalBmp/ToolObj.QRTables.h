#pragma once
// The QR Code model 2 tables of ISO/IEC 18004 that the encoder and the module matrix share,
// and the GF(256) arithmetic of its Reed-Solomon code. Tables run to version 40; symbols are only
// built up to version 39, the last version with an alignment-pattern row here.

#include <cstdint>
#include <vector>

enum class TQRCodeEncoding : uint8_t { ENC_ALPHA, ENC_BYTE, ENC_NUMERIC, ENC_KANJI, ENC_AUTO };
// The order is the row order of the capacity table (L, M, Q, H), not the order of the format bits.
enum class TQRCodeECLevel : uint8_t { LEVEL_L, LEVEL_M, LEVEL_Q, LEVEL_H };
enum class TQRCodeFNC1Mode : uint8_t { NO, FIRST, SECOND };

using TQRIntegerArray = std::vector<int>;
using TQRVector = std::vector<int>;
using TQRMatrix = std::vector<TQRVector>;

class TQRTables
{
public:
    static constexpr int MaxVersion = 40;
    static constexpr int MaxSymbolVersion = 39;

    // Modules per side: 17 + 4 * version.
    static int sideLength(int version) { return 17 + 4 * version; }
    static int totalCodewords(int version);
    static int dataCodewords(int version, TQRCodeECLevel level);
    static int ecCodewordsPerBlock(int version, TQRCodeECLevel level);
    static int blockCount(int version, TQRCodeECLevel level);
    // The two format bits of a level: L = 01, M = 00, Q = 11, H = 10.
    static int levelBits(TQRCodeECLevel level);
    // Width of the character count for a data mode (ENC_AUTO is no mode and gives 0).
    static int characterCountBits(TQRCodeEncoding mode, int version);
    // Value of an alphanumeric-mode character, -1 for other values.
    static int alphanumericValue(int value);
    // Alignment-pattern centre coordinates; empty for version 1 and version 40.
    static const std::vector<int>& alignmentCentres(int version);
    // The 15-bit format word (mask applied) and the 18-bit version word.
    static int formatWord(int levelBits, int mask);
    static int versionWord(int version);
    // Generator polynomial of the given degree: field values, highest degree first, leading 1 left out.
    static const std::vector<int>& generatorPolynomial(int degree);
    static int gfMultiply(int a, int b);
};
