/*
 * Paints each CSV-editor pictogram with QPainter in a 24-unit square, scaled to the pixel size
 * asked for, so one set of coordinates serves both sizes. Paint picks the drawing for the kind.
 * The table kinds share DrawTable, with a tinted column, row or header, and add a plus, cross or
 * arrow centred at (18,18). CsvEditIcon puts a 24- and a 48-pixel rendering into one icon.
 */
#include "Form.CsvEdit.Icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// kInk draws outlines and fills, kAccent draws tints, pluses, arrows and marks, and kRemove is
// used only by the cross.
const QColor kInk(0x7A, 0x94, 0xB8);
const QColor kAccent(0xE0, 0xA0, 0x30);
const QColor kRemove(0xD0, 0x50, 0x50);

// The band that DrawTable tints; None tints nothing.
enum class THighlight : uint8_t { None, Column, Row, Header };

// A 3 x 3 table in the upper left part of the 24 x 24 square, one part of it tinted.
void DrawTable(QPainter& APainter, THighlight AHighlight)
{
    // The table spans x 2..17 and y 3..18. Each tint band is one 5-unit cell wide: the column band
    // is x 7..12, the row band y 8..13 and the header y 3..8.
    const QRectF table(2, 3, 15, 15);
    QColor tint = kAccent;
    // The alpha of 110 out of 255 makes the tint partly transparent.
    tint.setAlpha(110);
    // The tint is filled before the lines are drawn, so the grid stays on top of it.
    if (AHighlight == THighlight::Column) APainter.fillRect(QRectF(7, 3, 5, 15), tint);
    if (AHighlight == THighlight::Row) APainter.fillRect(QRectF(2, 8, 15, 5), tint);
    if (AHighlight == THighlight::Header) APainter.fillRect(QRectF(2, 3, 15, 5), tint);
    APainter.setPen(QPen(kInk, 1.2));
    APainter.drawRect(table);
    // The lines at 8 and 13 cut y 3..18 into three rows of 5. The vertical lines sit one unit
    // earlier, at 7 and 12, because the table starts at x 2, which gives columns 2..7, 7..12 and
    // 12..17.
    for (const double at : {8.0, 13.0}) {
        APainter.drawLine(QPointF(table.left(), at), QPointF(table.right(), at));
        APainter.drawLine(QPointF(at - 1, table.top()), QPointF(at - 1, table.bottom()));
    }
}

void DrawPlus(QPainter& APainter)
{
    APainter.setPen(QPen(kAccent, 2.4, Qt::SolidLine, Qt::RoundCap));
    // Arms of 4 around (18,18), the same centre that DrawArrow and DrawCross use.
    APainter.drawLine(QPointF(18, 14), QPointF(18, 22));
    APainter.drawLine(QPointF(14, 18), QPointF(22, 18));
}

void DrawCross(QPainter& APainter)
{
    APainter.setPen(QPen(kRemove, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The X has a 6-unit span, from 15 to 21 on both axes.
    APainter.drawLine(QPointF(15, 15), QPointF(21, 21));
    APainter.drawLine(QPointF(21, 15), QPointF(15, 21));
}

// An arrow in the lower right corner pointing by (ADx, ADy).
void DrawArrow(QPainter& APainter, int ADx, int ADy)
{
    // The side vector is the direction turned a quarter turn, which gives the head its width. For
    // (1,0): the tip is (22,18), the tail (14,18), back (19,18) and side (0,-3), so the head runs
    // from (19,15) through the tip to (19,21).
    const QPointF centre(18, 18);
    const QPointF tip = centre + QPointF(ADx * 4.0, ADy * 4.0);
    const QPointF tail = centre - QPointF(ADx * 4.0, ADy * 4.0);
    const QPointF side(ADy * 3.0, -ADx * 3.0);
    const QPointF back = tip - QPointF(ADx * 3.0, ADy * 3.0);
    APainter.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    APainter.drawLine(tail, tip);
    APainter.drawPolyline(QPolygonF{back + side, tip, back - side});
}

void DrawPage(QPainter& APainter)
{
    // The outline has its top right corner cut off. The second subpath draws the fold from (14,2)
    // down to (14,7) and across to (19,7).
    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(14, 2);
    page.lineTo(19, 7);
    page.lineTo(19, 22);
    page.lineTo(5, 22);
    page.closeSubpath();
    page.moveTo(14, 2);
    page.lineTo(14, 7);
    page.lineTo(19, 7);
    APainter.setPen(QPen(kInk, 1.4));
    APainter.drawPath(page);
}

void DrawFloppy(QPainter& APainter)
{
    APainter.setPen(QPen(kInk, 1.4));
    // A rounded body with an outlined band along the top edge and a filled block at the bottom.
    APainter.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    APainter.drawRect(QRectF(7, 3, 10, 6));
    APainter.fillRect(QRectF(6, 13, 12, 8), kInk);
}

void DrawSheets(QPainter& APainter)
{
    APainter.setPen(QPen(kInk, 1.4));
    APainter.drawRect(QRectF(3, 3, 11, 14));
    // The second sheet is filled, so it covers the first where they overlap. The brush is reset
    // afterwards, so later drawing with this painter is not filled.
    APainter.setBrush(kInk.lighter(150));
    APainter.drawRect(QRectF(9, 7, 11, 14));
    APainter.setBrush(Qt::NoBrush);
}

void DrawCurvedArrow(QPainter& APainter, bool ARight)
{
    // save and restore keep the mirroring from reaching anything drawn after this call.
    APainter.save();
    if (ARight) {
        // Translating by 24 and scaling x by -1 maps x to 24 - x. For example, the arc's start
        // (6,10) becomes (18,10), so Redo is Undo mirrored.
        APainter.translate(24, 0);
        APainter.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(6, 10);
    arc.cubicTo(10, 4, 20, 6, 19, 14);
    arc.cubicTo(18, 19, 13, 20, 10, 19);
    APainter.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    APainter.drawPath(arc);
    // The arrowhead sits at the arc's start, (6,10).
    APainter.drawPolyline(QPolygonF{QPointF(4, 4), QPointF(6, 10), QPointF(12, 9)});
    APainter.restore();
}

void Paint(QPainter& APainter, TCsvEditIcon AKind)
{
    switch (AKind) {
    case TCsvEditIcon::FileNew:
        DrawPage(APainter);
        DrawPlus(APainter);
        break;
    case TCsvEditIcon::FileOpen: {
        // The folder's back, with its tab stepping from (9,6) to (11,8). The filled front drawn
        // next leans right, its top edge shifted 3 units from its bottom edge.
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(20, 8);
        folder.lineTo(20, 19);
        folder.lineTo(2, 19);
        folder.closeSubpath();
        APainter.setPen(QPen(kInk, 1.4));
        APainter.drawPath(folder);
        APainter.setBrush(kInk.lighter(140));
        APainter.drawPolygon(QPolygonF{QPointF(5, 11), QPointF(22, 11), QPointF(19, 19), QPointF(2, 19)});
        APainter.setBrush(Qt::NoBrush);
        break;
    }
    case TCsvEditIcon::FileSave:
        DrawFloppy(APainter);
        break;
    case TCsvEditIcon::FileSaveAs:
        DrawFloppy(APainter);
        // Without a pen, the three dots at x 13, 17 and 21 on y 21 are drawn filled and without
        // outline.
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(kAccent);
        for (const double x : {14.0, 18.0, 22.0})
            APainter.drawEllipse(QPointF(x - 1, 21), 1.6, 1.6);
        APainter.setBrush(Qt::NoBrush);
        break;
    case TCsvEditIcon::Cut:
        // Two strokes cross above, and two accent rings sit at (7,18) and (17,18).
        APainter.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
        APainter.drawLine(QPointF(9, 15), QPointF(17, 2));
        APainter.drawLine(QPointF(15, 15), QPointF(7, 2));
        APainter.setPen(QPen(kAccent, 1.8));
        APainter.drawEllipse(QPointF(7, 18), 3.2, 3.2);
        APainter.drawEllipse(QPointF(17, 18), 3.2, 3.2);
        break;
    case TCsvEditIcon::Copy:
        DrawSheets(APainter);
        break;
    case TCsvEditIcon::Paste:
        APainter.setPen(QPen(kInk, 1.4));
        APainter.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
        // The accent bar, y 2..6, sits across the board's top edge at y 4.
        APainter.fillRect(QRectF(8, 2, 8, 4), kAccent);
        for (const double y : {11.0, 15.0, 19.0})
            APainter.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case TCsvEditIcon::Undo:
        DrawCurvedArrow(APainter, false);
        break;
    case TCsvEditIcon::Redo:
        DrawCurvedArrow(APainter, true);
        break;
    case TCsvEditIcon::ColRename:
        DrawTable(APainter, THighlight::Header);
        APainter.setPen(QPen(kAccent, 2.6, Qt::SolidLine, Qt::RoundCap));
        APainter.drawLine(QPointF(13, 21), QPointF(21, 13));
        break;
    case TCsvEditIcon::ColInsert:
        DrawTable(APainter, THighlight::Column);
        DrawPlus(APainter);
        break;
    case TCsvEditIcon::ColDelete:
        DrawTable(APainter, THighlight::Column);
        DrawCross(APainter);
        break;
    case TCsvEditIcon::MoveColLeft:
        DrawTable(APainter, THighlight::Column);
        DrawArrow(APainter, -1, 0);
        break;
    case TCsvEditIcon::MoveColRight:
        DrawTable(APainter, THighlight::Column);
        DrawArrow(APainter, 1, 0);
        break;
    case TCsvEditIcon::RowInsert:
        DrawTable(APainter, THighlight::Row);
        DrawPlus(APainter);
        break;
    case TCsvEditIcon::RowDelete:
        DrawTable(APainter, THighlight::Row);
        DrawCross(APainter);
        break;
    case TCsvEditIcon::MoveRowUp:
        DrawTable(APainter, THighlight::Row);
        DrawArrow(APainter, 0, -1);
        break;
    case TCsvEditIcon::MoveRowDown:
        DrawTable(APainter, THighlight::Row);
        DrawArrow(APainter, 0, 1);
        break;
    case TCsvEditIcon::Sort:
        APainter.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Four bars at y 5, 10, 15 and 20, each 3 units longer than the last (3, 6, 9 and 12),
        // next to a downward arrow.
        for (int i = 0; i < 4; ++i)
            APainter.drawLine(QPointF(3, 5 + i * 5), QPointF(6 + i * 3, 5 + i * 5));
        DrawArrow(APainter, 0, 1);
        break;
    }
}

QPixmap Picture(TCsvEditIcon AKind, int ASize)
{
    // The transparent fill leaves everything outside the strokes see-through. The scale maps the
    // 24-unit drawing onto ASize, for example a factor of 2 for 48.
    QImage image(ASize, ASize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ASize / 24.0, ASize / 24.0);
    Paint(painter, AKind);
    // The painter is ended before the image is converted, so the pixmap holds every stroke.
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon CsvEditIcon(TCsvEditIcon AKind)
{
    QIcon icon;
    // QIcon picks the pixmap that best fits the size asked for, so larger requests get the
    // 48-pixel drawing rather than a scaled-up 24.
    icon.addPixmap(Picture(AKind, 24));
    icon.addPixmap(Picture(AKind, 48));
    return icon;
}
