/*
 * Installs itself as the dialog presenter on construction and puts the earlier one back on
 * destruction. ShowDialog takes the next queued step, or the Otherwise step, and starts two timers
 * before handing the dialog to the base presenter, which blocks until it closes. While it blocks,
 * a poll waits for the dialog's window to be visible and active and then runs the step, and a
 * watchdog closes the window after ten seconds. Each closed dialog's raw text and result are then
 * logged. File and folder choosers only log their titles.
 */
#include "DialogDriver.h"

#include "ToolObj.nDlg.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// How long a window may stay open after its step before the test fails.
constexpr int WatchdogMs = 10000;

} // namespace

DialogDriver::DialogDriver() : FPrevious(SetDlgPresenter(this)) {}

DialogDriver::~DialogDriver()
{
    SetDlgPresenter(FPrevious);
    // The earlier presenter is back in place first; steps still queued mean fewer dialogs came up
    // than the test planned.
    if (!FSteps.empty()) ADD_FAILURE() << FSteps.size() << " dialog step(s) never ran: no dialog came up";
}

DialogDriver& DialogDriver::Then(TStep AStep)
{
    FSteps.push_back(std::move(AStep));
    return *this;
}

TModalResult DialogDriver::ShowDialog(TnDlgEx& ADlg)
{
    const QString raw = ADlg.RawText();
    TStep step;
    if (FSteps.empty()) {
        // With no step and no Otherwise, the step stays empty, and the poll below closes the
        // dialog with mrNone once it is shown.
        if (FOtherwise)
            step = FOtherwise;
        else
            ADD_FAILURE() << "unexpected dialog \"" << raw.toStdString() << "\"";
    } else {
        step = std::move(FSteps.front());
        FSteps.pop_front();
    }
    // The step waits for the window to be up and active; the watchdog closes what stays open.
    QPointer<QWidget> root = ADlg.LayoutMain();
    // The poll runs every 5 ms; the window may not exist or be active yet when ShowDialog is
    // entered.
    QTimer shown;
    shown.setInterval(5);
    QPointer<QDialog> window;
    QObject::connect(&shown, &QTimer::timeout, &shown, [&] {
        auto* dialog = root ? qobject_cast<QDialog*>(root->window()) : nullptr;
        if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return;
        shown.stop();
        window = dialog;
        if (step)
            step(*dialog);
        else
            dialog->done(mrNone);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [&] {
        auto* dialog = root ? qobject_cast<QDialog*>(root->window()) : nullptr;
        // A set window means the step ran but left the dialog open; an unset one means it never
        // became active.
        ADD_FAILURE() << "dialog \"" << raw.toStdString() << "\" "
                      << (window ? "is still open after its step" : "never became active");
        shown.stop();
        if (dialog) dialog->done(mrNone);
    });
    shown.start();
    watchdog.start(WatchdogMs);
    // The timers fire inside the modal event loop of this call, so their lambdas use the locals
    // above while they still exist.
    const TModalResult result = TnDlgWindowPresenter::ShowDialog(ADlg);
    FLastResult = result;
    FResults.emplace_back(raw, result);
    FTranscript << raw + QStringLiteral(" -> ") + QString::number(result);
    return result;
}

TModalResult DialogDriver::ResultOf(const QString& ARawText) const
{
    // This matches by prefix, so "Title" finds "Title|Message".
    for (const auto& [raw, result] : FResults)
        if (raw.startsWith(ARawText)) return result;
    return -1;
}

bool DialogDriver::ChooseOpenFile(const TnFileChoice& AChoice, QString&)
{
    FChoosers << AChoice.Title;
    // Returning false reports the chooser as cancelled and leaves the path untouched.
    return false;
}

bool DialogDriver::ChooseSaveFile(const TnFileChoice& AChoice, QString&)
{
    FChoosers << AChoice.Title;
    return false;
}

bool DialogDriver::ChooseFolder(const QString& ATitle, const QString&, const QString&, bool, QString&)
{
    FChoosers << ATitle;
    return false;
}

QWidget* DialogDriver::Focus()
{
    return QApplication::focusWidget();
}

void DialogDriver::ClickInto(QWidget* AWidget)
{
    if (!AWidget) {
        ADD_FAILURE() << "nothing to click into";
        return;
    }
    const QPoint centre = AWidget->rect().center();
    QWidget* target = AWidget->childAt(centre);
    if (!target) target = AWidget;
    // childAt returns the deepest child under the centre, and the point is mapped into that
    // child's coordinates.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(AWidget, centre));
}

void DialogDriver::Type(const QString& AText)
{
    QWidget* focus = Focus();
    if (!focus) {
        ADD_FAILURE() << "no widget has the keyboard focus to type \"" << AText.toStdString() << "\"";
        return;
    }
    QTest::keyClicks(focus, AText);
}

void DialogDriver::Press(int AKey, Qt::KeyboardModifiers AModifiers)
{
    QWidget* target = Focus();
    // An open pop-up list has the keyboard whatever else has the focus.
    if (QWidget* popup = QApplication::activePopupWidget())
        target = popup->focusWidget() ? popup->focusWidget() : popup;
    if (!target) {
        ADD_FAILURE() << "no widget has the keyboard focus to press key " << AKey;
        return;
    }
    QTest::keyClick(target, Qt::Key(AKey), AModifiers);
}
