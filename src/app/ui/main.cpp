// The program's entry: the application object, the host window with the main screen, the event
// loop; then the window and, once, the program-wide singletons are freed.
#include "App.Application.h"
#include "App.Globals.h"
#include "Form.AppVemitra.h"
#include "Sys.MessageBox.h"

#include <QDebug>
#include <QMessageBox>
#include <QThread>
#include <memory>

int main(int argc, char* argv[])
{
    TApplication::PrepareProcess();
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemitra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vemitra"));
    // The data classes report load and save failures in a plain message box; a worker thread
    // cannot show one and logs instead.
    SetPlainMessageHandler([](const QString& AText) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            qWarning().noquote() << AText;
            return;
        }
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(), AText);
    });

    auto window = std::make_unique<TFormAppVemitra>();
    window->show();
    const int result = QApplication::exec();
    window.reset();
    TAppGlobals::DestroyGlobals();
    return result;
}
