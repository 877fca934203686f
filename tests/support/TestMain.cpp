// The main of the headless libraries' test programs (TestMain.h).
#include "TestMain.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return RunTestProgram<QGuiApplication>(argc, argv);
}
