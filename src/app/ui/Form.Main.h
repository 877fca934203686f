#pragma once
// The main screen: a side menu of actions beside a screen host in which exactly one screen
// (Form.Screen.h) is embedded at a time. It owns the job object for the program's lifetime, keeps
// two snapshots of the job's text (the last one written to or read from the job file, and the one
// taken when the current screen was entered), switches screens, saves the job file whenever a
// screen is left and the job changed, creates and loads jobs for the job list, refuses to close
// while a long run holds the processing guard, and opens the template designer and the settings.
//
// TFormMain is no window: its root LayoutFormMain() lives in the host window (Form.AppVemitra.h),
// which forwards its show, close and destruction here.
//
// Screens call:
//   UpdateGUI(caption)          refresh the side menu and show the caption with the job's name
//   NewJob / LoadJob            the job list's create and open
//   DiscardChanges(ask)         back to the job as it was when the screen was entered
//   SaveJob(csv) and the four snapshot operations
//   NextForm / TimedNextForm    switch screens (now / once the event loop runs again)
//   TProcessingGuard            held by an import or export run for its whole length
//
// Every menu click, timer tick and host event runs guarded (App.Guard.h).

#include "Rules.Screen.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class TDocTree;
class TFormDocEdit;
class TFormGpApi;
class TFormJob;
class TFormOptions;
class TFormScreen;
class TMatJob;
class TnHtmlLabel;
struct TJobNameCheck;

class TFormMain : public QObject
{
public:
    // The start-up work: creates the program-wide singletons (TAppGlobals::CreateGlobals), styles
    // the shared dialog helper, creates the empty job, takes both snapshots and refreshes the menu.
    explicit TFormMain(QObject* AParent = nullptr);
    // Frees the screens, the connection panel, the designer and the job object.
    ~TFormMain() override;
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // The root widget the host window takes.
    QWidget* LayoutFormMain() const { return FLayoutFormMain; }
    // The program's dark style sheet ("tintedbutton" and "toolbutton" are its button styles).
    static QString StyleBookDark();

    // --- For the screens.
    // Enables the side-menu actions for the job's state and shows the caption, followed small and
    // grey by the job's folder name.
    void UpdateGUI(const QString& AScreenCaption);
    // False while a long run works: the side menu is disabled and closing is refused. Setting it
    // refreshes the menu with an empty caption.
    bool AllowClose() const { return FAllowClose; }
    void SetAllowClose(bool AValue);

    // Held by an import or export run for its whole length: AllowClose is off; on every way out,
    // exceptions included, the client's OnProgress and OnMessage are detached, AllowClose is back
    // and the current screen refreshes.
    class TProcessingGuard
    {
    public:
        explicit TProcessingGuard(TFormMain& AFormMain);
        ~TProcessingGuard();
        TProcessingGuard(const TProcessingGuard&) = delete;
        TProcessingGuard& operator=(const TProcessingGuard&) = delete;

    private:
        TFormMain& FFormMain;
        bool FPrevious;
    };

    // Creates the job folder AJobname (made a valid folder name) in the working folder, writes a
    // new job file there and loads that job, as LoadJob does. Refused with a message, changing
    // nothing: a name that cannot be a job's folder (Rules.JobFolder.h), a folder of that name
    // (letter case ignored) that holds a job file, a folder that cannot be created (the system's
    // reason below) or a job file that cannot be written. A folder of that name without job file
    // becomes the job, its files kept. A failed write of the current job is tried first; failing
    // again, nothing happens. True when the job was made.
    bool NewJob(const QString& AJobname);
    // The same for a folder of the working folder made outside the program, under the name it
    // has: the job is made in that folder or refused with the reason, never in another one.
    bool NewJobInFolder(const QString& AFolderName);
    // Loads the job of the folder AJobname with its participant table; rows of the table whose
    // quotes are not closed are named in a message, and a table that cannot be read is named with
    // the reason (the job then has no rows). A job file that cannot be read leaves the job object
    // and both snapshots as they are and shows why. A failed write of the current job is tried
    // first; failing again, nothing is loaded. The job already loaded is not loaded again (that
    // would log out and drop corrections not yet in its file): only its table is read again when
    // it changed on disk. True when loaded.
    bool LoadJob(const QString& AJobname);
    // Reads the loaded job's participant table again when its file changed on disk since the job
    // last read or wrote it (TMatJob::ReloadCsvIfChanged). Every such look, also one of a run's,
    // tells the operator what they must know: rows whose quotes are not closed (not here with
    // AShowOpenQuotes false, for a caller that names them itself), a file that cannot be read.
    // True when the table holds other rows now; the caller refreshes what shows them, the side
    // menu included.
    bool ReloadChangedCsv(bool AShowOpenQuotes = true);
    // With AShowDialog asks whether to discard; only "Discard" (or no question) reloads the job
    // from the snapshot taken when the screen was entered (the participant table stays) and gives
    // true.
    bool DiscardChanges(bool AShowDialog);
    // Writes the job file when the job's text differs from the disk snapshot (only for a loaded
    // job) and takes the snapshot once the write succeeded, so that a failed write is tried again
    // on the next leave. With ASaveCsv also writes the participant table. False when a write failed.
    bool SaveJob(bool ASaveCsv);
    void SaveJobDiskSnapshot();
    void LoadJobDiskSnapshot();
    void SaveJobUndoSnapshot();
    void LoadJobUndoSnapshot();
    const QString& JobDiskSnapshotStr() const { return FJobDiskSnapshotStr; }
    const QString& JobUndoSnapshotStr() const { return FJobUndoSnapshotStr; }

    // Switches to the screen (nothing when it is the current one, nothing for the screens of a job
    // while none is loaded, and nothing when the current screen refuses to be left). A switch or a
    // close asked while a switch processes pending messages runs after it, the latest request
    // winning.
    void NextForm(TNextForm ANextForm);
    // Switches once the event loop runs again.
    void TimedNextForm(TNextForm ANextForm);
    TNextForm CurrForm() const { return FCurrForm; }

    TMatJob& MatJob() const { return *FMatJob; }
    // The form of a screen while it exists (both exports share one); null otherwise.
    TFormScreen* Screen(TNextForm AScreen) const;
    TFormJob* FormJob() const;
    // The connection panel while the import or an export screen is current.
    TFormGpApi* FormGpApi() const { return FFormGpApi.get(); }
    QAction* Action(TMainAction AAction) const { return FActions.at(size_t(AAction)); }
    // The template designer and its document, once the designer was opened.
    TFormDocEdit* FormDocEdit() const { return FFormDocEdit.get(); }
    TDocTree* DesignerDocTree() const { return FDocTree.get(); }

    // --- For the host window.
    // The show handler: switches to the job list.
    void FormShow();
    // The close question: false while a run works (with a message), while a switch runs (the
    // close then follows the switch) or when the current screen refuses to be left; otherwise
    // leaves the current screen and gives true. When the job file cannot be written, asks whether
    // to close anyway.
    bool FormCloseQuery();
    // The session ends (log-off, shut-down): writes the options file when it changed.
    void FormSaveState();
    // Asks the host to close again; used for a close that waited for a switch.
    std::function<void()> OnCloseRequest;

    // --- Handlers.
    // Opens the template designer in a dialog; on first use it is made with an ID-1 page and the
    // program's placeholders, and asks for the page settings. Closing asks while the document has
    // changes that can be undone.
    void ActionDesignerExecute();
    void ActionOptionsExecute();
    // The hidden menu: the host window to full / half screen.
    void MenuItem1Click();
    void MenuItem2Click();

private:
    struct TPending
    {
        enum class TKind : uint8_t { None, Switch, Close };
        TKind Kind = TKind::None;
        TNextForm Target = TNextForm::NoAction;
    };

    void BuildControls();
    bool CreateJob(const TJobNameCheck& ACheck);
    bool OpenJob(const QString& AJobname);
    void ActionChangeScreen(TMainAction AAction);
    void RunSwitch(TNextForm ANextForm);
    void LeaveScreen();
    void EnterScreen(TNextForm ANextForm);
    void FreeForm(TNextForm AScreen);
    void FreePanel();
    void CreateDesigner();
    bool DesignerMayClose();
    void ProcessMessages();
    QString FolderMain() const;

    QPointer<QWidget> FLayoutFormMain; // owned until the host takes it
    QWidget* FLayoutMenu = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FLayoutFormParent = nullptr;
    TnHtmlLabel* FLabelScreenCaption = nullptr;
    QMenu* FPopupMenuHidden = nullptr;
    QTimer* FTimerNextForm = nullptr;
    std::array<QAction*, MainActionCount> FActions{};

    std::unique_ptr<TMatJob> FMatJob;
    std::map<TNextForm, std::unique_ptr<TFormScreen>> FForms;
    std::unique_ptr<TFormGpApi> FFormGpApi;
    std::unique_ptr<TFormOptions> FFormOptions;
    // The designer goes before its document.
    std::unique_ptr<TDocTree> FDocTree;
    std::unique_ptr<TFormDocEdit> FFormDocEdit;

    TNextForm FCurrForm = TNextForm::NoAction;
    TNextForm FTimedNextForm = TNextForm::NoAction;
    bool FAllowClose = true;
    // The title the current screen gave last.
    QString FScreenCaption;
    bool FSwitching = false;
    // Off while a caller of ReloadChangedCsv names rows with open quotes itself.
    bool FNameOpenQuotes = true;
    TPending FPending;
    QString FJobDiskSnapshotStr;
    QString FJobUndoSnapshotStr;
};
