/*
 * Keeps the document's nodes in a linked tree where each node points to its parent, its first and
 * last child and both siblings. A set of live node addresses lets Contains reject handles that
 * were never inserted or were already deleted. Top-level nodes have the hidden root as their real
 * parent, so Link and Unlink never meet a null parent; Parent and Prev turn the root back into
 * null for callers. Insertion allocates through NewNode and links with Link, moves and deletions
 * unlink first, and Free releases a whole subtree bottom-up.
 */
#include "Obj.DocNodeTree.h"

#include "Sys.Errors.h"

TDocNodeTree::~TDocNodeTree()
{
    Clear();
}

void TDocNodeTree::Clear()
{
    // Deleting from the last top-level node keeps FRoot.FLastChild valid after each step, since
    // Unlink moves it to the previous sibling; the loop ends when the root has no children left.
    while (FRoot.FLastChild != nullptr)
        Delete(FRoot.FLastChild);
}

TDocNode* TDocNodeTree::NewNode(std::unique_ptr<TDocItem> AItem)
{
    auto node = std::make_unique<TDocNode>();
    // A null item gets a new default TDocItem, so every node owns an item.
    node->Item = AItem ? std::move(AItem) : std::make_unique<TDocItem>();
    // The address is registered before the node is handed out; Contains, Delete and CheckMove
    // depend on this set.
    FNodes.insert(node.get());
    return node.release();
}

void TDocNodeTree::Link(TDocNode* ANode, TDocNode* AParent, TDocNode* APrev, TDocNode* ANext)
{
    ANode->FParent = AParent;
    ANode->FPrevSibling = APrev;
    ANode->FNextSibling = ANext;
    // Without a previous sibling the node becomes the parent's first child, and without a next
    // sibling its last, so linking into an empty parent sets both.
    if (APrev != nullptr)
        APrev->FNextSibling = ANode;
    else
        AParent->FFirstChild = ANode;
    if (ANext != nullptr)
        ANext->FPrevSibling = ANode;
    else
        AParent->FLastChild = ANode;
}

void TDocNodeTree::Unlink(TDocNode* ANode)
{
    TDocNode* parent = ANode->FParent;
    if (ANode->FPrevSibling != nullptr)
        ANode->FPrevSibling->FNextSibling = ANode->FNextSibling;
    else
        parent->FFirstChild = ANode->FNextSibling;
    if (ANode->FNextSibling != nullptr)
        ANode->FNextSibling->FPrevSibling = ANode->FPrevSibling;
    else
        parent->FLastChild = ANode->FPrevSibling;
    // Cleared links let a moved node be linked afresh and keep a freed node from pointing into the
    // tree.
    ANode->FParent = ANode->FPrevSibling = ANode->FNextSibling = nullptr;
}

TDocNode* TDocNodeTree::InsertBefore(TDocNode* ASibling)
{
    if (ASibling == nullptr) return InsertFirst();
    TDocNode* node = NewNode(nullptr);
    // ASibling->FParent is the hidden root for a top-level sibling, so no null parent reaches
    // Link.
    Link(node, ASibling->FParent, ASibling->FPrevSibling, ASibling);
    return node;
}

TDocNode* TDocNodeTree::InsertAfter(TDocNode* ASibling)
{
    if (ASibling == nullptr) return InsertLast();
    TDocNode* node = NewNode(nullptr);
    Link(node, ASibling->FParent, ASibling, ASibling->FNextSibling);
    return node;
}

TDocNode* TDocNodeTree::InsertFirstChild(TDocNode* AParent)
{
    return InsertObjectFirstChild(AParent, nullptr);
}

TDocNode* TDocNodeTree::InsertLastChild(TDocNode* AParent)
{
    return InsertObjectLastChild(AParent, nullptr);
}

TDocNode* TDocNodeTree::InsertObjectFirstChild(TDocNode* AParent, std::unique_ptr<TDocItem> AItem)
{
    TDocNode* parent = ParentOrRoot(AParent);
    TDocNode* node = NewNode(std::move(AItem));
    Link(node, parent, nullptr, parent->FFirstChild);
    return node;
}

TDocNode* TDocNodeTree::InsertObjectLastChild(TDocNode* AParent, std::unique_ptr<TDocItem> AItem)
{
    TDocNode* parent = ParentOrRoot(AParent);
    TDocNode* node = NewNode(std::move(AItem));
    Link(node, parent, parent->FLastChild, nullptr);
    return node;
}

void TDocNodeTree::Free(TDocNode* ANode)
{
    // Each child is unlinked before its own subtree is freed, working back from the last child, so
    // every recursive call starts from a detached node.
    while (ANode->FLastChild != nullptr) {
        TDocNode* child = ANode->FLastChild;
        Unlink(child);
        Free(child);
    }
    FNodes.remove(ANode);
    delete ANode;
}

void TDocNodeTree::Delete(TDocNode* ANode)
{
    // A null handle, a handle from another tree or one already deleted is ignored.
    if (!Contains(ANode)) return;
    Unlink(ANode);
    Free(ANode);
}

void TDocNodeTree::CheckMove(const TDocNode* ANode, const TDocNode* AParent) const
{
    Assert(Contains(ANode), QStringLiteral("TDocNodeTree: the node to move is not in the tree"));
    // Walking up from the target parent through Parent stops at the top level; meeting ANode on
    // the way means the target lies inside ANode's subtree. A null target skips the loop.
    for (const TDocNode* p = AParent; p != nullptr; p = Parent(p))
        Assert(p != ANode, QStringLiteral("TDocNodeTree: a node cannot move into its own subtree"));
}

void TDocNodeTree::MoveToFirstChild(TDocNode* ANode, TDocNode* AParent)
{
    CheckMove(ANode, AParent);
    // Unlinking before reading the parent's first child matters when the node already is that
    // child: otherwise it would be linked next to itself.
    Unlink(ANode);
    TDocNode* parent = ParentOrRoot(AParent);
    Link(ANode, parent, nullptr, parent->FFirstChild);
}

void TDocNodeTree::MoveToLastChild(TDocNode* ANode, TDocNode* AParent)
{
    CheckMove(ANode, AParent);
    Unlink(ANode);
    TDocNode* parent = ParentOrRoot(AParent);
    Link(ANode, parent, parent->FLastChild, nullptr);
}

TDocNode* TDocNodeTree::Last() const
{
    TDocNode* node = FRoot.FLastChild;
    // The last node in pre-order is the deepest last descendant of the last top-level node.
    while (node != nullptr && node->FLastChild != nullptr)
        node = node->FLastChild;
    return node;
}

TDocNode* TDocNodeTree::Next(const TDocNode* ANode)
{
    if (ANode == nullptr) return nullptr;
    if (ANode->FFirstChild != nullptr) return ANode->FFirstChild;
    // The root has neither siblings nor a parent, so the climb ends there.
    for (const TDocNode* node = ANode; node != nullptr; node = node->FParent)
        if (node->FNextSibling != nullptr) return node->FNextSibling;
    return nullptr;
}

TDocNode* TDocNodeTree::Prev(const TDocNode* ANode)
{
    if (ANode == nullptr) return nullptr;
    // With a previous sibling, the preceding node is that sibling's deepest last descendant; e.g.
    // for siblings A, B where A has child A1, Prev(B) is A1.
    if (TDocNode* node = ANode->FPrevSibling) {
        while (node->FLastChild != nullptr)
            node = node->FLastChild;
        return node;
    }
    TDocNode* parent = ANode->FParent;
    // A first child is preceded by its parent, but a first top-level node has the hidden root as
    // parent, which is not a document node, so it gets null.
    return parent != nullptr && parent->FParent != nullptr ? parent : nullptr;
}

TDocNode* TDocNodeTree::Parent(const TDocNode* ANode) const
{
    if (ANode == nullptr) return nullptr;
    TDocNode* parent = ANode->FParent;
    return parent == &FRoot ? nullptr : parent;
}

TDocNode* TDocNodeTree::FirstChild(const TDocNode* AParent) const
{
    return AParent != nullptr ? AParent->FFirstChild : FRoot.FFirstChild;
}

int TDocNodeTree::ChildCount(const TDocNode* AParent) const
{
    int count = 0;
    // Counting walks the sibling chain, so it takes time in proportion to the number of children.
    for (const TDocNode* child = FirstChild(AParent); child != nullptr; child = child->FNextSibling)
        ++count;
    return count;
}

int TDocNodeTree::PreviousSiblingsCount(const TDocNode* ANode)
{
    int count = 0;
    for (const TDocNode* node = ANode->FPrevSibling; node != nullptr; node = node->FPrevSibling)
        ++count;
    return count;
}

int TDocNodeTree::Level(const TDocNode* ANode) const
{
    int level = 0;
    // Each ancestor adds one: a grandchild of a top-level node gets 2.
    for (const TDocNode* node = Parent(ANode); node != nullptr; node = Parent(node))
        ++level;
    return level;
}
