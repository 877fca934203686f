// The translation table: lookups with built-in defaults and language files. Applying it to forms
// and writing their texts: tests/Global/ui/ToolObj.nLang.Test.cpp.
#include "Sys.StringList.h"
#include "TestFiles.h"
#include "ToolObj.nLang.h"

#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds the lines to the table as if they came from a language file.
void LoadLines(TnLang& ALang, const QStringList& ALines)
{
    TStringList lines;
    lines.AddStrings(ALines);
    ALang.LoadFromStrings(lines);
}

} // namespace

TEST(nLang, BuiltInDefaultsAndLineBreaks)
{
    TnLang lang;
    // With nothing loaded, a lookup returns the given default, or the identifier if there is none.
    // A "~~" in a default is returned unchanged.
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("Form", "MsgDone"), "MsgDone");
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("Form", "MsgDone", "Done~~Next"), "Done~~Next");
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("X", "Text"), "Text");

    LoadLines(lang, {"[Default]", "Two=Line1~~Line2", "Empty=", "[FormMain]", "Title=Main"});
    // Lookups ignore case, and "~~" in a loaded value becomes a CRLF line break.
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("two", "ignored"), "Line1\r\nLine2");
    // An empty value counts as missing, so the default is used.
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("Empty", "Fallback"), "Fallback");
    // Keys belong to their section; "Two" in Default is not found under FormMain.
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("FormMain", "Two", "d"), "d");
    QObject form;
    form.setObjectName("FormMain");
    // A component lookup uses the object's name as the section.
    EXPECT_EQ(lang.GetTranslateComponentAndIdent(&form, "Title", "Start"), "Main");

    ASSERT_NE(gLang, nullptr);
    EXPECT_EQ(gLang->GetTranslateDefaultSectionAndIdent("Unknown", "Built-in"), "Built-in");
}

TEST(nLang, LoadFromFile)
{
    QTemporaryDir dir;
    TnLang lang;
    LoadLines(lang, {"[Default]", "A=kept"});
    // Loading a missing file records its name but keeps the loaded table.
    lang.LoadFromFile(dir.filePath("missing.lng"));
    EXPECT_EQ(lang.Filename(), dir.filePath("missing.lng"));
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("A"), "kept");

    const QString name = dir.filePath("de.lng");
    // A UTF-8 byte-order mark is skipped, and the text after it is decoded as UTF-8.
    writeAll(name, "\xEF\xBB\xBF[Default]\r\nA=Schlie\xC3\x9F"
                   "en\r\n");
    lang.LoadFromFile(name);
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("A"), QStringLiteral("Schließen"));
    // Without the mark, as most editors save UTF-8.
    writeAll(name, "[Default]\r\nA=Schlie\xC3\x9F"
                   "en\r\n");
    lang.LoadFromFile(name);
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("A"), QStringLiteral("Schließen"));
}
