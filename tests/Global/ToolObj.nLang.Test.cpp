// The translation table: lookups with built-in defaults, applying and writing language files.
#include "Sys.StringList.h"
#include "TestFiles.h"
#include "ToolObj.nLang.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void LoadLines(TnLang& ALang, const QStringList& ALines)
{
    TStringList lines;
    lines.AddStrings(ALines);
    ALang.LoadFromStrings(lines);
}

// A form with nested controls, as the screens build them.
struct TForm
{
    TForm()
    {
        Form.setObjectName("FormMain");
        auto* layout = new QVBoxLayout(&Form);
        layout->setObjectName("qt_layout_helper");
        Button = new QPushButton("Go", &Form);
        Button->setObjectName("ButtonStart");
        Group = new QGroupBox("Group", &Form);
        Group->setObjectName("GroupJobs");
        Label = new QLabel("Old", Group); // nested one level deeper
        Label->setObjectName("LabelInfo");
        Edit = new QLineEdit(&Form); // no name: not a part of the language file
        layout->addWidget(Button);
        layout->addWidget(Group);
        layout->addWidget(Edit);
    }
    QWidget Form;
    QPushButton* Button;
    QGroupBox* Group;
    QLabel* Label;
    QLineEdit* Edit;
};

} // namespace

TEST(nLang, BuiltInDefaultsAndLineBreaks)
{
    TnLang lang;
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("Form", "MsgDone"), "MsgDone");
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("Form", "MsgDone", "Done~~Next"), "Done~~Next");
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("X", "Text"), "Text");

    LoadLines(lang, {"[Default]", "Two=Line1~~Line2", "Empty=", "[FormMain]", "Title=Main"});
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("two", "ignored"), "Line1\r\nLine2");
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("Empty", "Fallback"), "Fallback");
    EXPECT_EQ(lang.GetTranslateSectionAndIdent("FormMain", "Two", "d"), "d");
    QObject form;
    form.setObjectName("FormMain");
    EXPECT_EQ(lang.GetTranslateComponentAndIdent(&form, "Title", "Start"), "Main");

    ASSERT_NE(gLang, nullptr);
    EXPECT_EQ(gLang->GetTranslateDefaultSectionAndIdent("Unknown", "Built-in"), "Built-in");
}

TEST(nLang, LoadFromFile)
{
    QTemporaryDir dir;
    TnLang lang;
    LoadLines(lang, {"[Default]", "A=kept"});
    lang.LoadFromFile(dir.filePath("missing.lng"));
    EXPECT_EQ(lang.Filename(), dir.filePath("missing.lng"));
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("A"), "kept");

    const QString name = dir.filePath("de.lng");
    writeAll(name, "\xEF\xBB\xBF[Default]\r\nA=Schlie\xC3\x9F"
                   "en\r\n");
    lang.LoadFromFile(name);
    EXPECT_EQ(lang.GetTranslateDefaultSectionAndIdent("A"), QStringLiteral("Schließen"));
}

TEST(nLang, ApplyToComponentsSetsTextsByName)
{
    TForm form;
    TnLang lang;
    LoadLines(lang, {
                        "[FormMain]",
                        "ButtonStart.Text=Start~~now",
                        "ButtonStart.Hint=Begins the export",
                        "GroupJobs.Caption=Jobs",
                        "LabelInfo.text=New",
                        "LabelInfo.Font=Arial", // not a text property
                        "ButtonStart.Caption=", // empty text
                        "NoDot=x",              // no child part
                        "Missing.Text=y",       // no such child
                        ".Text=z",              // empty child name
                        "LabelInfo.=w",         // empty property name
                        "[ButtonStart]",
                        "ButtonStart.Text=other section",
                    });
    lang.ApplyToComponents(&form.Form);
    EXPECT_EQ(form.Button->text(), "Start\r\nnow");
    EXPECT_EQ(form.Button->toolTip(), "Begins the export");
    EXPECT_EQ(form.Group->title(), "Jobs");
    EXPECT_EQ(form.Label->text(), "New");
    EXPECT_EQ(form.Label->font(), QFont());
    EXPECT_EQ(form.Edit->text(), QString());
}

TEST(nLang, ReadPropertiesWritesTheFormTextsSorted)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("lang.ini");
    writeAll(
        name,
        "[Other]\r\nKeep=1\r\n\r\n[QWidget]\r\nButtonStart.Hint=Present hint\r\nLabelInfo.Text=Present\r\n");

    TForm form;
    form.Button->setText("Two\r\nlines");
    form.Label->setText(QString());
    TnLang lang;
    lang.ReadProperties(&form.Form, false, name);
    EXPECT_EQ(lang.Filename(), name);
    EXPECT_EQ(readAll(name), QByteArray("[Other]\r\nKeep=1\r\n\r\n"
                                        "[QWidget]\r\n"
                                        "ButtonStart.Hint=Present hint\r\n"
                                        "LabelInfo.Text=Present\r\n"
                                        "ButtonStart.Text=Two~~lines\r\n"
                                        "GroupJobs.Caption=Group\r\n"
                                        "GroupJobs.Hint=\r\n"
                                        "LabelInfo.Hint=\r\n"
                                        "\r\n"));

    // Allowed to overwrite with empty texts.
    lang.ReadProperties(&form.Form, true);
    const QByteArray written = readAll(name);
    EXPECT_TRUE(written.contains("ButtonStart.Hint=\r\n"));
    EXPECT_TRUE(written.contains("LabelInfo.Text=\r\n"));
}
