#pragma once
// One check for every writer of the program: a write that the disk or a file-size limit cuts short
// is reported with the file's name and the system's reason, and the earlier file stays whole.

#include "TestFiles.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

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

// One writer under test: the name of its file, how it saves and reports, and the first line of
// its report when it has one of its own.
struct TWriterUnderTest
{
    const char* Name;
    QString FileName;
    TSaveAndReport Save;
    QString FirstLine;
};

// Runs each writer's save on its file twice: under a file-size limit of 64 KiB, where the report
// must say "File too large", and on a small file system filled up to 32 KiB, where it must say
// "No space left on device". Both times the report names the file, never says "Unknown error",
// and starts with the writer's first line on a line of its own when that is given; the earlier
// file stays byte for byte and no temporary file is left. The full file system needs a mount:
// every writer's file-size half runs first, so that where the mount is refused only the full
// file systems are skipped, with the reason.
inline void ExpectWriteFailuresReported(const std::vector<TWriterUnderTest>& AWriters)
{
    using namespace WriteFailureDetail;
    const QByteArray old("the earlier contents\r\n");
    for (const TWriterUnderTest& writer : AWriters) {
        SCOPED_TRACE(writer.Name);
        SCOPED_TRACE("under a file-size limit");
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(writer.FileName);
        writeAll(file, old);
        QString report;
        {
            const TFileSizeLimit limit(64 * 1024);
            report = writer.Save(file);
        }
        ExpectReported(report, file, QStringLiteral("File too large"), writer.FirstLine);
        ExpectOldFileWhole(dir.path(), writer.FileName, old);
    }
    for (const TWriterUnderTest& writer : AWriters) {
        SCOPED_TRACE(writer.Name);
        SCOPED_TRACE("on a full file system");
        TSmallFileSystem disk(1024 * 1024);
        if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
        const QString file = disk.FilePath(writer.FileName);
        writeAll(file, old);
        disk.Fill(32 * 1024);
        const QString report = writer.Save(file);
        ExpectReported(report, file, QStringLiteral("No space left on device"), writer.FirstLine);
        ExpectOldFileWhole(disk.Path(), writer.FileName, old);
    }
}

// The same for one writer whose file is AName.
inline void ExpectWriteFailuresReported(const QString& AName, const TSaveAndReport& ASave,
                                        const QString& AFirstLine = QString())
{
    ExpectWriteFailuresReported({TWriterUnderTest{"the writer", AName, ASave, AFirstLine}});
}
#endif
