/*
 * Turns a layout item's settings into Qt painting: brushes and pens come from the fill and stroke
 * records, and rectangles are built as paths from per-corner geometry. Text, QR codes and Code 128
 * symbols are drawn in the item's own box from (0, 0) to its size, which ItemTransform places on
 * the page. Each paint routine saves the painter, multiplies the given opacity into the painter's
 * current one and restores it afterwards, so nested items fade together. Shapes are inset by half
 * the stroke width so the stroke stays inside the box, and a code that cannot be encoded is
 * replaced by a red crossed box.
 */
#include "Obj.DocPainter.h"

#include "Obj.DocTree.h"
#include "Obj.DocView.h"
#include "Sys.RectFit.h"
#include "ToolClass.nStr.h"
#include "ToolObj.Barcode1D.h"
#include "ToolObj.HtmlBase.h"
#include "ToolObj.QRCode.h"
#include "ToolObj.nHtmlText.h"

#include <QLinearGradient>
#include <QLocale>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One corner of a rectangle outline, walked clockwise: from P = C + A to Q = C + B, where C is
// the corner point and A and B run along the two sides (both zero for a square corner).
void AddCorner(QPainterPath& APath, TCornerType AKind, const QPointF& C, const QPointF& A, const QPointF& B)
{
    // For a rounded top-left corner of radius 10 at C = (0, 0), A = (0, 10) and B = (10, 0): the
    // default case curves from (0, 10) to (10, 0) with controls (0, 5) and (5, 0). InnerRound uses
    // controls (5, 10) and (10, 5) and bends towards the inside, InnerLine goes through those two
    // points, and Bevel cuts straight across.
    const QPointF q = C + B;
    if (A.isNull() && B.isNull()) {
        APath.lineTo(C);
        return;
    }
    switch (AKind) {
    case TCornerType::Bevel:
        APath.lineTo(q);
        break;
    case TCornerType::InnerRound:
        APath.cubicTo(C + A + B / 2, C + A / 2 + B, q);
        break;
    case TCornerType::InnerLine:
        APath.lineTo(C + A + B / 2);
        APath.lineTo(C + A / 2 + B);
        APath.lineTo(q);
        break;
    default:
        APath.cubicTo(C + A / 2, C + B / 2, q);
        break;
    }
}

// The four corners clockwise from the top-left one, each with its side vectors A (back along the
// side before it) and B (along the side after it), and the sides that meet there.
struct TCornerGeometry
{
    QPointF C, A, B;
    TSide Before, After;
};

std::array<TCornerGeometry, 4> Corners(const QRectF& R, TCorners ACorners, float ARadiusX, float ARadiusY)
{
    // Radii are clamped to half the side they run along, so a radius of 20 on a rectangle 30 wide
    // becomes 15; the max with 0 keeps the clamp's upper bound from falling below its lower one
    // for a rectangle of negative size.
    const double rx = std::clamp(double(ARadiusX), 0.0, std::max(0.0, R.width() / 2));
    const double ry = std::clamp(double(ARadiusY), 0.0, std::max(0.0, R.height() / 2));
    const auto radii = [&](TCorner ACorner) {
        // A corner left out of ACorners gets zero vectors and so stays square whatever the radius.
        return ACorners.Contains(ACorner) ? QPointF(rx, ry) : QPointF(0, 0);
    };
    const QPointF tl = radii(TCorner::TopLeft), tr = radii(TCorner::TopRight),
                  br = radii(TCorner::BottomRight), bl = radii(TCorner::BottomLeft);
    // At the top-left corner A points down the left side and B right along the top; each following
    // corner turns a quarter further, so the walk goes clockwise.
    return {{
        {R.topLeft(), QPointF(0, tl.y()), QPointF(tl.x(), 0), TSide::Left, TSide::Top},
        {R.topRight(), QPointF(-tr.x(), 0), QPointF(0, tr.y()), TSide::Top, TSide::Right},
        {R.bottomRight(), QPointF(0, -br.y()), QPointF(-br.x(), 0), TSide::Right, TSide::Bottom},
        {R.bottomLeft(), QPointF(bl.x(), 0), QPointF(0, -bl.y()), TSide::Bottom, TSide::Left},
    }};
}

// Characters that a Code 128 symbol carries as they are: ASCII, and the function and code-set
// characters that the encoder takes as commands.
bool Code128Carries(QChar AChar)
{
    switch (AChar.unicode()) {
    case 0x00C4:
    case 0x00C5:
    case 0x00C7:
    case 0x00C8:
    case 0x00C9:
    case 0x00CA:
        return true;
    default:
        return AChar.unicode() <= 0x7F;
    }
}

bool PaintCode128(QPainter& ACanvas, const QRectF& ABox, quint32 AColor, const QString& AContent)
{
    // Content with any character outside that set reports false, so the caller marks the code as
    // not encoded; nothing is drawn.
    if (!std::all_of(AContent.begin(), AContent.end(), Code128Carries)) return false;
    TBarcode1D barcode;
    barcode.setWidth(float(ABox.width()));
    barcode.setHeight(float(ABox.height()));
    barcode.setBackColor(0);
    barcode.setBarColor(AColor);
    barcode.setLeftMargin(0);
    barcode.setTopMargin(0);
    barcode.setCode(AContent);
    barcode.setBarType(TSymbology::CODE128);
    // The symbol's extent at one unit per module, as the painter's own fitting measures it.
    {
        // This first paint only runs the encoder so that CurrentX and CurrentY report the symbol's
        // extent; its pixels are thrown away.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        barcode.paintBarcode(painter);
    }
    const QSizeF symbol(barcode.CurrentX() + barcode.LeftMargin(),
                        barcode.CurrentY() + 3 + barcode.TopMargin());
    // An empty symbol or an empty fitted rectangle draws nothing but still counts as encoded.
    if (symbol.isEmpty()) return true;
    const QRectF target = FitRect(QRectF(QPointF(0, 0), symbol), ABox);
    if (target.isEmpty()) return true;
    // No page is larger: the picture of a code beyond that (a damaged layout's) could not be
    // allocated, and its size would not fit an int.
    if (!(target.width() * target.height() <= double(TDocView::MaxScreenShotPixels))) return true;
    // Bars drawn as shapes at the fitted module width with exact coverage, not a one-pixel-per-module
    // picture stretched: every bar keeps its width, so the symbol scans at any size.
    const QSize size(int(std::ceil(target.width())), int(std::ceil(target.height())));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return true;
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scaling the painter by the fit ratio turns module units into picture pixels before the
        // second, real paint.
        painter.scale(target.width() / symbol.width(), target.height() / symbol.height());
        barcode.paintBarcode(painter);
    }
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is drawn at the target's top left at its rounded-up size, so it can reach up to
    // one pixel past the fitted rectangle.
    ACanvas.drawImage(QRectF(target.topLeft(), QSizeF(size)), picture);
    ACanvas.restore();
    return true;
}

} // namespace

QBrush TDocPainter::MakeBrush(const TDocBrush& ABrush)
{
    switch (ABrush.Kind) {
    case TBrushKind::Solid:
        return QBrush(QColor::fromRgba(ABrush.Color));
    case TBrushKind::Gradient: {
        const TDocGradient& g = ABrush.Gradient;
        QGradient gradient;
        // A radial gradient is centred in the object with radius 0.5 and ignores the start and
        // stop points; a linear one runs between them.
        if (g.Style == TGradientStyle::Radial)
            gradient = QRadialGradient(QPointF(0.5, 0.5), 0.5);
        else
            gradient = QLinearGradient(g.StartPosition, g.StopPosition);
        // ObjectMode reads gradient coordinates relative to the bounding rectangle of what is
        // filled, so the unit-square points stretch over each item's shape.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, QColor::fromRgba(g.Color));
        gradient.setColorAt(1, QColor::fromRgba(g.Color1));
        return QBrush(gradient);
    }
    default:
        // Brush kinds other than solid and gradient fill nothing.
        return QBrush(Qt::NoBrush);
    }
}

QPen TDocPainter::MakePen(const TDocStrokeBrush& AStroke)
{
    const QBrush brush = MakeBrush(AStroke);
    // A thickness that is not above 0 (NaN included) or a stroke without a brush gives no pen at
    // all, which the shape painters use to skip stroking.
    if (brush.style() == Qt::NoBrush || !(AStroke.Thickness > 0)) return QPen(Qt::NoPen);
    QPen pen(brush, double(AStroke.Thickness));
    switch (AStroke.Dash) {
    case TStrokeDash::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case TStrokeDash::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    case TStrokeDash::DashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case TStrokeDash::DashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    // Only a round cap is kept; every other cap value is drawn flat. Miter joins keep square
    // corners sharp.
    pen.setCapStyle(AStroke.Cap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QRectF TDocPainter::ShapeRect(const QRectF& ABox, const TDocStrokeBrush& AStroke)
{
    // The pen check comes first, so an invisible stroke does not shrink the shape. A 100 by 50 box
    // with thickness 4 becomes (2, 2, 96, 46), and the centred stroke then ends exactly at the box
    // edge.
    if (MakePen(AStroke).style() == Qt::NoPen) return ABox;
    const double half = double(AStroke.Thickness) / 2;
    return ABox.adjusted(half, half, -half, -half);
}

QPainterPath TDocPainter::RectanglePath(const QRectF& ARect, TCornerType AKind, TCorners ACorners,
                                        float ARadiusX, float ARadiusY)
{
    const auto corners = Corners(ARect, ACorners, ARadiusX, ARadiusY);
    QPainterPath path;
    // The path starts at the top-left corner's start point; each corner adds the side leading to
    // it, then the corner itself.
    path.moveTo(corners[0].C + corners[0].A);
    for (const TCornerGeometry& c : corners) {
        path.lineTo(c.C + c.A);
        AddCorner(path, AKind, c.C, c.A, c.B);
    }
    // Closing the path draws the left side, from the bottom-left corner's end back to the start
    // point.
    path.closeSubpath();
    return path;
}

QPainterPath TDocPainter::RectangleSidesPath(const QRectF& ARect, TCornerType AKind, TCorners ACorners,
                                             float ARadiusX, float ARadiusY, TSides ASides)
{
    const auto corners = Corners(ARect, ACorners, ARadiusX, ARadiusY);
    QPainterPath path;
    // Walking clockwise, each corner is followed by the side that leaves it; a side that is drawn
    // runs from the end of its first corner to the start of its second one.
    const auto continueAt = [&path](const QPointF& APoint) {
        // A new subpath starts only where the pen is not already standing, so adjoining drawn
        // pieces stay one connected line.
        if (path.elementCount() == 0 || path.currentPosition() != APoint) path.moveTo(APoint);
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TCornerGeometry& c = corners[i];
        const TCornerGeometry& next = corners[(i + 1) % corners.size()];
        // A corner belongs to both sides that meet there, so it is drawn only when both are drawn.
        // With Top and Bottom only, no corner is drawn and the path is two separate straight
        // lines.
        if (ASides.Contains(c.Before) && ASides.Contains(c.After)) {
            continueAt(c.C + c.A);
            AddCorner(path, AKind, c.C, c.A, c.B);
        }
        if (ASides.Contains(c.After)) {
            continueAt(c.C + c.B);
            path.lineTo(next.C + next.A);
        }
    }
    return path;
}

void TDocPainter::PaintRectangle(QPainter& ACanvas, const QRectF& ABox, const TDocBrush& AFill,
                                 const TDocStrokeBrush& AStroke, TCornerType AKind, TCorners ACorners,
                                 float ARadiusX, float ARadiusY, TSides ASides, float AOpacity)
{
    const QRectF rect = ShapeRect(ABox, AStroke);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setOpacity(ACanvas.opacity() * double(AOpacity));
    const QPainterPath outline = RectanglePath(rect, AKind, ACorners, ARadiusX, ARadiusY);
    // Filling with an empty brush draws nothing, so a stroke-only rectangle needs no special case.
    ACanvas.fillPath(outline, MakeBrush(AFill));
    const QPen pen = MakePen(AStroke);
    if (pen.style() != Qt::NoPen) {
        // With all four sides the closed outline is stroked, which joins the start to the end
        // instead of leaving two caps there; otherwise the open sides path is stroked.
        const bool allSides = ASides.Contains(TSide::Top) && ASides.Contains(TSide::Left) &&
                              ASides.Contains(TSide::Bottom) && ASides.Contains(TSide::Right);
        ACanvas.strokePath(
            allSides ? outline : RectangleSidesPath(rect, AKind, ACorners, ARadiusX, ARadiusY, ASides), pen);
    }
    ACanvas.restore();
}

void TDocPainter::PaintEllipse(QPainter& ACanvas, const QRectF& ABox, const TDocBrush& AFill,
                               const TDocStrokeBrush& AStroke, float AOpacity)
{
    QPainterPath outline;
    // The ellipse fills the box inset by half the stroke width, as rectangles do.
    outline.addEllipse(ShapeRect(ABox, AStroke));
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setOpacity(ACanvas.opacity() * double(AOpacity));
    ACanvas.fillPath(outline, MakeBrush(AFill));
    const QPen pen = MakePen(AStroke);
    if (pen.style() != Qt::NoPen) ACanvas.strokePath(outline, pen);
    ACanvas.restore();
}

QString TDocPainter::EscapeMarkup(const QString& AValue)
{
    QString value = AValue;
    value.replace(QLatin1Char('<'), QLatin1String("&amp;lt;"));
    value.replace(QLatin1Char('>'), QLatin1String("&amp;gt;"));
    return value;
}

QString TDocPainter::ReplacePlaceholdersInMarkup(const TDocTree& ADocTree, const QString& AText)
{
    return ADocTree.ReplacePlaceHolders(AText, &EscapeMarkup);
}

QString TDocPainter::ChangeCase(const QString& AText, TDocTextCaseChange ACaseChange)
{
    switch (ACaseChange) {
    case TDocTextCaseChange::Upper:
        // Upper and lower case follow the rules of the default locale.
        return QLocale().toUpper(AText);
    case TDocTextCaseChange::Lower:
        return QLocale().toLower(AText);
    case TDocTextCaseChange::Proper:
        return nStr::ProperCase(AText);
    default:
        return AText;
    }
}

void TDocPainter::PaintText(QPainter& ACanvas, const TDocItem& AItem, const QString& AText, float APageDpi,
                            float AOpacity, THtmlText& ARenderer)
{
    QFont font;
    AItem.TextSettings.AssignToFont(font, APageDpi);
    // The item's size is in page pixels whatever device the page is painted on.
    THtmlBase::SetFontPixelSize(font, font.pointSizeF(), ACanvas.device());
    ACanvas.save();
    ACanvas.setFont(font);
    const QBrush fill = MakeBrush(AItem.Fill);
    // The item's fill and stroke reach FillHtmlText as the painter's brush and pen; a fill without
    // a brush is passed on as a transparent brush.
    ACanvas.setBrush(fill.style() == Qt::NoBrush ? QBrush(Qt::transparent) : fill);
    ACanvas.setPen(MakePen(AItem.Stroke));
    // Text is laid out in the item's own coordinates from (0, 0), so the caller's transform places
    // and rotates it; the opacity goes to the renderer instead of the painter.
    ARenderer.FillHtmlText(ACanvas, QRectF(0, 0, double(AItem.SizeX), double(AItem.SizeY)), AText,
                           AItem.TextSettings.WordWrap, AOpacity,
                           DocTextAlignToTextAlign(AItem.TextSettings.HorzAlign),
                           DocTextAlignToTextAlign(AItem.TextSettings.VertAlign));
    ACanvas.restore();
}

bool TDocPainter::PaintCode(QPainter& ACanvas, const TDocItem& AItem, const QString& AContent, float AOpacity)
{
    const QRectF box(0, 0, double(AItem.SizeX), double(AItem.SizeY));
    // An item without area draws nothing and counts as encoded.
    if (box.isEmpty()) return true;
    ACanvas.save();
    ACanvas.setOpacity(ACanvas.opacity() * double(AOpacity));
    bool encoded = true;
    if (AItem.CodeKind == TDocCodeKind::Barcode128) {
        // Both symbols take their bar colour from the fill colour alone, whatever the fill's kind.
        encoded = PaintCode128(ACanvas, box, AItem.Fill.Color, AContent);
    } else {
        TQRCode code;
        code.FbackColor = 0;
        code.FbarColor = AItem.Fill.Color;
        code.Fcode = AContent;
        // Only a fully built QR symbol counts as encoded.
        encoded = code.PaintBarcode(ACanvas, box) == TQRBuildResult::Built;
    }
    // A code that failed gets the marker over the same box, and the false result tells the caller
    // it failed.
    if (!encoded) PaintCodeMarker(ACanvas, box);
    ACanvas.restore();
    return encoded;
}

void TDocPainter::PaintCodeMarker(QPainter& ACanvas, const QRectF& ABox)
{
    // The line width is a twentieth of the box's shorter side but at least 2, so a 200 by 100 box
    // gets 5 and a 30 by 30 box gets 2. Insetting by half of it keeps the stroke inside the box.
    const double width = std::max(2.0, std::min(ABox.width(), ABox.height()) / 20);
    const QRectF r = ABox.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setPen(QPen(QColor::fromRgba(0xFFFF0000), width, Qt::SolidLine, Qt::SquareCap));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(r);
    ACanvas.drawLine(r.topLeft(), r.bottomRight());
    ACanvas.drawLine(r.topRight(), r.bottomLeft());
    ACanvas.restore();
}

QTransform TDocPainter::ItemTransform(const QRectF& ABounds, float ARotationAngle)
{
    QTransform transform;
    transform.translate(ABounds.left(), ABounds.top());
    // Rotation turns about the item's centre: for bounds (10, 20, 100, 50) the local point (50,
    // 25) maps to (60, 45) at any angle. Without rotation only the translation is applied.
    if (ARotationAngle != 0) {
        const QPointF centre(ABounds.width() / 2, ABounds.height() / 2);
        transform.translate(centre.x(), centre.y());
        transform.rotate(double(ARotationAngle));
        transform.translate(-centre.x(), -centre.y());
    }
    return transform;
}
