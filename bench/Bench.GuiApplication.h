#pragma once
// Fonts, pictures, event loops and widgets need an application object; the benchmark main makes
// none. A widget application serves the benchmarks that need only a GUI one as well.

#include <QApplication>

inline void EnsureGuiApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vemitra_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: as a static it would go after Qt's own globals at exit and crash there.
    static QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}
