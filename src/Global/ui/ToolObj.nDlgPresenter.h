#pragma once
// Where the dialog helper meets the screen. Every message, question and input the program puts
// to its user, every file and folder choice and every start of another program goes through the
// current presenter. The program uses the window presenter below (real modal windows, the
// system's file dialogs, the desktop's file associations); tests install a scripted presenter
// that answers instead of a person, so that screens can be tested without one.

#include <QString>
#include <QStringList>

class TnDlgEx;
class QWidget;

// The platform's modal result codes; stored callers compare against these numbers.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;

// What a file chooser starts with.
struct TnFileChoice
{
    QString Title;
    // The file name without folder.
    QString FileName;
    QString InitialDir;
    // Caption and pattern pairs, all separated by "|" ("Layout file|*.Tessora|All|*.*"); a
    // pattern may list several masks separated by ";".
    QString Filter;
    // Added to a typed name that has none; with or without the leading ".".
    QString DefaultExt;
    // Open: only an existing file can be confirmed.
    bool FileMustExist = false;
    // Save: confirming an existing file asks before it is replaced.
    bool PromptOverwrite = false;
};

class TnDlgPresenter
{
public:
    virtual ~TnDlgPresenter();

    // Shows the dialog that ADlg has built, modally, and returns the modal result it closed
    // with. Between ADlg.BeginShow and ADlg.EndShow the dialog's own controls decide when it
    // closes (see TnDlgEx); the presenter only hosts them.
    virtual TModalResult ShowDialog(TnDlgEx& ADlg) = 0;

    // True when the user confirmed a file; APath is then the chosen file with its folder and
    // is left alone otherwise.
    virtual bool ChooseOpenFile(const TnFileChoice& AChoice, QString& APath) = 0;
    virtual bool ChooseSaveFile(const TnFileChoice& AChoice, QString& APath) = 0;
    // True when the user chose a folder (ADir = its path); ADir is left alone otherwise. An empty
    // ARoot means no restriction; ACurrentDir is where the browser starts.
    virtual bool ChooseFolder(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                              bool AAllowNewFolder, QString& ADir) = 0;

    // Opens a file with the program the desktop associates with it; false when that failed.
    virtual bool OpenDocument(const QString& AFileName) = 0;
    // Starts a program detached, each argument passed as one argument whatever it contains;
    // false when it could not be started.
    virtual bool StartProgram(const QString& AProgram, const QStringList& AArguments) = 0;
};

// The presenter of the real program: modal QDialogs centred on the main window, QFileDialog,
// QDesktopServices and QProcess.
class TnDlgWindowPresenter : public TnDlgPresenter
{
public:
    TModalResult ShowDialog(TnDlgEx& ADlg) override;
    bool ChooseOpenFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseSaveFile(const TnFileChoice& AChoice, QString& APath) override;
    bool ChooseFolder(const QString& ATitle, const QString& ARoot, const QString& ACurrentDir,
                      bool AAllowNewFolder, QString& ADir) override;
    bool OpenDocument(const QString& AFileName) override;
    bool StartProgram(const QString& AProgram, const QStringList& AArguments) override;

    // The window dialogs are centred on: the first visible main window, else the active window;
    // null when there is neither (the dialog is then centred on the screen).
    static QWidget* MainWindow();
    // "Caption|*.a;*.b|Caption2|*.c" as QFileDialog name filters ("Caption (*.a *.b)", ...).
    static QStringList NameFilters(const QString& AFilter);
};

// The program-wide current presenter; the window presenter unless another one is installed.
TnDlgPresenter& DlgPresenter();
// Installs APresenter (null restores the window presenter) and returns the previous one, never
// null. The caller keeps owning APresenter and must restore the previous one before freeing it.
TnDlgPresenter* SetDlgPresenter(TnDlgPresenter* APresenter);
