// Keys in the dialog helper's real windows, pressed as a person presses them: a click into the
// field, typed text, and Enter, Escape, Tab or Space sent to the widget that has the focus.
#include "../../layout/LayoutTestPrint.h"
#include "DialogDriver.h"
#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using D = DialogDriver;

// A control that a caller embeds: a spin box, a one-line field, a combo box, a push button and a
// tool button that count their presses.
class TEmbedded
{
public:
    TEmbedded()
    {
        FRoot.resize(400, 220);
        auto* column = new QVBoxLayout(&FRoot);
        Spin = new QSpinBox;
        Spin->setObjectName(QStringLiteral("Spin"));
        Spin->setRange(10, 100);
        Spin->setValue(80);
        Field = new QLineEdit(QStringLiteral("field"));
        Field->setObjectName(QStringLiteral("Field"));
        Combo = new QComboBox;
        Combo->setObjectName(QStringLiteral("Combo"));
        Combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        Choose = new QPushButton(QStringLiteral("Choose..."));
        Choose->setObjectName(QStringLiteral("Choose"));
        Tool = new QToolButton;
        Tool->setObjectName(QStringLiteral("Tool"));
        Tool->setFocusPolicy(Qt::StrongFocus);
        for (QWidget* widget :
             {static_cast<QWidget*>(Spin), static_cast<QWidget*>(Field), static_cast<QWidget*>(Combo),
              static_cast<QWidget*>(Choose), static_cast<QWidget*>(Tool)})
            column->addWidget(widget);
        QObject::connect(Choose, &QPushButton::clicked, [this] { ++ChoosePressed; });
        QObject::connect(Tool, &QToolButton::clicked, [this] { ++ToolPressed; });
    }
    QWidget* Root() { return &FRoot; }

    QSpinBox* Spin;
    QLineEdit* Field;
    QComboBox* Combo;
    QPushButton* Choose;
    QToolButton* Tool;
    int ChoosePressed = 0;
    int ToolPressed = 0;

private:
    QWidget FRoot;
};

class DlgKeys : public ::testing::Test
{
protected:
    TnDlg Dlg;
    DialogDriver Dialogs;
};

// --- Messages and questions

TEST_F(DlgKeys, YesNoAnswersYesByEnterNoByEscapeAndTheFocusedButtonByEnterOrSpace)
{
    struct TCase
    {
        const char* Keys;
        std::function<void()> Press;
        TModalResult Expected;
    } cases[] = {
        {"Enter", [] { D::Press(Qt::Key_Return); }, mrYes},
        {"keypad Enter", [] { D::Press(Qt::Key_Enter, Qt::KeypadModifier); }, mrYes},
        {"Escape", [] { D::Press(Qt::Key_Escape); }, mrNo},
        {"Tab, Enter",
         [] {
             D::Press(Qt::Key_Tab);
             D::Press(Qt::Key_Return);
         },
         mrNo},
        {"Tab, Space",
         [] {
             D::Press(Qt::Key_Tab);
             D::Press(Qt::Key_Space);
         },
         mrNo},
        {"Tab, Tab, Enter",
         [] {
             D::Press(Qt::Key_Tab);
             D::Press(Qt::Key_Tab);
             D::Press(Qt::Key_Return);
         },
         mrYes},
    };
    for (const TCase& c : cases) {
        Dialogs.Then([&c](QDialog& AWindow) {
            // A question without input waits with the focus on its default button.
            EXPECT_EQ(D::Focus(), D::Child<QPushButton>(AWindow, "ButtonYes")) << c.Keys;
            c.Press();
        });
        EXPECT_EQ(Dlg.MsgYesNo(QStringLiteral("Confirmation|Go on?")).ShowMr(), c.Expected) << c.Keys;
    }
}

TEST_F(DlgKeys, DiscardConfirmationKeepsTheWorkOnEnterAndEscapeAndAnOKMessageClosesWithEnter)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        Dialogs.Then([key](QDialog&) { D::Press(key); });
        EXPECT_EQ(Dlg.Msg(QStringLiteral("Confirmation|Some changes are not saved. Discard them?"))
                      .ButtonCancel(QStringLiteral("Discard"))
                      .ButtonOK(QStringLiteral("Don't discard"))
                      .EscapeResult(mrOk)
                      .ShowMr(),
                  mrOk)
            << key;
    }
    // Only the discard button itself, pressed while it has the focus, discards.
    Dialogs.Then([](QDialog&) {
        D::Press(Qt::Key_Backtab);
        ASSERT_EQ(qobject_cast<QPushButton*>(D::Focus())->text(), QStringLiteral("Discard"));
        D::Press(Qt::Key_Return);
    });
    EXPECT_EQ(Dlg.Msg(QStringLiteral("Confirmation|Discard?"))
                  .ButtonCancel(QStringLiteral("Discard"))
                  .ButtonOK(QStringLiteral("Don't discard"))
                  .EscapeResult(mrOk)
                  .ShowMr(),
              mrCancel);

    Dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
    EXPECT_TRUE(Dlg.MsgOK(QStringLiteral("Information|Done.")).Show());
}

// --- Text inputs

TEST_F(DlgKeys, EditOpensWithItsTextSelectedAndEnterAnswersOKWithWhatWasTyped)
{
    struct TCase
    {
        const char* Name;
        bool Password;
        bool CaretAtEnd;
        std::function<void(QDialog&)> Keys;
        TModalResult Expected;
        QString Result;
    } cases[] = {
        // Typing right away replaces the suggestion.
        {"typed at once", false, false, [](QDialog&) { D::Type(QStringLiteral("Bea")); }, mrOk, "Bea"},
        {"password typed at once", true, false, [](QDialog&) { D::Type(QStringLiteral("new pw")); }, mrOk,
         "new pw"},
        // A suggestion to be completed keeps its text, the caret after it.
        {"completing", false, true, [](QDialog&) { D::Type(QStringLiteral("Demo School")); }, mrOk,
         "2024-05-06 Demo School"},
        // A click into the field takes the focus off nothing that Enter needs.
        {"click, End, typed", false, false,
         [](QDialog& AWindow) {
             D::ClickInto(D::Child<QLineEdit>(AWindow, "Edit"));
             D::Press(Qt::Key_End);
             D::Type(QStringLiteral(" Demo"));
         },
         mrOk, "2024-05-06  Demo"},
        // Tab away to Cancel and back: the default is still OK.
        {"Tab to Cancel and back", false, false,
         [](QDialog& AWindow) {
             D::Press(Qt::Key_Tab);
             EXPECT_EQ(D::Focus(), D::Child<QPushButton>(AWindow, "ButtonCancel"));
             D::Press(Qt::Key_Backtab);
             D::Type(QStringLiteral("back"));
             EXPECT_TRUE(D::Child<QPushButton>(AWindow, "ButtonOK")->isDefault());
             EXPECT_FALSE(D::Child<QPushButton>(AWindow, "ButtonCancel")->isDefault());
         },
         mrOk, "back"},
        {"Escape after typing", false, false, [](QDialog&) { D::Type(QStringLiteral("x")); }, mrCancel, "x"},
    };
    for (const TCase& c : cases) {
        Dialogs.Then([&c](QDialog& AWindow) {
            auto* edit = D::Child<QLineEdit>(AWindow, "Edit");
            EXPECT_EQ(D::Focus(), edit) << c.Name;
            EXPECT_EQ(edit->selectedText(), c.CaretAtEnd ? QString() : edit->text()) << c.Name;
            c.Keys(AWindow);
            D::Press(c.Expected == mrCancel ? Qt::Key_Escape : Qt::Key_Return);
        });
        Dlg.MsgCancelOK(QStringLiteral("New job|Enter job name"));
        if (c.Password)
            Dlg.InputPassword(QStringLiteral("2024-05-06 "));
        else
            Dlg.InputEdit(QStringLiteral("2024-05-06 "));
        if (c.CaretAtEnd) Dlg.CaretAtEnd();
        EXPECT_EQ(Dlg.ShowMr(), c.Expected) << c.Name;
        EXPECT_EQ(Dlg.ResultStr, c.Result) << c.Name;
    }
}

TEST_F(DlgKeys, MemoKeepsEnterForItsLineBreaks)
{
    Dialogs.Then([](QDialog& AWindow) {
        auto* memo = D::Child<QPlainTextEdit>(AWindow, "Memo");
        EXPECT_EQ(D::Focus(), memo);
        EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("old"));
        D::Type(QStringLiteral("one"));
        D::Press(Qt::Key_Return);
        D::Type(QStringLiteral("two"));
        EXPECT_TRUE(AWindow.isVisible());
        D::Press(Qt::Key_Escape);
    });
    EXPECT_EQ(Dlg.MsgCancelOK(QStringLiteral("Notes|")).InputMemo(QStringLiteral("old")).ShowMr(), mrCancel);
    EXPECT_EQ(Dlg.ResultStr, QStringLiteral("one,two"));
}

// --- Lists

TEST_F(DlgKeys, ListOpensOnItsSelectedRowAndEnterAnswersOKWithTheRowChosen)
{
    struct TCase
    {
        const char* Name;
        int Preselected;
        // The row that shows as current and is selected when the dialog opens.
        int Opens;
        std::function<void(QDialog&)> Keys;
        int Chosen;
    } cases[] = {
        {"preselected", 2, 2, [](QDialog&) {}, 2},
        // The highlighted first row is the one Enter chooses.
        {"none given", -1, 0, [](QDialog&) {}, 0},
        {"out of range", 7, 0, [](QDialog&) {}, 0},
        {"clicked row", -1, 0,
         [](QDialog& AWindow) {
             auto* list = D::Child<QListWidget>(AWindow, "ListBox");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list->visualItemRect(list->item(1)).center());
         },
         1},
        {"arrow key", 0, 0, [](QDialog&) { D::Press(Qt::Key_Down); }, 1},
        {"search", -1, 0,
         [](QDialog& AWindow) {
             D::ClickInto(D::Child<QLineEdit>(AWindow, "EditSearch"));
             D::Type(QStringLiteral("THR"));
         },
         2},
        // A search that finds nothing leaves no row looking chosen, and Enter chooses none.
        {"search without match", 1, 1,
         [](QDialog& AWindow) {
             D::ClickInto(D::Child<QLineEdit>(AWindow, "EditSearch"));
             D::Type(QStringLiteral("xyz"));
             auto* list = D::Child<QListWidget>(AWindow, "ListBox");
             EXPECT_EQ(list->currentRow(), -1);
             EXPECT_TRUE(list->selectedItems().isEmpty());
         },
         -1},
    };
    for (const TCase& c : cases) {
        Dialogs.Then([&c](QDialog& AWindow) {
            auto* list = D::Child<QListWidget>(AWindow, "ListBox");
            EXPECT_EQ(D::Focus(), list) << c.Name;
            const QList<QListWidgetItem*> selected = list->selectedItems();
            EXPECT_EQ(selected.isEmpty() ? -1 : list->row(selected.constFirst()), c.Opens) << c.Name;
            EXPECT_EQ(list->currentRow(), c.Opens) << c.Name;
            c.Keys(AWindow);
            D::Press(Qt::Key_Return);
        });
        EXPECT_TRUE(Dlg.MsgCancelOK(QStringLiteral("Select|Pick one"))
                        .InputList(QStringLiteral("one,two,three"), c.Preselected)
                        .ShowSearchBox(QStringLiteral("Search..."))
                        .Show())
            << c.Name;
        EXPECT_EQ(Dlg.ResultItemIndex, c.Chosen) << c.Name;
    }

    // A list without rows answers Enter with OK and no row.
    Dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
    EXPECT_TRUE(Dlg.MsgCancelOK(QStringLiteral("Select|Pick one")).InputList(QString(), -1).Show());
    EXPECT_EQ(Dlg.ResultItemIndex, -1);
}

TEST_F(DlgKeys, TheRowThatShowsAsCurrentIsAlwaysTheSelectedOne)
{
    // After an empty search the list has no current row; tabbing into it makes one current, and
    // that row is then selected too, so Enter chooses what the list shows.
    Dialogs.Then([](QDialog& AWindow) {
        auto* list = D::Child<QListWidget>(AWindow, "ListBox");
        D::ClickInto(D::Child<QLineEdit>(AWindow, "EditSearch"));
        D::Type(QStringLiteral("t"));
        D::Press(Qt::Key_Backspace);
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        D::Press(Qt::Key_Backtab);
        ASSERT_EQ(D::Focus(), list);
        const QList<QListWidgetItem*> selected = list->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? -1 : list->row(selected.constFirst()), list->currentRow());
        D::Press(Qt::Key_Return);
    });
    EXPECT_TRUE(Dlg.MsgCancelOK(QStringLiteral("Select|Pick one"))
                    .InputList(QStringLiteral("one,two,three"), 2)
                    .ShowSearchBox(QStringLiteral("Search..."))
                    .Show());
    EXPECT_EQ(Dlg.ResultItemIndex, 0);
}

// --- Embedded controls

TEST_F(DlgKeys, EnterInAnEmbeddedControlAnswersOKAndOnlyAFocusedButtonIsPressed)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TEmbedded&, QDialog&)> Keys;
        TModalResult Expected;
        int Spin;
        QString Combo;
        int ChoosePressed, ToolPressed;
    } cases[] = {
        // The spin box takes the typed value first.
        {"spin box",
         [](TEmbedded& AForm, QDialog&) {
             D::ClickInto(AForm.Spin);
             D::Press(Qt::Key_A, Qt::ControlModifier);
             D::Type(QStringLiteral("95"));
             D::Press(Qt::Key_Return);
         },
         mrOk, 95, "one", 0, 0},
        {"one-line field",
         [](TEmbedded& AForm, QDialog&) {
             D::ClickInto(AForm.Field);
             D::Press(Qt::Key_Return);
         },
         mrOk, 80, "one", 0, 0},
        {"closed combo box",
         [](TEmbedded& AForm, QDialog&) {
             D::ClickInto(AForm.Spin);
             D::Press(Qt::Key_Tab);
             D::Press(Qt::Key_Tab);
             EXPECT_EQ(D::Focus(), AForm.Combo);
             D::Press(Qt::Key_Down);
             D::Press(Qt::Key_Return);
         },
         mrOk, 80, "two", 0, 0},
        // The open list takes Enter to choose its entry; the dialog stays.
        {"open combo-box list",
         [](TEmbedded& AForm, QDialog& AWindow) {
             AForm.Combo->setFocus(Qt::TabFocusReason);
             AForm.Combo->showPopup();
             D::Press(Qt::Key_Down);
             D::Press(Qt::Key_Down);
             D::Press(Qt::Key_Return);
             EXPECT_TRUE(AWindow.isVisible());
             EXPECT_EQ(AForm.Combo->currentText(), QStringLiteral("three"));
             D::Press(Qt::Key_Escape);
         },
         mrCancel, 80, "three", 0, 0},
        // A focused button is pressed by Enter and Space; the dialog stays.
        {"focused buttons",
         [](TEmbedded& AForm, QDialog& AWindow) {
             AForm.Choose->setFocus(Qt::TabFocusReason);
             D::Press(Qt::Key_Return);
             D::Press(Qt::Key_Space);
             D::Press(Qt::Key_Tab);
             EXPECT_EQ(D::Focus(), AForm.Tool);
             D::Press(Qt::Key_Return);
             EXPECT_TRUE(AWindow.isVisible());
             // Focus back in the field: Enter is OK's again, not the last button's.
             D::ClickInto(AForm.Field);
             D::Press(Qt::Key_Return);
         },
         mrOk, 80, "one", 2, 1},
        {"Escape", [](TEmbedded&, QDialog&) { D::Press(Qt::Key_Escape); }, mrCancel, 80, "one", 0, 0},
    };
    for (const TCase& c : cases) {
        TEmbedded form;
        Dialogs.Then([&](QDialog& AWindow) {
            // Nothing in the embedded control asked for the focus: the default button has it.
            EXPECT_EQ(D::Focus(), D::Child<QPushButton>(AWindow, "ButtonOK")) << c.Name;
            c.Keys(form, AWindow);
        });
        EXPECT_EQ(Dlg.MsgCancelOK(QStringLiteral("Settings|")).Embed(form.Root(), 1, 1, 1, 1).ShowMr(),
                  c.Expected)
            << c.Name;
        EXPECT_EQ(form.Spin->value(), c.Spin) << c.Name;
        EXPECT_EQ(form.Combo->currentText(), c.Combo) << c.Name;
        EXPECT_EQ(form.ChoosePressed, c.ChoosePressed) << c.Name;
        EXPECT_EQ(form.ToolPressed, c.ToolPressed) << c.Name;
    }
}

TEST_F(DlgKeys, EmbeddedControlKeepsTheFocusItsOwnerGaveItUnlessThatIsAButton)
{
    TEmbedded form;
    form.Field->setFocus();
    Dialogs.Then([&form](QDialog&) {
        EXPECT_EQ(D::Focus(), form.Field);
        D::Press(Qt::Key_Return);
    });
    EXPECT_TRUE(Dlg.MsgCancelOK(QStringLiteral("Settings|")).Embed(form.Root()).Show());

    // A button left with the focus last time would take the next Enter: OK has the focus instead.
    form.Choose->setFocus();
    Dialogs.Then([](QDialog& AWindow) {
        EXPECT_EQ(D::Focus(), D::Child<QPushButton>(AWindow, "ButtonOK"));
        D::Press(Qt::Key_Return);
    });
    EXPECT_TRUE(Dlg.MsgCancelOK(QStringLiteral("Settings|")).Embed(form.Root()).Show());
    EXPECT_EQ(form.ChoosePressed, 0);
}

TEST_F(DlgKeys, DialogThatKeepsEnterClosesOnlyByItsButtons)
{
    TEmbedded form;
    form.Root()->setFocusProxy(form.Field);
    Dialogs.Then([&form](QDialog& AWindow) {
        // An editor's dialog does not open with the focus on the button that closes it.
        EXPECT_EQ(D::Focus(), form.Field);
        D::Press(Qt::Key_Return);
        D::ClickInto(form.Spin);
        D::Press(Qt::Key_A, Qt::ControlModifier);
        D::Type(QStringLiteral("42"));
        D::Press(Qt::Key_Return);
        EXPECT_EQ(form.Spin->value(), 42);
        EXPECT_EQ(D::Focus(), form.Spin);
        EXPECT_TRUE(AWindow.isVisible());
        // Its own buttons still work from the keyboard.
        form.Choose->setFocus(Qt::TabFocusReason);
        D::Press(Qt::Key_Return);
        EXPECT_EQ(form.ChoosePressed, 1);
        EXPECT_TRUE(AWindow.isVisible());
        D::Child<QPushButton>(AWindow, "ButtonOK")->setFocus(Qt::TabFocusReason);
        D::Press(Qt::Key_Return);
    });
    EXPECT_EQ(Dlg.Msg(QStringLiteral("Edit|"))
                  .Embed(form.Root(), 1, 1, 1, 1)
                  .ButtonOK(QStringLiteral("Save changes and close"))
                  .ButtonCancel(QStringLiteral("Discard changes and close"))
                  .KeepEnter()
                  .ShowMr(),
              mrOk);
}

} // namespace
