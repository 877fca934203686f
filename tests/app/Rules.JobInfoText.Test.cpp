// The job list's status panel, entry by entry.
#include "Obj.MatJob.h"
#include "Rules.JobInfoText.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every panel entry ends with this text, which closes the bold and colored fonts and starts a line
// break in size 14.
const QString End = QStringLiteral("</B></FONT><FONT size=\"14\">&nbsp;<BR>");

// Headings, values, hints and warnings differ only in color, plus the bold tag on a heading. These
// helpers rebuild the exact markup so whole panel texts can be compared.
QString Heading(const QString& AText)
{
    return QStringLiteral("</FONT><B><FONT size=\"12\" color=\"#909090\">") + AText + End;
}
QString Entry(const char* AColor, const QString& AText)
{
    return QStringLiteral("</FONT><FONT size=\"12\" color=\"") + QLatin1String(AColor) +
           QStringLiteral("\">") + AText + End;
}
QString Value(const QString& AText)
{
    return Entry("#FFFFFF", AText);
}
QString Hint(const QString& AText)
{
    return Entry("#6485C3", AText);
}
QString Warning(const QString& AText)
{
    return Entry("#CB525D", AText);
}

// The block shown when no service names are set. After an extra line break, each of the three
// headings carries a hint that its name is set in the import.
QString ServiceHints()
{
    return QStringLiteral("<BR>") + Heading(QStringLiteral("GotPhoto jobname")) +
           Hint(QStringLiteral("Job name is set in import.")) +
           Heading(QStringLiteral("GotPhoto internal jobname")) +
           Hint(QStringLiteral("Internal name is set in import.")) +
           Heading(QStringLiteral("GotPhoto user name")) +
           Hint(QStringLiteral("User name is set in import."));
}

} // namespace

// A default TJobInfo counts as an empty list. Once ListEmpty is false but nothing is loaded, only
// the job-name heading and a prompt to select a job remain.
TEST(JobInfoText, EmptyListAndNoJobLoaded)
{
    TJobInfo info;
    EXPECT_EQ(JobInfoText(info),
              Value(QStringLiteral("No jobs in list.")) + Hint(QStringLiteral("Please create a new job.")));
    info.ListEmpty = false;
    EXPECT_EQ(JobInfoText(info),
              Heading(QStringLiteral("Lodix jobname")) + Hint(QStringLiteral("Please select a job.")));
}

// For a loaded job, the folder name and the service names are HTML-escaped. Templates are numbered
// from 1 and show the file name without its folder and last extension, so "sub\Team
// <B>.v2.Tessora" becomes "2: Team &lt;B&gt;.v2".
TEST(JobInfoText, PhotoCountsTemplatesAndServiceNames)
{
    TJobInfo info;
    info.ListEmpty = false;
    info.Loaded = true;
    info.FolderName = QStringLiteral("Job <1>");
    const QString head = Heading(QStringLiteral("Lodix jobname")) + Value(QStringLiteral("Job &lt;1&gt;")) +
                         Heading(QStringLiteral("Photos"));
    const QString noTemplates = Heading(QStringLiteral("Templates")) +
                                Value(QStringLiteral("No templates selected.")) +
                                Hint(QStringLiteral("Please select at least one template."));

    // With zero rows, the photo section asks for an import and the template section asks for at
    // least one template, followed by the service-name hints.
    EXPECT_EQ(JobInfoText(info), head + Value(QStringLiteral("No photos in job.")) +
                                     Hint(QStringLiteral("Please import job to import photos.")) +
                                     noTemplates + ServiceHints());

    info.Rows = 10;
    info.Files = 7;
    info.Templates = {QStringLiteral("Card.Tessora"), QStringLiteral("sub\\Team <B>.v2.Tessora")};
    info.GpJobName = QStringLiteral("School & Co");
    info.GpJobInternalName = QStringLiteral("S-1");
    info.GpUserName = QStringLiteral("<B>x");
    // 10 rows and 7 files give 10 - 7 = 3 missing photos. The import request then appears in the
    // warning color, not as a hint.
    EXPECT_EQ(JobInfoText(info),
              head + Value(QStringLiteral("10 photo(s) in job.")) +
                  Value(QStringLiteral("7 photo(s) imported.")) +
                  Value(QStringLiteral("3 photo(s) missing.")) +
                  Warning(QStringLiteral("Please import job to import missing photos.")) +
                  Heading(QStringLiteral("Templates")) + Value(QStringLiteral("1: Card")) +
                  Value(QStringLiteral("2: Team &lt;B&gt;.v2")) + QStringLiteral("<BR>") +
                  Heading(QStringLiteral("GotPhoto jobname")) + Value(QStringLiteral("School &amp; Co")) +
                  Heading(QStringLiteral("GotPhoto internal jobname")) + Value(QStringLiteral("S-1")) +
                  Heading(QStringLiteral("GotPhoto user name")) + Value(QStringLiteral("&lt;B&gt;x")));

    // When Files equals Rows, the missing-photo lines give way to "All photos imported." right
    // before the Templates heading.
    info.Files = 10;
    EXPECT_TRUE(JobInfoText(info).contains(Value(QStringLiteral("10 photo(s) in job.")) +
                                           Value(QStringLiteral("All photos imported.")) +
                                           Heading(QStringLiteral("Templates"))));
}

TEST(JobInfoText, FromJobCountsRowsAndImportedPhotos)
{
    QTemporaryDir dir;
    const QString jobFile = dir.filePath(QStringLiteral("School/Job.VemitraJob"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("School/Import")));
    TMatJob job;
    // LoadFromString is given the job file path; FolderName "School" is expected to come from that
    // path.
    job.LoadFromString(QStringLiteral("GpJobName=Spring\r\nTmpCount=0\r\nEditCount=0\r\n"), jobFile);
    job.CsvList().SetHeader(QStringLiteral("photo,photo_id,Access Code"));
    for (int i = 0; i < 3; ++i)
        job.CsvList().Add(QStringLiteral("p%1.jpg,%1,C%1").arg(i));
    writeAll(job.MakeImportFilename(QStringLiteral("p1.jpg"), QStringLiteral("1")), "jpeg");
    job.TmpList().AddTemplate(QStringLiteral("Card.Tessora"), true);

    // Of the three rows only p1.jpg has an import file written, so Rows is 3 but Files is 1.
    const TJobInfo info = TJobInfo::FromJob(job, false);
    EXPECT_TRUE(info.Loaded);
    EXPECT_EQ(info.FolderName, QStringLiteral("School"));
    EXPECT_EQ(info.Rows, 3);
    EXPECT_EQ(info.Files, 1);
    EXPECT_EQ(info.Templates, QStringList{QStringLiteral("Card.Tessora")});
    EXPECT_EQ(info.GpJobName, QStringLiteral("Spring"));
    // A default TMatJob does not count as loaded.
    EXPECT_FALSE(TJobInfo::FromJob(TMatJob(), false).Loaded);
}
