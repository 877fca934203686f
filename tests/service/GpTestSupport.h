#pragma once
// What the client's tests share: reading its log lines and waits short enough for a test run.

#include "GP_API.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace GpTest {

// The time stamp that starts every log line.
inline const QRegularExpression& Stamp()
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}: "));
    return stamp;
}

// The log lines without their time stamps; a line without one is marked, so that a test comparing
// bodies also notices a missing stamp.
inline QStringList Bodies(const QStringList& ALog)
{
    QStringList bodies;
    for (const QString& line : ALog) {
        const QRegularExpressionMatch match = Stamp().match(line);
        bodies << (match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("<no stamp> ") + line);
    }
    return bodies;
}

inline int CountContaining(const QStringList& ALines, const QString& APart)
{
    return int(std::count_if(ALines.begin(), ALines.end(),
                             [&](const QString& ALine) { return ALine.contains(APart); }));
}

// Every pause and poll of the client shortened to a few milliseconds.
inline TGPTiming FastTiming()
{
    TGPTiming timing;
    timing.CsvAttemptPause = 1;
    timing.CsvWaitLimit = 20000;
    timing.CsvPoll = 5;
    timing.CsvErrorPause = 2;
    timing.SimulateShort = 1;
    timing.SimulateLong = 1;
    timing.SimulateRandomMin = 1;
    timing.SimulateRandomMax = 3;
    timing.CancelPoll = 5;
    timing.TaskPoll = 5;
    timing.TaskGraceTurn = 2;
    timing.DownloadPassPause = 2;
    timing.DownloadCancelPause = 2;
    timing.DownloadFilePause = 1;
    timing.DownloadFetchPause = 1;
    timing.UploadTaskPause = 1;
    timing.UploadStopPause = 2;
    return timing;
}

} // namespace GpTest
