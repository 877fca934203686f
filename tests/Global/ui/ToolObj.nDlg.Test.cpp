// The dialog helper shown through the real modal window presenter (driven by timers and key
// events once the window is up) and through the scripted presenter.
#include "ScriptedPresenter.h"
#include "Sys.Errors.h"
#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the real window presenter: an action runs on the modal window once it is up. A window
// still open after the watchdog's time fails the test and is closed, so a faulty dialog cannot
// hang the run.
class DlgWindowTest : public ::testing::Test
{
protected:
    // SetDlgPresenter(nullptr) must hand back the same presenter that DlgPresenter() reports. When
    // they differ, the assertion stops this test before any window opens, and its message reads
    // the mismatch as a presenter left installed by an earlier test.
    void SetUp() override
    {
        ASSERT_EQ(&DlgPresenter(), SetDlgPresenter(nullptr)) << "a presenter was left installed";
    }

    // WhenShown must be called before Show, because both timers only fire once an event loop runs.
    // That first happens inside the modal window's own loop. Both timers are tied to FContext, so
    // Qt drops any that are still pending when the fixture is destroyed.
    void WhenShown(std::function<void(QDialog& AWindow)> AAction)
    {
        // A zero timeout runs on the first pass of the event loop, which is the dialog's modal
        // loop started by Show. By then the window is up and is the active modal widget.
        QTimer::singleShot(0, &FContext, [AAction] {
            // qobject_cast yields null both when no modal widget exists and when the modal widget
            // is not a QDialog. Either case is reported as a failure rather than dereferenced.
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window) {
                ADD_FAILURE() << "no modal dialog is up";
                return;
            }
            // The action runs synchronously inside the modal loop. It usually ends the dialog
            // itself with a key or a click, and Show returns once the action's events have been
            // handled.
            AAction(*window);
        });
        // The watchdog fires only if a dialog is still modal ten seconds later. If the test ended
        // earlier, FContext is already gone and the timer never fires.
        QTimer::singleShot(10000, &FContext, [] {
            if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "dialog \"" << window->windowTitle().toStdString() << "\" did not close";
                // done(mrNone) ends the window's exec, so the blocked Show returns and the test
                // goes on with a recorded failure instead of waiting forever.
                window->done(mrNone);
            }
        });
    }

    // A key pressed where the keyboard focus of the window is.
    static void Key(QDialog& AWindow, int AKey, const QString& AText = QString())
    {
        // The key goes to the widget holding the window's focus, or to the window itself when
        // nothing has focus. A key the focus widget ignores propagates to its parents, which is
        // how Return reaches the dialog's default-button handling.
        QWidget* target = AWindow.focusWidget() ? AWindow.focusWidget() : &AWindow;
        // No modifiers are sent, and the text is empty unless given. This helper therefore suits
        // Return, Enter, Escape and other keys that need no text.
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
        // Pressing is followed by releasing, because a push button that has been pressed down only
        // clicks on the release.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
        QApplication::sendEvent(target, &release);
    }

    // Type sends one press per character, with key code 0 and the character as the event's text. A
    // line edit inserts that text. The events go straight to AWidget, not to the focus widget, and
    // no releases follow.
    static void Type(QWidget* AWidget, const QString& AText)
    {
        for (const QChar c : AText) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(AWidget, &press);
        }
    }

    // findChild searches the whole widget tree by object name. A missing child records a failure
    // that names it, and the null pointer is still returned to the caller.
    template <typename T> static T* Child(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QLatin1String(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    // FContext only gives WhenShown's timers a lifetime bound to the fixture.
    QObject FContext;
};

// --- Message texts

TEST_F(DlgWindowTest, TitleOnlyTextGivesTitleAndNoMessageLabel)
{
    // A fresh helper is used for this test, so no settings from other tests apply.
    TnDlg dlg;
    WhenShown([](QDialog& AWindow) {
        EXPECT_EQ(AWindow.windowTitle(), QStringLiteral("Select"));
        auto* label = Child<QLabel>(AWindow, "LabelText");
        EXPECT_FALSE(label->isVisible());
        // A bare message opens at 480 by 200, the same least size the message-size tests start
        // from.
        EXPECT_EQ(AWindow.size(), QSize(480, 200));
        Key(AWindow, Qt::Key_Return);
    });
    // Nothing follows the bar, so the window gets the title "Select" and the message label stays
    // hidden.
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Select|")).Show());
    EXPECT_EQ(dlg.MessageText(), QString());
}

// Only the first bar separates the title from the message. Only the exact upper-case "<BR>"
// becomes a line break. With no bar at all, the title falls back to the default title, or to the
// application's display name when that is empty.
TEST_F(DlgWindowTest, MessageTextsSplitAtTheFirstBarAndBreakAtExactBR)
{
    struct TCase
    {
        // Text is the optional second argument. When it is given, Title is the whole title, so a
        // bar inside Text is kept as written (see the fifth case).
        QString Title, Text;
        QString DefaultTitle;
        QString WindowTitle, Message;
    } cases[] = {
        {"A|b|c", "", "", "A", "b|c"},
        {"Save|One<BR>two<br>three", "", "", "Save", "One\ntwo<br>three"},
        {"No title here", "", "", QGuiApplication::applicationDisplayName(), "No title here"},
        {"No title here", "", "Vemitra", "Vemitra", "No title here"},
        {"Title", "Body|with bar", "", "Title", "Body|with bar"},
        // A user's text is never read as mark-up or placeholders.
        {"Open|<b>%1</b> C:\\50%", "", "", "Open", "<b>%1</b> C:\\50%"},
    };
    // Each case builds a new helper, so one case's default title cannot leak into the next.
    for (const TCase& c : cases) {
        TnDlg dlg;
        // An empty default title is set on purpose in most cases; it is what makes the window
        // title fall back to the application's display name.
        dlg.SetDefaultTitleText(c.DefaultTitle);
        WhenShown([&c](QDialog& AWindow) {
            EXPECT_EQ(AWindow.windowTitle(), c.WindowTitle) << c.Title.toStdString();
            auto* label = Child<QLabel>(AWindow, "LabelText");
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), c.Message);
            // A plain-text label shows "<b>%1</b>" literally instead of rendering it or
            // substituting into it.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            Key(AWindow, Qt::Key_Return);
        });
        EXPECT_TRUE(dlg.MsgOK(c.Title, c.Text).Show());
        // RawText joins both arguments with a bar only when Text is non-empty. For example,
        // "Title" and "Body|with bar" give "Title|Body|with bar".
        EXPECT_EQ(dlg.RawText(), c.Text.isEmpty() ? c.Title : c.Title + "|" + c.Text);
    }
}

// --- Buttons

TEST_F(DlgWindowTest, CancelOKOrderDefaultAndCancelKeys)
{
    // One helper is reused for all three keys, so every Msg call must rebuild the buttons from
    // scratch.
    TnDlg dlg;
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        WhenShown([key](QDialog& AWindow) {
            auto* cancel = Child<QPushButton>(AWindow, "ButtonCancel");
            auto* ok = Child<QPushButton>(AWindow, "ButtonOK");
            // Cancel ends left of OK, matching the order of the MsgCancelOK name.
            EXPECT_LT(cancel->geometry().right(), ok->geometry().left());
            // Both at the right end of the bar, 120 wide.
            EXPECT_EQ(ok->geometry().right() + 1 + 8, AWindow.width());
            EXPECT_EQ(ok->width(), 120);
            EXPECT_EQ(cancel->width(), 120);
            EXPECT_TRUE(ok->isDefault());
            // OK is both the default button and the focus widget. Return and Enter therefore click
            // it whether they reach it directly or through the dialog.
            EXPECT_EQ(AWindow.focusWidget(), ok);
            Key(AWindow, key);
        });
        const TModalResult result = dlg.MsgCancelOK(QStringLiteral("Question|Go on?")).ShowMr();
        // Return and keypad Enter both give mrOk; only Escape gives mrCancel.
        EXPECT_EQ(result, key == Qt::Key_Escape ? mrCancel : mrOk);
        EXPECT_EQ(dlg.ModalResult(), result);
    }
}

// TMsg fits every two-string Msg variant, so each table row can name the call that builds its
// button set.
TEST_F(DlgWindowTest, ButtonSetsInFixedOrderWithDefaultCaptionsAndTints)
{
    using TMsg = TnDlgEx& (TnDlgEx::*)(const QString&, const QString&);
    struct TCase
    {
        // This points to the TnDlgEx member called on dlg before the dialog is shown.
        TMsg Msg;
        QStringList Captions;
        QList<quint32> Tints;
    } cases[] = {
        {&TnDlgEx::MsgOK, {"OK"}, {0xFF52B250}},
        {&TnDlgEx::MsgCancel, {"Cancel"}, {0xFFCB525D}},
        {&TnDlgEx::MsgOKCancel, {"OK", "Cancel"}, {0xFF52B250, 0xFFCB525D}},
        {&TnDlgEx::MsgCancelOK, {"Cancel", "OK"}, {0xFFCB525D, 0xFF52B250}},
        {&TnDlgEx::MsgYesNo, {"Yes", "No"}, {0xFF52B250, 0xFFCB525D}},
        {&TnDlgEx::MsgNoYes, {"No", "Yes"}, {0xFFCB525D, 0xFF52B250}},
        {&TnDlgEx::MsgClose, {"Close"}, {0xFF6485C3}},
    };
    TnDlg dlg;
    // The style lookup is set once on the helper and must reappear as a property on every button
    // of every button set below.
    dlg.SetButtonStyleLookup(QStringLiteral("tintedbutton"));
    for (const TCase& c : cases) {
        (dlg.*c.Msg)(QStringLiteral("T|M"), QString());
        WhenShown([&c](QDialog& AWindow) {
            // findChildren gives no on-screen order, so the buttons are sorted by x to compare
            // captions and tints from left to right.
            auto buttons = AWindow.findChildren<QPushButton*>();
            std::sort(buttons.begin(), buttons.end(),
                      [](QPushButton* A, QPushButton* B) { return A->x() < B->x(); });
            // An ASSERT inside the lambda leaves only the lambda. The dialog then stays open until
            // the watchdog closes it.
            ASSERT_EQ(buttons.size(), c.Captions.size());
            for (int i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(buttons[i]->text(), c.Captions[i]);
                EXPECT_EQ(buttons[i]->property("tintColor").toUInt(), c.Tints[i]);
                EXPECT_EQ(buttons[i]->property("styleLookup").toString(), QStringLiteral("tintedbutton"));
                EXPECT_EQ(buttons[i]->width(), 120);
                // Each button's own style sheet must carry the text-colour rule written in full
                // rgba form.
                EXPECT_TRUE(
                    buttons[i]->styleSheet().contains(QStringLiteral("color: rgba(255, 255, 255, 255)")));
            }
            // Clicking the rightmost button ends every set, whatever result that button carries;
            // the result is not checked here.
            buttons.constLast()->click();
        });
        dlg.Show();
    }
}

// Of all the results, only mrOk and mrYes make Show return true. A Close button ends with mrClose,
// yet Show still reports false.
TEST_F(DlgWindowTest, ShowIsTrueOnlyForOKAndYes)
{
    struct TCase
    {
        TModalResult Result;
        bool Shown;
    } cases[] = {{mrOk, true},  {mrYes, true},    {mrCancel, false},
                 {mrNo, false}, {mrClose, false}, {mrRetry, false}};
    TnDlg dlg;
    for (const TCase& c : cases) {
        // Msg starts a dialog with no buttons, so the Button call on the next line adds the only
        // push button.
        dlg.Msg(QStringLiteral("Result|Which?"));
        // Button takes a caption, width, tint and modal result, and returns the button it made,
        // already 90 wide before the window exists.
        QPushButton* button = dlg.Button(QStringLiteral("Go"), 90, 0xFF112233, c.Result);
        EXPECT_EQ(button->width(), 90);
        // A findChild without a name returns the first push button, which here is the only one.
        WhenShown([](QDialog& AWindow) { AWindow.findChild<QPushButton*>()->click(); });
        EXPECT_EQ(dlg.Show(), c.Shown) << c.Result;
        EXPECT_EQ(dlg.ModalResult(), c.Result);
    }
    dlg.MsgClose(QStringLiteral("Done"));
    WhenShown([](QDialog& AWindow) { Child<QPushButton>(AWindow, "ButtonClose")->click(); });
    // ShowMr gives the raw mrClose, where Show would have reduced it to false.
    EXPECT_EQ(dlg.ShowMr(), mrClose);
}

TEST_F(DlgWindowTest, ClosingTheWindowGivesCancelAndEscapeWithoutCancelButtonKeepsItOpen)
{
    TnDlg dlg;
    WhenShown([](QDialog& AWindow) {
        Key(AWindow, Qt::Key_Escape); // a dialog without cancel button ignores Escape
        EXPECT_TRUE(AWindow.isVisible());
        // Closing through the frame rejects the dialog, so ModalResult is mrCancel even though
        // this dialog has no Cancel button.
        AWindow.close();
    });
    EXPECT_FALSE(dlg.MsgOK(QStringLiteral("Info|Read me")).Show());
    EXPECT_EQ(dlg.ModalResult(), mrCancel);
}

TEST_F(DlgWindowTest, DiscardConfirmationDiscardsOnlyOnClick)
{
    // Escape and the window frame keep the work: only the "Discard" button throws it away.
    TnDlg dlg;
    // The lambda rebuilds the confirmation on each call, because every Show needs a freshly built
    // dialog.
    auto confirm = [&dlg] {
        return dlg
            .Msg(QStringLiteral(
                "Confirmation|Some changes are not saved. Do you really want to discard changes?"))
            .ButtonCancel(QStringLiteral("Discard"))
            .ButtonOK(QStringLiteral("Don't discard"))
            .EscapeResult(mrOk)
            .Show();
    };
    // Escape and a frame close are mapped to mrOk by EscapeResult. Return clicks the default
    // "Don't discard" button. All three keep the work, so confirm returns true.
    const std::function<void(QDialog&)> ways[] = {
        [](QDialog& AWindow) { Key(AWindow, Qt::Key_Escape); },
        [](QDialog& AWindow) { AWindow.close(); },
        [](QDialog& AWindow) { Key(AWindow, Qt::Key_Return); },
    };
    for (const auto& way : ways) {
        // Each action is queued just before the confirm call that shows the window it acts on.
        WhenShown(way);
        EXPECT_TRUE(confirm()) << "kept";
    }
    WhenShown([](QDialog& AWindow) {
        // The "Discard" caption was given through ButtonCancel, so that button keeps the object
        // name ButtonCancel and the result mrCancel.
        auto* discard = Child<QPushButton>(AWindow, "ButtonCancel");
        EXPECT_EQ(discard->text(), QStringLiteral("Discard"));
        discard->click();
    });
    EXPECT_FALSE(confirm());
    EXPECT_EQ(dlg.ModalResult(), mrCancel);
}

TEST_F(DlgWindowTest, AllowCloseHandlerThatRefusesKeepsTheDialogOpen)
{
    TnDlg dlg;
    QWidget embedded;
    embedded.resize(300, 150);
    int asked = 0;
    bool allow = false;
    // The handler runs on every attempt to close: a click on Close and a frame close alike. The
    // count asked tracks those attempts.
    dlg.MsgClose(QStringLiteral("Embedded|Look"))
        .Embed(&embedded, 1, 2, 3, 4)
        .AllowClose([&](TnDlgEx& ASender) {
            EXPECT_EQ(&ASender, &dlg);
            ++asked;
            return allow;
        });
    WhenShown([&](QDialog& AWindow) {
        // While shown, the embedded control sits inside the modal window.
        EXPECT_EQ(embedded.window(), &AWindow);
        auto* close = Child<QPushButton>(AWindow, "ButtonClose");
        // First attempt: asked becomes 1, and the refusal keeps the window open.
        close->click();
        // Second attempt, through the frame: asked becomes 2, and the window still stays.
        AWindow.close();
        EXPECT_TRUE(AWindow.isVisible());
        EXPECT_EQ(asked, 2);
        allow = true;
        // With allow now true, the third attempt (asked 3) closes the dialog with mrClose.
        close->click();
    });
    EXPECT_EQ(dlg.ShowMr(), mrClose);
    EXPECT_EQ(asked, 3);
    // The caller keeps its control; the dialog let go of it.
    EXPECT_EQ(embedded.parentWidget(), nullptr);
    EXPECT_EQ(dlg.EmbedControl(), nullptr);
}

// A throwing allow-close handler (a save that fails in the designer's close check, say) used to
// unwind through the window's event loop and take the helper's root widget with the window.
TEST_F(DlgWindowTest, AllowCloseHandlerThatThrowsEndsTheDialogAndRaisesInTheCaller)
{
    TnDlg dlg;
    QWidget embedded;
    embedded.resize(300, 150);
    dlg.MsgOKCancel(QStringLiteral("Save|Close now?"))
        .Embed(&embedded, 1, 1, 1, 1)
        .AllowClose([](TnDlgEx&) -> bool { throw EInOutError(QStringLiteral("disk full")); });
    // QPointer turns null when the window is destroyed. This lets the test check the window's end
    // without holding a dangling pointer.
    QPointer<QDialog> shown;
    WhenShown([&](QDialog& AWindow) {
        shown = &AWindow;
        Child<QPushButton>(AWindow, "ButtonOK")->click();
    });
    // ShowMr must pass the handler's exception on. If it returns normally instead, the next line
    // records a failure.
    try {
        dlg.ShowMr();
        ADD_FAILURE() << "the handler's exception did not reach the caller";
    } catch (const EInOutError& AError) {
        EXPECT_EQ(AError.Message(), QStringLiteral("disk full"));
    }
    // The window must be gone by the time the exception reaches the caller.
    EXPECT_TRUE(shown.isNull()) << "the window outlived the dialog";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A showing ended by an exception leaves the result at mrCancel.
    EXPECT_EQ(dlg.ModalResult(), mrCancel);
    // The helper's root widget survives the exception and is detached from the destroyed window.
    ASSERT_NE(dlg.LayoutMain(), nullptr);
    EXPECT_EQ(dlg.LayoutMain()->parentWidget(), nullptr);
    EXPECT_EQ(embedded.parentWidget(), nullptr);

    // The helper goes on working, and no exception is left over for the next dialog.
    WhenShown([&](QDialog& AWindow) { Child<QPushButton>(AWindow, "ButtonOK")->click(); });
    // A later dialog on the same helper shows and closes normally, so no state from the thrown
    // exception carries over.
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Next|Fine")).Show());
}

// A presenter that fails after it took the root widget: the helper ends the showing itself.
TEST(DlgFailure, APresenterThatRaisesLeavesTheHelperWhole)
{
    // This presenter imitates one that takes the root widget into its own host and then raises
    // before anything is shown.
    class TFailingPresenter : public ScriptedPresenter
    {
    public:
        TModalResult ShowDialog(TnDlgEx& ADlg) override
        {
            // BeginShow gets a callback that ignores the result, because the showing never
            // finishes.
            ADlg.BeginShow([](TModalResult) {});
            // Reparenting into FHost mirrors a presenter that has already taken over the root
            // widget.
            ADlg.LayoutMain()->setParent(&FHost);
            // The exception leaves ShowDialog with the root still inside FHost. The helper has to
            // undo that itself.
            throw EAssertionFailed(QStringLiteral("presenter broke"));
        }
        QWidget FHost;
    } presenter;
    TnDlg dlg;
    // ShowWarning's caption colour is expected to be undone even when showing fails. The colour
    // read here is the reference for that check.
    const quint32 caption = dlg.CaptionColor();
    dlg.MsgOK(QStringLiteral("Oops|x"));
    EXPECT_THROW(dlg.ShowWarning(), EAssertionFailed);
    EXPECT_EQ(dlg.CaptionColor(), caption) << "the warning colour stayed";
    // The root's parent is null again, although the presenter left it inside FHost.
    EXPECT_EQ(dlg.LayoutMain()->parentWidget(), nullptr);
    // A click after the failure reaches no presenter's stack any more.
    dlg.Buttons().constFirst()->click();
}

TEST(DlgScripted, AllowCloseHandlerThatThrowsRaisesInTheCaller)
{
    ScriptedPresenter script;
    TnDlg dlg;
    // The script clicks the button whose result is mrOk, which runs the throwing handler.
    script.Expect(QStringLiteral("Save|Close now?")).Click(mrOk);
    EXPECT_THROW(dlg.MsgOKCancel(QStringLiteral("Save|Close now?"))
                     .AllowClose([](TnDlgEx&) -> bool { throw EListError(QStringLiteral("bad index")); })
                     .Show(),
                 EListError);
    // The transcript keeps exactly one entry for the dialog, even though its close check threw.
    EXPECT_EQ(script.Transcript(), QStringList{QStringLiteral("Dialog Save|Close now? -> 2")});
    // A later scripted dialog still runs, so the helper stays usable after the exception.
    script.Expect(QStringLiteral("Next")).Enter();
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Next")).Show());
}

TEST_F(DlgWindowTest, EmbeddedControlSizesTheDialogAndSurvivesIt)
{
    // The control is allocated on the heap so the test alone decides when it dies, after the
    // helper has been destroyed.
    auto* embedded = new QWidget;
    embedded->resize(300, 150);
    {
        TnDlg dlg;
        dlg.MsgCancelOK(QStringLiteral("Select|")).Embed(embedded, 1, 1, 1, 1);
        // Worked sum: the control's 150 plus 2 plus 44 gives 196, the window height checked below;
        // the width stays the control's 300.
        EXPECT_EQ(dlg.LayoutMain()->size(), QSize(300, 150 + 2 + 44));
        WhenShown([embedded](QDialog& AWindow) {
            EXPECT_EQ(AWindow.size(), QSize(300, 196));
            // The control sits 1 pixel in from the left and top, and its width is 300 minus 2,
            // which is 298.
            EXPECT_EQ(embedded->geometry(), QRect(1, 1, 298, 150));
            Key(AWindow, Qt::Key_Escape);
        });
        // Escape answers Cancel, so Show returns false.
        EXPECT_FALSE(dlg.Show());
        // A dialog built but never shown does not take the control with it either.
        dlg.MsgOK(QStringLiteral("Again")).Embed(embedded);
    }
    // The helper died at the end of the block, holding a control that was embedded but never
    // shown. The control is still parentless, so the test must delete it itself.
    EXPECT_EQ(embedded->parentWidget(), nullptr);
    delete embedded;
}

// --- Inputs

TEST_F(DlgWindowTest, EditKeepsItsInitialValueAndFollowsTyping)
{
    TnDlg dlg;
    // Return with nothing typed answers OK, and the result keeps the starting value "Anna".
    WhenShown([](QDialog& AWindow) { Key(AWindow, Qt::Key_Return); });
    EXPECT_TRUE(dlg.Msg(QStringLiteral("Rename|New name:"))
                    .InputEdit(QStringLiteral("Anna"))
                    .ButtonOKCancel()
                    .Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Anna"));

    WhenShown([](QDialog& AWindow) {
        auto* edit = Child<QLineEdit>(AWindow, "Edit");
        // Selecting everything first makes the typed "Bea" replace the old text rather than extend
        // it.
        edit->selectAll();
        Type(edit, QStringLiteral("Bea"));
        Key(AWindow, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Msg(QStringLiteral("Rename|New name:"))
                    .InputEdit(QStringLiteral("Anna"))
                    .ButtonOKCancel()
                    .Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Bea"));

    WhenShown([](QDialog& AWindow) {
        auto* edit = Child<QLineEdit>(AWindow, "Edit");
        // Password mode, read-only and SelectText are all applied before the window appears. The
        // whole starting text shows as selected.
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->selectedText(), QStringLiteral("secret"));
        // Escape answers Cancel, yet ResultStr still holds "secret" afterwards.
        Key(AWindow, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg.Msg(QStringLiteral("Password"))
                     .InputPassword(QStringLiteral("secret"))
                     .SelectText()
                     .ReadOnlyText()
                     .ButtonOKCancel()
                     .Show());
    // Results stay readable after the dialog, until the next one starts.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("secret"));
    // Starting the next dialog clears the previous results.
    dlg.MsgOK(QStringLiteral("Next"));
    EXPECT_EQ(dlg.ResultStr, QString());
}

TEST_F(DlgWindowTest, MemoResultIsItsLinesAsCommaText)
{
    TnDlg dlg;
    WhenShown([](QDialog& AWindow) {
        // A memo dialog opens at 560 by 400.
        EXPECT_EQ(AWindow.size(), QSize(560, 400));
        auto* memo = Child<QPlainTextEdit>(AWindow, "Memo");
        // The "<BR>" in the starting value becomes a real line break inside the memo.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("line 1\nsecond, with comma"));
        // The appended third line holds quotes, which the comma text must double.
        memo->appendPlainText(QStringLiteral("say \"hi\""));
        // Enter belongs to the memo.
        Child<QPushButton>(AWindow, "ButtonOK")->click();
    });
    // ResultStr is filled as soon as the memo is built, before any Show.
    dlg.Msg(QStringLiteral("Notes")).InputMemo(QStringLiteral("line 1<BR>second, with comma")).ButtonOK();
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("\"line 1\",\"second, with comma\""));
    EXPECT_TRUE(dlg.Show());
    // For example, say "hi" becomes "\"say \"\"hi\"\"\"": the item is quoted and its inner quotes
    // are doubled.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("\"line 1\",\"second, with comma\",\"say \"\"hi\"\"\""));
}

TEST_F(DlgWindowTest, ListSearchSelectsFirstItemContainingTextInAnyCase)
{
    TnDlg dlg;
    // The fourth item is quoted in the comma text, so its comma stays inside "BETA, MAX" and the
    // list gets four rows.
    dlg.Msg(QStringLiteral("Select|Pick a template"))
        .InputList(QStringLiteral("Alpha,beta,Gamma ray,\"BETA, MAX\""), 0)
        .ShowSearchBox(QStringLiteral("Search"))
        .ButtonCancel()
        .ButtonOK();
    // The preselected row 0 is reported before the window ever shows.
    EXPECT_EQ(dlg.ResultItemIndex, 0);
    // A plain list reports every item as checked.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Alpha,beta,Gamma ray,\"BETA, MAX\""));
    EXPECT_EQ(dlg.ResultStringList().Count(), 4);
    WhenShown([&dlg](QDialog& AWindow) {
        // With a search box the list dialog is 560 by 430, 30 taller than the 560 by 400 list
        // dialog without one.
        EXPECT_EQ(AWindow.size(), QSize(560, 430));
        auto* search = Child<QLineEdit>(AWindow, "EditSearch");
        auto* list = Child<QListWidget>(AWindow, "ListBox");
        EXPECT_EQ(search->placeholderText(), QStringLiteral("Search"));
        // The search box sits below the list.
        EXPECT_LT(list->geometry().bottom(), search->geometry().top());
        // Typing goes one character at a time. "E" already matches row 1, "beta", without regard
        // to case. "Alpha" has no e, so it never matches.
        Type(search, QStringLiteral("ETA"));
        EXPECT_EQ(dlg.ResultItemIndex, 1);
        // ", m" occurs only in "BETA, MAX", which is row 3.
        search->setText(QStringLiteral(", m"));
        EXPECT_EQ(dlg.ResultItemIndex, 3);
        search->clear();
        // An empty search chooses no row, rather than going back to the preselected one.
        EXPECT_EQ(dlg.ResultItemIndex, -1);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        search->setText(QStringLiteral("delta"));
        // A search with no match also leaves no row chosen.
        EXPECT_EQ(dlg.ResultItemIndex, -1);
        search->setText(QStringLiteral("RAY"));
        // "RAY" matches "Gamma ray", row 2, which Return then confirms.
        Key(AWindow, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Show());
    EXPECT_EQ(dlg.ResultItemIndex, 2);
}

TEST_F(DlgWindowTest, CheckedItemsWithAllNoneAndInvertButtons)
{
    TnDlg dlg;
    // Names are matched to items without regard to case. "Unknown" matches no item and is skipped.
    dlg.Msg(QStringLiteral("Columns|Export which?"))
        .InputList(QStringLiteral("Name,First name,Group,Photo"))
        .CheckedItems(QStringLiteral("group,NAME,Unknown"))
        .ButtonOKCancel();
    // Checked items are listed in list order, not in the order given: Name comes before Group.
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Name,Group"));
    WhenShown([&dlg](QDialog& AWindow) {
        auto* all = Child<QPushButton>(AWindow, "ButtonSelectAll");
        auto* none = Child<QPushButton>(AWindow, "ButtonSelectNone");
        auto* invert = Child<QPushButton>(AWindow, "ButtonSelectInverse");
        EXPECT_EQ(all->text(), QStringLiteral("All"));
        EXPECT_EQ(none->text(), QStringLiteral("None"));
        EXPECT_EQ(invert->text(), QStringLiteral("Invert"));
        EXPECT_EQ(all->width(), 60);
        EXPECT_EQ(all->property("tintColor").toUInt(), 0xFF7B7B7Bu);
        // At the left of the bar, in call order, left of OK and Cancel.
        EXPECT_EQ(all->x(), 8);
        EXPECT_LT(all->x(), none->x());
        EXPECT_LT(none->x(), invert->x());
        EXPECT_LT(invert->x(), Child<QPushButton>(AWindow, "ButtonOK")->x());
        // Invert flips every box: Name and Group are checked, so First name and Photo end up
        // checked. The button does not close the dialog.
        invert->click();
        EXPECT_TRUE(AWindow.isVisible());
        EXPECT_EQ(dlg.ResultStr, QStringLiteral("First name,Photo"));
        none->click();
        EXPECT_EQ(dlg.ResultStr, QString());
        all->click();
        EXPECT_EQ(dlg.ResultStringList().Count(), 4);
        auto* list = Child<QListWidget>(AWindow, "ListBox");
        // Unchecking row 0 directly changes the result as well, so the final result leaves out
        // Name.
        list->item(0)->setCheckState(Qt::Unchecked);
        Key(AWindow, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("First name,Group,Photo"));
    EXPECT_EQ(dlg.ResultStringList().Strings(0), QStringLiteral("First name"));
}

TEST_F(DlgWindowTest, InfoTextProgressAndActivityIndicator)
{
    TnDlg dlg;
    dlg.Msg(QStringLiteral("Export|Working"))
        .InfoText(QStringLiteral("12 files<BR>3 left"))
        .ProgressBar(0, 10, 0);
    // Before any progress, no estimate exists: the time is 0 and its text is "...".
    EXPECT_EQ(dlg.ProgressRemainingTime(), 0.0);
    EXPECT_EQ(dlg.ProgressRemainingTimeAsStr(), QStringLiteral("..."));
    dlg.ProgressInc(QStringLiteral("File 5"), 5);
    EXPECT_EQ(dlg.ProgressValue(), 5);
    EXPECT_EQ(dlg.ProgressText(), QStringLiteral("File 5"));
    EXPECT_GE(dlg.ProgressRemainingTime(), 0.0);
    // Right after the first increment the estimate is non-negative and below 1.0/24, and its text
    // has the two-digit hh:mm:ss form.
    EXPECT_LT(dlg.ProgressRemainingTime(), 1.0 / 24);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(dlg.ProgressRemainingTimeAsStr())
                    .hasMatch());
    // The maximum is raised before the minimum changes, so the range is never inverted.
    dlg.SetProgressMax(20);
    dlg.SetProgressMin(2);
    EXPECT_EQ(dlg.ProgressMax(), 20);
    EXPECT_EQ(dlg.ProgressMin(), 2);
    dlg.Animation().ButtonClose();
    WhenShown([](QDialog& AWindow) {
        // The window grows to 200 + 44 + 48 = 292 pixels.
        EXPECT_EQ(AWindow.height(), 200 + 44 + 48);
        EXPECT_EQ(Child<QLabel>(AWindow, "InfoText")->text(), QStringLiteral("12 files\n3 left"));
        // A maximum of 0 puts the QProgressBar into its busy, indeterminate mode.
        EXPECT_EQ(Child<QProgressBar>(AWindow, "AniIndicator")->maximum(), 0);
        EXPECT_EQ(Child<QLabel>(AWindow, "ProgressBarLabel")->text(), QStringLiteral("File 5"));
        AWindow.close();
    });
    // Closing through the frame with only a Close button answers mrCancel.
    EXPECT_EQ(dlg.ShowMr(), mrCancel);
    dlg.MsgOK(QStringLiteral("No bar"));
    // Once a dialog has no progress bar, every progress call throws EAssertionFailed.
    EXPECT_THROW(dlg.ProgressValue(), EAssertionFailed);
    EXPECT_THROW(dlg.ProgressInc(QStringLiteral("x")), EAssertionFailed);
}

TEST_F(DlgWindowTest, SizeToMainFormAndResizableWindow)
{
    QMainWindow mainWindow;
    mainWindow.setGeometry(100, 50, 1000, 800);
    mainWindow.show();
    TnDlg dlg;
    dlg.MsgOK(QStringLiteral("Big|Window")).SizeToMainForm(50).AllowResize();
    WhenShown([&mainWindow](QDialog& AWindow) {
        // 50 percent of the 1000 by 800 main window gives 500 by 400, centred on the main window.
        EXPECT_EQ(AWindow.size(), QSize(500, 400));
        EXPECT_EQ(AWindow.geometry().center(), mainWindow.geometry().center());
        // AllowResize leaves the minimum and maximum sizes apart, so the window can be resized.
        EXPECT_NE(AWindow.minimumSize(), AWindow.maximumSize());
        Key(AWindow, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Show());
    // The next dialog is sized and fixed again.
    dlg.MsgOK(QStringLiteral("Small")).SizeToMainFormW(30);
    WhenShown([](QDialog& AWindow) {
        // 30 percent of the width gives 300. The height is the least, 200. The size is fixed
        // again, because AllowResize did not carry over to this dialog.
        EXPECT_EQ(AWindow.size(), QSize(300, 200));
        EXPECT_EQ(AWindow.minimumSize(), AWindow.maximumSize());
        Key(AWindow, Qt::Key_Return);
    });
    EXPECT_TRUE(dlg.Show());
}

// --- Construction and settings

TEST(DlgSettings, CreateTakesFiveCaptionsAndCreateDlgCopiesTheSettings)
{
    // The captions are one comma text, read in the order OK, Cancel, Yes, No, Close.
    TnDlg german(nullptr, QStringLiteral("QPushButton { }"),
                 QStringLiteral("Gut,Abbrechen,Ja,Nein,Schliessen"), QStringLiteral("tintedbutton"));
    EXPECT_EQ(german.ButtonOKText(), QStringLiteral("Gut"));
    EXPECT_EQ(german.ButtonCancelText(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(german.ButtonYesText(), QStringLiteral("Ja"));
    EXPECT_EQ(german.ButtonNoText(), QStringLiteral("Nein"));
    EXPECT_EQ(german.ButtonCloseText(), QStringLiteral("Schliessen"));
    // Four captions instead of five raise EListError.
    EXPECT_THROW(TnDlg(nullptr, QString(), QStringLiteral("A,B,C,D")), EListError);

    german.SetButtonOKColor(0xFF010203);
    german.SetButtonSelectAllText(QStringLiteral("Alle"));
    german.SetDefaultTitleText(QStringLiteral("Vemitra"));
    german.SetButtonTextColor(0xFF000000);
    german.SetCloseNotAllowedMsg(QStringLiteral("Busy"));
    german.AllowClose([](TnDlgEx&) { return false; });
    // The copy takes over captions, colours, title, style lookup and style book from the source.
    TnDlg copy(&german);
    EXPECT_EQ(copy.ButtonOKText(), QStringLiteral("Gut"));
    EXPECT_EQ(copy.ButtonCloseText(), QStringLiteral("Schliessen"));
    EXPECT_EQ(copy.ButtonOKColor(), 0xFF010203u);
    EXPECT_EQ(copy.ButtonSelectAllText(), QStringLiteral("Alle"));
    EXPECT_EQ(copy.DefaultTitleText(), QStringLiteral("Vemitra"));
    EXPECT_EQ(copy.ButtonTextColor(), 0xFF000000u);
    EXPECT_EQ(copy.ButtonStyleLookup(), QStringLiteral("tintedbutton"));
    EXPECT_EQ(copy.StyleBook(), QStringLiteral("QPushButton { }"));
    // The close-refusal message and the allow-close handler are not copied (see the next check
    // too).
    EXPECT_EQ(copy.CloseNotAllowedMsg(), QString());
    EXPECT_FALSE(copy.OnAllowClose());

    // The cast selects the copying constructor. A null source yields the built-in defaults.
    TnDlg defaults(static_cast<const TnDlgEx*>(nullptr));
    EXPECT_EQ(defaults.ButtonOKText(), QStringLiteral("OK"));
    EXPECT_EQ(defaults.ButtonCancelColor(), 0xFFCB525Du);
    EXPECT_EQ(defaults.ButtonCloseColor(), 0xFF6485C3u);
    EXPECT_EQ(defaults.CaptionColor(), 0xFF696969u);

    // AssignStyle takes the look only, not the captions.
    defaults.SetCaptionColor(0xFF123456);
    // AssignStyle overwrites caption colour, style lookup and style book, here with the defaults'
    // empty values, and keeps every caption.
    german.AssignStyle(&defaults);
    EXPECT_EQ(german.CaptionColor(), 0xFF123456u);
    EXPECT_EQ(german.ButtonStyleLookup(), QString());
    EXPECT_EQ(german.StyleBook(), QString());
    EXPECT_EQ(german.ButtonOKText(), QStringLiteral("Gut"));
}

TEST(DlgSettings, CustomButtonCaptionsWidthsAndColours)
{
    TnDlg dlg;
    dlg.Msg(QStringLiteral("Confirm|Close?"))
        .ButtonYesNo(QStringLiteral("Don't close"), QStringLiteral("Discard changes"), 0, 0xFF00FF00)
        .ButtonClose(QString(), 200, 0xFF0000FF);
    // Buttons returns the buttons in the order they were added.
    const QList<QPushButton*> buttons = dlg.Buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Don't close"));
    EXPECT_EQ(buttons[0]->property("tintColor").toUInt(), 0xFF52B250u);
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Discard changes"));
    EXPECT_EQ(buttons[1]->property("tintColor").toUInt(), 0xFF00FF00u);
    EXPECT_TRUE(buttons[1]->property("cancel").toBool());
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Close"));
    EXPECT_EQ(buttons[2]->width(), 200);
    EXPECT_EQ(buttons[2]->property("tintColor").toUInt(), 0xFF0000FFu);
    // A settings change shows in the next dialog.
    dlg.SetButtonOKText(QStringLiteral("Fine"));
    dlg.MsgOK(QStringLiteral("x"));
    EXPECT_EQ(dlg.Buttons().constFirst()->text(), QStringLiteral("Fine"));
}

// --- The same flows through the scripted presenter

TEST(DlgScripted, TheSameFlowsWithoutAWindow)
{
    ScriptedPresenter script;
    TnDlg dlg;
    // Each expectation names the dialog's full raw text and queues the steps to perform on it.
    script.Expect(QStringLiteral("Select|")).Enter();
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Select|")).Show());

    // Expectations are used in order: the first matching dialog gets Enter, the second gets
    // Escape.
    script.Expect(QStringLiteral("Question|Go on?")).Enter();
    script.Expect(QStringLiteral("Question|Go on?")).Escape();
    EXPECT_EQ(dlg.MsgCancelOK(QStringLiteral("Question|Go on?")).ShowMr(), mrOk);
    EXPECT_EQ(dlg.MsgCancelOK(QStringLiteral("Question|Go on?")).ShowMr(), mrCancel);

    script.Expect(QStringLiteral("Done")).Click(mrClose);
    EXPECT_FALSE(dlg.MsgClose(QStringLiteral("Done")).Show());
    EXPECT_EQ(dlg.ModalResult(), mrClose);

    // Clicking by caption works as well. The two-argument Msg matches the text "Rename|New name:",
    // joined with a bar.
    script.Expect(QStringLiteral("Rename|New name:")).Click(QStringLiteral("OK"));
    EXPECT_TRUE(dlg.Msg(QStringLiteral("Rename"), QStringLiteral("New name:"))
                    .InputEdit(QStringLiteral("Anna"))
                    .ButtonOKCancel()
                    .Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("Anna"));

    // Search sets the search text, and Do checks the state in the middle of the dialog. Clearing
    // the search leaves no row chosen, so OK returns -1 although row 0 was preselected.
    script.Expect(QStringLiteral("Select|Pick"))
        .Search(QStringLiteral("ETA"))
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.ResultItemIndex, 1); })
        .Search(QString())
        .Click(mrOk);
    EXPECT_TRUE(dlg.Msg(QStringLiteral("Select|Pick"))
                    .InputList(QStringLiteral("Alpha,beta,BETAMAX"), 0)
                    .ShowSearchBox()
                    .ButtonOK()
                    .Show());
    EXPECT_EQ(dlg.ResultItemIndex, -1);

    // An empty CheckedItems checks nothing. Checking "b" and then inverting leaves "a" and "c"
    // checked.
    script.Expect(QStringLiteral("Columns"))
        .Check({QStringLiteral("b")})
        .Click(QStringLiteral("Invert"))
        .Enter();
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Columns"))
                    .InputList(QStringLiteral("a,b,c"))
                    .CheckedItems(QString())
                    .Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("a,c"));

    // The memo text "x y" then "z" becomes the comma text "\"x y\",z": only the item with a space
    // is quoted.
    script.Expect(QStringLiteral("Notes")).Text(QStringLiteral("x y\nz")).Enter();
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Notes")).InputMemo().Show());
    EXPECT_EQ(dlg.ResultStr, QStringLiteral("\"x y\",z"));

    // The colour chosen in the script, alpha included, becomes the result.
    script.Expect(QStringLiteral("Colour")).Color(0x80FF0000).Enter();
    EXPECT_TRUE(dlg.MsgOK(QStringLiteral("Colour")).InputColor(0xFF000000).Show());
    EXPECT_EQ(dlg.ResultColor(), 0x80FF0000u);

    // Escape in a discard confirmation keeps the work.
    script.Expect(QStringLiteral("Confirmation|Discard?")).Escape();
    script.Expect(QStringLiteral("Confirmation|Discard?")).CloseWindow();
    script.Expect(QStringLiteral("Confirmation|Discard?")).Click(QStringLiteral("Discard"));
    // The three results match the queued Escape, frame close and Discard click, in that order.
    for (const bool kept : {true, true, false})
        EXPECT_EQ(dlg.Msg(QStringLiteral("Confirmation|Discard?"))
                      .ButtonCancel(QStringLiteral("Discard"))
                      .ButtonOK(QStringLiteral("Don't discard"))
                      .EscapeResult(mrOk)
                      .Show(),
                  kept);

    // A refusing allow-close handler keeps the dialog open until it agrees.
    QWidget embedded;
    embedded.resize(100, 100);
    bool allow = false;
    // The first Click is refused because allow is false. Do then sets allow, and the second Click
    // closes the dialog with mrClose.
    script.Expect(QStringLiteral("Embedded"))
        .Click(mrClose)
        .Do([&](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.EmbedControl(), &embedded);
            allow = true;
        })
        .Click(mrClose);
    EXPECT_EQ(dlg.MsgClose(QStringLiteral("Embedded"))
                  .Embed(&embedded)
                  .AllowClose([&](TnDlgEx&) { return allow; })
                  .ShowMr(),
              mrClose);
    EXPECT_EQ(embedded.parentWidget(), nullptr);

    // Every queued expectation was used up.
    EXPECT_EQ(script.Pending(), 0);
    // There is one transcript entry per dialog shown: Select, two Questions, Done, Rename,
    // Select|Pick, Columns, Notes, Colour, three Confirmations and Embedded make 13.
    ASSERT_EQ(script.Transcript().size(), 13);
    EXPECT_EQ(script.Transcript().constFirst(), QStringLiteral("Dialog Select| -> 1"));
    EXPECT_EQ(script.Transcript().constLast(), QStringLiteral("Dialog Embedded -> 8"));
}

} // namespace
