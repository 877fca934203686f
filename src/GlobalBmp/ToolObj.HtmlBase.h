#pragma once
// The mark-up text engine: a text in a small HTML-like mark-up (bold, colours, sizes, lists,
// rules, images ...) broken into lines, measured, aligned and drawn into a rectangle of a
// canvas. Text runs go to a fill-text handler when one is assigned (the renderer turns them
// into paths), otherwise to the canvas's own text drawing; backgrounds, rules, bullets of the
// square and circle kinds, images and error marks go straight to the canvas.
//
// The canvas is a QPainter: its font is the starting font, its brush colour the starting text
// colour and its pen width the thickness of rules. Font sizes are pixels of the painter's
// device: fonts are resolved and measured against that device's logical DPI only, so a picture
// comes out the same on every screen and at every scale factor.

#include "ToolClass.nBmpTools.h"

#include <QFlags>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>

enum class TFillTextFlag : uint8_t { RightToLeft = 1 };
Q_DECLARE_FLAGS(TFillTextFlags, TFillTextFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFillTextFlags)

// Draws one text run, with the arguments of the canvas's own text drawing. The canvas's font and
// brush colour are the run's when the handler is called.
using THtmlFillTextProc =
    std::function<void(QPainter& ACanvas, const QRectF& ARect, const QString& AText, bool WordWrap,
                       float AOpacity, TFillTextFlags Flags, TTextAlign ATextAlign, TTextAlign AVTextAlign)>;

class THtmlBase
{
public:
    THtmlBase() = default;

    // The run handler; the caller assigns it before HtmlOutEx and clears it afterwards.
    THtmlFillTextProc FOnFillText;

    // Draws AText into ARectF. Lines are ALineGap pixels further apart than their text; links
    // take ALinkColor; AHorzRectAlign aligns the lines. AVertRectAlign is accepted for the
    // caller's sake: vertical placement is the renderer's business. A rectangle without width
    // or height draws nothing. The canvas's font, brush and pen are the same afterwards.
    void HtmlOutEx(QPainter& ACanvas, const QRectF& ARectF, const QString& AText, int ALineGap,
                   quint32 ALinkColor, bool AWordWrap, TTextAlign AHorzRectAlign, TTextAlign AVertRectAlign);

    // What the last HtmlOutEx drew on the canvas itself. DecorationBounds covers what belongs to
    // the text's own extent (run backgrounds, bullets, rules, images, error marks); the
    // paragraph and body backgrounds span the whole rectangle and are left out of it, but they
    // count for DrewDecorations.
    QRectF DecorationBounds() const { return FDecorationBounds; }
    bool DrewDecorations() const { return FDrewDecorations; }

    // Sizes in pixels of ADevice. QFont takes only whole pixel sizes, so a fractional size is
    // set as points at the device's logical DPI.
    static void SetFontPixelSize(QFont& AFont, double APixels, const QPaintDevice* ADevice);
    static double FontPixelSize(const QFont& AFont, const QPaintDevice* ADevice);

private:
    class TRender;

    // Colour names known to the mark-up, lower case. Nothing registers names, so every named
    // colour is opaque black; only "#RRGGBB" values give colours.
    QHash<QString, quint32> FColorLookup;
    QRectF FDecorationBounds;
    bool FDrewDecorations = false;
};
