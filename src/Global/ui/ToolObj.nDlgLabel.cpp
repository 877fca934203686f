/*
 * Measures and paints its text with one shared layout routine, so heights, hints, reported lines
 * and painting all use the same line breaks. Text is split into paragraphs, each laid out by
 * QTextLayout and stacked below the one before it. LayOutInContents adds the vertical alignment
 * inside the contents rectangle and hands each paragraph's layout to Lines or paintEvent.
 */
#include "ToolObj.nDlgLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

QStringList Paragraphs(const QString& AText)
{
    QString text = AText;
    // "\r\n" is replaced before a lone "\r", so it counts as one break; "a\r\nb\rc" gives "a",
    // "b", "c".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// Lays AText out in lines of at most AWidth pixels, one paragraph per "\n", the lines below each
// other from 0. AEach, when given, receives every paragraph's finished layout. Returns the height
// of all lines.
qreal LayOut(const QString& AText, const QFont& AFont, qreal AWidth, Qt::Alignment AAlign,
             const std::function<void(const QTextLayout&)>& AEach)
{
    // Only horizontal alignment goes into the layout; vertical placement is done in
    // LayOutInContents.
    QTextOption option(AAlign & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    for (const QString& paragraph : Paragraphs(AText)) {
        QTextLayout layout(paragraph, AFont);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A zero or negative width is clamped to one pixel.
            line.setLineWidth(std::max<qreal>(1, AWidth));
            // y runs on across paragraphs, so each paragraph starts right below the last line of
            // the previous one.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (AEach) AEach(layout);
    }
    return y;
}

} // namespace

TnDlgLabel::TnDlgLabel(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int TnDlgLabel::TextHeight(int ATextWidth) const
{
    if (text().isEmpty()) return 0;
    return int(std::ceil(LayOut(text(), font(), ATextWidth, alignment(), nullptr)));
}

int TnDlgLabel::NaturalTextWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& paragraph : Paragraphs(text()))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return int(std::ceil(widest));
}

int TnDlgLabel::heightForWidth(int AWidth) const
{
    const QMargins margins = contentsMargins();
    // The margins are taken from the width before measuring and added to the height afterwards.
    return TextHeight(AWidth - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize TnDlgLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = NaturalTextWidth() + margins.left() + margins.right();
    // Prefers the unwrapped width, so each paragraph wants a single line.
    return QSize(width, heightForWidth(width));
}

QSize TnDlgLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // No text width but one line's height when there is text.
    const int line = text().isEmpty() ? 0 : fontMetrics().height();
    return QSize(margins.left() + margins.right(), line + margins.top() + margins.bottom());
}

void TnDlgLabel::LayOutInContents(const std::function<void(const QTextLayout&, const QPointF&)>& AEach) const
{
    const QRect area = contentsRect();
    const Qt::Alignment align = alignment();
    const int height = TextHeight(area.width());
    qreal top = area.top();
    // Area height 100 and text height 40 put the text at top + 30; text taller than the area stays
    // at the top.
    if (align & Qt::AlignVCenter)
        top += std::max(0, area.height() - height) / 2.0;
    else if (align & Qt::AlignBottom)
        top += std::max(0, area.height() - height);
    const QPointF origin(area.left(), top);
    LayOut(text(), font(), area.width(), align, [&](const QTextLayout& ALayout) { AEach(ALayout, origin); });
}

QList<TnDlgLabel::TLine> TnDlgLabel::Lines() const
{
    QList<TLine> lines;
    LayOutInContents([&lines](const QTextLayout& ALayout, const QPointF& AOrigin) {
        for (int i = 0; i < ALayout.lineCount(); ++i) {
            const QTextLine line = ALayout.lineAt(i);
            // Line rectangles are relative to the layout, so they are shifted by the origin into
            // label coordinates.
            lines.append({ALayout.text().mid(line.textStart(), line.textLength()),
                          line.naturalTextRect().translated(AOrigin)});
        }
    });
    return lines;
}

void TnDlgLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Text is drawn in the palette colour of the label's foreground role.
    painter.setPen(palette().color(foregroundRole()));
    LayOutInContents(
        [&painter](const QTextLayout& ALayout, const QPointF& AOrigin) { ALayout.draw(&painter, AOrigin); });
}
