// The main of the widget libraries' test programs (TestMain.h).
#include "TestMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return RunTestProgram<QApplication>(argc, argv);
}
