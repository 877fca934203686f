// Edge-docked placement of controls.
#include "Sys.DockLayout.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A negative size leaves that dimension unfixed, so the layout can stretch the widget along its
// edge.
QWidget* Fixed(QWidget* AParent, int AWidth, int AHeight)
{
    auto* w = new QWidget(AParent);
    if (AWidth >= 0) w->setFixedWidth(AWidth);
    if (AHeight >= 0) w->setFixedHeight(AHeight);
    return w;
}

} // namespace

TEST(DockLayout, EdgesTakeStripsInTheirOrderAndClientFillsTheRest)
{
    QWidget parent;
    auto* dock = new TDockLayout(&parent);
    dock->setContentsMargins(2, 2, 2, 2);
    // Worked layout inside the 2-pixel contents margins, in a 296 x 196 area. The bar takes the
    // bottom 44 pixels (y 154). top1 starts at y 4 with its margins and uses 2+20+4 rows, so top2
    // starts at 28 and ends at 43. The hidden strip takes no room. bottom sits on the bar at 144.
    // left and right span 43..144. client, inset by 1, fills the rest: x 38 to 257 and y 44 to
    // 143.
    QWidget* bar = Fixed(&parent, -1, 44);
    QWidget* top1 = Fixed(&parent, -1, 20);
    QWidget* hidden = Fixed(&parent, -1, 30);
    QWidget* left = Fixed(&parent, 30, -1);
    QWidget* top2 = Fixed(&parent, -1, 15);
    QWidget* right = Fixed(&parent, 40, -1);
    QWidget* bottom = Fixed(&parent, -1, 10);
    QWidget* client = new QWidget(&parent);
    QWidget* free = new QWidget(&parent);
    hidden->hide();
    // Added out of their edge order on purpose: the kinds decide, not the call order.
    dock->AddWidget(client, TAlignLayout::Client, QMargins(1, 1, 1, 1));
    dock->AddWidget(left, TAlignLayout::Left, QMargins(5, 0, 0, 0));
    dock->AddWidget(top1, TAlignLayout::Top, QMargins(1, 2, 3, 4));
    dock->AddWidget(hidden, TAlignLayout::Top);
    dock->AddWidget(top2, TAlignLayout::Top);
    dock->AddWidget(right, TAlignLayout::Right);
    dock->AddWidget(bottom, TAlignLayout::Bottom);
    dock->AddWidget(bar, TAlignLayout::MostBottom);
    dock->AddWidget(free, TAlignLayout::None);
    // A None widget keeps its own geometry; the layout pass must not move it.
    free->setGeometry(5, 6, 7, 8);

    // Setting the layout's geometry runs the placement at once, without showing the parent.
    dock->setGeometry(QRect(0, 0, 300, 200));

    EXPECT_EQ(bar->geometry(), QRect(2, 154, 296, 44));
    EXPECT_EQ(top1->geometry(), QRect(3, 4, 292, 20));
    EXPECT_EQ(top2->geometry(), QRect(2, 28, 296, 15));
    EXPECT_EQ(bottom->geometry(), QRect(2, 144, 296, 10));
    EXPECT_EQ(left->geometry(), QRect(7, 43, 30, 101));
    EXPECT_EQ(right->geometry(), QRect(258, 43, 40, 101));
    EXPECT_EQ(client->geometry(), QRect(38, 44, 219, 99));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8));

    EXPECT_EQ(dock->Align(top1), TAlignLayout::Top);
    EXPECT_EQ(dock->Margins(top1), QMargins(1, 2, 3, 4));
    // A widget that is not in the layout reports None.
    EXPECT_EQ(dock->Align(&parent), TAlignLayout::None);
}

TEST(DockLayout, InsertedControlLiesNearerToItsEdge)
{
    QWidget parent;
    auto* dock = new TDockLayout(&parent);
    QWidget* a = Fixed(&parent, -1, 10);
    QWidget* b = Fixed(&parent, -1, 20);
    dock->AddWidget(a, TAlignLayout::Bottom);
    // Index 0 puts b ahead of a, so b is placed first and lies right on the bottom edge (y 80),
    // with a stacked above it at y 70.
    dock->InsertWidget(0, b, TAlignLayout::Bottom);
    dock->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(b->geometry(), QRect(0, 80, 100, 20));
    EXPECT_EQ(a->geometry(), QRect(0, 70, 100, 10));

    // A new alignment and margins take effect on the next layout pass: a now sits at the top, 3
    // pixels down.
    dock->SetAlign(a, TAlignLayout::Top);
    dock->SetMargins(a, QMargins(0, 3, 0, 0));
    dock->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(a->geometry(), QRect(0, 3, 100, 10));
}

TEST(DockLayout, SizeHintNestsTheStripsAroundTheClient)
{
    QWidget parent;
    auto* dock = new TDockLayout(&parent);
    dock->setContentsMargins(2, 2, 2, 2);
    dock->AddWidget(Fixed(&parent, 100, 20), TAlignLayout::Top, QMargins(1, 2, 3, 4));
    dock->AddWidget(Fixed(&parent, 30, 50), TAlignLayout::Left);
    dock->AddWidget(Fixed(&parent, 60, 40), TAlignLayout::Client, QMargins(1, 1, 1, 1));
    // Width is the wider of the top strip (100 + 1 + 3) and the left strip plus the client (30 +
    // 60 + 2), giving 104, plus 4 for the contents margins. Height is the top strip (20 + 2 + 4)
    // plus the taller of the left strip (50) and the client (40 + 2), giving 76, plus 4.
    EXPECT_EQ(dock->sizeHint(), QSize(108, 80));
}

TEST(DockLayout, WordWrappingTopLabelGrowsWhenNarrow)
{
    QWidget parent;
    auto* dock = new TDockLayout(&parent);
    auto* label =
        new QLabel(QStringLiteral("a long message that has to wrap onto several lines when narrow"));
    label->setWordWrap(true);
    dock->AddWidget(label, TAlignLayout::Top);
    // Adding a widget to the layout gives it the layout's widget as parent.
    EXPECT_EQ(label->parentWidget(), &parent);

    dock->setGeometry(QRect(0, 0, 2000, 500));
    const int wideHeight = label->height();
    dock->setGeometry(QRect(0, 0, 80, 500));
    // The strip height follows the label's height for the given width, so a narrower width gives a
    // taller strip, while the strip stays at the top edge.
    EXPECT_GT(label->height(), wideHeight);
    EXPECT_EQ(label->y(), 0);
}
