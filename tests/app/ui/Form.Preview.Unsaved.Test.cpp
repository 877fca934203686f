// Changes to the preview's output that were not stored with "Save changes" are asked for before
// they would be lost: a click in a list, "Edit csv data...", another screen of the side menu and
// closing the program, each in the real main window with the page and the property panel used
// as the operator uses them; Yes stores, No drops, Cancel stays. Nothing is asked without a
// change or after an edit set back, and the question answers Enter and Escape in its real window.
#include "DialogDriver.h"
#include "PreviewFixture.h"

#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <functional>

namespace {

using D = DialogDriver;
constexpr TPreviewGrid Indiv = TPreviewGrid::Indiv;
const QString Template = QStringLiteral("[Firstname] [Lastname]");
const QRectF NameRect(190, 20, 390, 50);

} // namespace

class PreviewUnsavedTest : public PreviewScreenTest
{
protected:
    // Editing switched on and the name text selected with a click on the page.
    void SelectName()
    {
        auto* toggle = Find<QPushButton>(QStringLiteral("ButtonEditTemplate"));
        if (!toggle->isChecked()) Click(QStringLiteral("ButtonEditTemplate"));
        QTest::mouseClick(Viewer().viewport(), Qt::LeftButton, Qt::NoModifier, At(NameRect.center()));
        Settle(20);
        ASSERT_TRUE(Item(QStringLiteral("Name"))->IsSelected());
    }
    // Types AText at the end of the name's text in the property panel, as a person does.
    void TypeIntoName(const QString& AText)
    {
        SelectName();
        auto* memo = Find<QPlainTextEdit>(QStringLiteral("MemoText"));
        D::ClickInto(memo);
        D::Press(Qt::Key_End, Qt::ControlModifier);
        D::Type(AText);
        Settle(20);
        // Still being typed: the memo holds it, the layer gets it when the text is committed,
        // at the latest by the move that asks.
        ASSERT_EQ(memo->toPlainText(), Template + AText);
    }
    // Anna's name edited, ALeave tried and the question answered with Cancel: still on Anna
    // with the edit, nothing stored.
    void EditThenCancel(const std::function<void()>& ALeave)
    {
        TypeIntoName(QStringLiteral(" Jr."));
        const int asked = Asked();
        Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrCancel);
        ALeave();
        EXPECT_EQ(Asked(), asked + 1);
        EXPECT_EQ(Script.Pending(), 0);
        EXPECT_EQ(Firstname(), QStringLiteral("Anna"));
        EXPECT_EQ(NameText(), Template + " Jr.");
        EXPECT_EQ(Job().Edits().Count(), 0);
    }
    QString NameText() { return Item(QStringLiteral("Name"))->Text(); }
    QString Firstname() { return Value(QStringLiteral("Firstname")); }
    QString JobFileText() { return QString::fromLatin1(readAll(JobFile(QStringLiteral("Cards")))); }
    // What the question's answers are checked against: the script's transcript, one line per
    // question asked.
    int Asked() { return int(Script.Transcript().filter(PreviewTexts::UnsavedQuestion).size()); }
};

TEST_F(PreviewUnsavedTest, AnEditedTextAsksBeforeAnotherParticipantAndEachAnswerDoesWhatItSays)
{
    EnterPreview();
    const QString annaKey = OutputKey();

    // Cancel: still on Anna, her row selected, the edit on the page.
    EditThenCancel([this] { ClickRow(Indiv, 1); });
    EXPECT_EQ(Lists().IndivList().ItemIndex(), 0);
    EXPECT_EQ(GridSelected(Indiv), 0);

    // No: on to Ben, and the edit is gone when Anna comes back.
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrNo);
    ClickRow(Indiv, 1);
    EXPECT_EQ(Firstname(), QStringLiteral("Ben"));
    EXPECT_EQ(NameText(), Template);
    ClickRow(Indiv, 0);
    EXPECT_EQ(Firstname(), QStringLiteral("Anna"));
    EXPECT_EQ(NameText(), Template);
    EXPECT_EQ(Job().Edits().Count(), 0);
    EXPECT_EQ(Asked(), 2) << "asked again without a change";

    // Yes: stored for Anna, not for Ben; shown again for Anna and kept in the job file.
    TypeIntoName(QStringLiteral(" Jr."));
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrYes);
    ClickRow(Indiv, 1);
    EXPECT_EQ(Firstname(), QStringLiteral("Ben"));
    EXPECT_EQ(NameText(), Template);
    ASSERT_EQ(Job().Edits().Count(), 1);
    EXPECT_TRUE(Job().Edits()[0].startsWith(annaKey));
    EXPECT_TRUE(Job().Edits()[0].contains(QStringLiteral("Jr.")));
    ClickRow(Indiv, 0);
    EXPECT_EQ(NameText(), Template + " Jr.");
    Click(QStringLiteral("ButtonJob"));
    EXPECT_EQ(Main().CurrForm(), TNextForm::Job);
    EXPECT_TRUE(JobFileText().contains(QStringLiteral("\r\nEditCount=1\r\n")));
    EXPECT_TRUE(JobFileText().contains(QStringLiteral("Jr.")));
    EXPECT_EQ(Asked(), 3);
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(PreviewUnsavedTest, LeavingTheScreenAsksAndCancelKeepsTheScreenWithTheEdit)
{
    EnterPreview();
    EditThenCancel([this] { Click(QStringLiteral("ButtonTemplate")); });
    EXPECT_EQ(Main().CurrForm(), TNextForm::Preview);
    EXPECT_TRUE(CaptionPlain().startsWith(PreviewTexts::Caption)) << CaptionPlain().toStdString();

    // Yes: the correction is in the job file once the screen is left.
    const QString annaKey = OutputKey();
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrYes);
    Click(QStringLiteral("ButtonTemplate"));
    EXPECT_EQ(Main().CurrForm(), TNextForm::Template);
    EXPECT_TRUE(JobFileText().contains(annaKey)) << JobFileText().toStdString();
    EXPECT_TRUE(JobFileText().contains(QStringLiteral("Jr.")));
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(PreviewUnsavedTest, EditCsvDataAsksBeforeItsEditorOpens)
{
    EnterPreview();
    // Cancel: no editor comes (the script would fail on its dialog).
    EditThenCancel([this] { Click(QStringLiteral("ButtonCsvEdit")); });

    // No: the edit is gone by the time the editor is open.
    QString shownInEditor;
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrNo);
    Script.Expect(PreviewTexts::CsvEditDialog)
        .Do([&](TnDlgEx&) { shownInEditor = NameText(); })
        .Click(PreviewTexts::CsvDiscard);
    Click(QStringLiteral("ButtonCsvEdit"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(shownInEditor, Template);
    EXPECT_EQ(NameText(), Template);
    EXPECT_EQ(Job().Edits().Count(), 0);
}

TEST_F(PreviewUnsavedTest, NothingIsAskedWithoutAChangeOrAfterAnEditSetBack)
{
    EnterPreview();
    // Selected and the text clicked into, nothing changed.
    SelectName();
    D::ClickInto(Find<QPlainTextEdit>(QStringLiteral("MemoText")));
    ClickRow(Indiv, 1);
    Click(QStringLiteral("ButtonNext"));
    EXPECT_EQ(Firstname(), QStringLiteral("Cleo"));
    ClickRow(Indiv, 0);
    ASSERT_EQ(Firstname(), QStringLiteral("Cleo"));

    // Typed and taken back with the keyboard: the text is what was shown.
    TypeIntoName(QStringLiteral("xy"));
    D::Press(Qt::Key_Backspace);
    D::Press(Qt::Key_Backspace);
    ASSERT_EQ(NameText(), Template);
    ClickRow(Indiv, 1);
    EXPECT_EQ(Lists().IndivList().ItemIndex(), 1);
    Script.Expect(PreviewTexts::CsvEditDialog).Click(PreviewTexts::CsvDiscard);
    Click(QStringLiteral("ButtonCsvEdit"));
    Click(QStringLiteral("ButtonJob"));
    EXPECT_EQ(Main().CurrForm(), TNextForm::Job);
    EXPECT_EQ(Asked(), 0) << Script.Transcript().join('\n').toStdString();
}

TEST_F(PreviewUnsavedTest, AValueStillBeingTypedCounts)
{
    EnterPreview();
    SelectName();
    auto* x = Find<QDoubleSpinBox>(QStringLiteral("SpinEditPositionX"));
    D::ClickInto(x);
    D::Press(Qt::Key_A, Qt::ControlModifier);
    D::Type(QStringLiteral("1.4"));
    ASSERT_EQ(D::Focus(), x) << "no Enter, the field keeps the focus";
    Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrCancel);
    ClickRow(Indiv, 1);
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(Firstname(), QStringLiteral("Anna"));
    EXPECT_DOUBLE_EQ(x->value(), 1.4) << "the typed value stays";
}

TEST_F(PreviewUnsavedTest, InTheRealQuestionEnterAnswersYesAndEscapeCancel)
{
    EnterPreview();
    const QString annaKey = OutputKey();
    TypeIntoName(QStringLiteral(" Jr."));
    {
        DialogDriver dialogs;
        dialogs.Then([this](QDialog& AWindow) {
            Screenshot(QStringLiteral("question"), &AWindow);
            QStringList buttons;
            for (QPushButton* button : AWindow.findChildren<QPushButton*>())
                buttons << button->text();
            EXPECT_EQ(buttons, (QStringList{"Yes", "No", "Cancel"}));
            D::Press(Qt::Key_Escape);
        });
        dialogs.Then([](QDialog&) { D::Press(Qt::Key_Escape); });
        ClickRow(Indiv, 1);
        EXPECT_EQ(GridSelected(Indiv), 0);
        // A key in a list moves as a click does (the list clicked on the current row first).
        Host().activateWindow();
        ClickRow(Indiv, 0);
        ASSERT_EQ(D::Focus(), Grid(Indiv));
        D::Press(Qt::Key_Down);
        Settle(20);
        EXPECT_EQ(dialogs.Transcript(), QStringList(2, PreviewTexts::UnsavedQuestion + " -> 2"));
    }
    EXPECT_EQ(Firstname(), QStringLiteral("Anna"));
    EXPECT_EQ(GridSelected(Indiv), 0);
    EXPECT_EQ(Grid(Indiv)->currentIndex().row(), 0);
    EXPECT_EQ(NameText(), Template + " Jr.");
    {
        DialogDriver dialogs;
        dialogs.Then([](QDialog&) { D::Press(Qt::Key_Return); });
        Click(QStringLiteral("ButtonNext"));
        EXPECT_EQ(dialogs.Transcript(), QStringList{PreviewTexts::UnsavedQuestion + " -> 6"});
    }
    EXPECT_EQ(Firstname(), QStringLiteral("Ben"));
    ASSERT_EQ(Job().Edits().Count(), 1);
    EXPECT_TRUE(Job().Edits()[0].startsWith(annaKey));
}

TEST_F(PreviewUnsavedTest, ClosingTheProgramAsksAndCancelKeepsItOpenAndYesIsWrittenWithTheJob)
{
    EnterPreview();
    const QString annaKey = OutputKey();
    EditThenCancel([this] { Host().close(); });
    EXPECT_TRUE(Host().isVisible());
    EXPECT_EQ(Main().CurrForm(), TNextForm::Preview);
    EXPECT_FALSE(JobFileText().contains(annaKey));

    // Yes stores the correction before the job file is written: a write that fails is asked
    // about as for any change of the job, and No keeps the program open with the correction.
    {
        const TFileSizeLimit limit(8);
        Script.Expect(PreviewTexts::UnsavedQuestion).Click(mrYes);
        Script
            .Expect(QStringLiteral("Confirmation|The job file could not be saved.<BR><BR>Close anyway and "
                                   "lose the changes?"))
            .Click(mrNo);
        Host().close();
    }
    EXPECT_TRUE(Host().isVisible());
    ASSERT_EQ(Job().Edits().Count(), 1);
    EXPECT_TRUE(Job().Edits()[0].startsWith(annaKey));
    EXPECT_EQ(NameText(), Template + " Jr.");

    Host().close();
    EXPECT_FALSE(Host().isVisible());
    EXPECT_TRUE(JobFileText().contains(annaKey)) << JobFileText().toStdString();
    EXPECT_TRUE(JobFileText().contains(QStringLiteral("Jr.")));
    EXPECT_EQ(Script.Pending(), 0);
}
