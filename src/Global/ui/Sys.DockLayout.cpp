/*
 * Lays out docked widgets from a single list of items, each with an alignment and its own margins.
 * setGeometry walks the edge alignments in a fixed order, and within each edge the items in list
 * order; it cuts a strip off the remaining rectangle for every visible item and gives Client items
 * what is left. CalcSize walks the same order backwards and adds the strips up around the largest
 * client. The list owns its QLayoutItems: takeAt hands one out, and the destructor deletes all
 * that remain.
 */
#include "Sys.DockLayout.h"

#include <QWidget>
#include <algorithm>

namespace {

// The order in which the edges take their strips; Client and None are not edges.
constexpr TAlignLayout kEdgeOrder[] = {
    TAlignLayout::MostTop, TAlignLayout::MostBottom, TAlignLayout::MostLeft, TAlignLayout::MostRight,
    TAlignLayout::Top,     TAlignLayout::Bottom,     TAlignLayout::Left,     TAlignLayout::Right};

// Only the four top and bottom alignments are horizontal strips; every other alignment that
// reaches the strip code is a left or right strip.
bool IsHorizontalStrip(TAlignLayout AAlign)
{
    switch (AAlign) {
    case TAlignLayout::Top:
    case TAlignLayout::Bottom:
    case TAlignLayout::MostTop:
    case TAlignLayout::MostBottom:
        return true;
    default:
        return false;
    }
}

} // namespace

TDockLayout::TDockLayout(QWidget* AParent) : QLayout(AParent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TDockLayout::~TDockLayout()
{
    // takeAt(0) returns null once the list is empty, and that ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TDockLayout::AddWidget(QWidget* AWidget, TAlignLayout AAlign, const QMargins& AMargins)
{
    InsertWidget(int(FItems.size()), AWidget, AAlign, AMargins);
}

void TDockLayout::InsertWidget(int AIndex, QWidget* AWidget, TAlignLayout AAlign, const QMargins& AMargins)
{
    // addChildWidget re-parents the widget to the layout's widget before it joins the list.
    addChildWidget(AWidget);
    // An index of -3 becomes 0, and any index past the end appends the item.
    const int index = std::clamp(AIndex, 0, int(FItems.size()));
    // The QWidgetItem is created here and belongs to the list until takeAt hands it out.
    FItems.insert(index, TDockItem{new QWidgetItem(AWidget), AAlign, AMargins});
    invalidate();
}

int TDockLayout::IndexOfWidget(const QWidget* AWidget) const
{
    // The first item that holds the widget wins; the result is -1 when no item holds it.
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i].Item->widget() == AWidget) return i;
    return -1;
}

TAlignLayout TDockLayout::Align(const QWidget* AWidget) const
{
    const int i = IndexOfWidget(AWidget);
    return i < 0 ? TAlignLayout::None : FItems[i].Align;
}

void TDockLayout::SetAlign(const QWidget* AWidget, TAlignLayout AAlign)
{
    const int i = IndexOfWidget(AWidget);
    if (i < 0) return;
    FItems[i].Align = AAlign;
    invalidate();
}

QMargins TDockLayout::Margins(const QWidget* AWidget) const
{
    const int i = IndexOfWidget(AWidget);
    return i < 0 ? QMargins() : FItems[i].Margins;
}

void TDockLayout::SetMargins(const QWidget* AWidget, const QMargins& AMargins)
{
    const int i = IndexOfWidget(AWidget);
    if (i < 0) return;
    FItems[i].Margins = AMargins;
    invalidate();
}

void TDockLayout::addItem(QLayoutItem* AItem)
{
    // Generic items get alignment None and no margins, so setGeometry never places them.
    FItems.append(TDockItem{AItem, TAlignLayout::None, QMargins()});
    invalidate();
}

int TDockLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem* TDockLayout::itemAt(int AIndex) const
{
    return (AIndex >= 0 && AIndex < FItems.size()) ? FItems[AIndex].Item : nullptr;
}

QLayoutItem* TDockLayout::takeAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size()) return nullptr;
    QLayoutItem* item = FItems.takeAt(AIndex).Item;
    invalidate();
    return item;
}

void TDockLayout::setGeometry(const QRect& ARect)
{
    QLayout::setGeometry(ARect);
    // Remaining area as edges; kept as integers that may cross (a negative size becomes 0).
    const QRect inner = ARect.marginsRemoved(contentsMargins());
    int left = inner.left();
    int top = inner.top();
    // right and bottom are one past the last pixel, so right - left is the width.
    int right = inner.left() + inner.width();
    int bottom = inner.top() + inner.height();

    for (TAlignLayout edge : kEdgeOrder) {
        for (const TDockItem& d : FItems) {
            // Hidden items take no room, because they are skipped here and again for Client.
            if (d.Align != edge || d.Item->isEmpty()) continue;
            const QMargins& m = d.Margins;
            if (IsHorizontalStrip(edge)) {
                // The strip spans the remaining width less the item's side margins; for example,
                // 300 wide with margins of 8 and 8 gives 284.
                const int w = std::max(0, right - left - m.left() - m.right());
                const int h =
                    d.Item->hasHeightForWidth() ? d.Item->heightForWidth(w) : d.Item->sizeHint().height();
                const bool atTop = edge == TAlignLayout::Top || edge == TAlignLayout::MostTop;
                // A bottom strip is placed upward from the current bottom edge, less its bottom
                // margin.
                const int y = atTop ? top + m.top() : bottom - m.bottom() - h;
                d.Item->setGeometry(QRect(left + m.left(), y, w, h));
                // The remaining area shrinks by the strip plus both of its margins, so the next
                // item at this edge lies further in; for example, top 0 with margins 4 and 4 and
                // height 40 moves top to 48.
                if (atTop)
                    top += m.top() + h + m.bottom();
                else
                    bottom -= m.top() + h + m.bottom();
            } else {
                // A side strip takes its size hint's width and the height that the strips placed
                // so far have left.
                const int w = d.Item->sizeHint().width();
                const int h = std::max(0, bottom - top - m.top() - m.bottom());
                const bool atLeft = edge == TAlignLayout::Left || edge == TAlignLayout::MostLeft;
                const int x = atLeft ? left + m.left() : right - m.right() - w;
                d.Item->setGeometry(QRect(x, top + m.top(), w, h));
                if (atLeft)
                    left += m.left() + w + m.right();
                else
                    right -= m.left() + w + m.right();
            }
        }
    }
    // Every Client item gets the same remaining rectangle, each inside its own margins; if the
    // edges have crossed, the item gets zero size.
    for (const TDockItem& d : FItems) {
        if (d.Align != TAlignLayout::Client || d.Item->isEmpty()) continue;
        const QMargins& m = d.Margins;
        d.Item->setGeometry(QRect(left + m.left(), top + m.top(),
                                  std::max(0, right - left - m.left() - m.right()),
                                  std::max(0, bottom - top - m.top() - m.bottom())));
    }
}

// Built from the centre outwards: the largest client control, then every edge strip from the
// innermost to the outermost, each adding its extent across its edge and widening the other
// direction to its own need.
QSize TDockLayout::CalcSize(bool AMinimum) const
{
    // Each item's needed size includes its own margins.
    auto need = [AMinimum](const TDockItem& d) {
        const QSize s = AMinimum ? d.Item->minimumSize() : d.Item->sizeHint();
        return s.grownBy(d.Margins);
    };
    QSize total(0, 0);
    for (const TDockItem& d : FItems)
        if (d.Align == TAlignLayout::Client && !d.Item->isEmpty()) total = total.expandedTo(need(d));
    // For example, a 100x50 client with a 120x40 top strip around it gives 120 wide and 50 + 40 =
    // 90 high.
    for (auto edge = std::rbegin(kEdgeOrder); edge != std::rend(kEdgeOrder); ++edge) {
        for (auto d = FItems.crbegin(); d != FItems.crend(); ++d) {
            if (d->Align != *edge || d->Item->isEmpty()) continue;
            const QSize s = need(*d);
            if (IsHorizontalStrip(*edge))
                total = QSize(std::max(total.width(), s.width()), total.height() + s.height());
            else
                total = QSize(total.width() + s.width(), std::max(total.height(), s.height()));
        }
    }
    const QMargins m = contentsMargins();
    return total.grownBy(m);
}

QSize TDockLayout::sizeHint() const
{
    return CalcSize(false);
}

QSize TDockLayout::minimumSize() const
{
    return CalcSize(true);
}

Qt::Orientations TDockLayout::expandingDirections() const
{
    // The layout expands in both directions, so the parent passes it any extra room, and the
    // Client items take that room.
    return Qt::Horizontal | Qt::Vertical;
}
