/*
 * Base behaviour of every screen: it owns the root widget LayoutForm, stores the job on Prepare,
 * and lends its host to the main window's connection panel through EmbedPanel and ReleasePanel.
 */
#include "Form.Screen.h"

#include "Form.GpApi.h"
#include "Form.Main.h"

TFormScreen::TFormScreen(TFormMain& AFormMain) : FFormMain(AFormMain), FLayoutForm(new QWidget)
{
    FLayoutForm->setObjectName(QStringLiteral("LayoutForm"));
}

TFormScreen::~TFormScreen()
{
    // The panel outlives the screen: its layout must not go down with the screen's widgets.
    ReleasePanel();
    // FLayoutForm is a QPointer, so if the widget was already deleted elsewhere, data() is null
    // and this delete does nothing.
    delete FLayoutForm.data();
}

void TFormScreen::Prepare(TMatJob& AMatJob)
{
    FMatJob = &AMatJob;
}

void TFormScreen::Prepare(TMatJob& AMatJob, bool)
{
    // Forwards to the one-argument virtual, so a screen overriding only that one still gets its
    // Prepare.
    Prepare(AMatJob);
}

void TFormScreen::UnPrepare() {}

void TFormScreen::UpdateGUI() {}

bool TFormScreen::MayLeave()
{
    return true;
}

void TFormScreen::EmbedPanel(QWidget* AHost)
{
    FFormGpApi = FFormMain.FormGpApi();
    // Without a panel, FFormGpApi stays null and a later ReleasePanel returns at once.
    if (!FFormGpApi) return;
    FPanelHost = AHost;
    FFormGpApi->Embed(AHost, [this] { UpdateGUI(); });
}

void TFormScreen::ReleasePanel()
{
    if (!FFormGpApi) return;
    FFormGpApi->Release(FPanelHost);
    FFormGpApi = nullptr;
    FPanelHost = nullptr;
}
