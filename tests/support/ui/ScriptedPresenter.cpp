/*
 * Answers the program's dialogs, file and folder choices, document opens and program starts from a
 * script that a test queues up in advance. The constructor installs the object as the program-wide
 * presenter and keeps the one it replaced; the destructor puts that one back and fails the test
 * for every expectation left unused. Each Answer builder method adds a readable description and a
 * deferred step to its own two lists. Every presenter call goes through Take, which pops the front
 * expectation only when it matches the kind and text asked. ShowDialog then opens the real dialog,
 * runs the queued steps until it closes, and writes the question and its answer to the transcript.
 */
#include "ScriptedPresenter.h"

#include "ToolObj.nDlg.h"

#include <gtest/gtest.h>

namespace {

// Returns the first button in the order ADlg.Buttons() yields them that satisfies AMatch, or null
// when none does.
QPushButton* FindButton(TnDlgEx& ADlg, const std::function<bool(QPushButton*)>& AMatch)
{
    for (QPushButton* button : ADlg.Buttons())
        if (AMatch(button)) return button;
    return nullptr;
}

} // namespace

// --- Answer

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Click(TModalResult AModalResult)
{
    // Steps capture their arguments by value because they run later, inside ShowDialog. The
    // description only appears in failure messages.
    FDescription << QStringLiteral("click %1").arg(AModalResult);
    FSteps.push_back([AModalResult](TnDlgEx& ADlg) {
        // Matches on the button's "modalResult" dynamic property; a button without that property
        // reads as 0 through toInt().
        QPushButton* button = FindButton(
            ADlg, [&](QPushButton* B) { return B->property("modalResult").toInt() == AModalResult; });
        // A missing button records a non-fatal failure and leaves the dialog open, so ShowDialog
        // usually reports it as still open as well.
        if (!button) {
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString()
                          << "\" has no button with modal result " << AModalResult;
            return;
        }
        // click() goes through the button's normal signal, so the dialog's own handlers choose the
        // modal result.
        button->click();
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Click(const QString& ACaption)
{
    FDescription << QStringLiteral("click \"%1\"").arg(ACaption);
    FSteps.push_back([ACaption](TnDlgEx& ADlg) {
        // Captions are compared exactly, so a caption with a mnemonic '&' must be written with
        // that '&'.
        QPushButton* button = FindButton(ADlg, [&](QPushButton* B) { return B->text() == ACaption; });
        if (!button) {
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" has no button \""
                          << ACaption.toStdString() << "\"";
            return;
        }
        button->click();
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Enter()
{
    FDescription << QStringLiteral("Enter");
    // Pressed in an input: the dialog decides what it answers.
    FSteps.push_back([](TnDlgEx& ADlg) { ADlg.PressEnter(nullptr); });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Escape()
{
    FDescription << QStringLiteral("Escape");
    FSteps.push_back([](TnDlgEx& ADlg) { ADlg.PressEscape(); });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::CloseWindow()
{
    FDescription << QStringLiteral("close window");
    FSteps.push_back([](TnDlgEx& ADlg) { ADlg.CloseWindow(); });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Text(const QString& AText)
{
    FDescription << QStringLiteral("text \"%1\"").arg(AText);
    FSteps.push_back([AText](TnDlgEx& ADlg) {
        // The edit takes precedence: when a dialog has both an edit and a memo, only the edit
        // receives the text.
        if (ADlg.Edit())
            ADlg.Edit()->setText(AText);
        else if (ADlg.Memo())
            ADlg.Memo()->setPlainText(AText);
        else
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" has no text input";
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Search(const QString& AText)
{
    FDescription << QStringLiteral("search \"%1\"").arg(AText);
    FSteps.push_back([AText](TnDlgEx& ADlg) {
        if (ADlg.EditSearch())
            ADlg.EditSearch()->setText(AText);
        else
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" has no search field";
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Select(int AIndex)
{
    FDescription << QStringLiteral("select %1").arg(AIndex);
    FSteps.push_back([AIndex](TnDlgEx& ADlg) {
        QListWidget* list = ADlg.ListBox();
        // Only the upper bound is checked here, so any negative index passes and means no
        // selection. With 3 items, index 3 fails, index 2 selects the last item, and -1 clears the
        // selection.
        if (!list || AIndex >= list->count()) {
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" has no list item " << AIndex;
            return;
        }
        if (AIndex < 0) {
            // A QListWidget keeps its current row and its selection separately, so both are reset.
            list->clearSelection();
            list->setCurrentRow(-1);
        } else {
            list->setCurrentRow(AIndex);
        }
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Check(const QStringList& AItems)
{
    FDescription << QStringLiteral("check \"%1\"").arg(AItems.join(QLatin1Char(',')));
    FSteps.push_back([AItems](TnDlgEx& ADlg) {
        QListWidget* list = ADlg.ListBox();
        // Only the first item's flags are probed to decide whether the list shows check boxes.
        if (!list || list->count() == 0 || !(list->item(0)->flags() & Qt::ItemIsUserCheckable)) {
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" shows no check boxes";
            return;
        }
        // Every item is set, so items not named become unchecked. Names that match no item are
        // ignored without a failure.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(AItems.contains(list->item(i)->text()) ? Qt::Checked
                                                                                : Qt::Unchecked);
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Color(quint32 AColor)
{
    FDescription << TnDlgColor::ColorToHexText(AColor);
    FSteps.push_back([AColor](TnDlgEx& ADlg) {
        QLineEdit* hex = ADlg.ColorText();
        if (!hex) {
            ADD_FAILURE() << "dialog \"" << ADlg.RawText().toStdString() << "\" has no colour picker";
            return;
        }
        // setText on a QLineEdit does not emit editingFinished, so the signal is emitted by hand
        // and the dialog reads the field as it would after a person's edit.
        hex->setText(TnDlgColor::ColorToHexText(AColor));
        Q_EMIT hex->editingFinished();
    });
    return *this;
}

ScriptedPresenter::Answer& ScriptedPresenter::Answer::Do(std::function<void(TnDlgEx& ADlg)> AStep)
{
    // A custom step has no detail to describe, so failure messages list it only as "step".
    FDescription << QStringLiteral("step");
    FSteps.push_back(std::move(AStep));
    return *this;
}

// --- ScriptedPresenter

ScriptedPresenter::ScriptedPresenter() : FPrevious(SetDlgPresenter(this)) {}

ScriptedPresenter::~ScriptedPresenter()
{
    // The previous presenter is restored before the leftovers are reported, so later dialogs in
    // the same test no longer reach this script.
    SetDlgPresenter(FPrevious);
    for (const auto& expectation : FExpected)
        ADD_FAILURE() << "expected but never asked: " << KindName(expectation->Kind).toStdString() << " \""
                      << expectation->Text.toStdString() << "\"";
}

QString ScriptedPresenter::KindName(TKind AKind)
{
    switch (AKind) {
    case TKind::Dialog:
        return QStringLiteral("Dialog");
    case TKind::FileOpen:
        return QStringLiteral("FileOpen");
    case TKind::FileSave:
        return QStringLiteral("FileSave");
    case TKind::Folder:
        return QStringLiteral("Folder");
    case TKind::OpenDocument:
        return QStringLiteral("OpenDocument");
    case TKind::StartProgram:
        return QStringLiteral("StartProgram");
    }
    // Only reached for a value outside the enumerators, which gives an empty name.
    return QString();
}

ScriptedPresenter::Answer& ScriptedPresenter::Expect(const QString& ARawText)
{
    // The Answer lives on the heap and is owned by the expectation, so the returned reference
    // stays valid while more expectations are queued. It lasts until Take hands the expectation to
    // a caller.
    auto expectation = std::make_unique<TExpectation>();
    expectation->Kind = TKind::Dialog;
    expectation->Text = ARawText;
    expectation->Reply = std::make_unique<Answer>();
    Answer& answer = *expectation->Reply;
    FExpected.push_back(std::move(expectation));
    return answer;
}

ScriptedPresenter::Answer& ScriptedPresenter::ExpectMatch(const QRegularExpression& APattern)
{
    // The pattern text doubles as Text so that failure messages can show it. anchoredPattern
    // forces the whole raw text to match, so "Saved .*" does not match "Not Saved x".
    Answer& answer = Expect(APattern.pattern());
    FExpected.back()->Pattern = QRegularExpression(QRegularExpression::anchoredPattern(APattern.pattern()),
                                                   APattern.patternOptions());
    return answer;
}

void ScriptedPresenter::ExpectFileOpen(const QString& ATitle, const QString& APath)
{
    // Aggregate order is Kind, Text (the title), Path, Result, then an empty Reply. Pattern keeps
    // its default, so the title is compared exactly. Only Path decides the outcome for file
    // choices.
    FExpected.push_back(
        std::unique_ptr<TExpectation>(new TExpectation{TKind::FileOpen, ATitle, APath, true, {}}));
}

void ScriptedPresenter::ExpectFileSave(const QString& ATitle, const QString& APath)
{
    FExpected.push_back(
        std::unique_ptr<TExpectation>(new TExpectation{TKind::FileSave, ATitle, APath, true, {}}));
}

void ScriptedPresenter::ExpectFolder(const QString& ATitle, const QString& ADir)
{
    FExpected.push_back(
        std::unique_ptr<TExpectation>(new TExpectation{TKind::Folder, ATitle, ADir, true, {}}));
}

void ScriptedPresenter::ExpectOpenDocument(const QString& AFileName, bool AResult)
{
    // The file name is the text to match. Result is what OpenDocument will report.
    FExpected.push_back(std::unique_ptr<TExpectation>(
        new TExpectation{TKind::OpenDocument, AFileName, QString(), AResult, {}}));
}

void ScriptedPresenter::ExpectStartProgram(const QString& AProgram, bool AResult)
{
    FExpected.push_back(std::unique_ptr<TExpectation>(
        new TExpectation{TKind::StartProgram, AProgram, QString(), AResult, {}}));
}

std::unique_ptr<ScriptedPresenter::TExpectation> ScriptedPresenter::Take(TKind AKind, const QString& AText)
{
    const QString asked = KindName(AKind) + QStringLiteral(" \"") + AText + QLatin1Char('"');
    if (FExpected.empty()) {
        ADD_FAILURE() << "unexpected " << asked.toStdString() << " (nothing more was expected)";
        return nullptr;
    }
    const TExpectation& front = *FExpected.front();
    // A default-constructed pattern is empty, which selects plain string comparison.
    const bool textFits =
        front.Pattern.pattern().isEmpty() ? front.Text == AText : front.Pattern.match(AText).hasMatch();
    // On a mismatch the front expectation stays queued, so later questions are still compared
    // against it.
    if (front.Kind != AKind || !textFits) {
        ADD_FAILURE() << "unexpected " << asked.toStdString() << "; expected "
                      << KindName(front.Kind).toStdString() << " \"" << front.Text.toStdString() << "\"";
        return nullptr;
    }
    // The expectation is moved out before the pop, because pop_front would destroy the unique_ptr
    // together with its Answer.
    std::unique_ptr<TExpectation> taken = std::move(FExpected.front());
    FExpected.pop_front();
    return taken;
}

TModalResult ScriptedPresenter::ShowDialog(TnDlgEx& ADlg)
{
    const QString raw = ADlg.RawText();
    const std::unique_ptr<TExpectation> expectation = Take(TKind::Dialog, raw);
    if (!expectation) {
        FTranscript << QStringLiteral("Dialog ") + raw + QStringLiteral(" -> unexpected");
        // An unexpected dialog is never shown and answers mrNone.
        return mrNone;
    }
    bool closed = false;
    TModalResult result = mrNone;
    // Only the first close is recorded, so a later close report cannot overwrite result.
    ADlg.BeginShow([&](TModalResult AModalResult) {
        if (!closed) {
            closed = true;
            result = AModalResult;
        }
    });
    // Once the dialog has closed, the remaining steps are skipped and reported, because they would
    // act on a closed dialog.
    for (const auto& step : expectation->Reply->FSteps) {
        if (closed) {
            ADD_FAILURE() << "dialog \"" << raw.toStdString() << "\" closed before its answer ("
                          << expectation->Reply->FDescription.join(QStringLiteral(", ")).toStdString()
                          << ") was complete";
            break;
        }
        step(ADlg);
    }
    // If no step closed the dialog, result stays mrNone.
    if (!closed)
        ADD_FAILURE() << "dialog \"" << raw.toStdString() << "\" is still open after its answer ("
                      << expectation->Reply->FDescription.join(QStringLiteral(", ")).toStdString() << ")";
    // EndShow runs on every path that called BeginShow, including both failure paths above.
    ADlg.EndShow();
    FTranscript << QStringLiteral("Dialog ") + raw + QStringLiteral(" -> ") + QString::number(result);
    return result;
}

bool ScriptedPresenter::ChooseFile(TKind AKind, const TnFileChoice& AChoice, QString& APath)
{
    // The choice is recorded before matching, so FileChoices also lists choices that were
    // unexpected.
    FFileChoices.push_back(AChoice);
    const QString line = KindName(AKind) + QLatin1Char(' ') + AChoice.Title + QStringLiteral(" -> ");
    const std::unique_ptr<TExpectation> expectation = Take(AKind, AChoice.Title);
    if (!expectation) {
        FTranscript << line + QStringLiteral("unexpected");
        return false;
    }
    // An empty scripted path means cancel: the method returns false and leaves APath untouched.
    if (expectation->Path.isEmpty()) {
        FTranscript << line + QStringLiteral("cancel");
        return false;
    }
    APath = expectation->Path;
    FTranscript << line + APath;
    return true;
}

bool ScriptedPresenter::ChooseOpenFile(const TnFileChoice& AChoice, QString& APath)
{
    return ChooseFile(TKind::FileOpen, AChoice, APath);
}

bool ScriptedPresenter::ChooseSaveFile(const TnFileChoice& AChoice, QString& APath)
{
    return ChooseFile(TKind::FileSave, AChoice, APath);
}

bool ScriptedPresenter::ChooseFolder(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                                     bool, QString& ADir)
{
    TnFileChoice choice;
    choice.Title = ATitle;
    // The current directory wins over the root when both are given. The new-folder flag is not
    // recorded.
    choice.InitialDir = ACurrentDir.isEmpty() ? ARoot : ACurrentDir;
    return ChooseFile(TKind::Folder, choice, ADir);
}

bool ScriptedPresenter::OpenDocument(const QString& AFileName)
{
    const std::unique_ptr<TExpectation> expectation = Take(TKind::OpenDocument, AFileName);
    // An unexpected open reports false, whatever the script later holds.
    const bool result = expectation && expectation->Result;
    FTranscript << QStringLiteral("OpenDocument ") + AFileName + QStringLiteral(" -> ") +
                       (expectation ? (result ? QStringLiteral("true") : QStringLiteral("false"))
                                    : QStringLiteral("unexpected"));
    return result;
}

bool ScriptedPresenter::StartProgram(const QString& AProgram, const QStringList& AArguments)
{
    // The arguments are recorded before matching, so ProgramArguments also holds unexpected
    // starts.
    FProgramArguments.push_back(AArguments);
    const std::unique_ptr<TExpectation> expectation = Take(TKind::StartProgram, AProgram);
    const bool result = expectation && expectation->Result;
    QString line = QStringLiteral("StartProgram ") + AProgram;
    // Each argument is bracketed so that empty arguments and ones with spaces stay visible. For
    // example, prog with "a" and "b c" logs as "StartProgram prog [a] [b c] -> true".
    for (const QString& argument : AArguments)
        line += QStringLiteral(" [") + argument + QLatin1Char(']');
    FTranscript << line + QStringLiteral(" -> ") +
                       (expectation ? (result ? QStringLiteral("true") : QStringLiteral("false"))
                                    : QStringLiteral("unexpected"));
    return result;
}
