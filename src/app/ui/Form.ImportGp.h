#pragma once
// The import screen ("GotPhoto Import"): fills the current job from its photo-service job. The
// connection panel (login, job choice) sits at its top while the screen is shown; below it
// "Import photos and data..." runs one import (Rules.ImportRun.h) and, while it runs, "Stop
// import..." with the progress and the client's messages take its place.
//
// The whole run lives inside the start button's click: it holds the main window's processing
// guard (side menu off, closing refused) for its whole length, the client keeps the window
// responsive while it waits, and the run detaches the client's handlers on every way out. The
// screen is made when it is entered and freed when it is left (the main window takes the panel
// out with UnPrepare first).

#include "Form.Screen.h"
#include "Rules.ImportRun.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class TFormImportGp : public TFormScreen, private TImportQuestions
{
public:
    explicit TFormImportGp(TFormMain& AFormMain);
    ~TFormImportGp() override;

    using TFormScreen::Prepare;
    // Takes the connection panel's layout into LayoutConnect and hooks its refresh.
    void Prepare(TMatJob& AMatJob) override;
    // Gives the panel's layout back and unhooks.
    void UnPrepare() override;
    // The main window's AllowClose and caption, which layouts show, the start button's state.
    void UpdateGUI() override;

    // Handlers.
    void ButtonStartClick();
    void ButtonStopClick();
    void SetProcessing(bool AValue);
    bool Processing() const { return FProcessing; }
    void GpProgress(TObject* ASender, double AProgress);
    void GpMessage(TObject* ASender, const QString& AMsg);

    static inline const QString Caption = QStringLiteral("Import photos and data from GotPhoto");

private:
    void BuildControls();
    // TImportQuestions, through the program's dialog helper.
    bool Confirm(const QString& AText) override;
    void Inform(const QString& AText) override;
    bool AskAlbums(const QStringList& AAlbums, QStringList& AChecked) override;
    bool AskIndexPhoto(TIndexPhotoChoice& AChoice) override;

    bool FProcessing = false;
    // While a run holds the main window's processing guard.
    bool FRunning = false;
    QWidget* FLayoutConnect = nullptr;
    QWidget* FLayoutStart = nullptr;
    QWidget* FLayoutStop = nullptr;
    QPushButton* FButtonStart = nullptr;
    QLabel* FLabelStart = nullptr;
    QPushButton* FButtonStop = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QLabel* FLabelProgress = nullptr;
};
