/*
 * Paints one-dimensional barcodes of many symbologies onto a QPainter. Paint either draws at 1:1
 * into a picture of the object's size, or with auto-fit paints once to measure and again to scale
 * into the box. paintBarcode resets the per-paint state, computes FL, fills the background,
 * applies tilde escapes to a temporary copy of Fcode and dispatches to one painter per symbology.
 * Each symbology painter emits bar and space runs through paintPattern and paintBar, which advance
 * FCurrentX, and sets FcodeText. paintText then draws the readable text, using guard positions
 * recorded by the EAN and UPC painters. FcurrentCanvas is valid only inside paintBarcode, and bar
 * widths and patterns come from TBarcode1DSymbols.
 */
#include "ToolObj.Barcode1D.h"

#include "Sys.NumberFormat.h"
#include "Sys.RectFit.h"
#include "ToolObj.Barcode1DSymbols.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

using Symbols = TBarcode1DSymbols;

namespace {

// Settings are free integers and doubles; whatever they multiply to must not overflow.
int ClampToInt(double AValue)
{
    // A NaN becomes 0, and anything beyond the int range is clamped. For example, 1e12 becomes the
    // largest int.
    if (std::isnan(AValue)) return 0;
    return static_cast<int>(
        std::clamp(AValue, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

int DigitValue(QChar AChar)
{
    // The result is the offset from '0', which only means something for the digits '0' to '9'. The
    // callers pass digit strings.
    return AChar.unicode() - '0';
}

QChar DigitChar(int AValue)
{
    return QChar(static_cast<char16_t>('0' + AValue));
}

// An off-screen picture as a new bitmap starts: fully transparent.
QImage NewPicture(int AWidth, int AHeight)
{
    // A side of 0 or less gives a null picture, which callers test before painting.
    if (AWidth <= 0 || AHeight <= 0) return QImage();
    QImage picture(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull()) picture.fill(Qt::transparent);
    return picture;
}

} // namespace

TBarcode1D::TBarcode1D()
{
    QFont font;
    font.setPixelSize(10);
    FFont = font;
}

// "~~" becomes one "~". A "~" followed by any character and three digits becomes the character
// with that code, and the character after the "~" is skipped. For example, "A~d065B" becomes
// "AAB".
QString TBarcode1D::applyTilde(const QString& ACode)
{
    QString out;
    out.reserve(ACode.size());
    const qsizetype n = ACode.size();
    qsizetype p = 0;
    while (p < n) {
        const QChar c = ACode.at(p);
        if (c != QLatin1Char('~')) {
            out += c;
            ++p;
            continue;
        }
        if (p + 1 < n && ACode.at(p + 1) == QLatin1Char('~')) {
            out += c;
            p += 2;
            continue;
        }
        // "~", any character, three digits; with only three characters left the last two count.
        const qsizetype left = n - p - 1;
        if (left >= 3) {
            const QStringView number = QStringView(ACode).mid(p + 2, left >= 4 ? 3 : 2);
            const bool digits = std::all_of(number.begin(), number.end(), [](QChar d) {
                return d >= QLatin1Char('0') && d <= QLatin1Char('9');
            });
            if (digits) {
                // The code is capped at 255, so "~d999" gives character 255.
                out += QChar(static_cast<char16_t>(std::min(number.toInt(), 255)));
                p += 2 + number.size();
                continue;
            }
        }
        ++p; // the "~" is dropped, the next character read as it stands
    }
    return out;
}

void TBarcode1D::computeLength()
{
    FnarrowBarPixels = FX;
    // The cast truncates, so FX 1 with FN 2.5 gives a wide bar of 2, while FX 2 gives 5.
    FwidthBarPixels = ClampToInt(double(FX) * FN);
    const double x = FX, N = FN, i = FI;
    const double n = Fcode.size();
    const double c = FcheckCharacter ? 1 : 0;
    double l = 0;
    switch (FbarType) {
    case TSymbology::CODE39:
        // Example: "AB" without a check, with x 1, N 3 and i 1, gives 4 * 15 + 3 = 63.
        l = (n + c + 2) * (3 * N + 6) * x + (n + c + 1) * i * x;
        break;
    case TSymbology::CODE39EXT: {
        double m = c;
        for (const QChar ch : Fcode)
            m += Symbols::FullAscii(ch.unicode()).size();
        l = (m + 2) * (3 * N + 6) * x + (m + 1) * i * x;
        break;
    }
    case TSymbology::INTERLEAVED25: {
        qsizetype d = Symbols::Digits(Fcode).size();
        // The digit count, check included, is raised to an even number because digits are encoded
        // in pairs. Five digits become six with or without a check.
        if (FcheckCharacter ? d % 2 == 0 : d % 2 == 1) ++d;
        d += FcheckCharacter ? 1 : 0;
        l = static_cast<double>(d / 2) * (2 * N + 3) * x + 7 * x;
        break;
    }
    case TSymbology::CODE11:
        l = (n + (FcheckCharacter || n > 10 ? 1 : 0) + 3) * (2 * N + 3) * x;
        break;
    case TSymbology::CODABAR:
        l = (n + c + 2) * (3 * N + 4) * x;
        break;
    case TSymbology::MSI:
        l = (n + c) * (4 * N + 4) * x + (N + 1) * x + (N + 2) * x;
        break;
    case TSymbology::UPCA:
        l = 7 * (n + c) * x + 11 * x;
        break;
    case TSymbology::IND25:
    case TSymbology::MAT25:
        l = (n + c) * (2 * N + 3) * x + 7 * x;
        break;
    case TSymbology::CODE93:
    case TSymbology::CODE93EXT: {
        double s = 0;
        for (const QChar ch : Fcode)
            s += Symbols::Code93FullAscii(ch.unicode()).size();
        l = (s + c + 2) * 9 * x + (s + c + 1) * i * x;
        break;
    }
    case TSymbology::EAN13:
    case TSymbology::EAN8:
        l = 7 * n * x + 11 * x;
        break;
    case TSymbology::UPCE:
        l = 51 * x;
        break;
    case TSymbology::POSTNET:
        l = 10 * x;
        break;
    case TSymbology::CODE128:
    case TSymbology::EAN128:
        l = FCode128Set == QLatin1String("C") ? (11 * (n + c) + 35) * x
                                              : RoundHalfEven((5.5 * (n + c) + 35) * x);
        break;
    }
    FL = ClampToInt(l);
    // The bar height is derived only while it is 0. Once set, later paints keep it. Example: FL 63
    // with FH 0.15 gives 9.
    if (FBarHeightPixels == 0) FBarHeightPixels = RoundToInt(FL * FH);
}

void TBarcode1D::fillBar(int ALeft, int AWidth, int ATop, int ABottom)
{
    // A run with no width or no height is skipped.
    if (AWidth <= 0 || ABottom <= ATop) return;
    FcurrentCanvas->fillRect(QRectF(ALeft, ATop, AWidth, ABottom - ATop), QColor::fromRgba(FBarColor));
}

void TBarcode1D::paintBar(int AWidth, bool ABar, int ATop)
{
    // Only bars are filled. Spaces just move FCurrentX. ATop lowers a bar's top edge while its
    // bottom stays in place.
    if (ABar)
        fillBar(FCurrentX, AWidth, FTopMargin + FOffsetY + ATop,
                FTopMargin + FOffsetY + FBarHeightPixels + FextraHeight);
    FCurrentX += AWidth;
}

int TBarcode1D::elementWidth(QChar AWidth) const
{
    switch (AWidth.unicode()) {
    case 'n':
        return FnarrowBarPixels;
    case 'w':
        return FwidthBarPixels;
    case '1':
    case '2':
    case '3':
    case '4':
        // The digits stand for module multiples, so a narrow width of 2 makes '3' six pixels wide.
        return (AWidth.unicode() - '0') * FnarrowBarPixels;
    default:
        return 0;
    }
}

void TBarcode1D::paintPattern(QStringView AKinds, QStringView AWidths, bool AGuard, int ATop)
{
    // A kinds and widths mismatch paints nothing and does not advance FCurrentX.
    if (AKinds.size() != AWidths.size()) return;
    // Guard bars reach down through the text line.
    const bool extend = AGuard && FFont && FguardBars;
    // The extra height is reset afterwards so that the following patterns get normal bars again.
    if (extend) FextraHeight = textHeight();
    for (qsizetype k = 0; k < AKinds.size(); ++k)
        paintBar(elementWidth(AWidths.at(k)), AKinds.at(k) == QLatin1Char('b'), ATop);
    if (extend) FextraHeight = 0;
}

int TBarcode1D::textHeight() const
{
    // Metrics are taken on the canvas's device, so the text height follows that device's
    // resolution.
    return RoundToInt(QFontMetricsF(*FFont, FcurrentCanvas->device()).height());
}

int TBarcode1D::textWidth(const QString& AText) const
{
    return RoundToInt(QFontMetricsF(*FFont, FcurrentCanvas->device()).horizontalAdvance(AText));
}

void TBarcode1D::fillText(int ALeft, int ATop, const QString& AText)
{
    // The 300 x 300 box only fixes the top-left corner. With no clipping, longer text still shows
    // in full.
    FcurrentCanvas->drawText(QRectF(ALeft, ATop, 300, 300),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, AText);
}

void TBarcode1D::fillTextCentred(int ALeft, int ARight, int ATop, const QString& AText)
{
    // A text wider than the span starts at ALeft rather than further left.
    fillText(ALeft + std::max(0, (ARight - ALeft - textWidth(AText)) / 2), ATop, AText);
}

void TBarcode1D::paintBarcode(QPainter& ACanvas)
{
    // The text is cleared so a symbology that sets none shows nothing from the previous paint.
    FcodeText.clear();
    computeLength();
    FCurrentX = FLeftMargin + FOffsetX;
    FcurrentCanvas = &ACanvas;
    ACanvas.save();
    // Source mode makes the background colour, alpha included, replace the pixels instead of
    // blending. Bars and text then blend normally.
    ACanvas.setCompositionMode(QPainter::CompositionMode_Source);
    ACanvas.fillRect(QRectF(FOffsetX, FOffsetY, RoundToInt(FWidth), RoundToInt(FHeight)),
                     QColor::fromRgba(FBackColor));
    ACanvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FendOfCode = 0;
    FsupplementPainted = false;
    FupceSystemDigit.clear();

    // Tilde escapes are applied to a copy, and Fcode is restored, so every paint starts from the
    // same unprocessed code.
    const QString kept = Fcode;
    if (FProcessTilde) Fcode = applyTilde(Fcode);
    paintSymbology();
    Fcode = kept;

    // Symbologies that record no end of code fall back to the X after their last bar.
    if (FendOfCode == 0) FendOfCode = FCurrentX;
    FCurrentY = FTopMargin + FOffsetY + FBarHeightPixels;
    // POSTNET bars have their own heights; the extent must hold them.
    if (FbarType == TSymbology::POSTNET) FCurrentY = FTopMargin + FOffsetY + FpostnetHeightTallBar;
    if (FFont) paintText();
    ACanvas.restore();
    FcurrentCanvas = nullptr;
}

void TBarcode1D::paintText()
{
    QPainter& canvas = *FcurrentCanvas;
    canvas.setFont(*FFont);
    canvas.setPen(QColor::fromRgba(FBarColor));
    canvas.setBrush(QColor::fromRgba(FBarColor));
    const int th = textHeight();
    const int top = FTopMargin + FOffsetY;
    if (FbarType == TSymbology::POSTNET) {
        // POSTNET text sits one text height below the tall bars.
        const int textTop = FpostnetHeightTallBar + th + top + 1;
        fillTextCentred(FLeftMargin + FOffsetX, FendOfCode, textTop, FcodeText);
        FCurrentY = textTop + th;
        return;
    }
    const bool ean = FbarType == TSymbology::UPCA || FbarType == TSymbology::EAN13 ||
                     FbarType == TSymbology::EAN8 || FbarType == TSymbology::UPCE;
    // When the EAN text cannot be placed, for example because there are too few digits, the plain
    // centred text below is used instead.
    if (ean && FguardBars && paintEanText(FBarHeightPixels + top + 1, th)) {
        FCurrentY = FBarHeightPixels + th + top + 1;
        return;
    }
    const int tw = textWidth(FcodeText);
    const int d = std::max(0, (FendOfCode - FLeftMargin - FOffsetX - tw) / 2);
    // Example: text height 12, top 10 and bar height 50 put the text at -8 when it is on top, or
    // at 66 below the bars.
    const int textTop = FtextOnTop ? top - th / 2 - th : top + FBarHeightPixels + th / 2;
    fillText(FLeftMargin + FOffsetX + d, textTop, FcodeText);
    FCurrentY = top + FBarHeightPixels + th + 1;
}

bool TBarcode1D::paintEanText(int ATextTop, int ATextHeight)
{
    // The supplement's bars start lower by FsuplementTopMargin, so its text fits above them.
    if (FsupplementPainted)
        fillTextCentred(FstartSuplement, FendSuplement,
                        FTopMargin + FOffsetY + FsuplementTopMargin - ATextHeight - 2, FcodeSup);
    const QString& text = FcodeText;
    // Leading digits go to the left of the symbol, one digit width plus 2 pixels out.
    const int outside = FLeftMargin + FOffsetX - textWidth(QStringLiteral("8")) - 2;
    switch (FbarType) {
    case TSymbology::EAN13:
        // Each case returns false when FcodeText is too short for its slices.
        if (text.size() <= 12) return false;
        fillText(outside, ATextTop, text.left(1));
        fillTextCentred(FleftGuardBar, FcenterGuardBarStart, ATextTop, text.mid(1, 6));
        fillTextCentred(FcenterGuardBarEnd, FrightGuardBar, ATextTop, text.mid(7, 6));
        return true;
    case TSymbology::UPCA:
        if (text.size() <= 11) return false;
        fillText(outside, ATextTop, text.left(1));
        fillTextCentred(FleftGuardBar, FcenterGuardBarStart, ATextTop, text.mid(1, 5));
        fillTextCentred(FcenterGuardBarEnd, FrightGuardBar, ATextTop, text.mid(6, 5));
        fillText(FendOfCode + 3, ATextTop, text.mid(11, 1));
        return true;
    case TSymbology::EAN8:
        if (text.size() <= 7) return false;
        fillTextCentred(FleftGuardBar, FcenterGuardBarStart, ATextTop, text.left(4));
        fillTextCentred(FcenterGuardBarEnd, FrightGuardBar, ATextTop, text.mid(4, 4));
        return true;
    case TSymbology::UPCE:
        fillText(outside, ATextTop, FupceSystemDigit);
        fillTextCentred(FleftGuardBar, FrightGuardBar, ATextTop, text);
        return true;
    default:
        return false;
    }
}

void TBarcode1D::paintBarcodeAutoSize(QPainter& ACanvas)
{
    {
        // The first paint on a scratch picture only measures FCurrentX and FCurrentY. It also
        // fixes FBarHeightPixels for the second paint.
        QImage scratch = NewPicture(100, 100);
        QPainter painter(&scratch);
        paintBarcode(painter);
    }
    const int width = RoundToInt(double(FCurrentX) + FLeftMargin);
    const int height = RoundToInt(double(FCurrentY) + 3 + FTopMargin);
    QImage picture = NewPicture(width, height);
    if (picture.isNull()) return;
    {
        QPainter painter(&picture);
        paintBarcode(painter);
    }
    // The measured picture is fitted into FWidth x FHeight with its aspect kept. Smoothing is off
    // so bar edges stay sharp.
    const QRectF target = FitRect(QRectF(0, 0, width, height), QRectF(0, 0, FWidth, FHeight));
    if (target.isEmpty()) return;
    ACanvas.save();
    ACanvas.fillRect(target, QColor::fromRgba(FBackColor));
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    ACanvas.setOpacity(1.0);
    ACanvas.drawImage(target, picture);
    ACanvas.restore();
}

void TBarcode1D::Paint(QPainter& ACanvas)
{
    ACanvas.save();
    // Both ways of painting are clipped to the object's own box.
    ACanvas.setClipRect(QRectF(0, 0, FWidth, FHeight), Qt::IntersectClip);
    if (FAutoFit) {
        paintBarcodeAutoSize(ACanvas);
    } else {
        QImage picture = NewPicture(RoundToInt(FWidth), RoundToInt(FHeight));
        if (!picture.isNull()) {
            {
                QPainter painter(&picture);
                paintBarcode(painter);
            }
            ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
            ACanvas.drawImage(QPointF(0, 0), picture);
        }
    }
    ACanvas.restore();
}

void TBarcode1D::paintSymbology()
{
    // A symbology not listed here paints no bars.
    switch (FbarType) {
    case TSymbology::CODE39:
        paintCode39(false);
        break;
    case TSymbology::CODE39EXT:
        paintCode39(true);
        break;
    case TSymbology::INTERLEAVED25:
        paintInterleaved25();
        break;
    case TSymbology::CODE11:
        paintCode11();
        break;
    case TSymbology::CODABAR:
        paintCodabar();
        break;
    case TSymbology::MSI:
        paintMSI();
        break;
    case TSymbology::UPCA:
        paintUPCA();
        break;
    case TSymbology::IND25:
        paintInd25();
        break;
    case TSymbology::MAT25:
        paintMat25();
        break;
    case TSymbology::CODE93:
        paintCode93(false);
        break;
    case TSymbology::EAN13:
        paintEAN13();
        break;
    case TSymbology::EAN8:
        paintEAN8();
        break;
    case TSymbology::UPCE:
        paintUPCE();
        break;
    case TSymbology::CODE128:
        paintCode128();
        break;
    case TSymbology::CODE93EXT:
        paintCode93(true);
        break;
    case TSymbology::POSTNET:
        paintPostnet();
        break;
    case TSymbology::EAN128:
        paintEAN128();
        break;
    }
}

void TBarcode1D::paintCode128()
{
    const TCode128Symbols symbols = Symbols::EncodeCode128(Fcode, FCode128Set, FcheckCharacter);
    for (const int value : symbols.Values) {
        const QLatin1String widths = Symbols::Code128Widths(value);
        // The pattern kinds alternate bar and space starting with a bar, cut to the length of the
        // value's width string.
        paintPattern(QStringView(u"bwbwbwb").left(widths.size()), QString(widths));
    }
    FcodeText = symbols.Text;
}

void TBarcode1D::paintEAN128()
{
    // The chosen set is stored in FCode128Set. It only takes effect in computeLength on the next
    // paint, since the length is computed before this runs.
    FCode128Set = Symbols::Code128SetChoice(Fcode, 0);
    const TCode128Symbols symbols = Symbols::EncodeCode128(Fcode, FCode128Set, FcheckCharacter, true);
    for (const int value : symbols.Values) {
        const QLatin1String widths = Symbols::Code128Widths(value);
        paintPattern(QStringView(u"bwbwbwb").left(widths.size()), QString(widths));
    }
    FcodeText = Symbols::Ean128Text(Fcode);
}

void TBarcode1D::paintCode39(bool AExtended)
{
    QVector<int> values;
    QString text;
    // Characters without a value are left out of both the bars and the text. The extended form
    // encodes each character by its full-ASCII sequence.
    for (const QChar c : Fcode) {
        if (AExtended) {
            const QLatin1String sequence = Symbols::FullAscii(c.unicode());
            if (sequence.isEmpty()) continue;
            for (const char s : sequence)
                values.push_back(Symbols::Code39Value(QLatin1Char(s)));
        } else {
            const int value = Symbols::Code39Value(c);
            if (value < 0) continue;
            values.push_back(value);
        }
        text += c;
    }
    // The gap between characters is FI * FX pixels, or 1 pixel when that product is 0.
    const int gap = FI * double(FX) != 0 ? ClampToInt(FI * double(FX)) : 1;
    const QStringView kinds(u"bwbwbwbwb");
    const QString star = Symbols::Code39Widths(Symbols::Code39Value(QLatin1Char('*')));
    paintPattern(kinds, star);
    paintBar(gap, false);
    int sum = 0;
    for (const int value : values) {
        paintPattern(kinds, QString(Symbols::Code39Widths(value)));
        paintBar(gap, false);
        // The running sum mod 43 is the check value painted after the data.
        sum = (sum + value) % 43;
    }
    if (FcheckCharacter) {
        paintPattern(kinds, QString(Symbols::Code39Widths(sum)));
        paintBar(gap, false);
        text += Symbols::Code39Char(sum);
    }
    paintPattern(kinds, star);
    FcodeText = text;
}

void TBarcode1D::paintInterleaved25()
{
    QString digits = Symbols::Digits(Fcode);
    // A leading zero evens out the count, check included. Without a check, "12345" becomes
    // "012345".
    if (FcheckCharacter ? digits.size() % 2 == 0 : digits.size() % 2 == 1) digits.prepend(QLatin1Char('0'));
    if (FcheckCharacter) digits += DigitChar(Symbols::Mod10Check(digits));
    paintPattern(u"bwbw", u"nnnn");
    // Within each pair, the first digit's widths go to the bars and the second digit's to the
    // spaces, interleaved element by element.
    for (qsizetype k = 0; k + 1 < digits.size(); k += 2) {
        const QLatin1String bars = Symbols::TwoOfFiveWidths(DigitValue(digits.at(k)));
        const QLatin1String spaces = Symbols::TwoOfFiveWidths(DigitValue(digits.at(k + 1)));
        QString widths;
        for (int e = 0; e < 5; ++e) {
            widths += bars.at(e);
            widths += spaces.at(e);
        }
        paintPattern(u"bwbwbwbwbw", widths);
    }
    paintPattern(u"bwb", u"wnn");
    FcodeText = digits;
}

void TBarcode1D::paintCode11()
{
    QVector<int> values;
    QString text;
    for (const QChar c : Fcode) {
        const int value = Symbols::Code11Value(c);
        if (value < 0) continue;
        values.push_back(value);
        text += c;
    }
    auto paintChar = [this](int AValue) {
        // Each character's widths get a narrow space appended as the gap between characters.
        paintPattern(u"bwbwbw", QString(Symbols::Code11Widths(AValue) + QLatin1Char('n')));
    };
    paintChar(Symbols::Code11StartStop);
    for (const int value : values)
        paintChar(value);
    if (FcheckCharacter) {
        // The K check is added only for more than 10 data characters. It is computed over the data
        // followed by C, so C is pushed first.
        const bool withK = values.size() > 10;
        const int c = Symbols::Code11Check(values, 10);
        values.push_back(c);
        paintChar(c);
        text += Symbols::Code11Char(c);
        if (withK) {
            const int k = Symbols::Code11Check(values, 9);
            paintChar(k);
            text += Symbols::Code11Char(k);
        }
    }
    paintPattern(u"bwbwb", QString(Symbols::Code11Widths(Symbols::Code11StartStop)));
    FcodeText = text;
}

void TBarcode1D::paintCodabar()
{
    // Start and stop must be Codabar characters; anything else keeps the usual A ... B frame.
    auto frame = [](const QString& AChar, QChar ADefault) {
        return AChar.size() == 1 && Symbols::CodabarValue(AChar.at(0)) >= 0 ? AChar.at(0) : ADefault;
    };
    const int start = Symbols::CodabarValue(frame(FCODABARStartChar, QLatin1Char('A')));
    const int stop = Symbols::CodabarValue(frame(FCODABARStopChar, QLatin1Char('B')));
    auto paintChar = [this](int AValue) {
        paintPattern(u"bwbwbwbw", QString(Symbols::CodabarWidths(AValue) + QLatin1Char('n')));
    };
    QString text;
    int sum = start + stop;
    paintChar(start);
    for (const QChar c : Fcode) {
        const int value = Symbols::CodabarValue(c);
        if (value < 0) continue;
        paintChar(value);
        sum += value;
        text += c;
    }
    if (FcheckCharacter) {
        // This makes the sum a multiple of 16. For example, a sum of 37 gives 11.
        const int check = (16 - sum % 16) % 16;
        paintChar(check);
        text += Symbols::CodabarChar(check);
    }
    paintPattern(u"bwbwbwb", QString(Symbols::CodabarWidths(stop)));
    FcodeText = text;
}

void TBarcode1D::paintMSI()
{
    QString digits = Symbols::Digits(Fcode);
    if (FcheckCharacter) digits += DigitChar(Symbols::MsiCheck(digits));
    paintPattern(u"bw", u"wn");
    for (const QChar c : digits) {
        const int d = DigitValue(c);
        QString widths;
        for (int bit = 3; bit >= 0; --bit)
            widths += (d >> bit) & 1 ? QLatin1String("wn") : QLatin1String("nw");
        paintPattern(u"bwbwbwbw", widths);
    }
    paintPattern(u"bwb", u"nwn");
    FcodeText = digits;
}

void TBarcode1D::paintInd25()
{
    const QString digits = Symbols::Digits(Fcode);
    auto paintDigit = [this](int ADigit) {
        QString widths;
        // The digit's widths go to the bars, and every space is wide.
        for (const char w : Symbols::TwoOfFiveWidths(ADigit)) {
            widths += QLatin1Char(w);
            widths += QLatin1Char('w');
        }
        paintPattern(u"bwbwbwbwbw", widths);
    };
    paintPattern(u"bwbwbw", u"wwwwnw");
    for (const QChar c : digits)
        paintDigit(DigitValue(c));
    if (FcheckCharacter) paintDigit(Symbols::Mod10Check(digits));
    paintPattern(u"bwbwb", u"wwnww");
    FcodeText = digits;
}

void TBarcode1D::paintMat25()
{
    const QString digits = Symbols::Digits(Fcode);
    paintPattern(u"bwbwbw", u"wnnnnn");
    for (const QChar c : digits)
        paintPattern(u"bwbwbw", QString(Symbols::TwoOfFiveWidths(DigitValue(c)) + QLatin1Char('n')));
    paintPattern(u"bwbwbw", u"wnnnnn");
    FcodeText = digits;
}

void TBarcode1D::paintCode93(bool AExtended)
{
    QVector<int> values;
    QString text;
    for (const QChar c : Fcode) {
        const QVector<int> sequence =
            AExtended ? Symbols::Code93FullAscii(c.unicode()) : QVector<int>{Symbols::Code93Value(c)};
        if (sequence.isEmpty() || sequence.front() < 0) continue;
        values += sequence;
        text += c;
    }
    if (FcheckCharacter) {
        const int c = Symbols::Code93Check(values, 20);
        values.push_back(c);
        // K is computed over the data and C together, so the order of these pushes matters.
        const int k = Symbols::Code93Check(values, 15);
        values.push_back(k);
        text += Symbols::Code93Char(c);
        text += Symbols::Code93Char(k);
    }
    paintPattern(u"bwbwbw", u"111141");
    for (const int value : values)
        paintPattern(u"bwbwbw", QString(Symbols::Code93Widths(value)));
    paintPattern(u"bwbwbwb", u"1111411");
    FcodeText = text;
}

QString TBarcode1D::eanDigits(int ACheckAt, int ALength, bool* ACheckAdded) const
{
    QString digits = Symbols::Digits(Fcode);
    // A check digit is added only when exactly ACheckAt digits were given. The result is then
    // padded with '0' or cut to ALength. Twelve EAN-13 digits without a check end in a padded 0.
    const bool add = FcheckCharacter && digits.size() == ACheckAt;
    if (add) digits += DigitChar(Symbols::Mod10Check(digits));
    if (digits.size() < ALength) digits += QString(ALength - digits.size(), QLatin1Char('0'));
    digits.truncate(ALength);
    if (ACheckAdded) *ACheckAdded = add;
    return digits;
}

void TBarcode1D::paintEanDigit(QChar ADigit, QChar ASet, bool AGuard, int ATop)
{
    // Set C elements start with a bar, while sets A and B start with a space.
    const QStringView kinds = ASet == QLatin1Char('C') ? QStringView(u"bwbw") : QStringView(u"wbwb");
    paintPattern(kinds, QString(Symbols::EanWidths(DigitValue(ADigit), ASet)), AGuard, ATop);
}

void TBarcode1D::paintSupplement(const QString& AFromCode2, const QString& AFromCode5)
{
    if (!FUPCEANSupplement2 && !FUPCEANSupplement5) return;
    // If both supplements are enabled, the 2-digit one is used.
    const int length = FUPCEANSupplement2 ? 2 : 5;
    const QString data =
        Symbols::Digits(Fsupplement.isEmpty() ? (length == 2 ? AFromCode2 : AFromCode5) : Fsupplement);
    if (FcodeSup.isEmpty()) FcodeSup = data;
    // A supplement of the wrong length paints nothing and is not marked as painted, so no
    // supplement text appears.
    if (data.size() != length) return;
    FCurrentX += FsupSeparation;
    // Supplement bars start lower. Example: bar height 50 with FsupHeight 0.8 gives a top of 10.
    const int top = RoundToInt(FBarHeightPixels * (1 - FsupHeight));
    FsuplementTopMargin = top;
    FstartSuplement = FCurrentX;
    const QString parity = Symbols::SupplementParity(data);
    paintPattern(u"bwb", u"112", true, top);
    for (int k = 0; k < length; ++k) {
        if (k > 0) paintPattern(u"wb", u"11", true, top);
        paintEanDigit(data.at(k), parity.at(k) == QLatin1Char('O') ? QLatin1Char('A') : QLatin1Char('B'),
                      true, top);
    }
    FendSuplement = FCurrentX;
    FsupplementPainted = true;
}

void TBarcode1D::paintEanHalves(const QString& ALeft, const QString& ALeftSets, const QString& ARight)
{
    paintPattern(u"bwb", u"nnn", true);
    // The guard positions recorded here are what paintEanText centres the two halves of digits
    // between.
    FleftGuardBar = FCurrentX;
    for (qsizetype k = 0; k < ALeft.size(); ++k)
        paintEanDigit(ALeft.at(k), ALeftSets.at(k));
    FcenterGuardBarStart = FCurrentX;
    paintPattern(u"wbwbw", u"nnnnn", true);
    FcenterGuardBarEnd = FCurrentX;
    for (const QChar d : ARight)
        paintEanDigit(d, QLatin1Char('C'));
    FrightGuardBar = FCurrentX;
    paintPattern(u"bwb", u"nnn", true);
    FendOfCode = FCurrentX;
}

void TBarcode1D::paintUPCA()
{
    const QString digits = eanDigits(11, 12);
    paintEanHalves(digits.left(6), QStringLiteral("AAAAAA"), digits.mid(6));
    paintSupplement(digits.mid(1, 2), digits.mid(1, 5));
    FcodeText = Symbols::Digits(Fcode);
}

void TBarcode1D::paintEAN13()
{
    bool checkAdded = false;
    const QString digits = eanDigits(12, 13, &checkAdded);
    // The first EAN-13 digit gets no bars. It is carried only by the A and B pattern of the next
    // six digits.
    QString sets = Symbols::Ean13Parity(DigitValue(digits.at(0)));
    sets.replace(QLatin1Char('O'), QLatin1Char('A')).replace(QLatin1Char('E'), QLatin1Char('B'));
    paintEanHalves(digits.mid(1, 6), sets, digits.mid(7));
    paintSupplement(digits.mid(2, 2), digits.mid(2, 4));
    // The padded digits are shown only when a check digit was added; otherwise the digits of Fcode
    // are shown as given.
    FcodeText = checkAdded ? digits : Symbols::Digits(Fcode);
}

void TBarcode1D::paintEAN8()
{
    const QString digits = eanDigits(7, 8);
    paintEanHalves(digits.left(4), QStringLiteral("AAAA"), digits.mid(4));
    paintSupplement(digits.mid(2, 2), digits.mid(2));
    FcodeText = Symbols::Digits(Fcode);
}

void TBarcode1D::paintUPCE()
{
    const QString upcA = eanDigits(11, 12);
    const QString digits = Symbols::UpcEFromUpcA(upcA);
    // The parity depends on the UPC-A check digit and on whether number system 1 is selected.
    const QString parity = Symbols::UpcEParity(DigitValue(upcA.at(11)), FUPCESytem == QLatin1String("1"));
    paintPattern(u"bwb", u"nnn", true);
    FleftGuardBar = FCurrentX;
    for (int k = 0; k < 6; ++k)
        paintEanDigit(digits.at(k), parity.at(k) == QLatin1Char('O') ? QLatin1Char('A') : QLatin1Char('B'));
    FrightGuardBar = FCurrentX;
    paintPattern(u"wbwbwb", u"nnnnnn", true);
    FendOfCode = FCurrentX;
    paintSupplement(digits.left(2), digits.left(5));
    FcodeText = digits;
    // The number system digit printed outside the bars is the first digit of Fcode.
    FupceSystemDigit = Symbols::Digits(Fcode).left(1);
}

void TBarcode1D::paintPostnet()
{
    QString digits = Symbols::Digits(Fcode);
    const QString text = digits;
    if (FcheckCharacter) {
        int sum = 0;
        for (const QChar c : digits)
            sum += DigitValue(c);
        // The check makes the digit sum a multiple of 10. For example, 1234 sums to 10, so the
        // check is 0.
        digits += DigitChar((10 - sum % 10) % 10);
    }
    const int top = FTopMargin + FOffsetY;
    const int bottom = top + FpostnetHeightTallBar + FextraHeight;
    auto bar = [&](bool ATall) {
        // Short bars start lower by the difference between the two heights, and all bars end at
        // the same bottom. Each bar advances FCurrentX by the narrow width plus the wide width.
        fillBar(FCurrentX, FnarrowBarPixels,
                ATall ? top : top + FpostnetHeightTallBar - FpostnetHeightShortBar, bottom);
        FCurrentX += FnarrowBarPixels + FwidthBarPixels;
    };
    bar(true);
    for (const QChar c : digits)
        for (const char b : Symbols::PostnetBars(DigitValue(c)))
            bar(b == '1');
    bar(true);
    FcodeText = text;
}
