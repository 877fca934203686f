#pragma once
// The tree that holds the items of a layout document: every node owns exactly one TDocItem,
// nodes keep their address for their whole life (observers use them as keys), and the document
// walks them in pre-order. A hidden root holds the top-level nodes, so every operation that takes
// a parent accepts null for "top level".

#include "Obj.DocClient.h"
#include "Obj.DocItem.h"

#include <QSet>
#include <memory>

struct TDocNode
{
    std::unique_ptr<TDocItem> Item;

private:
    friend class TDocNodeTree;
    TDocNode* FParent = nullptr;
    TDocNode* FFirstChild = nullptr;
    TDocNode* FLastChild = nullptr;
    TDocNode* FPrevSibling = nullptr;
    TDocNode* FNextSibling = nullptr;
};

class TDocNodeTree
{
public:
    TDocNodeTree() = default;
    ~TDocNodeTree();
    TDocNodeTree(const TDocNodeTree&) = delete;
    TDocNodeTree& operator=(const TDocNodeTree&) = delete;

    // Deletes every node and its item.
    void Clear();
    int Count() const { return int(FNodes.size()); }
    // Whether the handle is a node of this tree (a deleted node is not).
    bool Contains(const TDocNode* ANode) const { return ANode != nullptr && FNodes.contains(ANode); }

    // New nodes, each with a new TDocItem. A null parent or sibling means the top level.
    TDocNode* InsertFirst() { return InsertFirstChild(nullptr); }
    TDocNode* InsertLast() { return InsertLastChild(nullptr); }
    TDocNode* InsertBefore(TDocNode* ASibling);
    TDocNode* InsertAfter(TDocNode* ASibling);
    TDocNode* InsertFirstChild(TDocNode* AParent);
    TDocNode* InsertLastChild(TDocNode* AParent);
    // New nodes that take over an existing item.
    TDocNode* InsertObjectFirstChild(TDocNode* AParent, std::unique_ptr<TDocItem> AItem);
    TDocNode* InsertObjectLastChild(TDocNode* AParent, std::unique_ptr<TDocItem> AItem);

    // Deletes the node with its whole subtree and their items.
    void Delete(TDocNode* ANode);
    // Makes the node the first / last child of AParent (null: top level). A parent inside the
    // node's own subtree would cut the subtree off the tree; it raises EAssertionFailed.
    void MoveToFirstChild(TDocNode* ANode, TDocNode* AParent);
    void MoveToLastChild(TDocNode* ANode, TDocNode* AParent);

    // Pre-order walk: parents before their children, siblings in order. Null past either end.
    TDocNode* First() const { return FRoot.FFirstChild; }
    TDocNode* Last() const;
    static TDocNode* Next(const TDocNode* ANode);
    static TDocNode* Prev(const TDocNode* ANode);

    // Null for a top-level node.
    TDocNode* Parent(const TDocNode* ANode) const;
    // Children of AParent (null: the top-level nodes).
    TDocNode* FirstChild(const TDocNode* AParent) const;
    int ChildCount(const TDocNode* AParent) const;
    static TDocNode* NextSibling(const TDocNode* ANode) { return ANode->FNextSibling; }
    static TDocNode* PrevSibling(const TDocNode* ANode) { return ANode->FPrevSibling; }
    // The node's index among its siblings.
    static int PreviousSiblingsCount(const TDocNode* ANode);
    // 0 for a top-level node.
    int Level(const TDocNode* ANode) const;

private:
    TDocNode* ParentOrRoot(TDocNode* AParent) { return AParent != nullptr ? AParent : &FRoot; }
    TDocNode* NewNode(std::unique_ptr<TDocItem> AItem);
    // Puts an unlinked node under AParent between APrev and ANext (either may be null).
    static void Link(TDocNode* ANode, TDocNode* AParent, TDocNode* APrev, TDocNode* ANext);
    static void Unlink(TDocNode* ANode);
    void CheckMove(const TDocNode* ANode, const TDocNode* AParent) const;
    void Free(TDocNode* ANode);

    // The hidden root; its children are the top-level nodes.
    TDocNode FRoot;
    QSet<const TDocNode*> FNodes;
};
