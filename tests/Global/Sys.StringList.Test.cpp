// The plain string list: delimited text, name=value quirks, sorting, objects, text files.
#include "Sys.Errors.h"
#include "Sys.StringList.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the list's lines as a QStringList, so expectations compare against plain list literals.
QStringList Lines(const TStringList& AList)
{
    return AList.ToStringList();
}

// Clears first, so a list used for several cases holds only ALines afterwards.
void SetLines(TStringList& AList, const QStringList& ALines)
{
    AList.Clear();
    AList.AddStrings(ALines);
}

// Counts live instances, to show which list operations delete owned objects.
class TCounted : public TObject
{
public:
    // Each TCounted raises the shared counter and lowers it again in its destructor, so the
    // counter tells how many are alive; ALive must outlive every instance.
    explicit TCounted(int& ALive) : FLive(ALive) { ++FLive; }
    ~TCounted() override { --FLive; }

private:
    // A reference, so every instance updates the one counter owned by the test.
    int& FLive;
};

} // namespace

TEST(StringList, DelimitedTextWriting)
{
    struct Case
    {
        QStringList Lines;
        bool Strict;
        const char* Text;
    };
    // In strict mode a field is quoted only when it holds the delimiter or the quote, or when it
    // is the single empty line, so that {""} writes "" while an empty list writes nothing. Loose
    // mode also quotes blanks and tabs: {"a b"} is a b when strict and "a b" when loose. A leading
    // blank stays bare when strict.
    const Case cases[] = {
        {{}, true, ""},
        {{""}, true, "\"\""},
        {{""}, false, "\"\""},
        {{"", ""}, true, ","},
        {{"a", ""}, true, "a,"},
        {{"A=1", "B=x,y"}, true, "A=1,\"B=x,y\""},
        {{"say \"hi\""}, true, "\"say \"\"hi\"\"\""},
        {{"a b"}, true, "a b"},
        {{"a b"}, false, "\"a b\""},
        {{"tab\there"}, false, "\"tab\there\""},
        {{"tab\there"}, true, "tab\there"},
        {{" lead", "x"}, true, " lead,x"},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetStrictDelimiter(c.Strict);
        SetLines(list, c.Lines);
        // The failure message joins the lines with '|' to tell the cases apart.
        EXPECT_EQ(list.CommaText(), QString::fromUtf8(c.Text)) << c.Lines.join('|').toStdString();
    }
    // A zero character ends a bare field for the loose reader: the loose writer quotes it, so the
    // line reads back whole.
    TStringList zero;
    zero.SetStrictDelimiter(false);
    zero.Add(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    EXPECT_EQ(zero.CommaText(), QStringLiteral("\"a") + QChar(u'\0') + QStringLiteral("b\""));
    TStringList back;
    back.SetStrictDelimiter(false);
    back.SetCommaText(zero.CommaText());
    // The loose writer and the loose reader together must give back the one line with the zero
    // inside it, not two fields.
    EXPECT_EQ(Lines(back), Lines(zero));

    // The loose reader skips blanks between fields: with a blank delimiter an empty field is
    // quoted, or it would vanish.
    for (const QChar delimiter : {QChar(u' '), QChar(u'\t')}) {
        TStringList blank;
        blank.SetStrictDelimiter(false);
        blank.SetDelimiter(delimiter);
        SetLines(blank, {"", "a", "", "b", ""});
        // Every empty field, including the first and the last, comes out as "" between the blank
        // delimiters.
        EXPECT_EQ(blank.DelimitedText(), QStringList({"\"\"", "a", "\"\"", "b", "\"\""}).join(delimiter));
        TStringList read;
        read.SetStrictDelimiter(false);
        read.SetDelimiter(delimiter);
        read.SetDelimitedText(blank.DelimitedText());
        EXPECT_EQ(Lines(read), Lines(blank));
    }
}

TEST(StringList, DelimitedTextReading)
{
    struct Case
    {
        const char* Text;
        bool Strict;
        QStringList Lines;
    };
    // The strict reader splits only at the delimiter and keeps blanks; the loose reader also
    // splits at blanks and tabs and drops them, so "  " gives no lines. A trailing delimiter adds
    // an empty last field. An unclosed quote takes the rest of the text, and text after a closing
    // quote starts a new field: "ab"cd,e gives ab, cd and e.
    const Case cases[] = {
        {"", true, {}},
        {"a,,b,", true, {"a", "", "b", ""}},
        {"a,", false, {"a", ""}},
        {",", true, {"", ""}},
        {"\"\"", true, {""}},
        {"\"x,y\",z", true, {"x,y", "z"}},
        {"\"a\"\"b\"", true, {"a\"b"}},
        {"\"open,end", true, {"open,end"}},
        {"\"ab\"cd,e", true, {"ab", "cd", "e"}},
        {"a\"b,c", true, {"a\"b", "c"}},
        {" a b , c", true, {" a b ", " c"}},
        {" a b , c", false, {"a", "b", "c"}},
        {"a\tb", false, {"a", "b"}},
        {"  ", false, {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetStrictDelimiter(c.Strict);
        list.SetCommaText(QString::fromUtf8(c.Text));
        EXPECT_EQ(Lines(list), c.Lines) << c.Text;
    }
    // A zero character must not stall the non-strict reader.
    TStringList list;
    list.SetCommaText(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    EXPECT_EQ(Lines(list), QStringList({"a", "b"}));
}

TEST(StringList, StrictCommaTextRoundTrips)
{
    // Each list must come back unchanged through strict CommaText, including lists that differ
    // only in empty lines ({}, {""}, {"", ""}), quotes at either end and non-ASCII text.
    const QStringList cases[] = {
        {},
        {""},
        {"", ""},
        {"", "a"},
        {"a", ""},
        {"\""},
        {"\"\""},
        {",", "\",\""},
        {"a b", " c "},
        {"x=\"1,2\"", "y"},
        {"\"lead", "trail\""},
        {"Łukasz Nowak", "ő"},
    };
    for (const QStringList& lines : cases) {
        TStringList source;
        source.SetStrictDelimiter(true);
        SetLines(source, lines);
        TStringList back;
        back.SetStrictDelimiter(true);
        back.SetCommaText(source.CommaText());
        EXPECT_EQ(Lines(back), lines) << source.CommaText().toStdString();
    }
}

TEST(StringList, CommaTextIgnoresTheDelimiterSettingsDelimitedTextUsesThem)
{
    TStringList list;
    list.SetStrictDelimiter(true);
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    SetLines(list, {"a;b", "c,d", "it's"});
    // DelimitedText uses ';' and the single quote, doubling that quote inside it's; CommaText
    // always uses ',' and the double quote, so "a;b" stays bare there while "c,d" is quoted.
    EXPECT_EQ(list.DelimitedText(), QStringLiteral("'a;b';c,d;'it''s'"));
    EXPECT_EQ(list.CommaText(), QStringLiteral("a;b,\"c,d\",it's"));
    // Writing CommaText leaves the configured delimiter in place.
    EXPECT_EQ(list.Delimiter(), QChar(';'));
    list.SetDelimitedText(QStringLiteral("'x;y';z"));
    EXPECT_EQ(Lines(list), QStringList({"x;y", "z"}));
}

TEST(StringList, PlainValuesDeleteOnEmptyAndAddPairAppends)
{
    TStringList list;
    SetLines(list, {"a=1", "x=5", "noname"});
    // The name is matched without regard to case, so "X" finds x=5, and an empty value deletes
    // that line rather than storing "x=".
    list.SetValues("X", "");
    EXPECT_EQ(Lines(list), QStringList({"a=1", "noname"}));
    // SetValues appends b=2 because no b exists; AddPair always appends, so a now appears twice.
    list.SetValues("b", "2");
    list.AddPair("a", "3");
    EXPECT_EQ(Lines(list), QStringList({"a=1", "noname", "b=2", "a=3"}));
    // Values returns the first line with the name, here a=1.
    EXPECT_EQ(list.Values("A"), "1");
    // A line without '=' has no name: IndexOfName cannot find it, and Names and ValueFromIndex
    // give empty strings.
    EXPECT_EQ(list.IndexOfName("noname"), -1);
    EXPECT_EQ(list.Names(1), QString());
    EXPECT_EQ(list.ValueFromIndex(1), QString());
    // A negative index gives an empty value here, while index 2 throws in IndexErrors.
    EXPECT_EQ(list.ValueFromIndex(-1), QString());
    // An empty value set through an index deletes that line, as SetValues does.
    list.SetValueFromIndex(0, "");
    EXPECT_EQ(Lines(list), QStringList({"noname", "b=2", "a=3"}));
    // Index -1 appends a line with an empty name, which becomes the fourth line, "=v".
    list.SetValueFromIndex(-1, "v");
    EXPECT_EQ(list.Strings(3), "=v");
}

TEST(StringList, IndexErrors)
{
    TStringList list;
    SetLines(list, {"a"});
    // Strings, Delete, Objects and ValueFromIndex need an index from 0 to Count-1; Insert also
    // takes Count, which appends, so 1 works but 3 throws.
    EXPECT_THROW(list.Strings(1), EListError);
    EXPECT_THROW(list.Strings(-1), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Insert(3, "x"), EListError);
    EXPECT_THROW(list.ValueFromIndex(2), EListError);
    EXPECT_THROW(list.Objects(5), EListError);
    list.Insert(1, "b");
    EXPECT_EQ(Lines(list), QStringList({"a", "b"}));
}

TEST(StringList, TextSplitsEveryLineBreakAndWritesCrLf)
{
    TStringList list;
    // CR LF, a lone LF and a lone CR each end one line; the doubled CR LF gives one empty line.
    list.SetText(QStringLiteral("a\r\nb\nc\rd\r\n\r\ne"));
    EXPECT_EQ(Lines(list), QStringList({"a", "b", "c", "d", "", "e"}));
    // A final break adds no empty line after it, yet a text that is only a break gives one empty
    // line.
    list.SetText(QStringLiteral("a\r\n"));
    EXPECT_EQ(Lines(list), QStringList({"a"}));
    list.SetText(QStringLiteral("\n"));
    EXPECT_EQ(Lines(list), QStringList({""}));
    list.SetText(QString());
    EXPECT_EQ(list.Count(), 0);
    SetLines(list, {"x", ""});
    // Text ends every line with CR LF, the last one included, so {"x", ""} gives two breaks.
    EXPECT_EQ(list.Text(), QStringLiteral("x\r\n\r\n"));
}

TEST(StringList, ReplaceLineBreaksTakesEachBreakAsOne)
{
    // CR LF is one break, but LF followed by CR is two, so "a\n\rb" gets two spaces.
    const struct
    {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"", ""},           {"plain", "plain"},     {"a\r\nb", "a b"},  {"a\rb\nc", "a b c"},
        {"a\n\rb", "a  b"}, {"a\r\n\r\nb", "a  b"}, {"\r\na\n", " a "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStringList::ReplaceLineBreaks(QString::fromLatin1(c.Text), QLatin1Char(' ')),
                  QString::fromLatin1(c.Expected))
            << c.Text;
    // Any character can replace a break, here the character 11.
    EXPECT_EQ(TStringList::ReplaceLineBreaks(QStringLiteral("x\r\ny"), QChar(11)),
              QStringLiteral("x\u000By"));
}

TEST(StringList, SortedListsKeepOrderAndHandleDuplicates)
{
    TStringList list;
    SetLines(list, {"pear", "Apple", "banana"});
    // Turning Sorted on sorts the lines already there, without regard to case; Add then returns
    // the index where the new line landed.
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), QStringList({"Apple", "banana", "pear"}));
    EXPECT_EQ(list.Add("cherry"), 2);
    EXPECT_EQ(list.Add("APPLE"), 0); // ignored: already there without regard to case
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
    EXPECT_EQ(list.IndexOf("fig"), -1);
    // A sorted list refuses to place a line at a position, whether by inserting or by overwriting.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetStrings(0, "x"), EListError);
    // With dupError a case-insensitive duplicate throws; dupAccept adds it, giving five lines.
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.Add("Banana"), EListError);
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add("Banana");
    EXPECT_EQ(list.Count(), 5);
    // Once case sensitive, lowercase "apple" is no longer found, while "Apple" is still at 0.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("apple"), -1);
    EXPECT_EQ(list.IndexOf("Apple"), 0);
}

TEST(StringList, SortIsStableAndCustomSortSeesTheUnchangedList)
{
    TStringList list;
    SetLines(list, {"b2", "A1", "a1", "B1"});
    // Sort ignores case and keeps equal lines in their earlier order: A1 stays before a1, as in
    // the input.
    list.Sort();
    EXPECT_EQ(Lines(list), QStringList({"A1", "a1", "B1", "b2"}));
    // Only the last characters are compared, so A1, a1 and B1 tie and b2 is greater; a stable sort
    // leaves the order as it was.
    list.CustomSort([](const TStringList& L, int I1, int I2) {
        return QString::compare(L[I1].right(1), L[I2].right(1));
    });
    EXPECT_EQ(Lines(list), QStringList({"A1", "a1", "B1", "b2"}));
    // The negated case-sensitive compare sorts descending; capitals come before lowercase letters
    // in QString::compare, so B1 follows a1.
    list.CustomSort([](const TStringList& L, int I1, int I2) { return -QString::compare(L[I1], L[I2]); });
    EXPECT_EQ(Lines(list), QStringList({"b2", "a1", "B1", "A1"}));
}

TEST(StringList, OwnedObjectsAreDeletedWithTheirLines)
{
    int live = 0;
    {
        TStringList list(true);
        list.AddObject("a", new TCounted(live));
        list.AddObject("b", new TCounted(live));
        list.AddObject("c", new TCounted(live));
        list.Delete(0);
        EXPECT_EQ(live, 2);
        // The replaced object is freed and the new one counted, so two are still live.
        list.SetObjects(0, new TCounted(live)); // replaces the object of "b"
        EXPECT_EQ(live, 2);
        TStringList copy;
        copy.Assign(list); // a non-owning copy shares the objects
        EXPECT_EQ(copy.Objects(1), list.Objects(1));
        TStringList owningCopy(true);
        // The owning copy takes the lines but leaves their objects null.
        owningCopy.Assign(list); // two owners would delete twice
        EXPECT_EQ(owningCopy.Objects(1), nullptr);
        EXPECT_EQ(Lines(owningCopy), QStringList({"b", "c"}));
    }
    // Destroying the owning list freed its two objects, and neither copy freed any.
    EXPECT_EQ(live, 0);
    TStringList notOwning;
    // kept is on the stack; Clear on a list that does not own its objects leaves it alive, so the
    // count stays 1.
    TCounted kept(live);
    notOwning.AddObject("x", &kept);
    notOwning.Clear();
    EXPECT_EQ(live, 1);
}

TEST(StringList, StreamEncodings)
{
    struct Case
    {
        QStringList Lines;
        TTextEncoding Encoding;
        QByteArray Bytes;
    };
    // The default encoding writes 8-bit bytes when every character fits the code page and
    // otherwise UTF-8 with a byte-order mark. An empty list writes no bytes at all, not even a
    // mark. The UTF-16 case passes its length because the bytes hold zeros.
    const Case cases[] = {
        {{"a", "b"}, TTextEncoding::Ansi, QByteArray("a\r\nb\r\n")},
        {{"café €"}, TTextEncoding::Ansi, QByteArray("caf\xE9 \x80\r\n")},
        // "ő" is not in Windows-1252: the whole text goes UTF-8 with byte-order mark.
        {{"é", "ő"}, TTextEncoding::Ansi, QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n\xC5\x91\r\n")},
        {{"é"}, TTextEncoding::UTF8, QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n")},
        {{"é"}, TTextEncoding::UTF16LE, QByteArray("\xFF\xFE\xE9\x00\r\x00\n\x00", 8)},
        {{}, TTextEncoding::Ansi, QByteArray()},
    };
    for (const Case& c : cases) {
        TStringList list;
        SetLines(list, c.Lines);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        list.SaveToStream(buffer);
        // Without the clear and the seek, the second save would leave the first save's bytes in
        // the buffer.
        if (c.Encoding != TTextEncoding::Ansi) {
            buffer.buffer().clear();
            buffer.seek(0);
            list.SaveToStream(buffer, c.Encoding);
        }
        EXPECT_EQ(buffer.data(), c.Bytes) << c.Lines.join('|').toStdString();
        // Rewinds to the start so the read sees the bytes just written.
        buffer.seek(0);
        TStringList back;
        back.LoadFromStream(buffer); // the byte-order mark decides
        EXPECT_EQ(Lines(back), c.Lines);
    }
}

TEST(StringList, ReadingHonoursByteOrderMarkOverTheGivenEncoding)
{
    QBuffer plain;
    // Without a mark, bytes that are not UTF-8 read as the 8-bit code page, and a lone LF or CR
    // each splits a line.
    plain.setData(QByteArray("caf\xE9\nx\ry"));
    plain.open(QIODevice::ReadOnly);
    TStringList list;
    list.LoadFromStream(plain);
    EXPECT_EQ(Lines(list), QStringList({"café", "x", "y"}));

    QBuffer utf8;
    utf8.setData(QByteArray("caf\xC3\xA9"));
    utf8.open(QIODevice::ReadOnly);
    // The given UTF-8 applies to these unmarked bytes.
    list.LoadFromStream(utf8, TTextEncoding::UTF8);
    EXPECT_EQ(Lines(list), QStringList({"café"}));

    QBuffer bom;
    bom.setData(QByteArray("\xEF\xBB\xBF\xC5\x91"));
    bom.open(QIODevice::ReadOnly);
    // The mark wins over the Ansi argument.
    list.LoadFromStream(bom, TTextEncoding::Ansi);
    EXPECT_EQ(Lines(list), QStringList({"ő"}));
}

TEST(StringList, FileErrors)
{
    QTemporaryDir dir;
    TStringList list;
    EXPECT_THROW(list.LoadFromFile(dir.filePath("missing.txt")), EFileError);
    // An empty file named blocker makes blocker/sub.txt a path through a file, so that save
    // throws.
    writeAll(dir.filePath("blocker"), "");
    SetLines(list, {"a"});
    EXPECT_THROW(list.SaveToFile(dir.filePath("blocker/sub.txt")), EFileError);
    // A directory path cannot be saved to either.
    EXPECT_THROW(list.SaveToFile(dir.path()), EFileError);
    list.SaveToFile(dir.filePath("ok.txt"));
    TStringList back;
    back.LoadFromFile(dir.filePath("ok.txt"));
    EXPECT_EQ(Lines(back), QStringList({"a"}));
}

#ifdef Q_OS_UNIX
TEST(StringList, FailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("data.txt");
    TStringList list;
    SetLines(list, {"old"});
    list.SaveToFile(name);
    // The new content is 5000 characters, more than the 1000 bytes the limit sets; the braces end
    // the limit before the checks.
    SetLines(list, {QString(5000, 'x')});
    {
        TFileSizeLimit limit(1000);
        EXPECT_THROW(list.SaveToFile(name), EFileError);
    }
    // The old file keeps its whole content, with its CR LF.
    EXPECT_EQ(readAll(name), QByteArray("old\r\n"));
    // Only data.txt remains, so the failed save left no other file in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"data.txt"})); // no leftovers
}
#endif
