// The layout document's tree and editing operations, and how it tells its observers.
#include "DocClientRecorder.h"
#include "Obj.DocTree.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A document with a page and the given rectangles (left, top, width, height), captioned by the
// caller; the first in the list is in front.
struct DocFixture
{
    TDocTree Doc;
    DocFixture() { Doc.ClearWithNewPage(); }

    PItem Add(const QString& ACaption, const QRectF& ABounds, bool ASelected = false)
    {
        // InsertItem puts new items in front, so add from the back.
        const PItem node = Doc.InsertItem(TDocItemKind::Rectangle, false);
        // InsertItem has already given the item a unique caption and the default centred bounds;
        // both are overwritten here, and the new caption is not checked for uniqueness, so callers
        // must pass distinct captions when a test looks items up by caption.
        Doc.DocItems(node)->Caption = ACaption;
        Doc.DocItems(node)->SetBoundsRect(ABounds);
        Doc.DocItems(node)->SetIsSelected(ASelected);
        return node;
    }
    // Dereferences the handle without a check, so it is only for live handles; a deleted node
    // gives a null item (see HandlesOfDeletedNodesGiveNoItem).
    TDocItem& Item(PItem APItem) { return *Doc.DocItems(APItem); }
    // Captions of the page's children, front to back.
    QStringList Order()
    {
        // Walks only the page's direct children through FirstChild and NextSibling; items nested
        // under another item do not appear in the list.
        QStringList result;
        for (PItem node = Doc.DITree().FirstChild(Doc.Page()); node != nullptr;
             node = TDocNodeTree::NextSibling(node))
            result << Doc.DocItems(node)->Caption;
        return result;
    }
};

} // namespace

TEST(DocTree, ANewDocumentHasNoPageUntilClearWithNewPage)
{
    // A default-constructed tree has no nodes, an empty placeholder list and no undo history; a
    // page only comes from ClearWithNewPage.
    TDocTree doc;
    EXPECT_EQ(doc.Page(), nullptr);
    EXPECT_EQ(doc.DITree().Count(), 0);
    EXPECT_TRUE(doc.PlaceHolderList().CommaText().isEmpty());
    EXPECT_FALSE(doc.CanUndo());

    // The page gets 300 DPI in inches and bounds of 2400 x 3000, which is 8 x 10 inches at 300
    // DPI. The empty placeholder list is filled with the 32 default names, and building the page
    // leaves nothing to undo.
    doc.ClearWithNewPage();
    ASSERT_NE(doc.Page(), nullptr);
    EXPECT_EQ(doc.DITree().Count(), 1);
    const TDocItem& page = *doc.DocItems(doc.Page());
    EXPECT_EQ(page.Caption, QStringLiteral("Page"));
    EXPECT_EQ(page.DPI, 300.0f);
    EXPECT_EQ(page.Units, TnUnits::Inch);
    EXPECT_EQ(page.BoundsRect(), QRectF(0, 0, 2400, 3000));
    EXPECT_EQ(doc.PlaceHolderList().Count(), 32);
    EXPECT_EQ(doc.PlaceHolderList()[15], QStringLiteral("Access Code"));
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), TDocTree::DefaultPlaceHolders);
    EXPECT_FALSE(doc.CanUndo());

    // A list with entries is kept.
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue"));
    // ClearWithNewPage fills in the default names only when the list is empty, so a list set by
    // the caller survives the reset while the tree is cut back to the single page.
    doc.ClearWithNewPage();
    EXPECT_EQ(doc.PlaceHolderList().CommaText(), QStringLiteral("Album=Blue"));
    EXPECT_EQ(doc.DITree().Count(), 1);
}

TEST(DocTree, NewItemsGoInFrontUnderTheParentOfTheFirstSelectedItem)
{
    DocFixture f;
    // Passing true selects and focuses the new item. Its caption is the kind name with "_1", and
    // its bounds are centred on the page at a quarter of its size: 2400 / 4 = 600 wide at (2400 -
    // 600) / 2 = 900, and 3000 / 4 = 750 high at (3000 - 750) / 2 = 1125.
    const PItem ellipse = f.Doc.InsertItem(TDocItemKind::Ellipse, true);
    EXPECT_EQ(f.Item(ellipse).Caption, QStringLiteral("Ellipse_1"));
    EXPECT_EQ(f.Item(ellipse).BoundsRect(), QRectF(900, 1125, 600, 750));
    EXPECT_TRUE(f.Item(ellipse).IsSelected());
    EXPECT_EQ(f.Doc.FocusedItem(), ellipse);
    EXPECT_EQ(f.Doc.ParentItem(ellipse), f.Doc.Page());

    // "_1" is taken, so the second ellipse gets "_2". Nothing under the page is nested, so it goes
    // first among the page's children.
    const PItem second = f.Doc.InsertItem(TDocItemKind::Ellipse, false);
    EXPECT_EQ(f.Item(second).Caption, QStringLiteral("Ellipse_2"));
    EXPECT_EQ(f.Order(), (QStringList{"Ellipse_2", "Ellipse_1"}));

    // A nested item that is selected: the next item goes first under its parent.
    const PItem child = f.Doc.InsertChildFirst(TDocItemKind::Text, ellipse);
    // After the deselect, the nested Text is the only selected item, so its parent, the ellipse,
    // is where the next InsertItem puts its node.
    f.Doc.DeSelectAll(false);
    f.Item(child).SetIsSelected(true);
    const PItem code = f.Doc.InsertItem(TDocItemKind::Code, false);
    EXPECT_EQ(f.Doc.ParentItem(code), ellipse);
    EXPECT_EQ(f.Doc.DITree().FirstChild(ellipse), code);
    // The Code item was inserted first under the ellipse, so the Text that was first now has one
    // sibling before it.
    EXPECT_EQ(f.Doc.PreviousSiblingsCount(child), 1);
    EXPECT_EQ(f.Doc.ChildCount(ellipse), 2);
}

TEST(DocTree, ThePageIsNeverSelected)
{
    DocFixture f;
    f.Add(QStringLiteral("A"), QRectF(0, 0, 10, 10));
    // SelectAll also reaches the page but leaves it unselected, so one rectangle gives a selected
    // count of 1.
    f.Doc.SelectAll(true);
    EXPECT_FALSE(f.Item(f.Doc.Page()).IsSelected());
    EXPECT_EQ(f.Doc.SelectedCount(), 1);
}

TEST(DocTree, AlignSelectedMovesWithoutResizing)
{
    // Each case gives a mode and the rectangles (left, top, width, height) that A and B should end
    // with; only the positions change.
    struct TCase
    {
        TEnumAlignMode Mode;
        QRectF First, Second;
    };
    // Items (0, 0, 100, 100) and (300, 50, 350, 80) as left, top, right, bottom.
    const TCase cases[] = {
        {TEnumAlignMode::Left, QRectF(0, 0, 100, 100), QRectF(0, 50, 50, 30)},
        {TEnumAlignMode::HCenter, QRectF(125, 0, 100, 100), QRectF(150, 50, 50, 30)},
        {TEnumAlignMode::Right, QRectF(250, 0, 100, 100), QRectF(300, 50, 50, 30)},
        {TEnumAlignMode::Top, QRectF(0, 0, 100, 100), QRectF(300, 0, 50, 30)},
        {TEnumAlignMode::VCenter, QRectF(0, 0, 100, 100), QRectF(300, 35, 50, 30)},
        {TEnumAlignMode::Bottom, QRectF(0, 0, 100, 100), QRectF(300, 70, 50, 30)},
    };
    // The expected values match aligning to the extent of the two selected rectangles, x 0..350
    // and y 0..100. For HCenter the centre is 175, so A (100 wide) starts at 125 and B (50 wide)
    // at 150. For Right the right edge is 350, so A starts at 250 and B at 300. For VCenter the
    // centre is 50, so B (30 high) starts at 35, and for Bottom at 70.
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        DocFixture f;
        // B is added first, so A ends up in front; both are selected, so both take part in the
        // alignment.
        const PItem second = f.Add(QStringLiteral("B"), QRectF(300, 50, 50, 30), true);
        const PItem first = f.Add(QStringLiteral("A"), QRectF(0, 0, 100, 100), true);
        f.Doc.AlignSelected(c.Mode);
        EXPECT_EQ(f.Item(first).BoundsRect(), c.First);
        EXPECT_EQ(f.Item(second).BoundsRect(), c.Second);
    }

    // One selected item stays where it is.
    DocFixture f;
    // Only A is selected, so its own extent is the reference and Right alignment moves it nowhere.
    // The unselected B is not taken into account.
    const PItem lone = f.Add(QStringLiteral("A"), QRectF(10, 10, 100, 100), true);
    f.Add(QStringLiteral("B"), QRectF(300, 50, 50, 30), false);
    f.Doc.AlignSelected(TEnumAlignMode::Right);
    EXPECT_EQ(f.Item(lone).BoundsRect(), QRectF(10, 10, 100, 100));
}

TEST(DocTree, AdjustToNewBoundsMovesAndScales)
{
    DocFixture f;
    // The corner form sets the item to (10, 10)-(30, 30), so the scaling below can be traced on
    // its corners.
    const PItem item = f.Add(QStringLiteral("A"), QRectF(QPointF(10, 10), QPointF(30, 30)), true);
    const PItem other = f.Add(QStringLiteral("B"), QRectF(0, 0, 50, 50), false);
    // The old rectangle is 100 x 100 and the new one 200 x 50, so x scales by 2 and y by 0.5. The
    // corners go from (10, 10)-(30, 30) to (20, 5)-(60, 15). B is not selected, so SelectedOnly
    // leaves it as it was.
    f.Doc.AdjustToNewBounds(QRectF(0, 0, 100, 100), QRectF(0, 0, 200, 50), {TEnumOption::SelectedOnly}, true);
    EXPECT_EQ(f.Item(item).BoundsRect(), QRectF(QPointF(20, 5), QPointF(60, 15)));
    EXPECT_EQ(f.Item(other).BoundsRect(), QRectF(0, 0, 50, 50));

    // With SkipPage every item but the page follows, as when the page is resized with realignment.
    f.Doc.AdjustToNewBounds(QRectF(0, 0, 100, 100), QRectF(10, 20, 100, 100), {TEnumOption::SkipPage}, false);
    // The new rectangle has the same size and is moved by (10, 20), so every non-page item only
    // shifts: A goes from (20, 5)-(60, 15) to (30, 25)-(70, 35) and B from (0, 0) to (10, 20),
    // while the page keeps its 2400 x 3000.
    EXPECT_EQ(f.Item(item).BoundsRect(), QRectF(QPointF(30, 25), QPointF(70, 35)));
    EXPECT_EQ(f.Item(other).BoundsRect(), QRectF(10, 20, 50, 50));
    EXPECT_EQ(f.Item(f.Doc.Page()).BoundsRect(), QRectF(0, 0, 2400, 3000));

    // An old rectangle without size only moves.
    f.Doc.AdjustToNewBounds(QRectF(0, 0, 0, 0), QRectF(5, 5, 40, 40), {TEnumOption::SelectedOnly}, false);
    // An empty old rectangle gives no scale, so the selected item moves by the new top-left (5,
    // 5): (30, 25)-(70, 35) becomes (35, 30)-(75, 40), and its size is unchanged.
    EXPECT_EQ(f.Item(item).BoundsRect(), QRectF(QPointF(35, 30), QPointF(75, 40)));
}

TEST(DocTree, ZOrderOperationsReverseTheMutualOrderOfSeveralItems)
{
    DocFixture f;
    // Added back to front, the page's children end up as X, A, B, C, with only A and B selected.
    f.Add(QStringLiteral("C"), QRectF(0, 0, 1, 1));
    const PItem b = f.Add(QStringLiteral("B"), QRectF(0, 0, 1, 1), true);
    const PItem a = f.Add(QStringLiteral("A"), QRectF(0, 0, 1, 1), true);
    f.Add(QStringLiteral("X"), QRectF(0, 0, 1, 1));
    ASSERT_EQ(f.Order(), (QStringList{"X", "A", "B", "C"}));

    // The forward walk meets A and then B and brings each to the front in turn, so B ends up
    // before A. The mutual order of the selected items is reversed, and X and C keep theirs.
    f.Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly},
                      TModifyClientOperation::BringToFront);
    EXPECT_EQ(f.Order(), (QStringList{"B", "A", "X", "C"}));

    // From B, A, X, C the reverse walk meets A and then B; sending each to the back gives B, X, C,
    // A and then X, C, A, B, which again swaps the two selected items.
    f.Doc.ModifyItems({TEnumOption::EnumReverse, TEnumOption::SelectedOnly},
                      TModifyClientOperation::SendToBack);
    EXPECT_EQ(f.Order(), (QStringList{"X", "C", "A", "B"}));

    // Hide and Lock touch only the selected items. The page is not selected, so it stays visible.
    f.Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly}, TModifyClientOperation::Hide);
    f.Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly}, TModifyClientOperation::Lock);
    EXPECT_FALSE(f.Item(a).IsVisible);
    EXPECT_FALSE(f.Item(b).IsVisible);
    EXPECT_TRUE(f.Item(a).IsLocked);
    EXPECT_TRUE(f.Item(f.Doc.Page()).IsVisible);

    // A walk that keeps meeting the node it moved still ends.
    f.Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly},
                      TModifyClientOperation::SendToBack);
    // A forward walk that sends items to the back keeps meeting them again further on; the test
    // only requires that the call returns with all four children still there.
    EXPECT_EQ(f.Order().size(), 4);
}

TEST(DocTree, ModifyItemsAnnouncesTwoPassesAndNothingWithoutSelection)
{
    DocFixture f;
    f.Add(QStringLiteral("B"), QRectF(0, 0, 1, 1), true);
    f.Add(QStringLiteral("A"), QRectF(0, 0, 1, 1), true);
    QStringList log;
    // The recorder attaches itself to the document; the number after "#" in each log line matches
    // the recorder's place in DocClients in every log shown here.
    DocClientRecorder client(QStringLiteral("L"), log, f.Doc);

    f.Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly},
                      TModifyClientOperation::BringToFront);
    // Each selected item is announced twice, once in a Forward pass and once in a Reverse pass,
    // and afterwards every item, the page included, gets an UpdateItem.
    EXPECT_EQ(log, (QStringList{
                       "L:ModifyItem[BringToFront Forward](B)#0", "L:ModifyItem[BringToFront Forward](A)#0",
                       "L:ModifyItem[BringToFront Reverse](A)#0", "L:ModifyItem[BringToFront Reverse](B)#0",
                       "L:UpdateItem(Page)#0", "L:UpdateItem(B)#0", "L:UpdateItem(A)#0"}));

    // The log is cleared again after DeSelectAll, so that the check below sees only what
    // ModifyItems sends.
    log.clear();
    f.Doc.DeSelectAll(false);
    log.clear();
    // With no selected item, ModifyItems sends nothing at all, not even the UpdateItem round that
    // follows a real change.
    f.Doc.ModifyItems({TEnumOption::SelectedOnly}, TModifyClientOperation::Hide);
    EXPECT_TRUE(log.isEmpty());
}

TEST(DocTree, CaptionsAreUniqueWithoutRegardToCase)
{
    DocFixture f;
    f.Add(QStringLiteral("Text_1"), QRectF());
    // Captions are compared without regard to case, so "TEXT_1" clashes with "Text_1". An empty
    // caption never counts as unique.
    EXPECT_FALSE(f.Doc.IsCaptionUnique(QStringLiteral("TEXT_1")));
    EXPECT_TRUE(f.Doc.IsCaptionUnique(QStringLiteral("Text_2")));
    EXPECT_FALSE(f.Doc.IsCaptionUnique(QString()));
    // MakeUniqueCaption keeps the case it was given and appends "_1". An empty text becomes "_1",
    // and a caption that is already free comes back unchanged.
    EXPECT_EQ(f.Doc.MakeUniqueCaption(QStringLiteral("text_1")), QStringLiteral("text_1_1"));
    EXPECT_EQ(f.Doc.MakeUniqueCaption(QString()), QStringLiteral("_1"));
    EXPECT_EQ(f.Doc.MakeUniqueCaption(QStringLiteral("Logo")), QStringLiteral("Logo"));
}

TEST(DocTree, ReplacePlaceHolders)
{
    // Placeholder replacement works on the list alone; the document needs no page for it.
    TDocTree doc;
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album=Blue,Firstname=Ann"));
    // Names in brackets are matched without regard to case and replaced by their values. A name
    // that is not in the list keeps its brackets.
    EXPECT_EQ(doc.ReplacePlaceHolders(QStringLiteral("Team [album] [FIRSTNAME] [Lastname]")),
              QStringLiteral("Team Blue Ann [Lastname]"));

    doc.PlaceHolderList().SetCommaText(QStringLiteral("Album"));
    // An entry without "=" has no value, so its reference stays as written. Empty brackets "[]"
    // are removed.
    EXPECT_EQ(doc.ReplacePlaceHolders(QStringLiteral("Team [Album]")), QStringLiteral("Team [Album]"));
    EXPECT_EQ(doc.ReplacePlaceHolders(QStringLiteral("a[]b")), QStringLiteral("ab"));

    // The value is everything after the first "=".
    doc.PlaceHolderList().SetCommaText(QStringLiteral("Zip=a=b"));
    EXPECT_EQ(doc.ReplacePlaceHolders(QStringLiteral("[zip]")), QStringLiteral("a=b"));
}

TEST(DocTree, DeleteSelectedTellsObserversAndClearsADeletedFocus)
{
    DocFixture f;
    // Added back to front, the order is A, B, Keep, and only A and B are selected.
    const PItem keep = f.Add(QStringLiteral("Keep"), QRectF(0, 0, 1, 1));
    f.Add(QStringLiteral("B"), QRectF(0, 0, 1, 1), true);
    f.Add(QStringLiteral("A"), QRectF(0, 0, 1, 1), true);
    QStringList log;
    DocClientRecorder client(QStringLiteral("L"), log, f.Doc);

    // Nothing selected: only the selection rectangle.
    f.Doc.DeSelectAll(false);
    // The focus is set to Keep, which is not selected, so the delete below has nothing to remove
    // and must not move the focus.
    f.Doc.SetFocusedItem(keep);
    log.clear();
    // With nothing selected, DeleteSelected still sends UpdateSelection, and only that.
    f.Doc.DeleteSelected();
    EXPECT_EQ(log, QStringList{"L:UpdateSelection#0"});

    // The focused item deleted: the focus goes too.
    for (PItem node = f.Doc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
        if (f.Item(node).Caption != QStringLiteral("Keep")) f.Item(node).SetIsSelected(true);
    // The loop above also reaches the page; the expected log shows only B and A being deleted, and
    // the focus sits on the first selected of them.
    f.Doc.SetFocusedItem(f.Doc.FirstSelected());
    log.clear();
    f.Doc.DeleteSelected();
    // The order is fixed: one DeleteItem per removed item, then the cleared focus (shown as "-"),
    // then a single UpdateSelection.
    EXPECT_EQ(log, (QStringList{"L:DeleteItem(B)#0", "L:DeleteItem(A)#0", "L:ChangeFocusedItem(-)#0",
                                "L:UpdateSelection#0"}));
    EXPECT_EQ(f.Doc.FocusedItem(), nullptr);
    EXPECT_EQ(f.Order(), QStringList{"Keep"});

    // A focus elsewhere stays.
    f.Doc.SetFocusedItem(keep);
    // C is added selected and the focus is put back on Keep, so deleting C must leave the focus
    // where it is.
    f.Add(QStringLiteral("C"), QRectF(), true);
    f.Doc.SetFocusedItem(keep);
    f.Doc.DeleteSelected();
    EXPECT_EQ(f.Doc.FocusedItem(), keep);
}

TEST(DocTree, AfterADeselectTheFocusStaysInTheSelection)
{
    struct TCase
    {
        QStringList Selected;
        QString Focused;
        // The focus afterwards ("-" none), and whether the observers were told.
        QString Expected;
        bool Told;
    };
    // Each case gives the selected captions, the focused caption before the call, the focus
    // expected afterwards and whether the observers are told.
    const TCase cases[] = {
        {{"A", "C"}, "C", "C", false}, // the focused item is still selected
        {{"B", "C"}, "A", "B", true},  // the first selected item, front to back
        {{}, "A", "-", true},          // nothing selected
        {{}, "", "-", false},          // nothing focused before either
        {{"C"}, "Page", "C", true},    // the page is never selected
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Selected.join(' ').toStdString() + " focus " + c.Focused.toStdString());
        DocFixture f;
        // Added as C, B, A, so the order front to back is A, B, C; "the first selected item" in
        // the cases is taken in that order.
        for (const char* caption : {"C", "B", "A"})
            f.Add(QString::fromLatin1(caption), QRectF(0, 0, 1, 1),
                  c.Selected.contains(QString::fromLatin1(caption)));
        PItem focused = nullptr;
        // The focus is found by caption. An empty Focused matches no item, so the focus stays
        // null.
        for (PItem node = f.Doc.DITree().First(); node != nullptr; node = TDocNodeTree::Next(node))
            if (f.Item(node).Caption == c.Focused) focused = node;
        f.Doc.SetFocusedItem(focused);
        QStringList log;
        // The recorder attaches only after the setup, so the log holds nothing but what
        // KeepFocusInSelection sends.
        DocClientRecorder client(QStringLiteral("L"), log, f.Doc);
        f.Doc.KeepFocusInSelection();
        const PItem now = f.Doc.FocusedItem();
        EXPECT_EQ(now ? f.Item(now).Caption : QStringLiteral("-"), c.Expected);
        // When the focus changes, the observers hear exactly one ChangeFocusedItem naming the new
        // focus, or "-" when none is left; when it does not change, they hear nothing.
        EXPECT_EQ(log, c.Told ? QStringList{"L:ChangeFocusedItem(" + c.Expected + ")#0"} : QStringList());
    }
}

TEST(DocTree, SelectionRectangleIsTheUnionOfTheSelectedItems)
{
    DocFixture f;
    // Without a selected item, the selection rectangle is the empty rectangle at the origin.
    EXPECT_EQ(f.Doc.CalcSelectionRect(), QRectF(0, 0, 0, 0));
    f.Add(QStringLiteral("A"), QRectF(10, 20, 30, 40), true);
    f.Add(QStringLiteral("B"), QRectF(100, 0, 10, 10), false);
    f.Add(QStringLiteral("C"), QRectF(0, 50, 5, 50), true);
    // A spans (10, 20)-(40, 60) and C spans (0, 50)-(5, 100); their union is (0, 20)-(40, 100). B
    // is not selected, so its rectangle at x 100 does not widen it.
    EXPECT_EQ(f.Doc.CalcSelectionRect(), QRectF(QPointF(0, 20), QPointF(40, 100)));
}

TEST(DocTree, IDsFollowThePreOrderAndDumpShowsTheTree)
{
    DocFixture f;
    const PItem b = f.Add(QStringLiteral("B"), QRectF());
    const PItem a = f.Add(QStringLiteral("A"), QRectF(), true);
    // The Text goes first under B, which makes it one level deeper than A and B.
    const PItem child = f.Doc.InsertChildFirst(TDocItemKind::Text, b);
    // PrepareIDs numbers the nodes in pre-order, so the page gets 0, A (in front) 1, B 2 and B's
    // child 3. Each ParentID is the parent's ID, and -1 for the page.
    f.Doc.PrepareIDs();
    EXPECT_EQ(f.Item(f.Doc.Page()).ID, 0);
    EXPECT_EQ(f.Item(f.Doc.Page()).ParentID, -1);
    EXPECT_EQ(f.Item(a).ID, 1);
    EXPECT_EQ(f.Item(b).ID, 2);
    EXPECT_EQ(f.Item(child).ID, 3);
    EXPECT_EQ(f.Item(child).ParentID, 2);
    EXPECT_EQ(f.Doc.FindID(3), child);
    EXPECT_EQ(f.Doc.FindID(9), nullptr);
    // Level counts from the page's 0, so the page's grandchild is at level 2.
    EXPECT_EQ(f.Doc.DITree().Level(child), 2);
    // Each dump line is two spaces per level, the kind, the selected flag as True or False and the
    // caption, ended by CR LF.
    EXPECT_EQ(f.Doc.DumpToString(),
              QStringLiteral(
                  "Page False Page\r\n  Rectangle True A\r\n  Rectangle False B\r\n    Text False Text\r\n"));
}

TEST(DocTree, EnumerateWalksBothWaysAndMayDeleteTheCurrentNode)
{
    DocFixture f;
    const PItem b = f.Add(QStringLiteral("B"), QRectF(), true);
    f.Add(QStringLiteral("A"), QRectF());
    f.Doc.InsertChildFirst(TDocItemKind::Text, b);
    // The callback records each caption and stops the walk by returning false once AStopAfter
    // captions are seen; the default of -1 never matches, so the walk runs to the end.
    auto walk = [&](TEnumOptions AOptions, int AStopAfter = -1) {
        QStringList seen;
        f.Doc.Enumerate(
            [&](PItem APItem) {
                seen << f.Item(APItem).Caption;
                return seen.size() != AStopAfter;
            },
            AOptions);
        return seen;
    };
    // No options and EnumForward both give pre-order; EnumReverse gives exactly the reverse.
    // SkipPage leaves out the page, and SelectedOnly gives just B, because B's child is not
    // selected.
    EXPECT_EQ(walk({}), (QStringList{"Page", "A", "B", "Text"}));
    EXPECT_EQ(walk({TEnumOption::EnumForward}), (QStringList{"Page", "A", "B", "Text"}));
    EXPECT_EQ(walk({TEnumOption::EnumReverse}), (QStringList{"Text", "B", "A", "Page"}));
    EXPECT_EQ(walk({TEnumOption::SkipPage}), (QStringList{"A", "B", "Text"}));
    EXPECT_EQ(walk({TEnumOption::SelectedOnly}), QStringList{"B"});
    // A stop after two captions ends the walk at the callback that returns false, so that node is
    // still reported.
    EXPECT_EQ(walk({}, 2), (QStringList{"Page", "A"}));

    int visited = 0;
    // A reverse walk reaches each child before its parent, so deleting every non-page node as it
    // is visited never removes a node the walk has still to reach; all four are visited and only
    // the page is left.
    f.Doc.Enumerate(
        [&](PItem APItem) {
            ++visited;
            if (APItem != f.Doc.Page()) f.Doc.DITree().Delete(APItem);
            return true;
        },
        {TEnumOption::EnumReverse});
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(f.Doc.DITree().Count(), 1);
}

TEST(DocTree, HandlesOfDeletedNodesGiveNoItem)
{
    DocFixture f;
    const PItem a = f.Add(QStringLiteral("A"), QRectF());
    f.Doc.DITree().Delete(a);
    // A handle to a deleted node and a null handle both give a null item, and the parent of a
    // deleted node is null as well.
    EXPECT_EQ(f.Doc.DocItems(a), nullptr);
    EXPECT_EQ(f.Doc.DocItems(nullptr), nullptr);
    EXPECT_EQ(f.Doc.ParentItem(a), nullptr);
}

// --- Observers

namespace {

// Attaches three recorders in the order L, V, P, which gives them the indexes 0, 1 and 2 seen in
// the logs. Log is declared before them, so it already exists when they are constructed.
struct ObservedFixture : DocFixture
{
    QStringList Log;
    DocClientRecorder L{QStringLiteral("L"), Log};
    DocClientRecorder V{QStringLiteral("V"), Log};
    DocClientRecorder P{QStringLiteral("P"), Log};
    ObservedFixture()
    {
        for (DocClientRecorder* client : {&L, &V, &P}) {
            client->DocTree = &Doc;
            Doc.DocClients() << client;
        }
    }
};

} // namespace

TEST(DocTreeObservers, SingleItemNotificationsSkipTheSenderWholeDocumentOnesDoNot)
{
    ObservedFixture f;
    const PItem a = f.Add(QStringLiteral("A"), QRectF(1, 2, 3, 4), true);
    f.Log.clear();

    // A single-item notification goes to every observer except the sender, here V.
    f.Doc.ClientsUpdateItem(a, &f.V);
    EXPECT_EQ(f.Log, (QStringList{"L:UpdateItem(A)#0", "P:UpdateItem(A)#2"}));
    f.Log.clear();
    // The senders L, P and L are each left out of their own notification. The selection rectangle
    // L receives is A's bounds, because A is the only selected item.
    f.Doc.ClientsChangeFocusedItem(a, &f.L);
    f.Doc.ClientsUpdateSelection(&f.P);
    f.Doc.ClientsModifyItem(a, &f.L, {TEnumOption::EnumForward}, TModifyClientOperation::Show);
    EXPECT_EQ(f.Log, (QStringList{"V:ChangeFocusedItem(A)#1", "P:ChangeFocusedItem(A)#2",
                                  "L:UpdateSelection#0", "V:UpdateSelection#1",
                                  "V:ModifyItem[Show Forward](A)#1", "P:ModifyItem[Show Forward](A)#2"}));
    EXPECT_EQ(f.L.Selections.last(), QRectF(1, 2, 3, 4));

    f.Log.clear();
    // Whole-document notifications reach the sender too. They go item by item in pre-order, and
    // within each item to every observer in order.
    f.Doc.ClientsUpdateItems(&f.V);
    EXPECT_EQ(f.Log, (QStringList{"L:UpdateItem(Page)#0", "V:UpdateItem(Page)#1", "P:UpdateItem(Page)#2",
                                  "L:UpdateItem(A)#0", "V:UpdateItem(A)#1", "P:UpdateItem(A)#2"}));
    f.Log.clear();
    // Without EnumForward or EnumReverse the walk is logged as Forward, and only the selected A is
    // announced.
    f.Doc.ClientsModifyItems(&f.V, {TEnumOption::SelectedOnly}, TModifyClientOperation::Lock);
    EXPECT_EQ(f.Log, (QStringList{"L:ModifyItem[Lock Forward](A)#0", "V:ModifyItem[Lock Forward](A)#1",
                                  "P:ModifyItem[Lock Forward](A)#2"}));
    f.Log.clear();
    f.Doc.ClientsInsertItems(&f.L);
    EXPECT_EQ(LinesOf(f.Log, QStringLiteral("L")), (QStringList{"InsertItem(Page)#0", "InsertItem(A)#0"}));
    f.Log.clear();
    // BeginUpdate reaches all observers before any of them gets EndUpdate.
    f.Doc.ClientsBeginUpdate();
    f.Doc.ClientsEndUpdate();
    EXPECT_EQ(f.Log, (QStringList{"L:BeginUpdate", "V:BeginUpdate", "P:BeginUpdate", "L:EndUpdate",
                                  "V:EndUpdate", "P:EndUpdate"}));
}

TEST(DocTreeObservers, AnInsertedItemHasOneSlotPerObserverBeforeTheFirstInsertItem)
{
    ObservedFixture f;
    QList<int> slotCounts;
    // The hook records how many per-observer slots the item has when the first observer hears of
    // it; the slots exist before any InsertItem is sent.
    f.L.OnInsertItem = [&](PItem APItem) { slotCounts << int(f.Doc.DocItems(APItem)->ClientItems.size()); };
    const PItem node = f.Doc.InsertItem(TDocItemKind::Text, false);
    EXPECT_EQ(slotCounts, QList<int>{3});
    EXPECT_EQ(f.Doc.DocItems(node)->DocTree(), &f.Doc);
    // Announcing the same node again does not add slots, so there is still one per observer.
    f.Doc.ClientsInsertItem(node);
    EXPECT_EQ(f.Doc.DocItems(node)->ClientItems.size(), 3);
}

TEST(DocTreeObservers, InsertItemSendsItsNotificationsInOrder)
{
    ObservedFixture f;
    f.Log.clear();
    f.Doc.InsertItem(TDocItemKind::Rectangle, true);
    // Caption at the time of each call: the kind name before the defaults, then the unique caption.
    EXPECT_EQ(
        LinesOf(f.Log, QStringLiteral("V")),
        (QStringList{"InsertItem(Rectangle)#1", "ChangeFocusedItem(Rectangle)#1", "UpdateItem(Rectangle_1)#1",
                     "UpdateSelection#1", "ChangeFocusedItem(Rectangle_1)#1"}));
    // The last selection rectangle V receives is the new item's centred default bounds.
    EXPECT_EQ(f.V.Selections.last(), QRectF(900, 1125, 600, 750));
}

TEST(DocTreeObservers, ObserversMayCallBackWhileBeingTold)
{
    ObservedFixture f;
    const PItem a = f.Add(QStringLiteral("A"), QRectF(), false);
    // The layer list selects the item when told of it and asks the others to show the selection.
    f.L.OnUpdateItem = [&](PItem APItem) {
        // The guard makes the hook act only once: the nested notifications below find A already
        // selected and return at once.
        if (APItem != a || f.Doc.DocItems(a)->IsSelected()) return;
        f.Doc.DocItems(a)->SetIsSelected(true);
        f.Doc.SetFocusedItem(a);
        f.Doc.ClientsUpdateSelection(&f.L);
    };
    f.Log.clear();
    // With a null sender all three observers are told, but L's nested focus and selection
    // notifications run to the end before V and P get the first UpdateItem. L is left out of the
    // UpdateSelection it sent itself.
    f.Doc.ClientsUpdateItem(a, nullptr);
    EXPECT_EQ(f.Log, (QStringList{"L:UpdateItem(A)#0", "L:ChangeFocusedItem(A)#0", "V:ChangeFocusedItem(A)#1",
                                  "P:ChangeFocusedItem(A)#2", "V:UpdateSelection#1", "P:UpdateSelection#2",
                                  "V:UpdateItem(A)#1", "P:UpdateItem(A)#2"}));

    // An observer that leaves while being told ends the walk instead of reading past the list.
    f.L.OnUpdateItem = [&](PItem) { f.Doc.DocClients().clear(); };
    // The hook empties DocClients while it is being called, so V and P are never reached.
    f.Log.clear();
    f.Doc.ClientsUpdateItem(a, nullptr);
    EXPECT_EQ(f.Log, QStringList{"L:UpdateItem(A)#0"});
}

TEST(DocTreeObservers, ClearAndDeSelectAllReachEveryObserver)
{
    ObservedFixture f;
    f.Add(QStringLiteral("A"), QRectF(), true);
    f.Log.clear();
    // DeSelectAll(true) clears the focus, updates every item, the page included, and sends an
    // empty selection rectangle.
    f.Doc.DeSelectAll(true);
    EXPECT_EQ(LinesOf(f.Log, QStringLiteral("P")),
              (QStringList{"ChangeFocusedItem(-)#2", "UpdateItem(Page)#2", "UpdateItem(A)#2",
                           "UpdateSelection#2"}));
    EXPECT_EQ(f.P.Selections.last(), QRectF(0, 0, 0, 0));
    f.Log.clear();
    // Clear tells each observer in order and drops the focus.
    f.Doc.Clear();
    EXPECT_EQ(f.Log, (QStringList{"L:Clear", "V:Clear", "P:Clear"}));
    EXPECT_EQ(f.Doc.FocusedItem(), nullptr);
}

TEST(DocTreeObservers, BaseInsertionsAnnounceTheNewNode)
{
    ObservedFixture f;
    f.Log.clear();
    // InsertItemLast adds a top-level node after the page; L hears InsertItem and UpdateItem with
    // an empty caption, because the node has none yet.
    const PItem last = f.Doc.InsertItemLast();
    EXPECT_EQ(LinesOf(f.Log, QStringLiteral("L")), (QStringList{"InsertItem()#0", "UpdateItem()#0"}));
    EXPECT_EQ(f.Doc.DITree().Parent(last), nullptr);
    EXPECT_EQ(TDocNodeTree::PrevSibling(last), f.Doc.Page());
    f.Log.clear();
    // A child added with InsertItemChildLast is announced with InsertItem only.
    const PItem child = f.Doc.InsertItemChildLast(last);
    EXPECT_EQ(LinesOf(f.Log, QStringLiteral("L")), QStringList{"InsertItem()#0"});
    EXPECT_EQ(f.Doc.ParentItem(child), last);
    // Inserting before the page makes the new node the tree's first node.
    const PItem before = f.Doc.InsertItemBefore(f.Doc.Page());
    EXPECT_EQ(f.Doc.DITree().First(), before);
    EXPECT_EQ(f.Doc.Page(), nullptr); // the first top-level item is no page any more
}

TEST(DocTreeObservers, ADetachedObserverHearsNothingAndTheOthersKeepTheirIndexes)
{
    ObservedFixture f;
    const PItem a = f.Add(QStringLiteral("A"), QRectF(1, 2, 3, 4), true);
    // The first two slots of A are filled with L and V, so the detach below can be seen emptying
    // one slot and leaving the other.
    f.Doc.DocItems(a)->ClientItems[0].Set(&f.L);
    f.Doc.DocItems(a)->ClientItems[1].Set(&f.V);
    // Detach clears the observer's DocTree and leaves an empty place in DocClients, so the other
    // observers keep their indexes.
    f.L.Detach();
    EXPECT_EQ(f.L.DocTree, nullptr);
    EXPECT_EQ(f.Doc.DocClients().size(), 3);
    // Its slot is emptied, the others' stay.
    EXPECT_TRUE(f.Doc.DocItems(a)->ClientItems[0].IsEmpty());
    EXPECT_EQ(f.Doc.DocItems(a)->ClientItems[1].Get<DocClientRecorder>(), &f.V);
    f.Log.clear();
    // The detached L hears nothing; V and P still log with their old indexes 1 and 2.
    f.Doc.ClientsUpdateItem(a, nullptr);
    EXPECT_EQ(f.Log, (QStringList{"V:UpdateItem(A)#1", "P:UpdateItem(A)#2"}));
    // Empty places at the end of the list go, inner ones stay.
    f.P.Detach();
    EXPECT_EQ(f.Doc.DocClients().size(), 2);
    f.V.Detach();
    EXPECT_TRUE(f.Doc.DocClients().isEmpty());
}

TEST(DocTreeObservers, AnObserverThatGoesFirstDetachesAndADocumentThatGoesFirstLetsItsObserversKnow)
{
    QStringList log;
    auto doc = std::make_unique<TDocTree>();
    doc->ClearWithNewPage();
    {
        // A recorder built with a document attaches itself, and at the end of this scope it
        // detaches itself.
        DocClientRecorder shortLived(QStringLiteral("S"), log, *doc);
        EXPECT_EQ(doc->DocClients().size(), 1);
    }
    EXPECT_TRUE(doc->DocClients().isEmpty());
    doc->InsertItem(TDocItemKind::Text, true);

    // A recorder built without a document attaches later through AttachTo.
    DocClientRecorder longLived(QStringLiteral("L"), log);
    longLived.AttachTo(*doc);
    EXPECT_EQ(longLived.DocTree, doc.get());
    // Destroying the document clears the DocTree of every observer still attached, so the observer
    // does not keep a pointer to a freed tree.
    doc.reset();
    EXPECT_EQ(longLived.DocTree, nullptr);
    // Detaching from a freed document touches nothing.
    longLived.Detach();
    // The short-lived recorder left before InsertItem, so it logged nothing.
    EXPECT_EQ(log.filter(QStringLiteral("S:")).size(), 0);
}
