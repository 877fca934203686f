/*
 * The photo service import screen: a start strip and a stop strip with progress sit under the
 * shared connection panel, which Prepare embeds and UnPrepare gives back. The start button's click
 * runs a whole TImportRun synchronously, holding the main window's processing guard, and hands the
 * run callbacks that switch processing and show progress text and messages. The run asks back
 * through Confirm, Inform, AskAlbums and AskIndexPhoto, each a modal dialog. UpdateGUI swaps the
 * start and stop strips on FProcessing and enables the start only when TImportRun::CanStart
 * accepts the login state, the job's service id and its import folder.
 */
#include "Form.ImportGp.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Form.GpApi.h"
#include "Form.Main.h"
#include "GP_API.h"
#include "Obj.MatJob.h"
#include "Sys.DockLayout.h"
#include "ToolClass.nFMXTools.h"
#include "ToolObj.nDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// A container whose TDockLayout docks its children; a height of 0 or less leaves the height free,
// as for LayoutImport and LayoutConnect.
QWidget* NewStrip(const char* AName, int AHeight)
{
    auto* strip = new QWidget;
    strip->setObjectName(QLatin1String(AName));
    if (AHeight > 0) strip->setFixedHeight(AHeight);
    new TDockLayout(strip);
    return strip;
}

// A 160 by 24 button docked left with 8 pixels above and below; the tint is a dynamic property
// read by the "tintedbutton" style lookup.
QPushButton* NewButton(QWidget* AStrip, const char* AName, const QString& AText, const char* ATint)
{
    auto* button = new QPushButton(AText);
    button->setObjectName(QLatin1String(AName));
    button->setFixedSize(160, 24);
    button->setProperty(nFMXTools::StyleLookupProperty, QStringLiteral("tintedbutton"));
    button->setProperty("tint", QLatin1String(ATint));
    static_cast<TDockLayout*>(AStrip->layout())->AddWidget(button, TAlignLayout::Left, QMargins(0, 8, 0, 8));
    return button;
}

} // namespace

TFormImportGp::TFormImportGp(TFormMain& AFormMain) : TFormScreen(AFormMain)
{
    BuildControls();
}

TFormImportGp::~TFormImportGp()
{
    // The panel outlives this screen: its layout must not go down with LayoutConnect.
    UnPrepare();
}

// The strips dock Top in the order added, so they stack as connection panel, start strip, stop
// strip.
void TFormImportGp::BuildControls()
{
    auto* dock = new TDockLayout(LayoutForm());
    auto* import = NewStrip("LayoutImport", 0);
    dock->AddWidget(import, TAlignLayout::Client);
    auto* importDock = static_cast<TDockLayout*>(import->layout());

    FLayoutConnect = NewStrip("LayoutConnect", 0);
    importDock->AddWidget(FLayoutConnect, TAlignLayout::Top, QMargins(0, 0, 0, 8));

    FLayoutStart = NewStrip("LayoutStart", 40);
    // The left content margin indents the start button and its label by 160 pixels.
    FLayoutStart->layout()->setContentsMargins(160, 0, 0, 0);
    importDock->AddWidget(FLayoutStart, TAlignLayout::Top);
    FButtonStart =
        NewButton(FLayoutStart, "ButtonStart", QStringLiteral("Import photos and data..."), "#52B250");
    QObject::connect(FButtonStart, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonStartClick(); }); });
    FLabelStart = new QLabel;
    FLabelStart->setObjectName(QStringLiteral("LabelStart"));
    FLabelStart->setTextFormat(Qt::PlainText);
    static_cast<TDockLayout*>(FLayoutStart->layout())
        ->AddWidget(FLabelStart, TAlignLayout::Client, QMargins(8, 0, 8, 0));

    FLayoutStop = NewStrip("LayoutStop", 40);
    importDock->AddWidget(FLayoutStop, TAlignLayout::Top);
    FButtonStop = NewButton(FLayoutStop, "ButtonStop", QStringLiteral("Stop import..."), "#CB525D");
    QObject::connect(FButtonStop, &QPushButton::clicked, this,
                     [this] { Guarded([this] { ButtonStopClick(); }); });
    FProgressBar = new QProgressBar;
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setTextVisible(false);
    static_cast<TDockLayout*>(FLayoutStop->layout())
        ->AddWidget(FProgressBar, TAlignLayout::Client, QMargins(8, 8, 8, 8));
    FLabelProgress = new QLabel;
    FLabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    FLabelProgress->setTextFormat(Qt::PlainText);
    FLabelProgress->setAlignment(Qt::AlignCenter);
    (new TDockLayout(FProgressBar))->AddWidget(FLabelProgress, TAlignLayout::Client);
    // Only one of start and stop shows at a time; UpdateGUI toggles them from FProcessing.
    FLayoutStop->hide();
}

void TFormImportGp::Prepare(TMatJob& AMatJob)
{
    TFormScreen::Prepare(AMatJob);
    EmbedPanel(FLayoutConnect);
    UpdateGUI();
}

void TFormImportGp::UnPrepare()
{
    ReleasePanel();
}

void TFormImportGp::UpdateGUI()
{
    // While a run holds the main window's processing guard, closing stays refused throughout.
    if (!FRunning) FormMain().SetAllowClose(!FProcessing);
    FormMain().UpdateGUI(Caption);
    FLayoutConnect->setEnabled(!FProcessing);
    FLayoutStart->setVisible(!FProcessing);
    FLayoutStop->setVisible(FProcessing);
    // Without a job the folder is empty, and the label shows nothing.
    const QString folderImport = FMatJob ? FMatJob->FolderImport() : QString();
    FButtonStart->setEnabled(
        FMatJob && gGPApi &&
        TImportRun::CanStart(!gGPApi->Token().isEmpty(), TImportRun::ServiceJobId(*FMatJob), folderImport));
    FLabelStart->setText(folderImport);
}

void TFormImportGp::SetProcessing(bool AValue)
{
    // An unchanged value skips the refresh.
    if (AValue == FProcessing) return;
    FProcessing = AValue;
    UpdateGUI();
}

void TFormImportGp::ButtonStartClick()
{
    // Progress and stop handlers pump events, so a second click can arrive while a run works;
    // FRunning refuses it.
    if (!FMatJob || FRunning) return;
    TFormMain::TProcessingGuard guard(FormMain());
    FRunning = true;
    // Runs on every way out, exceptions included. FRunning is cleared before SetProcessing(false),
    // so the UpdateGUI that follows sets AllowClose again. The processing guard, declared earlier,
    // is released after this.
    const auto done = qScopeGuard([this] {
        FRunning = false;
        SetProcessing(false);
        // The run may have ended the login (the service no longer took it): the panel shows it.
        if (TFormGpApi* panel = FormMain().FormGpApi()) panel->UpdateGUI();
    });
    TImportRun::TEvents events;
    events.SetProcessing = [this](bool AValue) { SetProcessing(AValue); };
    events.ProgressText = [this](const QString& AText) { FLabelProgress->setText(AText); };
    events.OnProgress = [this](TObject* ASender, double AProgress) { GpProgress(ASender, AProgress); };
    events.OnMessage = [this](TObject* ASender, const QString& AMsg) { GpMessage(ASender, AMsg); };
    TImportRun run(*FMatJob, *gGPApi, *this, std::move(events));
    // The mode is on only when the first command-line parameter equals VedoruzoravuParameter.
    run.VedoruzoravuMode = TAppGlobals::FirstParam() == VedoruzoravuParameter;
    run.Run();
}

void TFormImportGp::ButtonStopClick()
{
    // The event queue is pumped once after the stop request is passed to the client.
    gGPApi->Stop();
    QCoreApplication::processEvents();
}

void TFormImportGp::GpProgress(TObject*, double AProgress)
{
    // The bar's range is 0 to 100, and the value is truncated: 42.7 shows as 42. Pumping events
    // keeps the window responsive and lets a Stop click reach ButtonStopClick mid-run.
    FProgressBar->setValue(int(AProgress));
    QCoreApplication::processEvents();
}

void TFormImportGp::GpMessage(TObject*, const QString& AMsg)
{
    FLabelProgress->setText(AMsg);
}

bool TFormImportGp::Confirm(const QString& AText)
{
    return gDlg->MsgNoYes(AText).Show();
}

void TFormImportGp::Inform(const QString& AText)
{
    gDlg->MsgOK(AText).Show();
}

// Offers every album with AChecked pre-ticked; on OK, AChecked is replaced by the ticked items; on
// Cancel it stays as passed and the result is false.
bool TFormImportGp::AskAlbums(const QStringList& AAlbums, QStringList& AChecked)
{
    TnDlg& dlg = *gDlg;
    const bool ok = dlg.Msg(ImportTexts::AlbumQuestion)
                        .ButtonOK(QStringLiteral("Start import"))
                        .ButtonCancel(QStringLiteral("Cancel"))
                        .InputList(AlbumsCommaText(AAlbums), -1)
                        .CheckedItems(AlbumsCommaText(AChecked))
                        .ShowSearchBox(QStringLiteral("Search..."))
                        .SizeToMainFormH(90)
                        .AllowResize()
                        .Show();
    if (!ok) return false;
    AChecked.clear();
    for (int i = 0; i < dlg.ResultStringList().Count(); ++i)
        AChecked << dlg.ResultStringList()[i];
    return true;
}

bool TFormImportGp::AskIndexPhoto(TIndexPhotoChoice& AChoice)
{
    TnDlg& dlg = *gDlg;
    if (!dlg.Msg(ImportTexts::DoublesQuestion)
             .ButtonOK()
             .ButtonCancel()
             .InputList(ImportTexts::DoublesChoices, 0)
             .Show())
        return false;
    // Item 1 picks Last; any other index, including the preselected 0, picks First.
    AChoice = dlg.ResultItemIndex == 1 ? TIndexPhotoChoice::Last : TIndexPhotoChoice::First;
    return true;
}
