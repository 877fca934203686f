// The item tree of a layout document: insertion, pre-order walk, moves and deletion.
#include "Obj.DocNodeTree.h"
#include "Sys.Errors.h"

#include <gtest/gtest.h>

namespace {

// The tree in pre-order as "caption/level" texts.
QStringList Walk(const TDocNodeTree& ATree, bool AReverse = false)
{
    // Walks forward with First/Next or backward with Last/Prev, so a correct tree gives one list
    // that is the exact reverse of the other; each entry pairs the caption with Level, which is 0
    // for top-level nodes.
    QStringList result;
    for (TDocNode* node = AReverse ? ATree.Last() : ATree.First(); node != nullptr;
         node = AReverse ? TDocNodeTree::Prev(node) : TDocNodeTree::Next(node))
        result << node->Item->Caption + QLatin1Char('/') + QString::number(ATree.Level(node));
    return result;
}

// Sets the caption on the node's item and returns the same node, so an insert call and its naming
// fit in one expression.
TDocNode* Named(TDocNode* ANode, const char* ACaption)
{
    ANode->Item->Caption = QString::fromLatin1(ACaption);
    return ANode;
}

} // namespace

TEST(DocNodeTree, InsertsWalksInPreOrderAndDeletesSubtrees)
{
    TDocNodeTree tree;
    EXPECT_EQ(tree.First(), nullptr);
    EXPECT_EQ(tree.Last(), nullptr);
    TDocNode* page = Named(tree.InsertFirst(), "page");
    TDocNode* b = Named(tree.InsertLastChild(page), "b");
    // InsertFirstChild after InsertLastChild(b) puts a ahead of b, and InsertBefore(b1) puts b0
    // ahead of b1, which gives the sibling order that the walk below expects.
    TDocNode* a = Named(tree.InsertFirstChild(page), "a");
    TDocNode* c = Named(tree.InsertAfter(b), "c");
    TDocNode* b1 = Named(tree.InsertLastChild(b), "b1");
    Named(tree.InsertBefore(b1), "b0");
    Named(tree.InsertLast(), "top");
    Named(tree.InsertObjectFirstChild(c, std::make_unique<TDocItem>()), "c0");

    EXPECT_EQ(Walk(tree), (QStringList{"page/0", "a/1", "b/1", "b0/2", "b1/2", "c/1", "c0/2", "top/0"}));
    EXPECT_EQ(Walk(tree, true),
              (QStringList{"top/0", "c0/2", "c/1", "b1/2", "b0/2", "b/1", "a/1", "page/0"}));
    EXPECT_EQ(tree.Count(), 8);
    EXPECT_EQ(tree.Parent(b1), b);
    EXPECT_EQ(tree.Parent(page), nullptr);
    EXPECT_EQ(tree.ChildCount(page), 3);
    // A null parent stands for the top level, which holds page and top, so the count is 2.
    EXPECT_EQ(tree.ChildCount(nullptr), 2);
    // a and b come before c under page, so the count is 2.
    EXPECT_EQ(TDocNodeTree::PreviousSiblingsCount(c), 2);
    EXPECT_EQ(TDocNodeTree::NextSibling(a), b);
    EXPECT_EQ(TDocNodeTree::PrevSibling(a), nullptr);

    // Deleting b also removes b0 and b1, so the count drops from 8 to 5.
    tree.Delete(b);
    EXPECT_FALSE(tree.Contains(b));
    EXPECT_FALSE(tree.Contains(b1));
    EXPECT_EQ(tree.Count(), 5);
    EXPECT_EQ(Walk(tree), (QStringList{"page/0", "a/1", "c/1", "c0/2", "top/0"}));
    tree.Delete(b); // a stale handle changes nothing
    EXPECT_EQ(tree.Count(), 5);

    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_FALSE(tree.Contains(page));
}

TEST(DocNodeTree, MovesNodesWithTheirSubtreesButNeverIntoThem)
{
    TDocNodeTree tree;
    TDocNode* page = Named(tree.InsertFirst(), "page");
    TDocNode* a = Named(tree.InsertLastChild(page), "a");
    TDocNode* b = Named(tree.InsertLastChild(page), "b");
    Named(tree.InsertLastChild(b), "b0");

    // b0 moves with b and keeps its level of 2 beneath it.
    tree.MoveToFirstChild(b, page);
    EXPECT_EQ(Walk(tree), (QStringList{"page/0", "b/1", "b0/2", "a/1"}));
    tree.MoveToLastChild(b, page);
    EXPECT_EQ(Walk(tree), (QStringList{"page/0", "a/1", "b/1", "b0/2"}));
    tree.MoveToLastChild(a, b);
    EXPECT_EQ(Walk(tree), (QStringList{"page/0", "b/1", "b0/2", "a/2"}));
    // A null parent moves a to the top level, ahead of page.
    tree.MoveToFirstChild(a, nullptr);
    EXPECT_EQ(Walk(tree), (QStringList{"a/0", "page/0", "b/1", "b0/2"}));

    // Moving a node under its own descendant, or under itself, throws, and the walk at the end
    // shows the tree is left unchanged.
    EXPECT_THROW(tree.MoveToFirstChild(page, b), EAssertionFailed);
    EXPECT_THROW(tree.MoveToLastChild(b, b), EAssertionFailed);
    EXPECT_EQ(Walk(tree), (QStringList{"a/0", "page/0", "b/1", "b0/2"}));
}
