#pragma once
// The dialog helper's message label: plain text that wraps at word boundaries like a word-wrapping
// QLabel, and breaks a word longer than a line (a path without blanks) anywhere, where QLabel
// would cut it off at the edge. Its height follows its width (heightForWidth), so a layout or a
// scroll area gives it room for every line.

#include <QLabel>
#include <QList>
#include <QRectF>
#include <functional>

class QTextLayout;

class TnDlgLabel : public QLabel
{
public:
    explicit TnDlgLabel(QWidget* AParent = nullptr);

    // The height of the text laid out in lines of at most ATextWidth pixels, without margins.
    int TextHeight(int ATextWidth) const;
    // The width of the widest line of the text without any wrapping, without margins.
    int NaturalTextWidth() const;

    // One line as it is painted at the label's current size: its text and where its characters go,
    // in the label's coordinates.
    struct TLine
    {
        QString Text;
        QRectF Rect;
    };
    QList<TLine> Lines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    // Lays the text out in the contents rectangle as it is painted and hands over each paragraph's
    // layout with the point it is drawn at.
    void LayOutInContents(const std::function<void(const QTextLayout&, const QPointF&)>& AEach) const;
};
