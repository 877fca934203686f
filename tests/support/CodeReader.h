#pragma once
// Decodes codes in rendered pictures with an independent reader (ZXing), so that tests judge our
// QR and barcode painters by what a scanner reads, not by our own tables.

#include <QImage>
#include <QString>

struct DecodedCode
{
    bool Valid = false;
    QString Text;     // the content as the reader reports it (UTF-8 / ECI decoded)
    QByteArray Bytes; // the raw payload bytes
    QString Format;   // "QRCode", "Code128", "EAN13", ...
    QString EcLevel;  // QR error-correction level ("L", "M", "Q", "H"), when known
};

// Reads the first code in AImage. AFormat restricts the search to one format by ZXing's name
// ("QRCode", "Code128", "Code39", "Code93", "Codabar", "EAN8", "EAN13", "UPCA", "UPCE", "ITF");
// empty means any. Draw the symbol on white with a quiet zone before calling.
DecodedCode ReadCode(const QImage& AImage, const QString& AFormat = QString());
