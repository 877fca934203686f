#pragma once
// The export screens: one form for "Export to local drive" (every output as a file in the job's
// Export folder, all of them as pages of one PDF in the job folder, which then opens) and
// "GotPhoto Export" (every output as a file, then uploaded into the service's albums). The main
// window prepares it with the mode (Prepare(job, true) for the service export).
//
// The options (album naming, overwrite, skipping) and "Start export..." sit at the top, the
// connection panel above them in the service export. While a run works, the options give way to
// "Stop prepare..." / "Stop upload..." with their progress, and the preview area shows the
// template just loaded and then the last output written.
//
// The whole run lives inside the start button's click: it holds the main window's processing
// guard (side menu off, closing refused) for its whole length and keeps the window responsive
// while it waits. The outputs are made by the export engine (ToolObj.ExportEngine.h), which loads
// and checks each template in this screen's own designer instance and renders on worker threads;
// the texts and rules are TExportRules (Rules.Export.h). Every way out of a run, exceptions
// included, restores the processing state, the stop buttons and the client's handlers.

#include "Form.Screen.h"
#include "Rules.Export.h"
#include "ToolObj.ExportEngine.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TDocTree;
class TFormDocEdit;
class TnExpander;
class TObject;

class TFormExportGp : public TFormScreen
{
public:
    // FormCreate: the controls, the designer instance in mode Preview with a document of its own
    // (missing pictures hidden, placeholders replaced), the preview area hidden.
    explicit TFormExportGp(TFormMain& AFormMain);
    // FormDestroy: the connection panel's layout given back, the document detached from the
    // designer instance, then both freed. A run cannot be under way: it holds the main window's
    // processing guard, which keeps the screen.
    ~TFormExportGp() override;

    using TFormScreen::Prepare;
    // Binds the job and the mode: the service export takes the connection panel's layout in and
    // hooks its refresh; the local export hides what only the service export uses. Writes "Flat"
    // as "ExportAlbumNames" when the job has none, shows the job's album naming, overwrite and
    // skipping, initialises the job's cursor and refreshes.
    void Prepare(TMatJob& AMatJob, bool AExportModeGp) override;
    // Stores the skipping choice as "SkipIfImageMissing", unhooks and gives the panel's layout back.
    void UnPrepare() override;
    // Which parts show for the processing state, the album naming's explanation, the start
    // button's state and hint, the main window's AllowClose and the screen caption.
    void UpdateGUI() override;

    // --- Handlers.
    void ButtonStartClick();
    // The preparation ends after the outputs already on their way.
    void ButtonStopPrepareClick();
    void ButtonStopUploadClick();
    void ComboBoxAlbumNamesChange();
    void TimerBlinkTimer();
    void GpProgress(TObject* ASender, double AProgress);
    void GpMessage(TObject* ASender, const QString& AMsg);

    // --- The run's steps.
    // The outputs of the job's cursor: its combinations with distinct file names.
    int ImageCount();
    void ExportToDisk();
    void ExportToService();
    // Makes every output; true when it ran to the end (not stopped, nothing failed).
    bool PrepareImages();
    // Uploads the outputs the preparation listed: how many are on the service, and why the others
    // are not.
    TUploadEnd UploadImages();
    QString AlbumNamesInfo() const;

    // 0 idle, 1 preparing, 2 uploading; a change refreshes the screen.
    void SetProcessing(int AValue);
    int Processing() const { return FProcessing; }
    bool ExportModeGp() const { return FExportModeGp; }
    // The layers of the template the run loaded last (item comma text); empty before the first.
    const QString& CurrentTemplateLayers() const { return FCurrentTemplateLayers; }
    TFormDocEdit& FormDocEdit() const { return *FFormDocEdit; }
    TDocTree& DocTree() const { return *FDocTree; }
    // The outputs the last preparation made (its end, counts, failure, PDF and upload items).
    const TExportRunResult& LastResult() const { return FLastResult; }

private:
    void BuildControls();
    // The button's clicks run AHandler guarded.
    void OnClick(QPushButton* AButton, void (TFormExportGp::*AHandler)());
    // Shows the last output written, or the designer's page after a new template.
    void ShowPreview(const QImage& APicture);
    void ShowTemplate();
    // What the preparation asks of the service before the first output (service export); false,
    // after the message, when the service cannot give it.
    bool PrepareService();
    void RunEngine(int AImageCount);

    bool FExportModeGp = false;
    int FProcessing = 0;
    // While a run holds the main window's processing guard.
    bool FRunning = false;
    // The combinations counted for the start question.
    int FImageCount = 0;
    std::unique_ptr<TDocTree> FDocTree;
    std::unique_ptr<TFormDocEdit> FFormDocEdit;
    QString FCurrentTemplateLayers;
    // The engine of the running preparation.
    TExportEngine* FEngine = nullptr;
    TExportRunResult FLastResult;

    QWidget* FLayoutConnect = nullptr;
    QWidget* FLayoutOptions = nullptr;
    QLabel* FLabelOptionsHeader = nullptr;
    QWidget* FLayoutAlbumNames = nullptr;
    QComboBox* FComboBoxAlbumNames = nullptr;
    QLabel* FLabelAlbumNames = nullptr;
    QPushButton* FButtonStart = nullptr;
    QLabel* FLabelStart = nullptr;
    TnExpander* FExpanderAdvanced = nullptr;
    QCheckBox* FCheckBoxOverwriteExisting = nullptr;
    QLabel* FLabelOverwriteBehaviourInfo = nullptr;
    QCheckBox* FCheckBoxSkipImages = nullptr;
    QWidget* FLayoutStop = nullptr;
    QWidget* FLayoutStopPrepare = nullptr;
    QPushButton* FButtonStopPrepare = nullptr;
    QProgressBar* FProgressBarPrepare = nullptr;
    QLabel* FLabelProgressPrepare = nullptr;
    QWidget* FLayoutStopUpload = nullptr;
    QPushButton* FButtonStopUpload = nullptr;
    QProgressBar* FProgressBarUpload = nullptr;
    QLabel* FLabelProgressUpload = nullptr;
    QWidget* FLayoutPreview = nullptr;
    QWidget* FLayoutDocEdit = nullptr;
    QWidget* FImagePreview = nullptr;
    QTimer* FTimerBlink = nullptr;
};
