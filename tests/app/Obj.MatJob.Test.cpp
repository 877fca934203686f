// The job object: job file text and bytes, templates, folder getters, imported photo names,
// participant table files and the page info of layout files.
#include "ExternalTools.h"
#include "Obj.DocItem.h"
#include "Obj.MatJob.h"
#include "PlainMessageRecorder.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "TableOnDisk.h"
#include "TestFiles.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStr.h"
#include "WriteFailures.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Expected paths are built with the platform's path separator, so that they compare equal to the
// paths the job's getters return on each platform.
const QChar D = nPath::PathDelim();

// Turns the forward slashes of a path written in the test into the platform's separators, so that
// it matches paths the job builds with D.
QString native(const QString& APath)
{
    return QDir::toNativeSeparators(APath);
}

// A job whose file lies in a fresh temporary job folder (with Import and Export).
struct TJobFolder
{
    // QTemporaryDir removes its folder and everything in it when the fixture is destroyed, so each
    // test that uses TJobFolder starts with its own empty job folder.
    QTemporaryDir Dir;
    // Members are initialised in declaration order, so Dir already exists when Folder and FileName
    // are built from its path; the blank in "Job A" puts a space into every path these tests use.
    QString Folder = native(Dir.path() + QStringLiteral("/Job A"));
    QString FileName = Folder + D + QStringLiteral("Job.VemitraJob");
    // mkpath also creates "Job A" itself; Import is where the participant table and the imported
    // photos are written.
    TJobFolder() { QDir().mkpath(Folder + D + QStringLiteral("Import")); }
};

// A job that has read its participant table ABytes from its file.
struct TJobWithTable
{
    // The folder is declared before the job, so it is built first and destroyed last, after the
    // job that points into it.
    TJobFolder Folder;
    TMatJob Job;
    // The participant table's path, as the job derives it from its own file name
    // (Import/Metadata.csv below the job folder).
    QString File;
    explicit TJobWithTable(const QByteArray& ABytes)
    {
        // The file name must be set before FilenameCsv is asked, since the table's path comes from
        // the job's folder; without it FilenameCsv is empty.
        Job.SetFileName(Folder.FileName);
        File = Job.FilenameCsv();
        writeAll(File, ABytes);
        // EXPECT_TRUE records a failed load without stopping the constructor; after a successful
        // load the job knows the file as it read it, which the on-disk tests compare against.
        EXPECT_TRUE(Job.LoadCsvFile());
    }
};

} // namespace

// A job file holding one data line and nothing else: it loads with no templates and no
// corrections, and saving adds both count lines after it.
TEST(MatJob, JobFileOfOneJobDataLineGetsTheCountLines)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.VemitraJob");
    const QString target = dir.filePath("target.VemitraJob");
    // No line ending and no count lines, so the loader has to accept a file that lacks both.
    writeAll(source, "GpJobID=7");

    TMatJob job;
    job.LoadFromFile(source);
    EXPECT_EQ(job.TmpList().Count(), 0);
    EXPECT_EQ(job.Edits().Count(), 0);
    EXPECT_EQ(job.JobData().ToStringList(), QStringList{"GpJobID=7"});
    EXPECT_EQ(job.FileName(), source);

    // Saving to an explicit path writes there with CR LF endings; FileName stays the loaded file,
    // as the check after it shows.
    ASSERT_TRUE(job.SaveToFile(target));
    EXPECT_EQ(readAll(target), QByteArray("GpJobID=7\r\nTmpCount=0\r\nEditCount=0\r\n"));
    EXPECT_EQ(job.FileName(), source); // saving elsewhere does not rename the job
}

TEST(MatJob, JobFileRoundTripKeepsTemplatesCorrectionsAndUnknownLines)
{
    TMatJob job;
    job.JobData().SetValue("GpJobID", "12");
    job.JobData().Add("SomethingElse=kept, as it is");
    const int index = job.TmpList().AddTemplate("a.Tessora", true);
    TTmpItem& tmp = *job.TmpList()[index];
    // The album name holds a comma and quotes, so in the saved Tmp0 value that field is wrapped in
    // quotes and each inner quote doubled, as the expected text shows.
    tmp.OutputAlbumName = "Class 1, \"A\"";
    tmp.OutputFormat = ".png";
    tmp.OutputImageType = "individual";
    tmp.LoopGroupPhoto = true;
    job.TmpList().AddTemplate("b.Tessora", false);
    // The correction's value holds "=" and "," itself; it is written after "Edit0=" as it stands
    // and read back whole.
    job.Edits().Add("Anna_X1_MM=ID=3,Caption=Name");
    // An empty correction still counts: EditCount is 2 and it gets its own line "Edit1=".
    job.Edits().Add("");

    const QString text = job.SaveToString();
    // The order: job data lines as added, TmpCount, one Tmp line per template, EditCount, one Edit
    // line per correction; every template field is written even when empty, with Booleans as True
    // or False.
    EXPECT_EQ(text, "GpJobID=12\r\n"
                    "SomethingElse=kept, as it is\r\n"
                    "TmpCount=2\r\n"
                    "Tmp0=IsChecked=True,Filename=a.Tessora,\"OutputAlbumName=Class 1, \"\"A\"\"\","
                    "OutputFormat=.png,OutputImageType=individual,OutputIsComposite=False,"
                    "LoopGroupPhoto=True,LoopIndivPhoto=False\r\n"
                    "Tmp1=IsChecked=False,Filename=b.Tessora,OutputAlbumName=,OutputFormat=,"
                    "OutputImageType=,OutputIsComposite=False,LoopGroupPhoto=False,LoopIndivPhoto=False\r\n"
                    "EditCount=2\r\n"
                    "Edit0=Anna_X1_MM=ID=3,Caption=Name\r\n"
                    "Edit1=\r\n");

    TMatJob loaded;
    // The second argument is the job's file name, the text being read as if it came from that
    // file.
    loaded.LoadFromString(text, "J.VemitraJob");
    ASSERT_EQ(loaded.TmpList().Count(), 2);
    const TTmpItem& back = *loaded.TmpList()[0];
    EXPECT_EQ(back.OutputAlbumName, "Class 1, \"A\"");
    EXPECT_TRUE(back.IsChecked);
    EXPECT_TRUE(back.LoopGroupPhoto);
    EXPECT_FALSE(back.LoopIndivPhoto);
    EXPECT_FALSE(loaded.TmpList()[1]->IsChecked);
    EXPECT_EQ(loaded.Edits().ToStringList(), (QStringList{"Anna_X1_MM=ID=3,Caption=Name", ""}));
    EXPECT_EQ(loaded.JobData().ToStringList(), (QStringList{"GpJobID=12", "SomethingElse=kept, as it is"}));
    // Saving what was loaded gives back the same text character for character, so for this input
    // loading and saving undo each other.
    EXPECT_EQ(loaded.SaveToString(), text);
}

TEST(MatJob, LoadingConsumesTheLinesItReads)
{
    TStringList lines;
    // The lines are out of order, Edit0 before EditCount and TmpCount before Tmp0, so the loader
    // finds its keys by name and not by position.
    lines.AddStrings(
        QStringList{"A=1", "Edit0=x=y", "TmpCount=1", "B=2", "Tmp0=Filename=t.Tessora", "EditCount=1"});
    TMatJob job;
    job.LoadFromStringList(lines, "J");
    // Loading removes from the caller's list every line it interpreted; the two left are exactly
    // the lines that become the job data.
    EXPECT_EQ(lines.ToStringList(), (QStringList{"A=1", "B=2"}));
    EXPECT_EQ(job.JobData().ToStringList(), (QStringList{"A=1", "B=2"}));
    EXPECT_EQ(job.Edits().ToStringList(), QStringList{"x=y"});
    EXPECT_EQ(job.TmpList().GetFilenameWithRelPath(0), "t.Tessora");
}

TEST(MatJob, MissingTemplateLinesAndDamagedTemplatesGiveDefaults)
{
    TMatJob job;
    // TmpCount says 3 but Tmp1 is absent, and Tmp2 has a quote that never closes and
    // IsChecked=maybe.
    job.LoadFromString("TmpCount=3\r\nTmp0=Filename=a.Tessora,LoopIndivPhoto=False\r\n"
                       "Tmp2=IsChecked=maybe,\"Filename=b,OutputFormat=.png\r\n",
                       "J");
    ASSERT_EQ(job.TmpList().Count(), 3);
    EXPECT_EQ(job.TmpList()[0]->FileName, "a.Tessora");
    EXPECT_FALSE(job.TmpList()[0]->LoopIndivPhoto);
    // Tmp0 gives LoopIndivPhoto as False but names no LoopGroupPhoto; the flag that is given is
    // kept and the absent one reads true.
    EXPECT_TRUE(job.TmpList()[0]->LoopGroupPhoto); // missing flags read true

    // A template line that is missing still yields an item, with empty strings and all four flags
    // true.
    const TTmpItem& missing = *job.TmpList()[1];
    EXPECT_TRUE(missing.FileName.isEmpty());
    EXPECT_TRUE(missing.OutputAlbumName.isEmpty() && missing.OutputFormat.isEmpty() &&
                missing.OutputImageType.isEmpty());
    EXPECT_TRUE(missing.IsChecked && missing.OutputIsComposite && missing.LoopGroupPhoto &&
                missing.LoopIndivPhoto);

    // An unclosed quote and a flag that is no Boolean still give an item.
    EXPECT_TRUE(job.TmpList()[2]->IsChecked);
    // The count and template lines were all consumed, even the damaged one, so no job data
    // remains.
    EXPECT_TRUE(job.JobData().ToStringList().isEmpty());
}

TEST(MatJob, DamagedCountsAllocateNoMoreThanTheFileHasLines)
{
    struct TCase
    {
        const char* Text;
        int Templates;
        int Edits;
    };
    // The first case has three lines and counts far larger, and gets 3 templates and 3
    // corrections; a negative count, a word, a number beyond an integer and a fraction each give
    // 0; TmpCount=2 in a two-line file gives 2 items although Tmp1 is absent.
    const TCase cases[] = {
        {"TmpCount=2000000000\r\nEditCount=2147483647\r\nTmp0=Filename=a\r\n", 3, 3},
        {"TmpCount=-5\r\nEditCount=abc\r\n", 0, 0},
        {"TmpCount=99999999999999\r\nEditCount=1.5\r\n", 0, 0}, // beyond an integer / no integer
        {"TmpCount=2\r\nTmp0=Filename=a\r\n", 2, 0},
    };
    for (const TCase& c : cases) {
        TMatJob job;
        job.LoadFromString(QString::fromLatin1(c.Text), "J");
        EXPECT_EQ(job.TmpList().Count(), c.Templates) << c.Text;
        EXPECT_EQ(job.Edits().Count(), c.Edits) << c.Text;
        // Damaged count lines are consumed like good ones and never end up in the job data.
        EXPECT_TRUE(job.JobData().ToStringList().isEmpty()) << c.Text;
    }
}

// A job data line named EditCount is overwritten where it stands with the real count 1, ahead of
// GpJobID; TmpCount, absent from the data, is appended, and the Edit lines come last.
TEST(MatJob, SavingReplacesLinesOfTheSameNameInPlace)
{
    TMatJob job;
    job.JobData().Add("EditCount=9");
    job.JobData().Add("GpJobID=1");
    job.Edits().Add("e=1");
    EXPECT_EQ(job.SaveToString(), "EditCount=1\r\nGpJobID=1\r\nTmpCount=0\r\nEdit0=e=1\r\n");
}

TEST(MatJob, EveryValueOfTheJobFileStaysOnItsLine)
{
    // A service job name with a line break, one holding a key of the file, a template and a
    // correction with breaks of their own.
    const struct
    {
        // Each case stores a job name with a break of its own kind; the last one puts count keys
        // after the breaks, which must end up inside GpJobName and not be read as counts.
        const char* Name;
        QString JobName;
        QString Stored;
    } cases[] = {
        {"LF", "Class 4a\nSpring", "Class 4a Spring"},
        {"CR LF", "Class 4a\r\nSpring", "Class 4a Spring"},
        {"CR", "Class 4a\rSpring", "Class 4a Spring"},
        {"a count line", "Sample\r\nEditCount=0\r\nTmpCount=0", "Sample EditCount=0 TmpCount=0"},
    };
    for (const auto& c : cases) {
        TJobFolder folder;
        TMatJob job;
        job.JobData().SetValue("GpJobID", "12");
        job.JobData().SetValue("GpJobName", c.JobName);
        job.TmpList().AddTemplate("a.Tessora", true);
        job.TmpList().AddTemplate("b.Tessora", false);
        // A template field with a CR LF inside, which must not split the Tmp1 line.
        job.TmpList()[1]->OutputAlbumName = "Album\r\none";
        job.Edits().Add("Anna_X1_MISC=ID=3,Caption=Name");
        job.Edits().Add("Ben_X1_MISC=ID=3,Caption=Two\nlines");
        ASSERT_TRUE(job.SaveToFile(folder.FileName)) << c.Name;

        TMatJob loaded;
        loaded.LoadFromFile(folder.FileName);
        // Each break, LF, CR LF or CR alike, is stored as one space.
        EXPECT_EQ(loaded.JobData().ToStringList(), (QStringList{"GpJobID=12", "GpJobName=" + c.Stored}))
            << c.Name;
        ASSERT_EQ(loaded.TmpList().Count(), 2) << c.Name;
        EXPECT_EQ(loaded.TmpList().GetFilenameWithRelPath(0), "a.Tessora") << c.Name;
        EXPECT_EQ(loaded.TmpList().GetFilenameWithRelPath(1), "b.Tessora") << c.Name;
        EXPECT_EQ(loaded.TmpList()[1]->OutputAlbumName, "Album one") << c.Name;
        EXPECT_EQ(loaded.Edits().ToStringList(),
                  (QStringList{"Anna_X1_MISC=ID=3,Caption=Name", "Ben_X1_MISC=ID=3,Caption=Two lines"}))
            << c.Name;
        // Eight lines are written (GpJobID, GpJobName, TmpCount, Tmp0, Tmp1, EditCount, Edit0,
        // Edit1); each ends in CR LF and no value keeps a bare CR or LF, so all three counts are
        // 8.
        const QByteArray bytes = readAll(folder.FileName);
        EXPECT_EQ(bytes.count("\r\n"), 8) << c.Name;
        EXPECT_EQ(bytes.count('\n'), 8) << c.Name;
        EXPECT_EQ(bytes.count('\r'), 8) << c.Name;
    }
}

TEST(MatJob, SavingGivesTheLinesOfOnePairAfterTheOtherForDamagedJobsToo)
{
    // Job data that repeat the file's own keys, in other letter cases, more than once.
    const QStringList damaged[] = {
        {},
        {"GpJobID=3", "Note=x"},
        {"tmpcount=7", "TMP1=old", "Edit0=old", "edit0=older", "EditCount=99", "Tmp0=first", "tmp0=second"},
        {"Edit12=beyond", "TmpCount", "=no name", "Edit1=x=y"},
    };
    // The damaged cases: none, an ordinary one, the file's own keys in other letter cases and
    // repeated, and keys numbered beyond the counts with a line lacking "=" and one with an empty
    // name.
    for (const QStringList& data : damaged) {
        TMatJob job;
        job.JobData().AddStrings(data);
        job.TmpList().AddTemplate("a.Tessora", true);
        job.TmpList().AddTemplate("b.Tessora", false);
        for (int i = 0; i < 3; ++i)
            job.Edits().Add(QStringLiteral("Out%1=ID=%1").arg(i));

        // The expected text is built with the list's own SetValueInt and AddPair in the order
        // data, TmpCount, Tmp lines, EditCount, Edit lines, so saving has to follow these same
        // steps for any data.
        TnStringList expected;
        expected.AddStrings(job.JobData());
        expected.SetValueInt("TmpCount", job.TmpList().Count());
        for (int i = 0; i < job.TmpList().Count(); ++i)
            expected.AddPair("Tmp" + QString::number(i), job.TmpList().GetAsStr(i));
        expected.SetValueInt("EditCount", job.Edits().Count());
        for (int i = 0; i < job.Edits().Count(); ++i)
            expected.AddPair("Edit" + QString::number(i), job.Edits()[i]);
        EXPECT_EQ(job.SaveToString(), expected.Text()) << data.join(' ').toStdString();
    }
    TMatJob job;
    // A worked case with no templates: "tmpcount=7" is replaced in place by "TmpCount=0",
    // "Edit0=old" takes the one correction and "EditCount=99" becomes 1; the later "edit0",
    // "TMP1", "Tmp0" and "tmp0" lines stay where they were.
    job.JobData().AddStrings(damaged[2]);
    job.Edits().Add("e=1");
    EXPECT_EQ(job.SaveToString(), "TmpCount=0\r\nTMP1=old\r\nEdit0=e=1\r\nedit0=older\r\nEditCount=1\r\n"
                                  "Tmp0=first\r\ntmp0=second\r\n");
}

TEST(MatJob, AJobTextThatBeginsLikeAByteOrderMarkSurvivesSaveAndLoad)
{
    // The three starts are characters whose codes equal the bytes of the UTF-8 and the two UTF-16
    // byte-order marks.
    for (const QString& start : {QStringLiteral("\u00EF\u00BB\u00BF"), QStringLiteral("\u00FF\u00FE"),
                                 QStringLiteral("\u00FE\u00FF")}) {
        TJobFolder folder;
        TMatJob job;
        job.JobData().Add(start + "GpJobID=7");
        job.TmpList().AddTemplate("a.Tessora", true);
        job.Edits().Add("Out=ID=1");
        ASSERT_TRUE(job.SaveToFile(folder.FileName));
        // Although these characters fit the 8-bit code page, the file is written as UTF-8 behind
        // its own mark, so reading it back does not take the text's first characters for a mark.
        EXPECT_TRUE(
            readAll(folder.FileName).startsWith(QByteArray(QByteArray("\xEF\xBB\xBF") + start.toUtf8())));

        TMatJob loaded;
        loaded.LoadFromFile(folder.FileName);
        EXPECT_EQ(loaded.JobData().ToStringList(), QStringList{start + "GpJobID=7"});
        EXPECT_EQ(loaded.TmpList().Count(), 1);
        EXPECT_EQ(loaded.Edits().ToStringList(), QStringList{"Out=ID=1"});
        // The loaded job saves to the same text as the one that wrote the file.
        EXPECT_EQ(loaded.SaveToString(), job.SaveToString());
    }
}

TEST(MatJob, MissingKeysReadAsTheirDefaultsAndANewJobStoresNone)
{
    TMatJob job;
    // A new job writes only the two count lines; settings with defaults, such as
    // OverwriteExisting, are not stored until set.
    EXPECT_EQ(job.SaveToString(), "TmpCount=0\r\nEditCount=0\r\n");
    job.LoadFromString("GpUserName=me\r\n", "J");
    // An absent key reads as the default the caller passes, so a job file without it behaves as
    // with the default.
    EXPECT_TRUE(job.JobData().GetValueBoolDef("OverwriteExisting", true));
    EXPECT_FALSE(job.JobData().GetValueBoolDef("SkipIfImageMissing", false));
    EXPECT_EQ(job.JobData().GetValueIntDef("GpJobID", 0), 0);
    // The unknown key is kept and written first, before the count lines.
    EXPECT_EQ(job.SaveToString(), "GpUserName=me\r\nTmpCount=0\r\nEditCount=0\r\n");
}

TEST(MatJob, JobFileIsAnsiWhenItFitsElseUtf8WithBom)
{
    TJobFolder folder;
    TMatJob job;
    job.JobData().SetValue("GpPassword", QString::fromUtf8("caf\u00e9"));
    ASSERT_TRUE(job.SaveToFile(folder.FileName));
    // "é" fits the 8-bit code page, so the whole file is written in it, the letter as a single
    // byte, with no mark.
    EXPECT_EQ(readAll(folder.FileName), QByteArray("GpPassword=caf\xE9\r\nTmpCount=0\r\nEditCount=0\r\n"));

    // These letters lie outside the 8-bit code page, which makes the whole file UTF-8 with a mark,
    // as checked next.
    const QString password = QString::fromUtf8("za\u017c\u00f3\u0142\u0107 \u20ac");
    job.JobData().SetValue("GpPassword", password);
    job.TmpList().AddTemplate("x.Tessora", true);
    job.TmpList()[0]->OutputAlbumName = QString::fromUtf8("Klasa \u0142");
    ASSERT_TRUE(job.SaveToFile(folder.FileName));
    const QByteArray bytes = readAll(folder.FileName);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFGpPassword=")) << bytes.left(20).toHex().constData();

    TMatJob loaded;
    loaded.LoadFromFile(folder.FileName);
    // Loading recognises the mark and decodes both the job data and the template field.
    EXPECT_EQ(loaded.JobData().GetValue("GpPassword"), password);
    EXPECT_EQ(loaded.TmpList()[0]->OutputAlbumName, QString::fromUtf8("Klasa \u0142"));
}

TEST(MatJob, JobFileWrittenElsewhereLoadsAndIsSavedInItsOwnForm)
{
    // 8-bit text without byte-order mark, lines ended by LF or CR alone.
    TJobFolder folder;
    // Eight-bit text with mixed endings: LF after the first line and a bare CR after the second;
    // the loader splits on each.
    writeAll(folder.FileName,
             "GpPassword=caf\xE9\nTmpCount=1\rTmp0=Filename=a.Tessora,LoopGroupPhoto=False\n");
    TMatJob job;
    job.LoadFromFile(folder.FileName);
    EXPECT_EQ(job.JobData().GetValue("GpPassword"), QString::fromUtf8("caf\u00e9"));
    ASSERT_EQ(job.TmpList().Count(), 1);
    EXPECT_EQ(job.TmpList()[0]->FileName, "a.Tessora");
    EXPECT_FALSE(job.TmpList()[0]->LoopGroupPhoto);

    // With no argument the save goes to the file loaded: endings become CR LF, "é" stays one 8-bit
    // byte, and the template gets every field, its missing flags written True.
    ASSERT_TRUE(job.SaveToFile());
    EXPECT_EQ(
        readAll(folder.FileName),
        QByteArray("GpPassword=caf\xE9\r\n"
                   "TmpCount=1\r\n"
                   "Tmp0=IsChecked=True,Filename=a.Tessora,OutputAlbumName=,OutputFormat=,"
                   "OutputImageType=,OutputIsComposite=True,LoopGroupPhoto=False,LoopIndivPhoto=True\r\n"
                   "EditCount=0\r\n"));
}

TEST(MatJob, FailedSavesKeepTheOldFileAndShowTheMessage)
{
    TJobFolder folder;
    TMatJob job;
    job.JobData().SetValue("GpJobID", "1");
    ASSERT_TRUE(job.SaveToFile(folder.FileName));
    const QByteArray old = readAll(folder.FileName);

    // The fixed text, and below it the file and the reason.
    PlainMessageRecorder recorder;
    // A folder that does not exist, so the file cannot be opened; the message is the fixed
    // heading, a line break, the quoted path and the system's reason.
    const QString missing = folder.Folder + D + "missing" + D + "Job.VemitraJob";
    EXPECT_FALSE(job.SaveToFile(missing));
    EXPECT_EQ(recorder.Messages, QStringList{"Error in TMatJob.SaveToStream\nCannot write \"" +
                                             missing + "\": No such file or directory"});

    // A buffer opened only for reading: the write fails and the reason comes from the device.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(job.SaveToStream(&readOnly));
    EXPECT_EQ(recorder.Messages.size(), 2);
    EXPECT_TRUE(recorder.Messages.last().startsWith("Error in TMatJob.SaveToStream\nCannot write the data: "))
        << recorder.Messages.last().toStdString();
    // A null stream gives false without a message, so the count stays at 2.
    EXPECT_FALSE(job.SaveToStream(nullptr)); // nothing to write to: no message
    EXPECT_EQ(recorder.Messages.size(), 2);

#ifdef Q_OS_UNIX
    // 5000 characters make the file larger than the 1000-byte limit set next.
    job.JobData().SetValue("GpJobName", QString(5000, QLatin1Char('x')));
    {
        // The limit holds for this block only; the write fails with "File too large", and the next
        // check shows the old file keeping its bytes.
        TFileSizeLimit limit(1000);
        EXPECT_FALSE(job.SaveToFile(folder.FileName));
    }
    EXPECT_EQ(readAll(folder.FileName), old);
    EXPECT_EQ(recorder.Messages.size(), 3);
    EXPECT_EQ(recorder.Messages.last(), "Error in TMatJob.SaveToStream\nCannot write \"" +
                                            folder.FileName + "\": File too large");
#endif
}

#ifdef Q_OS_UNIX
TEST(MatJob, AFullDiskIsReportedWithTheJobFileAndTheReason)
{
    TMatJob job;
    // A 100 KiB value, so that the save writes that many bytes to the target the helper gives.
    job.JobData().SetValue("GpJobName", QString(100 * 1024, QLatin1Char('x')));
    ExpectWriteFailuresReported(
        QStringLiteral("Job.VemitraJob"),
        [&](const QString& AFileName) {
            PlainMessageRecorder recorder;
            EXPECT_FALSE(job.SaveToFile(AFileName));
            // The lambda returns every message of the attempt joined by "|", which the helper
            // checks against the heading passed after it.
            return recorder.Messages.join(QLatin1Char('|'));
        },
        QStringLiteral("Error in TMatJob.SaveToStream"));
}
#endif

TEST(MatJob, SaveToFileTarget)
{
    TJobFolder folder;
    TMatJob job;
    PlainMessageRecorder recorder;
    // With neither a loaded job nor a file name there is no target: false, and no message either.
    EXPECT_FALSE(job.SaveToFile()); // no job, no target: nothing happens
    EXPECT_TRUE(recorder.Messages.isEmpty());
    job.SetFileName(folder.FileName);
    ASSERT_TRUE(job.SaveToFile());
    // After SetFileName the argument-less save writes there: a new job gives the two count lines.
    EXPECT_EQ(readAll(folder.FileName), QByteArray("TmpCount=0\r\nEditCount=0\r\n"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // SaveToStream writes the same bytes to any writable device.
    ASSERT_TRUE(job.SaveToStream(&buffer));
    EXPECT_EQ(buffer.data(), QByteArray("TmpCount=0\r\nEditCount=0\r\n"));
}

TEST(MatJob, LoadErrorsReachTheCaller)
{
    TMatJob job;
    // Unlike a save, a failed load does not end in a message: the missing folder throws EFileError
    // to the caller.
    EXPECT_THROW(job.LoadFromFile(QDir::temp().filePath("no such folder/Job.VemitraJob")), EFileError);
    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    // A device opened only for writing cannot be read, which throws EReadError.
    EXPECT_THROW(job.LoadFromStream(writeOnly, "J"), EReadError);
}

TEST(MatJob, ClearEmptiesTheJobSoANewJobHasNoCorrections)
{
    TMatJob job;
    // The file name has folders in it; Clear has to empty it as well.
    job.LoadFromString("GpJobID=3\r\nTmpCount=1\r\nTmp0=Filename=a\r\nEditCount=1\r\nEdit0=a=b\r\n",
                       "W/J/Job.VemitraJob");
    // A participant table with one row, so the later zero count shows that Clear empties the table
    // too.
    job.CsvList().LoadFromString("album,photo\r\nA,p.jpg\r\n");
    job.Clear();
    EXPECT_TRUE(job.FileName().isEmpty());
    EXPECT_EQ(job.JobData().Count(), 0);
    EXPECT_EQ(job.TmpList().Count(), 0);
    EXPECT_EQ(job.Edits().Count(), 0);
    EXPECT_EQ(job.ImageCountCsv(), 0);
    // After Clear the job saves as a new one does, with no template or correction lines.
    EXPECT_EQ(job.SaveToString(), "TmpCount=0\r\nEditCount=0\r\n");
}

TEST(MatJob, FolderGettersAndImportNames)
{
    TMatJob job;
    // Without a file name each folder getter returns an empty string.
    EXPECT_TRUE(job.FolderJob().isEmpty());
    EXPECT_TRUE(job.FolderImport().isEmpty());
    EXPECT_TRUE(job.FolderExport().isEmpty());
    EXPECT_TRUE(job.FilenameCsv().isEmpty());

    const QString w = native("/data/W");
    job.SetFileName(w + D + "J" + D + "Job.VemitraJob");
    // The job folder keeps its trailing separator; the Import and Export folders and the table's
    // path are built below it without one.
    EXPECT_EQ(job.FolderJob(), w + D + "J" + D);
    EXPECT_EQ(job.FolderImport(), w + D + "J" + D + "Import");
    EXPECT_EQ(job.FolderExport(), w + D + "J" + D + "Export");
    EXPECT_EQ(job.FilenameCsv(), w + D + "J" + D + "Import" + D + "Metadata.csv");

    // The import name puts "_" and the short hash of the photo id before the extension:
    // "2022_1.jpg" with id "12345" becomes "2022_1_" + hash + ".jpg" in Import, so photos of one
    // name but different ids get different files.
    const QString hash = nStr::HashShort32("12345");
    EXPECT_EQ(job.MakeImportFilename("2022_1.jpg", "12345"),
              job.FolderImport() + D + "2022_1_" + hash + ".jpg");
    // Only the last dot begins the extension, so "a.b.jpg" keeps "a.b" before the "_".
    const QString dotted = nPath::ExtractFileName(job.MakeImportFilename("a.b.jpg", "12345"));
    EXPECT_TRUE(dotted.startsWith("a.b_")) << dotted.toStdString();
    EXPECT_TRUE(dotted.endsWith(".jpg")) << dotted.toStdString();
}

TEST(MatJob, ParticipantTableFilesAndPhotoCounts)
{
    TJobFolder folder;
    TMatJob job;
    job.SetFileName(folder.FileName);
    // The table file does not exist yet, so loading returns false.
    EXPECT_FALSE(job.LoadCsvFile());

    // Header names in three letter cases and three data rows; the file is written by SaveCsvFile
    // next.
    job.CsvList().LoadFromString("album,Photo,PHOTO_ID\r\nA,1.jpg,11\r\nA,2.jpg,22\r\nB,3.jpg,33\r\n");
    ASSERT_TRUE(job.SaveCsvFile());
    writeAll(job.MakeImportFilename("1.jpg", "11"), "x");
    writeAll(job.MakeImportFilename("3.jpg", "33"), "x");
    // The photo is stored under its name from the table, not its import name, so ImageCountFiles
    // finds 2 while ImageCountCsv, which counts rows, is 3.
    writeAll(job.FolderImport() + D + "2.jpg", "x"); // the service's name is not the local name
    EXPECT_EQ(job.ImageCountCsv(), 3);
    EXPECT_EQ(job.ImageCountFiles(), 2);

    job.CsvList().Clear();
    EXPECT_TRUE(job.LoadCsvFile());
    EXPECT_EQ(job.ImageCountCsv(), 3);
    // A missing file makes LoadCsvFromFile return false and empty the table, whereas LoadCsvFile
    // below returns false and keeps the rows.
    EXPECT_FALSE(job.LoadCsvFromFile(job.FolderImport() + D + "none.csv")); // empties the table
    EXPECT_EQ(job.ImageCountCsv(), 0);
    EXPECT_TRUE(job.LoadCsvFromFile(job.FilenameCsv()));
    // Rows are counted from 0 without the header, so row 2 is the third participant, in album "B".
    EXPECT_EQ(job.CsvList().GetValueStr(2, "album"), "B");

    QFile::remove(job.FilenameCsv());
    EXPECT_FALSE(job.LoadCsvFile()); // the table stays as it was
    EXPECT_EQ(job.ImageCountCsv(), 3);
}

TEST(MatJob, AParticipantTableWithSemicolonsIsReadAndSavedWithCommas)
{
    // As a spreadsheet saves it: ";" between the fields, quotes only where a field needs them.
    const QByteArray semicolons = "album;photo;photo_id;Lastname\r\n"
                                  "Class 4a;IMG_1001.jpg;11;\"Doe; Jr\"\r\n"
                                  "Class 4a;IMG_1002.jpg;22;Roe\r\n"
                                  "Class 4b;IMG_1003.jpg;33;\"O'Neil, \"\"Al\"\"\"\r\n";
    // The form after saving: commas between fields, quotes only where a field holds a comma or a
    // quote, so "Doe; Jr" loses its quotes once ";" is no separator.
    const QByteArray commas = "album,photo,photo_id,Lastname\r\n"
                              "Class 4a,IMG_1001.jpg,11,Doe; Jr\r\n"
                              "Class 4a,IMG_1002.jpg,22,Roe\r\n"
                              "Class 4b,IMG_1003.jpg,33,\"O'Neil, \"\"Al\"\"\"\r\n";
    // Both files must give the same table and the same saved bytes.
    for (const QByteArray& bytes : {semicolons, commas}) {
        TJobFolder folder;
        TMatJob job;
        job.SetFileName(folder.FileName);
        writeAll(job.FilenameCsv(), bytes);
        const std::pair<const char*, const char*> photos[] = {
            {"IMG_1001.jpg", "11"}, {"IMG_1002.jpg", "22"}, {"IMG_1003.jpg", "33"}};
        for (const auto& [photo, id] : photos)
            writeAll(job.MakeImportFilename(photo, id), "x");

        ASSERT_TRUE(job.LoadCsvFromFile(job.FilenameCsv()));
        EXPECT_EQ(job.ImageCountCsv(), 3);
        EXPECT_EQ(job.ImageCountFiles(), 3);
        EXPECT_EQ(job.CsvList().GetValueStr(2, "Lastname"), "O'Neil, \"Al\"");
        // Loading and counting leave the file untouched; only SaveCsvFile rewrites it.
        EXPECT_EQ(readAll(job.FilenameCsv()), bytes) << "the file stays as it was until the table is saved";
        // The text the CSV editor gets has commas too.
        EXPECT_EQ(job.CsvList().SaveToString().toLatin1(), commas);
        ASSERT_TRUE(job.SaveCsvFile());
        EXPECT_EQ(readAll(job.FilenameCsv()), commas);
    }

    // A table with a comma in its header loads exactly as it always did, rows as they were.
    TJobFolder folder;
    TMatJob job;
    job.SetFileName(folder.FileName);
    // The header holds commas between quoted names, so ";" stays text: "Lastname;Firstname" is one
    // column, and the trailing comma adds an empty column.
    const QByteArray service = "\"photo\",\"photo_id\",\"Lastname;Firstname\",\r\n"
                               "\"IMG_1.jpg\",\"11\",\"Doe;Jon\",\r\n";
    writeAll(job.FilenameCsv(), service);
    ASSERT_TRUE(job.LoadCsvFile());
    // A plain TCsvList, which does not read spreadsheet separators, gives the reference the job's
    // table must match.
    TCsvList plain;
    plain.LoadFromString(QString::fromLatin1(service));
    EXPECT_EQ(job.CsvList().SaveToString(), plain.SaveToString());
    EXPECT_EQ(job.CsvList().GetValueStr(0, "Lastname;Firstname"), "Doe;Jon");
}

namespace {

// The rows of a CSV file as Python's csv module reads it, the bytes decoded by their byte-order
// mark, else as Windows-1252 (the way a spreadsheet opens a file without a mark on Windows).
QList<QStringList> RowsByPython(const QString& AFileName)
{
    // Skips a leading UTF-8 mark, else decodes as Windows-1252; newline='' lets the csv reader see
    // the line breaks inside quoted fields.
    const QString script = QStringLiteral(
        "import csv, io, json, sys\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "text = data[3:].decode('utf-8') if data.startswith(b'\\xef\\xbb\\xbf') else data.decode('cp1252')\n"
        "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n");
    // An output that is not JSON gives an empty array, so a failed run shows up as a wrong row
    // count rather than a crash.
    const QJsonArray rows =
        QJsonDocument::fromJson(
            RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, AFileName}).toUtf8())
            .array();
    QList<QStringList> result;
    for (const QJsonValue& row : rows) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        result << fields;
    }
    return result;
}

} // namespace

TEST(MatJob, ParticipantTablesAsSpreadsheetsSaveThemKeepTheirNames)
{
    // The check needs python3 as a reader independent of the job; without it the test is skipped.
    SKIP_UNLESS_TOOLS(HaveTool("python3"), "python3 missing");
    const QStringList names = {"J\u00fcrgen M\u00fcller", "Zo\u00eb Wei\u00df",
                               "\u0141ukasz \u017b\u00f3\u0142\u0107", "Chlo\u00e9 Dvo\u0159\u00e1k"};
    // Windows-1252 has no "Ł", "Ż", "ł", "ć" or "ř": the spreadsheet saved "?" for them.
    const QStringList ansiNames = {"J\u00fcrgen M\u00fcller", "Zo\u00eb Wei\u00df", "?ukasz ?\u00f3??",
                                   "Chlo\u00e9 Dvo?\u00e1k"};
    // Builds a header and one row per name, the first word as Firstname and the rest as Lastname,
    // with the given separator and line end.
    const auto table = [](const QStringList& ANames, const char* ASeparator, const char* ALineEnd) {
        const QString sep = QString::fromLatin1(ASeparator);
        const QString end = QString::fromLatin1(ALineEnd);
        QString text = "photo" + sep + "Firstname" + sep + "Lastname" + sep + "City" + end;
        for (int i = 0; i < ANames.size(); ++i)
            text += QStringLiteral("IMG_%1.jpg").arg(i) + sep + ANames[i].section(' ', 0, 0) + sep +
                    ANames[i].section(' ', 1) + sep + "Bonn" + end;
        return text;
    };
    // UTF-8 without a mark with each separator, 8-bit with ";" and CR LF, and UTF-8 with a mark;
    // the 8-bit case holds names with "?" where the code page has no letter.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QStringList Names;
    } cases[] = {
        {"UTF-8 without a mark, \",\"", table(names, ",", "\n").toUtf8(), names},
        {"UTF-8 without a mark, \";\"", table(names, ";", "\r\n").toUtf8(), names},
        {"Windows-1252, \";\", CR LF", StringToAnsi(table(ansiNames, ";", "\r\n")), ansiNames},
        {"UTF-8 with a mark, \";\"", "\xEF\xBB\xBF" + table(names, ";", "\r\n").toUtf8(), names},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJobFolder folder;
        TMatJob job;
        job.SetFileName(folder.FileName);
        writeAll(job.FilenameCsv(), c.Bytes);
        ASSERT_TRUE(job.LoadCsvFile());
        // ImageCountCsv returns a row count, the header not counted: one row per name.
        ASSERT_EQ(job.ImageCountCsv(), c.Names.size());
        for (int row = 0; row < job.ImageCountCsv(); ++row)
            EXPECT_EQ(job.CsvList().GetValueStr(row, "Firstname") + ' ' +
                          job.CsvList().GetValueStr(row, "Lastname"),
                      c.Names[row]);

        // A city typed in the CSV editor with a letter the 8-bit code page lacks.
        job.CsvList().SetValueStr(1, "City", QStringLiteral("\u0141\u00f3d\u017a"));
        // After the edit the file must still read correctly where a file without a mark is taken
        // as Windows-1252; since "Ł" has no 8-bit byte, each case can only pass if the saved file
        // is UTF-8 with a mark.
        ASSERT_TRUE(job.SaveCsvFile());
        const QList<QStringList> rows = RowsByPython(job.FilenameCsv());
        // One more row than names, for the header.
        ASSERT_EQ(rows.size(), c.Names.size() + 1) << readAll(job.FilenameCsv()).toHex().constData();
        EXPECT_EQ(rows[0], (QStringList{"photo", "Firstname", "Lastname", "City"}));
        for (int row = 0; row < c.Names.size(); ++row)
            EXPECT_EQ(rows[row + 1][1] + ' ' + rows[row + 1][2], c.Names[row]);
        // Row 2 of the reader's output is the second data row, the one edited at table row 1.
        EXPECT_EQ(rows[2][3], QStringLiteral("\u0141\u00f3d\u017a"));
    }
}

TEST(MatJob, AParticipantTableReadAsUtf8WithoutAMarkIsSavedWithOne)
{
    // Names that fit the 8-bit code page: a table that came as 8-bit or with a mark is written
    // 8-bit as ever, one that came as UTF-8 without a mark in UTF-8 with a mark, so that the
    // spreadsheet that saved it reads it back.
    const QString text = QStringLiteral("Firstname,Lastname\r\nJ\u00fcrgen,M\u00fcller\r\n");
    // UTF-8 without a mark is saved with a mark; 8-bit stays 8-bit; UTF-8 with a mark whose names
    // fit the code page is saved 8-bit; plain ASCII stays byte for byte.
    const struct
    {
        QByteArray Bytes;
        QByteArray Saved;
    } cases[] = {
        {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()},
        {StringToAnsi(text), StringToAnsi(text)},
        {"\xEF\xBB\xBF" + text.toUtf8(), StringToAnsi(text)},
        {"Firstname,Lastname\r\nAnna,Meier\r\n", "Firstname,Lastname\r\nAnna,Meier\r\n"},
    };
    for (const auto& c : cases) {
        TJobFolder folder;
        TMatJob job;
        job.SetFileName(folder.FileName);
        writeAll(job.FilenameCsv(), c.Bytes);
        ASSERT_TRUE(job.LoadCsvFile());
        // The save is made without any edit, so the bytes show only how the file's form is chosen.
        ASSERT_TRUE(job.SaveCsvFile());
        EXPECT_EQ(readAll(job.FilenameCsv()), c.Saved) << c.Bytes.toHex().constData();
    }
}

// A job file in UTF-8 without a mark must not have its bytes read one by one as 8-bit letters.
TEST(MatJob, AJobFileInUtf8WithoutAMarkReadsItsNames)
{
    TJobFolder folder;
    writeAll(folder.FileName, QStringLiteral("GpJobName=Gymnasium K\u00f6ln-S\u00fcd \u0141\u00f3d\u017a\r\n"
                                             "TmpCount=1\r\nTmp0=Filename=Sch\u00fclerausweis.Tessora\r\n")
                                  .toUtf8());
    TMatJob job;
    job.LoadFromFile(folder.FileName);
    EXPECT_EQ(job.JobData().GetValue("GpJobName"),
              QStringLiteral("Gymnasium K\u00f6ln-S\u00fcd \u0141\u00f3d\u017a"));
    ASSERT_EQ(job.TmpList().Count(), 1);
    // The template file name, which holds "ü", is read from the UTF-8 bytes too.
    EXPECT_EQ(job.TmpList()[0]->FileName, QStringLiteral("Sch\u00fclerausweis.Tessora"));
}

TEST(MatJob, AParticipantTableWithLineBreaksInsideCellsKeepsOneRowPerParticipant)
{
    TJobFolder folder;
    TMatJob job;
    job.SetFileName(folder.FileName);
    // As a spreadsheet writes a cell's own line break (Alt+Enter): inside quotes, LF alone.
    writeAll(job.FilenameCsv(), QStringLiteral("Firstname,Street,City\r\n"
                                               "Anna,Main St 1,Bonn\r\n"
                                               "Ben,\"Gartenweg 2\nHinterhaus\",K\u00f6ln\r\n"
                                               "Cy,\"Ring 3\",Ulm\r\n"
                                               "Dee,\"Am Hof 4\r\n2. Stock\",Kiel\r\n")
                                    .toUtf8());
    // A line break inside quotes does not end the row: four rows, not six.
    ASSERT_TRUE(job.LoadCsvFile());
    EXPECT_EQ(job.ImageCountCsv(), 4);
    // Inside a cell a break, LF alone here and CR LF for row 3, is held as a vertical tab, so each
    // row stays on one line in the table.
    EXPECT_EQ(job.CsvList().GetValueStr(1, "Street"), QStringLiteral("Gartenweg 2\vHinterhaus"));
    EXPECT_EQ(job.CsvList().GetValueStr(1, "City"), QStringLiteral("K\u00f6ln"));
    EXPECT_EQ(job.CsvList().GetValueStr(2, "Firstname"), QStringLiteral("Cy"));
    EXPECT_EQ(job.CsvList().GetValueStr(3, "Street"), QStringLiteral("Am Hof 4\v2. Stock"));
    // Every quote closes, so there is no message.
    EXPECT_EQ(job.CsvList().UnclosedQuotesMessage(job.FilenameCsv()), QString());

    // A stray quote in line 3, a quoted comma in line 5 and an address on lines 6 and 7: every
    // row stays, the message names line 3, and the address is one value.
    writeAll(job.FilenameCsv(), "Firstname,City\r\n"
                                "Anna,Bonn\r\n"
                                "\"Ben,Ulm\r\n"
                                "Cy,Kiel\r\n"
                                "Dee,\"Lang, Jr.\"\r\n"
                                "Eve,\"Weg 1\r\nHof\"\r\n"
                                "Fay,Jena\r\n");
    ASSERT_TRUE(job.LoadCsvFile());
    EXPECT_EQ(job.ImageCountCsv(), 6);
    // That row's unclosed quote is dropped and the rest of the line becomes the first field;
    // "Ben,Ulm" is one value and City is empty.
    EXPECT_EQ(job.CsvList().GetValueStr(1, "Firstname"), QStringLiteral("Ben,Ulm"));
    EXPECT_EQ(job.CsvList().GetValueStr(2, "City"), QStringLiteral("Kiel"));
    EXPECT_EQ(job.CsvList().GetValueStr(3, "City"), QStringLiteral("Lang, Jr."));
    EXPECT_EQ(job.CsvList().GetValueStr(4, "City"), QStringLiteral("Weg 1\vHof"));
    EXPECT_EQ(job.CsvList().GetValueStr(5, "Firstname"), QStringLiteral("Fay"));
    EXPECT_EQ(
        job.CsvList().UnclosedQuotesMessage(job.FilenameCsv()),
        QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line 3.<BR><BR>Their fields "
                       "may be shifted. Please correct the file.")
            .arg(job.FilenameCsv()));

    // A quote never closed: read line by line, with the message.
    writeAll(job.FilenameCsv(), "Firstname,City\r\nAnna,\"Bonn\r\nBen,Ulm\r\n");
    // The quote never closes, so each line is read alone: "Bonn" loses its quote and Ben stays a
    // row of his own.
    ASSERT_TRUE(job.LoadCsvFile());
    EXPECT_EQ(job.ImageCountCsv(), 2);
    EXPECT_EQ(job.CsvList().GetValueStr(0, "City"), QStringLiteral("Bonn"));
    EXPECT_EQ(job.CsvList().GetValueStr(1, "City"), QStringLiteral("Ulm"));
    // UnclosedQuoteRows counts data rows from 0, whereas the message names file lines.
    EXPECT_EQ(job.CsvList().UnclosedQuoteRows(), QList<int>{0});
}

TEST(MatJob, OutputAlbumTypeFromItsName)
{
    // Case is ignored ("team", "CODE"), but the whole text must match: "Teams", "Template Album"
    // and empty text give 255, as does a missing key below.
    const std::pair<const char*, int> cases[] = {
        {"Flat", 0},    {"Template", 1},         {"team", 2}, {"CODE", 3}, {"", 255},
        {"Teams", 255}, {"Template Album", 255},
    };
    TMatJob job;
    for (const auto& [text, expected] : cases) {
        job.JobData().SetValue("ExportAlbumNames", QString::fromLatin1(text));
        EXPECT_EQ(int(job.GetOutputAlbumType()), expected) << text;
    }
    job.JobData().Clear();
    EXPECT_EQ(int(job.GetOutputAlbumType()), 255);
}

TEST(MatJob, ExtractPageInfoReadsThePageLineOrFallsBackToJpg)
{
    QTemporaryDir dir;
    TDocItem page;
    page.Kind = TDocItemKind::Page;
    // The format is read from the page item's MiscSettings; ShadowEnabled is a second setting
    // beside it on the same line.
    page.MiscSettings.SetValueStr("OutputFormat", ".png");
    page.MiscSettings.SetValueBool("ShadowEnabled", true);
    TDocItem plainPage;
    plainPage.Kind = TDocItemKind::Page;
    // The first two lines of a layout file; in the cases the page item's line follows them.
    const QByteArray head = "Version=Tessora_v2\r\nPlaceholder=\r\n";
    // The text block ends at a zero byte; binary image data follows.
    const QByteArray images = QByteArray("\0\x89PNG\r\n\x1a\n\0\0", 11);

    struct TCase
    {
        QByteArray Bytes;
        const char* Expected;
    };
    // The page line is found when more lines follow it or when the zero byte follows it directly;
    // a page without a format, a page line behind the zero byte, only the head, an empty file, an
    // unclosed quote and text without pairs each give ".jpg".
    const TCase cases[] = {
        {head + page.AsStr().toUtf8() + "\r\nKind=Text\r\n" + images, ".png"},
        {head + page.AsStr().toUtf8() + images, ".png"},
        {head + plainPage.AsStr().toUtf8() + "\r\n" + images, ".jpg"}, // no format stored
        {head + images + page.AsStr().toUtf8(), ".jpg"},               // page line behind the text block
        {head, ".jpg"},                                                // two lines
        {"", ".jpg"},
        {head + "\"MiscSettings=\"\"unclosed\r\n", ".jpg"},
        {head + "garbage without pairs\r\n", ".jpg"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const QString name = dir.filePath(QStringLiteral("t%1.Tessora").arg(n++));
        writeAll(name, c.Bytes);
        QString format = "unchanged";
        // Every case overwrites the format, so "unchanged" never survives a call.
        TMatJob::ExtractPageInfo(name, format);
        EXPECT_EQ(format, c.Expected) << n;
    }
    QString format;
    // A file that is not there throws EFileError instead of giving ".jpg".
    EXPECT_THROW(TMatJob::ExtractPageInfo(dir.filePath("missing.Tessora"), format), EFileError);
}

TEST(TmpList, TemplatesAndTheirFileNames)
{
    TMatJob job;
    job.SetFileName(native("/data/W/J/Job.VemitraJob"));
    TTmpList& list = job.TmpList();
    // The list points back to its job; its absolute paths are resolved against that job's folder.
    EXPECT_EQ(list.MatJob, &job);
    EXPECT_EQ(list.AddTemplate("Card.Tessora", true), 0);
    EXPECT_EQ(list.AddTemplate(native("sub/Other.Tessora"), false), 1);
    EXPECT_TRUE(list[0]->IsChecked);
    EXPECT_FALSE(list[1]->IsChecked);
    // AddTemplate sets the flags false, while a flag missing from a stored line reads true.
    EXPECT_FALSE(list[1]->LoopIndivPhoto); // a new item's flags are false

    EXPECT_EQ(list.GetFilenameWithAbsPath(0), native("/data/W/J/Card.Tessora"));
    EXPECT_EQ(list.GetFilenameWithAbsPath(1), native("/data/W/J/sub/Other.Tessora"));
    // An absolute path is stored relative to the job folder; one outside it goes up with "..".
    list.SetFilenameWithAbsPath(0, native("/data/W/J/New.Tessora"));
    EXPECT_EQ(list.GetFilenameWithRelPath(0), "New.Tessora");
    list.SetFilenameWithAbsPath(0, native("/data/W/Shared/New.Tessora"));
    EXPECT_EQ(list.GetFilenameWithRelPath(0), native("../Shared/New.Tessora"));
    list.SetFilenameWithRelPath(0, "Card.Tessora");
    EXPECT_EQ(list.GetFilenameWithRelPath(0), "Card.Tessora");

    // The lookup compares the file name only, ignoring folders and letter case, and gives -1 when
    // no template matches.
    EXPECT_EQ(list.ItemIndexOfFilenameNoPath(native("/elsewhere/CARD.tessora")), 0);
    EXPECT_EQ(list.ItemIndexOfFilenameNoPath("other.Tessora"), 1);
    EXPECT_EQ(list.ItemIndexOfFilenameNoPath("Third.Tessora"), -1);
    // A backslash counts as a folder separator too, so a path stored on Windows is found by its
    // name everywhere.
    list.SetFilenameWithRelPath(1, "sub\\Win.Tessora"); // written on Windows
    EXPECT_EQ(list.ItemIndexOfFilenameNoPath("win.tessora"), 1);

    // SetAsStr replaces the whole item: the fields the text omits do not keep their earlier
    // values; Filename becomes empty and the flags true.
    list.SetAsStr(1, "IsChecked=False,OutputFormat=.png");
    EXPECT_EQ(list.GetAsStr(1),
              "IsChecked=False,Filename=,OutputAlbumName=,OutputFormat=.png,OutputImageType=,"
              "OutputIsComposite=True,LoopGroupPhoto=True,LoopIndivPhoto=True");

    // -1 and 2, the count, both lie outside the list; each accessor throws EArgumentError.
    for (int bad : {-1, 2}) {
        EXPECT_THROW(list.GetAsStr(bad), EArgumentError);
        EXPECT_THROW(list.SetFilenameWithRelPath(bad, "x"), EArgumentError);
        EXPECT_THROW(list.GetFilenameWithAbsPath(bad), EArgumentError);
    }
}

// --- The participant table changed on disk by another program.

TEST(MatJobTableOnDisk, IsReadAgainOnlyWhenTheFileDiffersFromWhatTheJobReadOrWrote)
{
    using K = TCsvReload::TKind;
    TJobFolder folder;
    TMatJob job;
    // With no file name there is no table to compare, so the result is Unchanged.
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Unchanged); // no job loaded: no table to read
    job.SetFileName(folder.FileName);
    const QString file = job.FilenameCsv();
    writeAll(file, "Firstname,City\r\nAnna,Bonn\r\n");
    ASSERT_TRUE(job.LoadCsvFromFile(file));

    const QString openQuotes =
        QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: line 2.<BR><BR>Their "
                       "fields may be shifted. Please correct the file.")
            .arg(file);
    struct TStep
    {
        const char* What;
        std::function<void()> Change;
        K Kind;
        QStringList Rows;
        QString Message;
    };
    // The steps run in order, each on the state the one before left; "same size and time" proves
    // the contents are compared, and "the same bytes saved again" proves that a rewrite alone is
    // no change.
    const std::vector<TStep> steps{
        {"nothing changed", [] {}, K::Unchanged, {"Anna,Bonn"}, {}},
        {"renamed outside",
         [&] { writeAll(file, "Firstname,City\r\nAnnabel,Bonn\r\n"); },
         K::Reread,
         {"Annabel,Bonn"},
         {}},
        {"same size and time",
         [&] { SaveKeepingSizeAndTime(file, "Firstname,City\r\nAnnabel,Kiel\r\n"); },
         K::Reread,
         {"Annabel,Kiel"},
         {}},
        {"the same bytes saved again",
         [&] { writeAll(file, "Firstname,City\r\nAnnabel,Kiel\r\n"); },
         K::Unchanged,
         {"Annabel,Kiel"},
         {}},
        {"a quote not closed",
         [&] { writeAll(file, "Firstname,City\r\n\"Annabel,Kiel\r\nBen,Ulm\r\n"); },
         K::OpenQuotes,
         {"\"Annabel,Kiel", "Ben,Ulm"},
         openQuotes},
        {"unchanged: not named again", [] {}, K::Unchanged, {"\"Annabel,Kiel", "Ben,Ulm"}, {}},
        {"mended",
         [&] { writeAll(file, "Firstname,City\r\n\"Annabel\",Kiel\r\nBen,Ulm\r\n"); },
         K::Reread,
         {"\"Annabel\",Kiel", "Ben,Ulm"},
         {}},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(file)); }, K::Gone, {}, {}},
        {"still deleted", [] {}, K::Unchanged, {}, {}},
        {"made again",
         [&] { writeAll(file, "Firstname,City\r\nCleo,Wien\r\n"); },
         K::Reread,
         {"Cleo,Wien"},
         {}},
    };
    for (const TStep& step : steps) {
        // The change to the file, then one reload, which reports what it found.
        step.Change();
        const TCsvReload reload = job.ReloadCsvIfChanged();
        EXPECT_EQ(reload.Kind, step.Kind) << step.What;
        EXPECT_EQ(reload.Message, step.Message) << step.What;
        // Rows are replaced for Reread, OpenQuotes and Gone alike; Unchanged leaves the table as
        // it was.
        EXPECT_EQ(reload.RowsReplaced(), step.Kind != K::Unchanged) << step.What;
        QStringList rows;
        // GetLines gives a row as its text in the file, with any stray quote, so the rows show
        // what was read.
        for (int i = 0; i < job.CsvList().Count(); ++i)
            rows << job.CsvList().GetLines(i);
        EXPECT_EQ(rows, step.Rows) << step.What;
        // After each reload the job knows the file as it now is, so it counts as unchanged until
        // the next outside change.
        EXPECT_FALSE(job.CsvFileChanged()) << step.What;
    }
}

TEST(MatJobTableOnDisk, ItsOwnWritesAreRememberedAndAChangeFromOutsideIsSeenBeforeItIsRead)
{
    using K = TCsvReload::TKind;
    TJobFolder folder;
    TMatJob job;
    job.SetFileName(folder.FileName);
    const QString file = job.FilenameCsv();
    job.CsvList().LoadFromString("Firstname,City\r\nAnna,Bonn\r\n");
    // SaveCsvFile records what it wrote, so the job does not take its own file for an outside
    // change.
    ASSERT_TRUE(job.SaveCsvFile());
    EXPECT_FALSE(job.CsvFileChanged());
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Unchanged);

    writeAll(file, "Firstname,City\r\nAnnabel,Bonn\r\n");
    // CsvFileChanged only compares; the rows stay as they were until ReloadCsvIfChanged reads the
    // file.
    EXPECT_TRUE(job.CsvFileChanged());
    EXPECT_EQ(job.CsvList().GetValueStr(0, "Firstname"), "Anna"); // asking reads nothing
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Reread);
    EXPECT_EQ(job.CsvList().GetValueStr(0, "Firstname"), "Annabel");

    // The CSV editor's lines: the file and the table take them, and the job knows the file.
    TStringList lines;
    lines.AddStrings({"Firstname,City", "Ben,Ulm", "Cleo,Wien"});
    // Without a question to ask, the editor's lines are written and become the table; two rows,
    // since the first line is the header.
    ASSERT_EQ(job.SaveCsvLines(lines), TCsvSave::Saved);
    EXPECT_EQ(readAll(file), QByteArray("Firstname,City\r\nBen,Ulm\r\nCleo,Wien\r\n"));
    EXPECT_EQ(job.CsvList().Count(), 2);
    EXPECT_FALSE(job.CsvFileChanged());
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Unchanged);

    // A table read from another file is not this file's table.
    const QString other = folder.Folder + D + "Import" + D + "Metadata.csv_20240131@154502";
    // A second table in the Import folder, which is not the file FilenameCsv names.
    writeAll(other, "Firstname,City\r\nDan,Graz\r\n");
    ASSERT_TRUE(job.LoadCsvFromFile(other));
    // After loading another file the job knows nothing of its own table file, so a change is
    // reported and the reload reads FilenameCsv again, giving "Ben".
    EXPECT_TRUE(job.CsvFileChanged());
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Reread);
    EXPECT_EQ(job.CsvList().GetValueStr(0, "Firstname"), "Ben");

    // A job loaded afresh knows no table yet: the first call reads it.
    job.Clear();
    // Clear forgets what the job knew of the file, so the empty job sees a change and the first
    // reload reads the two rows.
    job.SetFileName(folder.FileName);
    EXPECT_EQ(job.CsvList().Count(), 0);
    EXPECT_TRUE(job.CsvFileChanged());
    EXPECT_EQ(job.ReloadCsvIfChanged().Kind, K::Reread);
    EXPECT_EQ(job.CsvList().Count(), 2);
}

TEST(MatJobTableOnDisk, ATableThatCannotBeReadKeepsTheRowsAndNamesTheFileAndTheReason)
{
    using K = TCsvReload::TKind;
    TJobWithTable loaded("Firstname,City\r\nAnna,Bonn\r\n");
    TMatJob& job = loaded.Job;
    const QString& file = loaded.File;
    const TJobFolder& folder = loaded.Folder;
    // Something of that name that no program can read as a file, also for root.
    ASSERT_TRUE(QFile::remove(file));
    // A folder under the table's name cannot be opened as a file by any user.
    ASSERT_TRUE(QDir().mkdir(file));

    const QString prefix = QStringLiteral("Problem|Cannot read \"%1\": ").arg(file);
    const QString kept = QStringLiteral("<BR><BR>The participant rows read before are kept.");
    // Two calls: an unreadable file is reported every time, unlike the unclosed quotes that are
    // named only once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TCsvReload reload = job.ReloadCsvIfChanged();
        EXPECT_EQ(reload.Kind, K::Unreadable);
        EXPECT_FALSE(reload.RowsReplaced());
        ASSERT_TRUE(reload.Message.startsWith(prefix)) << reload.Message.toStdString();
        ASSERT_TRUE(reload.Message.endsWith(kept)) << reload.Message.toStdString();
        // What lies between the fixed start and the fixed end is the system's reason, which must
        // be a real one.
        const QString reason = reload.Message.mid(prefix.size()).chopped(kept.size());
        EXPECT_FALSE(reason.trimmed().isEmpty());
        EXPECT_NE(reason, QStringLiteral("Unknown error"));
        EXPECT_EQ(job.CsvList().GetValueStr(0, "Firstname"), "Anna") << attempt;
        EXPECT_TRUE(job.CsvFileChanged());
    }
    // Direct loads throw EFileError instead of returning a result; the rows read before are still
    // there after both.
    EXPECT_THROW(job.LoadCsvFile(), EFileError);
    EXPECT_THROW(job.LoadCsvFromFile(file), EFileError);
    EXPECT_EQ(job.CsvList().GetValueStr(0, "Firstname"), "Anna");

    // A job loaded afresh holds no rows of that file: nothing is said to be kept.
    job.Clear();
    job.SetFileName(folder.FileName);
    // The job has no rows of that file now, so the message leaves out the sentence about kept
    // rows.
    const TCsvReload fresh = job.ReloadCsvIfChanged();
    EXPECT_EQ(fresh.Kind, K::Unreadable);
    EXPECT_TRUE(fresh.Message.startsWith(prefix));
    EXPECT_FALSE(fresh.Message.contains(kept));
    EXPECT_EQ(job.CsvList().Count(), 0);
}

namespace {

// The rows of a table as text, header first.
QStringList rowsOf(const TCsvList& ATable)
{
    // Header first, then each row as its text, so two tables compare equal only with the same
    // header and the same rows.
    QStringList rows{ATable.GetHeader()};
    for (int i = 0; i < ATable.Count(); ++i)
        rows << ATable.GetLines(i);
    return rows;
}

// The rows of a participant table's bytes, read as the job reads them.
QStringList rowsOf(const QByteArray& ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    TCsvList table;
    // Read with spreadsheet separators as the job reads its table, so bytes with ";" compare as
    // the job would see them.
    table.SetReadsSpreadsheetSeparators(true);
    table.LoadFromStream(&buffer);
    return rowsOf(table);
}

} // namespace

TEST(MatJobTableOnDisk, TheEditorsSaveLooksAgainJustBeforeItReplacesTheFileAndAsksAboutEveryChange)
{
    // The bytes the job reads first; the outside program may then write outside or later, and the
    // editor saves edited.
    const QByteArray mine("Firstname,City\r\nAnna,Bonn\r\n");
    const QByteArray outside("Firstname,City\r\nAnnabel,Bonn\r\n");
    const QByteArray later("Firstname,City\r\nAnnabel,Kiel\r\n");
    const QByteArray edited("Firstname,City\r\nZoe,Bonn\r\n");
    // Each case: what happens to the file after the job read it, and the answers to the questions
    // with what happens to the file while each is asked; the end: the file and the job's rows.
    struct TAnswer
    {
        bool Replace;
        std::function<void(const QString&)> Meanwhile;
    };
    // Returns a change that writes the given bytes to whatever file it is handed.
    const auto write = [](const QByteArray& ABytes) {
        return [ABytes](const QString& AFile) { writeAll(AFile, ABytes); };
    };
    const auto nothing = [](const QString&) {};
    // Each case: a change after the job read the file, the answers in order with what happens
    // meanwhile, the result, and the bytes left on disk.
    const struct
    {
        const char* Name;
        std::function<void(const QString&)> Change;
        std::vector<TAnswer> Answers;
        TCsvSave Result;
        // An empty value means the file must no longer exist after the save.
        QByteArray File; // empty: the file is gone
    } cases[] = {
        {"unchanged: not asked", nothing, {}, TCsvSave::Saved, edited},
        {"changed, No", write(outside), {{false, nothing}}, TCsvSave::Kept, outside},
        {"changed, Yes", write(outside), {{true, nothing}}, TCsvSave::Saved, edited},
        {"changed again during the question: asked again, No",
         write(outside),
         {{true, write(later)}, {false, nothing}},
         TCsvSave::Kept,
         later},
        {"changed again during the question: asked again, Yes",
         write(outside),
         {{true, write(later)}, {true, nothing}},
         TCsvSave::Saved,
         edited},
        {"the same bytes saved again: not asked", write(mine), {}, TCsvSave::Saved, edited},
        {"deleted, No",
         [](const QString& AFile) { QFile::remove(AFile); },
         {{false, nothing}},
         TCsvSave::Kept,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TJobWithTable loaded(mine);
        TMatJob& job = loaded.Job;
        const QString& file = loaded.File;
        // The change comes after the job read the file and before the editor saves.
        c.Change(file);
        TStringList lines;
        lines.AddStrings({"Firstname,City", "Zoe,Bonn"});
        size_t asked = 0;
        // The question is asked whenever the file differs from what the job knows; Meanwhile runs
        // while it is open, and a change then makes the save look and ask again before it replaces
        // the file.
        const TCsvSave result = job.SaveCsvLines(lines, [&] {
            // A question beyond the planned answers fails the test and is answered No.
            if (asked >= c.Answers.size()) {
                ADD_FAILURE() << "asked once more";
                return false;
            }
            const TAnswer& answer = c.Answers[asked++];
            answer.Meanwhile(file);
            return answer.Replace;
        });
        EXPECT_EQ(result, c.Result);
        // Every planned answer has been used.
        EXPECT_EQ(asked, c.Answers.size());
        EXPECT_EQ(QFileInfo::exists(file), !c.File.isEmpty());
        if (!c.File.isEmpty()) {
            EXPECT_EQ(readAll(file), c.File);
        }
        // Saved leaves the edited rows in the table; Kept leaves the rows the job read first, not
        // the outside file's.
        EXPECT_EQ(rowsOf(job.CsvList()), rowsOf(result == TCsvSave::Saved ? edited : mine));
        // Kept: the file on disk is not the table held, and the job knows it.
        EXPECT_EQ(job.CsvFileChanged(), result != TCsvSave::Saved);
    }
}

// Another program saves the table many times a second (a spreadsheet by renaming a new file over
// it, a synchronised folder in place) while the CSV editor saves it, again and again, answering the
// question alternately Yes and No. After every save the job either holds the file's content or sees
// that the file changed: an outside save in the last instant before the rename may be replaced, but
// it is never taken for the job's own.
TEST(MatJobTableOnDisk, EditorSavesBesideAnotherProgramsSavesNeverTakeItsFileForTheirOwn)
{
    // Both ways another program saves: by renaming a new file over the table, or by rewriting it
    // in place.
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "saved in place" : "saved by rename");
        TJobWithTable loaded("Firstname,City\r\nAnna,Bonn\r\n");
        TMatJob& job = loaded.Job;
        const QString& file = loaded.File;

        // The other program saves while the editor saves; a save of its is never half done when
        // the job is looked at below.
        std::mutex saving;
        // The outside thread saves only while saveNow is set, which is while SaveCsvLines runs.
        std::atomic<bool> saveNow{false};
        std::atomic<bool> done{false};
        // Numbers the outside saves, so each writes bytes unlike any before and unlike the
        // editor's.
        std::atomic<int> outsideSaves{0};
        std::thread outside([&] {
            const QString temporary = file + QStringLiteral(".~tmp");
            while (!done) {
                if (!saveNow) {
                    std::this_thread::yield();
                    continue;
                }
                {
                    // The lock keeps each outside save whole; the main thread takes the same lock
                    // before comparing rows and file.
                    const std::lock_guard<std::mutex> lock(saving);
                    const QByteArray bytes =
                        "Firstname,City\r\nOutside " + QByteArray::number(outsideSaves++) + ",Bonn\r\n";
                    if (inPlace) {
                        QFile target(file);
                        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate)) target.write(bytes);
                    } else {
                        writeAll(temporary, bytes);
                        // The new file replaces the table by rename, so a reader sees the old
                        // bytes or the new, never a part.
                        std::rename(QFile::encodeName(temporary).constData(),
                                    QFile::encodeName(file).constData());
                    }
                }
                // A save in place takes a while: one now at once, one a moment later, so that
                // some end at every point of the editor's save.
                if (inPlace) std::this_thread::sleep_for(std::chrono::microseconds(outsideSaves * 37 % 200));
            }
        });
        // Stops and joins the thread on every way out, also when an ASSERT returns early; a
        // std::thread destroyed while still joinable ends the program.
        const auto stop = qScopeGuard([&] {
            done = true;
            outside.join();
        });

        int saved = 0;
        // 300 saves, so that outside saves end at many points of the editor's save.
        for (int i = 0; i < 300; ++i) {
            // The editor opens on the table as it is on disk, and its row gets the program's value.
            job.ReloadCsvIfChanged();
            TStringList lines;
            lines.AddStrings({"Firstname,City", QStringLiteral("Program %1,Ulm").arg(i)});
            saveNow = true;
            // Even saves answer Yes and odd ones No.
            const TCsvSave result = job.SaveCsvLines(lines, [i] { return i % 2 == 0; });
            saveNow = false;
            // Neither answer may make the save fail, though the file changes under it.
            ASSERT_NE(result, TCsvSave::Failed);
            saved += result == TCsvSave::Saved;
            const std::lock_guard<std::mutex> lock(saving);
            // While the job says the file is unchanged, its rows must be the file's; when it says
            // changed, the job makes no claim and nothing is compared.
            if (!job.CsvFileChanged()) {
                ASSERT_EQ(rowsOf(job.CsvList()), rowsOf(readAll(file))) << "save " << i;
            }
        }
        // At least one editor save and one outside save must have happened, or the loop checked
        // nothing.
        EXPECT_GT(saved, 0);
        EXPECT_GT(outsideSaves.load(), 0);
    }
}
