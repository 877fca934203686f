/*
 * Runs the export screen in one of two modes: writing the job's outputs to the export folder (with
 * a PDF), or preparing them and uploading them to the photo service through gGPApi. BuildControls
 * lays out docked strips for the connection panel, the options, the stop buttons with their
 * progress bars, and a preview area; Prepare picks the mode, hides what that mode lacks and loads
 * the job's choices. FProcessing (0 idle, 1 preparing, 2 uploading) decides in UpdateGUI which
 * strips show. ButtonStartClick holds the main window's processing guard, runs ExportToDisk or
 * ExportToService, and a scope guard resets every control on any way out. PrepareImages drives a
 * TExportEngine whose callbacks feed the progress bar and preview, with FEngine pointing at it
 * only while it runs.
 */
#include "Form.ExportGp.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Fmx.DocViewer.h"
#include "Fmx.nControlViewer.h"
#include "Fmx.nExpander.h"
#include "Form.DocEdit.h"
#include "Form.GpApi.h"
#include "Form.Main.h"
#include "GP_API.h"
#include "Obj.DocTree.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Rules.Export.h"
#include "Rules.ImportFilters.h"
#include "Sys.DockLayout.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"
#include "ToolObj.nOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

namespace {

// Keys into the job's data list, read and written through FMatJob->JobData().
const QString KeyGpJobID = QStringLiteral("GpJobID");
const QString KeyExportAlbumNames = QStringLiteral("ExportAlbumNames");
const QString KeyOverwriteExisting = QStringLiteral("OverwriteExisting");
const QString KeySkipIfImageMissing = QStringLiteral("SkipIfImageMissing");

// The last output written, fitted into the preview area.
class TPreviewPicture : public QWidget
{
public:
    void SetPicture(const QImage& APicture)
    {
        FPicture = APicture;
        update();
    }
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Before the first SetPicture nothing is drawn.
        if (FPicture.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled to fit and centred, e.g. 800 by 600 in a 400 by 400 widget becomes
        // 400 by 300 drawn at (0, 50).
        const QSize size = FPicture.size().scaled(this->size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                          FPicture);
    }

private:
    QImage FPicture;
};

QWidget* NewStrip(const char* AName, int AHeight)
{
    auto* strip = new QWidget;
    strip->setObjectName(QLatin1String(AName));
    // A height of 0 or less leaves the strip's height to its content and its dock, as for the
    // options and preview strips.
    if (AHeight > 0) strip->setFixedHeight(AHeight);
    // Every strip gets its own dock layout, which Dock later takes back through layout().
    new TDockLayout(strip);
    return strip;
}

TDockLayout* Dock(QWidget* AStrip)
{
    // The cast holds only for widgets whose layout is a TDockLayout, such as those made by
    // NewStrip.
    return static_cast<TDockLayout*>(AStrip->layout());
}

QLabel* NewLabel(const char* AName, const QString& AText)
{
    auto* label = new QLabel(AText);
    if (AName) label->setObjectName(QLatin1String(AName));
    // Plain text, so texts such as file names are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A caption of 160 at the strip's left, as the connection panel has them.
void AddCaption(QWidget* AStrip, QLabel* ALabel)
{
    ALabel->setFixedWidth(160);
    Dock(AStrip)->AddWidget(ALabel, TAlignLayout::MostLeft);
}

QPushButton* NewButton(QWidget* AStrip, const char* AName, const QString& AText, const char* ATint)
{
    auto* button = new QPushButton(AText);
    button->setObjectName(QLatin1String(AName));
    button->setFixedSize(160, 24);
    button->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("tintedbutton"));
    button->setProperty("tint", QLatin1String(ATint));
    // A 24-high button with 8 above and 8 below fills a 40-high strip exactly: 8 + 24 + 8 = 40.
    Dock(AStrip)->AddWidget(button, TAlignLayout::Left, QMargins(0, 8, 0, 8));
    return button;
}

// A progress bar with its text inside, filling the rest of the strip.
QProgressBar* NewProgress(QWidget* AStrip, const char* ABarName, const char* ALabelName, QLabel*& ALabel)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QLatin1String(ABarName));
    // The bar's own text is hidden; the label docked inside the bar carries the text instead.
    bar->setTextVisible(false);
    Dock(AStrip)->AddWidget(bar, TAlignLayout::Client, QMargins(8, 8, 8, 8));
    ALabel = NewLabel(ALabelName, QString());
    ALabel->setAlignment(Qt::AlignCenter);
    (new TDockLayout(bar))->AddWidget(ALabel, TAlignLayout::Client);
    return bar;
}

void ProcessMessages()
{
    // Handles pending events, so repaints and clicks such as Stop are taken while a run is still
    // inside a click handler.
    QCoreApplication::processEvents();
}

} // namespace

// --- FormCreate / FormDestroy

TFormExportGp::TFormExportGp(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    BuildControls();
    // Starts collapsed, and the preview stays hidden until a template or a picture is shown during
    // a run.
    FExpanderAdvanced->SetIsExpanded(false);
    FLayoutPreview->hide();
    // The items' order is the enum order: Prepare and ComboBoxAlbumNamesChange convert between
    // index and TOutputAlbumType by casting.
    FComboBoxAlbumNames->addItems(TExportRules::AlbumNameItems());

    FFormDocEdit = std::make_unique<TFormDocEdit>();
    FFormDocEdit->Init(TFormMain::StyleBookDark(), QStringLiteral("toolbutton"));
    FFormDocEdit->SetMode(TDocEditMode::Preview);
    nFMXTools::ChangeParent(FFormDocEdit->LayoutDocEdit(), FLayoutDocEdit, TAlignLayout::Client);
    FDocTree = std::make_unique<TDocTree>();
    // The editor shows the screen's own tree, which RunEngine hands to the engine as its template
    // document.
    FFormDocEdit->SetDocTree(FDocTree.get());
    FFormDocEdit->DocViewer().HideMissingImages = true;
    FFormDocEdit->SetReplacePlaceHolders(true);
    FProcessing = 0;
}

TFormExportGp::~TFormExportGp()
{
    // The editor lets go of the tree before the tree is freed, so it never holds the tree's
    // address afterwards; the editor itself goes last.
    FFormDocEdit->SetDocTree(nullptr);
    FDocTree.reset();
    FFormDocEdit.reset();
}

void TFormExportGp::OnClick(QPushButton* AButton, void (TFormExportGp::*AHandler)())
{
    // Every click runs the handler through Guarded.
    QObject::connect(AButton, &QPushButton::clicked, this,
                     [this, AHandler] { Guarded([this, AHandler] { (this->*AHandler)(); }); });
}

void TFormExportGp::BuildControls()
{
    auto* dock = new TDockLayout(LayoutForm());

    // 120 high; in service mode Prepare embeds the connection panel into it.
    FLayoutConnect = NewStrip("LayoutConnect", 120);
    dock->AddWidget(FLayoutConnect, TAlignLayout::MostTop);

    FLayoutOptions = NewStrip("LayoutOptions", 0);
    dock->AddWidget(FLayoutOptions, TAlignLayout::Top);
    FLabelOptionsHeader = NewLabel("LabelOptionsHeader", QStringLiteral("Output options"));
    FLabelOptionsHeader->setProperty("menuGroup", true);
    Dock(FLayoutOptions)->AddWidget(FLabelOptionsHeader, TAlignLayout::Top, QMargins(0, 8, 0, 4));

    FLayoutAlbumNames = NewStrip("LayoutAlbumNames", 40);
    Dock(FLayoutOptions)->AddWidget(FLayoutAlbumNames, TAlignLayout::Top);
    AddCaption(FLayoutAlbumNames, NewLabel("Label5", QStringLiteral("Album names")));
    FComboBoxAlbumNames = new QComboBox;
    FComboBoxAlbumNames->setObjectName(QStringLiteral("ComboBoxAlbumNames"));
    FComboBoxAlbumNames->setFixedSize(160, 24);
    Dock(FLayoutAlbumNames)->AddWidget(FComboBoxAlbumNames, TAlignLayout::Left, QMargins(0, 8, 0, 8));
    // A change by the user writes the naming into the job; Prepare blocks this signal while it
    // shows the job's value.
    QObject::connect(FComboBoxAlbumNames, qOverload<int>(&QComboBox::currentIndexChanged), this,
                     [this] { Guarded([this] { ComboBoxAlbumNamesChange(); }); });
    FLabelAlbumNames = NewLabel("LabelAlbumNames", QString());
    Dock(FLayoutAlbumNames)->AddWidget(FLabelAlbumNames, TAlignLayout::Client, QMargins(8, 0, 8, 0));

    auto* layoutStart = NewStrip("LayoutStart", 40);
    Dock(FLayoutOptions)->AddWidget(layoutStart, TAlignLayout::Top);
    // The left margin of 160 puts the start button under the combo box, past the 160-wide
    // captions.
    layoutStart->layout()->setContentsMargins(160, 0, 0, 0);
    FButtonStart = NewButton(layoutStart, "ButtonStart", QStringLiteral("Start export..."), "#52B250");
    QObject::connect(FButtonStart, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonStartClick(); }); });
    FLabelStart = NewLabel("LabelStart", QString());
    Dock(layoutStart)->AddWidget(FLabelStart, TAlignLayout::Client, QMargins(8, 0, 8, 0));

    FExpanderAdvanced = new TnExpander;
    FExpanderAdvanced->setObjectName(QStringLiteral("ExpanderAdvanced"));
    FExpanderAdvanced->SetShowCheck(false);
    FExpanderAdvanced->SetText(QStringLiteral("Advanced output options"));
    Dock(FLayoutOptions)->AddWidget(FExpanderAdvanced, TAlignLayout::Top, QMargins(0, 8, 0, 0));
    auto* advanced = new TDockLayout(FExpanderAdvanced->Content());
    const auto addOption = [advanced](const char* AName, const QString& ACaption, QCheckBox* ACheck,
                                      QLabel* ANote) {
        QWidget* row = NewStrip(AName, 40);
        advanced->AddWidget(row, TAlignLayout::Top);
        AddCaption(row, NewLabel(nullptr, ACaption));
        Dock(row)->AddWidget(ACheck, TAlignLayout::Left, QMargins(0, 8, 0, 8));
        Dock(row)->AddWidget(ANote, TAlignLayout::Client, QMargins(8, 0, 8, 0));
    };
    FCheckBoxOverwriteExisting = new QCheckBox(QStringLiteral("Overwrite existing files"));
    FCheckBoxOverwriteExisting->setObjectName(QStringLiteral("CheckBoxOverwriteExisting"));
    // Starts with the service mode's text; UpdateGUI replaces it by the current mode's.
    FLabelOverwriteBehaviourInfo = NewLabel("LabelOverwriteBehaviourInfo", TExportRules::OverwriteInfo(true));
    addOption("LayoutOverwrite", QStringLiteral("Overwrite behaviour"), FCheckBoxOverwriteExisting,
              FLabelOverwriteBehaviourInfo);
    FCheckBoxSkipImages =
        new QCheckBox(QStringLiteral("Skip image if a group or individual photo is missing (recommended)"));
    FCheckBoxSkipImages->setObjectName(QStringLiteral("CheckBoxSkipImages"));
    addOption("LayoutSkipImages", QStringLiteral("Image skipping"), FCheckBoxSkipImages,
              NewLabel("LabelSkipImagesInfo",
                       QStringLiteral("If checked, no output images will be created if a photo is missing")));

    // 96 is two 48-high strips, prepare and upload; in disk mode Prepare shrinks it to the prepare
    // strip alone.
    FLayoutStop = NewStrip("LayoutStop", 96);
    dock->AddWidget(FLayoutStop, TAlignLayout::Top);
    const auto addStop = [this](const char* AStrip, const char* AButton, const QString& AText,
                                void (TFormExportGp::*AHandler)(), const char* ABar, const char* ALabel,
                                QPushButton*& AButtonOut, QProgressBar*& ABarOut, QLabel*& ALabelOut) {
        QWidget* strip = NewStrip(AStrip, 48);
        Dock(FLayoutStop)->AddWidget(strip, TAlignLayout::Top);
        AButtonOut = NewButton(strip, AButton, AText, "#CB525D");
        // Both stop buttons start disabled; PrepareImages and UploadImages enable theirs only for
        // their part of a run.
        AButtonOut->setEnabled(false);
        OnClick(AButtonOut, AHandler);
        ABarOut = NewProgress(strip, ABar, ALabel, ALabelOut);
        return strip;
    };
    FLayoutStopPrepare =
        addStop("LayoutStopPrepare", "ButtonStopPrepare", QStringLiteral("Stop prepare..."),
                &TFormExportGp::ButtonStopPrepareClick, "ProgressBarPrepare", "LabelProgressPrepare",
                FButtonStopPrepare, FProgressBarPrepare, FLabelProgressPrepare);
    FLayoutStopUpload =
        addStop("LayoutStopUpload", "ButtonStopUpload", QStringLiteral("Stop upload..."),
                &TFormExportGp::ButtonStopUploadClick, "ProgressBarUpload", "LabelProgressUpload",
                FButtonStopUpload, FProgressBarUpload, FLabelProgressUpload);

    FLayoutPreview = NewStrip("LayoutPreview", 0);
    dock->AddWidget(FLayoutPreview, TAlignLayout::Client, QMargins(0, 8, 0, 0));
    FLayoutDocEdit = NewStrip("LayoutDocEdit", 0);
    Dock(FLayoutPreview)->AddWidget(FLayoutDocEdit, TAlignLayout::Client);
    FImagePreview = new TPreviewPicture;
    FImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    Dock(FLayoutPreview)->AddWidget(FImagePreview, TAlignLayout::Client);
    FImagePreview->hide();

    // Each 500 ms tick toggles the start label's bold, making it blink while the service's CSV is
    // fetched in PrepareService.
    FTimerBlink = new QTimer(this);
    FTimerBlink->setObjectName(QStringLiteral("TimerBlink"));
    FTimerBlink->setInterval(500);
    QObject::connect(FTimerBlink, &QTimer::timeout, this, [this] { Guarded([this] { TimerBlinkTimer(); }); });
}

// --- Life

void TFormExportGp::Prepare(TMatJob& AMatJob, bool AExportModeGp)
{
    TFormScreen::Prepare(AMatJob);
    FExportModeGp = AExportModeGp;
    if (!FExportModeGp) {
        // What remains are the start and the preparation; overwriting and skipping come from
        // the job alone.
        FLabelOptionsHeader->hide();
        FLayoutAlbumNames->hide();
        FExpanderAdvanced->hide();
        FLayoutConnect->hide();
        FLayoutStopUpload->hide();
        // With the upload strip hidden, the stop area is as high as the prepare strip alone (48).
        FLayoutStop->setFixedHeight(FLayoutStopPrepare->height());
    } else {
        // Service mode shows the shared connection panel here; UnPrepare releases it.
        EmbedPanel(FLayoutConnect);
    }

    TnStringList& data = FMatJob->JobData();
    // A job without a naming gets the flat one written in, so the job always holds a value from
    // here on.
    if (data.GetValue(KeyExportAlbumNames).isEmpty())
        data.SetValue(KeyExportAlbumNames, nRttiTools::EnumToStr(TOutputAlbumType::Flat));
    {
        // Showing the job's naming is no choice: an unknown name stays in the job until one is made.
        const QSignalBlocker blocker(FComboBoxAlbumNames);
        FComboBoxAlbumNames->setCurrentIndex(int(FMatJob->ExportAlbumType()));
    }
    // A job without these keys starts with overwriting on and skipping off.
    FCheckBoxOverwriteExisting->setChecked(data.GetValueBoolDef(KeyOverwriteExisting, true));
    FCheckBoxSkipImages->setChecked(data.GetValueBoolDef(KeySkipIfImageMissing, false));

    FMatJob->Lists().Init();
    UpdateGUI();
}

void TFormExportGp::UnPrepare()
{
    // The skip choice goes back into the job before the connection panel is released.
    if (FMatJob) FMatJob->JobData().SetValueBool(KeySkipIfImageMissing, FCheckBoxSkipImages->isChecked());
    ReleasePanel();
}

void TFormExportGp::UpdateGUI()
{
    const bool idle = FProcessing == 0;
    // While a run holds the main window's processing guard, closing stays refused throughout.
    if (!FRunning) FormMain().SetAllowClose(idle);
    FormMain().UpdateGUI(TExportRules::ScreenCaption(FExportModeGp));
    // While FProcessing is 1 or 2 the connection and option strips hide and the stop strip shows;
    // when idle it is the reverse, and the connection strip only in service mode.
    FLayoutConnect->setVisible(FExportModeGp && idle);
    FLayoutOptions->setVisible(idle);
    FLayoutStop->setVisible(!idle);

    FLabelAlbumNames->setText(AlbumNamesInfo());
    // Logged in means the service object exists and holds a non-empty token.
    const bool loggedIn = gGPApi && !gGPApi->Token().isEmpty();
    const QString folderExport = FMatJob ? FMatJob->FolderExport() : QString();
    FButtonStart->setEnabled(TExportRules::StartEnabled(FExportModeGp, folderExport, loggedIn));
    FLabelStart->setText(TExportRules::StartHint(FExportModeGp, loggedIn));
    FLabelOverwriteBehaviourInfo->setText(TExportRules::OverwriteInfo(FExportModeGp));
    FFormDocEdit->BestFit();
}

void TFormExportGp::SetProcessing(int AValue)
{
    // An unchanged value skips the whole UpdateGUI.
    if (AValue == FProcessing) return;
    FProcessing = AValue;
    UpdateGUI();
}

QString TFormExportGp::AlbumNamesInfo() const
{
    return TExportRules::AlbumNamesInfo(FMatJob ? FMatJob->ExportAlbumType() : TOutputAlbumType::Flat);
}

int TFormExportGp::ImageCount()
{
    // Without a job the count is 0; PrepareImages then still gives the bar the range 0 to 1.
    return FMatJob ? TExportEngine::OutputCount(*FMatJob) : 0;
}

// --- Handlers

void TFormExportGp::ComboBoxAlbumNamesChange()
{
    const int index = FComboBoxAlbumNames->currentIndex();
    // The combo reports -1 when it has no current item; nothing is written then.
    if (!FMatJob || index < 0) return;
    FMatJob->JobData().SetValue(KeyExportAlbumNames, nRttiTools::EnumToStr(TOutputAlbumType(index)));
    UpdateGUI();
}

void TFormExportGp::TimerBlinkTimer()
{
    QFont font = FLabelStart->font();
    font.setBold(!font.bold());
    FLabelStart->setFont(font);
    // Lets the new font be painted at once, even while a fetch is under way.
    ProcessMessages();
}

void TFormExportGp::ButtonStopPrepareClick()
{
    // The disabled button is the stop signal, also for a preparation that has not started yet.
    FButtonStopPrepare->setEnabled(false);
    // FEngine is non-null only while RunEngine's engine runs, so only then is the engine told
    // directly.
    if (FEngine) FEngine->Stop();
}

void TFormExportGp::ButtonStopUploadClick()
{
    gGPApi->Stop();
    ProcessMessages();
}

void TFormExportGp::GpProgress(TObject*, double AProgress)
{
    // The fraction is cut off to an int; UploadImages sets this bar's range to 0 to 100.
    FProgressBarUpload->setValue(int(AProgress));
    ProcessMessages();
}

void TFormExportGp::GpMessage(TObject*, const QString& AMsg)
{
    FLabelProgressUpload->setText(AMsg);
}

void TFormExportGp::ButtonStartClick()
{
    // The count in the start question and the run are the table's as it is on disk now, which
    // another program may have changed since the screen was entered (the run looks again when it
    // begins). A changed table that cannot be read is named, and nothing starts.
    if (!FMatJob || FRunning || !FMatJob->RowsForRun().RowsAsOnDisk()) return;
    // The guard lasts the whole run, and FRunning keeps UpdateGUI from allowing close until the
    // scope guard below clears it.
    TFormMain::TProcessingGuard guard(FormMain());
    FRunning = true;
    const auto done = qScopeGuard([this] {
        // Every way out, exceptions included: nothing of the run stays switched on.
        FTimerBlink->stop();
        QFont font = FLabelStart->font();
        font.setBold(false);
        FLabelStart->setFont(font);
        FButtonStopPrepare->setEnabled(false);
        FButtonStopUpload->setEnabled(false);
        FLayoutPreview->hide();
        FRunning = false;
        // SetProcessing calls UpdateGUI only when the value changes; the call after it runs in
        // every case, now with FRunning false, so closing is allowed again.
        SetProcessing(0);
        UpdateGUI();
        // The upload may have ended the login (the service no longer took it): the panel shows it.
        if (TFormGpApi* panel = FormMain().FormGpApi(); panel && FExportModeGp) panel->UpdateGUI();
    });
    if (FExportModeGp)
        ExportToService();
    else
        ExportToDisk();
}

// --- The runs

void TFormExportGp::ExportToDisk()
{
    FProgressBarPrepare->setValue(0);
    FButtonStopPrepare->setEnabled(false);
    // The count is taken first because the start question shows it.
    FImageCount = ImageCount();
    // Declining returns with FProcessing still 0; the scope guard in ButtonStartClick resets the
    // controls.
    if (!gDlg->MsgNoYes(TExportRules::StartConfirmation(false, FImageCount, FMatJob->FolderExport())).Show())
        return;
    ProcessMessages();
    SetProcessing(1);
    PrepareImages();
    // The end message comes whatever the result was, naming the job's folder.
    gDlg->MsgOK(TExportRules::DiskEndMessage(FLastResult, FMatJob->FolderJob())).Show();
    SetProcessing(0);
}

void TFormExportGp::ExportToService()
{
    FProgressBarPrepare->setValue(0);
    FProgressBarUpload->setValue(0);
    // The earlier run's count would read as this run's until the upload says its own.
    FLabelProgressUpload->clear();
    FButtonStopPrepare->setEnabled(false);
    FButtonStopUpload->setEnabled(false);
    FImageCount = ImageCount();
    if (!gDlg->MsgNoYes(TExportRules::StartConfirmation(true, FImageCount, FMatJob->FolderExport())).Show())
        return;
    FLabelStart->setText(TExportRules::PreparingDataLabel());
    ProcessMessages();
    // The service's CSV below lists its earlier outputs too: none may be left out.
    gGPApi->SetCSVExcludeSuffix1(QString());
    gGPApi->SetCSVExcludeSuffix2(QString());
    SetProcessing(1);
    // A failed or stopped preparation shows its message and uploads nothing.
    if (!PrepareImages()) {
        gDlg->MsgOK(TExportRules::PreparingIncompleteMessage(FLastResult)).Show();
        SetProcessing(0);
        return;
    }
    // 2 marks the upload phase; for UpdateGUI it is simply not idle.
    SetProcessing(2);
    const TUploadEnd end = UploadImages();
    gDlg->MsgOK(TExportRules::UploadEndMessage(end, FLastResult)).Show();
    SetProcessing(0);
}

bool TFormExportGp::PrepareService()
{
    TGPApi& api = *gGPApi;
    // The service job comes from the job's data, 0 when none is stored.
    api.SetCurrentJobID(FMatJob->JobData().GetValueIntDef(KeyGpJobID, 0));
    // Without the galleries nothing is prepared: PrepareImages then ends as stopped.
    if (!api.GetGalleries(false)) {
        gDlg->MsgOK(TExportRules::GalleriesProblemMessage(api.LastFailure())).Show();
        return false;
    }
    // With overwriting on, no list of existing files is needed, so the CSV is not fetched.
    if (FCheckBoxOverwriteExisting->isChecked()) return true;
    // The service's current CSV: the upload leaves out the files it lists already.
    FTimerBlink->start();
    bool fetched = true;
    // When the first parameter is VedoruzoravuParameter the fetch is skipped and fetched stays
    // true.
    if (TAppGlobals::FirstParam() != VedoruzoravuParameter) {
        api.OnProgress = [this](TObject* ASender, double AProgress) { GpProgress(ASender, AProgress); };
        fetched = api.GetCsv(false);
    }
    FTimerBlink->stop();
    QFont font = FLabelStart->font();
    font.setBold(false);
    FLabelStart->setFont(font);
    if (!fetched) {
        // The read ends its progress at 100 also when it fails: the bar must not look full
        // behind the failure.
        FProgressBarUpload->setValue(0);
        gDlg->MsgOK(TExportRules::CsvProblemMessage(api.LastFailure())).Show();
    }
    return fetched;
}

bool TFormExportGp::PrepareImages()
{
    // At least 1 as maximum, so a count of 0 still gives the bar a valid range of 0 to 1.
    FProgressBarPrepare->setRange(0, std::max(FImageCount, 1));
    FProgressBarPrepare->setValue(0);
    FButtonStopPrepare->setEnabled(true);
    // Each run starts from an empty result that knows only its total.
    FLastResult = TExportRunResult();
    FLastResult.Progress.Total = FImageCount;
    // A service that cannot tell its albums or files ends the preparation before its first output.
    bool ready = !FExportModeGp || PrepareService();
    // Neither the upload list nor the template layers of an earlier run survive into this one.
    gGPApi->UploadList().clear();
    FCurrentTemplateLayers.clear();
    // A stop asked while the service prepared also starts no output.
    if (ready && FButtonStopPrepare->isEnabled()) {
        RunEngine(FImageCount);
    } else {
        FLastResult.End = TExportEnd::Stopped;
        ready = false;
    }
    const QString failure = TExportRules::FailureMessage(FLastResult);
    if (!failure.isEmpty()) gDlg->MsgOK(failure).Show();
    // The list is filled in both modes; only the service export uploads it.
    TExportRules::FillUploadList(gGPApi->UploadList(), FLastResult.UploadItems);
    // The PDF opens once it is whole; a viewer that cannot be started changes nothing.
    if (TExportRules::OpensPdf(FLastResult)) DlgPresenter().OpenDocument(FLastResult.PdfFileName);

    // True only when the service (if any) was ready and the engine ran to completion.
    const bool result = ready && FLastResult.End == TExportEnd::Completed;
    FLabelProgressPrepare->setText(TExportRules::PreparedLabel(FLastResult));
    FLayoutPreview->hide();
    FButtonStopPrepare->setEnabled(false);
    UpdateGUI();
    return result;
}

void TFormExportGp::RunEngine(int AImageCount)
{
    TExportEngine engine(*FMatJob);
    engine.Settings.Overwrite = FCheckBoxOverwriteExisting->isChecked();
    engine.Settings.SkipIfImageMissing = FCheckBoxSkipImages->isChecked();
    // The JPEG quality comes from the option's text, turned into a number by
    // TExportRules::JpgQuality.
    engine.Settings.Quality = TExportRules::JpgQuality(gOpt->GetAsStrDefSection(OptExportJpgQuality));
    engine.Settings.ImageCount = AImageCount;
    // Only the disk export writes a PDF.
    if (!FExportModeGp) engine.Settings.PdfFileName = TExportRules::PdfFileName(*FMatJob);
    // The screen's own document loads and checks each template, so the preview shows it.
    engine.TemplateDoc = FDocTree.get();
    engine.OnTemplateLoaded = [this](const QString&) {
        // After each template load its layers are kept as comma text and the designer shows it.
        FCurrentTemplateLayers = FDocTree->SaveDocItemsToCommaText();
        ShowTemplate();
    };
    engine.OnProgress = [this](const TExportProgress& AProgress) {
        // The bar never exceeds its maximum; the label names the output being worked on, Done + 1
        // capped at Total: Done 3 of 10 reads as 4 of 10, Done 10 of 10 stays 10.
        FProgressBarPrepare->setValue(std::min(AProgress.Done, FProgressBarPrepare->maximum()));
        FLabelProgressPrepare->setText(
            TExportRules::PreparingLabel(std::min(AProgress.Done + 1, AProgress.Total), AProgress.Total));
    };
    engine.OnPreview = [this](const QImage& APicture, const QString&) { ShowPreview(APicture); };
    FEngine = &engine;
    // FEngine points at this local engine only while Run runs; the guard clears it on every exit,
    // exceptions included, so a later Stop never reaches a destroyed engine.
    const auto detach = qScopeGuard([this] { FEngine = nullptr; });
    FLastResult = engine.Run();
}

void TFormExportGp::ShowTemplate()
{
    // The designer and the picture share the preview area, one of them hidden at a time.
    FImagePreview->hide();
    FLayoutDocEdit->show();
    FLayoutPreview->show();
    // A loaded layout is not fitted by the designer itself.
    FFormDocEdit->BestFit();
}

void TFormExportGp::ShowPreview(const QImage& APicture)
{
    // The cast holds because BuildControls creates FImagePreview as a TPreviewPicture.
    static_cast<TPreviewPicture*>(FImagePreview)->SetPicture(APicture);
    FLayoutDocEdit->hide();
    FImagePreview->show();
    FLayoutPreview->show();
}

TUploadEnd TFormExportGp::UploadImages()
{
    TGPApi& api = *gGPApi;
    // The service's progress values are taken as percent, 0 to 100.
    FProgressBarUpload->setRange(0, 100);
    FProgressBarUpload->setValue(0);
    FButtonStopUpload->setEnabled(true);
    TUploadEnd end;
    // Total is the number of items PrepareImages put into the upload list.
    end.Total = int(api.UploadList().size());
    // On every way out the service's callbacks are cleared, so it never calls into this screen
    // after the upload.
    const auto done = qScopeGuard([this, &api, &end] {
        api.OnProgress = nullptr;
        api.OnMessage = nullptr;
        FButtonStopUpload->setEnabled(false);
        // Every way out says how far the upload got, also one before it started.
        FLabelProgressUpload->setText(TExportRules::UploadedLabel(end));
        UpdateGUI();
    });
    const int jobId = FMatJob->JobData().GetValueIntDef(KeyGpJobID, 0);
    // Without a service job nothing is uploaded; the guard still writes the reached counts into
    // the label.
    if (jobId == 0) {
        end.Reason = QStringLiteral("No job of the photo service is selected.");
        return end;
    }
    api.SetCurrentJobID(jobId);
    // The upload confirmation is asked only when the first parameter is VedoruzoravuParameter.
    if (TAppGlobals::FirstParam() == VedoruzoravuParameter &&
        !gDlg->MsgNoYes(TExportRules::UploadConfirmation()).Show()) {
        // Declining is the operator's stop before the first file.
        end.Stopped = true;
        return end;
    }
    api.OnProgress = [this](TObject* ASender, double AProgress) { GpProgress(ASender, AProgress); };
    api.OnMessage = [this](TObject* ASender, const QString& AMsg) { GpMessage(ASender, AMsg); };
    api.SetPhotoCRCCheck(false);
    api.SetUploadOverwrite(FCheckBoxOverwriteExisting->isChecked());
    end.Complete = api.TASK_UploadPhotos();
    end.Stopped = api.UploadStopped();
    end.Uploaded = api.NumPhotosUpLoaded();
    // Files now on the service are those uploaded plus those skipped, e.g. 7 uploaded and 3
    // skipped give 10.
    end.OnService = end.Uploaded + api.NumPhotosSkipped();
    end.Reason = api.UploadFailure();
    end.Counted = api.UploadCounted();
    end.MayArrive = api.UploadsMayArrive();
    return end;
}
