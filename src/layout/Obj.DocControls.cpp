/*
 * Keeps the item controls as a tree, and paints and hit-tests it. Each control holds a parent
 * pointer and a back-to-front child list; destroying a control deletes its children and then takes
 * it out of its parent's list. PaintTo works down the tree: it applies the control's transform,
 * paints the control's own content, either directly or through a cached off-screen picture when
 * effects are set, and then paints the children at the combined opacity. ControlAt works the other
 * way, front-most child first. The image control resolves a file name to embedded bytes or a file
 * and decodes it at the size its box needs.
 */
#include "Obj.DocControls.h"

#include "Obj.DocPainter.h"
#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Sys.MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// TDocControl

TDocControl::~TDocControl()
{
    // Children go first: each child's destructor calls SetParent(nullptr) and so still finds this
    // control's child list intact.
    DeleteChildren();
    SetParent(nullptr);
}

// Leaves the old parent's list before joining the new one, so giving the same parent again moves
// the control to the end of the list, the front-most place; BringToFront relies on this.
void TDocControl::SetParent(TDocControl* AParent)
{
    if (FParent) {
        auto& siblings = FParent->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    FParent = AParent;
    if (FParent) FParent->FChildren.push_back(this);
}

void TDocControl::BringToFront()
{
    // A control without a parent stays as it is.
    if (FParent) SetParent(FParent);
}

void TDocControl::SendToBack()
{
    if (!FParent) return;
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The vector's first element is the back-most: it is painted first and tested for hits last.
    siblings.insert(siblings.begin(), this);
}

void TDocControl::DeleteChildren()
{
    // Each deleted child removes itself from FChildren in its own destructor, so the vector
    // shrinks by one on each pass and the loop ends; the front-most child goes first.
    while (!FChildren.empty())
        delete FChildren.back();
}

void TDocControl::SetBoundsRect(const QRectF& AValue)
{
    FBoundsRect = AValue;
}

QTransform TDocControl::LocalToParent() const
{
    return TDocPainter::ItemTransform(FBoundsRect, RotationAngle);
}

TDocControl* TDocControl::ControlAt(const QPointF& APoint)
{
    // Reverse order tests the front-most child first, so where children overlap the one painted
    // last wins.
    for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it) {
        TDocControl* child = *it;
        // A hidden child is skipped with its whole subtree, and so is a child whose transform
        // cannot be inverted.
        if (!child->Visible) continue;
        bool invertible = false;
        const QTransform toChild = child->LocalToParent().inverted(&invertible);
        if (!invertible) continue;
        if (TDocControl* hit = child->ControlAt(toChild.map(APoint))) return hit;
    }
    // APoint is already in this control's coordinates, so its own box starts at the origin. With
    // HitTest off, the control lets hits pass through, but its children can still take them.
    if (HitTest && QRectF(QPointF(0, 0), FBoundsRect.size()).contains(APoint)) return this;
    return nullptr;
}

void TDocControl::PaintTo(QPainter& ACanvas, const TDocPaintContext& AContext) const
{
    if (!Visible) return;
    ACanvas.save();
    // Combined with the parent's transform (second argument true), so nested controls accumulate
    // their offsets and rotations.
    ACanvas.setTransform(LocalToParent(), true);
    // The page control never takes the off-screen path, even when effects are set on it.
    if (Effects.Any() && FKind != TDocItemKind::Page)
        PaintWithEffects(ACanvas, AContext);
    else
        PaintContent(ACanvas, AContext, Opacity);
    // Called after the content so that the code control reports the outcome of its latest
    // PaintContent.
    Report(AContext);
    // Opacity enters the canvas only now, after the control's own content took it as a parameter,
    // so children fade with their parent: a child at 0.5 under a parent at 0.5 paints at 0.25.
    ACanvas.setOpacity(ACanvas.opacity() * double(Opacity));
    for (const TDocControl* child : FChildren)
        child->PaintTo(ACanvas, AContext);
    ACanvas.restore();
}

void TDocControl::PaintWithEffects(QPainter& ACanvas, const TDocPaintContext& AContext) const
{
    // The effects work on the item painted at page pixels, opaque unless only its picture takes
    // the opacity; the result is then shown at the item's opacity, so an item looks as
    // transparent with effects as without. Any zoom only scales the finished picture.
    const QString paintKey = QStringLiteral("%1 %2 %3 ")
                                 .arg(FBoundsRect.width())
                                 .arg(FBoundsRect.height())
                                 .arg(double(AContext.PageDpi)) +
                             PaintKey();
    // An item 100 by 50 at 300 DPI has the key "100 50 300 " followed by its PaintKey, so a
    // resize, a DPI change, a changed value or Invalidate forces a new picture.
    if (!FEffectPictureValid || paintKey != FEffectPaintKey) {
        FEffectPicture = QImage();
        // Measured in double first: a damaged layout's item may be larger than any int.
        const double width = std::ceil(FBoundsRect.width()), height = std::ceil(FBoundsRect.height());
        const bool fits =
            width >= 1 && height >= 1 && width * height <= double(TDocView::MaxScreenShotPixels);
        const QSize box = fits ? QSize(int(width), int(height)) : QSize();
        const QMargins margins = Effects.Margins(box);
        const QSize size = box.grownBy(margins);
        // Checked again after adding the effects' margins, in 64 bits: a 1000 by 1000 box with
        // margins of 20 on every side needs 1040 by 1040 pixels.
        if (fits && qint64(size.width()) * size.height() <= TDocView::MaxScreenShotPixels)
            FEffectPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!FEffectPicture.isNull()) {
            FEffectPicture.fill(Qt::transparent);
            {
                QPainter painter(&FEffectPicture);
                // Fixed hints: the kept picture serves the view and the export alike.
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                       QPainter::TextAntialiasing);
                painter.translate(margins.left(), margins.top());
                // Only the image control takes its opacity inside the picture; the others are
                // drawn opaque and receive their opacity when the picture is drawn below.
                PaintContent(painter, AContext, OpacityOnPictureOnly() ? Opacity : 1);
            }
            FEffectOrigin = QPoint(margins.left(), margins.top());
            Effects.Apply(FEffectPicture, QRect(FEffectOrigin, box));
        }
        // Recorded even when no picture could be made, so an oversized item is not retried on each
        // paint until its key changes.
        FEffectPaintKey = paintKey;
        FEffectPictureValid = true;
    }
    if (FEffectPicture.isNull()) {
        // Too large for an off-screen picture: shown without its effects rather than not at all.
        PaintContent(ACanvas, AContext, Opacity);
        return;
    }
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!OpacityOnPictureOnly()) ACanvas.setOpacity(ACanvas.opacity() * double(Opacity));
    // Drawn at minus the origin so that the box inside the picture lands on the control's (0, 0)
    // and the margins spill around it.
    ACanvas.drawImage(QPointF(-FEffectOrigin), FEffectPicture);
    ACanvas.restore();
}

// ---------------------------------------------------------------------------------------------
// Shapes

void TRectangleEx::PaintContent(QPainter& ACanvas, const TDocPaintContext&, float AOpacity) const
{
    TDocPainter::PaintRectangle(ACanvas, QRectF(QPointF(0, 0), BoundsRect().size()), Fill, Stroke, CornerType,
                                Corners, XRadius, YRadius, Sides, AOpacity);
}

// Corners and sides become eight '0' or '1' characters, corners first: all four corners with only
// the top side give "11111000".
QString TRectangleEx::PaintKey() const
{
    QString corners;
    for (TCorner c : {TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight})
        corners += Corners.Contains(c) ? QLatin1Char('1') : QLatin1Char('0');
    for (TSide side : {TSide::Top, TSide::Left, TSide::Bottom, TSide::Right})
        corners += Sides.Contains(side) ? QLatin1Char('1') : QLatin1Char('0');
    return QStringLiteral("%1|%2|%3 %4 %5 %6")
        .arg(Fill.AsStr(), Stroke.AsStr(), corners)
        .arg(int(CornerType))
        .arg(double(XRadius))
        .arg(double(YRadius));
}

// Clears the stroke and the corner set that every TRectangleEx starts with.
TDocPage::TDocPage() : TRectangleEx(TDocItemKind::Page)
{
    Stroke.Kind = TBrushKind::None;
    Corners = TCorners();
}

void TDocEllipse::PaintContent(QPainter& ACanvas, const TDocPaintContext&, float AOpacity) const
{
    TDocPainter::PaintEllipse(ACanvas, QRectF(QPointF(0, 0), BoundsRect().size()), Fill, Stroke, AOpacity);
}

QString TDocEllipse::PaintKey() const
{
    return Fill.AsStr() + QLatin1Char('|') + Stroke.AsStr();
}

// ---------------------------------------------------------------------------------------------
// Text and code

QString TDocText::PaintedText() const
{
    if (!DocItem) return QString();
    QString text = DocItem->Text();
    // Placeholders are replaced before the case change, so replaced values are case-changed too.
    if (DocTree && DocViewer && DocViewer->ReplacePlaceholders())
        text = TDocPainter::ReplacePlaceholdersInMarkup(*DocTree, text);
    return TDocPainter::ChangeCase(text, DocItem->TextSettings.CaseChange);
}

void TDocText::PaintContent(QPainter& ACanvas, const TDocPaintContext& AContext, float AOpacity) const
{
    if (!DocItem) return;
    TDocPainter::PaintText(ACanvas, *DocItem, PaintedText(), AContext.PageDpi, AOpacity,
                           DocViewer ? DocViewer->TextRenderer() : HtmlText());
}

QString TDocText::PaintKey() const
{
    if (!DocItem) return QString();
    // Includes the painted text, so a changed placeholder value rebuilds an effect picture even
    // when the item's own text is unchanged.
    return DocItem->Fill.AsStr() + QLatin1Char('|') + DocItem->Stroke.AsStr() + QLatin1Char('|') +
           DocItem->TextSettings.AsStr() + QLatin1Char('|') + PaintedText();
}

QString TDocCode::PaintedContent() const
{
    if (!DocItem) return QString();
    // Uses the tree's plain replacement, not the mark-up variant the text control uses.
    if (DocTree && DocViewer && DocViewer->ReplacePlaceholders())
        return DocTree->ReplacePlaceHolders(DocItem->Text());
    return DocItem->Text();
}

void TDocCode::PaintContent(QPainter& ACanvas, const TDocPaintContext&, float AOpacity) const
{
    if (!DocItem) return;
    // Kept for Report. A cached effect picture skips this call and keeps the previous result.
    FEncodeFailed = !TDocPainter::PaintCode(ACanvas, *DocItem, PaintedContent(), AOpacity);
}

QString TDocCode::PaintKey() const
{
    if (!DocItem) return QString();
    return QStringLiteral("%1 %2|").arg(int(DocItem->CodeKind)).arg(DocItem->Fill.Color) + PaintedContent();
}

void TDocCode::Report(const TDocPaintContext& AContext) const
{
    if (FEncodeFailed && AContext.Report && DocItem) AContext.Report->UnencodableCodes << DocItem->Caption;
}

// ---------------------------------------------------------------------------------------------
// Image

TDocImage::TDocImage() : TDocControl(TDocItemKind::Image) {}

TDocPictureRequest TDocImage::Request() const
{
    TDocPictureRequest request;
    request.Box = BoundsRect().size();
    // Scale counts only in the scaled paint mode; otherwise it is 1.
    request.Scale = BmpPaintMode() == TBmpPaintMode::Scaled ? BmpScale() : 1;
    request.MayTurn = ImgAutoRotateMode() != TImgAutoRotateMode::None;
    request.FullSize = ImgCropMode() == TImgCropMode::Image;
    return request;
}

TDocPictureCache& TDocImage::Pictures() const
{
    return DocViewer ? DocViewer->PictureCache() : DocPictureCache();
}

void TDocImage::LoadFromBytes(const QByteArray& ABytes)
{
    // Clearing the file makes EnsureResolution decode again from these bytes; resetting the full
    // size leaves it invalid when the decode fails.
    FSourceFile.clear();
    FSourceBytes = ABytes;
    FFullSize = QSize();
    SetBitmap(TDocPictureCache::Decode(ABytes, Request(), &FFullSize));
    FDecodedSize = Request().DecodeSize(FFullSize);
}

void TDocImage::LoadFromFile(const QString& AFileName)
{
    FSourceFile = AFileName;
    FSourceBytes.clear();
    FFullSize = QSize();
    SetBitmap(Pictures().Load(AFileName, Request(), &FFullSize));
    FDecodedSize = Request().DecodeSize(FFullSize);
}

void TDocImage::EnsureResolution()
{
    if (Bitmap().isNull() || !FFullSize.isValid()) return;
    const QSize needed = Request().DecodeSize(FFullSize);
    if (needed == FDecodedSize) return;
    // A file source takes priority; with neither source, the recorded decode size stays as it was.
    if (!FSourceFile.isEmpty())
        SetBitmap(Pictures().Load(FSourceFile, Request()));
    else if (!FSourceBytes.isEmpty())
        SetBitmap(TDocPictureCache::Decode(FSourceBytes, Request()));
    else
        return;
    FDecodedSize = needed;
}

namespace {

// The bytes of a file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray bytes = file.readAll();
    // A read error part way through gives empty bytes rather than part of the file.
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

} // namespace

void TDocImage::SetFileName(const QString& AValue)
{
    // Without an item or a viewer nothing changes, neither the count nor the visibility.
    if (!DocItem || !DocViewer) return;
    TDocItem& item = *DocItem;
    const QString name =
        DocTree && DocViewer->ReplacePlaceholders() ? DocTree->ReplacePlaceHolders(AValue) : AValue;
    // True only when replacement changed the name.
    const bool fromPlaceholders = name != AValue;
    const QFileInfo file(name);
    const bool exists = !name.isEmpty() && file.isFile();
    // Taken before any branch updates FFileName, so the size message appears only when the control
    // is given a new name.
    const bool reportRefusal = FFileName != name;
    // Whether the file may be read; a file that is too large is refused before any byte of it is.
    const auto mayRead = [&] {
        if (!exists) return false;
        if (file.size() <= MaxPictureFileBytes) return true;
        if (reportRefusal)
            ShowPlainMessage(QStringLiteral("The picture \"%1\" is not shown: the file is larger than %2 MB.")
                                 .arg(QDir::toNativeSeparators(name))
                                 .arg(MaxPictureFileBytes / (1024 * 1024)));
        return false;
    };
    // Only a picture is embedded in the layout: the file's bytes are kept when they decode.
    const auto loadAndEmbed = [&] {
        const QByteArray bytes = ReadFileBytes(name);
        LoadFromBytes(bytes);
        // Bytes that do not decode are not embedded, and the item keeps what it had.
        if (Bitmap().isNull()) return;
        item.ImageStream = bytes;
        item.ImageStreamFilename = name;
    };
    bool missing = false;
    if (!fromPlaceholders && name == item.ImageStreamFilename) {
        // The embedded picture belongs to this name. A pasted item carries the name without the
        // bytes: they come from the file, when there is one.
        if (item.ImageStream.isEmpty() && mayRead()) {
            FFileName = name;
            loadAndEmbed();
        }
        if (item.ImageStream.isEmpty()) {
            // Nothing to show (yet: a layout reads its pictures after its items).
            FFileName = name;
            FSourceBytes.clear();
            FSourceFile.clear();
            SetBitmap(QImage());
            // A file that exists but could not be read or decoded counts as missing; a name
            // without a file does not.
            missing = exists;
        } else {
            // Decodes again only when there is no picture, the name is new, or the item's bytes
            // are no longer the buffer that was decoded. isSharedWith spares comparing the bytes
            // themselves.
            if (Bitmap().isNull() || FFileName != name || !FSourceBytes.isSharedWith(item.ImageStream)) {
                FFileName = name;
                LoadFromBytes(item.ImageStream);
            }
            missing = Bitmap().isNull();
        }
    } else {
        if (FFileName != name) {
            FFileName = name;
            // A new name drops the embedded picture, so the item never carries the bytes of
            // another file.
            item.ImageStream.clear();
            item.ImageStreamFilename.clear();
            FSourceFile.clear();
            FSourceBytes.clear();
            SetBitmap(QImage());
            if (mayRead()) {
                // A placeholder name loads through the cache and is not embedded, so the item
                // stores no bytes for a value that may change.
                if (fromPlaceholders)
                    LoadFromFile(name);
                else
                    loadAndEmbed();
            }
        }
        missing = !exists || Bitmap().isNull();
    }
    // Runs on every call, so a resized box gets a picture decoded for its new size even when the
    // name is unchanged.
    EnsureResolution();
    SetTagString(FFileName);
    if (missing) ++DocViewer->MissingImageCount;
    // Visibility is set only when the viewer hides missing images, and then it also follows the
    // item's own flag.
    if (DocViewer->HideMissingImages) Visible = item.IsVisible && !missing;
}

QString TDocImage::PaintKey() const
{
    // The bitmap's cache key changes with each new bitmap. The opacity is part of the key because
    // the image control paints it into the picture.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
               .arg(Bitmap().cacheKey())
               .arg(int(BmpPaintMode()))
               .arg(int(BmpAlignH()))
               .arg(int(BmpAlignV()))
               .arg(double(BmpScale()))
               .arg(double(BmpDeltaX()))
               .arg(double(BmpDeltaY()))
               .arg(int(ImgCropMode()))
               .arg(int(ImgAutoRotateMode())) +
           QStringLiteral("%1 %2|").arg(double(Opacity)).arg(HighSpeed()) + Fill().AsStr() +
           QLatin1Char('|') + Stroke().AsStr() + QLatin1Char('|') + TagString();
}

void TDocImage::PaintContent(QPainter& ACanvas, const TDocPaintContext&, float AOpacity) const
{
    Paint(ACanvas, BoundsRect().size(), AOpacity);
}
