#pragma once
// The item controls of the visual page: one object per layout item, holding what the page shows
// of it (bounds, rotation, visibility, hit testing, opacity, effects and the kind's own values) and
// painting it through the page renderer's routines. They form a tree under the page control,
// front-most child last; a parent owns its children. The visual-page observer is their only
// writer (Obj.DocClientDocView.h); the designer's view and the export paint the same tree.

#include "Obj.DocClient.h"
#include "Obj.DocEffects.h"
#include "Obj.DocItem.h"
#include "Obj.DocPictureCache.h"
#include "ToolObj.nImage.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <vector>

class TDocTree;
class TDocView;

// What a render could not show as asked.
struct TDocRenderReport
{
    // Captions of the code items whose content could not be encoded.
    QStringList UnencodableCodes;
};

struct TDocPaintContext
{
    // The page's DPI, at which text sizes are given.
    float PageDpi = 0;
    // Receives the problems of the paint when set.
    TDocRenderReport* Report = nullptr;
};

class TDocControl
{
public:
    explicit TDocControl(TDocItemKind AKind) : FKind(AKind) {}
    // Frees the children and leaves the parent.
    virtual ~TDocControl();
    TDocControl(const TDocControl&) = delete;
    TDocControl& operator=(const TDocControl&) = delete;

    TDocItemKind Kind() const { return FKind; }
    // Set by the observer that creates the control; none is owned.
    TDocTree* DocTree = nullptr;
    TDocItem* DocItem = nullptr;
    TDocView* DocViewer = nullptr;
    // The item's node.
    PItem TagObject = nullptr;

    TDocControl* Parent() const { return FParent; }
    // Moves the control in front of AParent's children; the parent owns it from then on. Null
    // takes it out, and the caller owns it.
    void SetParent(TDocControl* AParent);
    // Back to front.
    const std::vector<TDocControl*>& Children() const { return FChildren; }
    void BringToFront();
    void SendToBack();
    void DeleteChildren();

    // Page pixels, relative to the parent.
    const QRectF& BoundsRect() const { return FBoundsRect; }
    void SetBoundsRect(const QRectF& AValue);
    float RotationAngle = 0;
    bool Visible = true;
    bool HitTest = true;
    float Opacity = 1;
    TDocEffects Effects;

    // From the control's box (0, 0, width, height) to its parent's coordinates.
    QTransform LocalToParent() const;
    // The front-most visible control at APoint (this control's coordinates) that takes hits: a
    // child, or this control itself; null when none does.
    TDocControl* ControlAt(const QPointF& APoint);
    // Paints the control with its children onto ACanvas in the parent's coordinates.
    void PaintTo(QPainter& ACanvas, const TDocPaintContext& AContext) const;
    // The values changed: the next paint draws the control afresh.
    void Invalidate() { FEffectPictureValid = false; }

protected:
    // The control's own picture in (0, 0, width, height), at AOpacity.
    virtual void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const = 0;
    // The image control takes its opacity for the picture alone.
    virtual bool OpacityOnPictureOnly() const { return false; }
    // Everything the control's own picture depends on besides its size: an off-screen picture
    // with effects is kept while it stays the same.
    virtual QString PaintKey() const = 0;
    // Adds what the last paint could not show to the report.
    virtual void Report(const TDocPaintContext& AContext) const { Q_UNUSED(AContext) }

private:
    void PaintWithEffects(QPainter& ACanvas, const TDocPaintContext& AContext) const;

    TDocItemKind FKind;
    TDocControl* FParent = nullptr;
    std::vector<TDocControl*> FChildren;
    QRectF FBoundsRect;
    // The item painted at page pixels with its effects applied, and where its box lies in it.
    mutable QImage FEffectPicture;
    mutable QPoint FEffectOrigin;
    mutable QString FEffectPaintKey;
    mutable bool FEffectPictureValid = false;
};

// A rectangle as the platform paints one: fill and stroke with corners and sides.
class TRectangleEx : public TDocControl
{
public:
    using TDocControl::TDocControl;
    TDocBrush Fill;
    TDocStrokeBrush Stroke;
    TCornerType CornerType = TCornerType::Round;
    TCorners Corners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
    float XRadius = 0;
    float YRadius = 0;
    TSides Sides{TSide::Top, TSide::Left, TSide::Bottom, TSide::Right};

protected:
    void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const override;
    QString PaintKey() const override;
};

class TDocPage : public TRectangleEx
{
public:
    TDocPage();
    float DPI = 0;
    TnUnits Units = TnUnits::Pixel;
};

class TDocRectangle : public TRectangleEx
{
public:
    TDocRectangle() : TRectangleEx(TDocItemKind::Rectangle) {}
};

class TDocEllipse : public TDocControl
{
public:
    TDocEllipse() : TDocControl(TDocItemKind::Ellipse) {}
    TDocBrush Fill;
    TDocStrokeBrush Stroke;

protected:
    void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const override;
    QString PaintKey() const override;
};

// Texts and codes paint from their item: its text with placeholders replaced when the viewer
// asks for it.
class TDocText : public TDocControl
{
public:
    TDocText() : TDocControl(TDocItemKind::Text) {}
    // The mark-up that is painted: placeholders replaced (their values escaped), case changed.
    QString PaintedText() const;

protected:
    void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const override;
    QString PaintKey() const override;
};

class TDocCode : public TDocControl
{
public:
    TDocCode() : TDocControl(TDocItemKind::Code) {}
    // The content that is encoded.
    QString PaintedContent() const;

protected:
    void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const override;
    QString PaintKey() const override;
    void Report(const TDocPaintContext& AContext) const override;

private:
    mutable bool FEncodeFailed = false;
};

class TDocImage : public TDocControl, public TnImage
{
public:
    TDocImage();
    const QString& FileName() const { return FFileName; }
    // Shows the picture of AValue (placeholders replaced when the viewer asks for it): the
    // picture embedded in the item when it belongs to that name, else the file, whose bytes the
    // item then embeds unless the name came from placeholders. A name whose picture is missing
    // or cannot be decoded adds to the viewer's MissingImageCount at every call and, when the
    // viewer hides missing images, hides the control. A file larger than MaxPictureFileBytes is
    // not read: it shows as a missing picture, and the plain message box says why once per name
    // the control is given. Never raises.
    void SetFileName(const QString& AValue);

    // The largest picture file that is read (and so embedded in the layout): a photo is far
    // smaller, and a larger file would be held in memory whole, once more in every undo snapshot.
    static constexpr qint64 MaxPictureFileBytes = qint64(256) * 1024 * 1024;

protected:
    void PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const override;
    bool OpacityOnPictureOnly() const override { return true; }
    QString PaintKey() const override;

private:
    TDocPictureRequest Request() const;
    // The viewer's cache.
    TDocPictureCache& Pictures() const;
    void LoadFromBytes(const QByteArray& ABytes);
    void LoadFromFile(const QString& AFileName);
    // Decodes the picture again when the box or the paint settings now need another size: a
    // picture decoded for another box would make the output depend on the boxes shown before.
    void EnsureResolution();

    QString FFileName;
    // Where the picture came from, so that it can be decoded anew, its own size and the size it
    // was decoded at.
    QString FSourceFile;
    QByteArray FSourceBytes;
    QSize FFullSize;
    QSize FDecodedSize;
};
