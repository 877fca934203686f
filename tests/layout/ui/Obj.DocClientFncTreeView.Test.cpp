// The layer list both ways: document operations show in its rows, and what the user does in the
// list changes the document and the other observers.
#include "Obj.DocClientFncTreeView.h"

#include "DocEditFixture.h"
#include "Fmx.nSelection.h"
#include "Form.DocTreeView.h"
#include "Obj.DocClientDocViewer.h"
#include "ToolObj.nClipboard.h"
#include "ToolObj.nFileDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

class LayerListTest : public DocEditFixture
{
protected:
    LayerListTest() { SetPage(1000, 600); }

    // Finds the tree by its object name among the designer's widgets; the tests drive and read
    // this widget directly.
    QTreeWidget& Tree() { return *Widget<QTreeWidget>("TreeViewDoc"); }
    // The rows as "caption show lock", top to bottom (children indented).
    QStringList Rows()
    {
        QStringList rows;
        // QTreeWidgetItemIterator walks the rows depth first, so each child's line follows its
        // parent's line.
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
            QString line = (*it)->text(0);
            // Only checkable rows get the show and lock states appended; a row without check
            // boxes, such as the page row in the last tests, gives just its caption.
            if ((*it)->flags() & Qt::ItemIsUserCheckable)
                line += QStringLiteral(" %1 %2").arg(
                    (*it)->checkState(1) == Qt::Checked ? QStringLiteral("shown") : QStringLiteral("hidden"),
                    (*it)->checkState(2) == Qt::Checked ? QStringLiteral("locked") : QStringLiteral("free"));
            rows << line;
        }
        return rows;
    }
    QTreeWidgetItem* Row(int AIndex) { return Tree().topLevelItem(AIndex); }
    PItem Named(const QString& ACaption)
    {
        // Walks every node of the document tree in order and returns the first one whose caption
        // matches, or nullptr when none does.
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (Item(node).Caption == ACaption) return node;
        return nullptr;
    }
    QStringList Selected()
    {
        QStringList captions;
        // Captions come in the order of the document tree walk; the expectations below list them
        // front-most first, the same order as the rows.
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (Item(node).IsSelected()) captions << Item(node).Caption;
        return captions;
    }
    // A left press on a row's cell, as the mouse gives it.
    void PressCell(QTreeWidgetItem* ARow, int AColumn)
    {
        // The press lands on the centre of that column's cell, so the cell in the eye or padlock
        // column gets it, not just the row.
        const QPoint pos = Tree().visualRect(Tree().indexFromItem(ARow, AColumn)).center();
        QWidget* viewport = Tree().viewport();
        QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Press and release are both sent so the view sees a whole click; the release reports no
        // button still held.
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    // The selection frame's geometry, compared below against the union of the selected items'
    // bounds.
    QRectF Frame() { return Designer->DocViewer().Selection()->geometry(); }
};

TEST_F(LayerListTest, DocumentOperationsShowInTheRowsFrontMostFirst)
{
    Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    Add("ActionLayerAddEllipse", QRectF(10, 10, 100, 100));
    const PItem text = Add("ActionLayerAddText", QRectF(10, 10, 100, 100));
    // The page has no row; the front-most layer is the first row.
    EXPECT_EQ(Rows(), (QStringList{"Text_1 shown free", "Ellipse_1 shown free", "Rectangle_1 shown free"}));

    // The fields are set on the item directly, and the row is checked after ClientsUpdateItem has
    // sent the change to the observers.
    Item(text).IsVisible = false;
    Item(text).IsLocked = true;
    Item(text).Caption = QStringLiteral("Name");
    Doc.ClientsUpdateItem(text, nullptr);
    EXPECT_EQ(Rows()[0], QStringLiteral("Name hidden locked"));
    // A hidden item shows the crossed eye, a locked one the closed padlock.
    const TFormDocTreeView& form = Designer->FormDocTreeView();
    // Columns 1 and 2 are the show and lock columns read by Rows; each must have different icons
    // for its two states, and the two columns' icons must differ from each other.
    EXPECT_FALSE(form.CheckIcon(1, false).isNull());
    EXPECT_NE(form.CheckIcon(1, false).toImage(), form.CheckIcon(1, true).toImage());
    EXPECT_NE(form.CheckIcon(2, true).toImage(), form.CheckIcon(2, false).toImage());
    EXPECT_NE(form.CheckIcon(2, true).toImage(), form.CheckIcon(1, true).toImage());

    // An item of no kind has a row but nothing on the page.
    const PItem undefined = Doc.InsertItem(TDocItemKind::Undefined, false);
    // The new undefined item goes to the front, so it becomes the first row.
    EXPECT_EQ(Rows()[0], QStringLiteral("Undefined_1 shown free"));
    EXPECT_EQ(TDocClientDocView::ControlOf(&Item(undefined), 1), nullptr);
    // The list gives it a row even though the viewer has no control for it.
    EXPECT_NE(TDocClientFncTreeView::RowOf(&Item(undefined), 0), nullptr);

    // Front and back.
    Doc.DeSelectAll(true);
    Item(Named(QStringLiteral("Rectangle_1"))).SetIsSelected(true);
    // Only Rectangle_1 is selected, so the z-order actions move just that item.
    Trigger("ActionZOrderFront");
    EXPECT_EQ(Rows()[0], QStringLiteral("Rectangle_1 shown free"));
    Trigger("ActionZOrderBack");
    EXPECT_EQ(Rows().last(), QStringLiteral("Rectangle_1 shown free"));

    // Delete, cut and paste.
    TnClipboard clipboard(false);
    // The global clipboard is swapped for a local one for the cut and paste, and the previous
    // pointer is put back before the test goes on.
    TnClipboard* previous = gClipboard;
    gClipboard = &clipboard;
    Doc.DeSelectAll(true);
    Item(Named(QStringLiteral("Ellipse_1"))).SetIsSelected(true);
    Trigger("ActionClipboardCut");
    EXPECT_EQ(Rows(),
              (QStringList{"Undefined_1 shown free", "Name hidden locked", "Rectangle_1 shown free"}));
    Trigger("ActionClipboardPaste");
    // The pasted copy comes back as the front-most row, and its row is selected.
    EXPECT_EQ(Rows()[0], QStringLiteral("Ellipse_1 shown free"));
    EXPECT_TRUE(Row(0)->isSelected());
    gClipboard = previous;
    Doc.DeSelectAll(true);
    Item(Named(QStringLiteral("Undefined_1"))).SetIsSelected(true);
    Trigger("ActionLayerDelete");
    EXPECT_EQ(Rows(), (QStringList{"Ellipse_1 shown free", "Name hidden locked", "Rectangle_1 shown free"}));

    // Undo reloads the document: the same rows again.
    Trigger("ActionUndo");
    // Undo brings back the deleted Undefined_1 in its old place, between Ellipse_1 and Name.
    EXPECT_EQ(Rows(), (QStringList{"Ellipse_1 shown free", "Undefined_1 shown free", "Name hidden locked",
                                   "Rectangle_1 shown free"}));

    // A load shows the loaded layers in their order.
    QByteArray bytes;
    {
        // The write buffer is scoped so writing is done before the same bytes are read back.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Doc.SaveToStream(&buffer, QString()));
    }
    Doc.ClearWithNewPage();
    // The new page has no row, so an empty document gives an empty list.
    EXPECT_TRUE(Rows().isEmpty());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Loading the saved bytes must give the rows in the same order they had before the save.
    ASSERT_TRUE(Doc.LoadFromStream(buffer, QString()));
    EXPECT_EQ(Rows(), (QStringList{"Ellipse_1 shown free", "Undefined_1 shown free", "Name hidden locked",
                                   "Rectangle_1 shown free"}));
}

TEST_F(LayerListTest, SelectingAndFocusingRowsSelectsAndFocusesTheItems)
{
    const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    const PItem b = Add("ActionLayerAddEllipse", QRectF(300, 200, 100, 100));
    Add("ActionLayerAddText", QRectF(600, 10, 100, 100));
    Doc.DeSelectAll(true);

    // Two rows selected in the list: both items, and the frame around them.
    Row(2)->setSelected(true);
    Row(1)->setSelected(true);
    EXPECT_EQ(Selected(), (QStringList{"Ellipse_1", "Rectangle_1"}));
    // Row 2 is Rectangle_1 (10,10,100,100) and row 1 is Ellipse_1 (300,200,100,100); the frame
    // spans from (10,10) to (400,300), so it is 390 wide and 290 high.
    EXPECT_EQ(Frame(), QRectF(10, 10, 390, 290));
    Row(1)->setSelected(false);
    EXPECT_EQ(Selected(), QStringList{"Rectangle_1"});

    // The current row is the document's focused item, and the other way round.
    Tree().setCurrentItem(Row(1), 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(Doc.FocusedItem(), b);
    Doc.SetFocusedItem(a);
    // Row 2 is Rectangle_1, which is item a.
    EXPECT_EQ(Tree().currentItem(), Row(2));
    Doc.SetFocusedItem(nullptr);
    EXPECT_EQ(Tree().currentItem(), nullptr);

    // A selection made on the page shows in the list.
    Doc.DeSelectAll(false);
    Item(b).SetIsSelected(true);
    // The selection set on the item is sent to the observers in one batch, and the list mirrors
    // it: Ellipse_1 is row 1, Rectangle_1 is row 2.
    Doc.ClientsUpdateItems(nullptr);
    EXPECT_FALSE(Row(2)->isSelected());
    EXPECT_TRUE(Row(1)->isSelected());
}

TEST_F(LayerListTest, ShowOnOneOfSeveralSelectedRowsAppliesToAllOfThemWithOneSnapshot)
{
    const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    const PItem b = Add("ActionLayerAddEllipse", QRectF(300, 200, 100, 100));
    const PItem c = Add("ActionLayerAddText", QRectF(600, 10, 100, 100));
    Doc.DeSelectAll(true);
    Row(0)->setSelected(true);
    Row(2)->setSelected(true);
    // The history is emptied here, so the single Undo below must empty it again, which proves that
    // hiding two items took one snapshot.
    Doc.ResetUndo();

    // A press on the eye keeps the selection and hides both.
    PressCell(Row(2), TFormDocTreeView::FColumnShow);
    EXPECT_FALSE(Item(a).IsVisible);
    EXPECT_FALSE(Item(c).IsVisible);
    EXPECT_TRUE(Item(b).IsVisible);
    EXPECT_EQ(Selected(), (QStringList{"Text_1", "Rectangle_1"}));
    EXPECT_EQ(Rows(), (QStringList{"Text_1 hidden free", "Ellipse_1 shown free", "Rectangle_1 hidden free"}));
    // Hidden items are not on the page.
    QImage page;
    ASSERT_TRUE(Designer->MakeScreenShot(page));
    // Pixel (50,50) lies inside Rectangle_1's bounds (10,10,100,100); opaque white there means the
    // hidden rectangle is not drawn.
    EXPECT_EQ(page.pixel(50, 50), 0xFFFFFFFFu);

    Trigger("ActionUndo");
    // One undo empties the history that was reset above, so hiding both items took one snapshot.
    EXPECT_FALSE(Doc.CanUndo());
    EXPECT_EQ(Rows(), (QStringList{"Text_1 shown free", "Ellipse_1 shown free", "Rectangle_1 shown free"}));
}

TEST_F(LayerListTest, LockOnAnUnselectedRowSelectsThatItemAloneAndLocksIt)
{
    const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    const PItem b = Add("ActionLayerAddEllipse", QRectF(300, 200, 100, 100));
    Doc.DeSelectAll(true);
    Item(a).SetIsSelected(true);
    Doc.ClientsUpdateItems(nullptr);
    Doc.ResetUndo();

    // Row 0 is the front-most Ellipse_1 (item b), which is not selected while Rectangle_1 is.
    PressCell(Row(0), TFormDocTreeView::FColumnLock);
    EXPECT_EQ(Selected(), QStringList{"Ellipse_1"});
    EXPECT_EQ(Doc.FocusedItem(), b);
    EXPECT_TRUE(Item(b).IsLocked);
    EXPECT_FALSE(Item(a).IsLocked);
    EXPECT_EQ(Frame(), QRectF(300, 200, 100, 100));
    // After the press, row 0 (Ellipse_1) is the only selected row and row 1 (Rectangle_1) is
    // deselected.
    EXPECT_TRUE(Row(0)->isSelected());
    EXPECT_FALSE(Row(1)->isSelected());
    EXPECT_TRUE(Doc.CanUndo());
    // Unlocked again by the next press.
    PressCell(Row(0), TFormDocTreeView::FColumnLock);
    EXPECT_FALSE(Item(b).IsLocked);
}

TEST_F(LayerListTest, RenamingARowRenamesTheItemAndTakesASnapshot)
{
    const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    Doc.ResetUndo();
    // Editing the caption cell in the list writes the new text through to the item's Caption.
    Row(0)->setText(0, QStringLiteral("Frame"));
    EXPECT_EQ(Item(a).Caption, QStringLiteral("Frame"));
    Designer->UpdateGUI();
    EXPECT_TRUE(Designer->FileDialog().IsModified());
    Trigger("ActionUndo");
    // Undo restores the caption from before the rename, so a snapshot was taken for it.
    EXPECT_EQ(Rows(), QStringList{"Rectangle_1 shown free"});
}

TEST(LayerList, WithoutSkipRootThePageHasARowWithoutCheckBoxes)
{
    TDocTree doc;
    TFormDocTreeView form;
    TDocClientFncTreeView client;
    // A bare form, document and observer wired together outside the designer; here the page itself
    // is the top-level row.
    client.SetTreeView(form.TreeViewDoc());
    client.AttachTo(doc);
    doc.ClearWithNewPage();
    const PItem box = doc.InsertItem(TDocItemKind::Rectangle, false);
    QTreeWidget& tree = *form.TreeViewDoc();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* page = tree.topLevelItem(0);
    EXPECT_FALSE(page->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(page->data(1, Qt::CheckStateRole).isValid());
    ASSERT_EQ(page->childCount(), 1);
    EXPECT_TRUE(page->isExpanded());
    EXPECT_TRUE(page->child(0)->flags() & Qt::ItemIsUserCheckable);
    // The page cannot be selected: its row does not stay selected either.
    page->setSelected(true);
    Settle();
    EXPECT_FALSE(page->isSelected());
    // Selecting the page row selects no document item.
    EXPECT_EQ(doc.SelectedCount(), 0);
    page->child(0)->setSelected(true);
    // A child row does stay selected and selects its item in the document.
    EXPECT_TRUE(doc.DocItems(box)->IsSelected());
}

TEST(LayerList, TheIconSetFollowsTheStyle)
{
    TFormDocTreeView form;
    EXPECT_FALSE(form.IsDark());
    const QImage light = form.CheckIcon(1, true).toImage();
    EXPECT_EQ(form.FocusedRowColor(), 0xFF99CCFFu);
    // Init with a stylesheet that carries a dark marker switches IsDark, the focused row colour
    // and the check icons.
    form.Init(QStringLiteral("/* dark style */"));
    EXPECT_TRUE(form.IsDark());
    EXPECT_EQ(form.FocusedRowColor(), 0xFF0081CFu);
    EXPECT_FALSE(form.CheckIcon(1, true).isNull());
    EXPECT_NE(form.CheckIcon(1, true).toImage(), light);
    // Column 0 is the caption column, which has no check icon.
    EXPECT_TRUE(form.CheckIcon(0, true).isNull());
}

} // namespace
