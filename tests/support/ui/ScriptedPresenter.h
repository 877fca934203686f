#pragma once
// A dialog presenter that answers instead of a person. While it lives it is the program-wide
// presenter. A test lists, in order, what it expects the code under test to ask, and how each
// question is answered:
//
//     ScriptedPresenter script;
//     script.Expect("Confirmation|Some changes are not saved. Do you really want to discard changes?")
//         .Click("Discard");
//     script.Expect("Rename|New name:").Text("Front page").Click(mrOk);
//     script.ExpectFileOpen("Open layout", "/tmp/a.Tessora");
//     ... run the code ...
//
// Dialogs are matched by their raw "Title|Message" text as the code passed it (before "<BR>"
// becomes a line break). A question that was not expected next, or an expectation still
// unanswered when the presenter goes, fails the running test (ADD_FAILURE). Every question is
// written to the transcript with its answer.
//
// An answer works on the dialog's real controls (typing into the edit, clicking a button, ...),
// so the dialog computes its results exactly as it does for a person. The steps run in order;
// after the last one the dialog must have closed, otherwise the test fails (a refusing
// allow-close handler is shown by answering with a click, a step that changes the situation,
// and a second click).

#include "ToolObj.nDlgPresenter.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class ScriptedPresenter : public TnDlgPresenter
{
public:
    // The steps that answer one dialog.
    class Answer
    {
    public:
        // Clicks the first button with that modal result / that caption.
        Answer& Click(TModalResult AModalResult);
        Answer& Click(const QString& ACaption);
        // The keys Enter (pressed in an input) and Escape, and closing the window by its frame.
        Answer& Enter();
        Answer& Escape();
        Answer& CloseWindow();
        // Replaces the text of the dialog's edit or memo (memo lines separated by "\n").
        Answer& Text(const QString& AText);
        // Types into the list's search field.
        Answer& Search(const QString& AText);
        // Selects a list item (-1: none).
        Answer& Select(int AIndex);
        // Checks exactly the list items with these texts (the check boxes must be shown).
        Answer& Check(const QStringList& AItems);
        // Types "#AARRGGBB" into the colour picker's hex field and finishes the edit.
        Answer& Color(quint32 AColor);
        // Reaches into the built dialog (an embedded control, a progress bar, ...).
        Answer& Do(std::function<void(TnDlgEx& ADlg)> AStep);

    private:
        friend class ScriptedPresenter;
        std::vector<std::function<void(TnDlgEx&)>> FSteps;
        QStringList FDescription;
    };

    ScriptedPresenter();
    ~ScriptedPresenter() override;
    ScriptedPresenter(const ScriptedPresenter&) = delete;
    ScriptedPresenter& operator=(const ScriptedPresenter&) = delete;

    // The next dialog must have this raw text; returns its answer to be filled in.
    Answer& Expect(const QString& ARawText);
    // The same for a text that the test cannot know to the letter (a time stamp in a file name):
    // the whole raw text must match APattern. The transcript shows the text as asked.
    Answer& ExpectMatch(const QRegularExpression& APattern);
    // The next question must be this file or folder choice (by title); an empty path cancels.
    void ExpectFileOpen(const QString& ATitle, const QString& APath);
    void ExpectFileSave(const QString& ATitle, const QString& APath);
    void ExpectFolder(const QString& ATitle, const QString& ADir);
    // The next question must open this file / start this program; AResult is what it reports.
    void ExpectOpenDocument(const QString& AFileName, bool AResult = true);
    void ExpectStartProgram(const QString& AProgram, bool AResult = true);

    // One line per question: "Dialog Title|Message -> 1", "FileOpen Title -> /path" (or
    // "-> cancel"), "Folder Title -> /dir", "OpenDocument /file -> true",
    // "StartProgram prog [arg1] [arg2] -> true".
    const QStringList& Transcript() const { return FTranscript; }
    // Expectations not yet answered.
    int Pending() const { return int(FExpected.size()); }
    // The file choices the code asked for, as it asked them (title, name, folder, filter ...).
    const std::vector<TnFileChoice>& FileChoices() const { return FFileChoices; }
    // The arguments of every program start, in order.
    const std::vector<QStringList>& ProgramArguments() const { return FProgramArguments; }

    TModalResult ShowDialog(TnDlgEx& ADlg) override;
    bool ChooseOpenFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseSaveFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseFolder(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                      bool AAllowNewFolder, QString& ADir) override;
    bool OpenDocument(const QString& AFileName) override;
    bool StartProgram(const QString& AProgram, const QStringList& AArguments) override;

private:
    enum class TKind { Dialog, FileOpen, FileSave, Folder, OpenDocument, StartProgram };
    struct TExpectation
    {
        TKind Kind;
        QString Text;
        QString Path;
        bool Result = true;
        std::unique_ptr<Answer> Reply;
        // When valid, the text is matched against it instead of compared.
        QRegularExpression Pattern = QRegularExpression();
    };
    static QString KindName(TKind AKind);
    // The front expectation when it is of this kind and text; otherwise fails the test and
    // returns null (the question is then refused).
    std::unique_ptr<TExpectation> Take(TKind AKind, const QString& AText);
    bool ChooseFile(TKind AKind, const TnFileChoice& AChoice, QString& APath);

    std::deque<std::unique_ptr<TExpectation>> FExpected;
    QStringList FTranscript;
    std::vector<TnFileChoice> FFileChoices;
    std::vector<QStringList> FProgramArguments;
    TnDlgPresenter* FPrevious = nullptr;
};
