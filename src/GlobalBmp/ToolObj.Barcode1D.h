#pragma once
// The linear barcode painter: encodes a text in one of 17 symbologies and paints the bars and
// the human-readable text onto a QPainter. Layouts paint their Code 128 items through
// paintBarcodeAutoSize, which fits the symbol into the item's rectangle; the other symbologies
// are part of the class's offer.
//
// All lengths are canvas units (pixels of the target picture); with x = 1 one module is one
// unit. Bars are painted at integer positions, so the symbol drawn into a picture is exact.

#include <QFont>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <optional>

class QPainter;

enum class TSymbology : uint8_t {
    CODE39,
    CODE39EXT,
    INTERLEAVED25,
    CODE11,
    CODABAR,
    MSI,
    UPCA,
    IND25,
    MAT25,
    CODE93,
    EAN13,
    EAN8,
    UPCE,
    CODE128,
    CODE93EXT,
    POSTNET,
    EAN128
};

class TBarcode1D
{
public:
    TBarcode1D();

    // Paints the symbol with its text at the margins, one unit per module width x. Afterwards
    // CurrentX (the right end of the bars), CurrentY and codeText describe what was painted.
    void paintBarcode(QPainter& ACanvas);
    // Paints the symbol into a picture of exactly its size and draws that, scaled to fit with
    // its aspect kept and unsmoothed, into (0, 0, Width, Height).
    void paintBarcodeAutoSize(QPainter& ACanvas);
    // The control's own paint, clipped to (0, 0, Width, Height): the fitted symbol with AutoFit,
    // else the symbol painted into a picture of the control's size, drawn 1:1.
    void Paint(QPainter& ACanvas);

    // Tilde escapes: "~~" is "~"; "~" + any character + three characters is the character whose
    // code those three spell (at most 255). A lone or unusable "~" is dropped.
    static QString applyTilde(const QString& ACode);

    float Width() const { return FWidth; }
    void setWidth(float AValue) { FWidth = AValue; }
    float Height() const { return FHeight; }
    void setHeight(float AValue) { FHeight = AValue; }

    bool AutoFit() const { return FAutoFit; }
    void setAutoFit(bool AValue) { FAutoFit = AValue; }
    int CurrentY() const { return FCurrentY; }
    int CurrentX() const { return FCurrentX; }
    int TopMargin() const { return FTopMargin; }
    void setTopMargin(int AValue) { FTopMargin = AValue; }
    int LeftMargin() const { return FLeftMargin; }
    void setLeftMargin(int AValue) { FLeftMargin = AValue; }
    int offsetX() const { return FOffsetX; }
    void setOffsetX(int AValue) { FOffsetX = AValue; }
    int offsetY() const { return FOffsetY; }
    void setOffsetY(int AValue) { FOffsetY = AValue; }
    // 0 until the first paint derives it from the length estimate; then kept.
    int BarHeightPixels() const { return FBarHeightPixels; }
    void setBarHeightPixels(int AValue) { FBarHeightPixels = AValue; }
    quint32 BackColor() const { return FBackColor; }
    void setBackColor(quint32 AValue) { FBackColor = AValue; }
    quint32 BarColor() const { return FBarColor; }
    void setBarColor(quint32 AValue) { FBarColor = AValue; }
    bool ProcessTilde() const { return FProcessTilde; }
    void setProcessTilde(bool AValue) { FProcessTilde = AValue; }
    bool textOnTop() const { return FtextOnTop; }
    void setTextOnTop(bool AValue) { FtextOnTop = AValue; }
    TSymbology barType() const { return FbarType; }
    void setBarType(TSymbology AValue) { FbarType = AValue; }
    const QString& code() const { return Fcode; }
    void setCode(const QString& AValue) { Fcode = AValue; }
    // The supplement's human-readable text; when empty, a paint with a supplement sets it.
    const QString& codeSup() const { return FcodeSup; }
    void setCodeSup(const QString& AValue) { FcodeSup = AValue; }
    bool checkCharacter() const { return FcheckCharacter; }
    void setCheckCharacter(bool AValue) { FcheckCharacter = AValue; }
    int postnetHeightTallBar() const { return FpostnetHeightTallBar; }
    void setPostnetHeightTallBar(int AValue) { FpostnetHeightTallBar = AValue; }
    int postnetHeightShortBar() const { return FpostnetHeightShortBar; }
    void setPostnetHeightShortBar(int AValue) { FpostnetHeightShortBar = AValue; }
    // The EAN/UPC supplement's data; when empty, digits of the main code.
    const QString& supplement() const { return Fsupplement; }
    void setSupplement(const QString& AValue) { Fsupplement = AValue; }
    bool guardBars() const { return FguardBars; }
    void setGuardBars(bool AValue) { FguardBars = AValue; }
    const QString& codeText() const { return FcodeText; }
    void setCodeText(const QString& AValue) { FcodeText = AValue; }
    // No font, no human-readable text.
    const std::optional<QFont>& Font() const { return FFont; }
    void setFont(const std::optional<QFont>& AValue) { FFont = AValue; }
    int extraHeight() const { return FextraHeight; }
    void setExtraHeight(int AValue) { FextraHeight = AValue; }
    const QString& UPCESytem() const { return FUPCESytem; }
    void setUPCESytem(const QString& AValue) { FUPCESytem = AValue; }
    const QString& CODABARStartChar() const { return FCODABARStartChar; }
    void setCODABARStartChar(const QString& AValue) { FCODABARStartChar = AValue; }
    const QString& CODABARStopChar() const { return FCODABARStopChar; }
    void setCODABARStopChar(const QString& AValue) { FCODABARStopChar = AValue; }
    bool UPCEANSupplement2() const { return FUPCEANSupplement2; }
    void setUPCEANSupplement2(bool AValue) { FUPCEANSupplement2 = AValue; }
    bool UPCEANSupplement5() const { return FUPCEANSupplement5; }
    void setUPCEANSupplement5(bool AValue) { FUPCEANSupplement5 = AValue; }
    const QString& Code128Set() const { return FCode128Set; }
    void setCode128Set(const QString& AValue) { FCode128Set = AValue; }
    // Module (narrow element) width.
    int x() const { return FX; }
    void setX(int AValue) { FX = AValue; }
    // Wide-to-narrow ratio.
    int N() const { return FN; }
    void setN(int AValue) { FN = AValue; }
    // Gap between Code 39 characters, in modules.
    int i() const { return FI; }
    void setI(int AValue) { FI = AValue; }
    // Bar height as a share of the length estimate.
    double h() const { return FH; }
    void setH(double AValue) { FH = AValue; }
    // The length estimate, recomputed at each paint.
    int l() const { return FL; }
    void setL(int AValue) { FL = AValue; }
    int supSeparation() const { return FsupSeparation; }
    void setSupSeparation(int AValue) { FsupSeparation = AValue; }
    double supHeight() const { return FsupHeight; }
    void setSupHeight(double AValue) { FsupHeight = AValue; }

private:
    void computeLength();
    void paintBar(int AWidth, bool ABar, int ATop = 0);
    void fillBar(int ALeft, int AWidth, int ATop, int ABottom);
    void paintPattern(QStringView AKinds, QStringView AWidths, bool AGuard = false, int ATop = 0);
    int elementWidth(QChar AWidth) const;
    void paintSymbology();
    void paintText();
    void fillText(int ALeft, int ATop, const QString& AText);
    void fillTextCentred(int ALeft, int ARight, int ATop, const QString& AText);
    int textHeight() const;
    int textWidth(const QString& AText) const;

    void paintCode39(bool AExtended);
    void paintInterleaved25();
    void paintCode11();
    void paintCodabar();
    void paintMSI();
    void paintInd25();
    void paintMat25();
    void paintCode93(bool AExtended);
    void paintUPCA();
    void paintEAN13();
    void paintEAN8();
    void paintUPCE();
    void paintCode128();
    void paintEAN128();
    void paintPostnet();
    // EAN/UPC digits: the code's digits, the check digit appended when asked for and ACheckAt
    // digits are given, then made exactly ALength long.
    QString eanDigits(int ACheckAt, int ALength, bool* ACheckAdded = nullptr) const;
    void paintEanDigit(QChar ADigit, QChar ASet, bool AGuard = false, int ATop = 0);
    // Guards and two halves, recording the guard positions for the text layout.
    void paintEanHalves(const QString& ALeft, const QString& ALeftSets, const QString& ARight);
    // AFromCode2 / AFromCode5: the digits of the main code that stand in for an empty supplement.
    void paintSupplement(const QString& AFromCode2, const QString& AFromCode5);
    bool paintEanText(int ATextTop, int ATextHeight);

    float FWidth = 200;
    float FHeight = 200;
    bool FAutoFit = true;
    int FCurrentY = 0;
    int FCurrentX = 0;
    int FTopMargin = 20;
    int FLeftMargin = 20;
    int FOffsetX = 0;
    int FOffsetY = 0;
    int FBarHeightPixels = 0;
    QPainter* FcurrentCanvas = nullptr;
    quint32 FBackColor = 0xFFFFFFFF;
    quint32 FBarColor = 0xFF000000;
    bool FProcessTilde = false;
    bool FtextOnTop = false;
    TSymbology FbarType = TSymbology::CODE39;
    QString Fcode = QStringLiteral("1234567");
    QString FcodeSup;
    bool FcheckCharacter = true;
    int FpostnetHeightTallBar = 20;
    int FpostnetHeightShortBar = 10;
    int FleftGuardBar = 0;
    int FcenterGuardBarStart = 0;
    int FcenterGuardBarEnd = 0;
    int FrightGuardBar = 0;
    int FendOfCode = 0;
    int FstartSuplement = 0;
    int FendSuplement = 0;
    int FsuplementTopMargin = 0;
    bool FsupplementPainted = false;
    QString FupceSystemDigit; // shown left of a UPC-E symbol
    QString Fsupplement;
    bool FguardBars = true;
    QString FcodeText;
    int FnarrowBarPixels = 0;
    int FwidthBarPixels = 0;
    std::optional<QFont> FFont;
    int FextraHeight = 0;
    QString FUPCESytem = QStringLiteral("1");
    QString FCODABARStartChar = QStringLiteral("A");
    QString FCODABARStopChar = QStringLiteral("B");
    bool FUPCEANSupplement2 = false;
    bool FUPCEANSupplement5 = false;
    QString FCode128Set = QStringLiteral("B");
    int FX = 1;
    int FN = 2;
    int FI = 1;
    double FH = 0.45;
    int FL = 0;
    int FsupSeparation = 10;
    double FsupHeight = 0.8;
};
