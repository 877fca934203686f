#pragma once
// The connection panel: the operator's handle on the photo service. It shows whether the client
// is logged in and as whom, logs in or changes the user, picks the service job that belongs to
// the local job and saves the communication log.
//
// The panel is never shown on its own: a hosting screen (import, export) moves the widget
// LayoutGpConnect() into its own layout while it is shown, takes it out again (setParent(nullptr))
// before it goes, and sets OnUpdateGUI to its own refresh. The main window creates the panel,
// prepares it with the current job and frees it when that screen is left. The panel owns
// LayoutGpConnect(); a host that is deleted with the layout still inside does not leave the panel
// with a dangling widget.
//
// The login and the chosen service job live in the local job's name/value data ("GpUserName",
// "GpPassword", "GpJobID", "GpJobName", "GpJobInternalName"), so each job remembers its own
// account and service job; the access token lives only in the client.
//
// Dialogs go through the dialog helper given to the constructor (the program passes its
// program-wide gDlg; tests pass a local one and answer through a scripted presenter).
//
//     auto* panel = new TFormGpApi(*gDlg, mainWindow);
//     panel->Prepare(matJob.JobData(), *gGPApi, gOpt->GetAsStrDefSection("FolderMain"));
//     screenLayout->addWidget(panel->LayoutGpConnect());
//     panel->OnUpdateGUI = [screen] { screen->UpdateGUI(); };

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class TGPApi;
class TnDlg;
class TnStringList;

class TFormGpApi : public QObject
{
    Q_OBJECT

public:
    explicit TFormGpApi(TnDlg& ADlg, QWidget* AParent = nullptr);
    ~TFormGpApi() override;
    TFormGpApi(const TFormGpApi&) = delete;
    TFormGpApi& operator=(const TFormGpApi&) = delete;

    // Binds the panel to a job's data and the client and copies the job's login into the client
    // (trimmed by it); no login is attempted. AWorkingFolder is the option "FolderMain", where the
    // communication log is saved. Job data and client must outlive the panel or the next Prepare.
    void Prepare(TnStringList& AJobData, TGPApi& AClient, const QString& AWorkingFolder);

    // The panel's top widget (objectName "LayoutGpConnect", 569 x 120).
    QWidget* LayoutGpConnect() const { return FLayoutGpConnect; }

    // "<GpJobName> (<GpJobInternalName>)" of the bound job; " ()" before Prepare.
    QString JobCaption() const;

    // A hosting screen takes LayoutGpConnect into AHost (top-aligned, AHost as high as the panel)
    // and sets OnUpdateGUI to its own refresh; Release gives the layout back (when AHost still
    // holds it) and unhooks.
    void Embed(QWidget* AHost, std::function<void()> AOnUpdateGUI);
    void Release(QWidget* AHost);

    // Refreshes texts and buttons from the client's token and the job's data, then calls
    // OnUpdateGUI when set. Without a token the login line says why when the client knows (a
    // refused login, a login the service no longer takes); after a job list that could not be
    // loaded the job line says so.
    void UpdateGUI();
    std::function<void()> OnUpdateGUI;

    // The click handlers. Each is an event entry point: nothing it meets escapes to the event
    // loop, and before Prepare it does nothing.
    // Asks user name and password, stores them in the job and logs in.
    void ButtonLoginNewClick();
    void ButtonLoginChangeClick();
    // Loads the service's job list and lets the operator choose; the choice goes into the job
    // data only (the client's CurrentJobID is set by the import and export when they start).
    void ButtonJobSelectClick();
    // Saves the client's full log to "Log_Vemitra_<yyyymmdd@hhnnss>.txt" in the working folder
    // (UTF-8, CR LF, replaced atomically) and shows the user log. A log that cannot be saved is
    // reported by its name and the user log is not shown as if it had been.
    void LabelLogClick();

private:
    void BuildControls();
    void Login();
    // Runs an event entry point: an exception ends it with a message instead of reaching the
    // event loop, and the panel is refreshed afterwards.
    void Guarded(const std::function<void()>& AAction);

    TnDlg& FDlg;
    TnStringList* FJobData = nullptr;
    TGPApi* FClient = nullptr;
    QString FWorkingFolder;
    // Why the last job choice had no list to offer; shown in the job line until the next one.
    QString FJobListProblem;

    QPointer<QWidget> FLayoutGpConnect;
    QPushButton* FButtonLoginNew = nullptr;
    QPushButton* FButtonLoginChange = nullptr;
    QLabel* FLabelLoginText = nullptr;
    QPushButton* FButtonJobSelect = nullptr;
    QLabel* FLabelJobSelect = nullptr;
    QLabel* FLabel5 = nullptr;
};
