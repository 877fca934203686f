#pragma once
// Fonts, pictures and event loops need a GUI application; the benchmark main makes none.

#include <QGuiApplication>

inline void EnsureGuiApplication()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vemitra_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}
