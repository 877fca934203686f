// The program's entry. Until the main window exists this shows the empty host window.
#include <QApplication>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemitra"));

    // "--demo" starts the stand-in photo service once it exists; accepted and ignored for now.
    const QStringList args = QApplication::arguments();
    Q_UNUSED(args)

    QMainWindow window;
    window.setObjectName(QStringLiteral("FormAppVemitra"));
    window.setWindowTitle(QStringLiteral("Vemitra v1.13"));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
