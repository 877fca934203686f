/*
 * Hosts the main screen's root in a dock layout and forwards show and close to it. The main
 * screen's close request is queued, so close() runs only after the requesting handler has
 * returned. The first show's work is queued too, so its modal message comes after the window is
 * painted.
 */
#include "Form.AppVemitra.h"

#include "App.Globals.h"
#include "App.Guard.h"
#include "Form.Main.h"
#include "Sys.DockLayout.h"
#include "ToolObj.nDlg.h"

#include <QCloseEvent>
#include <QTimer>

TFormAppVemitra::TFormAppVemitra(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("FormAppVemitra"));
    setWindowTitle(QStringLiteral("Vemitra v1.13"));
    FFormMain = new TFormMain;
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientAppVemitra"));
    auto* dock = new TDockLayout(client);
    dock->setContentsMargins(8, 8, 8, 8);
    dock->AddWidget(FFormMain->LayoutFormMain(), TAlignLayout::Client);
    setCentralWidget(client);
    setStyleSheet(TFormMain::StyleBookDark());
    resize(1280, 720);
    FFormMain->OnCloseRequest = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
}

TFormAppVemitra::~TFormAppVemitra()
{
    delete FFormMain;
}

void TFormAppVemitra::showEvent(QShowEvent* AEvent)
{
    QMainWindow::showEvent(AEvent);
    // FTag lets the work run on the first show only; any later show skips it.
    if (FTag != 0) return;
    FTag = 1;
    // After the show has been painted: the message is modal.
    QTimer::singleShot(0, this, [this] { Guarded([this] { FirstShow(); }); });
}

void TFormAppVemitra::FirstShow()
{
    const QString parameter = TAppGlobals::FirstParam();
    if (!parameter.isEmpty())
        gDlg->MsgOK(
                QStringLiteral("Command line parameter|Program startet with parameter %1.").arg(parameter))
            .Show();
    FFormMain->FormShow();
}

void TFormAppVemitra::closeEvent(QCloseEvent* AEvent)
{
    bool canClose = false;
    // A close question that raises is reported by Guarded and leaves canClose false, so the window
    // stays open.
    Guarded([&] { canClose = FFormMain->FormCloseQuery(); });
    if (canClose)
        AEvent->accept();
    else
        AEvent->ignore();
}
