#pragma once
// Independent command-line programs (exiftool, exiv2, ...) that check what the program wrote, as
// a reader outside the project sees it. Tests skip their checks when a program is not installed.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline bool HaveTool(const QString& ATool)
{
    return !QStandardPaths::findExecutable(ATool).isEmpty();
}

// The program's standard output, trimmed; "<timeout>" when it does not finish within 30 seconds.
inline QString RunTool(const QString& ATool, const QStringList& AArgs)
{
    QProcess process;
    process.start(ATool, AArgs);
    if (!process.waitForFinished(30000)) return QStringLiteral("<timeout>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
