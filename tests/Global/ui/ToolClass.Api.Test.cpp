// Starting the photo editor on a job photo.
#include "ToolClass.Api.h"

#include "ScriptedPresenter.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// A job folder with blanks in its name, a photo in it, and a stand-in editor that appends each
// argument it gets as one line, then "--end--", to a record file.
class ShellExecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        Photo = FDir.filePath(QStringLiteral("Job 2024 Class 5b/Import/a_1X.jpg"));
        Backup = FDir.filePath(QStringLiteral("Job 2024 Class 5b/Import/_autobackup/a_1X.jpg"));
        Record = FDir.filePath(QStringLiteral("record.txt"));
        Editor = FDir.filePath(QStringLiteral("photo editor.sh"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Photo).absolutePath()));
        writeAll(Photo, "original");
        writeAll(Editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Record.toUtf8() +
                             "'; done\nprintf -- '--end--\\n' >> '" + Record.toUtf8() + "'\n");
        QFile::setPermissions(Editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The argument lists of the finished runs, once ARuns runs have finished.
    QList<QStringList> WaitForRuns(int ARuns)
    {
        QList<QStringList> runs;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            runs.clear();
            QStringList current;
            for (const QString& line : QString::fromUtf8(readAll(Record)).split(QLatin1Char('\n'))) {
                if (line == QLatin1String("--end--")) {
                    runs << current;
                    current.clear();
                } else if (!line.isEmpty()) {
                    current << line;
                }
            }
            if (runs.size() >= ARuns) break;
            QThread::msleep(10);
        }
        return runs;
    }

    QTemporaryDir FDir;
    QString Photo, Backup, Record, Editor;
};

} // namespace

TEST_F(ShellExecTest, FirstOpenKeepsOneBackupAndPassesThePathAsOneArgument)
{
    ASSERT_TRUE(nApi::ShellExec(Editor, Photo, QStringLiteral("_autobackup")));
    EXPECT_EQ(readAll(Backup), QByteArray("original"));

    writeAll(Photo, "edited");
    ASSERT_TRUE(nApi::ShellExec(Editor, Photo, QStringLiteral("_autobackup")));
    EXPECT_EQ(readAll(Backup), QByteArray("original"));

    const QList<QStringList> runs = WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0], QStringList{Photo});
    EXPECT_EQ(runs[1], QStringList{Photo});
}

TEST_F(ShellExecTest, WithoutAFileTheProgramStartsWithoutArguments)
{
    ASSERT_TRUE(nApi::ShellExec(Editor, QString(), QStringLiteral("_autobackup")));
    const QList<QStringList> runs = WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].isEmpty());
}

TEST_F(ShellExecTest, AMissingOrUnstartableProgramGivesFalse)
{
    for (const QString& program : {QString(), FDir.filePath(QStringLiteral("no such editor"))}) {
        EXPECT_FALSE(nApi::ShellExec(program, Photo, QStringLiteral("_autobackup")));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(Backup).absolutePath()));
    }
    // Present but not startable: reported, unlike before (the backup is made first).
    QFile::setPermissions(Editor, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(nApi::ShellExec(Editor, Photo, QStringLiteral("_autobackup")));
}

TEST_F(ShellExecTest, AFailedBackupRaisesBeforeAnythingStarts)
{
    const QString missingPhoto = FDir.filePath(QStringLiteral("Job 2024 Class 5b/Import/gone.jpg"));
    EXPECT_THROW(nApi::ShellExec(Editor, missingPhoto, QStringLiteral("_autobackup")), EInOutError);
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(Record));
}

// Screens that open photos are tested with a scripted presenter: the start is asked of it, and
// what it reports is the result.
TEST_F(ShellExecTest, TheStartIsAskedOfTheDialogPresenter)
{
    ScriptedPresenter script;
    script.ExpectStartProgram(Editor, false);
    EXPECT_FALSE(nApi::ShellExec(Editor, Photo, QStringLiteral("_autobackup")));
    ASSERT_EQ(script.ProgramArguments().size(), 1u);
    EXPECT_EQ(script.ProgramArguments()[0], QStringList{Photo});
    EXPECT_EQ(readAll(Backup), QByteArray("original"));
}
