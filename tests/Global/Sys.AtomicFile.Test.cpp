#include "Sys.AtomicFile.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
// A full disk and a file-size limit first show only as a short write; the writers must name the
// system's reason and leave the old file whole.
TEST(AtomicFile, AShortWriteNamesTheSystemsReasonAndKeepsTheOldFile)
{
    const QByteArray old("old contents\r\n");
    const QByteArray big(256 * 1024, 'x');
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("job.txt"));
        writeAll(name, old);
        QString reason;
        {
            const TFileSizeLimit limit(64 * 1024);
            EXPECT_FALSE(WriteFileAtomic(name, big, &reason));
        }
        EXPECT_EQ(reason, QStringLiteral("File too large"));
        EXPECT_EQ(readAll(name), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("job.txt")});
    }
    TSmallFileSystem disk(1024 * 1024);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why().toStdString();
    const QString name = disk.FilePath(QStringLiteral("job.txt"));
    writeAll(name, old);
    disk.Fill(100 * 1024);
    QString reason;
    EXPECT_FALSE(WriteFileAtomic(name, big, &reason));
    EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    EXPECT_EQ(readAll(name), old);
}
#endif

TEST(AtomicFile, WriteAllBytesWritesEverythingAndAFailureIsNeverUnknown)
{
    QByteArray target;
    QBuffer buffer(&target);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    const QByteArray bytes("abc\0def", 7);
    EXPECT_TRUE(WriteAllBytes(buffer, bytes));
    EXPECT_EQ(target, bytes);

    QBuffer closed;
    QString reason;
    EXPECT_FALSE(WriteAllBytes(closed, bytes, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(reason, QStringLiteral("Unknown error"));
}
