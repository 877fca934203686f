#pragma once
// How the screens place their controls: by docking. Each control is aligned to an edge (or fills
// what is left) and has margins of its own, and the parent has a padding. Every screen of the
// program uses this layout for that, so a description such as "top-aligned, 40 high, margins
// 8, 4, 8, 4" is written down as
//     dock->AddWidget(edit, TAlignLayout::Top, QMargins(8, 4, 8, 4));  edit->setFixedHeight(40);
// and the parent's padding is the layout's contents margins (0 by default; no spacing between
// controls, the margins make the gaps).
//
// Placement rules:
//  - the edges are served in this order: MostTop, MostBottom, MostLeft, MostRight, Top, Bottom,
//    Left, Right; each control takes a strip off the remaining area at its edge, so top and
//    bottom strips span the full width that is left and left and right strips the height that
//    is left after them; controls of one kind stack from their edge inwards in the order they
//    were added (a control added later lies further inside);
//  - a top or bottom strip is as high as the control's size hint within its minimum and
//    maximum height (height-for-width when the control has one, so word-wrapping labels
//    grow); a left or right strip is as wide as its size hint within its minimum and maximum
//    width. A fixed height or width is how a screen gives a docked control its size;
//  - Client controls fill what remains after all edges (each the whole remaining area);
//  - None controls keep the geometry their owner gives them;
//  - hidden controls take no room.

#include <QLayout>
#include <QMargins>
#include <QVector>
#include <cstdint>

enum class TAlignLayout : uint8_t {
    None,
    Top,
    Left,
    Right,
    Bottom,
    MostTop,
    MostLeft,
    MostRight,
    MostBottom,
    Client
};

class TDockLayout : public QLayout
{
    Q_OBJECT
public:
    explicit TDockLayout(QWidget* AParent = nullptr);
    ~TDockLayout() override;

    // Adds the widget (re-parenting it to the layout's widget) as the innermost control of its
    // alignment.
    void AddWidget(QWidget* AWidget, TAlignLayout AAlign, const QMargins& AMargins = QMargins());
    // As AddWidget, at item position AIndex (clamped to the ends); among controls of the same
    // alignment, the earlier position lies nearer to the edge.
    void InsertWidget(int AIndex, QWidget* AWidget, TAlignLayout AAlign,
                      const QMargins& AMargins = QMargins());

    // The alignment and margins of a widget of this layout (None and no margins for others).
    TAlignLayout Align(const QWidget* AWidget) const;
    void SetAlign(const QWidget* AWidget, TAlignLayout AAlign);
    QMargins Margins(const QWidget* AWidget) const;
    void SetMargins(const QWidget* AWidget, const QMargins& AMargins);

    // QLayout: items added through the generic interface are not aligned (None).
    void addItem(QLayoutItem* AItem) override;
    int count() const override;
    QLayoutItem* itemAt(int AIndex) const override;
    QLayoutItem* takeAt(int AIndex) override;
    void setGeometry(const QRect& ARect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;

private:
    struct TDockItem
    {
        QLayoutItem* Item;
        TAlignLayout Align;
        QMargins Margins;
    };
    int IndexOfWidget(const QWidget* AWidget) const;
    QSize CalcSize(bool AMinimum) const;

    QVector<TDockItem> FItems;
};
