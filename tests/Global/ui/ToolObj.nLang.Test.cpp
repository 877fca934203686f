// The translation table on forms: applying a language file to nested controls by name, and
// writing a form's texts into one.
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

TEST(nLang, ApplyToComponentsSetsTextsByName)
{
    TForm form;
    TStringList lines;
    lines.AddStrings({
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
    TnLang lang;
    lang.LoadFromStrings(lines);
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
