// The name=value list: pairs that replace in place, typed values, sub-lists, files.
#include "LocaleGuard.h"
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolClass.nStringList.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Clears before adding, so a reused list holds exactly the given lines and nothing left over from
// an earlier case.
void SetLines(TStringList& AList, const QStringList& ALines)
{
    AList.Clear();
    AList.AddStrings(ALines);
}

} // namespace

// Names match without regard to case unless the list is case sensitive. A value is everything
// after the first "=", so "a=b=c" has name "a" and value "b=c". A missing name gives a null
// QString.
TEST(nStringList, PairsReplaceInPlaceAndKeepEmptyValues)
{
    TnStringList list;
    SetLines(list, {"a=1", "b=2"});
    // The existing "b=2" at index 1 is rewritten, not appended, so the order stays a, b.
    list.AddPair("b", "3");
    EXPECT_EQ(list.ToStringList(), QStringList({"a=1", "b=3"}));

    SetLines(list, {"x=5"});
    // An empty value keeps the line as "x=" instead of deleting it.
    list.SetValue("x", "");
    EXPECT_EQ(list.ToStringList(), QStringList({"x="}));

    SetLines(list, {"name=v", "a=b=c"});
    EXPECT_EQ(list.GetValue("Name"), "v");
    EXPECT_EQ(list.GetValueFromIndex(1), "b=c");
    EXPECT_EQ(list.GetValue("a"), "b=c");
    EXPECT_EQ(list.GetValue("missing"), QString());

    list.SetValue("NAME", "w"); // the name as the caller spells it
    EXPECT_EQ(list.Strings(0), "NAME=w");
    // An unknown name is appended, here at index 2 after "name" and "a".
    list.SetValueStr("new", "1");
    EXPECT_EQ(list.Strings(2), "new=1");
}

TEST(nStringList, AddPairsGivesTheLinesOfOneAddPairAfterTheOther)
{
    using TPairs = QList<std::pair<QString, QString>>;
    const struct
    {
        const char* Name;
        QStringList Lines;
        TPairs Pairs;
        bool CaseSensitive;
    } cases[] = {
        {"empty list", {}, {{"a", "1"}, {"b", "2"}}, false},
        {"replaced in place", {"x=0", "a=old", "y=9"}, {{"a", "1"}, {"b", "2"}}, false},
        {"names ignore case",
         {"TMP0=junk", "tmpcount=9", "Edit1=x"},
         {{"TmpCount", "2"}, {"Tmp0", "t"}, {"Edit1", "e"}},
         false},
        {"the first of a repeated name", {"a=1", "A=2", "a=3"}, {{"a", "new"}}, false},
        {"a pair named twice", {"k=v"}, {{"n", "1"}, {"N", "2"}, {"n", "3"}}, false},
        {"lines without a name", {"no pair", "=empty name", "b"}, {{"b", "1"}, {"", "2"}}, false},
        {"case beyond ASCII",
         {QString::fromUtf8("\u00c4rger=1"), QString::fromUtf8("\u0141ukasz=2")},
         {{QString::fromUtf8("\u00e4RGER"), "x"}, {QString::fromUtf8("\u0142UKASZ"), "y"}, {"ss", "z"}},
         false},
        {"sharp s is no ss", {QString::fromUtf8("stra\u00dfe=1")}, {{"STRASSE", "2"}}, false},
        {"surrogates", {QString::fromUtf8("\U00010400=1")}, {{QString::fromUtf8("\U00010428"), "2"}}, false},
        {"case sensitive", {"a=1", "A=2"}, {{"A", "x"}, {"b", "y"}, {"B", "z"}}, true},
    };
    // Each case builds its expectation by calling AddPair once per pair on a list with the same
    // lines and case setting, so AddPairs must give exactly the lines of those calls in sequence.
    for (const auto& c : cases) {
        TnStringList expected;
        expected.SetCaseSensitive(c.CaseSensitive);
        SetLines(expected, c.Lines);
        for (const auto& [name, value] : c.Pairs)
            expected.AddPair(name, value);
        TnStringList list;
        list.SetCaseSensitive(c.CaseSensitive);
        SetLines(list, c.Lines);
        list.AddPairs(c.Pairs);
        EXPECT_EQ(list.ToStringList(), expected.ToStringList()) << c.Name;
    }
    // Spot checks of what AddPair gives, so that the table above compares against something.
    TnStringList list;
    // Traced: "A" replaces the first case-insensitive match "a=1" with "A=x", "c" is appended as
    // "c=3", and "C" then finds that line and rewrites it as "C=4". The second "A=2" and the
    // nameless line stay untouched.
    SetLines(list, {"a=1", "A=2", "no pair"});
    list.AddPairs({{"A", "x"}, {"c", "3"}, {"C", "4"}});
    EXPECT_EQ(list.ToStringList(), (QStringList{"A=x", "A=2", "no pair", "C=4"}));
}

// Through a TStringList reference the base methods run. AddPair appends a second "a=2" instead of
// replacing, and SetValues with an empty value removes "x=5".
TEST(nStringList, PlainListBehaviourStaysBehindAPlainReference)
{
    TnStringList list;
    SetLines(list, {"a=1", "x=5"});
    TStringList& plain = list;
    plain.AddPair("a", "2");
    plain.SetValues("x", "");
    EXPECT_EQ(list.ToStringList(), QStringList({"a=1", "a=2"}));
    // On the derived list SetValues with an empty value keeps "a=" at index 0. AddPair then
    // rewrites that first match to "a=3", which leaves "a=2" second.
    list.SetValues("a", "");
    list.AddPair("a", "3");
    EXPECT_EQ(list.ToStringList(), QStringList({"a=3", "a=2"}));
}

TEST(nStringList, InsertAddNameDeleteAndValueFromIndex)
{
    TnStringList list;
    SetLines(list, {"a=1", "b=2"});
    // InsertPair returns the list, so calls chain. "c" is new and goes in at 0. "A" matches the
    // existing "a=1", which is rewritten where it stands, so the index is not used.
    list.InsertPair(0, "c", "3").InsertPair(0, "A", "9");
    EXPECT_EQ(list.ToStringList(), QStringList({"c=3", "A=9", "b=2"}));
    // With true a bare name is written as "d=", with false as "e". A name already present, here
    // "B" against "b=2", adds nothing.
    list.AddName("d", true);
    list.AddName("e", false);
    list.AddName("B", true); // present already
    EXPECT_EQ(list.ToStringList(), QStringList({"c=3", "A=9", "b=2", "d=", "e"}));
    // Deleting is case-insensitive ("C" removes "c=3"), and an absent name is ignored without an
    // error.
    list.DeleteByName("C");
    list.DeleteByName("zz");
    EXPECT_EQ(list.ToStringList(), QStringList({"A=9", "b=2", "d=", "e"}));

    // Index -1 and a line without "=" both give an empty value. An index equal to Count (4)
    // throws.
    EXPECT_EQ(list.GetValueFromIndex(-1), QString());
    EXPECT_EQ(list.GetValueFromIndex(3), QString());
    EXPECT_THROW(list.GetValueFromIndex(4), EListError);
    // Index 0 keeps "A=" with its empty value. Index -1 appends "=y", which makes Count 5, so
    // index 5 then throws. An insert index past Count throws too.
    list.SetValueFromIndex(0, "");
    list.SetValueFromIndex(3, "x"); // a line without "=" has an empty name
    list.SetValueFromIndex(-1, "y");
    EXPECT_EQ(list.ToStringList(), QStringList({"A=", "b=2", "d=", "=x", "=y"}));
    EXPECT_THROW(list.SetValueFromIndex(5, "z"), EListError);
    EXPECT_THROW(list.InsertPair(9, "n", "1"), EListError);
}

TEST(nStringList, CommaTextIsStrict)
{
    TnStringList list;
    SetLines(list, {"A=1", "B=x,y", "q\"t", "a b"});
    // Items holding a comma or a quote are quoted and inner quotes doubled. A space alone does not
    // cause quoting, so "a b" stays bare.
    EXPECT_EQ(list.CommaText(), QStringLiteral("A=1,\"B=x,y\",\"q\"\"t\",a b"));
    // Empty items are kept, including the one after the trailing comma, which gives four lines.
    list.SetCommaText(QStringLiteral("a,,b,"));
    EXPECT_EQ(list.ToStringList(), QStringList({"a", "", "b", ""}));
    // A single empty line is written as "\"\"", so it is not confused with an empty list.
    SetLines(list, {""});
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"\""));
}

TEST(nStringList, TypedGetters)
{
    struct Case
    {
        const char* Text;
        int Int;        // Silent
        bool IntRaises; // not Silent
        float Float;
        bool FloatRaises;
        quint32 Color;
        bool ColorRaises;
        bool Bool;
    };
    const Case cases[] = {
        {"12", 12, false, 12.0f, false, 12u, false, true},
        {"-3", -3, false, -3.0f, false, 0xFF000000u, true, true},
        {"$1F", 31, false, 0, true, 31u, false, false},
        {"0.1000000015", 0, true, 0.1f, false, 0xFF000000u, true, true},
        {"1,5", 0, true, 0, true, 0xFF000000u, true, false},
        {"#FF00FF00", 0, true, 0, true, 0xFF00FF00u, false, false},
        {"#00FF00", 0, true, 0, true, 0x0000FF00u, false, false},
        {"zz", 0, true, 0, true, 0xFF000000u, true, false},
        {"TRUE", 0, true, 0, true, 0xFF000000u, true, true},
        {"", 0, true, 0, true, 0xFF000000u, true, false},
    };
    // A fresh list is silent, so bad text gives 0 or the colour fallback 0xFF000000 instead of
    // throwing. After SetSilent(false) the same text raises EConvertError. "$1F" reads as 31 for
    // int and colour but fails as float. "1,5" fails every number getter. "#00FF00" keeps its six
    // digits as 0x0000FF00 with no alpha added. Bool is true for nonzero numbers and "TRUE", and
    // false for "$1F", "zz" and "".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TnStringList list;
        list.SetValue("k", QString::fromUtf8(c.Text));
        EXPECT_EQ(list.GetValueInt("k"), c.Int);
        EXPECT_EQ(list.GetValueFloat("k"), c.Float);
        EXPECT_EQ(list.GetValueColor("k"), c.Color);
        EXPECT_EQ(list.GetValueBool("k"), c.Bool);
        list.SetSilent(false);
        if (c.IntRaises)
            EXPECT_THROW(list.GetValueInt("k"), EConvertError);
        else
            EXPECT_EQ(list.GetValueInt("k"), c.Int);
        if (c.FloatRaises)
            EXPECT_THROW(list.GetValueFloat("k"), EConvertError);
        else
            EXPECT_EQ(list.GetValueFloat("k"), c.Float);
        if (c.ColorRaises)
            EXPECT_THROW(list.GetValueColor("k"), EConvertError);
        else
            EXPECT_EQ(list.GetValueColor("k"), c.Color);
        EXPECT_EQ(list.GetValueBool("k"), c.Bool); // never raises
    }
}

TEST(nStringList, DefaultingGetters)
{
    TnStringList list;
    SetLines(list, {"n=7", "bad=7x", "t=true", "zero=0", "yes=yes", "empty="});
    // Text that is not a whole integer ("7x"), an empty value and a missing name all give the
    // default.
    EXPECT_EQ(list.GetValueIntDef("n", -1), 7);
    EXPECT_EQ(list.GetValueIntDef("bad", -1), -1);
    EXPECT_EQ(list.GetValueIntDef("empty", -1), -1);
    EXPECT_EQ(list.GetValueIntDef("missing", 4), 4);
    EXPECT_TRUE(list.GetValueBoolDef("t", false));
    EXPECT_FALSE(list.GetValueBoolDef("zero", true));
    // "yes" is not a recognised bool, so the default comes back either way. Any nonzero number
    // such as 7 counts as true.
    EXPECT_TRUE(list.GetValueBoolDef("yes", true));
    EXPECT_FALSE(list.GetValueBoolDef("yes", false));
    EXPECT_TRUE(list.GetValueBoolDef("n", false));
}

TEST(nStringList, TypedSettersWriteTheStoredFormsInAnyLocale)
{
    // The two asserts stop the test unless a decimal-comma locale is really active, so a pass
    // shows the setters ignore the locale.
    LocaleGuard german("de_DE.UTF-8");
    ASSERT_TRUE(german.Ok()) << "the German locale is missing (scripts/install-deps.sh generates it)";
    ASSERT_TRUE(LocaleGuard::FormatsWithDecimalComma()) << "the locale did not take effect";
    TnStringList list;
    list.SetValueFloat("f", 0.1f);
    list.SetValueFloat("g", -2.5f);
    list.SetValueColor("c", 0xFF0080C0u);
    list.SetValueBool("b", true);
    list.SetValueBool("nb", false);
    list.SetValueInt("i", -12345);
    // Floats are written with a dot and ten decimals, colours as "#" plus eight upper-case hex
    // digits, and bools as True or False. 0.1f reads back exactly from "0.1000000015".
    EXPECT_EQ(list.ToStringList(), QStringList({"f=0.1000000015", "g=-2.5000000000", "c=#FF0080C0", "b=True",
                                                "nb=False", "i=-12345"}));
    EXPECT_EQ(list.GetValueFloat("f"), 0.1f);
    EXPECT_EQ(list.GetValueColor("c"), 0xFF0080C0u);
    list.SetValueInt("f", 3); // replaces in place
    EXPECT_EQ(list.Strings(0), "f=3");
}

TEST(nStringList, IndexOfStartStringsSameRemoveEmpty)
{
    TnStringList list;
    SetLines(list, {"Beta", "alpha", "ALPHA2"});
    // The first line starting with the prefix wins. Without case sensitivity "AL" finds "alpha" at
    // 1, with it only "ALPHA2" at 2.
    EXPECT_EQ(list.IndexOfStart("AL"), 1);
    EXPECT_EQ(list.IndexOfStart("gamma"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfStart("AL"), 2);
    list.SetCaseSensitive(false);
    // Sorting without case gives alpha, ALPHA2, Beta. A prefix longer than any matching line, such
    // as "alphabet", finds nothing.
    list.SetSorted(true); // alpha, ALPHA2, Beta
    EXPECT_EQ(list.IndexOfStart("alpha2"), 1);
    EXPECT_EQ(list.IndexOfStart("b"), 2);
    EXPECT_EQ(list.IndexOfStart("c"), -1);
    EXPECT_EQ(list.IndexOfStart("alphabet"), -1);

    TnStringList a;
    TStringList b;
    SetLines(a, {"x", "y"});
    SetLines(b, {"x", "y"});
    // The comparison is against a plain TStringList. It is case sensitive ("Y" differs from "y")
    // and fails when the counts differ.
    EXPECT_TRUE(a.StringsSame(b));
    b.SetStrings(1, "Y");
    EXPECT_FALSE(a.StringsSame(b));
    b.Delete(1);
    EXPECT_FALSE(a.StringsSame(b));

    SetLines(a, {"", "a", ""});
    // Every empty line goes, and an empty list is accepted.
    a.RemoveEmpty();
    EXPECT_EQ(a.ToStringList(), QStringList({"a"}));
    a.Clear();
    a.RemoveEmpty();
    EXPECT_EQ(a.Count(), 0);
}

TEST(nStringList, SubValuesParseTheWholeLineAndFlushBack)
{
    TnStringList list;
    SetLines(list, {"Kind=Text,\"Caption=a,b\"", "x=1"});
    // Before sub-values are allowed both getters return nullptr, even for an existing name,
    // instead of throwing.
    EXPECT_EQ(list.GetSubValueByIndex(0), nullptr);
    EXPECT_EQ(list.GetSubValueByName("x"), nullptr);

    EXPECT_FALSE(list.OwnsObjects());
    list.SetAllowSubValues(true);
    EXPECT_TRUE(list.OwnsObjects());
    // The sub-list parses the whole line as comma text, so the quoted "Caption=a,b" stays one
    // item. It is kept as the line's object and handed back on later calls.
    TnStringList* sub = list.GetSubValueByIndex(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->ToStringList(), QStringList({"Kind=Text", "Caption=a,b"}));
    EXPECT_EQ(list.GetSubValueByIndex(0), sub); // made once
    EXPECT_THROW(list.GetSubValueByName("missing"), EListError);
    EXPECT_THROW(list.GetSubValueByIndex(2), EListError);

    sub->SetValue("Caption", "c");
    sub->SetValue("Width", "10");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    list.SaveToStream(buffer);
    // Saving writes each sub-list back into its line as comma text, ending every line with CRLF.
    // "Caption=c" needs no quotes now.
    EXPECT_EQ(buffer.data(), QByteArray("Kind=Text,Caption=c,Width=10\r\nx=1\r\n"));
    EXPECT_EQ(list.Objects(0), sub); // the objects stay

    // With sub-values off the list no longer owns its objects, so the test clears the slot and
    // frees the sub-list itself.
    list.SetAllowSubValues(false);
    EXPECT_FALSE(list.OwnsObjects());
    list.SetObjects(0, nullptr);
    delete sub;
}

TEST(nStringList, FilesRoundTripInTheirEncodings)
{
    QTemporaryDir dir;
    TnStringList list;
    // A missing path and a directory both make LoadFromFile return false.
    EXPECT_FALSE(list.LoadFromFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(list.LoadFromFile(dir.path())); // a folder is no file

    struct Case
    {
        QStringList Lines;
        QByteArray Bytes;
    };
    // "ü" is saved as the single byte 0xFC with no BOM. Text holding "Ł" or "ő" is saved as UTF-8
    // behind a BOM, and loading brings back the same lines in both cases.
    const Case cases[] = {
        {{"Name=Müller", "Photo=a.jpg"}, QByteArray("Name=M\xFCller\r\nPhoto=a.jpg\r\n")},
        {{"Name=Łukasz Nowak"}, QByteArray("\xEF\xBB\xBFName=\xC5\x81ukasz Nowak\r\n")},
        {{"Folder=ő"},
         QByteArray("\xEF\xBB\xBF"
                    "Folder=\xC5\x91\r\n")},
    };
    const QString name = dir.filePath("list.txt");
    for (const Case& c : cases) {
        SetLines(list, c.Lines);
        list.SaveToFile(name);
        EXPECT_EQ(readAll(name), c.Bytes);
        TnStringList back;
        EXPECT_TRUE(back.LoadFromFile(name));
        EXPECT_EQ(back.ToStringList(), c.Lines);
    }
}
