// The jobs of the working folder and the names a new job may have.
#include "Rules.JobFolder.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes a job folder under the working folder, and with AWithJobFile also writes a small job file
// into it, so a test can set up a real job or a bare folder. ASSERT_TRUE in this void helper only
// leaves the helper, not the calling test.
void MakeJob(const QDir& AWorking, const QString& AName, bool AWithJobFile)
{
    ASSERT_TRUE(AWorking.mkpath(AName));
    if (AWithJobFile)
        writeAll(AWorking.filePath(AName + QStringLiteral("/Job.VemitraJob")), "TmpCount=0\r\n");
}

} // namespace

// The working folder holds one job with a job file and one plain folder, so the checks cover how
// names are cleaned, which are refused, and how names that match in any case are resolved.
TEST(JobFolder, NamesAreCleanedOrRefused)
{
    QTemporaryDir dir;
    const QDir working(dir.path());
    MakeJob(working, QStringLiteral("Existing Job"), true);
    MakeJob(working, QStringLiteral("Plain Folder"), false);
    using R = TJobNameCheck::TResult;
    struct TCase
    {
        QString Typed;
        R Result;
        QString Folder;
        QString Message;
    };
    // The refusal message quotes the trimmed name, so " aux " is reported as "aux" and " .x" as
    // ".x", while an all-blank "   " is quoted as typed.
    const QString unusable = QStringLiteral("Problem|\"%1\" cannot be used as a job name.");
    const TCase cases[] = {
        {" My/Job ", R::Ok, "My_Job", ""},
        {"2022-08-12 ABC School", R::Ok, "2022-08-12 ABC School", ""},
        {"a:b*c?d\"e|f\\g,h", R::Ok, "a_b_c_d_e_f_g_h", ""},
        {"x<y>z\tw", R::Ok, "x_y_z_w", ""},
        {"Common", R::Ok, "Common", ""},
        {"COM0", R::Ok, "COM0", ""},
        {"LPT10", R::Ok, "LPT10", ""},
        {"console", R::Ok, "console", ""},
        {"   ", R::Unusable, "", unusable.arg("   ")},
        {"", R::Unusable, "", unusable.arg("")},
        {".", R::Unusable, "", unusable.arg(".")},
        {"..", R::Unusable, "", unusable.arg("..")},
        {"a.", R::Unusable, "", unusable.arg("a.")},
        {"CON", R::Unusable, "", unusable.arg("CON")},
        {"nul.txt", R::Unusable, "", unusable.arg("nul.txt")},
        {"Com1", R::Unusable, "", unusable.arg("Com1")},
        {"lpt9.job.old", R::Unusable, "", unusable.arg("lpt9.job.old")},
        {" aux ", R::Unusable, "", unusable.arg("aux")},
        // The job list never shows a folder whose name starts with a dot.
        {".hidden job", R::Unusable, "", unusable.arg(".hidden job")},
        {" .x", R::Unusable, "", unusable.arg(".x")},
        {"...", R::Unusable, "", unusable.arg("...")},
        {"a.b", R::Ok, "a.b", ""},
        {"existing job", R::Exists, "Existing Job", "Problem|A job named \"Existing Job\" already exists."},
        {"Existing Job", R::Exists, "Existing Job", "Problem|A job named \"Existing Job\" already exists."},
        // A folder without job file becomes the job under its own spelling.
        {"PLAIN folder", R::Ok, "Plain Folder", ""},
    };
    for (const TCase& c : cases) {
        const TJobNameCheck check = TJobFolder::CheckNewJobName(dir.path(), c.Typed);
        EXPECT_EQ(check.Result, c.Result) << c.Typed.toStdString();
        // For refused names the table's empty folder name is not compared.
        if (c.Result != R::Unusable) {
            EXPECT_EQ(check.FolderName, c.Folder) << c.Typed.toStdString();
        }
        EXPECT_EQ(check.Message, c.Message) << c.Typed.toStdString();
    }
    // A working folder that does not exist yet holds no job.
    EXPECT_EQ(
        TJobFolder::CheckNewJobName(dir.filePath(QStringLiteral("none")), QStringLiteral("Existing Job"))
            .Result,
        R::Ok);
}

// Outside Windows the limit is 231 bytes of UTF-8, so a two-byte letter counts double: 116 of them
// make 232 and are refused, while 115 plus one "x" make 231 and pass. On Windows FolderNameLength
// is expected to be the trimmed name's QString size instead, so those cases count one per letter.
// The padded case has two spaces on each side, which trimming removes before counting.
TEST(JobFolder, ANameThatLeavesNoRoomForTheFilesNamedAfterItIsRefused)
{
    QTemporaryDir dir;
    using R = TJobNameCheck::TResult;
    const QString sharpZ = QString::fromUtf8("\u017b"); // two bytes in UTF-8
    const struct
    {
        QString Typed;
        int Length;
    } cases[] = {
        {QString(231, QLatin1Char('x')), 231},
        {QString(232, QLatin1Char('x')), 232},
        {QString(255, QLatin1Char('x')), 255},
        {QString(300, QLatin1Char('x')), 300},
        {sharpZ.repeated(115) + QLatin1Char('x'), 231},
        {sharpZ.repeated(116), 232},
        {QStringLiteral("  ") + QString(231, QLatin1Char('x')) + QStringLiteral("  "), 231},
    };
    for (const auto& c : cases) {
        const TJobNameCheck check = TJobFolder::CheckNewJobName(dir.path(), c.Typed);
#ifdef Q_OS_WIN
        const int length = int(c.Typed.trimmed().size());
#else
        const int length = c.Length;
#endif
        EXPECT_EQ(TJobFolder::FolderNameLength(c.Typed.trimmed()), length);
        // An accepted name comes back trimmed but otherwise unchanged, and CreateFolder must be
        // able to make a folder with it.
        if (length <= 231) {
            EXPECT_EQ(check.Result, R::Ok) << length;
            EXPECT_EQ(check.FolderName, c.Typed.trimmed()) << length;
            // Such a folder can be made.
            QString reason;
            EXPECT_TRUE(TJobFolder::CreateFolder(QDir(dir.path()).filePath(check.FolderName), reason))
                << reason.toStdString();
            continue;
        }
        EXPECT_EQ(check.Result, R::Unusable) << length;
#ifndef Q_OS_WIN
        EXPECT_EQ(check.Message,
                  QStringLiteral("Problem|The job name is too long: it has %1 bytes of UTF-8, a job name "
                                 "can have at most 231, so that the files named after the job fit.")
                      .arg(length));
#endif
    }
}

// CheckJobFolder judges a folder made outside the program by its exact name with no cleaning.
// "Smith, School" passes with its comma, a folder with a job file is Exists, and a trailing dot, a
// device name or a leading dot is Unusable. The same comma name typed as a new job is cleaned to
// "Smith_ School".
TEST(JobFolder, AFolderMadeOutsideIsCheckedAsItIsNamed)
{
    QTemporaryDir dir;
    const QDir working(dir.path());
    for (const char* name : {"Smith, School", "Trailing.", "CON", ".dot"})
        MakeJob(working, QLatin1String(name), false);
    MakeJob(working, QStringLiteral("Made"), true);
    using R = TJobNameCheck::TResult;
    const QString unusable = QStringLiteral("Problem|\"%1\" cannot be used as a job name.");
    const struct
    {
        const char* Folder;
        R Result;
        QString Message;
    } cases[] = {
        {"Smith, School", R::Ok, ""},
        {"Made", R::Exists, "Problem|A job named \"Made\" already exists."},
        {"Trailing.", R::Unusable, unusable.arg("Trailing.")},
        {"CON", R::Unusable, unusable.arg("CON")},
        {".dot", R::Unusable, unusable.arg(".dot")},
    };
    for (const auto& c : cases) {
        const TJobNameCheck check = TJobFolder::CheckJobFolder(dir.path(), QLatin1String(c.Folder));
        EXPECT_EQ(check.Result, c.Result) << c.Folder;
        EXPECT_EQ(check.Message, c.Message) << c.Folder;
        if (c.Result != R::Unusable) {
            EXPECT_EQ(check.FolderName, QLatin1String(c.Folder));
        }
    }
    // A new name of the same folder is cleaned to another one.
    EXPECT_EQ(TJobFolder::CheckNewJobName(dir.path(), QStringLiteral("Smith, School")).FolderName,
              QStringLiteral("Smith_ School"));
}

// CreateFolder returns false with a non-empty system reason when a file sits at the path or on the
// way to it. It returns true with an empty reason when it has to make the parents too, or when the
// folder already exists.
TEST(JobFolder, AFolderThatCannotBeMadeGivesTheSystemsReason)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("a file")), "in the way");
    QString reason;
    EXPECT_FALSE(TJobFolder::CreateFolder(dir.filePath(QStringLiteral("a file")), reason));
    EXPECT_FALSE(reason.isEmpty());
    reason.clear();
    EXPECT_FALSE(TJobFolder::CreateFolder(dir.filePath(QStringLiteral("a file/below")), reason));
    EXPECT_FALSE(reason.isEmpty());
#ifdef Q_OS_LINUX
    EXPECT_EQ(reason, QStringLiteral("Not a directory"));
#endif
    reason.clear();
    EXPECT_TRUE(TJobFolder::CreateFolder(dir.filePath(QStringLiteral("new/and deeper")), reason));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("new/and deeper"))).isDir());
    EXPECT_TRUE(TJobFolder::CreateFolder(dir.filePath(QStringLiteral("new")), reason)) << "already there";
    EXPECT_TRUE(reason.isEmpty());
}

// ListJobs returns only subfolders, leaving out the plain file and dot names, and sorts them
// regardless of case: "_under" comes first and "beta" before "Beta 2". A missing working folder
// makes ListJobs throw EDirectoryError, while CheckNewJobName treats a missing folder as empty.
TEST(JobFolder, ListsSubFoldersSortedWithoutCaseAndWithoutDotNames)
{
    QTemporaryDir dir;
    const QDir working(dir.path());
    for (const char* name : {"beta", "Alpha", "gamma", ".hidden", "_under", "Beta 2"})
        MakeJob(working, QLatin1String(name), true);
    writeAll(working.filePath(QStringLiteral("file.txt")), "not a job");
    EXPECT_EQ(TJobFolder::ListJobs(dir.path()), (QStringList{"_under", "Alpha", "beta", "Beta 2", "gamma"}));
    EXPECT_TRUE(TJobFolder::HasJobFile(dir.path(), QStringLiteral("beta")));
    EXPECT_FALSE(TJobFolder::HasJobFile(dir.path(), QStringLiteral("missing")));
    EXPECT_THROW(TJobFolder::ListJobs(dir.filePath(QStringLiteral("missing"))), EDirectoryError);
}
