#pragma once
// The picture control of image items, painted onto any QPainter: a background fill, the picture
// placed by a paint mode (turned by a quarter when its orientation differs from the box's and the
// control asks for it, optionally cropped to its opaque part) and a frame. Without a picture it
// paints a red cross with a large outlined caption (the tag string, the file name for image
// items), so that a layout shows at once which picture is missing.

#include "Obj.DocItemSettings.h"
#include "Sys.ImageControlTypes.h"
#include "ToolClass.nBmpFmx.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <functional>

class TnCustomImage
{
public:
    TnCustomImage();
    virtual ~TnCustomImage() = default;
    TnCustomImage(const TnCustomImage&) = delete;
    TnCustomImage& operator=(const TnCustomImage&) = delete;

    // Every setter stores the value and asks for a repaint, also when the value is unchanged.
    THorzRectAlign BmpAlignH() const { return FBmpAlignH; }
    void SetBmpAlignH(THorzRectAlign AValue) { Store(FBmpAlignH, AValue); }
    TVertRectAlign BmpAlignV() const { return FBmpAlignV; }
    void SetBmpAlignV(TVertRectAlign AValue) { Store(FBmpAlignV, AValue); }
    // Relative offsets (-1..1) in Scaled mode, also a pixel shift of the destination.
    float BmpDeltaX() const { return FBmpDeltaX; }
    void SetBmpDeltaX(float AValue) { Store(FBmpDeltaX, AValue); }
    float BmpDeltaY() const { return FBmpDeltaY; }
    void SetBmpDeltaY(float AValue) { Store(FBmpDeltaY, AValue); }
    TBmpPaintMode BmpPaintMode() const { return FBmpPaintMode; }
    void SetBmpPaintMode(TBmpPaintMode AValue) { Store(FBmpPaintMode, AValue); }
    float BmpScale() const { return FBmpScale; }
    void SetBmpScale(float AValue) { Store(FBmpScale, AValue); }
    TImgCropMode ImgCropMode() const { return FImgCropMode; }
    void SetImgCropMode(TImgCropMode AValue) { Store(FImgCropMode, AValue); }
    TImgAutoRotateMode ImgAutoRotateMode() const { return FImgAutoRotateMode; }
    void SetImgAutoRotateMode(TImgAutoRotateMode AValue) { Store(FImgAutoRotateMode, AValue); }
    // Background of the whole control and frame round it; the setters copy the given brush.
    const TDocBrush& Fill() const { return FFill; }
    void SetFill(const TDocBrush& AValue) { Store(FFill, AValue); }
    const TDocStrokeBrush& Stroke() const { return FStroke; }
    void SetStroke(const TDocStrokeBrush& AValue) { Store(FStroke, AValue); }
    // Unsmoothed picture drawing; off.
    bool HighSpeed() const { return FHighSpeed; }
    void SetHighSpeed(bool AValue) { Store(FHighSpeed, AValue); }
    // The picture; a null (0 x 0) picture counts as none.
    const QImage& Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AValue) { Store(FBitmap, AValue); }
    // The caption of the missing-picture cross.
    const QString& TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { Store(FTagString, AValue); }

    // Raised whenever the control should be painted again.
    std::function<void()> OnRepaint;

    // The quarter turn the picture gets in a box of ABox: -90 (Left) or +90 (Right) degrees when
    // the orientations of picture and box differ, else 0.
    int TurnAngle(const QSizeF& ABox) const;
    // Paints the control into (0, 0, ASize), clipped to it: the picture at AAbsoluteOpacity, the
    // fill, the frame and the cross at 1, the caption at 0.9.
    void Paint(QPainter& ACanvas, const QSizeF& ASize, float AAbsoluteOpacity) const;

protected:
    void Repaint();

private:
    template <typename T> void Store(T& AField, const T& AValue)
    {
        AField = AValue;
        Repaint();
    }

    void PaintPicture(QPainter& ACanvas, const QRectF& R, float AOpacity) const;
    void PaintMissing(QPainter& ACanvas, const QRectF& R) const;

    THorzRectAlign FBmpAlignH = THorzRectAlign::Center;
    TVertRectAlign FBmpAlignV = TVertRectAlign::Center;
    float FBmpDeltaX = 0;
    float FBmpDeltaY = 0;
    TBmpPaintMode FBmpPaintMode = TBmpPaintMode::Inside;
    float FBmpScale = 1;
    TDocBrush FFill;
    TDocStrokeBrush FStroke;
    TImgCropMode FImgCropMode = TImgCropMode::None;
    TImgAutoRotateMode FImgAutoRotateMode = TImgAutoRotateMode::None;
    bool FHighSpeed = false;
    QImage FBitmap;
    QString FTagString;
    // The turned picture and the opaque part of the painted picture, kept until the picture or
    // the turn changes: a photo is painted for every output and every repaint of the view.
    mutable QImage FTurned;
    mutable int FTurnedAngle = 0;
    mutable qint64 FTurnedKey = 0;
    mutable QRect FOpaqueBounds;
    mutable qint64 FOpaqueKey = 0;
};

class TnImage : public TnCustomImage
{
};
