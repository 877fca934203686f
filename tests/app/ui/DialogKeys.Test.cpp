// The program's dialogs in their real windows, answered from the keyboard as a person answers
// them: a click into the field or the row, typed text, and Enter sent to the widget that has the
// focus. Each flow ends in what the user meant: the job made, the login tried, the choice taken.
#include "TemplateFixture.h"

#include "../../layout/LayoutTestPrint.h"
#include "DialogFixture.h"

#include "App.Globals.h"
#include "Form.CsvEdit.h"
#include "Obj.DocItem.h"
#include "Rules.DocProp.h"
#include "Rules.ImportRun.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nOpt.h"

#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>

namespace {

using D = DialogDriver;
using namespace DialogFixture;

// The SHA-256 in hex of a file's bytes, used to tell whether the template file on disk changed.
QByteArray Checksum(const QString& AFileName)
{
    return QCryptographicHash::hash(readAll(AFileName), QCryptographicHash::Sha256).toHex();
}

} // namespace

class DialogKeysTest : public TemplateScreenTest
{
protected:
    // "album|photo" per row of the imported table.
    QStringList Imported()
    {
        // One "album|photo" string per imported row, with the columns read by name, so a test
        // compares the import's outcome as a plain list.
        QStringList rows;
        for (int row = 0; row < Job().CsvList().Count(); ++row)
            rows << Job().CsvList().GetValueStr(row, "album") + "|" +
                        Job().CsvList().GetValueStr(row, "photo");
        return rows;
    }
};

TEST_F(DialogKeysTest, NewJobTypedRightAwayAndConfirmedWithEnter)
{
    // The new-job dialog is expected to prefill this date with a trailing space. The job file is
    // therefore looked up under the date followed by the typed name.
    const QString today = nStr::DateTimeToStr(QDateTime::currentDateTime(), QStringLiteral("yyyy-mm-dd "));
    Start();
    DialogDriver dialogs;
    // The focus must already be in the edit when the dialog opens, so the typed name is appended
    // to the prefilled date without any click. The second dialog is confirmed by Enter alone.
    dialogs.Then([&today](QDialog& AWindow) {
        auto* edit = D::Child<QLineEdit>(AWindow, "Edit");
        EXPECT_EQ(D::Focus(), edit);
        EXPECT_EQ(edit->text(), today);
        D::Type(QStringLiteral("Demo School"));
        D::Press(Qt::Key_Return);
    });
    dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
    Click(QStringLiteral("ButtonJobNew"));
    EXPECT_EQ(dialogs.Transcript().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(JobFile(today + QStringLiteral("Demo School"))))
        << dialogs.Transcript().join('\n').toStdString();
}

TEST_F(DialogKeysTest, LoginByKeysInTheUserAndThePasswordDialog)
{
    // The job starts with a stored password, which the password dialog shows selected.
    StartWithJob(QStringLiteral("School"), JobBytes({QStringLiteral("GpPassword=stored")}));
    Click(QStringLiteral("ButtonImportApi"));
    ASSERT_NE(ImportScreen(), nullptr);
    DialogDriver dialogs;
    dialogs.Then([](QDialog& AWindow) {
        D::ClickInto(D::Child<QLineEdit>(AWindow, "Edit"));
        D::Type(QStringLiteral("demo"));
        D::Press(Qt::Key_Return);
    });
    // The stored password is selected: typing right away replaces it.
    dialogs.Then([](QDialog&) {
        D::Type(QStringLiteral("demo"));
        D::Press(Qt::Key_Return);
    });
    Click(QStringLiteral("ButtonLoginNew"));
    EXPECT_EQ(Job().JobData().GetValue(QStringLiteral("GpUserName")), QStringLiteral("demo"));
    EXPECT_EQ(Job().JobData().GetValue(QStringLiteral("GpPassword")), QStringLiteral("demo"));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Login), 1);
    EXPECT_FALSE(gGPApi->Token().isEmpty()) << "the login with the typed values failed";
}

TEST_F(DialogKeysTest, JobChosenByAClickedRowAndEnter)
{
    // Two jobs make the choice real. Rows appear as "name (internal name)", and Beta's identifier
    // is kept to check the stored choice.
    AddServiceJob(QStringLiteral("Alpha"), QStringLiteral("alpha"));
    const qint64 beta = AddServiceJob(QStringLiteral("Beta"), QStringLiteral("beta"));
    StartWithJob(QStringLiteral("School"));
    EnterImportLoggedIn();
    DialogDriver dialogs;
    dialogs.Then([](QDialog& AWindow) {
        ClickListRow(D::Child<QListWidget>(AWindow, "ListBox"), QStringLiteral("Beta (beta)"));
        D::Press(Qt::Key_Return);
    });
    Click(QStringLiteral("ButtonJobSelect"));
    EXPECT_EQ(Job().JobData().GetValueInt(QStringLiteral("GpJobID")), beta);
    EXPECT_EQ(Job().JobData().GetValue(QStringLiteral("GpJobName")), QStringLiteral("Beta"));
}

TEST_F(DialogKeysTest, AlbumAndIndexPhotoChosenByKeysLetTheImportGoOn)
{
    // Each case chooses album A in its own way and picks a different index photo. Rows is the
    // import's expected result.
    struct TCase
    {
        const char* Name;
        // In the album dialog, with only A checked: how its row is chosen.
        std::function<void(QDialog&)> ChooseA;
        // The row clicked in the index photo dialog.
        QString IndexPhoto;
        QStringList Rows;
    } cases[] = {
        {"clicked row",
         [](QDialog& AWindow) {
             ClickListRow(D::Child<QListWidget>(AWindow, "ListBox"), QStringLiteral("A"));
         },
         QStringLiteral("Last indexphoto"),
         {"A|b_last.jpg"}},
        {"search",
         [](QDialog& AWindow) {
             D::ClickInto(D::Child<QLineEdit>(AWindow, "EditSearch"));
             D::Type(QStringLiteral("a"));
         },
         QStringLiteral("First indexphoto"),
         {"A|a_first.jpg"}},
    };
    // Album A's only participant has two index photos, so the import must ask which one to use.
    const qint64 school = AddDoublesSchool(Server);
    StartWithJob(QStringLiteral("School"),
                 ServiceJobBytes(school, QStringLiteral("School 2024"), QStringLiteral("school-2024")));
    EnterImportLoggedIn();
    // The second case imports into the same job again. That adds an overwrite question before the
    // album dialog.
    bool again = false;
    for (const TCase& c : cases) {
        DialogDriver dialogs;
        const auto yes = [](QDialog&) { D::Press(Qt::Key_Return); };
        // The start question (and the overwrite question of a second import), the albums, the
        // index photo, the end message.
        dialogs.Then(yes);
        if (again) dialogs.Then(yes);
        dialogs.Then([&c](QDialog& AWindow) {
            // Only A checked (the second import starts with the first one's choice).
            auto* list = D::Child<QListWidget>(AWindow, "ListBox");
            // Clicking B makes it the current row. Space unchecks it only if it came checked, so A
            // ends up the only checked album on both imports.
            ClickListRow(list, QStringLiteral("B"));
            if (list->currentItem()->checkState() == Qt::Checked) D::Press(Qt::Key_Space);
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
            c.ChooseA(AWindow);
            D::Press(Qt::Key_Return);
        });
        dialogs.Then([&c](QDialog& AWindow) {
            // "Last indexphoto" and "First indexphoto" lead to b_last.jpg and a_first.jpg, as the
            // expected Rows show.
            ClickListRow(D::Child<QListWidget>(AWindow, "ListBox"), c.IndexPhoto);
            D::Press(Qt::Key_Return);
        });
        dialogs.Then(yes);
        Click(QStringLiteral("ButtonStart"));
        // Zero pending steps proves every scripted answer was consumed, and so that no question
        // was skipped.
        EXPECT_EQ(dialogs.Pending(), 0) << c.Name << "\n" << dialogs.Transcript().join('\n').toStdString();
        EXPECT_EQ(Imported(), c.Rows) << c.Name;
        again = true;
    }
}

TEST_F(DialogKeysTest, QualityTypedIntoTheSettingsIsStoredByEnterWithoutAChooser)
{
    Start();
    DialogDriver dialogs;
    dialogs.Then([](QDialog& AWindow) {
        // Retype selects all before typing, so the box holds exactly 95. Enter must close the
        // dialog with mrOk, and no file or folder chooser may have opened.
        Retype(D::Child<QSpinBox>(AWindow, "SpinBoxQuality"), QStringLiteral("95"));
        D::Press(Qt::Key_Return);
    });
    Click(QStringLiteral("ButtonOptions"));
    EXPECT_EQ(dialogs.LastResult(), mrOk);
    EXPECT_EQ(gOpt->GetAsStrDefSection(OptExportJpgQuality), QStringLiteral("95"));
    EXPECT_TRUE(dialogs.Choosers().isEmpty()) << dialogs.Choosers().join('|').toStdString();
}

TEST_F(DialogKeysTest, ColumnRenamedByTypingAndEnter)
{
    TFormCsvEdit editor;
    TStringList lines;
    lines.AddStrings({QStringLiteral("Firstname,Lastname"), QStringLiteral("Anna,Smith")});
    editor.LoadCSVFromStringList(lines);
    editor.LayoutForm()->show();
    // Column 1 holds "Lastname". The current index is set there because the rename action is
    // expected to act on the current column.
    editor.Grid()->setCurrentIndex(editor.Model()->index(0, 1));
    DialogDriver dialogs;
    dialogs.Then([](QDialog& AWindow) {
        Retype(D::Child<QLineEdit>(AWindow, "Edit"), QStringLiteral("Surname"));
        D::Press(Qt::Key_Return);
    });
    editor.LayoutForm()->findChild<QAction*>(QStringLiteral("ActionColRename"))->trigger();
    EXPECT_EQ(editor.Model()->FieldName(1), QStringLiteral("Surname"));
}

TEST_F(DialogKeysTest, EnterInTheTemplateEditorAppliesFieldsAndOnlySaveClosesIt)
{
    EnterTemplates();
    const QString file = InJob(QStringLiteral("Front.Tessora"));
    MakeLayout(file, QString());
    Add(file, std::nullopt);
    ClickRow(0);
    // Taken before editing so the test can check that Escape leaves the file untouched and that
    // only Save changes it.
    const QByteArray before = Checksum(file);
    QString typedX;
    DialogDriver dialogs;
    dialogs.Then([&](QDialog& AWindow) {
        auto* tree = D::Child<QTreeWidget>(AWindow, "TreeViewDoc");
        const QList<QTreeWidgetItem*> rows =
            tree->findItems(QStringLiteral("Album"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(rows.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(rows.first()).center());
        // Enter in a list or on the page closes nothing.
        D::Press(Qt::Key_Return);
        ASSERT_TRUE(AWindow.isVisible()) << "Enter in the layer list closed the dialog";
        D::ClickInto(D::Child<QWidget>(AWindow, "ControlViewer"));
        D::Press(Qt::Key_Return);
        ASSERT_TRUE(AWindow.isVisible()) << "Enter on the page closed the dialog";
        // Each field takes its value from Enter and keeps the focus.
        int value = 11;
        for (const char* name :
             {"SpinEditPositionX", "SpinEditPositionY", "SpinEditWidth", "SpinEditHeight"}) {
            auto* box = D::Child<QDoubleSpinBox>(AWindow, name);
            const QString typed = QString::number(value++);
            Retype(box, typed);
            D::Press(Qt::Key_Return);
            ASSERT_TRUE(AWindow.isVisible()) << "Enter in " << name << " closed the dialog";
            EXPECT_EQ(D::Focus(), box) << name;
            EXPECT_EQ(box->value(), typed.toDouble()) << name;
            if (typedX.isEmpty()) typedX = typed;
        }
        auto* fontSize = D::Child<QComboBox>(AWindow, "ComboEditFontSize");
        Retype(fontSize, QStringLiteral("30"));
        D::Press(Qt::Key_Return);
        ASSERT_TRUE(AWindow.isVisible()) << "Enter in the font size closed the dialog";
        auto* memo = D::Child<QPlainTextEdit>(AWindow, "MemoText");
        D::ClickInto(memo);
        // Ctrl+End moves past "[Album]", so Return starts a new line for "Class" rather than
        // splitting the text.
        D::Press(Qt::Key_End, Qt::ControlModifier);
        D::Press(Qt::Key_Return);
        D::Type(QStringLiteral("Class"));
        ASSERT_TRUE(AWindow.isVisible()) << "Enter in the text closed the dialog";
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("[Album]\nClass"));
        // Escape keeps the changes in the open dialog; the file is still the old one.
        D::Press(Qt::Key_Escape);
        ASSERT_TRUE(AWindow.isVisible());
        EXPECT_EQ(Checksum(file), before);
        // Clicking the button with the Save text is the only close this test expects to give mrOk.
        for (QPushButton* button : AWindow.findChildren<QPushButton*>())
            if (button->text() == TemplateTexts::EditSave) button->click();
    });
    Click(QStringLiteral("ButtonEdit"));
    ASSERT_EQ(dialogs.LastResult(), mrOk);
    EXPECT_NE(Checksum(file), before);
    TDocTree saved;
    ASSERT_TRUE(TTemplateRules::LoadLayout(saved, file));
    const TDocItem* album = nullptr;
    saved.Enumerate(
        [&](PItem AItem) {
            if (saved.DocItems(AItem)->Caption == QStringLiteral("Album")) album = saved.DocItems(AItem);
            return true;
        },
        {});
    ASSERT_NE(album, nullptr);
    const TDocItem* page = saved.DocItems(saved.Page());
    // The layout stores the position in pixels. Converting it back with the page's settings must
    // give the typed X.
    EXPECT_EQ(PixelsToShownLength(album->PosX, page), typedX.toDouble());
    EXPECT_EQ(album->TextSettings.Size, 30);
    QString text = album->Text();
    // The saved text may come back with CRLF line ends, so they are turned into LF before
    // comparing.
    EXPECT_EQ(text.replace(QLatin1String("\r\n"), QLatin1String("\n")), QStringLiteral("[Album]\nClass"));
}
