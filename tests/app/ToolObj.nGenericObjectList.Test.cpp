// The owning list with a cursor: ownership, cursor moves and their notifications.
#include "Sys.Errors.h"
#include "ToolObj.nGenericObjectList.h"

#include <gtest/gtest.h>

namespace {

struct TCounted
{
    explicit TCounted(int& ALive) : Live(ALive) { ++Live; }
    ~TCounted() { --Live; }
    int& Live;
};

using TList = TnGenericObjectList<TCounted>;

// A list of ACount items whose cursor notifications are recorded as the index at each call.
struct TFixture
{
    int Live = 0;
    TList List;
    std::vector<int> Events;
    explicit TFixture(int ACount)
    {
        for (int i = 0; i < ACount; ++i)
            List.Add(std::make_unique<TCounted>(Live));
        List.OnItemIndexChange = [this](TList& ASender) {
            EXPECT_EQ(&ASender, &List);
            Events.push_back(ASender.ItemIndex());
        };
    }
};

} // namespace

TEST(nGenericObjectList, EverySetNotifiesAlsoWhenUnchanged)
{
    TFixture f(2);
    EXPECT_EQ(f.List.ItemIndex(), -1);
    f.List.SetItemIndex(1);
    f.List.SetItemIndex(1);
    f.List.SetItemIndex(-1);
    EXPECT_EQ(f.Events, (std::vector<int>{1, 1, -1}));
}

TEST(nGenericObjectList, FirstAndNext)
{
    TFixture empty(0);
    EXPECT_FALSE(empty.List.First());
    EXPECT_EQ(empty.Events, std::vector<int>{-1}); // First notifies on an empty list too
    EXPECT_FALSE(empty.List.Next());
    EXPECT_EQ(empty.Events.size(), 1u);

    TFixture f(3);
    EXPECT_TRUE(f.List.First());
    EXPECT_TRUE(f.List.Next());
    EXPECT_TRUE(f.List.Next());
    EXPECT_FALSE(f.List.Next()); // at the end: no move, no notification
    EXPECT_EQ(f.List.ItemIndex(), 2);
    EXPECT_EQ(f.Events, (std::vector<int>{0, 1, 2}));

    // From "no item" Next goes to the first item; from beyond the end it stays.
    f.List.SetItemIndex(-1);
    EXPECT_TRUE(f.List.Next());
    EXPECT_EQ(f.List.ItemIndex(), 0);
    f.List.SetItemIndex(7);
    EXPECT_FALSE(f.List.Next());
    EXPECT_EQ(f.List.ItemIndex(), 7);
}

TEST(nGenericObjectList, BeginEndAndCurrentItem)
{
    TFixture empty(0);
    EXPECT_FALSE(empty.List.Bof());
    EXPECT_TRUE(empty.List.Eof());
    EXPECT_EQ(empty.List.CurrentItem(), nullptr);
    EXPECT_FALSE(empty.List.CurrentItemExists());

    TFixture f(3);
    EXPECT_FALSE(f.List.Bof());
    EXPECT_FALSE(f.List.Eof());
    EXPECT_EQ(f.List.CurrentItem(), nullptr); // -1
    f.List.SetItemIndex(0);
    EXPECT_TRUE(f.List.Bof());
    EXPECT_EQ(f.List.CurrentItem(), f.List[0]);
    EXPECT_TRUE(f.List.CurrentItemExists());
    f.List.SetItemIndex(2);
    EXPECT_TRUE(f.List.Eof());
    EXPECT_EQ(f.List.CurrentItem(), f.List[2]);
    f.List.SetItemIndex(3);
    EXPECT_EQ(f.List.CurrentItem(), nullptr);
    EXPECT_FALSE(f.List.CurrentItemExists());
    f.List.SetItemIndex(-2);
    EXPECT_THROW(f.List.CurrentItem(), EListError);
    EXPECT_THROW(f.List.Items(3), EListError);
    EXPECT_THROW(f.List.Items(-1), EListError);
}

TEST(nGenericObjectList, OwnsItemsAndClearsWithoutNotifying)
{
    TFixture f(3);
    EXPECT_EQ(f.Live, 3);
    f.List.SetItemIndex(2);
    f.List.Delete(0);
    EXPECT_EQ(f.Live, 2);
    EXPECT_EQ(f.List.Count(), 2);
    EXPECT_THROW(f.List.Delete(2), EListError);
    f.Events.clear();
    f.List.Clear();
    EXPECT_EQ(f.Live, 0);
    EXPECT_EQ(f.List.ItemIndex(), -1);
    EXPECT_TRUE(f.Events.empty());
}
