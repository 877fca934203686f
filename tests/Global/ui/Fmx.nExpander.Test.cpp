// The collapsible panel: the arrow opens and closes it, the header's check box records a choice,
// and only the user's actions are reported.
#include "Fmx.nExpander.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(nExpander, ArrowOpensAndClosesTheContent)
{
    TnExpander expander;
    expander.SetText(QStringLiteral("Advanced output options"));
    auto* content = new QLabel(QStringLiteral("inside"));
    (new QVBoxLayout(expander.Content()))->addWidget(content);
    expander.show();
    ASSERT_TRUE(expander.IsExpanded());
    EXPECT_TRUE(content->isVisible());
    const int openHeight = expander.sizeHint().height();

    int reported = 0;
    expander.OnExpandedChange = [&] { ++reported; };
    expander.ExpandButton()->click();
    EXPECT_FALSE(expander.IsExpanded());
    EXPECT_FALSE(content->isVisible());
    EXPECT_LT(expander.sizeHint().height(), openHeight);
    EXPECT_EQ(reported, 1);

    // Set by the program: shown, not reported.
    expander.SetIsExpanded(true);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(expander.Text(), QStringLiteral("Advanced output options"));
}

TEST(nExpander, CheckBoxReportsOnlyTheUsersChange)
{
    TnExpander expander;
    expander.show();
    int reported = 0;
    expander.OnCheckChange = [&] { ++reported; };

    expander.SetIsChecked(true);
    EXPECT_TRUE(expander.IsChecked());
    EXPECT_EQ(reported, 0);

    expander.CheckBox()->click();
    EXPECT_FALSE(expander.IsChecked());
    EXPECT_EQ(reported, 1);
    // Checking does not open or close the panel by itself.
    EXPECT_TRUE(expander.IsExpanded());

    expander.SetShowCheck(false);
    EXPECT_FALSE(expander.ShowCheck());
    EXPECT_FALSE(expander.CheckBox()->isVisible());
}
