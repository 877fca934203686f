/*
 * Decodes the first code in a picture with ZXing and copies its text, raw bytes, format name and
 * error-correction level into a DecodedCode. When nothing is read, Valid is false and the other
 * fields keep their defaults.
 */
#include "CodeReader.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

DecodedCode ReadCode(const QImage& AImage, const QString& AFormat)
{
    const QImage gray = AImage.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    if (!AFormat.isEmpty()) hints.setFormats(ZXing::BarcodeFormatFromString(AFormat.toStdString()));
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    // ZXing reads one luminance byte per pixel here; the row stride is passed because Qt may pad
    // each scan line.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    DecodedCode out;
    out.Valid = result.isValid();
    if (!out.Valid) return out;
    out.Text = QString::fromStdString(result.text());
    const auto& bytes = result.bytes();
    out.Bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    out.Format = QString::fromStdString(ZXing::ToString(result.format()));
    out.EcLevel = QString::fromStdString(result.ecLevel());
    return out;
}
