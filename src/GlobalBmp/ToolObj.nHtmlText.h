#pragma once
// Text items of a layout: the mark-up engine lays the text out, every run becomes a vector path,
// the whole text is shrunk to fit the item's box when it is too large (never enlarged), placed
// by the item's alignments, and filled and stroked with the colours of its runs. Painting text
// as paths lets text items scale like the other shapes and lets the item's stroke outline the
// glyphs.

#include "ToolObj.HtmlBase.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <vector>

// One text run as drawn: its outline and the pen and brush that were in force for it.
struct TPathItem
{
    QPainterPath PathData;
    QPen Stroke{QColor::fromRgba(0xFFC0C0C0)};
    QBrush Fill{QColor::fromRgba(0xFFC0C0C0)};
};

// Keeps the runs of its last call, so one renderer serves one thread: a view that renders on
// another thread brings its own.
class THtmlText
{
public:
    // Paints AText into ARectDst. The canvas's font is the item's font (sizes in pixels of the
    // canvas's device), its brush the default text fill and its pen the outline of every glyph;
    // runs are filled and stroked at AOpacity. Word wrap breaks lines at the box's width, after
    // which the text is shrunk only when it is still too large. Backgrounds, bullets, rules and
    // images of the mark-up move and shrink with the text and are kept inside the box. A box
    // without width or height paints nothing.
    void FillHtmlText(QPainter& ACanvas, const QRectF& ARectDst, const QString& AText, bool AWordWrap,
                      float AOpacity, TTextAlign ATextAlignH, TTextAlign ATextAlignV);

    // The runs of the last call, in layout coordinates, until the next call.
    const std::vector<TPathItem>& PathList() const { return FPathList; }

private:
    // Keeps one run as a path with the canvas's pen and brush; the engine has placed the run in
    // ARect already, so only its vertical alignment in that line box is left to do.
    void FillTextToPath(QPainter& ACanvas, const QRectF& ARect, const QString& AText, TTextAlign AVTextAlign);

    std::vector<TPathItem> FPathList;
};

// The program-wide renderer; paint handlers call it on the user-interface thread, one call at a
// time.
THtmlText& HtmlText();
