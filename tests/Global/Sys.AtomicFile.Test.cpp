/*
 * Tests the atomic write helpers. WriteFileAtomic swaps in the new contents only once all bytes
 * are written, and on failure gives the system's reason, keeps the old file and leaves no extra
 * file beside it. WriteAllBytes writes a whole byte array to a device. On Unix, a file-size limit
 * and a tiny file system force short writes, and ExpectWriteFailuresReported runs each foundation
 * writer into them. The last test covers a callback that may call the replace off.
 */
#include "Obj.CsvList.h"
#include "PlainMessageRecorder.h"
#include "Sys.AtomicFile.h"
#include "Sys.Errors.h"
#include "Sys.StringList.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nOpt.h"
#include "WriteFailures.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
// A full disk and a file-size limit first show only as a short write; the writers must name the
// system's reason and leave the old file whole.
TEST(AtomicFile, AShortWriteNamesTheSystemsReasonAndKeepsTheOldFile)
{
    const QByteArray old("old contents\r\n");
    // At 256 KiB this is four times the 64 KiB limit set below, so the write cannot complete.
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
        // Only job.txt may remain, so any file the writer used on the way must be removed after
        // the failure.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("job.txt")});
    }
    TSmallFileSystem disk(1024 * 1024);
    // Where a small file system cannot be set up, the test is skipped with the given reason rather
    // than failed.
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
    // The explicit length of 7 keeps the bytes after the embedded NUL, so a writer that stopped at
    // the NUL would fail the comparison.
    const QByteArray bytes("abc\0def", 7);
    EXPECT_TRUE(WriteAllBytes(buffer, bytes));
    EXPECT_EQ(target, bytes);

    // This buffer is never opened, so writing to it must fail, and the reason must be a real
    // message, neither empty nor the generic unknown one.
    QBuffer closed;
    QString reason;
    EXPECT_FALSE(WriteAllBytes(closed, bytes, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(reason, QStringLiteral("Unknown error"));
}

#ifdef Q_OS_UNIX
// Every writer of the foundation reports a full disk and a file-size limit with the file's name
// and the system's reason, and keeps the earlier file whole.
TEST(AtomicFile, EveryWriterNamesTheFileAndTheReasonOfAShortWrite)
{
    const QString big(100 * 1024, QLatin1Char('x'));
    // Turns a thrown Exception into its message. A save that returns without throwing yields a
    // marker text that matches no expected reason.
    const auto raised = [](const std::function<void()>& ASave) {
        try {
            ASave();
        } catch (const Exception& AError) {
            return AError.Message();
        }
        return QStringLiteral("<no failure reported>");
    };
    QTemporaryDir sources;
    const QString photo = QDir(sources.path()).filePath(QStringLiteral("photo.jpg"));
    writeAll(photo, big.toLatin1());

    ExpectWriteFailuresReported({
        {"CSV table", QStringLiteral("Metadata.csv"),
         [&](const QString& AFileName) {
             TCsvList csv;
             csv.LoadFromString(QStringLiteral("Lastname,Firstname\r\n") + big + QStringLiteral(",Anna\r\n"));
             PlainMessageRecorder messages;
             // The CSV writer reports through messages instead of throwing. The recorder gathers
             // them, they are joined with '|', and SaveToFile must return false.
             EXPECT_FALSE(csv.SaveToFile(AFileName));
             return messages.Messages.join(QLatin1Char('|'));
         },
         QStringLiteral("Error in TCsvList.SaveToStream")},
        {"options", QStringLiteral("Vemitra.options"),
         [&](const QString& AFileName) {
             TnOpt options;
             options.SetAsStrDefSection(QStringLiteral("FolderMain"), big);
             return raised([&] { options.SaveToFile(AFileName); });
         },
         QString()},
        {"text lines", QStringLiteral("Table.csv"),
         [&](const QString& AFileName) {
             TStringList lines;
             lines.Add(big);
             return raised([&] { lines.SaveToFile(AFileName); });
         },
         QString()},
        {"text", QStringLiteral("Note.txt"),
         [&](const QString& AFileName) { return raised([&] { nStr::SaveToFile(big, AFileName); }); },
         QString()},
        {"file copy", QStringLiteral("photo.jpg"),
         [&](const QString& AFileName) {
             return raised([&] { nFile::FileCopy(photo, AFileName, true, false); });
         },
         QString()},
    });
}
#endif

TEST(AtomicFile, AWriteIsAskedRightBeforeItReplacesTheFileAndMayBeCalledOff)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Metadata.csv"));
    const QByteArray old("old\r\n");
    const QByteArray fresh("new\r\n");
    // Both answers of the callback are tried, and the old file is written again at the start of
    // each round.
    for (const bool replace : {false, true}) {
        writeAll(name, old);
        int asked = 0;
        // The callback runs after the fresh bytes are ready but before the target changes, which
        // is why the target still reads as old inside it.
        const TAtomicWrite written = WriteFileAtomic(name, fresh, [&] {
            ++asked;
            // The file is still the old one.
            EXPECT_EQ(readAll(name), old);
            return replace;
        });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(written, replace ? TAtomicWrite::Written : TAtomicWrite::CalledOff);
        EXPECT_EQ(readAll(name), replace ? fresh : old);
        // Whether the write went through or was called off, no extra file is left in the
        // directory.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Metadata.csv")});
    }
}
