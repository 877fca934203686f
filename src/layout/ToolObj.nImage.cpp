/*
 * Paints an image control into a box: a fill, then either the picture or a missing-picture cross,
 * then the frame, all clipped to the box and inside one save/restore of the painter. Paint drives
 * the order; PaintPicture turns the picture by TurnAngle, may crop it to its opaque bounds and
 * hands it to nBmpFmx::DrawBitmapEx, while PaintMissing draws the cross and the tag caption. The
 * turned copy and the opaque bounds sit in mutable fields keyed by QImage::cacheKey, so the const
 * Paint can reuse them until the picture or the turn changes.
 */
#include "ToolObj.nImage.h"

#include "Obj.DocPainter.h"

#include <QFont>
#include <QTransform>

TnCustomImage::TnCustomImage()
{
    FFill.Kind = TBrushKind::Solid;
    FFill.Color = 0xFFE0E0E0;
    FStroke.Kind = TBrushKind::Solid;
    FStroke.Color = 0xFF000000;
}

void TnCustomImage::Repaint()
{
    // Every setter reaches this through Store; an unset callback simply means nothing is told.
    if (OnRepaint) OnRepaint();
}

int TnCustomImage::TurnAngle(const QSizeF& ABox) const
{
    // No turn when the orientations match. For example, a 400 x 300 picture in a 100 x 200 box
    // differs in orientation, so the mode decides.
    if (FBitmap.isNull() || IsBitmapLandscape(FBitmap) == IsRectLandscape(QRectF(QPointF(0, 0), ABox)))
        return 0;
    // None, like any other value not listed, gives 0.
    switch (FImgAutoRotateMode) {
    case TImgAutoRotateMode::Left:
        return -90;
    case TImgAutoRotateMode::Right:
        return 90;
    default:
        return 0;
    }
}

void TnCustomImage::Paint(QPainter& ACanvas, const QSizeF& ASize, float AAbsoluteOpacity) const
{
    const QRectF R(QPointF(0, 0), ASize);
    ACanvas.save();
    ACanvas.setClipRect(R, Qt::IntersectClip);
    // The opacity on entry is put back before the frame, so whatever the picture drawing leaves on
    // the painter does not reach the frame.
    const double opacity = ACanvas.opacity();
    ACanvas.fillRect(R, TDocPainter::MakeBrush(FFill));
    if (FBitmap.isNull())
        PaintMissing(ACanvas, R);
    else
        PaintPicture(ACanvas, R, AAbsoluteOpacity);
    ACanvas.setOpacity(opacity);
    const QPen frame = TDocPainter::MakePen(FStroke);
    // A stroke brush that gives no pen draws no frame.
    if (frame.style() != Qt::NoPen) {
        ACanvas.setPen(frame);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(R);
    }
    ACanvas.restore();
}

void TnCustomImage::PaintPicture(QPainter& ACanvas, const QRectF& R, float AOpacity) const
{
    const int angle = TurnAngle(R.size());
    const QImage* picture = &FBitmap;
    if (angle != 0) {
        // The control's picture itself stays as it is; the turned copy is kept for the next paint.
        if (FTurnedKey != FBitmap.cacheKey() || FTurnedAngle != angle) {
            FTurned = FBitmap.transformed(QTransform().rotate(angle));
            FTurnedKey = FBitmap.cacheKey();
            FTurnedAngle = angle;
        }
        picture = &FTurned;
    }
    QRectF source(0, 0, picture->width(), picture->height());
    if (FImgCropMode == TImgCropMode::Image) {
        // Keyed on the painted picture, which is the turned copy when turned, so a change of turn
        // also renews the bounds.
        if (FOpaqueKey != picture->cacheKey()) {
            FOpaqueBounds = GetOpaqueBounds(*picture, QRect(), 5, 4);
            FOpaqueKey = picture->cacheKey();
        }
        source = FOpaqueBounds;
    }
    // A crop to nothing would mean the whole picture to the painting function; nothing is opaque.
    if (source.isEmpty()) return;
    // The painter's opacity and AOpacity multiply: 0.5 and 0.8 give 0.4.
    nBmpFmx::DrawBitmapEx(*picture, &ACanvas, source, R, false, FBmpPaintMode, FBmpAlignH, FBmpAlignV,
                           FBmpScale, FBmpDeltaX, FBmpDeltaY, float(ACanvas.opacity() * double(AOpacity)),
                           FHighSpeed);
}

void TnCustomImage::PaintMissing(QPainter& ACanvas, const QRectF& R) const
{
    ACanvas.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(0xFFFF0000), 8, Qt::SolidLine, Qt::RoundCap);
    ACanvas.setPen(pen);
    ACanvas.drawLine(R.topLeft(), R.bottomRight());
    ACanvas.drawLine(R.topRight(), R.bottomLeft());
    // The border lines are centred on the clipped edge, so half their width falls outside and the
    // visible border is as thick as the diagonals.
    pen.setWidthF(16);
    ACanvas.setPen(pen);
    ACanvas.drawLine(R.topLeft(), R.topRight());
    ACanvas.drawLine(R.topRight(), R.bottomRight());
    ACanvas.drawLine(R.bottomRight(), R.bottomLeft());
    ACanvas.drawLine(R.bottomLeft(), R.topLeft());
    // Without a tag string, the cross is drawn without a caption.
    if (FTagString.isEmpty()) return;
    ACanvas.setBrush(QColor::fromRgba(0xFFD3D3D3));
    ACanvas.setPen(QPen(QColor::fromRgba(0xFF000000), 3, Qt::SolidLine, Qt::RoundCap));
    QFont font;
    font.setBold(true);
    font.setPixelSize(222);
    ACanvas.setFont(font);
    nBmpFmx::DrawText(&ACanvas, R, FTagString, false, 0.9f, TTextAlign::Center, TTextAlign::Center);
}
