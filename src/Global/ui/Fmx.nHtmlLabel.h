#pragma once
// A label for the program's status mark-up (ToolClass.nHtmlMarkup.h): screen captions, the job
// panel, help texts. It shows the mark-up as rich text, wrapped to its width, in its font and
// foreground colour where the mark-up names none. It is no QLabel on purpose: the built-in texts
// that the program rewords (the companion program's name) live in plain labels and buttons, and
// a status text is never reworded.

#include <QTextDocument>
#include <QWidget>

class TnHtmlLabel : public QWidget
{
public:
    explicit TnHtmlLabel(QWidget* AParent = nullptr);

    // The mark-up shown.
    QString Text() const { return FText; }
    void SetText(const QString& AText);
    // What the label shows, as plain text ("&nbsp;" as a no-break space, "<BR>" as a line break).
    QString PlainText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void Relayout();

    QString FText;
    // mutable: measuring a width lays the document out for it.
    mutable QTextDocument FDocument;
};
