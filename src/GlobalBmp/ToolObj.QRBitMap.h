#pragma once
// The module matrix of one QR Code model 2 symbol: the function patterns of its version, the
// placed codewords, the mask chosen by the penalty rules below, and the format and version
// information. Every module keeps a code that tells what it is as well as whether it is dark.

#include "ToolObj.QRTables.h"

class TQRBitMap
{
public:
    // Module codes: the upper four bits set means dark.
    static constexpr int ModuleUnset = -1; // data area not yet written, read as light
    static constexpr int DataLight = 0;
    static constexpr int DataDark = 16;
    static constexpr int TimingLight = 1;
    static constexpr int TimingDark = 32;
    static constexpr int PatternLight = 3; // alignment pattern ring, finder separators
    static constexpr int AlignmentDark = 48;
    static constexpr int FinderLight = 4;
    static constexpr int FinderDark = 64;
    static constexpr int FormatLight = 5;
    static constexpr int FormatDark = 80; // also the dark module beside the lower-left finder
    static constexpr int VersionLight = 6;
    static constexpr int VersionDark = 96;

    // A matrix of AWidth x AHeight unset modules with the function patterns of AVersion.
    TQRBitMap(int AWidth, int AHeight, int AVersion);

    int getBit(int x, int y) const { return Fbitmap[x][y]; }
    bool isBlack(int x, int y) const { return isBlackValue(getBit(x, y)); }
    static bool isBlackValue(int code) { return code != ModuleUnset && (code & 0xF0) != 0; }
    static bool isDataBlack(int code) { return code == DataDark; }
    int getMaxX() const { return FmaxX; }
    int getMaxY() const { return FmaxY; }
    int codeVersion() const { return FcodeVersion; }
    // Indexed [x][y]: x the column from the left, y the row from the top.
    const TQRMatrix& modules() const { return Fbitmap; }

    // Places the final codewords, most significant bit first, in the standard's zigzag order.
    void placeCodewords(const TQRVector& codewords);
    // Chooses the mask with the lowest penalty (the lower number on equal totals), writes the
    // format word for ALevelBits and that mask and the version information, and applies the mask.
    void placeMask(int ALevelBits);
    // Total penalty of the matrix with mask AMask applied and its format and version words written.
    int maskPenalty(int ALevelBits, int AMask) const;

    // The four penalty rules, on any matrix of module codes (dark or light is all they compare).
    static int penaltyAdjacent(const TQRMatrix& AModules);   // N1: runs of 5 or more
    static int penaltyBlocks(const TQRMatrix& AModules);     // N2: grown blocks of one colour
    static int penaltyFinderLike(const TQRMatrix& AModules); // N3: 1:1:3:1:1 with light beside it
    static int penaltyDarkShare(const TQRMatrix& AModules);  // N4: distance of dark share from 50 %
    static int penalty(const TQRMatrix& AModules);

    // Mask condition for row i and column j.
    static bool maskInverts(int AMask, int i, int j);

private:
    TQRMatrix Fbitmap;
    int FcodeVersion = 0;
    int FmaxX = 0;
    int FmaxY = 0;

    TQRMatrix masked(int AMask) const;
    // The format word, least significant bit first, in both copies; and the dark module.
    void writeFormatWord(TQRMatrix& AModules, int AWord) const;
    // The version word in both blocks (versions 7 and above).
    void writeVersionWord(TQRMatrix& AModules, int AWord) const;
    void writeInformation(TQRMatrix& AModules, int ALevelBits, int AMask) const;
    void setSquare(int ALeft, int ATop, int ASide, int ACode);
};
