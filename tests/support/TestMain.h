#pragma once
// The body of every test program's main: Qt on the offscreen platform unless told otherwise, and a
// temporary public Documents folder so that no test touches the user's files. The programs of the
// headless libraries run under a QGuiApplication and link no widget library, so that they show the
// libraries work without one; those of the ui/ folders under a QApplication (support/ui/).

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

template <typename TApplication> int RunTestProgram(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir documents;
    if (qEnvironmentVariableIsEmpty("VEMITRA_DOCUMENTS"))
        qputenv("VEMITRA_DOCUMENTS", documents.path().toUtf8());
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
