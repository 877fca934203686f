#pragma once
// QR Code model 2 (ISO/IEC 18004) for the codes on layouts: a text or a list of integer values
// becomes mode segments, a bit stream, the smallest version 1-39 that holds it, Reed-Solomon
// blocks and finally a masked module matrix, painted into the largest square of a rectangle.
//
// Text beyond Latin-1 is carried as UTF-8 bytes under ECI 000026: QR byte mode has no other way
// to carry it, and the text's UTF-16 code units are not Shift JIS, so Kanji mode is only ever
// used for values given through SetCodeBinary.

#include "ToolObj.QRBitMap.h"
#include "ToolObj.QRTables.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <string>

class QPainter;

// A growing bit stream, most significant bit first, kept as a text of "0" and "1".
class TBitString
{
public:
    // Appends the low ABits bits of AValue, most significant first.
    void addBits(quint32 AValue, int ABits);
    void concatenate(const TBitString& AOther);
    int getLength() const { return static_cast<int>(FValue.size() - FHead); }
    // Removes the first AN bits (AN <= 32) and returns them as a number; when fewer remain, the
    // missing low positions read as 1 bits.
    quint32 getAndRemoveBits(int AN);
    // Removes the last AN bits and returns them as a number.
    quint32 getAndRemoveBitsFILO(int AN);
    static quint32 convertStringToInt(const QString& AText);
    QString toString() const { return QString::fromLatin1(FValue.data() + FHead, getLength()); }

private:
    std::string FValue;
    size_t FHead = 0; // bits already removed from the front
};

enum class TQRBuildResult : uint8_t {
    Built,
    TooLarge // the data does not fit version 39 (or the fixed version): no symbol was built
};

// The values the encoder works on, with the ECI designator that belongs to them.
struct TQRInput
{
    TQRIntegerArray Values;
    int Eci = -1;
    TQRVector ControlChars; // one entry per character after tilde processing, -1 where none
};

class TQRCode
{
public:
    TQRCode();
    ~TQRCode();
    TQRCode(const TQRCode&) = delete;
    TQRCode& operator=(const TQRCode&) = delete;

    // Settings, written directly by the caller before painting.
    bool FstructuredAppend = false;
    int FstructuredAppendCounter = 1; // symbols in the sequence, 1-16
    int FstructuredAppendIndex = 1;   // this symbol's position, from 1
    bool FprocessTilde = false;
    quint32 FbarColor = 0xFF000000;
    quint32 FbackColor = 0xFFFFFFFF;
    int FpreferredVersion = 1; // clamped to 1-39
    int Feci = -1;             // negative: none
    bool FautoConfigurate = true;
    QString Fcode;
    TQRCodeEncoding Fencoding = TQRCodeEncoding::ENC_AUTO;
    TQRCodeFNC1Mode Ffnc1Mode = TQRCodeFNC1Mode::NO;
    int FapplicationIndicator = 0;
    TQRCodeECLevel FcorrectionLevel = TQRCodeECLevel::LEVEL_L;
    bool FuseBinary = false;

    // Encodes AValues instead of Fcode from now on.
    void SetCodeBinary(const TQRIntegerArray& AValues);

    // Builds the symbol and fills its dark modules into the largest square centred in ARect, over
    // FbackColor, without a quiet zone. When nothing could be built only the background is filled
    // and the result says why, so that the caller can show it.
    TQRBuildResult PaintBarcode(QPainter& ACanvas, const QRectF& ARect);

    // The version of the last built symbol, -1 before any.
    int selectedVersion() const { return FselectedVersion; }
    // Side of one module in the last paint.
    float moduleWidth() const { return FmoduleWidth; }
    // The matrix of the last built symbol (null before any).
    const TQRBitMap* bitmap() const { return Fbitmap.get(); }
    const TQRVector& controlChars() const { return FcontrolChars; }

    // The stages of a build, each usable on its own.
    // Input values -> bit stream -> version -> codewords -> matrix. A failed build keeps the
    // previous matrix and version.
    TQRBuildResult buildSymbol();
    TQRInput takeInput() const;
    // Structured-append, ECI and FNC1 headers and the data, with the count widths of AVersion.
    TBitString buildBitStream(const TQRInput& AInput, int AVersion) const;
    // "~~", "~dNNN" and "~eNNNNNN" escapes; AControlChars receives the "~e" numbers.
    static QString processTilde(const QString& ACode, TQRVector* AControlChars);

    // Segment writers: mode indicator, count and data of the values from AStart that the mode
    // takes (at most ACount); each returns the index after the values it took.
    static int encodeNumeric(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                             TBitString& ABits);
    static int encodeAlphanumeric(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                                  TBitString& ABits);
    static int encodeByte(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                          TBitString& ABits);
    static int encodeKanji(const TQRIntegerArray& AValues, int AStart, int ACount, int AVersion,
                           TBitString& ABits);
    // Splits all values into mode segments and writes them.
    static void encodeAuto(const TQRIntegerArray& AValues, int AVersion, TBitString& ABits);
    // Terminator, padding, Reed-Solomon blocks and interleaving: the final codewords, or none
    // when the stream is longer than the data capacity of AVersion at ALevel.
    static TQRVector addErrorCorrection(TBitString& ABits, int AVersion, TQRCodeECLevel ALevel);

private:
    float FmoduleWidth = 4.0f;
    int FselectedVersion = -1;
    TQRVector FcontrolChars;
    std::unique_ptr<TQRBitMap> Fbitmap;
    TQRIntegerArray FcodeBinary;
};
