#pragma once
// Independent command-line programs (exiftool, exiv2, ...) that check what the program wrote, as
// a reader outside the project sees it. Tests skip their checks when a program is not installed,
// except in CI (the variable CI set): scripts/install-deps.sh installs every one of them there, so a
// missing program is a lost package, which must fail rather than pass as a skip.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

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

// Whether a missing program fails the test instead of skipping it.
inline bool ToolsRequired()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

// In a test body: skips the test when AAvailable is false, or fails it under CI.
#define SKIP_UNLESS_TOOLS(AAvailable, AWhat)                                                                 \
    do {                                                                                                     \
        if (!(AAvailable)) {                                                                                 \
            if (ToolsRequired()) FAIL() << AWhat << " (CI installs it: scripts/install-deps.sh)";            \
            GTEST_SKIP() << AWhat;                                                                           \
        }                                                                                                    \
    } while (false)
