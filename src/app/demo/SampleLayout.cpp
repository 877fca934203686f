// Writes the sample layout (Obj.SampleLayout.h) for "./run.sh --demo", unless a file of that name
// is there already (it may hold the user's own changes).
//
//   vemitra-sample-layout [FILE]     default: <public Documents>/Tessora/Sample ID card.Tessora
#include "Obj.SampleLayout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString fileName = args.size() > 1 ? args.at(1) : TSampleLayout::DefaultFileName();
    if (QFileInfo::exists(fileName)) {
        std::printf("Sample layout kept: %s\n", qPrintable(fileName));
        return 0;
    }
    QString error;
    if (!TSampleLayout::Write(fileName, &error)) {
        std::fprintf(stderr, "Sample layout not written: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Sample layout written: %s\n", qPrintable(fileName));
    return 0;
}
