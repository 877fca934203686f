// The page settings' size model, orientation and default placeholders, without a window.
#include "Rules.DocPage.h"

#include <gtest/gtest.h>

namespace {

TEST(DocPageRules, LengthsShowInTheirUnitsDecimals)
{
    EXPECT_EQ(PageLengthDecimals(TnUnits::Pixel), 0);
    EXPECT_EQ(PageLengthDecimals(TnUnits::Inch), 2);
    EXPECT_EQ(PageLengthDecimals(TnUnits::CM), 2);
    EXPECT_EQ(PageLengthDecimals(TnUnits::MM), 1);
}

TEST(DocPageRules, SwitchingUnitsNeverChangesThePixelSize)
{
    struct TCase
    {
        float Width, Height, Dpi;
    };
    // The ID card at 300 DPI, A4 at 300 DPI (beyond the 3000 the boxes once stopped at), a page
    // whose inch value is a repeating fraction, and odd sizes at odd resolutions.
    const TCase cases[] = {
        {1011, 638, 300}, {2480, 3508, 300}, {1000, 1000, 300}, {1, 99999, 72}, {777, 555, 123}};
    const TnUnits tour[] = {TnUnits::MM, TnUnits::Inch, TnUnits::CM,   TnUnits::Pixel,
                            TnUnits::MM, TnUnits::CM,   TnUnits::Inch, TnUnits::Pixel};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Width);
        TPageSizeModel size;
        size.Assign(c.Width, c.Height, c.Dpi, TnUnits::Pixel);
        for (const TnUnits unit : tour) {
            size.SetUnits(unit);
            EXPECT_EQ(size.PixelWidth(), int(c.Width));
            EXPECT_EQ(size.PixelHeight(), int(c.Height));
        }
    }
}

TEST(DocPageRules, TheIdCardIsEightyFiveAndAHalfMillimetresAndADpiChangeKeepsTheLength)
{
    TPageSizeModel size;
    size.Assign(1011, 638, 300, TnUnits::Pixel);
    size.SetUnits(TnUnits::MM);
    EXPECT_NEAR(size.Width(), 85.6, 0.05);
    EXPECT_NEAR(size.Height(), 54.0, 0.05);
    // Typed in millimetres, it is the card again.
    size.SetWidth(85.6);
    size.SetHeight(54);
    EXPECT_EQ(size.PixelWidth(), 1011);
    EXPECT_EQ(size.PixelHeight(), 638);
    // The length stays 85.6 mm, so twice the DPI gives twice the pixels.
    size.SetDpi(600);
    EXPECT_NEAR(size.Width(), 85.6, 1e-9);
    EXPECT_EQ(size.PixelWidth(), 2022);
    EXPECT_EQ(size.PixelHeight(), 1276);
}

TEST(DocPageRules, SizesStayWithinTheLimits)
{
    TPageSizeModel size;
    size.Assign(1000, 1000, 300, TnUnits::MM);
    size.SetWidth(99999);
    size.SetHeight(0);
    EXPECT_EQ(size.PixelWidth(), TPageSizeModel::MaxPixels);
    EXPECT_EQ(size.PixelHeight(), TPageSizeModel::MinPixels);
    EXPECT_NEAR(size.MaxLength(), 99999 * 25.4 / 300, 0.01);
    size.SetUnits(TnUnits::Pixel);
    EXPECT_EQ(size.MaxLength(), 99999);
}

TEST(DocPageRules, TheOrientationFollowsAndDrivesTheSize)
{
    TPageSizeModel size;
    size.Assign(1011, 638, 300, TnUnits::Pixel);
    EXPECT_EQ(size.Orientation(), TPageOrientation::Landscape);
    size.SetHeight(2000);
    EXPECT_EQ(size.Orientation(), TPageOrientation::Portrait);
    size.SetOrientation(TPageOrientation::Landscape);
    EXPECT_EQ(size.PixelWidth(), 2000);
    EXPECT_EQ(size.PixelHeight(), 1011);
    // Choosing the orientation it has changes nothing; a square counts as landscape.
    size.SetOrientation(TPageOrientation::Landscape);
    EXPECT_EQ(size.PixelWidth(), 2000);
    size.SetHeight(2000);
    EXPECT_EQ(size.Orientation(), TPageOrientation::Landscape);
    size.SetOrientation(TPageOrientation::Portrait);
    EXPECT_EQ(size.PixelWidth(), 2000);
}

TEST(DocPageRules, DefaultPlaceholdersAreAddedWhereTheirNameHasNoLine)
{
    const QStringList lines = {QStringLiteral("FIRSTNAME"), QStringLiteral("Lastname=Miller"),
                               QStringLiteral("Team=Blue")};
    EXPECT_EQ(AddDefaultPlaceholders(lines, QStringLiteral("Firstname,Lastname,Album,Access Code")),
              (QStringList{"FIRSTNAME", "Lastname=Miller", "Team=Blue", "Album", "Access Code"}));
    EXPECT_EQ(AddDefaultPlaceholders({}, QStringLiteral("A,,B,A")), (QStringList{"A", "B"}));
}

} // namespace
