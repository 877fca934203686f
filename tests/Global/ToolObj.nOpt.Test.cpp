// The options store: INI reading and writing rules, typed options, name lists, the options file.
#include "Sys.Errors.h"
#include "Sys.StringList.h"
#include "TestFiles.h"
#include "ToolObj.nOpt.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Loads the lines into the store as if they were read from an INI file.
void LoadLines(TnOpt& AOpt, const QStringList& ALines)
{
    TStringList lines;
    lines.AddStrings(ALines);
    AOpt.LoadFromStrings(lines);
}

// Returns the lines the store would write to a file.
QStringList SavedLines(const TnOpt& AOpt)
{
    TStringList lines;
    AOpt.SaveToStrings(lines);
    return lines.ToStringList();
}

} // namespace

TEST(nOpt, SectionsAndKeysIgnoreCaseAndBlanksAroundTheSeparator)
{
    TnOpt opt;
    // Section and key names ignore case, and blanks around '=' are trimmed.
    LoadLines(opt, {"[default]", "FolderMain = C:\\Jobs"});
    EXPECT_EQ(opt.GetAsStr("Default", "FolderMain"), "C:\\Jobs");
    EXPECT_EQ(opt.GetAsStrDefSection("foldermain"), "C:\\Jobs");
    EXPECT_EQ(opt.GetAsStr("Other", "FolderMain"), QString());
}

TEST(nOpt, ReadingRules)
{
    TnOpt opt;
    // Lines before the first section are dropped. Blanks around a section name and inside its
    // brackets are trimmed. Comments and empty lines are not kept. A line without '=' is kept as
    // it is, and a repeated key is kept but loses on lookup. A section that appears again, in any
    // case, is dropped together with its keys. Lines split at the first '='.
    LoadLines(opt, {
                       "before=dropped",
                       "  [ A ]  ",
                       "; a comment",
                       "",
                       "k1 =  v 1  ",
                       "bare",
                       "k1=second",
                       "[B]",
                       "x=1",
                       "[a]",
                       "k2=dropped with its repeated section",
                       "[C]",
                       "eq==v",
                   });
    // On saving, each section is followed by one empty line.
    EXPECT_EQ(SavedLines(opt),
              QStringList({"[A]", "k1=v 1", "bare", "k1=second", "", "[B]", "x=1", "", "[C]", "eq==v", ""}));
    EXPECT_EQ(opt.GetAsStr("a", "K1"), "v 1"); // the first key wins
    EXPECT_EQ(opt.GetAsStr("A", "k2"), QString());
    EXPECT_EQ(opt.GetAsStr("C", "eq"), "=v");
    EXPECT_EQ(opt.GetAsStr("", "before"), QString());
}

TEST(nOpt, WritingReplacesInPlaceOrAppends)
{
    TnOpt opt;
    LoadLines(opt, {"[Default]", "a=1", "b=2", "[X]", "c=3"});
    // Writing an existing key replaces its line in place, using the key spelling given to the
    // write. A new key goes at the end of its section, and a new section at the end of the store.
    opt.SetAsStrDefSection("A", "9");
    opt.SetAsStr("x", "d", "4");
    opt.SetAsStr("New", "e", "");
    EXPECT_EQ(SavedLines(opt),
              QStringList({"[Default]", "A=9", "b=2", "", "[X]", "c=3", "d=4", "", "[New]", "e=", ""}));
    opt.Clear();
    EXPECT_EQ(SavedLines(opt), QStringList());
}

TEST(nOpt, IntegerOptions)
{
    struct Case
    {
        const char* Text;
        int Value;
    };
    // The text must be a whole decimal or hexadecimal number, with hexadecimal written as 0x, 0X
    // or $. Anything else gives 0, including a trailing letter, a bare "0x" and 2147483648, which
    // is one past the 32-bit maximum.
    const Case cases[] = {
        {"80", 80},  {"-5", -5},   {"abc", 0}, {"0x1F", 31}, {"0X1f", 31},
        {"$10", 16}, {"12abc", 0}, {"", 0},    {"0x", 0},    {"2147483648", 0},
    };
    TnOpt opt;
    for (const Case& c : cases) {
        // Each write replaces the same key, so every case is read on its own.
        opt.SetAsStr("S", "n", QString::fromUtf8(c.Text));
        EXPECT_EQ(opt.GetAsInt("s", "N"), c.Value) << c.Text;
    }
    EXPECT_EQ(opt.GetAsIntDefSection("missing"), 0);
    opt.SetAsIntDefSection("ExportJpgQuality", -80);
    EXPECT_EQ(opt.GetAsStrDefSection("ExportJpgQuality"), "-80");
    EXPECT_EQ(opt.GetAsIntDefSection("exportjpgquality"), -80);
}

TEST(nOpt, StringListsAsCommaText)
{
    TnOpt opt;
    TStringList list; // not strict: the store uses strict comma text all the same
    list.AddStrings(QStringList({"a b", "c,d", ""}));
    opt.WriteStringList("Recent", list);
    EXPECT_FALSE(list.StrictDelimiter());
    // An item with a comma is quoted, and the empty last item leaves nothing after the final
    // comma. "a b" is not quoted, so blanks do not trigger quoting.
    EXPECT_EQ(opt.GetAsStrDefSection("Recent"), "a b,\"c,d\",");

    TStringList back;
    back.AddStrings(QStringList({"untouched", "x y"}));
    // A missing key leaves the list untouched.
    opt.ReadStringList("Missing", back);
    EXPECT_EQ(back.ToStringList(), QStringList({"untouched", "x y"}));
    opt.ReadStringList("Default", "Recent", back);
    EXPECT_EQ(back.ToStringList(), QStringList({"a b", "c,d", ""}));
    // Reading does not change the list's own delimiter setting.
    EXPECT_FALSE(back.StrictDelimiter());

    TStringList empty;
    // An empty list is written as an empty value and reads back as zero items, not as one empty
    // item.
    opt.WriteStringList("Sec", "Empty", empty);
    opt.ReadStringList("Sec", "Empty", back);
    EXPECT_EQ(back.Count(), 0);
}

TEST(nOpt, OptionsFileIsWrittenExactly)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("Vemitra/Settings/Vemitra.ini"); // folders are created
    TnOpt opt;
    opt.SetAsIntDefSection("ExportJpgQuality", 80);
    opt.SaveToFile(name);
    EXPECT_EQ(opt.Filename(), name);
    // The file uses CRLF line ends and an empty line after each section, and has no byte-order
    // mark when the content is plain ASCII.
    EXPECT_EQ(readAll(name), QByteArray("[Default]\r\nExportJpgQuality=80\r\n\r\n"));

    // Without a name, Filename is used.
    opt.SetAsStrDefSection("FolderMain", "C:\\Jobs");
    opt.SaveToFile();
    EXPECT_EQ(readAll(name), QByteArray("[Default]\r\nExportJpgQuality=80\r\nFolderMain=C:\\Jobs\r\n\r\n"));
}

TEST(nOpt, NonAnsiValueSurvivesTheOptionsFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("opt.ini");
    TnOpt opt;
    opt.SetAsStrDefSection("FolderMain", QStringLiteral("/home/Győző/Jobs"));
    opt.SetAsStrDefSection("Plain", QStringLiteral("café"));
    opt.SaveToFile(name);
    // A value with characters outside ANSI makes the file start with a UTF-8 byte-order mark.
    EXPECT_TRUE(readAll(name).startsWith("\xEF\xBB\xBF[Default]\r\n"));
    TnOpt back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.GetAsStrDefSection("FolderMain"), QStringLiteral("/home/Győző/Jobs"));
    EXPECT_EQ(back.GetAsStrDefSection("Plain"), QStringLiteral("café"));

    // An 8-bit file reads as Windows-1252, one edited into UTF-8 without a mark as UTF-8.
    writeAll(name, QByteArray("[Default]\nPlain=caf\xE9\n"));
    // Called without a name, the load reads Filename again.
    back.LoadFromFile();
    EXPECT_EQ(back.GetAsStrDefSection("Plain"), QStringLiteral("café"));
    writeAll(name, QByteArray("[Default]\nPlain=caf\xC3\xA9\n"));
    back.LoadFromFile();
    EXPECT_EQ(back.GetAsStrDefSection("Plain"), QStringLiteral("café"));
}

TEST(nOpt, MissingFileLeavesTheStoreUnchanged)
{
    QTemporaryDir dir;
    TnOpt opt;
    opt.SetAsStrDefSection("a", "1");
    // A missing file records the name but keeps the stored values.
    opt.LoadFromFile(dir.filePath("missing.ini"));
    EXPECT_EQ(opt.Filename(), dir.filePath("missing.ini"));
    EXPECT_EQ(opt.GetAsStrDefSection("a"), "1");
    // An empty name leaves the recorded file name as it was.
    opt.LoadFromFile(QString());
    EXPECT_EQ(opt.Filename(), dir.filePath("missing.ini"));
}

TEST(nOpt, SaveErrorsReachTheCallerAndKeepTheOldFile)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("blocker"), "x");
    TnOpt opt;
    opt.SetAsStrDefSection("a", "1");
    // A path that runs through an existing file, or a path that names a folder, raises EFileError.
    EXPECT_THROW(opt.SaveToFile(dir.filePath("blocker/sub/opt.ini")), EFileError);
    EXPECT_THROW(opt.SaveToFile(dir.path()), EFileError);

#ifdef Q_OS_UNIX
    const QString name = dir.filePath("opt.ini");
    opt.SaveToFile(name);
    const QByteArray old = readAll(name);
    opt.SetAsStrDefSection("Long", QString(5000, 'x'));
    {
        TFileSizeLimit limit(1000);
        // When writing is capped below the size needed, saving fails and the earlier file stays
        // byte for byte the same.
        EXPECT_THROW(opt.SaveToFile(name), EFileError);
    }
    EXPECT_EQ(readAll(name), old);
#endif
}
