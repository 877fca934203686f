// Every dialog of the program with an input, a list or an embedded control (and the questions
// that guard work), opened by the program's own code in its real window: its title, its buttons
// in order, its input and where the focus starts; then what Enter in the input, Enter on each
// button that has the focus, and Escape answer.
#include "PreviewFixture.h"

#include "../../layout/LayoutTestPrint.h"
#include "DialogFixture.h"
#include "Form.CsvEdit.h"
#include "Rules.Preview.h"
#include "Rules.Template.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

namespace {

using D = DialogDriver;

// The dialog's own buttons, left to right.
QList<QPushButton*> Buttons(QDialog& AWindow)
{
    // Stays empty when the window has no child named LayoutBottom. Captions then gives an empty
    // list, and Leave falls back to closing the window.
    QList<QPushButton*> buttons;
    // findChild searches all descendants, so the bar may sit anywhere in the window. Only the
    // bar's direct push-button children are counted; buttons nested deeper are not.
    if (auto* bar = AWindow.findChild<QWidget*>(QStringLiteral("LayoutBottom")))
        buttons = bar->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Ordered by each button's x position within the bar, not by creation order, so a button at x
    // 10 comes before one at x 120. They all share the bar as parent, so their x values compare
    // directly.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* A, QPushButton* B) { return A->x() < B->x(); });
    return buttons;
}

// Button texts in the same left-to-right order. They are compared as a whole against
// TRow::Buttons, so an extra, missing or swapped button fails the check.
QStringList Captions(QDialog& AWindow)
{
    QStringList captions;
    for (QPushButton* button : Buttons(AWindow))
        captions << button->text();
    return captions;
}

// Reads the button's dynamic property modalResult. A button without it gives an invalid QVariant,
// whose toInt() is 0.
TModalResult ResultOf(QPushButton* AButton)
{
    return AButton->property("modalResult").toInt();
}

// What the dialog asks for: an embedded control first (its own fields are not the dialog's),
// then the dialog's own input.
QString InputKind(QDialog& AWindow)
{
    if (AWindow.findChild<QWidget*>(QStringLiteral("LayoutDocEdit"))) return QStringLiteral("designer");
    // The CSV editor's table view, named Grid, marks an embedded table; the CSV edit row expects
    // this kind.
    if (AWindow.findChild<QTableView*>(QStringLiteral("Grid"))) return QStringLiteral("table");
    // Either a settings form or the designer's document properties counts as a form, so the
    // application settings and document settings rows both expect it.
    if (AWindow.findChild<QWidget*>(QStringLiteral("LayoutForm")) ||
        AWindow.findChild<QWidget*>(QStringLiteral("LayoutDocProp")))
        return QStringLiteral("form");
    // The echo mode tells the password prompt apart from the user-name and job-name prompts, which
    // use the same Edit name.
    if (auto* edit = AWindow.findChild<QLineEdit*>(QStringLiteral("Edit")))
        return edit->echoMode() == QLineEdit::Password ? QStringLiteral("password") : QStringLiteral("edit");
    // A read-only memo, as in the connection log, is told apart from an editable one.
    if (auto* memo = AWindow.findChild<QPlainTextEdit*>(QStringLiteral("Memo")))
        return memo->isReadOnly() ? QStringLiteral("read-only memo") : QStringLiteral("memo");
    if (auto* list = AWindow.findChild<QListWidget*>(QStringLiteral("ListBox"))) {
        // Decided by the first item alone: an item carrying a check state makes it a check list.
        // An empty list is a plain list, since item(0) is not read when count() is 0.
        QString kind = list->count() > 0 && list->item(0)->data(Qt::CheckStateRole).isValid()
                           ? QStringLiteral("check list")
                           : QStringLiteral("list");
        // A search field adds a suffix, giving for example "check list with search" for the album
        // selection.
        if (AWindow.findChild<QLineEdit*>(QStringLiteral("EditSearch")))
            kind += QStringLiteral(" with search");
        return kind;
    }
    // Reached only when none of the inputs above exists; the ColorText line edit marks the colour
    // dialog.
    if (AWindow.findChild<QLineEdit*>(QStringLiteral("ColorText"))) return QStringLiteral("colour");
    // Questions and messages without an input, as the confirmation and problem rows expect.
    return QStringLiteral("none");
}

// Leaves a dialog that is still open the way that changes nothing: its cancel, no or close button,
// else the window's frame.
void Leave(QDialog& AWindow)
{
    // A dialog that the step already answered needs nothing more.
    if (!AWindow.isVisible()) return;
    for (QPushButton* button : Buttons(AWindow)) {
        const TModalResult result = ResultOf(button);
        // Only the first matching button in left-to-right order is clicked. The break stops
        // further clicks on a dialog that may already be gone.
        if (result == mrCancel || result == mrNo || result == mrClose) {
            button->click();
            break;
        }
    }
    // With no such button, or when the click left the window up, close() is called on the window
    // itself.
    if (AWindow.isVisible()) AWindow.close();
}

void Enter(QDialog&)
{
    // Presses Return wherever the focus is, taking the dialog's default answer. The rows queue it
    // to pass through dialogs that come before the one checked, such as the designer's first page
    // settings.
    D::Press(Qt::Key_Return);
}

} // namespace

// Drives each dialog through the real main window of the preview fixture. The rows run in one
// test, so program state made by one row (a primed designer, created jobs) carries into the next.
class DialogTableTest : public PreviewScreenTest
{
protected:
    using TStep = DialogDriver::TStep;

    // One dialog's expected look and answers. The test fills it by brace lists in field order:
    // Raw, Open, Title, Buttons, Input, Focus, EnterIn, EnterAnswer, EscapeAnswer.
    struct TRow
    {
        // The raw text the dialog starts with ("Title|Message").
        QString Raw;
        // Brings the program to the dialog and shows it with AStep run in it; queues what is done
        // in the dialogs that come before it.
        std::function<void(DialogDriver& ADialogs, const TStep& AStep)> Open;
        // The expected window title. The settings and template rows show it may be the application
        // display name instead of the title part of Raw.
        QString Title;
        // Expected captions left to right; their count also fixes how many Enter-on-button
        // openings Check makes.
        QStringList Buttons;
        // One of the strings InputKind returns.
        QString Input;
        // Where the focus is when the dialog opens, and where Enter is tried (none: only where
        // the focus starts).
        QString Focus;
        // Object name of the child clicked before Return, for example SpinBoxQuality, so Enter is
        // tried inside that field.
        QString EnterIn;
        // mrNone: the dialog stays open.
        TModalResult EnterAnswer;
        // Same rule as EnterAnswer: mrNone means Escape must leave the dialog open.
        TModalResult EscapeAnswer;
    };

    // The job "Cards" of the preview with the card template and its participants, whose service
    // job is the school with double index photos; the preview entered.
    void SetUpProgram()
    {
        // The school job's id becomes GpJobID in the opened job's data, linking the job to that
        // service job.
        const qint64 school = DialogFixture::AddDoublesSchool(Server);
        Card = AddCard();
        // Participants are written as the job's table before the job is saved and opened.
        Made->SetRows(Rows());
        // OpenJob saves the job with these data lines and opens it through the job list.
        OpenJob({QStringLiteral("GpJobID=%1").arg(school), QStringLiteral("GpJobName=School 2024"),
                 QStringLiteral("GpJobInternalName=school-2024")});
    }

    // The import screen made anew, logged in or out, so that its panel shows that state.
    void ReEnterImport(bool ALoggedIn)
    {
        // Leaving for the job list first means the import screen is built again on the next click,
        // reading the token set in between.
        Click(QStringLiteral("ButtonJob"));
        // Logged in takes a new token issued by the test server; logged out passes an empty
        // QString as the token.
        gGPApi->SetToken(ALoggedIn ? Server.IssueToken() : QString());
        Click(QStringLiteral("ButtonImportApi"));
    }

    // The designer's first opening starts with the page settings of its new page: taken as they
    // come.
    void PrimeDesigner(DialogDriver& ADialogs)
    {
        // Fixture state lives for the whole test, so the page-settings Enter is queued only before
        // the first designer opening; later rows skip it.
        if (!FDesignerMade) ADialogs.Then(Enter);
        FDesignerMade = true;
    }
    // Closes the designer's window, discarding what changed there.
    static void CloseDesigner(QDialog& AWindow)
    {
        // The outer loop ends as soon as the window is hidden, and after at most two passes. Each
        // pass clicks every button whose result is mrClose.
        for (int tries = 0; tries < 2 && AWindow.isVisible(); ++tries)
            for (QPushButton* button : Buttons(AWindow))
                if (ResultOf(button) == mrClose) button->click();
    }
    // Finds any button, tool button or push button, by object name anywhere in the window.
    // ASSERT_NE fails the test but returns from Press alone, so the caller goes on.
    static void Press(QDialog& AWindow, const char* AToolButton)
    {
        auto* button = AWindow.findChild<QAbstractButton*>(QLatin1String(AToolButton));
        ASSERT_NE(button, nullptr) << AToolButton;
        button->click();
    }

    // Opens the row's dialog once, runs AStep in it and returns its answer.
    TModalResult Once(const TRow& ARow, const TStep& AStep)
    {
        // A new driver for each opening, so steps queued for one pass never serve another.
        DialogDriver dialogs;
        // The dialogs that follow an answer are left unchanged.
        dialogs.Otherwise(Leave);
        // Open queues the steps of the preceding dialogs and then AStep, and finally clicks what
        // brings them up.
        ARow.Open(dialogs, AStep);
        // Every queued step must have met its dialog; on failure the driver's transcript shows
        // which dialogs came instead.
        EXPECT_EQ(dialogs.Pending(), 0) << ARow.Raw.toStdString() << "\n"
                                        << dialogs.Transcript().join('\n').toStdString();
        // The answer recorded for the dialog whose raw text is the row's Raw.
        return dialogs.ResultOf(ARow.Raw);
    }

    // Opens the row's dialog 2 + Buttons.size() times: once for its look and Enter, once per
    // button, once for Escape. A Cancel/OK row thus opens four times.
    void Check(const TRow& ARow)
    {
        const std::string name = ARow.Raw.toStdString();
        // As it opens, and Enter in its input.
        const TModalResult entered = Once(ARow, [&](QDialog& AWindow) {
            EXPECT_EQ(AWindow.windowTitle(), ARow.Title) << name;
            EXPECT_EQ(Captions(AWindow), ARow.Buttons) << name;
            EXPECT_EQ(InputKind(AWindow), ARow.Input) << name;
            // A null focus compares as an empty name.
            EXPECT_EQ(D::Focus() ? D::Focus()->objectName() : QString(), ARow.Focus) << name;
            // Clicking into that child moves the focus there first, so Return is tried inside it.
            if (!ARow.EnterIn.isEmpty()) D::ClickInto(D::Child<QWidget>(AWindow, ARow.EnterIn.toLatin1()));
            D::Press(Qt::Key_Return);
            // A dialog that must stay open is then left with Leave, so this pass ends and the next
            // opening starts from the same program state.
            if (ARow.EnterAnswer == mrNone) {
                EXPECT_TRUE(AWindow.isVisible()) << name << ": Enter closed it";
                Leave(AWindow);
            }
        });
        // Only an answering Enter has a result to compare; the open case was checked inside the
        // step.
        if (ARow.EnterAnswer != mrNone) {
            EXPECT_EQ(entered, ARow.EnterAnswer) << name << ": Enter";
        }
        // Enter on each button that has the focus: that button's answer.
        for (int i = 0; i < ARow.Buttons.size(); ++i) {
            // Taken from the button's own modalResult property. The row lists only captions, and
            // the check follows whatever result the button carries.
            TModalResult expected = mrNone;
            const TModalResult answered = Once(ARow, [&](QDialog& AWindow) {
                const QList<QPushButton*> buttons = Buttons(AWindow);
                // ASSERT inside the lambda returns only from the step, so buttons[i] is never read
                // past the list's end.
                ASSERT_EQ(buttons.size(), ARow.Buttons.size()) << name;
                QPushButton* button = buttons[i];
                expected = ResultOf(button);
                // Focus is given as Tab would give it, then checked, so Return reaches this
                // button.
                button->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(D::Focus(), button) << name;
                D::Press(Qt::Key_Return);
                // A list's selection buttons keep the dialog open.
                if (expected == mrNone) {
                    EXPECT_TRUE(AWindow.isVisible()) << name << ": " << button->text().toStdString();
                    Leave(AWindow);
                }
            });
            // expected stays mrNone when the step returned early or the button keeps the dialog
            // open; then there is no answer to compare.
            if (expected != mrNone) {
                EXPECT_EQ(answered, expected) << name << ": Enter on " << ARow.Buttons[i].toStdString();
            }
        }
        // Escape where the focus starts.
        const TModalResult escaped = Once(ARow, [&](QDialog& AWindow) {
            // No click first, so Escape goes to the widget where the focus starts.
            D::Press(Qt::Key_Escape);
            if (ARow.EscapeAnswer == mrNone) {
                EXPECT_TRUE(AWindow.isVisible()) << name << ": Escape closed it";
                Leave(AWindow);
            }
        });
        // An Escape that must keep the dialog open was already checked inside the step.
        if (ARow.EscapeAnswer != mrNone) {
            EXPECT_EQ(escaped, ARow.EscapeAnswer) << name << ": Escape";
        }
    }

private:
    // Set by PrimeDesigner on the first designer opening and never reset during the test.
    bool FDesignerMade = false;
};

// Runs every row in one pass. The order matters because rows share the program, which is why the
// job list's rows come last.
TEST_F(DialogTableTest, EachDialogAnswersEnterAndEscapeAsItShould)
{
    SetUpProgram();
    // A CSV editor kept outside any window for the field-rename row; its header line gives column
    // 1 the name Lastname.
    TFormCsvEdit csv;
    {
        TStringList lines;
        lines.AddStrings({QStringLiteral("Firstname,Lastname"), QStringLiteral("Anna,Smith")});
        csv.LoadCSVFromStringList(lines);
    }
    // Counts names typed into the New job dialog, so each opening of the confirmation row uses a
    // new one: Table 1, Table 2 and so on, four in all.
    int jobs = 0;
    const QStringList cancelOK{QStringLiteral("Cancel"), QStringLiteral("OK")};
    const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Cancel")};
    const QStringList saveDiscard{QStringLiteral("Save changes and close"),
                                  QStringLiteral("Discard changes and close")};
    const TRow rows[] = {
        {QStringLiteral("Application settings"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             // AStep is queued before the click that brings the dialog up, so it is in place when
             // the dialog opens.
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonOptions"));
         },
         QGuiApplication::applicationDisplayName(), cancelOK, QStringLiteral("form"),
         QStringLiteral("ButtonOK"), QStringLiteral("SpinBoxQuality"), mrOk, mrCancel},
        {TemplateTexts::EditDialog,
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             Click(QStringLiteral("ButtonTemplate"));
             auto* grid = Find<QTableWidget>(QStringLiteral("GridTemplates"));
             // Clicks the centre of the first cell so a template is selected before Edit.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                               grid->visualItemRect(grid->item(0, 0)).center());
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonEdit"));
         },
         QGuiApplication::applicationDisplayName(), saveDiscard, QStringLiteral("designer"),
         QStringLiteral("ControlViewer"), QStringLiteral("TreeViewDoc"), mrNone, mrIgnore},
        {PreviewTexts::CsvEditDialog,
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             // The preview screen holds the CSV edit button.
             Click(QStringLiteral("ButtonPreview"));
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonCsvEdit"));
         },
         QStringLiteral("Edit csv data"), saveDiscard, QStringLiteral("table"), QStringLiteral("Grid"),
         QStringLiteral("Grid"), mrNone, mrNone},
        {QStringLiteral("Change field name|Edit field name"),
         [&csv](DialogDriver& ADialogs, const TStep& AStep) {
             // Column 1 is made current before the rename, so the dialog edits that column's name.
             csv.Grid()->setCurrentIndex(csv.Model()->index(0, 1));
             ADialogs.Then(AStep);
             // Triggered through the editor's action directly, not through a button.
             csv.LayoutForm()->findChild<QAction*>(QStringLiteral("ActionColRename"))->trigger();
         },
         QStringLiteral("Change field name"), cancelOK, QStringLiteral("edit"), QStringLiteral("Edit"),
         QStringLiteral("Edit"), mrOk, mrCancel},
        {QStringLiteral("Pramolith|"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             PrimeDesigner(ADialogs);
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonDesigner"));
         },
         QStringLiteral("Pramolith"),
         {QStringLiteral("Close")},
         QStringLiteral("designer"),
         QStringLiteral("ControlViewer"),
         QStringLiteral("ControlViewer"),
         mrNone,
         mrNone},
        {QStringLiteral("Document settings|"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             PrimeDesigner(ADialogs);
             // The designer step's document-properties click brings up the document settings
             // dialog, which takes the next queued step, AStep. The designer is then closed.
             ADialogs.Then([](QDialog& AWindow) {
                 Press(AWindow, "ButtonDocProperties");
                 CloseDesigner(AWindow);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonDesigner"));
         },
         QStringLiteral("Document settings"), cancelOK, QStringLiteral("form"),
         QStringLiteral("ComboBoxUnits"), QStringLiteral("NumberBoxWidth"), mrOk, mrCancel},
        {QStringLiteral("Change color|"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             PrimeDesigner(ADialogs);
             ADialogs.Then([](QDialog& AWindow) {
                 Press(AWindow, "ButtonDocProperties");
                 CloseDesigner(AWindow);
             });
             // Inside the document settings, the fill-colour button opens the colour dialog, which
             // takes AStep. Leave then cancels the document settings.
             ADialogs.Then([](QDialog& AWindow) {
                 Press(AWindow, "ColorButtonFillColor");
                 Leave(AWindow);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonDesigner"));
         },
         QStringLiteral("Change color"), cancelOK, QStringLiteral("colour"), QStringLiteral("ColorText"),
         QStringLiteral("ColorText"), mrOk, mrCancel},
        {QStringLiteral("Insert field|Select field from list"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             PrimeDesigner(ADialogs);
             ADialogs.Then([](QDialog& AWindow) {
                 // Adding a text layer and then pressing its placeholder button brings up the
                 // field list this row checks.
                 Press(AWindow, "ButtonLayerAddText");
                 Press(AWindow, "ButtonTextInsertPlaceholder");
                 CloseDesigner(AWindow);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonDesigner"));
         },
         QStringLiteral("Insert field"), cancelOK, QStringLiteral("list"), QStringLiteral("ListBox"),
         QStringLiteral("ListBox"), mrOk, mrCancel},
        {QStringLiteral("Confirmation|Changes are not saved."),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             PrimeDesigner(ADialogs);
             ADialogs.Then([](QDialog& AWindow) {
                 // A new rectangle leaves unsaved changes, so closing the designer brings up the
                 // question that AStep runs in.
                 Press(AWindow, "ButtonLayerAddRectangle");
                 CloseDesigner(AWindow);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonDesigner"));
         },
         QStringLiteral("Confirmation"),
         {QStringLiteral("Don't close"), QStringLiteral("Discard changes")},
         QStringLiteral("none"),
         QStringLiteral("ButtonYes"),
         QString(),
         mrYes,
         mrYes},
        {QStringLiteral("Login|Enter User Name"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             // Logged out, ButtonLoginNew starts with the user-name prompt.
             ReEnterImport(false);
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonLoginNew"));
         },
         QStringLiteral("Login"), cancelOK, QStringLiteral("edit"), QStringLiteral("Edit"),
         QStringLiteral("Edit"), mrOk, mrCancel},
        {QStringLiteral("Login|Enter Password"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             ReEnterImport(false);
             // Enter passes the user-name prompt unchanged, so the password prompt that follows
             // takes AStep.
             ADialogs.Then(Enter);
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonLoginNew"));
         },
         QStringLiteral("Login"), cancelOK, QStringLiteral("password"), QStringLiteral("Edit"),
         QStringLiteral("Edit"), mrOk, mrCancel},
        {QStringLiteral("GotPhoto|Select Job"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             // Logged in, ButtonJobSelect lists the service's jobs.
             ReEnterImport(true);
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonJobSelect"));
         },
         QStringLiteral("GotPhoto"), cancelOK, QStringLiteral("list with search"), QStringLiteral("ListBox"),
         QStringLiteral("ListBox"), mrOk, mrCancel},
        {QStringLiteral("Connection log|"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             ReEnterImport(true);
             ADialogs.Then(AStep);
             auto* label = Find<QLabel>(QStringLiteral("Label5"));
             // A mouse click near the label's top-left corner opens the log.
             QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
         },
         QStringLiteral("Connection log"),
         {QStringLiteral("OK")},
         QStringLiteral("read-only memo"),
         QStringLiteral("Memo"),
         QStringLiteral("Memo"),
         mrOk,
         mrNone},
        {ImportTexts::AlbumQuestion,
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             ReEnterImport(true);
             // The start and the overwrite question.
             ADialogs.Then(Enter).Then(Enter).Then(AStep);
             Click(QStringLiteral("ButtonStart"));
         },
         QStringLiteral("Album selection"),
         {QStringLiteral("All"), QStringLiteral("None"), QStringLiteral("Invert"),
          QStringLiteral("Start import"), QStringLiteral("Cancel")},
         QStringLiteral("check list with search"),
         QStringLiteral("ListBox"),
         QStringLiteral("ListBox"),
         mrOk,
         mrCancel},
        {ImportTexts::DoublesQuestion,
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             ReEnterImport(true);
             // The start and the overwrite question, every album.
             ADialogs.Then(Enter).Then(Enter).Then(Enter).Then(AStep);
             Click(QStringLiteral("ButtonStart"));
         },
         QStringLiteral("Some individuals have double index photos"), okCancel, QStringLiteral("list"),
         QStringLiteral("ListBox"), QStringLiteral("ListBox"), mrOk, mrCancel},
        // The job list's dialogs last: a job they make becomes the loaded one.
        {QStringLiteral("New job|"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             Click(QStringLiteral("ButtonJob"));
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonJobNew"));
         },
         QStringLiteral("New job"), cancelOK, QStringLiteral("edit"), QStringLiteral("Edit"),
         QStringLiteral("Edit"), mrOk, mrCancel},
        {QStringLiteral("Confirmation|The new job will be created"),
         [this, &jobs](DialogDriver& ADialogs, const TStep& AStep) {
             Click(QStringLiteral("ButtonJob"));
             // Types a fresh name and confirms the New job dialog, so the confirmation follows. A
             // name already taken brings the Problem message instead, as the next row shows with
             // Cards.
             ADialogs.Then([&jobs](QDialog&) {
                 D::Type(QStringLiteral("Table ") + QString::number(++jobs));
                 D::Press(Qt::Key_Return);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonJobNew"));
         },
         QStringLiteral("Confirmation"),
         {QStringLiteral("Yes"), QStringLiteral("No")},
         QStringLiteral("none"),
         QStringLiteral("ButtonYes"),
         QString(),
         mrYes,
         mrNo},
        {QStringLiteral("Problem|A job named"),
         [this](DialogDriver& ADialogs, const TStep& AStep) {
             Click(QStringLiteral("ButtonJob"));
             ADialogs.Then([](QDialog& AWindow) {
                 // Cards is the loaded job's own folder name, so the name is taken and the Problem
                 // message follows.
                 DialogFixture::Retype(D::Child<QLineEdit>(AWindow, "Edit"), QStringLiteral("Cards"));
                 D::Press(Qt::Key_Return);
             });
             ADialogs.Then(AStep);
             Click(QStringLiteral("ButtonJobNew"));
         },
         QStringLiteral("Problem"),
         {QStringLiteral("OK")},
         QStringLiteral("none"),
         QStringLiteral("ButtonOK"),
         QString(),
         mrOk,
         mrNone},
    };
    // Check opens each row's dialog several times, in table order.
    for (const TRow& row : rows)
        Check(row);
}
