// The import's row filters, run in the order of an import over small service tables: album
// choice, the "vedoruzoravu" rework, index-photo reduction and the final sort.
#include "Obj.CsvList.h"
#include "Obj.MatJob.h"
#include "Rules.ImportFilters.h"
#include "ToolClass.nFile.h"
#include "ToolClass.nStringList.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The service table as the client holds it after a fetch (lower-case, normalised header).
const QString kHeader = QStringLiteral("photo,photo_id,type,indexphoto,album,firstname,lastname,group,"
                                       "institution,access code");

// Joining with '|' lets each expectation be written as one string literal, and an empty list
// compares as "".
std::string joined(const QStringList& AList)
{
    return AList.join(QLatin1Char('|')).toStdString();
}

// The tests ask for "Photo", "Institution" and "Group" against a lower-case header, so they rely
// on GetValueStr matching field names in any letter case.
QStringList column(const TCsvList& ACsv, const QString& AField)
{
    QStringList values;
    for (int row = 0; row < ACsv.Count(); ++row)
        values << ACsv.GetValueStr(row, AField);
    return values;
}

// Each row gets the header's CRLF ending. An empty row list loads a table holding only the header.
void load(TCsvList& ACsv, const std::vector<const char*>& ARows)
{
    QString text = kHeader + QStringLiteral("\r\n");
    for (const char* row : ARows)
        text += QString::fromUtf8(row) + QStringLiteral("\r\n");
    ACsv.LoadFromString(text);
}

// Each input and expectation setter returns *this, so a case reads as one chain inside the table
// below. Unset expectations keep their empty or null defaults.
struct TFilterCase
{
    TFilterCase(const char* AName, std::vector<const char*> ARows) : Name(AName), Rows(std::move(ARows)) {}

    // The run's inputs.
    TFilterCase& Stored(const char* AAlbums)
    {
        StoredAlbums = AAlbums;
        return *this;
    }
    // HasChosen makes an explicit choice win over the preselection, even when the checked list is
    // empty.
    TFilterCase& Check(const QStringList& AAlbums)
    {
        Chosen = AAlbums;
        HasChosen = true;
        return *this;
    }
    // Turning the mode on and naming the job folder go together, because the rework reads the
    // folder name.
    TFilterCase& Mode(const char* AJobFolderName)
    {
        Vedoruzoravu = true;
        JobFolderName = AJobFolderName;
        return *this;
    }
    // The choice is only applied when PrepareIndexPhotos reports doubles.
    TFilterCase& Pick(TIndexPhotoChoice AChoice)
    {
        Choice = AChoice;
        return *this;
    }
    // What it must give: the albums, the preselection, whether the double question comes and the
    // photos of the final table in order.
    TFilterCase& Expect(const char* AAlbums, const char* APreselected, bool AQuestion, const char* APhotos)
    {
        Albums = AAlbums;
        Preselected = APreselected;
        Question = AQuestion;
        Photos = APhotos;
        return *this;
    }
    // The rework result is checked before index photos are reduced and rows sorted, so it shows
    // the rework alone.
    TFilterCase& ExpectReworked(const char* APhotos)
    {
        AfterRework = APhotos;
        return *this;
    }
    // Passing nullptr for either column skips that column's check.
    TFilterCase& ExpectFields(const char* AInstitutions, const char* AGroups)
    {
        Institutions = AInstitutions;
        Groups = AGroups;
        return *this;
    }

    const char* Name;
    std::vector<const char*> Rows;
    const char* StoredAlbums = ""; // the job's "ImportSelectedAlbums"
    QStringList Chosen;            // what the operator checks when HasChosen; otherwise the preselection
    bool HasChosen = false;
    bool Vedoruzoravu = false;
    const char* JobFolderName = "";
    // First is the default, so a case that expects the double question without calling Pick keeps
    // the first photo by name.
    TIndexPhotoChoice Choice = TIndexPhotoChoice::First;
    const char* Albums = "";
    const char* Preselected = "";
    bool Question = false;
    const char* Photos = "";
    const char* AfterRework = nullptr;  // photos after ReworkVedoruzoravu; null: not checked
    const char* Institutions = nullptr; // of the final table; null: not checked
    const char* Groups = nullptr;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TFilterCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class ImportFilters : public ::testing::TestWithParam<TFilterCase>
{
};

// The calls follow the import's order: find the albums, preselect from the stored text, keep the
// chosen albums, rework, reduce index photos, then sort. Changing that order changes which rows
// reach each later step.
TEST_P(ImportFilters, RunInImportOrder)
{
    const TFilterCase& c = GetParam();
    TCsvList csv;
    load(csv, c.Rows);

    const QStringList albums = ImportAlbums(csv);
    EXPECT_EQ(joined(albums), c.Albums);
    const QStringList preselected = PreselectedAlbums(albums, QString::fromUtf8(c.StoredAlbums));
    EXPECT_EQ(joined(preselected), c.Preselected);

    // Without an explicit check, the preselection stands in for the operator's answer.
    KeepAlbums(csv, c.HasChosen ? c.Chosen : preselected);
    // The rework is always called. With the flag off it must leave the table as it is.
    ReworkVedoruzoravu(csv, c.Vedoruzoravu, QString::fromUtf8(c.JobFolderName));
    if (c.AfterRework) {
        EXPECT_EQ(joined(column(csv, QStringLiteral("Photo"))), c.AfterRework);
    }
    // The return value says whether doubles were left for the operator to settle.
    EXPECT_EQ(PrepareIndexPhotos(csv), c.Question);
    if (c.Question) KeepOneIndexPhoto(csv, c.Choice);
    // After the optional reduction, no participant may keep more than one index photo, whether the
    // question came or not.
    EXPECT_FALSE(HasDoubleIndexPhotos(csv));
    SortImportedRows(csv);

    EXPECT_EQ(joined(column(csv, QStringLiteral("Photo"))), c.Photos);
    if (c.Institutions) {
        EXPECT_EQ(joined(column(csv, QStringLiteral("Institution"))), c.Institutions);
    }
    if (c.Groups) {
        EXPECT_EQ(joined(column(csv, QStringLiteral("Group"))), c.Groups);
    }
}

// Traced from the rows: albums are listed in order of first appearance, and later spellings that
// differ only in case fold into the first ("A" then "a" gives "A"). Stored and checked names match
// in any case. Group rows and rows whose indexphoto is not 1 are dropped. Doubles share an access
// code exactly, so "x" and "X" differ, and empty codes count as one participant. First keeps the
// lowest photo name and Last the highest. The final order is album ignoring case, then individual
// before teacher, then last name, then first name.
const std::vector<TFilterCase> kFilterCases = {
    TFilterCase("NothingStoredChecksEveryAlbum",
                {"p1.jpg,1,individual,1,A,Ann,Ax,,,c1", "p2.jpg,2,individual,1,B,Bob,Bx,,,c2",
                 "p3.jpg,3,individual,1,C,Cy,Cx,,,c3", "p4.jpg,4,individual,1,a,Al,Ay,,,c4"})
        .Expect("A|B|C", "A|B|C", false, "p1.jpg|p4.jpg|p2.jpg|p3.jpg"),
    TFilterCase("StoredAlbumsMatchInAnyCase",
                {"p1.jpg,1,individual,1,a,Ann,Ax,,,c1", "p2.jpg,2,individual,1,B,Bob,Bx,,,c2",
                 "p3.jpg,3,individual,1,C,Cy,Cx,,,c3"})
        .Stored("A,B")
        .Expect("a|B|C", "a|B", false, "p1.jpg|p2.jpg"),
    TFilterCase("CheckedAlbumKeepsItsRowsInEveryCase",
                {"p1.jpg,1,individual,1,A,Ann,Ax,,,c1", "p2.jpg,2,individual,1,B,Bob,Bx,,,c2",
                 "p3.jpg,3,individual,1,a,Al,Ay,,,c3"})
        .Check({QStringLiteral("a")})
        .Expect("A|B", "A|B", false, "p1.jpg|p3.jpg"),
    TFilterCase("FirstIndexPhotoKeepsTheFirstByPhoto",
                {"b.jpg,1,individual,1,A,Xa,Xb,,,X", "a.jpg,2,individual,1,A,Xa,Xb,,,X"})
        .Pick(TIndexPhotoChoice::First)
        .Expect("A", "A", true, "a.jpg"),
    TFilterCase("LastIndexPhotoKeepsTheLastByPhoto",
                {"b.jpg,1,individual,1,A,Xa,Xb,,,X", "a.jpg,2,individual,1,A,Xa,Xb,,,X"})
        .Pick(TIndexPhotoChoice::Last)
        .Expect("A", "A", true, "b.jpg"),
    TFilterCase("RunsOfThreeKeepOneEachAndSinglesStay",
                {"c3.jpg,1,individual,1,A,Ann,Ax,,,X", "c1.jpg,2,individual,1,A,Ann,Ax,,,X",
                 "s.jpg,3,individual,1,A,Sam,Sx,,,S", "c2.jpg,4,individual,1,A,Ann,Ax,,,X",
                 "y2.jpg,5,individual,1,A,Yan,Yx,,,Y", "y1.jpg,6,individual,1,A,Yan,Yx,,,Y"})
        .Pick(TIndexPhotoChoice::Last)
        .Expect("A", "A", true, "c3.jpg|s.jpg|y2.jpg"),
    TFilterCase("EmptyAccessCodesAreOneParticipant",
                {"e2.jpg,1,individual,1,A,Eva,Ex,,,", "e1.jpg,2,individual,1,A,Ed,Ey,,,",
                 "e3.jpg,3,individual,1,A,Eli,Ez,,,"})
        .Expect("A", "A", true, "e1.jpg"),
    TFilterCase("CodesDifferingInCaseAreNoDoubles",
                {"x1.jpg,1,individual,1,A,Ann,Ax,,,x", "x2.jpg,2,individual,1,A,Ann,Ax,,,X"})
        .Expect("A", "A", false, "x1.jpg|x2.jpg"),
    TFilterCase("NonIndexPhotoGoesBeforeDoublesAreLookedFor",
                {"i1.jpg,1,individual,1,A,Ann,Ax,,,X", "i0.jpg,2,individual,0,A,Ann,Ax,,,X"})
        .Expect("A", "A", false, "i1.jpg"),
    TFilterCase("GroupRowsAreGone", {"team.jpg,1,group,1,A,,,,,", "i1.jpg,2,individual,1,A,Ann,Ax,,,X",
                                     "Team2.jpg,3,group,,B,,,,,"})
        .Expect("A|B", "A|B", false, "i1.jpg"),
    TFilterCase("FinalOrderIsAlbumTypeLastnameFirstname",
                {"1.jpg,1,individual,1,B,Zoe,Adams,,,c1", "2.jpg,2,individual,1,a,Max,Brown,,,c2",
                 "3.jpg,3,individual,1,B,Amy,Adams,,,c3", "4.jpg,4,teacher,1,B,Tom,Able,,,c4"})
        .Expect("B|a", "B|a", false, "2.jpg|3.jpg|1.jpg|4.jpg"),
    TFilterCase(
        "VedoruzoravuSetsInstitutionAndKeepsOnlyItsPhotos",
        {"x_1_100.JPG,1,individual,1,A,Ann,Ax,Boys_team,Old,c1",
         "y_1_100.jpg,2,individual,1,A,Bob,Bx,Boys_team,Old,c2", "x_1_team.JPG,3,group,1,A,,,Boys_team,Old,",
         "z_1_100_s.jpg,4,individual,1,A,Cy,Cx,Girls_Team,Old,c3",
         "w_0_100_t.jpg,5,individual,1,A,Di,Dx,,Old,c4", "w_2_100.jpg,6,individual,1,A,Di,Dx,,Old,c4"})
        .Mode("2022-08-12 ABC School")
        .ExpectReworked("y_1_100.jpg|x_1_team.JPG|z_1_100_s.jpg|w_0_100_t.jpg")
        .Expect("A", "A", false, "y_1_100.jpg|z_1_100_s.jpg|w_0_100_t.jpg")
        .ExpectFields("ABC School|ABC School|ABC School", "Boys|Girls_Team|"),
    TFilterCase("VedoruzoravuKeepsTwoGroupPhotosPerAlbumRun",
                {"g_1.jpg,1,group,1,A,,,,,", "g_2_Team.jpg,2,group,1,A,,,,,", "g_1_team.jpg,3,group,1,A,,,,,",
                 "g_3.jpg,4,group,1,A,,,,,", "h_2.JPG,5,group,1,B,,,,,", "h_1.jpg,6,Group,1,B,,,,,",
                 "a_1_100.jpg,7,individual,1,B,Ann,Ax,,,c1", "h_1_team.jpg,8,group,1,B,,,,,",
                 "h_2_team.jpg,9,group,1,B,,,,,", "k_1.jpg,10,group,1,A,,,,,"})
        .Mode("short")
        .ExpectReworked("g_1.jpg|g_2_Team.jpg|h_2.JPG|a_1_100.jpg|h_1_team.jpg|k_1.jpg")
        .Expect("A|B", "A|B", false, "a_1_100.jpg")
        .ExpectFields("", nullptr),
    TFilterCase("WithoutTheModeNothingIsReworked", {"x_1_100.JPG,1,individual,1,A,Ann,Ax,Boys_team,Old,c1"})
        .ExpectReworked("x_1_100.JPG")
        .Expect("A", "A", false, "x_1_100.JPG")
        .ExpectFields("Old", "Boys_team"),
    TFilterCase("EmptyTableStaysEmpty", {}).Mode("2022-08-12 ABC School").Expect("", "", false, ""),
};

// Each case's Name becomes the test name, so names must stay unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ImportFilters, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<TFilterCase>& AInfo) { return AInfo.param.Name; });

// The album choice is stored in the job file and must come back whole at the next import, also
// for names with commas, blanks and quotes.
TEST(ImportFiltersAlbums, ChosenAlbumsSurviveTheJobFile)
{
    // One name holds a comma and a blank, another holds quotes. A plain comma join would split the
    // first name and lose the quotes.
    const QStringList albums = {QStringLiteral("Team A, Boys"), QStringLiteral("Class \"5a\""),
                                QStringLiteral("Other")};
    const QStringList chosen = {albums[0], albums[1]};

    TMatJob job;
    // The choice is stored as AlbumsCommaText output, the form PreselectedAlbums is given back
    // after the reload.
    job.JobData().SetValue(QStringLiteral("ImportSelectedAlbums"), AlbumsCommaText(chosen));
    TMatJob reloaded;
    // Saving to a string and loading it into a second job puts the stored value through the job
    // file's own writing and reading.
    reloaded.LoadFromString(job.SaveToString(), QStringLiteral("Job.VemitraJob"));
    const QString stored = reloaded.JobData().GetValue(QStringLiteral("ImportSelectedAlbums"));

    // Only the two chosen albums come back, whole and in their order.
    EXPECT_EQ(joined(PreselectedAlbums(albums, stored)), joined(chosen));
    // Other letter case on the next import still matches.
    EXPECT_EQ(joined(PreselectedAlbums({QStringLiteral("TEAM A, BOYS"), QStringLiteral("other")}, stored)),
              "TEAM A, BOYS");
}

// Hostile names from the service are data for the filters; the photos they lead to are named
// inside the job's Import folder.
TEST(ImportFiltersAlbums, HostileServiceNamesStayInsideTheImportFolder)
{
    // The photo names, album and access code hold parent steps, absolute paths and bare dots. The
    // filters must treat them as plain text.
    TCsvList csv;
    load(csv, {"../../evil.jpg,1,individual,1,../up,Ann,Ax,,,../x",
               "..\\..\\evil.jpg,2,individual,1,../up,Bob,Bx,,,c2",
               "/abs/x.jpg,3,individual,1,../up,Cy,Cx,,,c3", "C:\\x.jpg,4,individual,1,../up,Di,Dx,,,c4",
               ".,5,individual,1,../up,Ed,Ex,,,c5", "..,6,individual,1,B,Fay,Fx,,,c6"});
    const QStringList albums = ImportAlbums(csv);
    // "../up" is an ordinary album name here; the five rows that share it give one entry.
    EXPECT_EQ(joined(albums), "../up|B");
    // KeepAlbums returns 1 here: the one row of album "B" is removed and the five rows of "../up"
    // stay.
    EXPECT_EQ(KeepAlbums(csv, {QStringLiteral("../up")}), 1);
    // Every access code differs, so there are no doubles to ask about.
    EXPECT_FALSE(PrepareIndexPhotos(csv));
    SortImportedRows(csv);
    ASSERT_EQ(csv.Count(), 5);
    // After sorting by last name, the first row's access code is still the raw "../x".
    EXPECT_EQ(csv.GetValueStr(0, QStringLiteral("access code")).toStdString(), "../x");

    QTemporaryDir dir;
    TMatJob job;
    job.SetFileName(dir.filePath(QStringLiteral("Job A/Job.VemitraJob")));
    // The Import folder is cleaned once so each target's cleaned folder can be compared with it as
    // text.
    const QString import = QDir::cleanPath(job.FolderImport());
    for (int row = 0; row < csv.Count(); ++row) {
        const QString target = job.MakeImportFilename(csv.GetValueStr(row, QStringLiteral("photo")),
                                                      csv.GetValueStr(row, QStringLiteral("photo_id")));
        // Whatever the service's photo name, the built file name cleans to a path directly inside
        // the Import folder.
        EXPECT_EQ(QFileInfo(QDir::cleanPath(target)).absolutePath(), import) << target.toStdString();
    }
}

} // namespace
