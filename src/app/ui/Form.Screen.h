#pragma once
// A screen of the main window (Form.Main.h): a form whose root widget LayoutForm the main window
// embeds in its screen host while the screen is current. Every screen follows one pattern:
//   Prepare(AMatJob)  binds the job (owned by the main window, never freed by a screen) and hooks
//                     what the screen listens to;
//   UnPrepare()       unhooks (the import, preview and export screens);
//   UpdateGUI()       refreshes the controls and gives the main window the screen's caption
//                     (TFormMain::UpdateGUI);
//   MayLeave()        asked before the screen is left or the program closes; a screen holding
//                     work not yet stored asks the user and may refuse.
// The export screen serves two entries and is prepared with Prepare(AMatJob, AExportModeGp); a
// screen that overrides one Prepare adds "using TFormScreen::Prepare;" to keep the other one.
// Which form class makes which screen is Form.ScreenFactories.h.

#include <QObject>
#include <QPointer>
#include <QWidget>

class TFormGpApi;
class TFormMain;
class TMatJob;

class TFormScreen : public QObject
{
public:
    explicit TFormScreen(TFormMain& AFormMain);
    // Gives a borrowed panel back and deletes LayoutForm, wherever it is embedded at the time.
    ~TFormScreen() override;
    TFormScreen(const TFormScreen&) = delete;
    TFormScreen& operator=(const TFormScreen&) = delete;

    // The root widget (objectName "LayoutForm"); the form's controls are its children.
    QWidget* LayoutForm() const { return FLayoutForm; }

    // Stores the job.
    virtual void Prepare(TMatJob& AMatJob);
    // The export screen's entry; the others ignore the flag.
    virtual void Prepare(TMatJob& AMatJob, bool AExportModeGp);
    virtual void UnPrepare();
    virtual void UpdateGUI();
    // True when the screen may be left now; the default holds nothing unstored.
    virtual bool MayLeave();

    TFormMain& FormMain() const { return FFormMain; }
    // The bound job; null before Prepare.
    TMatJob* MatJob() const { return FMatJob; }

protected:
    // The screens with the connection panel borrow the main window's panel: its layout goes into
    // AHost and its refresh calls this screen's UpdateGUI. Nothing happens without a panel.
    void EmbedPanel(QWidget* AHost);
    // Gives the panel's layout back and unhooks its refresh; also safe when nothing is borrowed.
    // Called in UnPrepare; the destructor calls it too, as the panel outlives the screen.
    void ReleasePanel();

    TMatJob* FMatJob = nullptr;

private:
    TFormMain& FFormMain;
    QPointer<QWidget> FLayoutForm;
    QPointer<TFormGpApi> FFormGpApi;
    QWidget* FPanelHost = nullptr;
};
