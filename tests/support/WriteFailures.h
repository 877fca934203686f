#pragma once
// One check for every writer of the program: a write that the disk or a file-size limit cuts short
// is reported with the file's name and the system's reason, and the earlier file stays whole.

#include "TestFiles.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
// Saves to the file it is given and returns what the user would read about a failure (the
// message shown, the error raised); it writes more than 64 KiB.
using TSaveAndReport = std::function<QString(const QString& AFileName)>;

namespace WriteFailureDetail {
inline void ExpectReported(const QString& AReport, const QString& AFileName, const QString& AReason,
                           const QString& AFirstLine)
{
    EXPECT_TRUE(AReport.contains(QLatin1Char('"') + AFileName + QLatin1Char('"'))) << AReport.toStdString();
    EXPECT_TRUE(AReport.contains(AReason)) << AReport.toStdString();
    EXPECT_FALSE(AReport.contains(QStringLiteral("Unknown error"))) << AReport.toStdString();
    if (!AFirstLine.isEmpty()) {
        EXPECT_EQ(AReport.section(QLatin1Char('\n'), 0, 0), AFirstLine);
        EXPECT_TRUE(AReport.section(QLatin1Char('\n'), 1).contains(AReason)) << AReport.toStdString();
    }
}

// AFolder holds the file named AName, with its earlier bytes AOld, and nothing else of its own.
inline void ExpectOldFileWhole(const QString& AFolder, const QString& AName, const QByteArray& AOld)
{
    EXPECT_EQ(readAll(QDir(AFolder).filePath(AName)), AOld);
    EXPECT_EQ(QDir(AFolder).entryList(QDir::Files), QStringList{AName});
}
} // namespace WriteFailureDetail

// Runs ASave on the file AName twice: under a file-size limit of 64 KiB, where the report must say
// "File too large", and on a small file system filled up to 32 KiB, where it must say "No space
// left on device". Both times the report names the file, never says "Unknown error", and starts
// with AFirstLine on a line of its own when that is given; the earlier file stays byte for byte
// and no temporary file is left. The full file system needs a mount: where that is refused, the
// test is skipped with the reason after the first half has run.
inline void ExpectWriteFailuresReported(const QString& AName, const TSaveAndReport& ASave,
                                        const QString& AFirstLine = QString())
{
    using namespace WriteFailureDetail;
    const QByteArray old("the earlier contents\r\n");
    {
        SCOPED_TRACE("under a file-size limit");
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(AName);
        writeAll(file, old);
        QString report;
        {
            const TFileSizeLimit limit(64 * 1024);
            report = ASave(file);
        }
        ExpectReported(report, file, QStringLiteral("File too large"), AFirstLine);
        ExpectOldFileWhole(dir.path(), AName, old);
    }
    SCOPED_TRACE("on a full file system");
    TSmallFileSystem disk(1024 * 1024);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    const QString file = disk.FilePath(AName);
    writeAll(file, old);
    disk.Fill(32 * 1024);
    const QString report = ASave(file);
    ExpectReported(report, file, QStringLiteral("No space left on device"), AFirstLine);
    ExpectOldFileWhole(disk.Path(), AName, old);
}
#endif
