// The jobs of the working folder and the names a new job may have.
#include "Rules.JobFolder.h"
#include "Sys.Errors.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void MakeJob(const QDir& AWorking, const QString& AName, bool AWithJobFile)
{
    ASSERT_TRUE(AWorking.mkpath(AName));
    if (AWithJobFile)
        writeAll(AWorking.filePath(AName + QStringLiteral("/Job.VemitraJob")), "TmpCount=0\r\n");
}

} // namespace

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
        {"existing job", R::Exists, "Existing Job", "Problem|A job named \"Existing Job\" already exists."},
        {"Existing Job", R::Exists, "Existing Job", "Problem|A job named \"Existing Job\" already exists."},
        // A folder without job file becomes the job under its own spelling.
        {"PLAIN folder", R::Ok, "Plain Folder", ""},
    };
    for (const TCase& c : cases) {
        const TJobNameCheck check = TJobFolder::CheckNewJobName(dir.path(), c.Typed);
        EXPECT_EQ(check.Result, c.Result) << c.Typed.toStdString();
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
