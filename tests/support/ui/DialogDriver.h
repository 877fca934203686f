#pragma once
// Drives the program's real dialog windows as a person does. While it lives, dialogs are shown by
// the window presenter (real modal QDialogs, nothing scripted); a test lists, in order, what it
// does in each dialog that comes up, with the mouse and the keyboard:
//
//     DialogDriver dialogs;
//     dialogs.Then([](QDialog&) {
//         DialogDriver::Type("Demo School");          // where the dialog put the focus
//         DialogDriver::Press(Qt::Key_Return);        // to QApplication::focusWidget()
//     });
//     dialogs.Then([](QDialog& AWindow) {
//         DialogDriver::ClickInto(DialogDriver::Child<QLineEdit>(AWindow, "Edit"));
//         ...
//     });
//     ... run the code that shows them ...
//     EXPECT_EQ(dialogs.Transcript(), ...);
//
// A step runs once its window is shown and holds the keyboard focus. A dialog for which no step
// is left, a step never used, and a window still open long after its step fail the test (the
// window is then closed, so that a faulty dialog cannot hang the run). File and folder choosers
// are recorded and cancelled: a test sees whether one was opened.

#include "ToolObj.nDlgPresenter.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

class DialogDriver : public TnDlgWindowPresenter
{
public:
    using TStep = std::function<void(QDialog& AWindow)>;

    DialogDriver();
    ~DialogDriver() override;
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // What is done in the next dialog that comes up.
    DialogDriver& Then(TStep AStep);
    // What is done in any dialog that comes up when no step is left; without it, such a dialog
    // fails the test.
    void Otherwise(TStep AStep) { FOtherwise = std::move(AStep); }
    // Steps not yet used.
    int Pending() const { return int(FSteps.size()); }
    // One line per dialog that has closed: "Title|Message -> 1" (the raw text as the code passed
    // it, and the modal result).
    const QStringList& Transcript() const { return FTranscript; }
    // The modal result of the last dialog that closed (mrNone before any).
    TModalResult LastResult() const { return FLastResult; }
    // The modal result of the first dialog whose raw text starts with ARawText; -1 when none did.
    TModalResult ResultOf(const QString& ARawText) const;
    // The titles of the file and folder choosers the code opened.
    const QStringList& Choosers() const { return FChoosers; }

    TModalResult ShowDialog(TnDlgEx& ADlg) override;
    bool ChooseOpenFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseSaveFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseFolder(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                      bool AAllowNewFolder, QString& ADir) override;

    // --- What a person does.
    // The widget that has the keyboard focus (QApplication::focusWidget()).
    static QWidget* Focus();
    // A left click at the widget's centre, into the child that lies there.
    static void ClickInto(QWidget* AWidget);
    // Keys typed where the focus is.
    static void Type(const QString& AText);
    // One key pressed and released where the focus is (an open pop-up list first).
    static void Press(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
    // The named child of the window; fails the test when there is none.
    template <typename T> static T* Child(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QLatin1String(AName));
        EXPECT_NE(child, nullptr) << "no " << AName << " in \"" << AWindow.windowTitle().toStdString()
                                  << "\"";
        return child;
    }

private:
    std::deque<TStep> FSteps;
    TStep FOtherwise;
    std::vector<std::pair<QString, TModalResult>> FResults;
    QStringList FTranscript;
    QStringList FChoosers;
    TModalResult FLastResult = mrNone;
    TnDlgPresenter* FPrevious = nullptr;
};
