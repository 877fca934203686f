// A message's box shows its whole text: it grows with the text up to the main window's size, and
// beyond that the text scrolls; a word longer than a line breaks instead of being cut off.
#include "DialogDriver.h"
#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest/QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// What a person sees of a message in its window: every line of the text inside the box (or the
// text scrolls), nothing dropped or cut, and the buttons inside the box.
struct TShownMessage
{
    QSize Size;
    int Lines = 0;
    int LongestLine = 0;
    bool Scrolls = false;
    int CharWidth = 0;
    // Some paragraph of the text took more than one line.
    bool Wraps = false;
};

TShownMessage CheckShown(QDialog& AWindow, const QString& AMessage)
{
    TShownMessage shown;
    shown.Size = AWindow.size();
    auto* label = D::Child<TnDlgLabel>(AWindow, "LabelText");
    auto* area = D::Child<QScrollArea>(AWindow, "TextArea");
    if (!label || !area) return shown;
    shown.CharWidth = label->fontMetrics().averageCharWidth();
    const QRect box = AWindow.rect();
    for (QPushButton* button : AWindow.findChildren<QPushButton*>()) {
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
        EXPECT_TRUE(box.contains(QRect(button->mapTo(&AWindow, QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    }
    const QList<TnDlgLabel::TLine> lines = label->Lines();
    shown.Lines = int(lines.size());
    shown.Wraps = shown.Lines > AMessage.count(QLatin1Char('\n')) + 1;
    QString text;
    for (const TnDlgLabel::TLine& line : lines) {
        text += line.Text;
        shown.LongestLine = std::max(shown.LongestLine, int(line.Text.size()));
        // No line is wider than the label: nothing is cut at its edge.
        EXPECT_GE(line.Rect.left(), -0.5) << line.Text.toStdString();
        EXPECT_LE(line.Rect.right(), label->width() + 0.5) << line.Text.toStdString();
        EXPECT_LE(line.Rect.bottom(), label->height() + 0.5) << line.Text.toStdString();
    }
    // Every character is on some line.
    EXPECT_EQ(text, QString(AMessage).remove(QLatin1Char('\n')));

    // Each line lies within the visible part of the box, or the box scrolls to it.
    const QRect viewport(area->viewport()->mapTo(&AWindow, QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(box.contains(viewport));
    const QPointF origin = label->mapTo(&AWindow, QPoint(0, 0));
    bool allVisible = true;
    for (const TnDlgLabel::TLine& line : lines)
        allVisible = allVisible && viewport.contains(line.Rect.translated(origin).toAlignedRect());
    shown.Scrolls = area->verticalScrollBar()->isVisible();
    EXPECT_EQ(!allVisible, shown.Scrolls);
    if (shown.Scrolls) {
        EXPECT_GE(area->verticalScrollBar()->maximum(), 1);
        // Scrolled to its end, the last line shows.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QRectF last = lines.constLast().Rect.translated(label->mapTo(&AWindow, QPoint(0, 0)));
        EXPECT_TRUE(viewport.contains(last.toAlignedRect().center()));
    }

    // The last line with text is painted: its place holds ink of the text's colour.
    QTest::qWait(0);
    const QImage picture = AWindow.grab().toImage();
    auto withText = std::find_if(lines.crbegin(), lines.crend(), [](const TnDlgLabel::TLine& ALine) {
        return !ALine.Text.trimmed().isEmpty();
    });
    if (withText == lines.crend()) return shown;
    const QRect inside = withText->Rect.translated(label->mapTo(&AWindow, QPoint(0, 0))).toAlignedRect();
    EXPECT_TRUE(viewport.contains(inside));
    const QRgb background = picture.pixel(viewport.topLeft());
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (picture.pixel(x, y) != background) ++ink;
    EXPECT_GT(ink, 0) << "the last line was not painted";
    return shown;
}

class DlgSize : public ::testing::Test
{
protected:
    DlgSize()
    {
        Main.resize(900, 560);
        Main.show();
    }
    QMainWindow Main;
    TnDlg Dlg;
    DialogDriver Dialogs;
};

} // namespace

TEST_F(DlgSize, AMessageGrowsWithItsTextAndScrollsBeyondTheMainWindow)
{
    const QString sentence =
        QStringLiteral("The earlier Pdf file was kept as it was, and every picture made so far too. ");
    QString manyLines;
    for (int i = 1; i <= 60; ++i)
        manyLines += QStringLiteral("Line %1 of a message that is far longer than any box.<BR>").arg(i);
    const QString path = QStringLiteral("/home/photographer/Documents/Vemitra/") +
                         QString(120, QLatin1Char('x')) + QStringLiteral("/VemitraCards (incomplete).pdf");
    struct TCase
    {
        const char* Name;
        QString Text;
        // At a font of 16 pixels, where 70 characters need more than the least width.
        bool Wider;
        bool Scrolls;
    } cases[] = {
        {"short", QStringLiteral("Incomplete|Process was not completed."), false, false},
        {"long", QStringLiteral("Incomplete|Process was not completed.<BR><BR>") + sentence.repeated(6), true,
         false},
        {"very long", QStringLiteral("Incomplete|") + manyLines, true, true},
        {"long path", QStringLiteral("Problem|Writing \"") + path + QStringLiteral("\" failed."), true,
         false},
    };
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const QString& styleBook : {QString(), QStringLiteral("QWidget { font-size: 16px; }")}) {
        Dlg.SetStyleBook(styleBook);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " " + styleBook.toStdString());
            TShownMessage shown;
            Dialogs.Then([&](QDialog& AWindow) {
                shown = CheckShown(AWindow, Dlg.MessageText());
                D::Press(Qt::Key_Return);
            });
            EXPECT_TRUE(Dlg.MsgOK(c.Text).Show());
            EXPECT_GE(shown.Size.width(), 480);
            EXPECT_GE(shown.Size.height(), 200);
            EXPECT_LE(shown.Size.width(), Main.width());
            EXPECT_LE(shown.Size.height(), Main.height());
            EXPECT_EQ(shown.Scrolls, c.Scrolls);
            if (c.Scrolls) {
                EXPECT_EQ(shown.Size.height(), Main.height());
            }
            // About 70 characters a line at most, the width grown before the height.
            const int widest = std::max(480, 70 * shown.CharWidth + 16);
            EXPECT_LE(shown.Size.width(), widest + (c.Scrolls ? scrollBar : 0));
            EXPECT_LE(shown.LongestLine, 90);
            if (!styleBook.isEmpty()) {
                EXPECT_EQ(shown.Size.width() > 480, c.Wider);
                if (shown.Wraps) {
                    EXPECT_GE(shown.Size.width(), widest);
                }
            }
        }
    }
}

TEST_F(DlgSize, InputsListsAndSizedDialogsKeepTheirSizes)
{
    const QString text = QStringLiteral("Rename|") + QString(400, QLatin1Char('w'));
    Dialogs.Then([](QDialog& AWindow) {
        EXPECT_EQ(AWindow.size(), QSize(480, 200));
        D::Press(Qt::Key_Escape);
    });
    Dlg.MsgOKCancel(text).InputEdit(QStringLiteral("name")).Show();
    Dialogs.Then([](QDialog& AWindow) {
        EXPECT_EQ(AWindow.size(), QSize(560, 400));
        D::Press(Qt::Key_Escape);
    });
    Dlg.MsgOKCancel(text).InputList(QStringLiteral("a,b")).Show();
    Dialogs.Then([this](QDialog& AWindow) {
        EXPECT_EQ(AWindow.size(), QSize(Main.width() / 2, Main.height() / 2));
        D::Press(Qt::Key_Escape);
    });
    Dlg.MsgOKCancel(text).SizeToMainForm(50).Show();
}
