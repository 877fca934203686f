#pragma once
// The designer's layer list: a tree with the columns "Caption" (edited in place), "Show" and
// "Lock" (eye and padlock icons in place of check boxes), without headings, several rows
// selectable. The form only sets the tree up, paints the focused row and the icons and picks the
// icon set for a dark or light style; the layer-list observer (Obj.DocClientFncTreeView.h) fills
// it and turns its events into document changes. Only LayoutForm is shown, inside the designer.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTreeWidget;
class TDocTree;

class TFormDocTreeView : public QObject
{
public:
    static constexpr int FColumnCaption = 0;
    static constexpr int FColumnShow = 1;
    static constexpr int FColumnLock = 2;

    // Builds the layout and sets the tree up (FormCreate).
    explicit TFormDocTreeView(QObject* AParent = nullptr);
    // Frees the layout wherever it was put.
    ~TFormDocTreeView() override;

    QWidget* LayoutForm() const { return FLayoutForm; }
    QTreeWidget* TreeViewDoc() const { return FTreeViewDoc; }

    // Styles the layout with the style sheet and picks the icon set: the dark one when the style
    // sheet's text says "Dark" (any letter case), else the light one.
    void Init(const QString& AStyleBook);
    QString StyleBook() const { return FStyleBook; }
    bool IsDark() const;

    // The document; set by the designer, not owned.
    TDocTree* DocTree = nullptr;

    // The picture a check column shows for a state: the eye or crossed eye ("Show"), the closed
    // or open padlock ("Lock"); null for other columns.
    QPixmap CheckIcon(int AColumn, bool AChecked) const;
    // The fill of the focused row.
    quint32 FocusedRowColor() const;

private:
    QPointer<QWidget> FLayoutForm;
    QTreeWidget* FTreeViewDoc = nullptr;
    QString FStyleBook;
    // The folder of the picked icon set in the resources.
    QString FIconFolder;
};
