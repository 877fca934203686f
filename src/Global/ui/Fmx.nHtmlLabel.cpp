/*
 * Renders status mark-up by turning it into rich text in a QTextDocument and painting that
 * document at the widget's width. Each size query lays the document out for the width it asks
 * about: heightForWidth wraps the text to the given width, sizeHint measures it unwrapped, and
 * painting wraps it to the actual width.
 */
#include "Fmx.nHtmlLabel.h"

#include "ToolClass.nHtmlMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>

TnHtmlLabel::TnHtmlLabel(QWidget* AParent) : QWidget(AParent)
{
    // Without a document margin, the text starts right at the widget's edge.
    FDocument.setDocumentMargin(0);
    FDocument.setDefaultFont(font());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TnHtmlLabel::SetText(const QString& AText)
{
    // Text that has not changed skips both the parse and the relayout.
    if (AText == FText) return;
    FText = AText;
    FDocument.setHtml(nHtmlMarkup::ToRichText(AText));
    Relayout();
}

QString TnHtmlLabel::PlainText() const
{
    return FDocument.toPlainText();
}

int TnHtmlLabel::heightForWidth(int AWidth) const
{
    // A width below 1 is raised to 1 before the layout is done.
    FDocument.setTextWidth(qMax(1, AWidth));
    return qCeil(FDocument.size().height());
}

QSize TnHtmlLabel::sizeHint() const
{
    FDocument.setTextWidth(-1);
    const QSizeF ideal = FDocument.size();
    return QSize(qCeil(ideal.width()), qCeil(ideal.height()));
}

QSize TnHtmlLabel::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width()));
}

void TnHtmlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FDocument.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text with no colour of its own is drawn in the widget's foreground-role colour instead of
    // the palette's Text colour.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(rect());
    FDocument.documentLayout()->draw(&painter, context);
}

void TnHtmlLabel::changeEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FontChange) {
        FDocument.setDefaultFont(font());
        Relayout();
    } else if (AEvent->type() == QEvent::PaletteChange || AEvent->type() == QEvent::StyleChange) {
        update();
    }
    QWidget::changeEvent(AEvent);
}

void TnHtmlLabel::Relayout()
{
    updateGeometry();
    update();
}
