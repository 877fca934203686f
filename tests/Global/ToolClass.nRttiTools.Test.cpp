// Enumeration values and sets as member names and back.
#include "Sys.Errors.h"
#include "ToolClass.nRttiTools.h"

#include <gtest/gtest.h>

namespace {

// VEMITRA_ENUM_NAMES lists the names in member order, and EnumToStr and EnumFromStr look them up
// by that order.
enum class TDocItemKind : uint8_t { Page, Rectangle, Ellipse, Text, Code, Image };
VEMITRA_ENUM_NAMES(TDocItemKind, "Page", "Rectangle", "Ellipse", "Text", "Code", "Image");

// The four sides form the set type TDocSides used in the set tests below.
enum class TDocSide : uint8_t { Top, Left, Bottom, Right };
VEMITRA_ENUM_NAMES(TDocSide, "Top", "Left", "Bottom", "Right");
using TDocSides = TSet<TDocSide>;

// This enumeration has no name table and serves only to check that THasNames rejects it.
enum class TNoNames : uint8_t { A, B };

} // namespace

// Tables also work for enumerations in named namespaces and for enumerations of more members.
namespace RttiSample {
// These two go past 8 and 16 members, so their sets need wider storage than TDocSides. TNine also
// shows that tables work inside a named namespace.
enum class TNine : uint8_t { M0, M1, M2, M3, M4, M5, M6, M7, M8 };
VEMITRA_ENUM_NAMES(TNine, "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8");
enum class TSeventeen : uint8_t { M0, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12, M13, M14, M15, M16 };
VEMITRA_ENUM_NAMES(TSeventeen, "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11",
                   "M12", "M13", "M14", "M15", "M16");
} // namespace RttiSample

// What the tools' static_asserts rest on: only enumerations with a table qualify.
static_assert(VemitraEnumDetail::THasNames<TDocSide>::value);
// Only an enumeration that was given a table counts, and a plain int never does.
static_assert(VemitraEnumDetail::THasNames<RttiSample::TNine>::value);
static_assert(!VemitraEnumDetail::THasNames<TNoNames>::value);
static_assert(!VemitraEnumDetail::THasNames<int>::value);
// Sets take 1, 2 or 4 bytes as the member count needs.
static_assert(sizeof(TDocSides) == 1);
// Nine members need more than 8 bits, so the set takes 2 bytes; seventeen members need more than
// 16 bits, so it takes 4.
static_assert(sizeof(TSet<RttiSample::TNine>) == 2);
static_assert(sizeof(TSet<RttiSample::TSeventeen>) == 4);

TEST(nRttiTools, EnumToStrGivesTheIdentifier)
{
    const char* const names[] = {"Page", "Rectangle", "Ellipse", "Text", "Code", "Image"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(nRttiTools::EnumToStr(TDocItemKind(i)), QLatin1String(names[i]));
    EXPECT_EQ(nRttiTools::EnumToStr(RttiSample::TSeventeen::M16), QStringLiteral("M16"));
    // A value with no member, such as 255, gives an empty string.
    EXPECT_EQ(nRttiTools::EnumToStr(TDocItemKind(255)), QString());
}

// A name must match a whole identifier, ignoring ASCII case only. A failure gives the underlying
// uint8_t value of -1, which reads as 255 once widened to int.
TEST(nRttiTools, EnumFromStrIgnoresCaseAndGivesMinusOneForUnknownNames)
{
    struct Case
    {
        QString Name;
        int Value;
    };
    // Unknown, empty, blank-led, shortened, lengthened and 300-character names all fail rather
    // than matching a prefix.
    const Case cases[] = {
        {QStringLiteral("rectangle"), int(TDocItemKind::Rectangle)},
        {QStringLiteral("RECTANGLE"), int(TDocItemKind::Rectangle)},
        {QStringLiteral("Image"), int(TDocItemKind::Image)},
        {QStringLiteral("Page"), int(TDocItemKind::Page)},
        {QStringLiteral("Square"), 255},
        {QString(), 255},
        {QStringLiteral(" Text"), 255},
        {QStringLiteral("Rect"), 255},
        {QStringLiteral("Rectangles"), 255},
        {QString(300, QLatin1Char('a')), 255},
        // Identifiers compare by ASCII case only: the long s does not stand for "s".
        {QStringLiteral("Ellip\u017Fe"), 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(nRttiTools::EnumFromStr<TDocItemKind>(c.Name)), c.Value) << qPrintable(c.Name);
    // A UTF-16 literal is accepted as input, and the lookup reaches members past the first
    // sixteen.
    EXPECT_EQ(nRttiTools::EnumFromStr<RttiSample::TSeventeen>(u"m10"), RttiSample::TSeventeen::M10);
}

TEST(nRttiTools, SetOperations)
{
    TDocSides sides;
    EXPECT_TRUE(sides.IsEmpty());
    // Include returns the set, so calls chain. TDocSide(200) names no member and is dropped, so
    // Contains(200) stays false afterwards.
    sides.Include(TDocSide::Left).Include(TDocSide::Right).Include(TDocSide(200));
    EXPECT_TRUE(sides.Contains(TDocSide::Left));
    EXPECT_FALSE(sides.Contains(TDocSide::Top));
    EXPECT_FALSE(sides.Contains(TDocSide(200)));
    // Equality ignores the order in which members were named.
    EXPECT_EQ(sides, (TDocSides{TDocSide::Right, TDocSide::Left}));
    EXPECT_NE(sides, TDocSides{TDocSide::Left});
    // | gives the union and & the intersection, and neither changes sides.
    EXPECT_EQ(sides | TDocSides{TDocSide::Top}, (TDocSides{TDocSide::Top, TDocSide::Left, TDocSide::Right}));
    EXPECT_EQ(sides & (TDocSides{TDocSide::Right, TDocSide::Bottom}), TDocSides{TDocSide::Right});
    EXPECT_TRUE((sides & TDocSides{TDocSide::Top}).IsEmpty());
    sides.Exclude(TDocSide::Left).Exclude(TDocSide::Right);
    EXPECT_TRUE(sides.IsEmpty());

    TSet<RttiSample::TSeventeen> wide{RttiSample::TSeventeen::M16, RttiSample::TSeventeen::M0};
    EXPECT_TRUE(wide.Contains(RttiSample::TSeventeen::M16));
    EXPECT_FALSE(wide.Contains(RttiSample::TSeventeen::M15));
}

// SetToStr writes members in declaration order, whatever order they were added in. Brackets are
// optional, and an empty set gives "" or "[]".
TEST(nRttiTools, SetToStrListsMembersInMemberOrder)
{
    struct Case
    {
        TDocSides Value;
        bool Brackets;
        const char* Text;
    };
    const Case cases[] = {
        {{TDocSide::Top, TDocSide::Left, TDocSide::Bottom, TDocSide::Right}, false, "Top,Left,Bottom,Right"},
        {{TDocSide::Right, TDocSide::Top}, false, "Top,Right"},
        {{}, false, ""},
        {{TDocSide::Bottom}, true, "[Bottom]"},
        {{}, true, "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nRttiTools::SetToStr(c.Value, c.Brackets), QLatin1String(c.Text)) << c.Text;
    // In the 17-member set, M16 still comes last, so the order is by member and not by text.
    EXPECT_EQ(nRttiTools::SetToStr<RttiSample::TSeventeen>(
                  {RttiSample::TSeventeen::M16, RttiSample::TSeventeen::M8, RttiSample::TSeventeen::M1}),
              QStringLiteral("M1,M8,M16"));
}

// Blanks around names and brackets are skipped, names match in any case, and a repeated name adds
// nothing.
TEST(nRttiTools, SetFromStrAcceptsBlanksBracketsAndAnyCase)
{
    struct Case
    {
        const char* Text;
        TDocSides Value;
    };
    const Case cases[] = {
        {"", {}},
        {"Top,Left,Bottom,Right", {TDocSide::Top, TDocSide::Left, TDocSide::Bottom, TDocSide::Right}},
        {" [ bottom , TOP ] ", {TDocSide::Top, TDocSide::Bottom}},
        {"[]", {}},
        {"  ", {}},
        {"Right,right", {TDocSide::Right}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nRttiTools::SetFromStr<TDocSide>(QString::fromLatin1(c.Text)), c.Value) << c.Text;

    // Every set survives the trip through its text.
    for (int bits = 0; bits < 16; ++bits) {
        TDocSides sides;
        // Bit i of bits selects TDocSide(i), so the 16 values of bits give every subset of the
        // four sides.
        for (int i = 0; i < 4; ++i)
            if (bits & (1 << i)) sides.Include(TDocSide(i));
        // Each subset written by SetToStr must read back as the same set.
        EXPECT_EQ(nRttiTools::SetFromStr<TDocSide>(nRttiTools::SetToStr(sides)), sides) << bits;
    }
}

// An unknown name raises EPropertyConvertError naming it. "Top Left" has no comma, so the whole
// text counts as one unknown identifier.
TEST(nRttiTools, SetFromStrNamesAnUnknownIdentifier)
{
    for (const char* text : {"Top,Middle", "[Middle]", "Top Left"}) {
        try {
            nRttiTools::SetFromStr<TDocSide>(QString::fromLatin1(text));
            ADD_FAILURE() << text << " was accepted";
        } catch (const EPropertyConvertError& e) {
            // The message must quote the offending identifier: "Middle" where present, otherwise
            // the whole "Top Left".
            const QString expected = QString::fromLatin1(text).contains(QLatin1String("Middle"))
                                         ? QStringLiteral("Middle")
                                         : QStringLiteral("Top Left");
            EXPECT_TRUE(e.Message().contains(expected)) << qPrintable(e.Message());
        }
    }
}
