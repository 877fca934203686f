// The property form's headless rules: groups per kind, lengths in page units, brushes from their
// four controls and back, typed font sizes, dropped picture files.
#include "LayoutTestPrint.h"
#include "Obj.DocItem.h"
#include "Rules.DocProp.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Turns AItem into a page with the given units and DPI. Such a page is the reference that the
// length conversions read.
TDocItem& Page(TDocItem& AItem, TnUnits AUnits, float ADpi)
{
    AItem.Kind = TDocItemKind::Page;
    AItem.Units = AUnits;
    AItem.DPI = ADpi;
    return AItem;
}

QString GroupsText(TPropGroups AGroups)
{
    return nRttiTools::SetToStr(AGroups);
}

} // namespace

// A kind with no property groups, such as Page or Undefined, gives an empty text.
TEST(DocPropRules, GroupsPerKind)
{
    const struct
    {
        TDocItemKind Kind;
        const char* Groups;
    } cases[] = {
        {TDocItemKind::Rectangle, "Common,Shadow,Fill,Corners,Stroke"},
        {TDocItemKind::Ellipse, "Common,Shadow,Fill,Stroke"},
        {TDocItemKind::Text, "Common,Shadow,Fill,Stroke,Text"},
        {TDocItemKind::Image, "Common,Shadow,Fill,Stroke,ImageFile,ImageMode"},
        {TDocItemKind::Code, "Common,Code"},
        {TDocItemKind::Page, ""},
        {TDocItemKind::Undefined, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupsText(PropGroupsOfKind(c.Kind)), QString::fromLatin1(c.Groups))
            << nRttiTools::EnumToStr(c.Kind).toStdString();
}

// In pixel units, halves round to the even neighbour: 10.5 gives 10 and 11.5 gives 12. In
// millimetres, 1011 px at 300 DPI gives 1011 / 300 × 25.4 = 85.598. 1011.4 gives the same value,
// so pixels are rounded first. In inches, 1500 / 300 gives 5. Without a page, the value passes
// through unchanged.
TEST(DocPropRules, LengthsAreWholePixelsInThePageUnits)
{
    TDocItem pixels, mm, inch;
    Page(pixels, TnUnits::Pixel, 300);
    Page(mm, TnUnits::MM, 300);
    Page(inch, TnUnits::Inch, 300);
    const struct
    {
        float Pixels;
        const TDocItem* Page;
        double Shown;
    } shown[] = {
        {10.4f, &pixels, 10}, {10.5f, &pixels, 10},   {11.5f, &pixels, 12}, {-3.6f, &pixels, -4},
        {1011, &mm, 85.598},  {1011.4f, &mm, 85.598}, {1500, &inch, 5},     {10.4f, nullptr, 10.4},
    };
    for (const auto& c : shown)
        EXPECT_NEAR(PixelsToShownLength(c.Pixels, c.Page), c.Shown, 0.001) << c.Pixels;

    // Going back, 85.6 mm × 300 / 25.4 = 1011.02 and 85.59 mm gives 1010.9, and both round to
    // 1011. 2.5 px rounds to even 2, and without a page 10.25 passes through.
    const struct
    {
        double Shown;
        const TDocItem* Page;
        float Pixels;
    } taken[] = {
        {85.6, &mm, 1011}, {85.59, &mm, 1011}, {5, &inch, 1500}, {2.5, &pixels, 2}, {10.25, nullptr, 10.25f},
    };
    for (const auto& c : taken)
        EXPECT_EQ(ShownLengthToPixels(c.Shown, c.Page), c.Pixels) << c.Shown;
}

TEST(DocPropRules, PercentOfAFraction)
{
    EXPECT_EQ(FractionToPercent(0.5f), 50);
    EXPECT_EQ(FractionToPercent(1), 100);
    // 0.333 gives 33, so the percent is a whole number.
    EXPECT_EQ(FractionToPercent(0.333f), 33);
    EXPECT_FLOAT_EQ(PercentToFraction(50), 0.5f);
    EXPECT_FLOAT_EQ(PercentToFraction(0), 0);
}

// Type indices are 0 for none, 1 for solid, 2 for linear, 3 for radial, and -1 for a bitmap that
// has no entry. A solid brush shows its plain colour first and gradient point 1 second.
TEST(DocPropRules, BrushShowsKindStyleColoursAndAngle)
{
    TDocBrush solid;
    solid.Kind = TBrushKind::Solid;
    solid.Color = 0xFF112233;
    solid.Gradient.Color = 0xFF445566;
    solid.Gradient.Color1 = 0xFF778899;
    TBrushControls shown = BrushToControls(solid);
    EXPECT_EQ(shown.TypeIndex, 1);
    EXPECT_EQ(shown.Color1, 0xFF112233u);
    EXPECT_EQ(shown.Color2, 0xFF778899u);
    EXPECT_EQ(shown.Angle, 90);

    TDocBrush linear = solid;
    linear.Kind = TBrushKind::Gradient;
    // The points are set from 30 degrees and read back as 30.
    nGradientTools::AngleToStartStopPosition(30, linear.Gradient);
    shown = BrushToControls(linear);
    EXPECT_EQ(shown.TypeIndex, 2);
    EXPECT_EQ(shown.Color1, 0xFF445566u);
    EXPECT_EQ(shown.Angle, 30);

    TDocBrush radial = linear;
    radial.Gradient.Style = TGradientStyle::Radial;
    EXPECT_EQ(BrushToControls(radial).TypeIndex, 3);

    TDocBrush none;
    none.Kind = TBrushKind::None;
    EXPECT_EQ(BrushToControls(none).TypeIndex, 0);
    TDocBrush bitmap;
    bitmap.Kind = TBrushKind::Bitmap;
    EXPECT_EQ(BrushToControls(bitmap).TypeIndex, -1);
}

TEST(DocPropRules, EachBrushControlWritesWhatItDecides)
{
    // Each colour field holds a distinct value, so every check shows exactly which field a control
    // wrote.
    TDocBrush before;
    before.Kind = TBrushKind::Solid;
    before.Color = 0xFF000001;
    before.Gradient.Color = 0xFF000002;
    before.Gradient.Color1 = 0xFF000003;
    // The points are copied to prove that a type change leaves them untouched.
    const TGradientPoints points = before.Gradient;
    TBrushControls controls;
    controls.Color1 = 0xFFAA0000;
    controls.Color2 = 0xFF00BB00;
    controls.Angle = 0;

    // The type: kind, style and both colours at once; the angle stays.
    TDocBrush brush = before;
    controls.TypeIndex = 3;
    BrushFromControls(brush, controls, TBrushControl::Type);
    EXPECT_EQ(brush.Kind, TBrushKind::Gradient);
    EXPECT_EQ(brush.Gradient.Style, TGradientStyle::Radial);
    EXPECT_EQ(brush.Color, 0xFFAA0000u);
    EXPECT_EQ(brush.Gradient.Color, 0xFFAA0000u);
    EXPECT_EQ(brush.Gradient.Color1, 0xFF00BB00u);
    // The cast compares only the TGradientPoints base, which holds the positions.
    EXPECT_EQ(static_cast<const TGradientPoints&>(brush.Gradient), points);

    // Back to a plain colour: the gradient's style stays for a later switch back.
    controls.TypeIndex = 1;
    BrushFromControls(brush, controls, TBrushControl::Type);
    EXPECT_EQ(brush.Kind, TBrushKind::Solid);
    EXPECT_EQ(brush.Gradient.Style, TGradientStyle::Radial);

    // The first colour: plain colour and gradient point 0, nothing else.
    brush = before;
    BrushFromControls(brush, controls, TBrushControl::Color1);
    EXPECT_EQ(brush.Kind, TBrushKind::Solid);
    EXPECT_EQ(brush.Color, 0xFFAA0000u);
    EXPECT_EQ(brush.Gradient.Color, 0xFFAA0000u);
    EXPECT_EQ(brush.Gradient.Color1, 0xFF000003u);

    // The second colour: gradient point 1 only.
    brush = before;
    BrushFromControls(brush, controls, TBrushControl::Color2);
    EXPECT_EQ(brush.Color, 0xFF000001u);
    EXPECT_EQ(brush.Gradient.Color, 0xFF000002u);
    EXPECT_EQ(brush.Gradient.Color1, 0xFF00BB00u);

    // The angle: the points only (0 degrees runs left to right).
    brush = before;
    BrushFromControls(brush, controls, TBrushControl::Angle);
    EXPECT_EQ(brush.Color, 0xFF000001u);
    EXPECT_EQ(brush.Gradient.Color1, 0xFF000003u);
    // At 0 degrees the gradient starts at (0, 0.5) and stops at (1, 0.5).
    EXPECT_EQ(brush.Gradient.StartPosition, QPointF(0, 0.5));
    EXPECT_EQ(brush.Gradient.StopPosition, QPointF(1, 0.5));

    // No choice made: the kind stays, the colours still follow the type's rule.
    brush = before;
    // Index -1 keeps the brush's current kind.
    controls.TypeIndex = -1;
    BrushFromControls(brush, controls, TBrushControl::Type);
    EXPECT_EQ(brush.Kind, TBrushKind::Solid);
}

TEST(DocPropRules, FontSizeIsAPositiveNumberWithPoint)
{
    const struct
    {
        const char* Text;
        bool Valid;
        float Size;
    } cases[] = {
        {"12", true, 12},   {"10.5", true, 10.5f}, {" 36 ", true, 36}, {"1e2", true, 100},
        {"abc", false, 0},  {"-3", false, 0},      {"0", false, 0},    {"", false, 0},
        {"12,5", false, 0}, {"1e400", false, 0},   {"12pt", false, 0},
    };
    // On failure the output stays -1. A comma, a unit suffix and 1e400, which overflows a float,
    // all fail.
    for (const auto& c : cases) {
        float size = -1;
        EXPECT_EQ(TryParseFontSize(QString::fromLatin1(c.Text), size), c.Valid) << c.Text;
        EXPECT_FLOAT_EQ(size, c.Valid ? c.Size : -1) << c.Text;
    }
    // Whole sizes are written without a decimal part.
    EXPECT_EQ(FontSizeToText(24), QStringLiteral("24"));
    EXPECT_EQ(FontSizeToText(10.5f), QStringLiteral("10.5"));
    EXPECT_EQ(FontSizeToText(12.3f), QStringLiteral("12.3"));
}

TEST(DocPropRules, DroppedPicturesByExtensionInAnyCase)
{
    // The extension test ignores case. "a.jpg.txt" fails because only the last extension counts,
    // and "/p/jpg" has no extension at all.
    for (const char* name : {"/p/a.jpg", "/p/a.JPG", "/p/a.jpeg", "/p/a.JpEg", "/p/a.png", "/p/a.PNG"})
        EXPECT_TRUE(IsDroppableImageFile(QString::fromLatin1(name))) << name;
    for (const char* name : {"/p/a.gif", "/p/a.jpg.txt", "/p/jpg", "/p/a.pn", ""})
        EXPECT_FALSE(IsDroppableImageFile(QString::fromLatin1(name))) << name;
    // The first matching name in list order wins. With no match the result is an empty string.
    EXPECT_EQ(FirstDroppableImageFile(
                  {QStringLiteral("/p/a.gif"), QStringLiteral("/p/b.PNG"), QStringLiteral("/p/c.jpg")}),
              QStringLiteral("/p/b.PNG"));
    EXPECT_EQ(FirstDroppableImageFile({QStringLiteral("/p/a.gif")}), QString());
}

TEST(DocPropRules, SetsAsCheckGroupMasks)
{
    const TCorners corners{TCorner::TopRight, TCorner::BottomRight};
    // TopRight is bit 1 and BottomRight is bit 3.
    EXPECT_EQ(SetToMask(corners), 0b1010u);
    EXPECT_EQ(MaskToSet<TCorner>(0b1010u), corners);
    // Bits beyond the four members are no members.
    EXPECT_EQ(MaskToSet<TDocSide>(0xFFu),
              (TDocSides{TDocSide::Top, TDocSide::Left, TDocSide::Bottom, TDocSide::Right}));
    EXPECT_EQ(SetToMask(TDocSides()), 0u);
}
