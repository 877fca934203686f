#pragma once
// A screen of the main window (Form.Main.h): a form whose root widget LayoutForm the main window
// embeds in its screen host while the screen is current. Every screen follows one pattern:
//   Prepare(AMatJob)  binds the job (owned by the main window, never freed by a screen) and hooks
//                     what the screen listens to;
//   UnPrepare()       unhooks (the import, preview and export screens);
//   UpdateGUI()       refreshes the controls and gives the main window the screen's caption
//                     (TFormMain::UpdateGUI).
// The export screen serves two entries and is prepared with Prepare(AMatJob, AExportModeGp); a
// screen that overrides one Prepare adds "using TFormScreen::Prepare;" to keep the other one.
// Which form class makes which screen is Form.ScreenFactories.h.

#include <QObject>
#include <QPointer>
#include <QWidget>

class TFormMain;
class TMatJob;

class TFormScreen : public QObject
{
public:
    explicit TFormScreen(TFormMain& AFormMain);
    // Deletes LayoutForm, wherever it is embedded at the time.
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

    TFormMain& FormMain() const { return FFormMain; }
    // The bound job; null before Prepare.
    TMatJob* MatJob() const { return FMatJob; }

protected:
    TMatJob* FMatJob = nullptr;

private:
    TFormMain& FFormMain;
    QPointer<QWidget> FLayoutForm;
};
