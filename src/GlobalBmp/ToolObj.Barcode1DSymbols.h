#pragma once
// The symbol level of the linear barcodes: the symbologies' pattern tables as their standards
// publish them (ISO/IEC 15417 Code 128, ISO/IEC 16388 Code 39 and its Full ASCII table,
// ISO/IEC 16390 2 of 5, ISO/IEC 15420 EAN/UPC, Code 93, Codabar, Code 11, MSI, POSTNET), the
// check characters and the Code 128 encoder. Nothing here paints; TBarcode1D turns the widths
// into bars.
//
// Widths are texts of element widths, bar first: "n" narrow, "w" wide, "1"-"4" modules. A lookup
// outside a table gives an empty text or -1 ("not in the set"); such values are never summed.

#include <QLatin1String>
#include <QString>
#include <QVector>

// The Code 128 symbol values of one text: the start character, the data and code-set
// characters, the check character (when asked for) and the stop (106).
struct TCode128Symbols
{
    QVector<int> Values;
    QString Text; // the human-readable text: the characters written, FNC1-3 as "_102", "_97", "_96"
};

class TBarcode1DSymbols
{
public:
    // Code 128: values 0-105 have six element widths, 106 (the stop) seven.
    static constexpr int Code128Stop = 106;
    static QLatin1String Code128Widths(int AValue);
    // The code set a text wants at APos: "C" for four digits, "A" when a control character comes
    // before any lower-case letter, else "B".
    static QString Code128SetChoice(const QString& ACode, int APos);
    // AStartSet "A", "B" or "C"; any other value starts in set A and stays there until set C was
    // used. AEan128 writes FNC1 after the start and takes "Ç", "É" and "È" as ordinary characters.
    static TCode128Symbols EncodeCode128(const QString& ACode, const QString& AStartSet, bool ACheckCharacter,
                                         bool AEan128 = false);
    // The human-readable EAN-128 text: "(01)12345678901234 (10)ABC"; the code unchanged when an
    // application identifier is not known.
    static QString Ean128Text(const QString& ACode);

    // Code 39 values 0-42 and "*" as 43; -1 for other characters.
    static int Code39Value(QChar AChar);
    static QLatin1String Code39Widths(int AValue);
    static QChar Code39Char(int AValue);
    // The Full ASCII sequence of a code 0-127 in Code 39 characters ("+A" for "a"); empty beyond.
    static QLatin1String FullAscii(int ACode);

    // Code 93 values 0-46 (43-46 the shift characters ($) (%) (/) (+)); -1 for other characters.
    static int Code93Value(QChar AChar);
    static QLatin1String Code93Widths(int AValue);
    // The text of a Code 93 value: the character, "_" for the shift characters.
    static QChar Code93Char(int AValue);
    // The Code 93 values of a code 0-127 (one or two); empty beyond.
    static QVector<int> Code93FullAscii(int ACode);
    // Code 93's C and K: weights from the last value up to AMaxWeight, repeating; mod 47.
    static int Code93Check(const QVector<int>& AValues, int AMaxWeight);

    // Codabar values 0-19 ("0"-"9", "-", "$", ":", "/", ".", "+", "A"-"D"); -1 for others.
    static int CodabarValue(QChar AChar);
    static QLatin1String CodabarWidths(int AValue);
    static QChar CodabarChar(int AValue);

    // Code 11 values 0-10 ("0"-"9", "-"); -1 for others. Start and stop share one pattern.
    static constexpr int Code11StartStop = 11;
    static int Code11Value(QChar AChar);
    static QLatin1String Code11Widths(int AValue);
    static QChar Code11Char(int AValue);
    // C (weights 1-10) or K (weights 1-9) over AValues, weights from the last value; mod 11.
    static int Code11Check(const QVector<int>& AValues, int AMaxWeight);

    // The five n/w widths of a digit in the 2 of 5 codes.
    static QLatin1String TwoOfFiveWidths(int ADigit);
    // POSTNET: five bars of a digit, "1" tall, "0" short.
    static QLatin1String PostnetBars(int ADigit);

    // EAN/UPC: a digit's four widths in set A (odd parity, painted space first), set B (even
    // parity, space first) and set C (bar first).
    static QLatin1String EanWidths(int ADigit, QChar ASet);
    // Parity ("O"/"E") of EAN-13 digits 2-7 by the first digit.
    static QLatin1String Ean13Parity(int AFirstDigit);
    // Parity of the six UPC-E digits by the check digit, for number system 0 or 1.
    static QString UpcEParity(int ACheckDigit, bool ANumberSystem1);
    // Parity of a two- or five-digit supplement (empty for other lengths).
    static QString SupplementParity(const QString& ADigits);
    // The six UPC-E digits of a 12-digit UPC-A form.
    static QString UpcEFromUpcA(const QString& AUpcA);

    // The digits of AText ("0"-"9"), everything else left out.
    static QString Digits(const QString& AText);
    // The mod 10 check digit with weights 3 and 1 from the last digit (UPC, EAN, 2 of 5).
    static int Mod10Check(const QString& ADigits);
    // MSI's mod 10: the digits at odd places from the right doubled, digit sums added.
    static int MsiCheck(const QString& ADigits);
};
