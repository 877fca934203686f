/*
 * Builds the designer's layer list: a three-column QTreeWidget placed in a parentless host widget
 * that the form deletes in its destructor. A delegate tints the focused row and draws the Show and
 * Lock check states as icons instead of check boxes, and it lets only the caption be edited. A
 * filter on the viewport turns a left press on a check cell into a toggle and leaves the selection
 * unchanged. Init stores the style sheet and picks the dark or light icon folder. The delegate
 * asks the form for the icon and the fill each time it paints, so the repaint that Init requests
 * shows the new set.
 */
#include "Form.DocTreeView.h"

#include "Sys.DockLayout.h"
#include "Sys.EventGuard.h"
#include "ToolClass.nFMXTools.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// Root of the icon resources; "light/" or "dark/" and then the icon file name are appended to it.
const QString IconRoot = QStringLiteral(":/designer/icons/");

// True only for the Show and Lock columns, whose check states are drawn as icons.
bool IsCheckColumn(int AColumn)
{
    return AColumn == TFormDocTreeView::FColumnShow || AColumn == TFormDocTreeView::FColumnLock;
}

// Paints the focused row's fill and the check columns as icons, and edits only captions.
class TDocTreeViewDelegate : public QStyledItemDelegate
{
public:
    // Holds the form by reference. The delegate is parented to the tree, which lives inside the
    // host widget the form's destructor deletes, so the delegate goes first.
    TDocTreeViewDelegate(const TFormDocTreeView& AForm, QObject* AParent)
        : QStyledItemDelegate(AParent), FForm(AForm)
    {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override
    {
        // Every cell whose column-0 sibling is the current index's column-0 sibling gets the fill,
        // so the whole focused row is tinted before the cell content is drawn over it.
        const auto* view = qobject_cast<const QAbstractItemView*>(AOption.widget);
        if (view && view->currentIndex().isValid() &&
            view->currentIndex().siblingAtColumn(0) == AIndex.siblingAtColumn(0))
            APainter->fillRect(AOption.rect, QColor::fromRgba(FForm.FocusedRowColor()));
        // The caption column, and rows without check data such as the page row, fall through to
        // default painting.
        const QVariant check = AIndex.data(Qt::CheckStateRole);
        if (!IsCheckColumn(AIndex.column()) || !check.isValid()) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        // A copy of the option prepared by initStyleOption, so the style draws only the item panel
        // (background and selection) and no check box indicator.
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, APainter, option.widget);
        // Anything other than Qt::Checked, including a partial check, counts as unchecked.
        const QPixmap icon = FForm.CheckIcon(AIndex.column(), check.toInt() == Qt::Checked);
        // A missing resource gives a null pixmap, and the cell then keeps only its panel.
        if (icon.isNull()) return;
        // Centres a 16x16 icon. For example, a cell at x 100..123 and y 0..19 has QRect::center
        // (111, 9), so the target is x 104..119 and y 2..17.
        const QRect target(AOption.rect.center() - QPoint(7, 7), QSize(16, 16));
        // save and restore keep the smooth-transform hint from carrying over to the cells painted
        // next.
        APainter->save();
        APainter->setRenderHint(QPainter::SmoothPixmapTransform);
        APainter->drawPixmap(target, icon);
        APainter->restore();
    }

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override
    {
        // With no editor, a double-click or the edit key on a Show or Lock cell opens nothing.
        if (AIndex.column() != TFormDocTreeView::FColumnCaption) return nullptr;
        return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
    }

private:
    // Not owned.
    const TFormDocTreeView& FForm;
};

// A press on a check column toggles the check and nothing else: the selection stays as it is, so
// that a check on one of several selected rows applies to all of them.
class TCheckClickFilter : public QObject
{
public:
    // Parented to the tree, so it is freed together with it.
    TCheckClickFilter(QTreeWidget* ATree) : QObject(ATree), FTree(ATree) {}

protected:
    // Installed on the viewport. Returning true swallows the event, so the view neither selects,
    // changes the current row nor starts an edit for that check cell.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        const QEvent::Type type = AEvent->type();
        // Moves, wheel events and the like pass through untouched.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(AWatched, AEvent);
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // Viewport coordinates, matching indexAt, because the filter sits on the viewport.
        const QModelIndex index = FTree->indexAt(mouse->position().toPoint());
        QTreeWidgetItem* row = FTree->itemFromIndex(index);
        // Presses outside any row, on the caption, or on the uncheckable page row keep the view's
        // normal behaviour.
        if (!row || !IsCheckColumn(index.column()) || !(row->flags() & Qt::ItemIsUserCheckable))
            return QObject::eventFilter(AWatched, AEvent);
        // Only a left press toggles. The release and double-click of the same gesture are still
        // swallowed, so the view never acts on them and the state is not flipped twice.
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            Guarded([&] {
                row->setCheckState(index.column(), row->checkState(index.column()) == Qt::Checked
                                                       ? Qt::Unchecked
                                                       : Qt::Checked);
            });
        return true;
    }

private:
    QTreeWidget* FTree;
};

} // namespace

// The host widget has no parent. The light icon set is used until Init picks one from the style
// sheet.
TFormDocTreeView::TFormDocTreeView(QObject* AParent)
    : QObject(AParent), FLayoutForm(new QWidget()), FIconFolder(IconRoot + QStringLiteral("light/"))
{
    setObjectName(QStringLiteral("FormDocTreeView"));
    FLayoutForm->setObjectName(QStringLiteral("LayoutForm"));
    auto* dock = new TDockLayout(FLayoutForm);
    FTreeViewDoc = new QTreeWidget(FLayoutForm);
    FTreeViewDoc->setObjectName(QStringLiteral("TreeViewDoc"));
    dock->AddWidget(FTreeViewDoc, TAlignLayout::Client);

    QTreeWidget* tree = FTreeViewDoc;
    // Painting stays off while the tree is configured and is switched back on at the end.
    tree->setUpdatesEnabled(false);
    // Fixed colours for the tree and the selected row. Only the focused-row fill and the icons
    // follow the style sheet passed to Init.
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #303030; color: #E8E8E8; border: none; outline: 0; }"
        "QTreeWidget::item:selected { background: #00518F; color: #FFFFFF; border: 1px solid #00518F; }"
        "QTreeWidget::branch { background: #303030; }"));
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    tree->clear();
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setColumnCount(3);
    // The labels exist only for the header, which is hidden on the next line.
    tree->setHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Show"), QStringLiteral("Lock")});
    tree->setHeaderHidden(true);
    // Editing starts only on a double-click or the platform edit key; the delegate further limits
    // it to the caption column.
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    // The caption stretches over whatever width the two icon columns leave, so its 120 below is
    // only a starting size.
    header->setSectionResizeMode(FColumnCaption, QHeaderView::Stretch);
    header->setSectionResizeMode(FColumnShow, QHeaderView::Interactive);
    header->setSectionResizeMode(FColumnLock, QHeaderView::Interactive);
    header->resizeSection(FColumnCaption, 120);
    header->resizeSection(FColumnShow, 24);
    header->resizeSection(FColumnLock, 30);
    tree->headerItem()->setTextAlignment(FColumnLock, Qt::AlignLeading | Qt::AlignVCenter);
    // Parented to the tree, which frees it.
    tree->setItemDelegate(new TDocTreeViewDelegate(*this, tree));
    // The filter goes on the viewport because the view's mouse events arrive there.
    tree->viewport()->installEventFilter(new TCheckClickFilter(tree));
    tree->setUpdatesEnabled(true);
}

TFormDocTreeView::~TFormDocTreeView()
{
    // QPointer yields null once the widget has been deleted elsewhere, for example with a parent
    // it was docked into, and deleting null does nothing.
    delete FLayoutForm.data();
}

void TFormDocTreeView::Init(const QString& AStyleBook)
{
    // Stored first because IsDark reads it on the line after next.
    FStyleBook = AStyleBook;
    if (FLayoutForm) nFMXTools::FormSetStyle(FLayoutForm, AStyleBook, QString());
    // For example, "StyleDark" picks "dark/", and "Light" or an empty name picks "light/".
    FIconFolder = IconRoot + (IsDark() ? QStringLiteral("dark/") : QStringLiteral("light/"));
    // Repaints so the delegate fetches the new icons and fill colour.
    if (FTreeViewDoc) FTreeViewDoc->viewport()->update();
}

bool TFormDocTreeView::IsDark() const
{
    // A case-insensitive substring test, so "MyDARKTheme" also counts as dark.
    return FStyleBook.contains(QLatin1String("Dark"), Qt::CaseInsensitive);
}

QPixmap TFormDocTreeView::CheckIcon(int AColumn, bool AChecked) const
{
    QString name;
    if (AColumn == FColumnShow)
        name = AChecked ? QStringLiteral("eye") : QStringLiteral("eye_crossed");
    else if (AColumn == FColumnLock)
        name = AChecked ? QStringLiteral("lock_closed") : QStringLiteral("lock_open");
    else
        return QPixmap();
    // Loaded from the resources on every call; the result is null when the file does not exist.
    return QPixmap(FIconFolder + name + QStringLiteral(".png"));
}

quint32 TFormDocTreeView::FocusedRowColor() const
{
    // Opaque ARGB values, one for each theme.
    return IsDark() ? 0xFF0081CF : 0xFF99CCFF;
}
