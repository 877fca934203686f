// Control and form tools.
#include "ToolClass.nFMXTools.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixes only the height, so vertical strips stretch to the full width.
QWidget* FixedHeight(QWidget* AParent, int AHeight)
{
    auto* w = new QWidget(AParent);
    w->setFixedHeight(AHeight);
    return w;
}

// children() lists sibling widgets from bottom to top of the stack, and raise moves a widget to
// the end; non-widget children such as layouts are skipped.
QStringList StackOrder(const QWidget* AParent)
{
    QStringList result;
    for (QObject* child : AParent->children())
        if (auto* w = qobject_cast<QWidget*>(child)) result << w->objectName();
    return result;
}

// The object name is what StackOrder reports.
QWidget* Named(QWidget* AParent, const QString& AName)
{
    auto* w = new QWidget(AParent);
    w->setObjectName(AName);
    return w;
}

} // namespace

TEST(nFMXTools, OffersTheGradientConversion)
{
    TGradientPoints g;
    // Angle 0 runs the gradient left to right across the middle, in unit coordinates, and
    // converting the points back gives 0 again.
    nFMXTools::AngleToStartStopPosition(0, g);
    EXPECT_EQ(g.StartPosition, QPointF(0, 0.5));
    EXPECT_EQ(g.StopPosition, QPointF(1, 0.5));
    EXPECT_FLOAT_EQ(nFMXTools::AngleFromStartStopPosition(g), 0.0f);
}

TEST(nFMXTools, InsertTextReplacesTheSelectionAndPutsTheCaretAfterIt)
{
    QLineEdit edit(QStringLiteral("abcdef"));
    edit.setSelection(2, 2);
    // The selection starting at 2 with length 2 covers "cd". Replacing it with "XY" leaves the
    // caret at 2 + 2 = 4 and no selection.
    nFMXTools::InsertText(&edit, QStringLiteral("XY"));
    EXPECT_EQ(edit.text(), QStringLiteral("abXYef"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    EXPECT_FALSE(edit.hasSelectedText());
    edit.setCursorPosition(1);
    // With no selection, the text goes in at the caret (1), and the caret ends at 2.
    nFMXTools::InsertText(&edit, QStringLiteral("Z"));
    EXPECT_EQ(edit.text(), QStringLiteral("aZbXYef"));
    EXPECT_EQ(edit.cursorPosition(), 2);

    QPlainTextEdit memo(QStringLiteral("abcdef"));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    // A plain text edit behaves the same way: the selection from 2 to 4 is replaced and the caret
    // follows the inserted text.
    nFMXTools::InsertText(&memo, QStringLiteral("XY"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abXYef"));
    EXPECT_EQ(memo.textCursor().position(), 4);
    EXPECT_FALSE(memo.textCursor().hasSelection());
}

TEST(nFMXTools, ChangeHeightCollapsesAndRestoresTheFirstRememberedHeight)
{
    QWidget w;
    w.setFixedHeight(40);
    nFMXTools::ChangeHeight(&w, false);
    EXPECT_EQ(w.height(), 0);
    // A second collapse of a control that is already at height 0 must not overwrite the remembered
    // 40 with 0.
    nFMXTools::ChangeHeight(&w, false);
    EXPECT_FLOAT_EQ(w.property(nFMXTools::TagFloatProperty).toFloat(), 40.0f);
    nFMXTools::ChangeHeight(&w, true);
    EXPECT_EQ(w.height(), 40);

    // Showing a control that is not collapsed leaves it alone, whatever the tag says.
    w.setProperty(nFMXTools::TagFloatProperty, 99.0f);
    // The tag is used only when the control's height is 0; at height 40 the 99 is ignored.
    nFMXTools::ChangeHeight(&w, true);
    EXPECT_EQ(w.height(), 40);
}

TEST(nFMXTools, ChangeParentToTheCurrentParentTouchesNothing)
{
    QWidget parent;
    auto* dock = new TDockLayout(&parent);
    QWidget* w = new QWidget(&parent);
    dock->AddWidget(w, TAlignLayout::None);
    w->setGeometry(5, 6, 7, 8);
    // Moving a control to its current parent returns before anything else happens, so the
    // requested Top is not applied and the free geometry stays as it was.
    nFMXTools::ChangeParent(w, &parent, TAlignLayout::Top);
    EXPECT_EQ(dock->Align(w), TAlignLayout::None);
    EXPECT_EQ(w->geometry(), QRect(5, 6, 7, 8));
}

TEST(nFMXTools, ChangeParentLinesUpAfterTheControlsAlignedThatWay)
{
    QWidget source;
    auto* sourceDock = new TDockLayout(&source);
    QWidget* movingTop = FixedHeight(&source, 20);
    QWidget* movingBottom = FixedHeight(&source, 20);
    QWidget* hiddenOne = FixedHeight(&source, 20);
    hiddenOne->hide();
    sourceDock->AddWidget(movingTop, TAlignLayout::Client, QMargins(1, 1, 1, 1));
    sourceDock->AddWidget(movingBottom, TAlignLayout::Top);

    QWidget target;
    auto* dock = new TDockLayout(&target);
    QWidget* top = FixedHeight(&target, 10);
    QWidget* bottom = FixedHeight(&target, 10);
    dock->AddWidget(top, TAlignLayout::Top);
    dock->AddWidget(bottom, TAlignLayout::Bottom);

    // The moved control leaves the source layout and keeps its margins, but takes the requested
    // alignment instead of Client.
    nFMXTools::ChangeParent(movingTop, &target, TAlignLayout::Top);
    nFMXTools::ChangeParent(movingBottom, &target, TAlignLayout::Bottom);
    EXPECT_EQ(sourceDock->indexOf(movingTop), -1);
    EXPECT_EQ(movingTop->parentWidget(), &target);
    EXPECT_EQ(dock->Align(movingTop), TAlignLayout::Top);
    EXPECT_EQ(dock->Margins(movingTop), QMargins(1, 1, 1, 1));
    EXPECT_TRUE(movingTop->isVisibleTo(&target));

    dock->setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 100, 10));
    // New controls go after the ones already on that edge. movingTop lies below top (10 + margin
    // 1), and movingBottom lies above bottom (90 - 20).
    EXPECT_EQ(movingTop->geometry(), QRect(1, 11, 98, 20));
    EXPECT_EQ(bottom->geometry(), QRect(0, 90, 100, 10));
    EXPECT_EQ(movingBottom->geometry(), QRect(0, 70, 100, 20));

    // A parent without a layout gets a dock layout; a hidden control stays hidden.
    QWidget plain;
    // The target has no layout yet, so one is created for it; a control that was hidden before the
    // move is not shown.
    nFMXTools::ChangeParent(hiddenOne, &plain, TAlignLayout::Client);
    auto* plainDock = qobject_cast<TDockLayout*>(plain.layout());
    ASSERT_NE(plainDock, nullptr);
    EXPECT_EQ(plainDock->Align(hiddenOne), TAlignLayout::Client);
    EXPECT_FALSE(hiddenOne->isVisibleTo(&plain));

    // No new parent: detached, and not opened as a window of its own.
    std::unique_ptr<QWidget> detached(movingBottom);
    nFMXTools::ChangeParent(movingBottom, nullptr, TAlignLayout::None);
    EXPECT_EQ(dock->indexOf(movingBottom), -1);
    EXPECT_EQ(movingBottom->parentWidget(), nullptr);
    EXPECT_FALSE(movingBottom->isVisible());
}

TEST(nFMXTools, ZOrderMovesAControlAndTagsRestoreTheOrder)
{
    QWidget parent;
    QWidget* a = Named(&parent, "a");
    QWidget* b = Named(&parent, "b");
    Named(&parent, "c");
    QWidget* d = Named(&parent, "d");
    QWidget* inner1 = Named(b, "b1");
    Named(b, "b2");
    // The layout is a child of parent but is not counted in the Z-order.
    new TDockLayout(&parent); // layouts are no controls

    // The Z-order is the index among sibling widgets; a control without a parent gives -1.
    EXPECT_EQ(nFMXTools::GetControlZOrder(b), 1);
    EXPECT_EQ(nFMXTools::GetControlZOrder(&parent), -1);
    // The tags are recorded for parent's children and for b's children too, since the restore
    // below puts both levels back.
    nFMXTools::ZOrderToTag(&parent);

    EXPECT_TRUE(nFMXTools::SetControlZOrder(a, 2));
    EXPECT_EQ(StackOrder(&parent), QStringList({"b", "c", "a", "d"}));
    // Moving to the position the control already holds returns false, as do a negative position
    // and a control without a parent.
    EXPECT_FALSE(nFMXTools::SetControlZOrder(a, 2));
    EXPECT_FALSE(nFMXTools::SetControlZOrder(a, -1));
    EXPECT_FALSE(nFMXTools::SetControlZOrder(&parent, 0));
    EXPECT_TRUE(nFMXTools::SetControlZOrder(d, 0));
    EXPECT_EQ(StackOrder(&parent), QStringList({"d", "b", "c", "a"}));
    // A position past the end is accepted and clamps to the last place, 3.
    EXPECT_TRUE(nFMXTools::SetControlZOrder(d, 99));
    EXPECT_EQ(nFMXTools::GetControlZOrder(d), 3);
    inner1->raise();
    EXPECT_EQ(StackOrder(b), QStringList({"b2", "b1"}));

    // The restore undoes the moves at both levels, including the raise inside b.
    nFMXTools::ZOrderFromTag(&parent);
    EXPECT_EQ(StackOrder(&parent), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(StackOrder(b), QStringList({"b1", "b2"}));
}

TEST(nFMXTools, ScreenshotPaintsTheControlOnTransparentAndStaysWithinTheLimit)
{
    QWidget holder;
    auto* control = new QWidget(&holder);
    control->resize(40, 30);
    auto* part = new QWidget(control);
    part->setGeometry(0, 0, 10, 30);
    part->setAutoFillBackground(true);
    QPalette pal = part->palette();
    pal.setColor(QPalette::Window, Qt::red);
    part->setPalette(pal);

    QImage bitmap;
    nFMXTools::MakeScreenshot(control, bitmap);
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
    EXPECT_EQ(bitmap.devicePixelRatio(), 1.0);
    // Only the red part fills its background. The rest of the control stays fully transparent, and
    // a pixel ratio of 1 keeps image coordinates equal to widget coordinates.
    EXPECT_EQ(bitmap.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(bitmap.pixel(30, 5)), 0);
    nFMXTools::MakeScreenshot(part, bitmap);
    EXPECT_EQ(bitmap.pixel(5, 25), qRgb(255, 0, 0));

    control->resize(40000, 10);
    // The longer side is clamped to MaxBitmapSide and the other side is reduced as well, from 10
    // to 8 here.
    nFMXTools::MakeScreenshot(control, bitmap);
    EXPECT_EQ(bitmap.size(), QSize(nFMXTools::MaxBitmapSide, 8));
}

TEST(nFMXTools, ReplaceControlsTextIsCaseSensitiveAndReachesNestedControls)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* button = new QPushButton(QStringLiteral("About %APP% and %APP%"), panel);
    auto* label = new QLabel(QStringLiteral("%app% stays, %APP% goes"), &form);
    // The replacement is case-sensitive, so "%app%" survives. Every occurrence is replaced,
    // including on a button nested inside a panel.
    nFMXTools::ReplaceControlsText(&form, QStringLiteral("%APP%"), QStringLiteral("Vemitra"));
    EXPECT_EQ(button->text(), QStringLiteral("About Vemitra and Vemitra"));
    EXPECT_EQ(label->text(), QStringLiteral("%app% stays, Vemitra goes"));
}

TEST(nFMXTools, FormStyleGivesButtonsTheLookupAndTabBarsTheStyleHeight)
{
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("Go"), &form);
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, QStringLiteral("One"));
    tabs->tabBar()->setFixedHeight(3);
    const QString sheet = QStringLiteral("QPushButton[styleLookup=\"tintedbutton\"] { color: white; }");
    // The form gets the sheet, and each button gets the lookup value as a property, which the
    // sheet's attribute selector matches.
    nFMXTools::FormSetStyle(&form, sheet, QStringLiteral("tintedbutton"));
    EXPECT_EQ(form.styleSheet(), sheet);
    EXPECT_EQ(button->property(nFMXTools::StyleLookupProperty).toString(), QStringLiteral("tintedbutton"));
    // The designer's and the property form's tabs must stay usable once styled.
    EXPECT_TRUE(tabs->tabBar()->isVisibleTo(tabs));
    // A tab bar's fixed height is released to the full range and the bar is shown, so styling
    // cannot squeeze it out of use.
    EXPECT_EQ(tabs->tabBar()->minimumHeight(), 0);
    EXPECT_EQ(tabs->tabBar()->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST(nFMXTools, HideEmptyTabsShowsOnlyPagesWithVisibleControls)
{
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, QStringLiteral("Empty"));
    auto* used = new QWidget;
    new QLabel(QStringLiteral("x"), used);
    tabs->addTab(used, QStringLiteral("Used"));
    auto* hiddenOnly = new QWidget;
    (new QLabel(QStringLiteral("y"), hiddenOnly))->hide();
    tabs->addTab(hiddenOnly, QStringLiteral("Hidden"));

    // With false, the pages stay in the tab widget and nullptr comes back. Both the empty page and
    // a page holding only hidden controls are hidden, and the current page moves to the one
    // visible tab.
    EXPECT_EQ(nFMXTools::HideEmptyTabs(tabs, false), nullptr);
    EXPECT_FALSE(tabs->isTabVisible(0));
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(tabs->isVisibleTo(&form));

    auto* none = new QTabWidget(&form);
    none->addTab(new QWidget, QStringLiteral("Empty"));
    nFMXTools::HideEmptyTabs(none, false);
    // When no tab is left visible, the whole tab widget is hidden.
    EXPECT_FALSE(none->isVisibleTo(&form));
}

TEST(nFMXTools, HideEmptyTabsWithoutTabsMovesTheControlsIntoTheTabWidgetsPlace)
{
    QWidget form;
    auto* dock = new TDockLayout(&form);
    QWidget* above = FixedHeight(&form, 10);
    auto* tabs = new QTabWidget(&form);
    dock->AddWidget(above, TAlignLayout::Top);
    dock->AddWidget(tabs, TAlignLayout::Top, QMargins(2, 2, 2, 2));
    auto* page = new QWidget;
    auto* pageDock = new TDockLayout(page);
    auto* label = new QLabel(QStringLiteral("x"));
    pageDock->AddWidget(label, TAlignLayout::Bottom, QMargins(3, 3, 3, 3));
    tabs->addTab(page, QStringLiteral("Page"));

    // With true, the page controls move into a new container that takes the tab widget's alignment
    // and margins. It is inserted just before the tab widget, which is hidden, so it keeps the
    // same spot among the strips.
    QWidget* container = nFMXTools::HideEmptyTabs(tabs, true);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(tabs->isHidden());
    EXPECT_EQ(dock->Align(container), TAlignLayout::Top);
    EXPECT_EQ(dock->Margins(container), QMargins(2, 2, 2, 2));
    EXPECT_LT(dock->indexOf(container), dock->indexOf(tabs));
    EXPECT_GT(dock->indexOf(container), dock->indexOf(above));
    EXPECT_EQ(label->parentWidget(), container);
    auto* containerDock = qobject_cast<TDockLayout*>(container->layout());
    ASSERT_NE(containerDock, nullptr);
    EXPECT_EQ(containerDock->Align(label), TAlignLayout::Bottom);
    // Controls moved into the container keep their own alignment and margins in the container's
    // dock layout.
    EXPECT_EQ(containerDock->Margins(label), QMargins(3, 3, 3, 3));
}

TEST(nFMXTools, SizesComeFromTheChildrensFarEdges)
{
    QTabWidget tabs;
    auto* page1 = new QWidget;
    (new QWidget(page1))->setGeometry(10, 20, 30, 40);
    auto* page2 = new QWidget;
    (new QWidget(page2))->setGeometry(50, 0, 10, 5);
    tabs.addTab(page1, QStringLiteral("1"));
    tabs.addTab(page2, QStringLiteral("2"));
    // Each side is the largest far edge of any page's children: width from page2's child (50 + 10)
    // and height from page1's child (20 + 40).
    EXPECT_EQ(nFMXTools::TabControlOptimumSize(&tabs), QSizeF(60, 60));

    QWidget layout;
    // With no children, the width comes out as 0.
    EXPECT_EQ(nFMXTools::SetLayoutWidth(&layout, 8), 0);
    (new QWidget(&layout))->setGeometry(10, 0, 20, 5);
    (new QWidget(&layout))->setGeometry(50, 0, 5, 5);
    nFMXTools::InitLayout(&layout, false, 8);
    // The rightmost child edge is 55, and with the 8 passed in the width is 63; false also hides
    // the layout.
    EXPECT_EQ(layout.width(), 63);
    EXPECT_TRUE(layout.isHidden());

    QWidget expander;
    expander.setContentsMargins(4, 5, 4, 6);
    (new QWidget(&expander))->setGeometry(0, 3, 10, 10);
    (new QWidget(&expander))->setGeometry(0, 20, 10, 15);
    nFMXTools::ExpanderAutoHeight(&expander, false);
    // Without margins, the height is the lowest child edge, 20 + 15.
    EXPECT_EQ(expander.height(), 35);
    nFMXTools::ExpanderAutoHeight(&expander, true);
    // With true, the height grows by 5 + 6 + 3, matching the top and bottom contents margins and
    // the upper child's y of 3.
    EXPECT_EQ(expander.height(), 35 + 5 + 6 + 3);
}
