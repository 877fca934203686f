#pragma once
// The page renderer's paint routines, one per item kind. Each paints an item into its own box
// (0, 0, width, height) on whatever QPainter it is given, so the designer's view, the preview and
// the export draw the same picture. Placing the box on the page (position, rotation), visibility
// and the effects belong to the item controls (Obj.DocControls.h); nothing here keeps state.

#include "Obj.DocItem.h"
#include "ToolObj.nHtmlText.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>

class TDocTree;

class TDocPainter
{
public:
    // Solid colour, or a gradient laid over the painted shape's bounding box (linear from the start
    // to the stop point of the unit square, radial from the centre); no brush for kind None and for
    // the picture kinds, which layouts cannot fill.
    static QBrush MakeBrush(const TDocBrush& ABrush);
    // No pen for kind None or a thickness of 0 or less: a QPen of width 0 would still draw a
    // one-pixel line.
    static QPen MakePen(const TDocStrokeBrush& AStroke);

    // Where a shape's outline runs: the box shrunk by half the stroke, so that the whole stroke
    // lies inside the item's box.
    static QRectF ShapeRect(const QRectF& ABox, const TDocStrokeBrush& AStroke);
    // The outline of a rectangle whose corners in ACorners take AKind with the radii, clamped to
    // half the width and height; the other corners stay square.
    static QPainterPath RectanglePath(const QRectF& ARect, TCornerType AKind, TCorners ACorners,
                                      float ARadiusX, float ARadiusY);
    // The stroked part of that outline when only ASides are drawn: each side present, and the
    // corner between two sides that are both present.
    static QPainterPath RectangleSidesPath(const QRectF& ARect, TCornerType AKind, TCorners ACorners,
                                           float ARadiusX, float ARadiusY, TSides ASides);

    // Fill, then stroke, each at AOpacity.
    static void PaintRectangle(QPainter& ACanvas, const QRectF& ABox, const TDocBrush& AFill,
                               const TDocStrokeBrush& AStroke, TCornerType AKind, TCorners ACorners,
                               float ARadiusX, float ARadiusY, TSides ASides, float AOpacity);
    static void PaintEllipse(QPainter& ACanvas, const QRectF& ABox, const TDocBrush& AFill,
                             const TDocStrokeBrush& AStroke, float AOpacity);

    // A placeholder value made safe for the mark-up engine, which decodes entities before it reads
    // tags: "<" becomes "&amp;lt;" and ">" "&amp;gt;", which the entity pass turns into "&lt;" and
    // "&gt;", drawn as the characters themselves.
    static QString EscapeMarkup(const QString& AValue);
    // ReplacePlaceHolders of the document with every value escaped for the mark-up engine, so that
    // a participant's data never turns into tags; the template's own mark-up is kept.
    static QString ReplacePlaceholdersInMarkup(const TDocTree& ADocTree, const QString& AText);
    // Upper and Lower by the user's locale, Proper by the string helpers.
    static QString ChangeCase(const QString& AText, TDocTextCaseChange ACaseChange);

    // The item's mark-up text AText in its box: filled with the item's Fill, outlined with its
    // Stroke, in its font with the size taken as pixels at APageDpi, aligned and wrapped as the item
    // says, at AOpacity, drawn by ARenderer (the view's).
    static void PaintText(QPainter& ACanvas, const TDocItem& AItem, const QString& AText, float APageDpi,
                          float AOpacity, THtmlText& ARenderer = HtmlText());
    // The item's code carrying AContent, in the colour of its Fill on a transparent background:
    // a QR code in the largest square of the box, or a Code 128 symbol with its text fitted into
    // the box. False, after painting the marker, when the content cannot be carried: too long for
    // a QR code, or a character that Code 128 does not have (the symbol would read differently).
    static bool PaintCode(QPainter& ACanvas, const TDocItem& AItem, const QString& AContent, float AOpacity);
    // What a code shows when it cannot be encoded: a red frame with a cross.
    static void PaintCodeMarker(QPainter& ACanvas, const QRectF& ABox);

    // From an item's box to its parent: moved to ABounds' top-left corner and turned by
    // ARotationAngle degrees about the box's centre.
    static QTransform ItemTransform(const QRectF& ABounds, float ARotationAngle);
};
