/*
 * Checks how the document client keeps a TDocView's controls in step with a TDocTree. Attaching
 * links client, document and view. Item insertion, update, reordering, deletion, clearing and
 * loading are then mirrored onto the page control's children, which the page renders. Tests reach
 * a control through slot 0 of its item, compare child order with document order, and compare
 * rendered pixels. Both Detach and the client's destructor must unlink the client from the
 * document and the view.
 */
#include "Obj.DocClientDocView.h"

#include "DocViewFixture.h"
#include "LayoutTestPrint.h"

#include "ToolClass.nRttiTools.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DocClientDocViewTest : public DocViewFixture
{
protected:
    // A rectangle with a solid fill of AColor, so pixels inside it show that colour once rendered,
    // which the stacking checks rely on.
    PItem AddSquare(const QRectF& ABounds, quint32 AColor)
    {
        return AddItem(TDocItemKind::Rectangle, ABounds, [&](TDocItem& AItem) { AItem.Fill.Color = AColor; });
    }
    QRgb ColourAt(int X, int Y) { return Render().pixel(X, Y); }
};

TEST_F(DocClientDocViewTest, EveryKindGetsItsControlAndUndefinedNone)
{
    // The page control exists as soon as the fixture has made a page, before any item is added.
    EXPECT_EQ(View.Page()->Kind(), TDocItemKind::Page);
    EXPECT_EQ(Control(Doc.Page()), View.Page());
    for (TDocItemKind kind : {TDocItemKind::Rectangle, TDocItemKind::Ellipse, TDocItemKind::Text,
                              TDocItemKind::Image, TDocItemKind::Code}) {
        const PItem node = AddItem(kind, QRectF(10, 10, 50, 50));
        ASSERT_NE(Control(node), nullptr);
        EXPECT_EQ(Control(node)->Kind(), kind);
        EXPECT_EQ(Control(node)->Parent(), View.Page());
        EXPECT_EQ(Control(node)->DocItem, &Item(node));
        EXPECT_EQ(Control(node)->TagObject, node);
    }
    // Children run back to front, so the third kind added, Text, sits at index 2 and must be a
    // TDocText.
    EXPECT_NE(dynamic_cast<TDocText*>(View.Page()->Children()[2]), nullptr);
    // An Undefined item gets no control, so the child count stays at the five made in the loop.
    const PItem undefined = Doc.InsertItem(TDocItemKind::Undefined, false);
    EXPECT_EQ(Control(undefined), nullptr);
    EXPECT_EQ(View.Page()->Children().size(), 5u);
}

TEST_F(DocClientDocViewTest, ControlsTakeTheItemsValues)
{
    const PItem node = AddItem(TDocItemKind::Rectangle, QRectF(10, 20, 30, 40), [](TDocItem& AItem) {
        AItem.RotationAngle = 15;
        AItem.Opacity = 0.25f;
        AItem.IsLocked = true;
        AItem.Corners.SetKind(TCornerType::Bevel);
        AItem.Corners.SetRadiusX(7);
        AItem.Sides = TDocSides{TDocSide::Left};
    });
    auto& control = *static_cast<TDocRectangle*>(Control(node));
    EXPECT_EQ(control.BoundsRect(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(control.RotationAngle, 15);
    EXPECT_EQ(control.Opacity, 0.25f);
    // IsLocked comes out as HitTest false on the control, not as a field of its own.
    EXPECT_FALSE(control.HitTest);
    EXPECT_EQ(control.CornerType, TCornerType::Bevel);
    EXPECT_EQ(control.XRadius, 7);
    EXPECT_TRUE(control.Sides == TSides{TSide::Left});

    // A new page size is shown anew.
    SetPage(640, 480);
    // SetPage pushes the page item through ClientsUpdateItem, so both the page control and the
    // screenshot take the new size.
    EXPECT_EQ(View.Page()->BoundsRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(Render().size(), QSize(640, 480));
}

TEST_F(DocClientDocViewTest, StackingFollowsTheItemOperations)
{
    // Red is added first and blue overlaps it in 100..150 on both axes, so (125,125) shows
    // whichever of them is in front.
    const PItem red = AddSquare(QRectF(50, 50, 100, 100), 0xFFFF0000);
    const PItem blue = AddSquare(QRectF(100, 100, 100, 100), 0xFF0000FF);
    // The newer item is in front.
    EXPECT_EQ(ColourAt(125, 125), 0xFF0000FFu);
    Doc.DeSelectAll(false);
    Item(red).SetIsSelected(true);
    Doc.ModifyItems({TEnumOption::SelectedOnly}, TModifyClientOperation::BringToFront);
    EXPECT_EQ(ColourAt(125, 125), 0xFFFF0000u);
    Doc.ModifyItems({TEnumOption::SelectedOnly}, TModifyClientOperation::SendToBack);
    EXPECT_EQ(ColourAt(125, 125), 0xFF0000FFu);
    Q_UNUSED(blue)
}

TEST_F(DocClientDocViewTest, SeveralItemsMovedTogetherStackAsTheDocumentOrdersThem)
{
    struct TCase
    {
        TModifyClientOperation Operation;
        QStringList Selected;
    };
    // Selections of two and three out of four stacked squares, contiguous or not, for both
    // operations.
    const TCase cases[] = {{TModifyClientOperation::BringToFront, {"A", "B"}},
                           {TModifyClientOperation::BringToFront, {"A", "C", "D"}},
                           {TModifyClientOperation::SendToBack, {"B", "C"}},
                           {TModifyClientOperation::SendToBack, {"A", "B", "D"}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(nRttiTools::EnumToStr(c.Operation).toStdString() + " " +
                     c.Selected.join(' ').toStdString());
        Doc.ClearWithNewPage();
        SetPage(400, 300);
        for (const char* caption : {"A", "B", "C", "D"})
            Item(AddSquare(QRectF(50, 50, 100, 100), 0xFF000000)).Caption = QString::fromLatin1(caption);
        for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
            Item(node).SetIsSelected(c.Selected.contains(Item(node).Caption));
        // BringToFront enumerates forward and SendToBack in reverse; the check below only asks
        // that the controls end up in the order the document gives its items.
        Doc.ModifyItems({c.Operation == TModifyClientOperation::BringToFront ? TEnumOption::EnumForward
                                                                             : TEnumOption::EnumReverse,
                         TEnumOption::SelectedOnly},
                        c.Operation);
        QStringList documentBackToFront, controlsBackToFront;
        // Prepending reverses the document order, which the comparison treats as front to back,
        // into the back-to-front order of the page's children.
        for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
            documentBackToFront.prepend(Item(node).Caption);
        for (const TDocControl* control : View.Page()->Children())
            controlsBackToFront << control->DocItem->Caption;
        EXPECT_EQ(controlsBackToFront, documentBackToFront);
    }
}

TEST_F(DocClientDocViewTest, ACorrectionOfAnotherKindLeavesThePageAsTheTemplateShowsIt)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("blue.png"));
    QImage blue(20, 20, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(picture));
    const PItem text = AddItem(TDocItemKind::Text, QRectF(20, 20, 200, 60), [](TDocItem& AItem) {
        AItem.SetText(QStringLiteral("<B>Anna</B>"));
        AItem.Fill.Color = 0xFF101010;
    });
    const PItem ellipse = AddItem(TDocItemKind::Ellipse, QRectF(240, 120, 120, 120),
                                  [](TDocItem& AItem) { AItem.Fill.Color = 0xFFFF0000; });
    const QImage templatePage = Render();

    // Builds a correction line from the item's own text, with its kind, file, box and fill
    // changed, and keys it by the item's Hash as hash=line.
    const auto corrected = [&](PItem ANode, TDocItemKind AKind) -> QString {
        TDocItem line;
        line.SetAsStr(Item(ANode).AsStr());
        line.Kind = AKind;
        line.Filename = picture;
        line.SetBoundsRect(QRectF(0, 0, 400, 300));
        line.Fill.Color = 0xFF0000FF;
        return Item(ANode).Hash + QLatin1Char('=') + line.AsStr();
    };
    TStringList sl;
    sl.Add(corrected(text, TDocItemKind::Image));
    sl.Add(corrected(ellipse, TDocItemKind::Rectangle));
    // The test expects this correction to leave kind, box and fill as they were, so the page still
    // matches the template pixel for pixel.
    Doc.UpdateDocItemsFromStringList(sl);
    Doc.ClientsUpdateItems(nullptr);
    EXPECT_EQ(Item(text).Kind, TDocItemKind::Text);
    EXPECT_EQ(Item(ellipse).Kind, TDocItemKind::Ellipse);
    EXPECT_EQ(Render(), templatePage);

    // Should an item read as another kind all the same, its control paints as the kind it was
    // made for.
    Item(text).Kind = TDocItemKind::Image;
    Item(ellipse).Kind = TDocItemKind::Rectangle;
    Doc.ClientsUpdateItems(nullptr);
    // The controls stay a Text and an Ellipse: an update does not replace a control when its
    // item's Kind changes.
    EXPECT_EQ(Control(text)->Kind(), TDocItemKind::Text);
    EXPECT_EQ(Control(ellipse)->Kind(), TDocItemKind::Ellipse);
    EXPECT_EQ(Render(), templatePage);
}

TEST_F(DocClientDocViewTest, AfterALoadTheFirstItemStandsInFront)
{
    // Three overlapping squares: red 50..150, green 100..200 and blue 120..220. Red is then
    // brought to the front.
    const PItem red = AddSquare(QRectF(50, 50, 100, 100), 0xFFFF0000);
    AddSquare(QRectF(100, 100, 100, 100), 0xFF00FF00);
    AddSquare(QRectF(120, 120, 100, 100), 0xFF0000FF);
    Doc.DeSelectAll(false);
    Item(red).SetIsSelected(true);
    Doc.ModifyItems({TEnumOption::SelectedOnly}, TModifyClientOperation::BringToFront);
    const QImage before = Render();

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Save and load go through the same buffer, and the loaded document must rebuild exactly three
    // controls in the same stacking.
    ASSERT_TRUE(Doc.SaveToStream(&stream, QString()));
    Doc.LoadFromStream(stream, QString());
    EXPECT_EQ(View.Page()->Children().size(), 3u);
    EXPECT_EQ(Render(), before);
    // (125,125) lies in all three squares, so red shows there only if it is in front.
    EXPECT_EQ(before.pixel(125, 125), 0xFFFF0000u);
    // (150,150) is just past red's right edge and inside green and blue, so blue must be above
    // green. (190,110) lies above blue's top at 120, so green shows there.
    EXPECT_EQ(before.pixel(150, 150), 0xFF0000FFu);
    EXPECT_EQ(before.pixel(190, 110), 0xFF00FF00u);
}

TEST_F(DocClientDocViewTest, DeletingAndClearingFreeTheControls)
{
    const PItem a = AddSquare(QRectF(10, 10, 50, 50), 0xFFFF0000);
    AddSquare(QRectF(100, 10, 50, 50), 0xFF00FF00);
    Doc.DeSelectAll(false);
    Item(a).SetIsSelected(true);
    Doc.DeleteSelected();
    ASSERT_EQ(View.Page()->Children().size(), 1u);
    EXPECT_EQ(Render().pixel(30, 30), 0xFFFFFFFFu);

    TDocPage* page = View.Page();
    // Clear keeps the same page control but empties its children.
    Doc.Clear();
    EXPECT_EQ(View.Page(), page);
    EXPECT_TRUE(page->Children().empty());
    // A new page replaces the old page control.
    Doc.ClearWithNewPage();
    EXPECT_NE(View.Page(), nullptr);
    EXPECT_EQ(Control(Doc.Page()), View.Page());
}

TEST_F(DocClientDocViewTest, DetachingTakesTheControlsOffTheViewAndTheObserverOffTheDocument)
{
    const PItem a = AddSquare(QRectF(10, 10, 50, 50), 0xFFFF0000);
    ASSERT_NE(Control(a), nullptr);
    // Detach must unlink both sides: the view loses its page and document, the document loses this
    // client, and each item loses its slot-0 link.
    Client.Detach();
    EXPECT_EQ(Client.DocTree, nullptr);
    EXPECT_EQ(View.Page(), nullptr);
    EXPECT_EQ(View.DocTree, nullptr);
    EXPECT_TRUE(Doc.DocClients().isEmpty());
    EXPECT_TRUE(Item(a).ClientItems[0].IsEmpty());
    // The document goes on without the view: its items may go, the view shows none of them.
    Doc.ClearWithNewPage();
    QImage image;
    EXPECT_FALSE(View.MakeScreenShot(image));

    // Attached again, to another document, the view shows that one.
    TDocTree other;
    // Attach comes before the new page exists; the page control is built when ClearWithNewPage
    // notifies the client.
    Client.Attach(other, View);
    other.ClearWithNewPage();
    EXPECT_EQ(View.DocTree, &other);
    EXPECT_EQ(TDocClientDocView::ControlOf(other.DocItems(other.Page()), 0), View.Page());
    Client.Detach();
}

TEST(DocClientDocView, AnObserverFreedBeforeItsDocumentLeavesNoCallBehind)
{
    TDocTree doc;
    TDocView view;
    {
        // The client lives only in this block, and its destructor must take it off doc and clear
        // view's page.
        TDocClientDocView client;
        client.Attach(doc, view);
        doc.ClearWithNewPage();
        doc.InsertItem(TDocItemKind::Rectangle, true);
        ASSERT_NE(view.Page(), nullptr);
    }
    EXPECT_TRUE(doc.DocClients().isEmpty());
    EXPECT_EQ(view.Page(), nullptr);
    // These calls run after the client is freed and must not reach it through the document's
    // client list.
    doc.InsertItem(TDocItemKind::Ellipse, true);
    doc.DeleteSelected();
    doc.ClearWithNewPage();
}

} // namespace
