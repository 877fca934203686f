#pragma once
// Where a picture goes inside a box and how it is painted there, plain texts painted as outlines,
// resized copies, saving by extension, and loading turned by the file's EXIF orientation. Class
// methods only; the other units call them through nBmpFmx.

#include "ToolClass.nBmpTools.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>

// How a picture is fitted into a box.
enum class TBmpPaintMode : uint8_t { Stretch, Inside, Outside, Scaled };

class TnBmpFmx
{
public:
    // The source rectangle of ABmpSrc and the destination rectangle on the canvas for a paint
    // mode, and whether the picture needs a quarter turn first (AAutoRotate and the picture's
    // orientation differs from the canvas's). An empty ARectSrc means the whole picture. A scale
    // of 0 or less in Scaled mode counts as 1 (every scale up to 1 shows the whole fitted box).
    // Without a picture nothing is set. AOpacity and AHighspeed are not used here.
    static void CalcPaintRects(QRectF& AOutRectSrc, QRectF& AOutRectDst, bool& AOutRotate90,
                               const QImage& ABmpSrc, const QPainter* ACanvasDst, QRectF ARectSrc,
                               const QRectF& ARectDst, bool AAutoRotate, TBmpPaintMode ABmpPaintMode,
                               THorzRectAlign ABmpAlignH, TVertRectAlign ABmpAlignV, float ABmpScale,
                               float ABmpDeltaX, float ABmpDeltaY, float AOpacity, bool AHighspeed);

    // Paints ABmpSrc with the rectangles of CalcPaintRects at AOpacity, unsmoothed when
    // AHighspeed. A turned picture is painted turned by +90 degrees; ABmpSrc itself is not changed.
    static void DrawBitmapEx(const QImage& ABmpSrc, QPainter* ACanvasDst, const QRectF& ARectSrc,
                             const QRectF& ARectDst, bool AAutoRotate, TBmpPaintMode ABmpPaintMode,
                             THorzRectAlign ABmpAlignH, TVertRectAlign ABmpAlignV, float ABmpScale,
                             float ABmpDeltaX, float ABmpDeltaY, float AOpacity, bool AHighspeed);

    // AText laid out in ARectDst with the canvas's font and painted as outlines: filled with the
    // canvas's brush, then stroked with its pen, at AOpacity. A text larger than the rectangle is
    // scaled down to fit it, aligned by the two alignments.
    static void DrawText(QPainter* ACanvasDst, const QRectF& ARectDst, const QString& AText, bool AWordWrap,
                         float AOpacity, TTextAlign AHTextAlign, TTextAlign AVTextAlign);

    // ABmpDst := ABmpSrc fitted into ADstWidth x ADstHeight (turned to the source's orientation
    // first when AMatchOriginalOrientation), drawn smoothed; the result keeps the source's aspect.
    // A size with a side of 0 or less gives a plain copy.
    static void BitmapCopy(QImage& ABmpDst, const QImage& ABmpSrc, int ADstWidth, int ADstHeight,
                           bool AMatchOriginalOrientation);

    // Saves ABitmap in the format of AFilename's extension, creating missing folders. Raises
    // EDirectoryError, EImageError (unknown extension, encoder failure) or EFileError.
    static void SaveToFile(const QImage& ABitmap, const QString& AFilename, int AJpgQuality);

    // Loads AFilename and turns it by its EXIF orientation. Raises EImageError when the file is
    // no readable picture.
    static void LoadFromFile(QImage& ABitmap, const QString& AFilename);
    // Loads AFilename reduced to fit AFitWidth x AFitHeight (a side of 0 or less: full size), from
    // the thumbnail embedded in its EXIF data when UseEmbedded and there is one, and turns it by
    // the file's EXIF orientation. Raises EImageError when the file is no readable picture.
    static void LoadThumbnailFromFile(QImage& ABitmap, const QString& AFilename, int AFitWidth,
                                      int AFitHeight, bool UseEmbedded);
};

class nBmpFmx : public TnBmpFmx
{
};

// The platform's thumbnail loading, without EXIF orientation: the picture of AFilename reduced
// (never enlarged) to fit AFitWidth x AFitHeight, optionally from the embedded EXIF thumbnail; as
// ARGB32 premultiplied. Raises EImageError when the file is no readable picture.
QImage LoadThumbnailImage(const QString& AFilename, int AFitWidth, int AFitHeight, bool AUseEmbedded);
