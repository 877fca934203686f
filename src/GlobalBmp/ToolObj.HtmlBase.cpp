/*
 * Draws a small HTML-like markup onto a QPainter inside a rectangle. HtmlOutEx wraps the text in a
 * paragraph that carries the requested horizontal alignment and hands it to a TRender built for
 * that one call. TRender::Run breaks the text into lines, and each line goes through LayoutLine
 * twice with separate TPassState copies. The measuring pass consumes the source text, decides what
 * fits and records the line's width, height and sub- and superscript extents. The drawing pass
 * then paints runs, bullets, images and rules from just that line's source, at the aligned
 * position. HandleTag and HandleClosingTag dispatch tags on their first letters; each fill goes
 * through NoteDecoration, which leaves the owner a flag and the union of content rectangles to
 * read after the call.
 */
#include "ToolObj.HtmlBase.h"

#include "Sys.NumberFormat.h"
#include "ToolClass.nStr.h"
#include "ToolObj.HtmlEntities.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <optional>

namespace {

// Colours are 32-bit ARGB values with alpha in the top byte, as QColor::fromRgba reads them; 0xFF
// there makes each of these opaque.
constexpr quint32 Black = 0xFF000000;
constexpr quint32 ShadowColor = 0xFFA9A9A9;
constexpr quint32 HighlightBackground = 0xFF0000FF;
constexpr quint32 HighlightText = 0xFFFFFFFF;
constexpr quint32 ErrorMarkColor = 0xFFFF0000;
constexpr double ShadowOffset = 1.0;
// Horizontal pixels each list level adds; ListItemTag moves the bullet and the text by it.
constexpr double ListStep = 12.0;

// A plain case-insensitive substring test over the whole tag text, so a name also matches inside a
// longer attribute name or a value.
bool HasAttr(const QString& ATag, QLatin1String AName)
{
    return ATag.contains(AName, Qt::CaseInsensitive);
}

// An attribute's value is what the first two double quotes after its name enclose; a value
// without quotes is not read.
std::optional<QString> AttrValue(const QString& ATag, QLatin1String AName)
{
    // The name is found as a case-insensitive substring, so its first occurrence wins even inside
    // another word; FontTag searches " COLOR" for that reason. Example: for <P ALIGN="right"
    // INDENT="4"> and ALIGN this gives right.
    const int at = ATag.indexOf(AName, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    const int open = ATag.indexOf(QLatin1Char('"'), at + AName.size());
    if (open < 0) return std::nullopt;
    const int close = ATag.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) return std::nullopt;
    return ATag.mid(open + 1, close - open - 1);
}

// Missing, unquoted or unparsable values all give nullopt, so each caller picks its own default
// with value_or.
std::optional<int> IntAttr(const QString& ATag, QLatin1String AName)
{
    const std::optional<QString> value = AttrValue(ATag, AName);
    qint32 n = 0;
    if (value && TryParseInt32(*value, n)) return n;
    return std::nullopt;
}

// The four style flags that HI clears and /HI restores; family and size are not part of it.
struct TFontStyle
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

TFontStyle StyleOf(const QFont& AFont)
{
    return {AFont.bold(), AFont.italic(), AFont.underline(), AFont.strikeOut()};
}

void SetStyle(QFont& AFont, const TFontStyle& AStyle)
{
    AFont.setBold(AStyle.Bold);
    AFont.setItalic(AStyle.Italic);
    AFont.setUnderline(AStyle.Underline);
    AFont.setStrikeOut(AStyle.StrikeOut);
}

// What HI replaced, for /HI.
struct THighlightMemory
{
    quint32 TextColor = Black;
    std::optional<quint32> RunBackground;
    TFontStyle Style;
};

// Everything a pass carries from line to line. Measuring and drawing keep a copy each, so both
// see every tag once and in the same order; effects that only colour or decorate are applied in
// the drawing pass only.
struct TPassState
{
    QFont Font;
    std::optional<QFontMetricsF> Metrics; // of Font; dropped whenever a tag may have changed it
    quint32 TextColor = Black;
    // The colour that /A, /F and the other /B closings restore; A and FONT COLOR set it.
    quint32 SavedColor = Black;
    std::optional<quint32> RunBackground; // behind the next run only
    std::optional<quint32> Band;          // the paragraph's background
    // Set by HI and cleared by /HI; a second HI before /HI replaces the remembered style.
    std::optional<THighlightMemory> Highlight;
    bool Link = false;
    bool ErrorMark = false;
    bool Shadow = false;
    // While set, runs are neither measured, drawn nor copied into the drawing pass's line text;
    // tags are still read.
    bool Hidden = false;
    bool Sub = false;
    bool Sup = false;
    // Depth of UL nesting: it sets the bullet's indent and chooses between a dot and an o.
    int ListLevel = 0;
    TTextAlign Align = TTextAlign::Leading;
    int Indent = 0;
    // Set by OF and kept for the following lines until /O; measuring subtracts it from the free
    // width.
    double OfOffset = 0;
};

// One line in one pass.
struct TLine
{
    bool Draw = false;
    QRectF Rect;       // measuring: the free span; drawing: aligned and indented, full height
    double Bottom = 0; // Rect's bottom less the subscript drop
    // The pen position where the next run or image starts.
    double X = 0;
    // Width used so far; the measuring pass fills it and Run's alignment reads it.
    double W = 0;
    double H = 0;
    // How far subscripts reach below the text (a quarter of their font height); U is the same for
    // superscripts above it.
    double D = 0;
    double U = 0;
    double ImageAdjust = 0; // how far an image raises the runs' bottom
    double Trailing = 0;    // width of the last run's final space, not counted in W
    // List items placed on this line; a second LI is left for the next line.
    int Items = 0;
    // Set by a tag that ends the line, such as BR, UL, HR or /P.
    bool Ends = false;
};

// Consumed: the tag is removed and the line goes on; EndsLine: it is removed and the line stops;
// Stays: it is left in the text and the line stops, so it opens the next line.
enum class TTagResult : uint8_t { Consumed, EndsLine, Stays };

// Saves the painter's state on construction and restores it on destruction, so pens, brushes and
// fonts set for one drawing step do not carry into the next.
class TPainterStateGuard
{
public:
    explicit TPainterStateGuard(QPainter& APainter) : FPainter(APainter) { FPainter.save(); }
    ~TPainterStateGuard() { FPainter.restore(); }
    TPainterStateGuard(const TPainterStateGuard&) = delete;
    TPainterStateGuard& operator=(const TPainterStateGuard&) = delete;

private:
    QPainter& FPainter;
};

} // namespace

// The state of one HtmlOutEx call.
class THtmlBase::TRender
{
public:
    TRender(THtmlBase& AOwner, QPainter& ACanvas, const QRectF& ARect, int ALineGap, quint32 ALinkColor,
            bool AWordWrap);
    void Run(QString AText);

private:
    const QFontMetricsF& Metrics(TPassState& S);
    int RunLength(const QString& AText) const;
    void LayoutLine(TPassState& S, QString& AText, TLine& L, QString* ALineText);
    TTagResult HandleTag(TPassState& S, const QString& AText, TLine& L);
    TTagResult HandleClosingTag(TPassState& S, QChar ALetter, QChar ANext, TLine& L);
    void FontTag(TPassState& S, const QString& ATag, const TLine& L);
    void ParagraphTag(TPassState& S, const QString& ATag, const TLine& L);
    void HighlightTag(TPassState& S, const TLine& L);
    TTagResult ListItemTag(TPassState& S, const QString& ATag, TLine& L);
    TTagResult ImageTag(TPassState& S, const QString& ATag, TLine& L);
    void BodyTag(const QString& ATag);
    void RuleTag(const QString& ATag, const TLine& L);

    void DrawRun(TPassState& S, const QString& ARun, double AWidth, const TLine& L);
    void FillRun(const QRectF& ARect, const QString& AText, bool AWordWrap, quint32 AColor);
    void DrawErrorMark(double ALeft, double ARight, double ABottom);
    void FillArea(const QRectF& ARect, quint32 AColor, bool AContent);
    void NoteDecoration(const QRectF& ARect, bool AContent);
    quint32 ParseColor(const QString& AValue) const;
    QImage LoadSource(const std::optional<QString>& ASource) const;

    THtmlBase& FOwner;
    QPainter& FCanvas;
    const QPaintDevice* FDevice;
    const QRectF FRect;
    const double FLineGap;
    const quint32 FLinkColor;
    const bool FWordWrap;
    QFont FBaseFont;
    quint32 FBaseColor;
    double FStrokeThickness;
    // Images floating at the left or right keep the following lines off their side until the
    // lines pass the image's bottom.
    double FFloatLeft = 0;
    double FFloatRight = 0;
    double FFloatBottom = 0;
    // The free span of the line being drawn, before alignment: what a rule spans.
    double FSpanLeft = 0;
    double FSpanRight = 0;
};

// Takes the base font, the text colour (the brush's) and the rule width (the pen's) from the
// canvas as it is at the call; the font is bound to the painter's device so its sizes resolve at
// that resolution.
THtmlBase::TRender::TRender(THtmlBase& AOwner, QPainter& ACanvas, const QRectF& ARect, int ALineGap,
                            quint32 ALinkColor, bool AWordWrap)
    : FOwner(AOwner), FCanvas(ACanvas), FDevice(ACanvas.device()), FRect(ARect), FLineGap(ALineGap),
      FLinkColor(ALinkColor), FWordWrap(AWordWrap), FBaseFont(ACanvas.font(), ACanvas.device()),
      FBaseColor(ACanvas.brush().color().rgba()), FStrokeThickness(ACanvas.pen().widthF())
{
    // Hinting would snap advances to the device's pixel grid differently on a scaled screen;
    // without it the measures are those of the outlines the renderer draws.
    FBaseFont.setHintingPreference(QFont::PreferNoHinting);
}

// Built on first use for the current font and kept until LayoutLine drops it after a tag, so a
// font that a tag changed is always measured afresh.
const QFontMetricsF& THtmlBase::TRender::Metrics(TPassState& S)
{
    if (!S.Metrics) S.Metrics.emplace(S.Font, FDevice);
    return *S.Metrics;
}

// Lays out and draws the text line by line from the rectangle's top, until the text is used up or
// the next line would pass the bottom.
void THtmlBase::TRender::Run(QString AText)
{
    AText = DecodeHtmlEntities(AText);
    // The first "<#" loses its '<', and the first '>' after it goes as well, so that span shows as
    // text instead of being read as a tag; close - 1 because removing '<' shifted it. Example:
    // "a<#5>b" becomes "a#5b".
    const int hash = AText.indexOf(QLatin1String("<#"));
    if (hash >= 0) {
        const int close = AText.indexOf(QLatin1Char('>'), hash);
        AText.remove(hash, 1);
        if (close >= 0) AText.remove(close - 1, 1);
    }
    // Every common line end breaks the line, so text typed on any system keeps its lines.
    AText.replace(QLatin1String("\r\n"), QLatin1String("<BR>"));
    AText.replace(QLatin1Char('\r'), QLatin1String("<BR>"));
    AText.replace(QLatin1Char('\n'), QLatin1String("<BR>"));

    // Both passes start alike and each reads every tag of a line itself, so they stay in step line
    // by line.
    TPassState start;
    start.Font = FBaseFont;
    start.TextColor = FBaseColor;
    start.SavedColor = FBaseColor;
    TPassState measuring = start;
    TPassState drawing = start;
    double posLeft = FRect.left();
    double posRight = FRect.right();
    double top = FRect.top();
    while (!AText.isEmpty()) {
        // The current font's height is the least height a line gets, and the room the loop's end
        // test asks for.
        const double minHeight = Metrics(measuring).height();
        AText = nStr::Trim(AText);
        if (AText.isEmpty()) break;

        TLine measured;
        measured.Rect = QRectF(QPointF(posLeft, top), QPointF(posRight, top + minHeight));
        measured.Bottom = measured.Rect.bottom();
        measured.X = posLeft;
        measured.H = minHeight;
        QString lineText;
        const int remaining = AText.size();
        // Consumes from AText what fits on this line and copies the consumed source, runs and tags
        // but no hidden runs, into lineText for the drawing pass.
        LayoutLine(measuring, AText, measured, &lineText);
        if (AText.size() == remaining) break; // nothing fits at all: the same line would come again forever
        measured.H += FLineGap;

        // Alignment uses the measuring state, which already includes any P read on this line.
        // Example: a 300-wide span with W 100 starts 100 further right when centred; Trailing
        // moves the left edge to right - W unless W fills the line.
        QRectF line(QPointF(posLeft, top), QPointF(posRight, top + measured.H + measured.D + measured.U));
        if (measuring.Align == TTextAlign::Trailing) {
            if (line.right() - measured.W > line.left()) line.setLeft(line.right() - measured.W);
        } else if (measuring.Align == TTextAlign::Center) {
            const double spare = line.width() - measured.W;
            if (spare > 0) line.setLeft(line.left() + spare / 2);
        }
        // The indent shifts the aligned line and the free span alike, so a rule follows the indent
        // too.
        line.translate(measuring.Indent, 0);
        FSpanLeft = posLeft + measuring.Indent;
        FSpanRight = posRight + measuring.Indent;

        TLine drawn;
        drawn.Draw = true;
        drawn.Rect = line;
        // Bottom leaves room for subscripts below the text, which DrawRun lowers the run's bottom
        // into.
        drawn.Bottom = line.bottom() - measured.D;
        // The OF offset of earlier lines still applies to this one.
        drawn.X = line.left() + drawing.OfOffset;
        drawn.H = measured.H;
        drawn.D = measured.D;
        drawn.U = measured.U;
        // The drawing pass may still change H, as a floating image does, and so how far top moves.
        LayoutLine(drawing, lineText, drawn, nullptr);

        // A floating image narrows the next lines; once a line has started below the image's
        // bottom, the left margin comes back.
        posLeft = FRect.left() + FFloatLeft;
        posRight = FRect.right() - FFloatRight;
        if (top > FFloatBottom) {
            FFloatLeft = 0;
            FFloatRight = 0;
            posLeft = FRect.left();
        }
        top += drawn.H + measured.D + measured.U;
        // Stops when one more line of the least height would pass the bottom by more than one
        // pixel, which allows for rounding.
        if (top + minHeight > FRect.bottom() + 1) break;
    }
}

// Length of the next run: up to the next tag, or with word wrap up to and including the first
// space. Example: for "ab cd<B>" it is 3 with word wrap and 5 without.
int THtmlBase::TRender::RunLength(const QString& AText) const
{
    const int tag = AText.indexOf(QLatin1Char('<'));
    int end = tag < 0 ? AText.size() : tag;
    if (FWordWrap) {
        const int space = AText.indexOf(QLatin1Char(' '));
        if (space >= 0 && space < end) end = space + 1;
    }
    return end;
}

// Fills one line in either pass. Measuring (L.Draw false) decides what fits and stops before a
// word that does not, leaving it in AText; drawing paints each run at L.X. Runs and tags alternate
// until the text is used up, a tag ends the line, or a run or item must wait.
void THtmlBase::TRender::LayoutLine(TPassState& S, QString& AText, TLine& L, QString* ALineText)
{
    // A paragraph band from an earlier line is painted first, across the whole rectangle, so the
    // runs land on top of it.
    if (L.Draw && S.Band)
        FillArea(QRectF(QPointF(FRect.left(), L.Rect.top()), QPointF(FRect.right(), L.Rect.top() + L.H)),
                 *S.Band, false);
    while (!AText.isEmpty() && !L.Ends) {
        const int length = RunLength(AText);
        if (length > 0) {
            const QString source = AText.left(length);
            QString run = source;
            // These three entities are replaced only in the run that is shown; lineText keeps the
            // source, and the drawing pass replaces them again.
            if (run.contains(QLatin1Char('&'))) {
                run.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
                run.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
                run.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
            }
            if (!S.Hidden) {
                const QFontMetricsF& metrics = Metrics(S);
                const double width = metrics.horizontalAdvance(run);
                if (!L.Draw) {
                    const double available = L.Rect.width() - S.OfOffset;
                    // A run fits when it leaves room on the line; a run wider than the whole free
                    // width is taken anyway, so one long word still makes progress. Without word
                    // wrap every run is taken.
                    const bool fits = available > L.W + width || width >= available;
                    if (FWordWrap && !fits) break;
                    L.W += width;
                }
                // Only a run that stays on the line may make it taller.
                const double height = metrics.height();
                if (S.Sub) L.D = std::max(L.D, height / 4);
                if (S.Sup) L.U = std::max(L.U, height / 4);
                L.H = std::max(L.H, height);
                if (L.Draw) DrawRun(S, run, width, L);
                L.X += width;
                if (ALineText) ALineText->append(source);
                // A trailing space is remembered so it can come off W at the end, which keeps
                // right-aligned and centred lines flush; a run that had an entity replaced does
                // not count.
                L.Trailing = (run.size() == source.size() && run.endsWith(QLatin1Char(' ')))
                                 ? metrics.horizontalAdvance(QLatin1Char(' '))
                                 : 0.0;
            }
            AText.remove(0, length);
        }
        if (AText.startsWith(QLatin1Char('<'))) {
            // A lone "<" or "<x" at the end cannot be read, since HandleTag reads two characters
            // after '<'; the rest of the text is dropped.
            if (AText.size() <= 2) {
                AText.clear();
                break;
            }
            const TTagResult result = HandleTag(S, AText, L);
            // Any tag may have changed the font, so the metrics are rebuilt on their next use.
            S.Metrics.reset();
            // Nothing of the tag is consumed or copied, so it opens the next measured line and
            // reaches that line's drawing pass from there.
            if (result == TTagResult::Stays) break;
            L.Ends = result == TTagResult::EndsLine;
            const int close = AText.indexOf(QLatin1Char('>'));
            // A tag without '>' takes the rest of the text with it.
            if (close < 0) {
                AText.clear();
            } else {
                if (ALineText) ALineText->append(AText.left(close + 1));
                AText.remove(0, close + 1);
            }
        }
    }
    // Only alignment sees this; the pen position already moved past the space.
    L.W -= L.Trailing;
}

// Dispatches a tag on its first one or two letters, uppercased; AText starts with '<' and has at
// least three characters. Tags sharing those letters share a branch: <BOLD> counts as BO (body),
// and <UX> starts a list.
TTagResult THtmlBase::TRender::HandleTag(TPassState& S, const QString& AText, TLine& L)
{
    const int close = AText.indexOf(QLatin1Char('>'));
    const bool closed = close >= 0;
    const QString tag = closed ? AText.left(close + 1) : AText;
    const QChar first = AText[1].toUpper();
    const QChar second = AText[2].toUpper();
    if (first == QLatin1Char('/'))
        return HandleClosingTag(S, second, AText.size() > 3 ? AText[3].toUpper() : QChar(), L);

    switch (first.unicode()) {
    case 'B':
        if (second == QLatin1Char('>'))
            S.Font.setBold(true);
        else if (second == QLatin1Char('R'))
            return TTagResult::EndsLine;
        else if (second == QLatin1Char('L'))
            S.TextColor = FBaseColor;
        else if (second == QLatin1Char('O') && L.Draw)
            BodyTag(tag);
        break;
    case 'I':
        if (second == QLatin1Char('>'))
            S.Font.setItalic(true);
        else if (second == QLatin1Char('M'))
            return ImageTag(S, tag, L);
        else if (second == QLatin1Char('N')) {
            // IN moves the pen to X pixels from the rectangle's left, forward only; W takes the
            // same value, so alignment treats the line as that wide.
            const std::optional<int> x = IntAttr(tag, QLatin1String("X"));
            if (x && *x > L.W) {
                L.W = *x;
                L.X = FRect.left() + *x;
            }
        }
        break;
    case 'U':
        if (second == QLatin1Char('>'))
            S.Font.setUnderline(true);
        else {
            // Any U tag other than <U> starts a nested list and a new line.
            ++S.ListLevel;
            return TTagResult::EndsLine;
        }
        break;
    case 'S':
        if (second == QLatin1Char('>'))
            S.Font.setStrikeOut(true);
        else if (tag.compare(QLatin1String("<SUB>"), Qt::CaseInsensitive) == 0)
            S.Sub = true;
        else if (tag.compare(QLatin1String("<SUP>"), Qt::CaseInsensitive) == 0)
            S.Sup = true;
        else if (second == QLatin1Char('H'))
            S.Shadow = true;
        break;
    case 'E':
        // The error mark only draws, so the measuring pass ignores it.
        if (L.Draw) S.ErrorMark = true;
        break;
    case 'Z':
        S.Hidden = true;
        break;
    case 'F':
        if (closed) FontTag(S, tag, L);
        break;
    case 'A':
        S.Link = true;
        // Both passes save and swap the colour; the underline is set only when drawing, as it
        // changes no width.
        S.SavedColor = S.TextColor;
        S.TextColor = FLinkColor;
        if (L.Draw) S.Font.setUnderline(true);
        break;
    case 'H':
        if (second == QLatin1Char('I'))
            HighlightTag(S, L);
        else if (second == QLatin1Char('R')) {
            if (L.Draw) RuleTag(tag, L);
            return TTagResult::EndsLine;
        }
        break;
    case 'P':
        if (closed) ParagraphTag(S, tag, L);
        break;
    case 'L':
        return ListItemTag(S, tag, L);
    case 'O':
        if (second == QLatin1Char('F')) {
            // The offset counts from the line's own left, like that of the lines after it.
            const int x = IntAttr(tag, QLatin1String("X")).value_or(0);
            // W becomes the offset, so what went before on this line no longer counts in its
            // width.
            S.OfOffset = x;
            L.X = L.Rect.left() + x;
            L.W = x;
        }
        break;
    default: // R (read and ignored) and every unknown tag are consumed
        break;
    }
    return TTagResult::Consumed;
}

// ALetter and ANext are the two characters after "</", uppercased; ANext is null when the tag is
// only "</x".
TTagResult THtmlBase::TRender::HandleClosingTag(TPassState& S, QChar ALetter, QChar ANext, TLine& L)
{
    switch (ALetter.unicode()) {
    case 'B':
        if (ANext == QLatin1Char('>'))
            S.Font.setBold(false);
        else // /BLINK, /BODY
            S.TextColor = S.SavedColor;
        break;
    case 'I':
        S.Font.setItalic(false);
        break;
    case 'U':
        // </U>, and any /U closing at list level 0, ends the underline; otherwise the tag closes
        // one list level.
        if (ANext == QLatin1Char('>') || S.ListLevel == 0)
            S.Font.setUnderline(false);
        else
            --S.ListLevel;
        break;
    case 'S':
        // /SUB and /SUP both end sub- and superscript, /SH ends the shadow, and any other /S ends
        // strike-out.
        if (ANext == QLatin1Char('U')) {
            S.Sub = false;
            S.Sup = false;
        } else if (ANext == QLatin1Char('H'))
            S.Shadow = false;
        else
            S.Font.setStrikeOut(false);
        break;
    case 'E':
        if (L.Draw) S.ErrorMark = false;
        break;
    case 'Z':
        S.Hidden = false;
        break;
    case 'F':
        // Family and size go back to the base font's, in the unit the base font was given in; bold
        // and the other styles stay.
        S.Font.setFamilies(FBaseFont.families());
        if (FBaseFont.pixelSize() > 0)
            S.Font.setPixelSize(FBaseFont.pixelSize());
        else
            S.Font.setPointSizeF(FBaseFont.pointSizeF());
        // Only the drawing pass restores the colour here.
        if (L.Draw) S.TextColor = S.SavedColor;
        break;
    case 'A':
        if (L.Draw) S.Font.setUnderline(false);
        S.TextColor = S.SavedColor;
        S.Link = false;
        break;
    case 'H':
        // The style comes back in both passes, so that what follows is measured as drawn.
        if (S.Highlight) {
            if (L.Draw) {
                S.TextColor = S.Highlight->TextColor;
                S.RunBackground = S.Highlight->RunBackground;
            }
            SetStyle(S.Font, S.Highlight->Style);
            S.Highlight.reset();
        }
        break;
    case 'P':
        // /P ends the paragraph's band and the line, but its alignment and indent stay until the
        // next P.
        if (L.Draw) S.Band.reset();
        return TTagResult::EndsLine;
    case 'L':
        return TTagResult::EndsLine;
    case 'O':
        // The OF offset ends for the following lines; this line's W and X stay as they are.
        S.OfOffset = 0;
        break;
    default:
        break;
    }
    return TTagResult::Consumed;
}

// Applies FONT attributes: FACE, COLOR, BGCOLOR (for the next run only) and SIZE.
void THtmlBase::TRender::FontTag(TPassState& S, const QString& ATag, const TLine& L)
{
    if (const std::optional<QString> face = AttrValue(ATag, QLatin1String("FACE"))) S.Font.setFamily(*face);
    // With the blank, BGCOLOR does not count as COLOR.
    if (const std::optional<QString> color = AttrValue(ATag, QLatin1String(" COLOR"))) {
        // The colour to come back to is the canvas brush's, which FillRun sets to each drawn run's
        // colour; a zero value becomes opaque black.
        const quint32 current = FCanvas.brush().color().rgba();
        S.SavedColor = current != 0 ? current : Black;
        S.TextColor = ParseColor(*color);
    }
    if (L.Draw)
        if (const std::optional<QString> background = AttrValue(ATag, QLatin1String("BGCOLOR")))
            S.RunBackground = ParseColor(*background);
    if (const std::optional<int> size = IntAttr(ATag, QLatin1String("SIZE"))) {
        // SIZE 1 to 5 maps to 8, 10, 12, 14 or 16 pixels; other values are pixel sizes as given,
        // and zero or less is ignored.
        const int pixels = (*size >= 1 && *size <= 5) ? 6 + 2 * *size : *size;
        if (pixels > 0) SetFontPixelSize(S.Font, pixels, FDevice);
    }
}

// Each P resets the alignment to leading and the indent to 0 unless they are given.
void THtmlBase::TRender::ParagraphTag(TPassState& S, const QString& ATag, const TLine& L)
{
    const QString align = AttrValue(ATag, QLatin1String("ALIGN")).value_or(QString()).toUpper();
    S.Align = TTextAlign::Leading;
    // The value is searched for words, and the later test wins: "LEFT CENTER" gives Center.
    if (align.contains(QLatin1String("RIGHT"))) S.Align = TTextAlign::Trailing;
    if (align.contains(QLatin1String("LEFT"))) S.Align = TTextAlign::Leading;
    if (align.contains(QLatin1String("CENTER"))) S.Align = TTextAlign::Center;
    S.Indent = IntAttr(ATag, QLatin1String("INDENT")).value_or(0);
    // Alignment and indent must match in both passes; the band only paints.
    if (!L.Draw) return;
    if (const std::optional<QString> background = AttrValue(ATag, QLatin1String("BGCOLOR"))) {
        S.Band = ParseColor(*background);
        // Fills from this line's top to its text bottom now; LayoutLine fills the paragraph's
        // following lines with the same band. With BGCOLORTO, this line is not filled here.
        if (!HasAttr(ATag, QLatin1String("BGCOLORTO")))
            FillArea(QRectF(QPointF(FRect.left(), L.Rect.top()), QPointF(FRect.right(), L.Bottom)), *S.Band,
                     false);
    }
}

// Remembers colour, run background and style for /HI, then draws white on blue in the drawing
// pass.
void THtmlBase::TRender::HighlightTag(TPassState& S, const TLine& L)
{
    THighlightMemory memory;
    memory.TextColor = S.TextColor;
    memory.RunBackground = S.RunBackground;
    memory.Style = StyleOf(S.Font);
    S.Highlight = memory;
    if (L.Draw) {
        S.TextColor = HighlightText;
        S.RunBackground = HighlightBackground;
    }
    // The plain style is set in both passes so the measured widths match what is drawn.
    SetStyle(S.Font, TFontStyle());
}

// Places one bullet and indents the line by its list level. Example: at level 2 the bullet is
// drawn at X + 12 and the text starts at X + 24, while W grows by 24.
TTagResult THtmlBase::TRender::ListItemTag(TPassState& S, const QString& ATag, TLine& L)
{
    // A second LI on the same line waits for the next line.
    if (L.Items > 0) return TTagResult::Stays;
    ++L.Items;
    L.X += ListStep * S.ListLevel - ListStep;
    L.W += ListStep * S.ListLevel;
    if (L.Draw && !S.Hidden) {
        const std::optional<QString> color = AttrValue(ATag, QLatin1String("COLOR"));
        const quint32 bulletColor = color ? ParseColor(*color) : S.TextColor;
        const QString type = AttrValue(ATag, QLatin1String("TYPE")).value_or(QString()).toUpper();
        // An 8-pixel box two pixels below the line's top holds the square and circle bullets.
        const QRectF box(L.X, L.Rect.top() + 2, 8, 8);
        if (type == QLatin1String("SQUARE")) {
            FillArea(box, bulletColor, true);
        } else if (type == QLatin1String("CIRCLE")) {
            const TPainterStateGuard guard(FCanvas);
            FCanvas.setPen(Qt::NoPen);
            FCanvas.setBrush(QColor::fromRgba(bulletColor));
            FCanvas.drawEllipse(box);
            NoteDecoration(box, true);
        } else {
            FCanvas.setFont(S.Font);
            // Odd levels get a bullet dot, even ones the letter o.
            const QString bullet = (S.ListLevel % 2 != 0) ? QStringLiteral("\u2022") : QStringLiteral("o");
            FillRun(QRectF(QPointF(L.X, L.Rect.top()), QPointF(L.Rect.right(), L.Bottom)), bullet, FWordWrap,
                    bulletColor);
        }
    }
    L.X += ListStep;
    return TTagResult::Consumed;
}

// Draws an IMG and lets it size the line, align the text beside it, or float.
TTagResult THtmlBase::TRender::ImageTag(TPassState& S, const QString& ATag, TLine& L)
{
    const QImage image = LoadSource(AttrValue(ATag, QLatin1String("SRC")));
    if (image.isNull()) return TTagResult::Consumed;
    const int givenWidth = IntAttr(ATag, QLatin1String("WIDTH")).value_or(0);
    const int givenHeight = IntAttr(ATag, QLatin1String("HEIGHT")).value_or(0);
    double width = image.width();
    double height = image.height();
    // With one dimension given, the other keeps the image's aspect ratio. Example: a 200 × 100
    // image with WIDTH="50" becomes 50 × 25.
    if (givenWidth > 0 && givenHeight > 0) {
        width = givenWidth;
        height = givenHeight;
    } else if (givenWidth > 0) {
        width = givenWidth;
        height = RoundHalfEven(double(givenWidth) / image.width() * image.height());
    } else if (givenHeight > 0) {
        height = givenHeight;
        width = RoundHalfEven(double(givenHeight) / image.height() * image.width());
    }
    const double lineWidth = L.Rect.width();
    // When measuring, an image that does not fit waits for the next line, unless it is wider than
    // the whole line, in which case it is taken.
    if (!L.Draw && L.W + width > lineWidth && width < lineWidth) return TTagResult::Stays;
    if (L.Draw) {
        const QRectF target(L.X, L.Rect.top(), width, height);
        FCanvas.drawImage(target, image);
        NoteDecoration(target, true);
    }
    L.W += width;
    L.X += width;
    L.H = std::max(L.H, height);

    const double textHeight = Metrics(S).height();
    // The drawing pass's line height includes the line gap; keep it when an image gives way.
    const double plainHeight = textHeight + (L.Draw ? FLineGap : 0.0);
    const QString upper = ATag.toUpper();
    // ALIGN with "TOP raises the runs' bottom by the image's extra height so the text sits at its
    // top; "MIDDLE raises it by half. Example: an image 40 high and text 16 high raise it by 24 or
    // 12.
    if (upper.contains(QLatin1String("ALIGN")) && upper.contains(QLatin1String("\"TOP")))
        L.ImageAdjust = L.H - textHeight;
    else if (upper.contains(QLatin1String("\"MIDDLE")))
        L.ImageAdjust = (L.H - textHeight) / 2;
    else
        L.ImageAdjust = 0;
    // WRAP keeps the line at text height, so the image reaches over the lines below.
    if (HasAttr(ATag, QLatin1String("WRAP"))) {
        L.H = plainHeight;
        L.ImageAdjust = 0;
    }
    const QString side = AttrValue(ATag, QLatin1String("FLOAT")).value_or(QString()).toUpper();
    const bool left = side == QLatin1String("LEFT");
    // A floating image sets the margin for the following lines and the height down to which they
    // keep it; the drawing pass gives the line back its plain height, so the next line starts
    // beside the image.
    if (left || side == QLatin1String("RIGHT")) {
        L.ImageAdjust = L.H - textHeight;
        (left ? FFloatLeft : FFloatRight) = width;
        FFloatBottom = L.Rect.top() + height;
        if (L.Draw)
            L.H = plainHeight;
        else if (!left)
            L.W = FRect.right(); // the rest of the line goes below
    }
    return TTagResult::Consumed;
}

// BODY: a BACKGROUND image tiles the whole rectangle from its top-left corner; BGCOLOR fills the
// rectangle only with BGTOPLEFT and without BGCOLORTO.
void THtmlBase::TRender::BodyTag(const QString& ATag)
{
    const QImage background = LoadSource(AttrValue(ATag, QLatin1String("BACKGROUND")));
    if (!background.isNull()) {
        QBrush tiles(background);
        tiles.setTransform(QTransform::fromTranslate(FRect.left(), FRect.top()));
        FCanvas.fillRect(FRect, tiles);
        // These fills count as drawn decorations but do not widen the content bounds.
        NoteDecoration(FRect, false);
    }
    if (!HasAttr(ATag, QLatin1String("BGTOPLEFT")) || HasAttr(ATag, QLatin1String("BGCOLORTO"))) return;
    if (const std::optional<QString> color = AttrValue(ATag, QLatin1String("BGCOLOR")))
        FillArea(QRectF(QPointF(FRect.left() - 2, FRect.top()), FRect.bottomRight()), ParseColor(*color),
                 false);
}

// Draws an HR one pixel below the line's text bottom, in the canvas pen's width, with flat caps so
// it ends at the span's edges.
void THtmlBase::TRender::RuleTag(const QString& ATag, const TLine& L)
{
    const std::optional<QString> color = AttrValue(ATag, QLatin1String("COLOR"));
    const double y = L.Bottom + 1;
    {
        const TPainterStateGuard guard(FCanvas);
        FCanvas.setPen(QPen(QColor::fromRgba(color ? ParseColor(*color) : Black), FStrokeThickness,
                            Qt::SolidLine, Qt::FlatCap));
        // A rule spans the line's free width, whatever the paragraph's alignment.
        FCanvas.drawLine(QPointF(FSpanLeft, y), QPointF(FSpanRight, y));
    }
    // The recorded bounds are at least one pixel high, even for a hairline pen.
    const double thickness = std::max(FStrokeThickness, 1.0);
    NoteDecoration(QRectF(FSpanLeft, y - thickness / 2, FSpanRight - FSpanLeft, thickness), true);
}

// Paints one run in a rectangle from the pen position to the line's right edge; the text is
// centred vertically in it, so moving its bottom moves the text by half as much.
void THtmlBase::TRender::DrawRun(TPassState& S, const QString& ARun, double AWidth, const TLine& L)
{
    QRectF rect(QPointF(L.X, L.Rect.top()), QPointF(L.Rect.right(), L.Bottom));
    if (S.Sup) rect.setBottom(rect.bottom() - L.U);
    if (S.Sub) rect.setBottom(rect.bottom() + L.D);
    rect.setBottom(rect.bottom() - L.ImageAdjust);
    // A FONT BGCOLOR or HI background covers only the first run drawn after it.
    if (S.RunBackground) {
        FillArea(QRectF(L.X, L.Rect.top(), AWidth, Metrics(S).height()), *S.RunBackground, true);
        S.RunBackground.reset();
    }
    FCanvas.setFont(S.Font);
    // The shadow goes first, one pixel right and down, so the text covers it.
    if (S.Shadow) FillRun(rect.translated(ShadowOffset, ShadowOffset), ARun, true, ShadowColor);
    FillRun(rect, ARun, FWordWrap, S.TextColor);
    if (S.ErrorMark) DrawErrorMark(L.X, L.X + AWidth, L.Bottom);
}

// Sets the brush colour and leaves it set on the canvas until HtmlOutEx restores it; FontTag reads
// it back.
void THtmlBase::TRender::FillRun(const QRectF& ARect, const QString& AText, bool AWordWrap, quint32 AColor)
{
    // Only the colour changes: a gradient or an empty brush stays what it is, as on the caller's canvas.
    QBrush brush = FCanvas.brush();
    brush.setColor(QColor::fromRgba(AColor));
    FCanvas.setBrush(brush);
    // When the owner has set a text callback, it draws all text instead of QPainter::drawText,
    // left-aligned and vertically centred.
    if (FOwner.FOnFillText) {
        FOwner.FOnFillText(FCanvas, ARect, AText, AWordWrap, 1.0f, TFillTextFlags(), TTextAlign::Leading,
                           TTextAlign::Center);
        return;
    }
    const TPainterStateGuard guard(FCanvas);
    FCanvas.setPen(QColor::fromRgba(AColor));
    FCanvas.drawText(ARect, Qt::AlignLeft | Qt::AlignVCenter | (AWordWrap ? Qt::TextWordWrap : 0), AText);
}

// A red zigzag under the run in 2-pixel steps between ABottom - 1 and ABottom + 1; its last step
// may pass ARight.
void THtmlBase::TRender::DrawErrorMark(double ALeft, double ARight, double ABottom)
{
    const qint64 start = RoundToInt64(ALeft);
    // For any even start, the phase puts x values divisible by 4 on the low point, so the marks of
    // neighbouring runs join. Example: a start of 6 begins high at ABottom - 1 and is low at 8.
    double phase = (start % 4 == 0) ? 2 : 0;
    QPolygonF zigzag;
    double x = double(start);
    zigzag << QPointF(x, ABottom + phase - 1);
    while (ARight > x) {
        phase = 2 - phase;
        x += 2;
        zigzag << QPointF(x, ABottom + phase - 1);
    }
    {
        const TPainterStateGuard guard(FCanvas);
        FCanvas.setPen(QPen(QColor::fromRgba(ErrorMarkColor), 1));
        FCanvas.drawPolyline(zigzag);
    }
    NoteDecoration(zigzag.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5), true);
}

void THtmlBase::TRender::FillArea(const QRectF& ARect, quint32 AColor, bool AContent)
{
    FCanvas.fillRect(ARect, QColor::fromRgba(AColor));
    NoteDecoration(ARect, AContent);
}

// Every decoration sets the owner's flag; only content ones (run backgrounds, bullets, images,
// rules, error marks) widen the bounds, which HtmlOutEx cleared at the start.
void THtmlBase::TRender::NoteDecoration(const QRectF& ARect, bool AContent)
{
    FOwner.FDrewDecorations = true;
    if (AContent) FOwner.FDecorationBounds |= ARect.normalized();
}

// A name is looked up in lowercase in the owner's table; "#RRGGBB" reads the first six hex digits
// and ignores the rest. Example: "#1A2B3C" gives 0xFF1A2B3C. Unknown names, short values and
// non-hex digits give opaque black.
quint32 THtmlBase::TRender::ParseColor(const QString& AValue) const
{
    if (!AValue.startsWith(QLatin1Char('#'))) return FOwner.FColorLookup.value(AValue.toLower(), Black);
    if (AValue.size() < 7) return Black;
    quint32 rgb = 0;
    for (int i = 1; i <= 6; ++i) {
        const char16_t c = AValue[i].unicode();
        int value = 0;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return Black; // not a colour: like an unknown name
        rgb = rgb * 16 + quint32(value);
    }
    return Black | rgb;
}

QImage THtmlBase::TRender::LoadSource(const std::optional<QString>& ASource) const
{
    if (!ASource) return QImage();
    QString source = *ASource;
    if (source.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) source.remove(0, 4);
    if (!source.contains(QLatin1String("FILE://"), Qt::CaseInsensitive)) return QImage();
    const QString fileName = source.mid(7);
    QImage image;
    if (QFileInfo(fileName).isFile()) image.load(fileName);
    return image;
}

// Draws AText in ARectF and records the decorations drawn; the vertical alignment is not used.
void THtmlBase::HtmlOutEx(QPainter& ACanvas, const QRectF& ARectF, const QString& AText, int ALineGap,
                          quint32 ALinkColor, bool AWordWrap, TTextAlign AHorzRectAlign,
                          TTextAlign AVertRectAlign)
{
    Q_UNUSED(AVertRectAlign)
    FDecorationBounds = QRectF();
    FDrewDecorations = false;
    // An empty, inverted or NaN rectangle, or an inactive painter, draws nothing, after the
    // decoration record has been cleared.
    if (!(ARectF.width() > 0 && ARectF.height() > 0) || !ACanvas.isActive()) return;
    QString text = nStr::Trim(AText);
    // The requested alignment becomes a surrounding paragraph, which a P in the text can still
    // override.
    switch (AHorzRectAlign) {
    case TTextAlign::Center:
        text = QLatin1String("<P align=\"center\">") + text + QLatin1String("</P>");
        break;
    case TTextAlign::Leading:
        text = QLatin1String("<P align=\"left\">") + text + QLatin1String("</P>");
        break;
    case TTextAlign::Trailing:
        text = QLatin1String("<P align=\"right\">") + text + QLatin1String("</P>");
        break;
    default:
        text = QLatin1String("<P>") + text + QLatin1String("</P>");
        break;
    }
    // Restores everything the rendering changed on the caller's painter, including the brush
    // colour.
    const TPainterStateGuard guard(ACanvas);
    TRender(*this, ACanvas, ARectF, ALineGap, ALinkColor, AWordWrap).Run(text);
}

// Converts pixels to points at the device's logical DPI, or 72 without a device. Example: 16
// pixels at 96 DPI give 12 points.
void THtmlBase::SetFontPixelSize(QFont& AFont, double APixels, const QPaintDevice* ADevice)
{
    if (!(APixels > 0)) return;
    const int dpi = (ADevice && ADevice->logicalDpiY() > 0) ? ADevice->logicalDpiY() : 72;
    AFont.setPointSizeF(APixels * 72.0 / dpi);
}

// The reverse of SetFontPixelSize for fonts sized in points; a font with a pixel size returns it
// directly.
double THtmlBase::FontPixelSize(const QFont& AFont, const QPaintDevice* ADevice)
{
    if (AFont.pixelSize() > 0) return AFont.pixelSize();
    const int dpi = (ADevice && ADevice->logicalDpiY() > 0) ? ADevice->logicalDpiY() : 72;
    return AFont.pointSizeF() * dpi / 72.0;
}
