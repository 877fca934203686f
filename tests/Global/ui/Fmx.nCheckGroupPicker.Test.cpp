// The check group that picks a set: item i is member i.
#include "Fmx.nCheckGroupPicker.h"

#include <QCheckBox>
#include <gtest/gtest.h>

TEST(nCheckGroupPicker, CheckedItemsAreTheSetBits)
{
    TnCheckGroupPicker picker;
    picker.setObjectName(QStringLiteral("CheckGroupPickerCorners"));
    picker.SetItems({QStringLiteral("Top Left"), QStringLiteral("Top Right"), QStringLiteral("Bottom Left"),
                     QStringLiteral("Bottom Right")});
    picker.show();
    ASSERT_EQ(picker.Count(), 4);
    EXPECT_EQ(picker.Item(2)->text(), QStringLiteral("Bottom Left"));
    EXPECT_EQ(picker.Item(3)->objectName(), QStringLiteral("CheckGroupPickerCornersItem3"));
    EXPECT_EQ(picker.Item(4), nullptr);
    EXPECT_EQ(picker.Checked(), 0u);

    int reported = 0;
    picker.OnChange = [&] { ++reported; };
    // Set by the program: shown exactly, not reported; bits beyond the items are ignored.
    picker.SetChecked(0b110101u);
    EXPECT_EQ(picker.Checked(), 0b0101u);
    EXPECT_TRUE(picker.Item(0)->isChecked());
    EXPECT_FALSE(picker.Item(1)->isChecked());
    EXPECT_EQ(reported, 0);

    picker.Item(1)->click();
    EXPECT_EQ(picker.Checked(), 0b0111u);
    EXPECT_EQ(reported, 1);

    // New items start unchecked.
    picker.SetItems({QStringLiteral("Top"), QStringLiteral("Left")});
    EXPECT_EQ(picker.Count(), 2);
    EXPECT_EQ(picker.Checked(), 0u);
}
