// The main of every test program: Qt on the offscreen platform unless told otherwise, and a
// temporary public Documents folder so that no test touches the user's files.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir documents;
    if (qEnvironmentVariableIsEmpty("VEMITRA_DOCUMENTS"))
        qputenv("VEMITRA_DOCUMENTS", documents.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
