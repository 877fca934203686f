// The layout item: defaults of new items, run-time state, and its line of comma text.
#include "LayoutTestPrint.h"
#include "Obj.DocItem.h"
#include "Sys.Errors.h"
#include "Sys.FormatSettings.h"

#include <QFont>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// The page size handed to InitNewItem, in pixels. The per-kind test expects bounds of (900, 1125,
// 600, 750) from it: a quarter is 2400/4 = 600 by 3000/4 = 750, and centring gives (2400 − 600)/2
// = 900 and (3000 − 750)/2 = 1125.
const QSizeF PagePixels(2400, 3000);

// The rectangle that a new document gets as its first rectangle, numbered 1 under the page.
void MakeFirstRectangle(TDocItem& AItem)
{
    // Kind is set before InitNewItem because the defaults it fills in differ by kind. For example,
    // a rectangle gets a solid fill and an image gets none, as NewItemsOfEachKindGetTheirDefaults
    // checks.
    AItem.Kind = TDocItemKind::Rectangle;
    AItem.InitNewItem(QStringLiteral("Rectangle_1"), PagePixels);
    // ID, ParentID and Hash are fixed after InitNewItem so the written line can match
    // RectangleLine exactly. Every constructed item carries its own different hash, so leaving
    // Hash alone would break the byte-for-byte comparison.
    AItem.ID = 1;
    AItem.ParentID = 0;
    AItem.Hash = QStringLiteral("2F9KQ1");
}

// The exact AsStr of MakeFirstRectangle. Each nested record is one quoted field whose inner quotes
// are doubled, as with the corner set inside Corners. A non-page writes DPI=0 and Units=Pixel.
const QString RectangleLine = QStringLiteral(
    "ID=1,ParentID=0,Kind=Rectangle,DPI=0,Units=Pixel,Caption=Rectangle_1,Hash=2F9KQ1,EditLevel=0,"
    "IsVisible=True,IsLocked=False,PosX=900,PosY=1125,SizeX=600,SizeY=750,RotationAngle=0,Opacity=1,"
    "\"Fill=Kind=Solid,GradientStyle=Linear,Color1=Silver,Color2=White,Angle=0\","
    "\"Stroke=Kind=Solid,GradientStyle=Linear,Color1=#FF404040,Color2=White,Angle=90,Thickness=2,Dash=Solid,"
    "Cap=Flat\",\"Corners=\"\"Corners=TopLeft,TopRight,BottomLeft,BottomRight\"\",Kind=Round,RadiusX=0,"
    "RadiusY=0\",\"Sides=Top,Left,Bottom,Right\",Text=,\"TextSettings=Name=Arial,Size=24,Style=,"
    "HorzAlign=Center,VertAlign=Center,CaseChange=None,WordWrap=False\",CodeKind=QRCode,FileName=,"
    "ImageStreamFilename=,\"ImageSettings=PaintMode=Inside,CropMode=None,AutoRotateMode=Left,AlignH=Center,"
    "AlignV=Center,Scale=1,DeltaX=0,DeltaY=0\",MiscSettings=");

// RectangleLine with the pair named AName replaced by the pair AReplacement (removed when empty).
QString LineWith(const QString& AName, const QString& AReplacement, const QString& ALine = RectangleLine)
{
    // StrictDelimiter is set before SetCommaText because it governs how that parse splits the
    // line. Every place in these tests that parses comma text sets it.
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(ALine);
    // If the name is not in the line, the failed expectation prints the name that was looked for.
    const int index = sl.IndexOfName(AName);
    EXPECT_GE(index, 0) << AName.toStdString();
    // An empty replacement removes the pair, giving a line without that field. Otherwise the whole
    // "Name=value" entry is swapped in. "Hash=" therefore gives a present but empty value, which
    // is not the same as a removed pair.
    if (AReplacement.isEmpty())
        sl.Delete(index);
    else
        sl.SetStrings(index, AReplacement);
    // CommaText quotes any entry holding a comma or quote. A replacement such as a complete Fill
    // record therefore stays one field.
    return sl.CommaText();
}

} // namespace

// Checks both directions: the writer produces RectangleLine exactly, and reading it back then
// writing again reproduces it unchanged.
TEST(DocItem, WritesTheFirstRectangleOfANewPageByteForByte)
{
    TDocItem item;
    MakeFirstRectangle(item);
    EXPECT_EQ(item.AsStr(), RectangleLine);

    TDocItem copy;
    // Reading into a default-constructed item must override every default, Hash included, or the
    // second comparison would differ.
    copy.SetAsStr(RectangleLine);
    EXPECT_EQ(copy.AsStr(), RectangleLine);
}

// These are the defaults of a bare item before InitNewItem: kind undefined, hidden, opacity 0. Two
// items built one after the other already hold different non-empty hashes.
TEST(DocItem, ConstructionGivesTheStoredDefaultsAndAFreshHash)
{
    TDocItem a, b;
    EXPECT_EQ(a.Kind, TDocItemKind::Undefined);
    EXPECT_FALSE(a.IsVisible);
    EXPECT_EQ(a.Opacity, 0.0f);
    EXPECT_EQ(a.Fill.Kind, TBrushKind::Solid);
    EXPECT_EQ(a.Fill.Color, 0xFFFFFFFFu);
    EXPECT_EQ(a.Stroke.Color, 0xFFFFFFFFu);
    EXPECT_EQ(a.Stroke.Thickness, 1.0f);
    EXPECT_EQ(a.TextSettings.Name, QStringLiteral("Arial"));
    EXPECT_EQ(a.ImageSettings.AutoRotateMode, TDocImageAutoRotateMode::Left);
    EXPECT_FALSE(a.Hash.isEmpty());
    EXPECT_NE(a.Hash, b.Hash);
}

// For a page, the size passed to InitNewItem is in units at 300 DPI: 8 in × 300 = 2400 and 10 in ×
// 300 = 3000. BoundsRect is in pixels.
TEST(DocItem, NewPageIs2400By3000PixelsAt300DpiInInches)
{
    TDocItem page;
    page.Kind = TDocItemKind::Page;
    page.InitNewItem(QStringLiteral("Page"), QSizeF(8, 10));
    EXPECT_EQ(page.Caption, QStringLiteral("Page"));
    EXPECT_EQ(page.DPI, 300.0f);
    EXPECT_EQ(page.Units, TnUnits::Inch);
    EXPECT_EQ(page.BoundsRect(), QRectF(0, 0, 2400, 3000));
    EXPECT_EQ(page.Opacity, 1.0f);
    EXPECT_EQ(page.Fill.Color, 0xFFFFFFFFu);
    EXPECT_EQ(page.Stroke.Kind, TBrushKind::None);
    EXPECT_TRUE(page.IsVisible);
}

TEST(DocItem, NewItemsOfEachKindGetTheirDefaults)
{
    // One row per kind: the fill, stroke and default text that InitNewItem is expected to give
    // that kind.
    struct TCase
    {
        TDocItemKind Kind;
        TBrushKind FillKind;
        quint32 FillColor;
        TBrushKind StrokeKind;
        quint32 StrokeColor;
        float Thickness;
        const char* Text;
    };
    const TCase cases[] = {
        {TDocItemKind::Rectangle, TBrushKind::Solid, 0xFFC0C0C0, TBrushKind::Solid, 0xFF404040, 2, ""},
        {TDocItemKind::Ellipse, TBrushKind::Solid, 0xFFC0C0C0, TBrushKind::Solid, 0xFF404040, 2, ""},
        {TDocItemKind::Text, TBrushKind::Solid, 0xFF000000, TBrushKind::None, 0xFF404040, 2,
         "Type text here"},
        {TDocItemKind::Code, TBrushKind::Solid, 0xFF000000, TBrushKind::Solid, 0xFFFFFFFF, 1, "12345678"},
        {TDocItemKind::Image, TBrushKind::None, 0xFFE0E0E0, TBrushKind::None, 0xFF000000, 1, ""},
    };
    // Caption, visibility, centred bounds, opacity, fill gradient direction and code kind are
    // checked the same for every kind. Only the brushes and the text come from the row.
    for (const TCase& c : cases) {
        // Puts the kind's name into every failure message from this pass of the loop.
        SCOPED_TRACE(nRttiTools::EnumToStr(c.Kind).toStdString());
        TDocItem item;
        item.Kind = c.Kind;
        item.InitNewItem(QStringLiteral("X_1"), PagePixels);
        EXPECT_EQ(item.Caption, QStringLiteral("X_1"));
        EXPECT_TRUE(item.IsVisible);
        EXPECT_FALSE(item.IsLocked);
        // A quarter of the page, centred.
        EXPECT_EQ(item.BoundsRect(), QRectF(900, 1125, 600, 750));
        EXPECT_EQ(item.Opacity, 1.0f);
        EXPECT_EQ(item.Fill.Kind, c.FillKind);
        EXPECT_EQ(item.Fill.Color, c.FillColor);
        // The fill's gradient runs left to right.
        EXPECT_EQ(item.Fill.Gradient.StartPosition, QPointF(0, 0.5));
        EXPECT_EQ(item.Fill.Gradient.StopPosition, QPointF(1, 0.5));
        EXPECT_EQ(item.Stroke.Kind, c.StrokeKind);
        EXPECT_EQ(item.Stroke.Color, c.StrokeColor);
        EXPECT_EQ(item.Stroke.Thickness, c.Thickness);
        EXPECT_EQ(item.Text(), QString::fromLatin1(c.Text));
        EXPECT_EQ(item.CodeKind, TDocCodeKind::QRCode);
    }
}

// SetIsSelected checks Kind at the time of the call. It refuses a Page, but the same item accepts
// selection once its Kind is Text.
TEST(DocItem, ThePageCannotBeSelected)
{
    TDocItem item;
    item.Kind = TDocItemKind::Page;
    item.SetIsSelected(true);
    EXPECT_FALSE(item.IsSelected());
    item.Kind = TDocItemKind::Text;
    item.SetIsSelected(true);
    EXPECT_TRUE(item.IsSelected());
}

// SetDocTree stores the tree and grows ClientItems to the requested count. An equal or smaller
// count leaves the existing slots, and what they hold, untouched.
TEST(DocItem, AttachingGrowsTheObserverSlotsOnce)
{
    TDocItem item;
    auto* tree = reinterpret_cast<TDocTree*>(&item); // only stored, never used
    item.SetDocTree(tree, 3);
    EXPECT_EQ(item.DocTree(), tree);
    ASSERT_EQ(item.ClientItems.size(), 3);
    EXPECT_TRUE(item.ClientItems[0].IsEmpty());
    // Slot 1 is filled before the repeated attach calls to show that re-attaching neither clears
    // nor replaces slots.
    item.ClientItems[1].Set(&item);
    item.SetDocTree(tree, 3);
    item.SetDocTree(tree, 2);
    ASSERT_EQ(item.ClientItems.size(), 3);
    EXPECT_EQ(item.ClientItems[1].Get<TDocItem>(), &item);
    item.SetDocTree(tree, 4);
    EXPECT_EQ(item.ClientItems.size(), 4);
}

// A slot remembers the type it was given. Get<T> returns the pointer only for that same T and
// nullptr for any other. Set replaces both the object and its type, and Reset empties the slot.
TEST(DocItem, ASlotGivesItsObjectOnlyAsTheTypeItWasGiven)
{
    TDocItem item;
    TDocTextSettings settings;
    TDocClientSlot slot;
    EXPECT_EQ(slot.Get<TDocItem>(), nullptr);
    slot.Set(&item);
    EXPECT_EQ(slot.Get<TDocItem>(), &item);
    // Another observer's object is no object of this one's type.
    EXPECT_EQ(slot.Get<TDocTextSettings>(), nullptr);
    slot.Set(&settings);
    EXPECT_EQ(slot.Get<TDocItem>(), nullptr);
    EXPECT_EQ(slot.Get<TDocTextSettings>(), &settings);
    slot.Reset();
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(slot.Get<TDocTextSettings>(), nullptr);
}

TEST(DocItem, BoundsRectIsPositionAndSize)
{
    TDocItem item;
    // Two corners become position and size: (10,20)–(30,60) gives SizeX = 30 − 10 = 20 and SizeY =
    // 60 − 20 = 40.
    item.SetBoundsRect(QRectF(QPointF(10, 20), QPointF(30, 60)));
    EXPECT_EQ(item.PosX, 10.0f);
    EXPECT_EQ(item.PosY, 20.0f);
    EXPECT_EQ(item.SizeX, 20.0f);
    EXPECT_EQ(item.SizeY, 40.0f);
    EXPECT_EQ(item.BoundsRect(), QRectF(10, 20, 20, 40));
}

// SetText normalises line ends on the stored text. Tracing "a\n\r\nb\r": the lone \n becomes \r\n,
// the existing \r\n stays, and the trailing lone \r becomes \r\n. The result is "a\r\n\r\nb\r\n".
// A NUL is removed outright.
TEST(DocItem, TextLineEndsBecomeCrLfAndNulIsDropped)
{
    const struct
    {
        QString In;
        QString Out;
    } cases[] = {
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\rb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\n\r\nb\r"), QStringLiteral("a\r\n\r\nb\r\n")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        TDocItem item;
        item.SetText(c.In);
        EXPECT_EQ(item.Text(), c.Out);
        // A lone line end never reaches the line, where it would split it.
        EXPECT_FALSE(item.AsStr().contains(QLatin1Char('\n')));
        EXPECT_FALSE(item.AsStr().contains(QLatin1Char('\r')));
    }
}

// Each stored \r\n is written as '|', and reading turns each '|' back into \r\n. "a|b||c"
// therefore gives a blank line between b and c.
TEST(DocItem, LineBreaksOfTextsAreWrittenAsVerticalBar)
{
    TDocItem item;
    MakeFirstRectangle(item);
    item.SetText(QStringLiteral("Line 1\nLine 2"));
    EXPECT_TRUE(item.AsStr().contains(QStringLiteral(",Text=Line 1|Line 2,")));

    TDocItem read;
    read.SetAsStr(LineWith(QStringLiteral("Text"), QStringLiteral("Text=a|b||c")));
    EXPECT_EQ(read.Text(), QStringLiteral("a\r\nb\r\n\r\nc"));
}

// Caption, FileName and MiscSettings are not normalised on the item, but the line still carries
// none of these characters. In "Lo\0go\r\nbig" the NUL is dropped, and \r and \n each become a
// space, giving two spaces in "Logo  big".
TEST(DocItem, TheLineHoldsNoNulAndNoLineBreak)
{
    TDocItem item;
    MakeFirstRectangle(item);
    item.Caption = QStringLiteral("Lo") + QChar(0) + QStringLiteral("go\r\nbig");
    item.Filename = QStringLiteral("/photos/a\nb.jpg");
    item.MiscSettings.SetValueStr(QStringLiteral("Note"), QStringLiteral("x\ry"));
    const QString line = item.AsStr();
    EXPECT_FALSE(line.contains(QChar(0)));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')));
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_TRUE(line.contains(QStringLiteral(",Caption=Logo  big,")));
    EXPECT_TRUE(line.contains(QStringLiteral(",FileName=/photos/a b.jpg,")));
    EXPECT_TRUE(line.contains(QStringLiteral(",MiscSettings=Note=x y")));
}

TEST(DocItem, LargeValuesAndLinesOfManyFieldsReadInOnePass)
{
    // A 10 MB text.
    TDocItem big;
    MakeFirstRectangle(big);
    // 5 × 1024 × 1024 characters. The text below holds two copies joined by \r\n.
    QString text(5 * 1024 * 1024, QLatin1Char('a'));
    // Every 1000th character becomes a comma or a quote, forcing quoting and quote doubling
    // throughout. The quote goes where i is a multiple of 3000: i = 0 gives a quote, i = 1000 a
    // comma, i = 3000 a quote.
    for (qsizetype i = 0; i < text.size(); i += 1000)
        text[i] = i % 3000 ? QLatin1Char(',') : QLatin1Char('"');
    big.SetText(text + QStringLiteral("\r\n") + text);
    TDocItem read;
    read.SetAsStr(big.AsStr());
    EXPECT_EQ(read.Text(), big.Text());

    // Millions of empty fields before the pairs; the pairs are still found.
    TDocItem many;
    // Two million leading commas are two million empty entries ahead of the pairs. Reading skips
    // them, and the written line no longer has them.
    many.SetAsStr(QString(2000000, QLatin1Char(',')) + RectangleLine);
    EXPECT_EQ(many.AsStr(), RectangleLine);
}

// A caption holding a comma or quote is written quoted, with each inner quote doubled. Reading
// undoes both, and writing again gives the same text.
TEST(DocItem, CaptionsWithCommaOrQuoteAreQuotedAndReadBack)
{
    const struct
    {
        QString Caption;
        QString Written;
    } cases[] = {
        {QStringLiteral("Logo, big"), QStringLiteral(",\"Caption=Logo, big\",")},
        {QStringLiteral("Say \"cheese\""), QStringLiteral(",\"Caption=Say \"\"cheese\"\"\",")},
        {QStringLiteral("a=b \"x,y\""), QStringLiteral(",\"Caption=a=b \"\"x,y\"\"\",")},
    };
    for (const auto& c : cases) {
        TDocItem item;
        MakeFirstRectangle(item);
        item.Caption = c.Caption;
        const QString line = item.AsStr();
        EXPECT_TRUE(line.contains(c.Written)) << line.toStdString();
        TDocItem read;
        read.SetAsStr(line);
        EXPECT_EQ(read.Caption, c.Caption);
        EXPECT_EQ(read.AsStr(), line);
    }
}

// The pairs are read in reverse order, with names alternately upper- and lower-cased and an
// unknown pair in between. The written line still equals RectangleLine, so the writer's order and
// spelling do not depend on the input.
TEST(DocItem, ReadingFindsNamesWithoutCaseInAnyOrderAndIgnoresUnknownPairs)
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(RectangleLine);
    // Reversed, with names in other letter cases and an unknown pair in between.
    TStringList shuffled;
    shuffled.SetStrictDelimiter(true);
    for (int i = sl.Count() - 1; i >= 0; --i) {
        const QString name = sl.Names(i);
        // Names and ValueFromIndex split at the first '='. A nested record such as
        // "Fill=Kind=Solid,…" keeps its whole value.
        shuffled.Add((i % 2 ? name.toUpper() : name.toLower()) + QLatin1Char('=') + sl.ValueFromIndex(i));
        // The unknown pair's value holds a comma, so CommaText quotes it. The reader must skip it
        // as one field.
        if (i == 10) shuffled.Add(QStringLiteral("FutureSetting=1,2"));
    }
    TDocItem item;
    item.SetAsStr(shuffled.CommaText());
    EXPECT_EQ(item.AsStr(), RectangleLine);
}

TEST(DocItem, OptionalPairsKeepOrDefaultTheirFields)
{
    // SetAsStr is not a reset. A missing optional pair leaves the item's current field alone,
    // while pairs that are present overwrite it: ID and ParentID come from the line, as 1 and 0.
    TDocItem item;
    item.ID = 7;
    item.ParentID = 3;
    item.ImageSettings.Scale = 2.5f;
    item.ImageSettings.PaintMode = TDocImagePaintMode::Scaled;
    item.DPI = 150;
    item.Units = TnUnits::MM;
    item.SetAsStr(LineWith(QStringLiteral("ImageSettings"), QString()));
    // Without ImageSettings the item's image settings stay; a non-page keeps its DPI and Units.
    EXPECT_EQ(item.ImageSettings.Scale, 2.5f);
    EXPECT_EQ(item.ImageSettings.PaintMode, TDocImagePaintMode::Scaled);
    EXPECT_EQ(item.DPI, 150.0f);
    EXPECT_EQ(item.Units, TnUnits::MM);
    EXPECT_EQ(item.ID, 1);
    EXPECT_EQ(item.ParentID, 0);

    // Without ID or ParentID the item keeps its numbers.
    TDocItem numbered;
    numbered.ID = 7;
    numbered.ParentID = 3;
    // With ID removed, the item keeps 7, while ParentID still takes 0 from the line.
    numbered.SetAsStr(LineWith(QStringLiteral("ID"), QString()));
    EXPECT_EQ(numbered.ID, 7);
    EXPECT_EQ(numbered.ParentID, 0);
    numbered.ParentID = 3;
    numbered.SetAsStr(LineWith(QStringLiteral("ParentID"), QString()));
    EXPECT_EQ(numbered.ID, 1);
    EXPECT_EQ(numbered.ParentID, 3);

    // Missing or empty Hash: a new short identifier.
    for (const QString& hashPair : {QString(), QStringLiteral("Hash=")}) {
        TDocItem noHash;
        noHash.SetAsStr(LineWith(QStringLiteral("Hash"), hashPair));
        EXPECT_FALSE(noHash.Hash.isEmpty());
        EXPECT_NE(noHash.Hash, QStringLiteral("2F9KQ1"));
    }

    // Missing texts read as empty; a missing or unknown code kind is a QR code.
    TDocItem texts;
    texts.Caption = QStringLiteral("old");
    texts.CodeKind = TDocCodeKind::Barcode128;
    texts.SetAsStr(LineWith(QStringLiteral("Caption"), QString()));
    EXPECT_EQ(texts.Caption, QString());
    EXPECT_EQ(texts.CodeKind, TDocCodeKind::QRCode);
    texts.SetAsStr(LineWith(QStringLiteral("CodeKind"), QStringLiteral("CodeKind=Barcode128")));
    EXPECT_EQ(texts.CodeKind, TDocCodeKind::Barcode128);
    texts.SetAsStr(LineWith(QStringLiteral("CodeKind"), QStringLiteral("CodeKind=Aztec")));
    EXPECT_EQ(texts.CodeKind, TDocCodeKind::QRCode);

    // Empty Sides: no sides. Missing or empty MiscSettings: nothing stored.
    TDocItem sides;
    sides.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    sides.SetAsStr(LineWith(QStringLiteral("Sides"), QStringLiteral("Sides=")));
    EXPECT_TRUE(sides.Sides.IsEmpty());
    EXPECT_FALSE(sides.MiscSettings.NameExists(QStringLiteral("ShadowEnabled")));
    sides.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    sides.SetAsStr(LineWith(QStringLiteral("MiscSettings"), QString()));
    EXPECT_EQ(sides.MiscSettings.AsStr(), QString());
}

TEST(DocItem, DpiAndUnitsAreReadForThePageOnly)
{
    TDocItem rect;
    rect.SetAsStr(LineWith(QStringLiteral("DPI"), QStringLiteral("DPI=300")));
    // On a non-page item the DPI pair is skipped, so the default 0 stays.
    EXPECT_EQ(rect.DPI, 0.0f);
    // Not read, so not checked either.
    rect.SetAsStr(LineWith(QStringLiteral("Units"), QStringLiteral("Units=Furlong")));
    EXPECT_EQ(rect.Units, TnUnits::Pixel);

    QString pageLine = LineWith(QStringLiteral("Kind"), QStringLiteral("Kind=Page"));
    TDocItem page;
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(pageLine);
    // SetValues replaces the value of an existing pair. The page line already carries DPI=0 and
    // Units=Pixel from RectangleLine.
    sl.SetValues(QStringLiteral("DPI"), QStringLiteral("300"));
    sl.SetValues(QStringLiteral("Units"), QStringLiteral("cm"));
    page.SetAsStr(sl.CommaText());
    EXPECT_EQ(page.DPI, 300.0f);
    // The unit name is matched regardless of letter case: "cm" reads as TnUnits::CM.
    EXPECT_EQ(page.Units, TnUnits::CM);
}

// Required pairs that are missing, empty or unparseable raise EConvertError. "PosX=1,5" is quoted
// by CommaText, so the reader sees "1,5", which is refused. 1e39 overflows a float, and nan and
// inf are refused. A brush record needs all five of its pairs, and a stroke also needs Thickness,
// Dash and Cap. Unknown members of a set, such as Middle, Front or Shiny, are refused too.
TEST(DocItem, MissingOrMalformedRequiredPairsRaiseAConversionError)
{
    const struct
    {
        const char* Name;
        const char* Replacement; // empty: the pair is removed
    } cases[] = {
        {"Kind", ""},
        {"Kind", "Kind=Triangle"},
        {"Kind", "Kind="},
        {"EditLevel", ""},
        {"EditLevel", "EditLevel=one"},
        {"IsVisible", ""},
        {"IsVisible", "IsVisible=Yes"},
        {"IsLocked", "IsLocked="},
        {"PosX", ""},
        {"PosX", "PosX=1,5"},
        {"PosY", "PosY=abc"},
        {"SizeX", "SizeX=1e39"},
        {"SizeY", "SizeY=nan"},
        {"RotationAngle", "RotationAngle=inf"},
        {"Opacity", "Opacity="},
        {"Fill", ""},
        {"Fill", "Fill=Kind=Solid"},
        {"Fill", "Fill=Kind=Plaid,GradientStyle=Linear,Color1=Silver,Color2=White,Angle=0"},
        {"Fill", "Fill=Kind=Solid,GradientStyle=Conic,Color1=Silver,Color2=White,Angle=0"},
        {"Fill", "Fill=Kind=Solid,GradientStyle=Linear,Color1=Silverish,Color2=White,Angle=0"},
        {"Fill", "Fill=Kind=Solid,GradientStyle=Linear,Color1=Silver,Color2=#GG,Angle=0"},
        {"Fill", "Fill=Kind=Solid,GradientStyle=Linear,Color1=Silver,Color2=White,Angle="},
        {"Stroke", "Stroke=Kind=Solid,GradientStyle=Linear,Color1=Red,Color2=White,Angle=90"},
        {"Stroke", "Stroke=Kind=Solid,GradientStyle=Linear,Color1=Red,Color2=White,Angle=90,Thickness=2,"
                   "Dash=Wavy,Cap=Flat"},
        {"Stroke", "Stroke=Kind=Solid,GradientStyle=Linear,Color1=Red,Color2=White,Angle=90,Thickness=2,"
                   "Dash=Solid,Cap=Square"},
        {"Corners", ""},
        {"Corners", "Corners=\"Corners=TopLeft,Middle\",Kind=Round,RadiusX=0,RadiusY=0"},
        {"Corners", "Corners=Corners=,Kind=Sharp,RadiusX=0,RadiusY=0"},
        {"Corners", "Corners=Corners=,Kind=Round,RadiusX=0"},
        {"Sides", "Sides=Top,Front"},
        {"TextSettings", ""},
        {"TextSettings", "TextSettings=Name=Arial,Size=,WordWrap=False"},
        {"TextSettings", "TextSettings=Name=Arial,Size=24,WordWrap="},
        {"TextSettings", "TextSettings=Name=Arial,Size=24,\"Style=Bold,Shiny\",WordWrap=True"},
        {"ImageSettings", "ImageSettings=PaintMode=Inside"},
        {"ImageSettings", "ImageSettings=Scale=1,DeltaX=0,DeltaY=x"},
        {"ID", "ID=first"},
        {"ParentID", "ParentID="},
    };
    // Each case starts from RectangleLine with one pair changed, and the trace prints that
    // replacement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Replacement);
        TDocItem item;
        EXPECT_THROW(item.SetAsStr(LineWith(QString::fromLatin1(c.Name), QString::fromLatin1(c.Replacement))),
                     EConvertError);
    }
    // The page's own pairs.
    const QString pageLine = LineWith(QStringLiteral("Kind"), QStringLiteral("Kind=Page"));
    TDocItem page;
    // The unchanged page line reads without error. Each failure below therefore comes from the
    // single changed pair.
    page.SetAsStr(pageLine);
    for (const auto& [name, replacement] : {std::pair{"DPI", ""}, std::pair{"DPI", "DPI=high"},
                                            std::pair{"Units", ""}, std::pair{"Units", "Units=Furlong"}}) {
        SCOPED_TRACE(replacement);
        EXPECT_THROW(
            page.SetAsStr(LineWith(QString::fromLatin1(name), QString::fromLatin1(replacement), pageLine)),
            EConvertError);
    }
}

// A failed read is not rolled back. Kind, PosX and Fill come before Stroke in the line and keep
// what was read. Stroke.Thickness still holds the constructed default of 1, so the missing record
// changed nothing of the stroke.
TEST(DocItem, PairsReadBeforeAnErrorKeepTheirValues)
{
    TDocItem item;
    EXPECT_THROW(item.SetAsStr(LineWith(QStringLiteral("Stroke"), QString())), EConvertError);
    EXPECT_EQ(item.Kind, TDocItemKind::Rectangle);
    EXPECT_EQ(item.PosX, 900.0f);
    EXPECT_EQ(item.Fill.Color, 0xFFC0C0C0u);
    EXPECT_EQ(item.Stroke.Thickness, 1.0f);
}

TEST(DocItem, ReadingIsIndependentOfTheUsersDecimalSeparator)
{
    TFormatSettings& format = GlobalFormatSettings();
    // The process-wide format is restored on every way out, so that no other test sees ",".
    const auto restore = qScopeGuard([&format, saved = format] { format = saved; });
    format.DecimalSeparator = QLatin1Char(',');
    TDocItem item;
    // With ',' as the global separator, "10.5" would be misread if the reader parsed numbers
    // through the global format.
    item.SetAsStr(LineWith(QStringLiteral("PosX"), QStringLiteral("PosX=10.5")));
    EXPECT_EQ(item.PosX, 10.5f);
    // Reading a layout is no reason to change how the user's numbers are shown.
    EXPECT_EQ(format.DecimalSeparator, QLatin1Char(','));
}

// Every kind and every brush, corner, side, font, image and effect setting: written, read into a
// fresh item and written again, the line is the same.
TEST(DocItem, EverySettingSurvivesTheLine)
{
    // All seven kinds with six variants each give 42 items. The running variant, 0 to 41, serves
    // as ID and drives the flags and numbers.
    const TDocItemKind kinds[] = {TDocItemKind::Undefined, TDocItemKind::Page, TDocItemKind::Rectangle,
                                  TDocItemKind::Ellipse,   TDocItemKind::Text, TDocItemKind::Image,
                                  TDocItemKind::Code};
    const float angles[] = {0, 90, 180};
    int variant = 0;
    for (const TDocItemKind kind : kinds) {
        for (int i = 0; i < 6; ++i, ++variant) {
            TDocItem item;
            item.Kind = kind;
            item.ID = variant;
            item.ParentID = kind == TDocItemKind::Page ? -1 : 0;
            item.Caption = QStringLiteral("Item, \"%1\"").arg(variant);
            // Only a page reads its DPI back. A non-zero DPI on any other kind would be written
            // but read as 0, and the lines would then differ.
            item.DPI = kind == TDocItemKind::Page ? 72.5f : 0;
            // Only a page reads its units back.
            item.Units = kind == TDocItemKind::Page ? static_cast<TnUnits>(i % 4) : TnUnits::Pixel;
            // EditLevel runs from −3 up, so negative integers are covered.
            item.EditLevel = variant - 3;
            item.IsVisible = variant % 2;
            item.IsLocked = variant % 3 == 0;
            // Tenths such as 0.1 × 7 are not exact in binary. Together with 1e-7 and 123456789,
            // they check that floats are written with enough digits to read back to the same
            // value.
            item.PosX = 0.1f * float(variant);
            item.PosY = -12.75f;
            item.SizeX = 1e-7f;
            item.SizeY = 123456789.0f;
            item.RotationAngle = 0.6f;
            item.Opacity = 0.5f;

            item.Fill.Kind = static_cast<TBrushKind>(i % 5);
            item.Fill.Gradient.Style = static_cast<TGradientStyle>(i % 2);
            item.Fill.Color = 0xFFFF0000;
            item.Fill.Gradient.Color = item.Fill.Color; // what reading makes of Color1
            item.Fill.Gradient.Color1 = 0x800000FF;
            // Axis-aligned angles of 0, 90 and 180 are used so that start and stop positions read
            // back exactly. The gradient comparisons below rely on that.
            nGradientTools::AngleToStartStopPosition(angles[i % 3], item.Fill.Gradient);
            item.Stroke.Kind = static_cast<TBrushKind>((i + 2) % 5);
            item.Stroke.Gradient.Style = static_cast<TGradientStyle>((i + 1) % 2);
            item.Stroke.Color = 0;
            item.Stroke.Gradient.Color = 0;
            item.Stroke.Gradient.Color1 = 0xFFFAFAD2;
            nGradientTools::AngleToStartStopPosition(angles[(i + 1) % 3], item.Stroke.Gradient);
            item.Stroke.Thickness = 2.5f;
            item.Stroke.Dash = static_cast<TStrokeDash>(i);
            item.Stroke.Cap = static_cast<TStrokeCap>(i % 2);

            TCorners corners;
            // The two low bits of i choose the corners: 0 none, 1 TopLeft, 2 BottomRight, 3 both,
            // 4 none, 5 TopLeft.
            if (i & 1) corners.Include(TCorner::TopLeft);
            if (i & 2) corners.Include(TCorner::BottomRight);
            item.Corners.SetCorners(corners);
            item.Corners.SetKind(static_cast<TCornerType>(i % 4));
            item.Corners.SetRadiusX(12.5f);
            item.Corners.SetRadiusY(3);
            item.Sides = i % 2 ? TDocSides{TDocSide::Left, TDocSide::Right} : TDocSides{};

            // The text holds a comma, quotes, an '=' and a trailing \r\n. This covers quoting and
            // the '|' mapping at the very end of the value.
            item.SetText(QStringLiteral("First, \"line\"\r\nSecond=line\r\n"));
            // A comma inside the font name puts a quoted value inside the already quoted
            // TextSettings field.
            item.TextSettings.Name = QStringLiteral("DejaVu Sans, Bold");
            item.TextSettings.Size = 10.5f;
            item.TextSettings.Style = i % 2 ? TDocFontStyles{TDocFontStyle::Bold, TDocFontStyle::StrikeOut}
                                            : TDocFontStyles{TDocFontStyle::Italic, TDocFontStyle::Underline};
            item.TextSettings.HorzAlign = static_cast<TDocTextAlign>(i % 3);
            item.TextSettings.VertAlign = static_cast<TDocTextAlign>((i + 1) % 3);
            item.TextSettings.CaseChange = static_cast<TDocTextCaseChange>(i % 4);
            item.TextSettings.WordWrap = i % 2;
            item.CodeKind = static_cast<TDocCodeKind>(i % 2);
            item.Filename = QStringLiteral("/data/Photos/a,b.jpg");
            item.ImageStreamFilename = QStringLiteral("[IndivPhoto1]");
            item.ImageSettings.PaintMode = static_cast<TDocImagePaintMode>(i % 4);
            item.ImageSettings.CropMode = static_cast<TDocImageCropMode>(i % 3);
            item.ImageSettings.AutoRotateMode = static_cast<TDocImageAutoRotateMode>(i % 3);
            item.ImageSettings.AlignH = static_cast<TDocHorzRectAlign>(i % 3);
            item.ImageSettings.AlignV = static_cast<TDocVertRectAlign>((i + 2) % 3);
            item.ImageSettings.Scale = 1.25f;
            item.ImageSettings.DeltaX = -0.5f;
            item.ImageSettings.DeltaY = 0.3f;
            // Every effect away from its default, in the typed forms the property form stores.
            for (const char* name : {"ShadowEnabled", "MonochromeEnabled", "ContrastEnabled",
                                     "ReflectionEnabled", "BevelEnabled", "GaussianBlurEnabled"})
                item.MiscSettings.SetValueBool(QString::fromLatin1(name), true);
            for (const char* name :
                 {"ShadowDirection", "ShadowDistance", "ShadowOpacity", "ShadowSoftness", "ContrastContrast",
                  "ContrastBrightness", "ReflectionLength", "ReflectionOffset", "ReflectionOpacity",
                  "BevelDirection", "GaussianBlurAmount"})
                item.MiscSettings.SetValueFloat(QString::fromLatin1(name), 0.25f * float(i + 1));
            item.MiscSettings.SetValueInt(QStringLiteral("BevelSize"), 12 + i);
            item.MiscSettings.SetValueColor(QStringLiteral("ShadowColor"), 0x80102030);
            item.MiscSettings.SetValueStr(QStringLiteral("OutputFormat"), QStringLiteral("png, 90"));

            const QString line = item.AsStr();
            SCOPED_TRACE(line.toStdString());
            TDocItem read;
            read.SetAsStr(line);
            // Fields that pass through quoting are also compared directly. A writer and reader
            // wrong in the same way would still give equal lines.
            EXPECT_EQ(read.AsStr(), line);
            EXPECT_EQ(read.Text(), item.Text());
            EXPECT_EQ(read.Caption, item.Caption);
            EXPECT_EQ(read.Fill.Gradient, item.Fill.Gradient);
            EXPECT_EQ(read.Stroke.Gradient, item.Stroke.Gradient);
            EXPECT_EQ(read.MiscSettings.GetValueStr(QStringLiteral("OutputFormat")),
                      QStringLiteral("png, 90"));
            EXPECT_EQ(read.TextSettings.Name, item.TextSettings.Name);
            EXPECT_EQ(read.Filename, item.Filename);
        }
    }
}

// A reader that meets garbage refuses it with a conversion error or reads what it can; it never
// crashes, hangs or raises anything else.
TEST(DocItem, GarbageLinesNeverCrashTheReader)
{
    // Lines a reader may meet: empty, separators only, unbalanced quotes, empty names, a name with
    // no '=', numeric or bracketed kinds, an ID beyond int range, and a Text of 100000 bars.
    const QString garbage[] = {
        QString(),
        QStringLiteral(","),
        QStringLiteral(",,,,,,,,,,"),
        QStringLiteral("\""),
        QStringLiteral("\"\"\""),
        QStringLiteral("\"Kind=Rectangle"),
        QStringLiteral("="),
        QStringLiteral("=Kind=Page"),
        QStringLiteral("Kind"),
        QStringLiteral("Kind=Rectangle"),
        QStringLiteral("Kind=255"),
        QStringLiteral("Kind=-1"),
        QStringLiteral("Kind=[Page]"),
        QStringLiteral("Version=Tessora_v2"),
        QStringLiteral("Placeholder=IndivPhoto1,GroupPhoto1"),
        QString(5000, QLatin1Char('"')),
        QString(5000, QLatin1Char(',')),
        QString(100000, QLatin1Char('x')),
        QStringLiteral("\x01\x02\x03\x7F\xFF"),
        QStringLiteral("ID=99999999999999999999,Kind=Page"),
        QStringLiteral("Text=") + QString(100000, QLatin1Char('|')),
    };
    // Only EConvertError is caught. Any other exception leaves the loop and fails the test.
    for (const QString& line : garbage) {
        TDocItem item;
        try {
            item.SetAsStr(line);
        } catch (const EConvertError&) {
        }
    }

    // Every truncation of a valid line, and every single character replaced by a quote or a comma.
    TDocItem full;
    MakeFirstRectangle(full);
    // A page with DPI 300, so the page-only DPI and Units pairs are in the line and get damaged
    // too.
    full.Kind = TDocItemKind::Page;
    full.DPI = 300;
    const QString line = full.AsStr();
    int readable = 0;
    // i runs up to line.size(), so the last left(i) is the whole valid line.
    for (int i = 0; i <= line.size(); ++i) {
        for (const QString& variant : {line.left(i), QString(line).replace(i, 1, QLatin1Char('"')),
                                       QString(line).replace(i, 1, QLatin1Char(','))}) {
            TDocItem item;
            try {
                item.SetAsStr(variant);
                // Counts the variants that read without error. The whole line is one of them, so
                // the count cannot stay 0.
                ++readable;
                // Whatever was read is written as a line that reads again to itself.
                TDocItem again;
                // Reading, writing, reading again and writing again must give the same line,
                // whatever partial state the damaged variant left behind.
                again.SetAsStr(item.AsStr());
                EXPECT_EQ(again.AsStr(), item.AsStr());
            } catch (const EConvertError&) {
            }
        }
    }
    EXPECT_GT(readable, 0);
}
