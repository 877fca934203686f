// The page settings dialog: its controls, their reactions and what it writes back.
#include "Form.DocPage.h"

#include "DialogDriver.h"
#include "EventLoop.h"
#include "Fmx.nColorButton.h"
#include "Obj.DocTree.h"
#include "ScriptedPresenter.h"
#include "ToolObj.nDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Fixture giving each test a fresh document and a page dialog form bound to it; the form is built
// once per test in the constructor, so every test starts from the form's initial control state.
class DocPageTest : public ::testing::Test
{
protected:
    TDocTree Doc;
    TFormDocPage Form;

    DocPageTest()
    {
        // Gives the document a page item, so that Doc.Page() in Fill yields an item to edit.
        Doc.ClearWithNewPage();
        // Binds the form to this document with an empty style sheet and the "toolbutton" lookup;
        // Screenshot calls Init again with a sheet and a true last argument.
        Form.Init(&Doc, QString(), QStringLiteral("toolbutton"), false);
    }

    // The form filled from a page of that size, as the designer copies it in.
    void Fill(float AWidth, float AHeight, float ADpi, TnUnits AUnits)
    {
        // The page item is changed in the document first and its whole line then copied into the
        // form's own item, so the form edits a copy; ToGUI must follow, or the controls keep the
        // previous values.
        TDocItem& page = *Doc.DocItems(Doc.Page());
        page.SizeX = AWidth;
        page.SizeY = AHeight;
        page.DPI = ADpi;
        page.Units = AUnits;
        Form.DocItem().SetAsStr(page.AsStr());
        Form.ToGUI();
    }
    void ChooseUnit(const QString& AName)
    {
        // Picks the unit by its shown text; the form converts the size boxes as it would for a
        // user's choice.
        Form.ComboBoxUnits()->setCurrentIndex(Form.ComboBoxUnits()->findText(AName));
    }
    // The text the box would display for its value, so the number of decimals shows in the result.
    QString Shown(QDoubleSpinBox* ABox) { return ABox->textFromValue(ABox->value()); }
    QPushButton* Button(const char* AName)
    {
        // Searches the dialog's layout by object name; a missing button fails the test at this
        // point.
        auto* button = Form.LayoutDocProp()->findChild<QPushButton*>(QString::fromLatin1(AName));
        EXPECT_NE(button, nullptr) << AName;
        return button;
    }
};

TEST_F(DocPageTest, TheIdCardShowsAsEightyFiveAndAHalfMillimetresAndComesBackAsTheSamePixels)
{
    // 1011 pixels at 300 DPI are 1011 / 300 * 25.4 = 85.598 mm and 638 pixels are 54.02 mm.
    Fill(1011, 638, 300, TnUnits::Pixel);
    EXPECT_EQ(Shown(Form.NumberBoxWidth()), QStringLiteral("1011"));
    // Pixels are whole numbers; millimetres get one decimal, as the next check shows.
    EXPECT_EQ(Form.NumberBoxWidth()->decimals(), 0);
    ChooseUnit(QStringLiteral("MM"));
    EXPECT_EQ(Form.NumberBoxWidth()->decimals(), 1);
    // 85.598 shown with one decimal is 85.6; 54.02 becomes 54.0.
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 85.6);
    EXPECT_EQ(Form.NumberBoxHeight()->value(), 54.0);
    ChooseUnit(QStringLiteral("Pixel"));
    // Back in pixels the boxes hold whole pixels again and no longer show the millimetre values.
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 1011);
    EXPECT_EQ(Form.NumberBoxHeight()->value(), 638);

    // Typed in millimetres at 300 DPI, the card comes back as 1011 x 638 pixels.
    Fill(2000, 2000, 300, TnUnits::Pixel);
    // The page starts at another size, so the written size can only come from the typed
    // millimetres.
    ChooseUnit(QStringLiteral("MM"));
    Form.NumberBoxWidth()->setValue(85.6);
    Form.NumberBoxHeight()->setValue(54);
    // 85.6 / 25.4 * 300 = 1011.02 and 54 / 25.4 * 300 = 637.8, both rounded to the nearest pixel;
    // the chosen unit is written too.
    Form.FromGUI();
    EXPECT_EQ(Form.DocItem().SizeX, 1011);
    EXPECT_EQ(Form.DocItem().SizeY, 638);
    EXPECT_EQ(Form.DocItem().Units, TnUnits::MM);
}

TEST_F(DocPageTest, SwitchingUnitsAndConfirmingWithoutTypingKeepsThePixelSize)
{
    // One page size per case; the list covers a rounding loss, the ID card, A4 at 300 DPI and the
    // box's upper limit of 99999.
    struct TCase
    {
        float Width, Height;
    };
    // 1000 pixels show as 3.33 inches, which would be 999 pixels again; A4 at 300 DPI is beyond
    // the 3000 the boxes once stopped at.
    for (const TCase c : {TCase{1000, 1000}, TCase{1011, 638}, TCase{2480, 3508}, TCase{7, 99999}}) {
        SCOPED_TRACE(c.Height);
        // Each case starts in pixels at 300 DPI.
        Fill(c.Width, c.Height, 300, TnUnits::Pixel);
        // Five unit changes in a row with no typing; the last one leaves the form in inches.
        for (const char* unit : {"MM", "Inch", "CM", "Pixel", "Inch"})
            ChooseUnit(QString::fromLatin1(unit));
        // The exact pixel sizes must come back, so the conversions must not be computed from the
        // rounded text shown in each unit.
        Form.FromGUI();
        EXPECT_EQ(Form.DocItem().SizeX, c.Width);
        EXPECT_EQ(Form.DocItem().SizeY, c.Height);
        EXPECT_EQ(Form.DocItem().Units, TnUnits::Inch);
    }
}

TEST_F(DocPageTest, ADpiChangeKeepsTheShownLength)
{
    // Stored in millimetres, so the boxes show 85.6 by 54.0.
    Fill(1011, 638, 300, TnUnits::MM);
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 85.6);
    // The shown length stays and the pixel size follows the new DPI instead.
    Form.NumberBoxDPI()->setValue(600);
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 85.6);
    Form.FromGUI();
    EXPECT_EQ(Form.DocItem().DPI, 600);
    // 85.6 / 25.4 * 600 = 2022.05 gives 2022, and the shown 54.0 gives 1275.6, so 1276.
    EXPECT_EQ(Form.DocItem().SizeX, 2022);
    EXPECT_EQ(Form.DocItem().SizeY, 1276);

    // In pixels the pixels stay.
    Fill(1011, 638, 300, TnUnits::Pixel);
    // With pixels as the unit, a DPI change leaves the pixel size as it is.
    Form.NumberBoxDPI()->setValue(72);
    Form.FromGUI();
    EXPECT_EQ(Form.DocItem().SizeX, 1011);
}

TEST_F(DocPageTest, TheOrientationFollowsTheSizeAndSwapsIt)
{
    Fill(1011, 638, 300, TnUnits::Pixel);
    // Wider than tall, so the form chooses Landscape on its own.
    EXPECT_EQ(Form.ComboBoxOrientation()->currentText(), QStringLiteral("Landscape"));
    // 1500 is now taller than 1011 is wide, and the choice turns to Portrait.
    Form.NumberBoxHeight()->setValue(1500);
    EXPECT_EQ(Form.ComboBoxOrientation()->currentText(), QStringLiteral("Portrait"));
    // Picking index 0 (Landscape) swaps width and height so the page becomes 1500 by 1011.
    Form.ComboBoxOrientation()->setCurrentIndex(0);
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 1500);
    EXPECT_EQ(Form.NumberBoxHeight()->value(), 1011);
    EXPECT_EQ(Form.ComboBoxOrientation()->currentText(), QStringLiteral("Landscape"));
    // Index 1 swaps them back: 1011 by 1500, which is what gets written.
    Form.ComboBoxOrientation()->setCurrentIndex(1);
    EXPECT_EQ(Form.NumberBoxWidth()->value(), 1011);
    Form.FromGUI();
    EXPECT_EQ(Form.DocItem().SizeX, 1011);
    EXPECT_EQ(Form.DocItem().SizeY, 1500);
}

TEST_F(DocPageTest, TheOutputFormatFallsBackToJpgAndIsWrittenBack)
{
    // The stored value is empty, one the list does not offer, or one it offers.
    for (const QString& stored : {QString(), QStringLiteral(".gif"), QStringLiteral(".png")}) {
        Doc.DocItems(Doc.Page())->MiscSettings.SetValueStr(QStringLiteral("OutputFormat"), stored);
        Fill(100, 100, 300, TnUnits::Pixel);
        // Only ".png" is kept; the empty value and ".gif" both show as ".jpg".
        EXPECT_EQ(Form.ComboBoxOutputFormat()->currentText(),
                  stored == QLatin1String(".png") ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    }
    // Index 1 is ".png"; it must be written into the item's misc settings.
    Form.ComboBoxOutputFormat()->setCurrentIndex(1);
    Form.FromGUI();
    EXPECT_EQ(Form.DocItem().MiscSettings.GetValueStr(QStringLiteral("OutputFormat")),
              QStringLiteral(".png"));
}

TEST_F(DocPageTest, NotesPlaceholdersAndColourGoWhereTheyBelong)
{
    // One plain name and one name with a value.
    Doc.PlaceHolderList().SetCommaText(QStringLiteral("Firstname,Lastname=Miller"));
    Fill(100, 100, 300, TnUnits::Pixel);
    // The memo shows the comma list with one entry per line.
    EXPECT_EQ(Form.MemoPlaceholders()->toPlainText(), QStringLiteral("Firstname\nLastname=Miller"));

    // Shown by ShowDialog, the buttons add every default name that has no line yet.
    ScriptedPresenter script;
    // The script waits for the dialog with that caption, runs the lambda inside it, then answers
    // OK.
    script.Expect(QStringLiteral("Document settings|"))
        .Do([&](TnDlgEx&) {
            Button("ButtonAddDefaultPlaceholders")->click();
            Form.MemoNotes()->setPlainText(QStringLiteral("For the spring job\nsecond line, with a comma"));
        })
        .Click(mrOk);
    // The second argument is the comma list of default names the add button offers.
    ASSERT_TRUE(Form.ShowDialog(true, QStringLiteral("Firstname,Lastname,Album,Access Code")));
    // Existing lines are kept as they are, the value of Lastname included, and only the missing
    // defaults are appended in their given order.
    EXPECT_EQ(Doc.PlaceHolderList().CommaText(),
              QStringLiteral("Firstname,Lastname=Miller,Album,Access Code"));
    // Each note line becomes one comma-text entry, so the line holding a comma is quoted.
    EXPECT_EQ(Form.DocItem().Text(), QStringLiteral("For the spring job,\"second line, with a comma\""));
    // ToGUI reads the comma text back into two lines.
    Form.ToGUI();
    EXPECT_EQ(Form.MemoNotes()->toPlainText(),
              QStringLiteral("For the spring job\nsecond line, with a comma"));

    // "Clear" empties the list; the colour comes from "Change color|".
    script.Expect(QStringLiteral("Document settings|"))
        .Do([&](TnDlgEx&) {
            // Clear empties the memo; the colour button opens a second scripted dialog while the
            // first one is still shown.
            Button("ButtonClearPlaceholders")->click();
            Form.ColorButtonFillColor()->click();
        })
        .Click(mrOk);
    // The colour dialog's answer is queued after the page dialog's.
    script.Expect(QStringLiteral("Change color|")).Color(0xFF336699).Click(mrOk);
    ASSERT_TRUE(Form.ShowDialog(true, QStringLiteral("Firstname")));
    // The emptied memo must leave no placeholder at all in the document.
    EXPECT_EQ(Doc.PlaceHolderList().Count(), 0);
    EXPECT_EQ(Form.DocItem().Fill.Color, 0xFF336699u);
}

TEST_F(DocPageTest, CancelLeavesTheItemAndThePlaceholdersAlone)
{
    Doc.PlaceHolderList().SetCommaText(QStringLiteral("Firstname"));
    Fill(1011, 638, 300, TnUnits::Pixel);
    // The whole item line before the dialog, to show that nothing in it changes.
    const QString before = Form.DocItem().AsStr();
    ScriptedPresenter script;
    script.Expect(QStringLiteral("Document settings|"))
        .Do([&](TnDlgEx&) {
            ChooseUnit(QStringLiteral("MM"));
            Form.NumberBoxWidth()->setValue(20);
            Form.MemoPlaceholders()->setPlainText(QStringLiteral("Other"));
        })
        .Click(mrCancel);
    // ShowDialog returns false on Cancel.
    EXPECT_FALSE(Form.ShowDialog(true, QString()));
    EXPECT_EQ(Form.DocItem().AsStr(), before);
    // Placeholders typed in the cancelled dialog are not applied.
    EXPECT_EQ(Doc.PlaceHolderList().CommaText(), QStringLiteral("Firstname"));
}

TEST_F(DocPageTest, EnterInItsFieldsAnswersOKWithTheValuesAsTyped)
{
    Fill(1011, 638, 300, TnUnits::MM);
    DialogDriver dialogs;
    // The driver runs the lambda while the dialog is shown modally and hands it the dialog window.
    dialogs.Then([this](QDialog& AWindow) {
        // The units come first.
        EXPECT_EQ(DialogDriver::Focus(), Form.ComboBoxUnits());
        // The notes keep Enter for their lines.
        DialogDriver::ClickInto(Form.MemoNotes());
        DialogDriver::Type(QStringLiteral("front"));
        // Return in the notes adds a line; the dialog must stay open.
        DialogDriver::Press(Qt::Key_Return);
        DialogDriver::Type(QStringLiteral("back"));
        EXPECT_TRUE(AWindow.isVisible());
        DialogDriver::ClickInto(Form.NumberBoxWidth());
        // Ctrl+A selects the box's text so the typing replaces it.
        DialogDriver::Press(Qt::Key_A, Qt::ControlModifier);
        DialogDriver::Type(QStringLiteral("90.5"));
        // Return in a number box accepts the dialog with the value just typed.
        DialogDriver::Press(Qt::Key_Return);
    });
    ASSERT_TRUE(Form.ShowDialog(true, QString()));
    // 90.5 mm at 300 DPI.
    EXPECT_EQ(Form.DocItem().SizeX, 1069);
    // The shown 54.0 mm gives 637.8, so the height keeps 638.
    EXPECT_EQ(Form.DocItem().SizeY, 638);
    // The two typed note lines come back as two comma-text entries.
    EXPECT_EQ(Form.DocItem().Text(), QStringLiteral("front,back"));
}

TEST_F(DocPageTest, TheDialogShowsItsOptionalPartsOnlyWhenAsked)
{
    Fill(100, 100, 300, TnUnits::Pixel);
    ScriptedPresenter script;
    script.Expect(QStringLiteral("Document settings|"))
        .Do([&](TnDlgEx& ADlg) {
            // The dialog embeds the form's layout rather than a copy of it.
            EXPECT_EQ(ADlg.EmbedControl(), Form.LayoutDocProp());
            // ShowDialog was called with false, so the realign box and the placeholder buttons
            // stay hidden.
            EXPECT_FALSE(Form.CheckBoxRealignControls()->isVisibleTo(Form.LayoutDocProp()));
            EXPECT_FALSE(
                Form.LayoutPlaceholderButtons()->isVisibleTo(Form.MemoPlaceholders()->parentWidget()));
            // Styling takes tab bars away; these two tabs are still there to choose.
            EXPECT_TRUE(Form.TabControlPage()->tabBar()->isVisibleTo(Form.TabControlPage()));
            // Four units can be chosen.
            EXPECT_EQ(Form.ComboBoxUnits()->count(), 4);
            EXPECT_EQ(Form.NumberBoxDPI()->minimum(), 50);
            EXPECT_EQ(Form.NumberBoxDPI()->maximum(), 2400);
            EXPECT_EQ(Form.NumberBoxWidth()->maximum(), 99999);
        })
        .Click(mrOk);
    // OK makes ShowDialog return true even with the optional parts hidden.
    EXPECT_TRUE(Form.ShowDialog(false, QString()));
    // The dialog gave the layout back; the form still owns it.
    EXPECT_EQ(Form.LayoutDocProp()->parentWidget(), nullptr);
}

TEST_F(DocPageTest, Screenshot)
{
    // Placeholders to fill the second tab's list for the picture.
    Doc.PlaceHolderList().SetCommaText(QStringLiteral("Firstname=Anna,Lastname,Access Code"));
    Fill(1011, 638, 300, TnUnits::MM);
    // Init again, this time with a dark style sheet and true as its last argument.
    Form.Init(&Doc, QStringLiteral("/* Dark */ QLabel, QCheckBox, QTabBar { color: #E0E0E0; }"),
              QStringLiteral("toolbutton"), true);
    // The second tab is shown in the picture.
    Form.TabControlPage()->setCurrentIndex(1);
    QWidget* layout = Form.LayoutDocProp();
    // A fixed size, so the picture's size can be checked below.
    layout->resize(818, 454);
    layout->show();
    // The image is taken after Settle() returns.
    Settle();
    const QImage shot = layout->grab().toImage();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../screenshots"));
    // mkpath creates the screenshots folder beside the build output if it does not exist yet.
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("designer-page-settings.png"))));
    // The picture must come out at exactly the size set above.
    EXPECT_EQ(shot.size(), QSize(818, 454));
    layout->hide();
}

} // namespace
