#pragma once
// Where a rendered layout picture on white shows ink.

#include <QImage>
#include <QRect>

inline bool IsWhite(QRgb APixel)
{
    return qRed(APixel) > 250 && qGreen(APixel) > 250 && qBlue(APixel) > 250;
}

// Bounds of the pixels that are not white.
inline QRect Ink(const QImage& AImage)
{
    QRect ink;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (!IsWhite(AImage.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    return ink;
}
