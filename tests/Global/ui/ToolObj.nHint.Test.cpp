// The hint line.
#include "ToolObj.nHint.h"

#include "EventLoop.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

// The default timer interval is 10000 ms. With AutoHide on, an empty text collapses the label to
// height 0, and new text restores its fixed height of 20.
TEST(nHint, AutoHideCollapsesTheLabelWhileTheTextIsEmpty)
{
    QLabel label;
    label.setFixedHeight(20);
    TnHint hint;
    EXPECT_EQ(hint.TimerInterval(), 10000);
    hint.SetHintTextControl(&label);
    hint.SetText(QStringLiteral("Hello"));
    EXPECT_EQ(label.text(), QStringLiteral("Hello"));
    EXPECT_EQ(label.height(), 20); // AutoHide is off by default

    hint.SetAutoHide(true);
    hint.ClearText();
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(label.height(), 0);
    hint.SetText(QStringLiteral("Again"));
    EXPECT_EQ(label.height(), 20);
}

TEST(nHint, TimedTextIsClearedAfterTheInterval)
{
    QLabel label;
    label.setFixedHeight(20);
    TnHint hint;
    hint.SetHintTextControl(&label);
    hint.SetAutoHide(true);
    // A 30 ms interval keeps the wait short, and WaitUntil polls until the timed text is cleared.
    hint.SetTimerInterval(30);
    hint.SetTextTimed(QStringLiteral("Saved"));
    EXPECT_EQ(label.text(), QStringLiteral("Saved"));
    ASSERT_TRUE(WaitUntil([&] { return hint.Text().isEmpty(); }));
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(label.height(), 0);

    // The timer stopped with the clearing: a plain text afterwards stays.
    hint.SetText(QStringLiteral("Stays"));
    // Settle(100) waits more than three intervals, so a timer still running would have cleared
    // "Stays".
    Settle(100);
    EXPECT_EQ(hint.Text(), QStringLiteral("Stays"));
}

// While a catcher has CatchApplicationHints on, tool tip events are consumed and their text goes
// to the program-wide gHint, not to the catcher's own text.
TEST(nHint, CaughtToolTipsGoToTheProgramWideHintInsteadOfPoppingUp)
{
    QWidget button;
    button.setToolTip(QStringLiteral("Save the file"));
    gHint()->ClearText();
    {
        TnHint catcher;
        catcher.SetCatchApplicationHints(true);
        QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        EXPECT_TRUE(QCoreApplication::sendEvent(&button, &event));
        EXPECT_EQ(gHint()->Text(), QStringLiteral("Save the file"));
        EXPECT_EQ(catcher.Text(), QString());

        // After catching is switched off, the same event leaves gHint empty.
        catcher.SetCatchApplicationHints(false);
        gHint()->ClearText();
        QHelpEvent again(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QCoreApplication::sendEvent(&button, &again);
        EXPECT_EQ(gHint()->Text(), QString());
    }
}
