/*
 * Drives the main window: the side menu of action buttons, the caption label and the area where
 * one screen at a time is embedded. It owns the job object that the screens hold, plus two
 * serialized copies of it: the disk snapshot, which decides whether SaveJob writes, and the undo
 * snapshot, to which DiscardChanges returns. Screen changes go through NextForm and RunSwitch.
 * These leave the current screen and enter the next according to its ScreenLife entry. Requests
 * that arrive while pending events run during a switch are queued in FPending, so the latest one
 * runs afterwards. TProcessingGuard turns closing off for the length of a run. The options dialog
 * and the template designer are made on first use and kept.
 */
#include "Form.Main.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Fmx.nHtmlLabel.h"
#include "Form.DocEdit.h"
#include "Form.GpApi.h"
#include "Form.Job.h"
#include "Form.Options.h"
#include "Form.Screen.h"
#include "Form.ScreenFactories.h"
#include "GP_API.h"
#include "Obj.DocTree.h"
#include "Obj.MatJob.h"
#include "Rules.JobFolder.h"
#include "Sys.DockLayout.h"
#include "Sys.Errors.h"
#include "ToolClass.nFMXTools.h"
#include "ToolClass.nFile.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <cmath>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

namespace {

// One style lookup shared by the menu buttons and the dialog helper's buttons.
const QString ButtonStyleTinted = QStringLiteral("tintedbutton");

QString TintText(quint32 AColor)
{
    // Only the low 24 bits are kept, as six upper-case hex digits: 0xFF6485C3 gives "#6485C3".
    return QStringLiteral("#%1").arg(AColor & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The new job's stored values.
void SetNewJobData(TMatJob& AMatJob)
{
    AMatJob.JobData().SetValue(QStringLiteral("OverwriteExisting"), QStringLiteral("True"));
    AMatJob.JobData().SetValue(QStringLiteral("SkipIfImageMissing"), QStringLiteral("False"));
}

void ShowProblem(const QString& AText)
{
    gDlg->MsgOK(AText).Show();
}

bool MayLeave(TFormScreen* AScreen)
{
    // With no screen there is nothing to refuse, so leaving is allowed.
    return !AScreen || AScreen->MayLeave();
}

} // namespace

// --- Construction

TFormMain::TFormMain(QObject* AParent) : QObject(AParent)
{
    BuildControls();

    // gDlg exists only after CreateGlobals, so its styling follows this call.
    TAppGlobals::CreateGlobals();
    gDlg->SetStyleBook(StyleBookDark());
    gDlg->SetButtonStyleLookup(ButtonStyleTinted);
    FAllowClose = true;
    // Made before the reload hook and the snapshots, which all use it.
    FMatJob = std::make_unique<TMatJob>();
    // Whoever finds the table changed on disk (a screen's entry, a run's start, the editor), the
    // operator hears of it here.
    FMatJob->OnCsvReload = [this](const TCsvReload& AReload) {
        // Every message is shown except one about open quotes during a ReloadChangedCsv(false)
        // call; FNameOpenQuotes is true at all other times.
        if (!AReload.Message.isEmpty() && (FNameOpenQuotes || AReload.Kind != TCsvReload::TKind::OpenQuotes))
            ShowProblem(AReload.Message);
    };
    FCurrForm = TNextForm::NoAction;
    // Both snapshots start from the empty job, so SaveJob writes nothing until it changes.
    SaveJobDiskSnapshot();
    SaveJobUndoSnapshot();
    UpdateGUI(QString());

#ifndef QT_NO_SESSIONMANAGER
    // When the session asks applications to save their data, the options are stored.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { Guarded([this] { FormSaveState(); }); });
#endif
}

TFormMain::~TFormMain()
{
    // The screens and the panel hold the job: they go first.
    FForms.clear();
    FFormGpApi.reset();
    FFormOptions.reset();
    FFormDocEdit.reset();
    FDocTree.reset();
    // The designer holds a raw pointer to the doc tree, so the designer goes first and the tree
    // after it.
    FMatJob.reset();
    // When the layout has been put into a window, that parent deletes it; only a layout without a
    // parent is deleted here.
    if (FLayoutFormMain && !FLayoutFormMain->parent()) delete FLayoutFormMain.data();
}

QString TFormMain::StyleBookDark()
{
    // Read once. A missing resource gives an empty sheet instead of an error.
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/vemitra/Dark.qss"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return sheet;
}

void TFormMain::BuildControls()
{
    FLayoutFormMain = new QWidget;
    FLayoutFormMain->setObjectName(QStringLiteral("LayoutFormMain"));
    auto* dock = new TDockLayout(FLayoutFormMain);

    FSplitter = new QSplitter(Qt::Horizontal);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    // The 16-pixel handle doubles as the gap between the menu and the screen.
    FSplitter->setHandleWidth(16);
    FSplitter->setChildrenCollapsible(false);
    dock->AddWidget(FSplitter, TAlignLayout::Client);

    auto* menu = new QFrame;
    FLayoutMenu = menu;
    menu->setObjectName(QStringLiteral("LayoutMenu"));
    menu->setMinimumWidth(20);
    auto* menuDock = new TDockLayout(menu);
    menuDock->setContentsMargins(8, 8, 8, 8);
    auto* shadow = new QGraphicsDropShadowEffect(menu);
    const double toRadians = std::acos(-1.0) / 180.0;
    // An offset of 3 pixels at 45 degrees comes to about 2.12 pixels right and 2.12 down.
    shadow->setOffset(3 * std::cos(45 * toRadians), 3 * std::sin(45 * toRadians));
    shadow->setBlurRadius(6);
    shadow->setColor(QColor(0, 0, 0, 128));
    menu->setGraphicsEffect(shadow);
    FSplitter->addWidget(menu);

    FLayoutFormParent = new QWidget;
    FLayoutFormParent->setObjectName(QStringLiteral("LayoutFormParent"));
    auto* parentDock = new TDockLayout(FLayoutFormParent);
    FLabelScreenCaption = new TnHtmlLabel;
    FLabelScreenCaption->setObjectName(QStringLiteral("LabelScreenCaption"));
    parentDock->AddWidget(FLabelScreenCaption, TAlignLayout::Top, QMargins(0, 0, 0, 16));
    FSplitter->addWidget(FLayoutFormParent);
    // Width gained by resizing goes to the screen area; the menu starts at 161 pixels and the
    // screen area at 1103.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({161, 1103});

    // The actions and their buttons. The bottom part is filled from the bottom edge upwards.
    auto addGroupCaption = [](TDockLayout* ADock, const char* ACaption, TAlignLayout AAlign) {
        auto* label = new QLabel(QString::fromLatin1(ACaption));
        label->setProperty("menuGroup", true);
        ADock->AddWidget(label, AAlign);
    };
    // Kept per action, so that the bottom buttons can be placed later in reverse order.
    std::array<QPushButton*, MainActionCount> buttons{};
    for (const TMainActionInfo& info : MainActions()) {
        const QString name = nRttiTools::EnumToStr(info.Action);
        auto* action = new QAction(QString::fromLatin1(info.Text), this);
        action->setObjectName(name);
        FActions[size_t(info.Action)] = action;
        auto* button = new QPushButton(action->text());
        // The first six characters are swapped for "Button", so a name "ActionJob" would give
        // "ButtonJob".
        button->setObjectName(QStringLiteral("Button") + name.mid(int(qstrlen("Action"))));
        button->setFixedHeight(24);
        button->setProperty(nFMXTools::StyleLookupProperty, ButtonStyleTinted);
        button->setProperty("tint", TintText(info.Tint));
        // A click goes through the action, and the button copies the action's enabled state
        // whenever it changes; UpdateGUI therefore only sets the actions.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        buttons[size_t(info.Action)] = button;
        const TMainAction id = info.Action;
        connect(action, &QAction::triggered, this, [this, id] {
            Guarded([this, id] {
                // Designer and options open dialogs; every other action switches to its screen.
                if (id == TMainAction::ActionDesigner)
                    ActionDesignerExecute();
                else if (id == TMainAction::ActionOptions)
                    ActionOptionsExecute();
                else
                    ActionChangeScreen(id);
            });
        });
        // Top-part buttons go in list order from the top, each group caption just before its first
        // button.
        if (!info.BottomPart) {
            if (info.GroupCaption) addGroupCaption(menuDock, info.GroupCaption, TAlignLayout::Top);
            menuDock->AddWidget(button, TAlignLayout::Top, QMargins(0, 0, 0, 8));
        }
    }

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("ImageLogo"));
    logo->setPixmap(QPixmap(QStringLiteral(":/vemitra/Logo.png")));
    logo->setAlignment(Qt::AlignCenter);
    // The resize menu is reached only by right-clicking the logo.
    logo->setContextMenuPolicy(Qt::CustomContextMenu);
    FPopupMenuHidden = new QMenu(logo);
    FPopupMenuHidden->setObjectName(QStringLiteral("PopupMenuHidden"));
    QAction* item1 = FPopupMenuHidden->addAction(QStringLiteral("Resize application to full screen"));
    item1->setObjectName(QStringLiteral("MenuItem1"));
    connect(item1, &QAction::triggered, this, [this] { Guarded([this] { MenuItem1Click(); }); });
    QAction* item2 = FPopupMenuHidden->addAction(QStringLiteral("Resize application to half screen"));
    item2->setObjectName(QStringLiteral("MenuItem2"));
    connect(item2, &QAction::triggered, this, [this] { Guarded([this] { MenuItem2Click(); }); });
    connect(logo, &QWidget::customContextMenuRequested, logo,
            [this, logo](const QPoint& APos) { FPopupMenuHidden->popup(logo->mapToGlobal(APos)); });
    // Docked first, the logo takes the very bottom. Walking the list backwards then stacks the
    // bottom buttons upwards in list order, and a caption added after its group's first button
    // lands above that group.
    menuDock->AddWidget(logo, TAlignLayout::Bottom);
    for (auto it = MainActions().crbegin(); it != MainActions().crend(); ++it) {
        if (!it->BottomPart) continue;
        menuDock->AddWidget(buttons[size_t(it->Action)], TAlignLayout::Bottom, QMargins(0, 0, 0, 8));
        if (it->GroupCaption) addGroupCaption(menuDock, it->GroupCaption, TAlignLayout::Bottom);
    }

    FTimerNextForm = new QTimer(this);
    FTimerNextForm->setObjectName(QStringLiteral("TimerNextForm"));
    FTimerNextForm->setSingleShot(true);
    // Single-shot at 1 ms: the switch runs once the current event has finished.
    FTimerNextForm->setInterval(1);
    connect(FTimerNextForm, &QTimer::timeout, this, [this] {
        Guarded([this] {
            // NextForm gets the latest target stored by TimedNextForm.
            FTimerNextForm->stop();
            NextForm(FTimedNextForm);
        });
    });
}

// --- Menu and caption

void TFormMain::UpdateGUI(const QString& AScreenCaption)
{
    TMenuInput input;
    input.HasJob = bool(FMatJob);
    input.AllowClose = FAllowClose;
    if (FMatJob) {
        input.Loaded = !FMatJob->FileName().isEmpty();
        // Ready needs a job file plus at least one table row and at least one template.
        input.Ready = input.Loaded && FMatJob->CsvList().Count() > 0 && FMatJob->TmpList().Count() > 0;
    }
    // A screen whose factory is not registered keeps its action disabled.
    input.HasScreen = [](TNextForm AScreen) { return TScreenFactories::Has(AScreen); };
    const std::array<bool, MainActionCount> enabled = MenuEnabled(input);
    for (size_t i = 0; i < enabled.size(); ++i)
        FActions[i]->setEnabled(enabled[i]);
    const QString folder = FMatJob ? nPath::ExtractParentPathname(FMatJob->FileName()) : QString();
    FScreenCaption = AScreenCaption;
    FLabelScreenCaption->SetText(MainCaption(AScreenCaption, bool(FMatJob), folder));
}

void TFormMain::SetAllowClose(bool AValue)
{
    FAllowClose = AValue;
    // The menu follows; the screen's title stays while a run asks its first question.
    UpdateGUI(FScreenCaption);
}

TFormMain::TProcessingGuard::TProcessingGuard(TFormMain& AFormMain)
    : FFormMain(AFormMain), FPrevious(AFormMain.AllowClose())
{
    FFormMain.SetAllowClose(false);
}

TFormMain::TProcessingGuard::~TProcessingGuard()
{
    // A destructor must not throw: what the refresh raises is shown like any handler's failure.
    Guarded([this] {
        // The API's progress and message handlers are detached before anything else runs, so no
        // screen is called back after its run.
        if (gGPApi) {
            gGPApi->OnProgress = nullptr;
            gGPApi->OnMessage = nullptr;
        }
        FFormMain.SetAllowClose(FPrevious);
        // The current screen redraws with closing allowed again.
        if (TFormScreen* screen = FFormMain.Screen(FFormMain.CurrForm())) screen->UpdateGUI();
    });
}

// --- Job snapshots and files

bool TFormMain::SaveJob(bool ASaveCsv)
{
    bool ok = true;
    const QString text = FMatJob->SaveToString();
    // The job is written only when its serialized text differs from the last saved text. A job
    // without a file name counts as saved, and a failed write leaves the snapshot unchanged so the
    // next call tries again.
    if (text != FJobDiskSnapshotStr) {
        if (!FMatJob->FileName().isEmpty()) ok = FMatJob->SaveToFile();
        if (ok) FJobDiskSnapshotStr = text;
    }
    // The table is saved even when the job file failed, and either failure makes the result false.
    if (ASaveCsv && !FMatJob->FileName().isEmpty()) ok = FMatJob->SaveCsvFile() && ok;
    return ok;
}

void TFormMain::SaveJobDiskSnapshot()
{
    FJobDiskSnapshotStr = FMatJob->SaveToString();
}

void TFormMain::LoadJobDiskSnapshot()
{
    // The current file name is kept; only the content goes back.
    FMatJob->LoadFromString(FJobDiskSnapshotStr, FMatJob->FileName());
}

void TFormMain::SaveJobUndoSnapshot()
{
    FJobUndoSnapshotStr = FMatJob->SaveToString();
}

void TFormMain::LoadJobUndoSnapshot()
{
    // The undo snapshot is taken by each screen switch and each job open, so this returns to the
    // state at that moment.
    FMatJob->LoadFromString(FJobUndoSnapshotStr, FMatJob->FileName());
}

bool TFormMain::DiscardChanges(bool AShowDialog)
{
    if (AShowDialog) {
        // Only a click on "Discard" throws the changes away; Escape and the window's frame keep them.
        const bool keep = gDlg->Msg(QStringLiteral("Confirmation|Do you really want to discard changes?"))
                              .ButtonOK(QStringLiteral("Don't discard"))
                              .ButtonCancel(QStringLiteral("Discard"))
                              .EscapeResult(mrOk)
                              .Show();
        if (keep) return false;
    }
    LoadJobUndoSnapshot();
    return true;
}

QString TFormMain::FolderMain() const
{
    return gOpt->GetAsStrDefSection(OptFolderMain);
}

bool TFormMain::NewJob(const QString& AJobname)
{
    // If the current job cannot be saved, nothing is made and the current job stays loaded.
    if (!SaveJob(false)) return false;
    return CreateJob(TJobFolder::CheckNewJobName(FolderMain(), AJobname));
}

bool TFormMain::NewJobInFolder(const QString& AFolderName)
{
    if (!SaveJob(false)) return false;
    return CreateJob(TJobFolder::CheckJobFolder(FolderMain(), AFolderName));
}

bool TFormMain::CreateJob(const TJobNameCheck& ACheck)
{
    if (ACheck.Result != TJobNameCheck::TResult::Ok) {
        ShowProblem(ACheck.Message);
        return false;
    }
    const QString folderMain = FolderMain();
    const QString folder = nPath::Combine(folderMain, ACheck.FolderName);
    // Recorded before creating, so that after a failed write only a folder made here is removed;
    // rmdir removes only an empty folder.
    const bool created = !QFileInfo(folder).isDir();
    QString reason;
    if (!TJobFolder::CreateFolder(folder, reason)) {
        ShowProblem(QStringLiteral("Problem|The job folder \"%1\" could not be created.<BR><BR>%2")
                        .arg(folder, reason));
        return false;
    }
    // The file is written before the job object changes, so that a failed write changes nothing.
    TMatJob fresh;
    SetNewJobData(fresh);
    // A fresh job with the new-job values is written to the job file and then opened like any job.
    if (!fresh.SaveToFile(TJobFolder::JobFile(folderMain, ACheck.FolderName))) {
        if (created) QDir().rmdir(folder);
        return false;
    }
    return OpenJob(ACheck.FolderName);
}

bool TFormMain::LoadJob(const QString& AJobname)
{
    // The job already loaded only gets its table re-read and reports success, without saving or
    // opening.
    if (!FMatJob->FileName().isEmpty() &&
        TJobFolder::JobFile(FolderMain(), AJobname) == FMatJob->FileName()) {
        ReloadChangedCsv();
        return true;
    }
    if (!SaveJob(false)) return false;
    return OpenJob(AJobname);
}

bool TFormMain::ReloadChangedCsv(bool AShowOpenQuotes)
{
    FNameOpenQuotes = AShowOpenQuotes;
    // The scope guard resets the flag even when the reload throws, so later reloads name open
    // quotes again.
    const auto named = qScopeGuard([this] { FNameOpenQuotes = true; });
    // True only when the table's rows were replaced.
    return FMatJob->ReloadCsvIfChanged().RowsReplaced();
}

bool TFormMain::OpenJob(const QString& AJobname)
{
    const QString jobFile = TJobFolder::JobFile(FolderMain(), AJobname);
    // Read aside first: a job file that cannot be read leaves the job the screens hold untouched.
    TMatJob loaded;
    try {
        loaded.LoadFromFile(jobFile);
    } catch (const Exception& AError) {
        ShowProblem(QStringLiteral("Problem|Job \"%1\" could not be loaded.<BR><BR>%2")
                        .arg(AJobname, AError.Message()));
        return false;
    }

    // The API token is emptied when another job is opened.
    gGPApi->SetToken(QString());
    FMatJob->Clear();
    // Copied into the existing object, so the pointers that screens and the panel hold stay valid.
    FMatJob->LoadFromString(loaded.SaveToString(), jobFile);
    // Both snapshots equal the opened job: nothing to save yet, and undo returns to this state.
    SaveJobDiskSnapshot();
    SaveJobUndoSnapshot();
    // The cleared job knows no table file, so this reads it. Open quotes are shown on every load
    // until the file is mended: the rows are read as they are, their fields perhaps shifted, and
    // an edit would write them well-formed, hiding the mistake.
    ReloadChangedCsv();
    UpdateGUI(FScreenCaption);
    return true;
}

// --- Screens

TFormScreen* TFormMain::Screen(TNextForm AScreen) const
{
    const auto it = FForms.find(ScreenForm(AScreen));
    return it == FForms.end() ? nullptr : it->second.get();
}

TFormJob* TFormMain::FormJob() const
{
    // Null until the job screen has been made.
    return dynamic_cast<TFormJob*>(Screen(TNextForm::Job));
}

void TFormMain::ActionChangeScreen(TMainAction AAction)
{
    NextForm(MainActionInfo(AAction).Screen);
}

void TFormMain::ProcessMessages()
{
    // Lets pending events run, which may call NextForm or ask to close during a switch; FSwitching
    // and FPending deal with that.
    QCoreApplication::processEvents();
}

void TFormMain::NextForm(TNextForm ANextForm)
{
    if (FSwitching) {
        // A later request overwrites an earlier one, so only the last target is kept.
        FPending = {TPending::TKind::Switch, ANextForm};
        return;
    }
    RunSwitch(ANextForm);
    // What was asked while the switch let pending messages run, the latest request only.
    while (FPending.Kind != TPending::TKind::None) {
        const TPending pending = FPending;
        FPending = TPending();
        if (pending.Kind == TPending::TKind::Switch) {
            RunSwitch(pending.Target);
        } else if (OnCloseRequest) {
            // A close asked during the switch is passed on to OnCloseRequest, when one is set,
            // after the switch has ended.
            OnCloseRequest();
        }
    }
}

void TFormMain::RunSwitch(TNextForm ANextForm)
{
    // Choosing the screen already shown does nothing.
    if (ANextForm == FCurrForm) return;
    // Their screens write the job's files (templates, table, job file, outputs) into its folder.
    if (ScreenNeedsLoadedJob(ANextForm) && FMatJob->FileName().isEmpty()) return;
    // Set before MayLeave, which may show a dialog and let events run.
    FSwitching = true;
    const auto done = qScopeGuard([this] { FSwitching = false; });
    if (!MayLeave(Screen(FCurrForm))) return;

    // The preparing text gets a chance to paint before a slow leave and entry.
    FLabelScreenCaption->SetText(PreparingViewText);
    ProcessMessages();
    LeaveScreen();
    // Every screen layout is taken out, so only the entered screen ends up embedded.
    for (const auto& form : FForms)
        nFMXTools::ChangeParent(form.second->LayoutForm(), nullptr, TAlignLayout::Client);
    ProcessMessages();
    SaveJobUndoSnapshot();

    try {
        // Every screen shows or uses the participant table: the one on disk, as the operator may
        // have mended it with another program meanwhile.
        if (ANextForm != TNextForm::NoAction) ReloadChangedCsv();
        EnterScreen(ANextForm);
    } catch (...) {
        // A screen that failed to come up is not left half made: the next entry builds it anew.
        if (ScreenLife(ANextForm).FreeOnLeave) FreeForm(ANextForm);
        if (ScreenLife(ANextForm).UsesPanel) FreePanel();
        // With NoAction as the current screen, a new request for the same screen is not skipped as
        // unchanged.
        FCurrForm = TNextForm::NoAction;
        UpdateGUI(QString());
        throw;
    }
    // Set only once entry has succeeded.
    FCurrForm = ANextForm;
}

void TFormMain::LeaveScreen()
{
    const TScreenLife& life = ScreenLife(FCurrForm);
    TFormScreen* form = Screen(FCurrForm);
    // The screen is unprepared first, which gives back the panel's layout, then the job is saved,
    // and only then are the panel and the screen freed.
    if (form && life.UnPrepareOnLeave) form->UnPrepare();
    if (life.SaveOnLeave) SaveJob(false);
    if (life.UsesPanel) FreePanel();
    if (life.FreeOnLeave) FreeForm(FCurrForm);
}

void TFormMain::EnterScreen(TNextForm ANextForm)
{
    const TScreenLife& life = ScreenLife(ANextForm);
    // The panel is made once and shared while the screens using it follow each other; it is
    // prepared with the job data, the API and the working folder.
    if (life.UsesPanel && !FFormGpApi) {
        const TPanelFactory factory = TScreenFactories::GetPanel();
        if (!factory) throw EAssertionFailed(QStringLiteral("The program has no connection panel."));
        FFormGpApi = factory(*this);
        FFormGpApi->Prepare(FMatJob->JobData(), *gGPApi, FolderMain());
    }
    // An entry with no screen form of its own stops after the panel.
    if (!life.HasForm) return;

    TFormScreen* form = Screen(ANextForm);
    const bool created = !form;
    if (created) {
        const TScreenFactory factory = TScreenFactories::Get(ANextForm);
        if (!factory)
            throw EAssertionFailed(
                QStringLiteral("The program has no screen %1.").arg(nRttiTools::EnumToStr(ANextForm)));
        form = (FForms[ScreenForm(ANextForm)] = factory(*this)).get();
    }
    // Prepared on every entry, or only when just made, as its ScreenLife entry says.
    if (life.Prepare == TScreenLife::TPrepare::Always ||
        (life.Prepare == TScreenLife::TPrepare::WhenCreated && created)) {
        if (life.ExportScreen)
            form->Prepare(*FMatJob, life.ExportModeGp);
        else
            form->Prepare(*FMatJob);
    }
    // Whether the screen refreshes before or after it is embedded depends on its entry.
    if (life.Refresh == TScreenLife::TRefresh::BeforeEmbed) form->UpdateGUI();
    nFMXTools::ChangeParent(form->LayoutForm(), FLayoutFormParent, TAlignLayout::Client);
    if (life.Refresh == TScreenLife::TRefresh::AfterEmbed) form->UpdateGUI();
}

void TFormMain::FreeForm(TNextForm AScreen)
{
    // Deleted at once: a screen that is gone must not receive anything of the next one.
    FForms.erase(ScreenForm(AScreen));
}

void TFormMain::FreePanel()
{
    FFormGpApi.reset();
}

void TFormMain::TimedNextForm(TNextForm ANextForm)
{
    FTimedNextForm = ANextForm;
    // A second call before the timeout restarts the timer, so only the last target is switched to.
    FTimerNextForm->start();
}

// --- Host events

void TFormMain::FormShow()
{
    // Showing the window opens the job screen by the same path as its menu button.
    FActions[size_t(TMainAction::ActionJob)]->trigger();
}

bool TFormMain::FormCloseQuery()
{
    if (FSwitching) {
        // Refused for now; the close is passed on once the switch ends.
        FPending = {TPending::TKind::Close, TNextForm::NoAction};
        return false;
    }
    if (!FAllowClose) {
        // Asked while a run works, perhaps while the shared helper shows one of its dialogs.
        TnDlg dlg(gDlg);
        dlg.MsgOK(QStringLiteral(
                      "Information|Closing of application is possible after current process has finished."))
            .Show();
        return false;
    }
    // Asked before the job is written: what the screen stores on the way out goes into the file.
    if (!MayLeave(Screen(FCurrForm))) return false;
    if (!SaveJob(false)) {
        if (!gDlg->MsgNoYes(
                     QStringLiteral("Confirmation|The job file could not be saved.<BR><BR>Close anyway and "
                                    "lose the changes?"))
                 .Show())
            return false;
        // The changes are given up: leaving the screen need not try again.
        SaveJobDiskSnapshot();
    }
    // Leaves the current screen the normal way, which may still save what the screen stores.
    NextForm(TNextForm::NoAction);
    // A switch asked while the screen was left wins over the close.
    return FCurrForm == TNextForm::NoAction;
}

void TFormMain::FormSaveState()
{
    TAppGlobals::SaveOpt();
}

// --- Dialogs

void TFormMain::ActionOptionsExecute()
{
    // Made once and kept; only an accepted dialog saves options.
    if (!FFormOptions) FFormOptions = std::make_unique<TFormOptions>();
    if (!FFormOptions->ShowDialog()) return;
    TAppGlobals::SaveOpt();
    // The working folder may have changed, so the list is re-read; the screen is refreshed only
    // while it is shown.
    if (TFormJob* job = FormJob()) {
        job->FillJobList(QString());
        if (FCurrForm == TNextForm::Job) job->UpdateGUI();
    }
}

void TFormMain::CreateDesigner()
{
    auto designer = std::make_unique<TFormDocEdit>();
    designer->SetAppOpt(gOpt);
    auto docTree = std::make_unique<TDocTree>();
    // The ID-1 card: 85.6 x 53.98 mm.
    docTree->SetDefaultPageSize(QSizeF(3.3700788, 2.125197));
    designer->SetDocTree(docTree.get());
    designer->Init(StyleBookDark(), QStringLiteral("toolbutton"));
    TnStringList& placeholders = docTree->PlaceHolderList();
    placeholders.Clear();
    // The program's 32 names; "Access Code" is one of them.
    const QStringList names = TDocTree::DefaultPlaceHolders.split(QLatin1Char(','));
    for (const QString& name : names)
        placeholders.Add(name);
    FDocTree = std::move(docTree);
    FFormDocEdit = std::move(designer);
    // The designer opens on a new document fitted into its view.
    FFormDocEdit->ActionFileNewExecute();
    FFormDocEdit->BestFit();
}

bool TFormMain::DesignerMayClose()
{
    // A value still being typed is a change like any other.
    FFormDocEdit->CommitTyped();
    // With nothing to undo, the designer closes without asking.
    if (!FDocTree->CanUndo()) return true;
    // The shared helper shows the designer itself; the question gets a helper of its own. Only a
    // decision to leave closes: Escape and the window's frame keep the designer open.
    TnDlg dlg(gDlg);
    const TModalResult answer =
        dlg.Msg(QStringLiteral("Confirmation|Changes are not saved. <BR><BR>Do you really "
                               "want to discard changes and close the designer now?"))
            .ButtonYes(QStringLiteral("Don't close"))
            .ButtonNo(QStringLiteral("Discard changes"))
            .EscapeResult(mrYes)
            .ShowMr();
    // "Don't close" answers mrYes, and Escape gives the same; only "Discard changes" closes.
    return answer != mrYes;
}

void TFormMain::ActionDesignerExecute()
{
    if (!FFormDocEdit) CreateDesigner();
    // The designer is embedded in a closable dialog sized to the main window; each attempt to
    // close goes through DesignerMayClose.
    gDlg->MsgClose(QStringLiteral("Pramolith|"))
        .Embed(FFormDocEdit->LayoutDocEdit(), 1, 1, 1, 1)
        .InfoText(QStringLiteral("Create or modify template files"))
        .SizeToMainForm(100)
        .AllowResize()
        .KeepEnter()
        .AllowClose([this](TnDlgEx&) { return DesignerMayClose(); })
        .Show();
}

void TFormMain::MenuItem1Click()
{
    QWidget* window = FLayoutFormMain->window();
    // Fills the screen's available area, which leaves out taskbars and docks.
    if (QScreen* screen = window->screen()) window->setGeometry(screen->availableGeometry());
}

void TFormMain::MenuItem2Click()
{
    QWidget* window = FLayoutFormMain->window();
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size(area.width() / 2, area.height() / 2);
    // Half the width and height, centred: an area of 1920 x 1040 at (0,0) gives 960 x 520 at
    // (480,260).
    window->setGeometry(
        QRect(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
              size));
}
