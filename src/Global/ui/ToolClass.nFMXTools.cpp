/*
 * Static helpers for Qt widgets, built on a few shared private routines. ChildControls lists a
 * widget's non-window child widgets in stacking order, and every stacking, edge and tab-page
 * helper reads that list. DockOf, EnsureDock, TakeFromLayout and PutIntoLayout move a control
 * between parents while carrying its dock alignment and margins along. Stacking order changes only
 * through raise calls, so the order is rebuilt from a chosen index upwards. Tags and button style
 * lookups are dynamic properties named by the class constants, and a changed style lookup needs an
 * unpolish and polish before it shows.
 */
#include "ToolClass.nFMXTools.h"

#include "Sys.NumberFormat.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>

namespace {

// The child controls in stacking order (bottom first); layouts and other objects are no
// controls, top-level windows are not stacked in their parent.
QList<QWidget*> ChildControls(const QWidget* AParent)
{
    QList<QWidget*> result;
    for (QObject* child : AParent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow()) result << w;
    }
    return result;
}

// True only when hide or setVisible(false) was called on the control itself, which sets both
// flags; a control that was never explicitly shown or hidden counts as visible.
bool IsExplicitlyHidden(const QWidget* AWidget)
{
    return AWidget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           AWidget->testAttribute(Qt::WA_WState_Hidden);
}

// Null for a null widget and for a widget whose layout is not a TDockLayout.
TDockLayout* DockOf(const QWidget* AWidget)
{
    return AWidget ? qobject_cast<TDockLayout*>(AWidget->layout()) : nullptr;
}

// A dock is created only for a widget without any layout; a widget with another kind of layout
// yields null, and PutIntoLayout then uses that layout's own addWidget.
TDockLayout* EnsureDock(QWidget* AWidget)
{
    if (TDockLayout* dock = DockOf(AWidget)) return dock;
    return AWidget->layout() ? nullptr : new TDockLayout(AWidget);
}

// Takes the control out of its parent's layout; returns the margins it had in a dock layout.
QMargins TakeFromLayout(QWidget* AControl)
{
    QMargins margins;
    QWidget* parent = AControl->parentWidget();
    // Without a parent layout nothing is removed and the margins stay zero.
    if (!parent || !parent->layout()) return margins;
    // Read before removeWidget, while the dock still holds the control.
    if (TDockLayout* dock = DockOf(parent)) margins = dock->Margins(AControl);
    parent->layout()->removeWidget(AControl);
    return margins;
}

// Puts a control (already a child of AParent) into AParent's layout: a dock layout gets it with
// alignment and margins; any other layout decides itself.
void PutIntoLayout(QWidget* AParent, QWidget* AControl, TAlignLayout AAlign, const QMargins& AMargins)
{
    if (TDockLayout* dock = EnsureDock(AParent))
        dock->AddWidget(AControl, AAlign, AMargins);
    else
        AParent->layout()->addWidget(AControl);
}

// Unpolish followed by polish makes the style reread the dynamic properties that style sheet
// selectors match, and update repaints the widget.
void Repolish(QWidget* AWidget)
{
    AWidget->style()->unpolish(AWidget);
    AWidget->style()->polish(AWidget);
    AWidget->update();
}

// 0 for a parent without child controls; hidden children count too, since ChildControls does not
// filter by visibility.
int LargestRightEdge(const QWidget* AParent)
{
    int result = 0;
    for (const QWidget* w : ChildControls(AParent))
        result = std::max(result, w->x() + w->width());
    return result;
}

int LargestBottomEdge(const QWidget* AParent)
{
    int result = 0;
    for (const QWidget* w : ChildControls(AParent))
        result = std::max(result, w->y() + w->height());
    return result;
}

} // namespace

void TnFMXTools::InsertText(QLineEdit* AEdit, const QString& AInsertText)
{
    // QLineEdit::insert replaces the selection itself, so no cursor work is needed here.
    AEdit->insert(AInsertText);
}

void TnFMXTools::InsertText(QPlainTextEdit* AMemo, const QString& AInsertText)
{
    // textCursor returns a copy; setting it back makes the widget's caret the one that sits right
    // after the insertion.
    QTextCursor cursor = AMemo->textCursor();
    cursor.insertText(AInsertText);
    AMemo->setTextCursor(cursor);
}

void TnFMXTools::MakeScreenshot(QWidget* AControl, QImage& ABitmap)
{
    const QSize size = AControl->size();
    QSize target = size;
    const int largest = std::max(size.width(), size.height());
    // Example: a 40000 x 1000 control gives the factor 32767 / 40000 = 0.819175 and the target
    // 32767 x 819.
    if (largest > MaxBitmapSide) {
        const double factor = double(MaxBitmapSide) / largest;
        target = QSize(RoundToInt(size.width() * factor), RoundToInt(size.height() * factor));
    }
    ABitmap = QImage(target, QImage::Format_ARGB32_Premultiplied);
    // With ratio 1 the image is measured in plain pixels, so the painter's scale below is all that
    // maps control coordinates onto it.
    ABitmap.setDevicePixelRatio(1.0);
    ABitmap.fill(Qt::transparent);
    // A null image (zero-size control or failed allocation) gets no painter and ABitmap stays
    // null; this also keeps the scale below from dividing by a zero width or height.
    if (ABitmap.isNull()) return;
    QPainter painter(&ABitmap);
    // Both factors are 1 unless the image was reduced; rounding makes the two reduced factors
    // differ slightly.
    painter.scale(double(target.width()) / size.width(), double(target.height()) / size.height());
    // DrawChildren without DrawWindowBackground leaves the transparent fill wherever the control
    // paints nothing.
    AControl->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void TnFMXTools::ChangeParent(QWidget* AControl, QWidget* AControlParent, TAlignLayout AAlign)
{
    if (AControl->parentWidget() == AControlParent) return;
    // Read before setParent, because re-parenting hides the widget.
    const bool hidden = IsExplicitlyHidden(AControl);
    // The margins come from the old parent's dock and are reused in the new one.
    const QMargins margins = TakeFromLayout(AControl);
    AControl->setParent(AControlParent);
    // Without a parent the control is merely detached; showing it would open it as a window.
    if (!AControlParent) return;
    PutIntoLayout(AControlParent, AControl, AAlign, margins);
    // show undoes the hide that setParent caused; an explicitly hidden control stays hidden.
    if (!hidden) AControl->show();
}

void TnFMXTools::ChangeHeight(QWidget* AControl, bool AVisible)
{
    const int height = AControl->height();
    // Example: a 30-pixel control collapsed stores 30.0 in TagFloat; a second collapse sees height
    // 0 and keeps that 30.
    if (!AVisible && height != 0) {
        AControl->setProperty(TagFloatProperty, float(height));
        // setFixedHeight fixes both minimum and maximum, so no layout can grow the collapsed
        // control.
        AControl->setFixedHeight(0);
    } else if (AVisible && height == 0) {
        AControl->setFixedHeight(RoundToInt(AControl->property(TagFloatProperty).toDouble()));
    }
}

void TnFMXTools::ShowPopupMenu(QWidget* AObject, QMenu* APopupMenu)
{
    // The point (0, height) is the control's bottom-left corner; mapToGlobal turns it into the
    // screen coordinates that popup expects.
    APopupMenu->popup(AObject->mapToGlobal(QPoint(0, AObject->height())));
}

void TnFMXTools::ReplaceControlsText(QWidget* AForm, const QString& AOldText, const QString& ANewText)
{
    // findChildren searches every level, not only direct children, and QAbstractButton covers
    // push, tool, check and radio buttons. The copy is needed because QString::replace changes the
    // string it is called on.
    for (QAbstractButton* button : AForm->findChildren<QAbstractButton*>())
        button->setText(QString(button->text()).replace(AOldText, ANewText, Qt::CaseSensitive));
    for (QLabel* label : AForm->findChildren<QLabel*>())
        label->setText(QString(label->text()).replace(AOldText, ANewText, Qt::CaseSensitive));
}

void TnFMXTools::FormSetStyle(QWidget* AForm, const QString& AStyleSheet, const QString& AButtonStyleLookup)
{
    AForm->setStyleSheet(AStyleSheet);
    ComponentSetStyle(AForm, AButtonStyleLookup);
}

void TnFMXTools::ComponentSetStyle(QObject* AComponent, const QString& AButtonStyleLookup)
{
    // All descendants on every level, walked from the last one found back to the first.
    const QList<QObject*> owned = AComponent->findChildren<QObject*>();
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) {
        if (auto* tabs = qobject_cast<QTabWidget*>(*it)) {
            // Minimum 0 together with maximum QWIDGETSIZE_MAX undoes any fixed height set on the
            // tab bar.
            tabs->tabBar()->setMinimumHeight(0);
            tabs->tabBar()->setMaximumHeight(QWIDGETSIZE_MAX);
        } else if (auto* button = qobject_cast<QPushButton*>(*it)) {
            // Setting the property does not restyle the button by itself; Repolish makes the style
            // sheet's attribute selectors see the new value.
            button->setProperty(StyleLookupProperty, AButtonStyleLookup);
            Repolish(button);
        }
    }
}

int TnFMXTools::GetControlZOrder(const QWidget* AControl)
{
    if (!AControl || !AControl->parentWidget()) return -1;
    // The cast only lets indexOf take the list's element type. A control that is a window is not
    // among its parent's child controls and yields -1.
    return int(ChildControls(AControl->parentWidget()).indexOf(const_cast<QWidget*>(AControl)));
}

bool TnFMXTools::SetControlZOrder(QWidget* AControl, int ANewZorder)
{
    QWidget* parent = AControl ? AControl->parentWidget() : nullptr;
    if (!parent || ANewZorder < 0) return false;
    QList<QWidget*> order = ChildControls(parent);
    const int current = int(order.indexOf(AControl));
    // Example: with 5 controls, ANewZorder 9 is clamped to 4, the top.
    const int target = std::min(ANewZorder, int(order.size()) - 1);
    // current is below 0 when the control is a window and so not stacked among its parent's
    // controls.
    if (current < 0 || target == current) return false;
    // Only the copied list is reordered here; the widgets themselves change order only through the
    // raise calls below.
    order.move(current, target);
    // Raising puts a control on top; raising the control and then everything above it in the new
    // order rebuilds the stack from that index upwards.
    for (int i = target; i < order.size(); ++i)
        order[i]->raise();
    parent->update();
    return true;
}

void TnFMXTools::ZOrderToTag(QWidget* AParentControl)
{
    const QList<QWidget*> children = ChildControls(AParentControl);
    for (int i = 0; i < children.size(); ++i) {
        // Indexes restart at 0 on every level, so a tag is unique only among siblings.
        children[i]->setProperty(TagProperty, i);
        ZOrderToTag(children[i]);
    }
}

void TnFMXTools::ZOrderFromTag(QWidget* AParentControl)
{
    QList<QWidget*> children = ChildControls(AParentControl);
    // stable_sort keeps controls with equal tags, or with no tag (which reads as 0), in their
    // current relative order.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* A, const QWidget* B) {
        return A->property(TagProperty).toInt() < B->property(TagProperty).toInt();
    });
    for (QWidget* child : children) {
        // Raising in ascending tag order leaves the highest tag on top, which reproduces the
        // stored order; each child's own children are then restored the same way.
        child->raise();
        ZOrderFromTag(child);
    }
}

void TnFMXTools::InitLayout(QWidget* ALayout, bool AVisible, int AMarginRight)
{
    ALayout->setVisible(AVisible);
    SetLayoutWidth(ALayout, AMarginRight);
}

int TnFMXTools::SetLayoutWidth(QWidget* ALayout, int AMarginRight)
{
    int width = LargestRightEdge(ALayout);
    // A container without children, or whose children end at x 0, gets width 0 with no margin.
    // Example: children ending at 120 and 200 with margin 8 give 208.
    if (width != 0) width += AMarginRight;
    ALayout->setFixedWidth(width);
    return width;
}

QWidget* TnFMXTools::HideEmptyTabs(QTabWidget* ATabControl, bool ANoTabs)
{
    // isVisibleTo(page) asks whether the control would show if its page were shown, so pages of
    // unselected tabs still count their controls.
    auto visibleControls = [ATabControl](int AIndex) {
        QList<QWidget*> result;
        QWidget* page = ATabControl->widget(AIndex);
        for (QWidget* w : ChildControls(page))
            if (w->isVisibleTo(page)) result << w;
        return result;
    };

    if (!ANoTabs) {
        int first = -1;
        for (int i = 0; i < ATabControl->count(); ++i) {
            const bool used = !visibleControls(i).isEmpty();
            // setTabVisible hides a tab without removing its page, so the indexes of the loop stay
            // valid.
            ATabControl->setTabVisible(i, used);
            if (used && first < 0) first = i;
        }
        // When no tab is used nothing is selected and the whole tab widget is hidden.
        if (first < 0)
            ATabControl->hide();
        else
            ATabControl->setCurrentIndex(first);
        return nullptr;
    }

    QWidget* parent = ATabControl->parentWidget();
    // The container is a sibling of the tab widget; with a null parent it would be a window, and
    // it is then left unshown.
    auto* container = new QWidget(parent);
    auto* containerDock = new TDockLayout(container);
    // The tab widget's place is taken in one of three ways: the same index, alignment and margins
    // in a parent dock, replaceWidget in another kind of layout, or its geometry when there is no
    // layout.
    if (TDockLayout* dock = DockOf(parent))
        dock->InsertWidget(dock->indexOf(ATabControl), container, dock->Align(ATabControl),
                           dock->Margins(ATabControl));
    else if (parent && parent->layout())
        parent->layout()->replaceWidget(ATabControl, container);
    else
        container->setGeometry(ATabControl->geometry());

    for (int i = 0; i < ATabControl->count(); ++i) {
        // Alignments come from the page's own dock and are read before each control leaves it;
        // controls on a page without a dock get None.
        const TDockLayout* pageDock = DockOf(ATabControl->widget(i));
        for (QWidget* w : visibleControls(i)) {
            const TAlignLayout align = pageDock ? pageDock->Align(w) : TAlignLayout::None;
            // TakeFromLayout reads the margins and removes the control from the page's layout
            // before setParent moves it.
            const QMargins margins = TakeFromLayout(w);
            w->setParent(container);
            containerDock->AddWidget(w, align, margins);
            // show undoes the hide that setParent causes; only controls that were visible on their
            // page were collected.
            w->show();
        }
    }
    ATabControl->hide();
    if (parent) container->show();
    return container;
}

QSizeF TnFMXTools::TabControlOptimumSize(QTabWidget* ATabControl)
{
    // The widest and tallest edges are taken independently, so they may come from different pages.
    // Example: pages reaching 300 x 100 and 200 x 250 give 300 x 250.
    QSizeF result(0, 0);
    for (int i = 0; i < ATabControl->count(); ++i) {
        const QWidget* page = ATabControl->widget(i);
        result = result.expandedTo(QSizeF(LargestRightEdge(page), LargestBottomEdge(page)));
    }
    return result;
}

void TnFMXTools::ExpanderAutoHeight(QWidget* AExpander, bool AFixPadding)
{
    // The child list and the bottom edge are read before the height changes.
    const QList<QWidget*> children = ChildControls(AExpander);
    int height = LargestBottomEdge(AExpander);
    // A docked container's padding is its layout's contents margins.
    TDockLayout* dock = DockOf(AExpander);
    const QMargins padding = dock ? dock->contentsMargins() : AExpander->contentsMargins();
    if (AFixPadding) {
        height += padding.top() + padding.bottom();
        // The first child in stacking order adds its y, not necessarily the topmost child.
        // Example: bottom edge 150, padding 4 top and 6 bottom, first child at y 10 give 170.
        if (!children.isEmpty()) height += children.first()->y();
    }
    AExpander->setFixedHeight(height);
    if (!AFixPadding) return;
    // Every child gets the same padding as its dock margins; a container without a dock layout
    // only had its padding counted in the height.
    if (TDockLayout* dock = DockOf(AExpander))
        for (QWidget* child : children)
            dock->SetMargins(child, padding);
}
