// The merge cursor: list filling from the participant table, the cascade and its event order,
// the odometer walk, Count and the placeholder values.
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Sys.Errors.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const char* const Header = "album,Type,Access Code,Firstname,Lastname,photo,photo_id";

struct TTemplate
{
    bool LoopGroupPhoto;
    bool LoopIndivPhoto;
};

// A job at a fixed place with a participant table and templates, and a recorder of the cursor's
// events ("fill:" for OnAfterFill, "move:" for OnItemIndexChange, with the list's name).
class TMerge
{
public:
    TMerge(const QStringList& ARows, const std::vector<TTemplate>& ATemplates)
    {
        Job.SetFileName(QDir::toNativeSeparators("/data/W/J/Job.VemitraJob"));
        Job.CsvList().LoadFromString(QString::fromLatin1(Header) + "\r\n" + ARows.join("\r\n"));
        for (const TTemplate& t : ATemplates) {
            const int i =
                Job.TmpList().AddTemplate(QStringLiteral("T%1.Tessora").arg(Job.TmpList().Count()), true);
            Job.TmpList()[i]->LoopGroupPhoto = t.LoopGroupPhoto;
            Job.TmpList()[i]->LoopIndivPhoto = t.LoopIndivPhoto;
        }
        L.OnAfterFill = [this](TFilteredList& AList) { Trace << "fill:" + Name(AList); };
        L.OnItemIndexChange = [this](TFilteredList& AList) { Trace << "move:" + Name(AList); };
        L.Init();
        Trace.clear();
    }

    QString Name(const TFilteredList& AList)
    {
        if (&AList == &L.TmpList()) return "Tmp";
        if (&AList == &L.GroupList()) return "Group";
        if (&AList == &L.IndivList()) return "Indiv";
        if (&AList == &L.GroupPhotoList()) return "GroupPhoto";
        if (&AList == &L.IndivPhotoList()) return "IndivPhoto";
        return "?";
    }

    // The photo file of a row's "photo" and "photo_id".
    QString Photo(const QString& APhoto, const QString& AId) { return Job.MakeImportFilename(APhoto, AId); }
    QString Value(const QString& AName) { return L.PlaceholderList().GetValue(AName); }
    bool Has(const QString& AName) { return L.PlaceholderList().IndexOfName(AName) >= 0; }

    // Every combination of the walk as "participant/group photo/photo" of the placeholder list.
    QStringList Walk()
    {
        QStringList steps;
        for (bool ok = L.First(); ok; ok = L.Next())
            steps << Value("Access Code") + "/" + Short(Value("GroupPhotoLoop")) + "/" +
                         Short(Value("IndivPhotoLoop"));
        return steps;
    }

    TMatJob Job;
    TFilteredLists& L = Job.Lists();
    QStringList Trace;

private:
    // The photo's name up to its hash ("g1_HASH.jpg" -> "g1").
    static QString Short(const QString& AFile)
    {
        const QString name = AFile.mid(AFile.lastIndexOf(QDir::separator()) + 1);
        return name.left(name.lastIndexOf(QLatin1Char('_')));
    }
};

QStringList entries(const TFilteredList& AList, const QString& AName)
{
    QStringList values;
    for (int i = 0; i < AList.Count(); ++i)
        values << AList[i]->NameValues.GetValue(AName) + "@" + QString::number(AList[i]->CsvIndex);
    return values;
}

} // namespace

TEST(FilteredLists, AlbumsAreRunsOfConsecutiveRows)
{
    TMerge m({",individual,x,,,x.jpg,0", // leading rows without album give no entry
              "A,individual,c1,,,1.jpg,1", "a,individual,c2,,,2.jpg,2", "B,individual,c3,,,3.jpg,3",
              "A,individual,c4,,,4.jpg,4"},
             {{false, false}});
    EXPECT_EQ(entries(m.L.GroupList(), "album"), (QStringList{"A@1", "B@3", "A@4"}));
    // Every entry carries all columns of its row, in header order.
    EXPECT_EQ(m.L.GroupList()[1]->NameValues.ToStringList(),
              (QStringList{"album=B", "Type=individual", "Access Code=c3",
                           "Firstname=", "Lastname=", "photo=3.jpg", "photo_id=3"}));
    EXPECT_TRUE(m.L.GroupList()[0]->IsSelected);
    EXPECT_EQ(m.L.GroupList().Find("ALBUM", "b"), 1);
    EXPECT_EQ(m.L.GroupList().Find("album", "C"), -1);
    // The second run of A has its own participants: the first run's rows are not its.
    m.L.GroupList().SetItemIndex(2);
    EXPECT_EQ(entries(m.L.IndivList(), "Access Code"), (QStringList{"c1@1", "c2@2", "c4@4"}));
}

TEST(FilteredLists, ParticipantsAreRunsOfOneCaseSensitiveCode)
{
    TMerge m({"A,individual,c1,Ann,,1.jpg,1", "A,group,g,,,g.jpg,9", "B,individual,c9,,,9.jpg,9",
              "A,INDIVIDUAL,c1,Ann,,2.jpg,2", // other rows between do not change the remembered code
              "A,individual,c2,Bob,,3.jpg,3", "A,individual,c1,Ann,,4.jpg,4", "A,individual,C1,Ann,,5.jpg,5",
              "a,individual,C1,Ann,,6.jpg,6"},
             {{false, false}});
    // The album's rows are not consecutive (B between): only the first run is the current album,
    // but a participant's rows are taken from every row of the album name.
    m.L.FillIndivList("A");
    EXPECT_EQ(entries(m.L.IndivList(), "Access Code"), (QStringList{"c1@0", "c2@4", "c1@5", "C1@6"}));
    // A participant's photos: every individual row of the code, letter case ignored, in any album.
    EXPECT_EQ(entries(m.L.IndivPhotoList(), "photo"),
              (QStringList{"1.jpg@0", "2.jpg@3", "4.jpg@5", "5.jpg@6", "6.jpg@7"}));
    m.L.FillGroupPhotoList("a");
    EXPECT_EQ(entries(m.L.GroupPhotoList(), "photo"), QStringList{"g.jpg@1"});
}

TEST(FilteredLists, MovingTheTemplateCascadesInTheDocumentedOrder)
{
    TMerge m({"A,group,g,,,g1.jpg,1", "A,individual,c1,Ann,One,a1.jpg,2", "A,individual,c1,Ann,One,a2.jpg,3"},
             {{false, false}});
    // Each step sees the placeholders of the lists above it already rebuilt.
    QStringList seen;
    m.L.OnItemIndexChange = [&](TFilteredList& AList) {
        m.Trace << "move:" + m.Name(AList);
        seen << m.Value("Firstname") + "|" + QString::number(m.L.PlaceholderList().Count());
    };
    m.L.PlaceholderList().Clear();
    m.L.TmpList().SetItemIndex(0);
    EXPECT_EQ(m.Trace, (QStringList{"fill:GroupPhoto", "move:GroupPhoto", "fill:Indiv", "fill:IndivPhoto",
                                    "move:IndivPhoto", "move:Indiv", "move:Group", "move:Tmp"}));
    // The list was emptied before the move: every step finds it rebuilt
    // (GroupPhoto1, IndivPhoto1, IndivPhoto2 and the seven columns).
    EXPECT_EQ(seen, (QStringList{"Ann|10", "Ann|10", "Ann|10", "Ann|10", "Ann|10"}));
}

TEST(FilteredLists, OneOutputPerParticipantWithoutLoops)
{
    TMerge m({"A,individual,c1,Ann,One,p1.jpg,11", "A,individual,c1,Ann,One,p2.jpg,12",
              "A,individual,c1,Ann,One,p3.jpg,13"},
             {{false, false}});
    EXPECT_EQ(m.L.Count(), 1);
    ASSERT_TRUE(m.L.First());
    EXPECT_EQ(
        m.L.PlaceholderList().ToStringList(),
        (QStringList{"IndivPhoto1=" + m.Photo("p1.jpg", "11"), "IndivPhoto2=" + m.Photo("p2.jpg", "12"),
                     "IndivPhoto3=" + m.Photo("p3.jpg", "13"), "album=A", "Type=individual", "Access Code=c1",
                     "Firstname=Ann", "Lastname=One", "photo=p1.jpg", "photo_id=11"}));
    EXPECT_FALSE(m.Has("IndivPhotoLoop"));
    EXPECT_FALSE(m.L.Next());
}

TEST(FilteredLists, LoopingIndividualPhotosGivesOneOutputPerPhoto)
{
    TMerge m({"A,individual,c1,Ann,One,p1.jpg,11", "A,individual,c1,Ann,One,p2.jpg,12",
              "A,individual,c1,Ann,One,p3.jpg,13"},
             {{false, true}});
    EXPECT_EQ(m.L.Count(), 3);
    QStringList loop;
    for (bool ok = m.L.First(); ok; ok = m.L.Next())
        loop << m.Value("IndivPhotoLoop");
    EXPECT_EQ(loop, (QStringList{m.Photo("p1.jpg", "11"), m.Photo("p2.jpg", "12"), m.Photo("p3.jpg", "13")}));
    EXPECT_EQ(m.Value("IndivPhoto1"), m.Photo("p1.jpg", "11")); // the numbered names stay all set
}

TEST(FilteredLists, BothLoopsWalkLikeAnOdometer)
{
    TMerge m({"A,group,-,,,g1.jpg,1", "A,individual,c1,,,i1.jpg,2", "A,individual,c1,,,i2.jpg,3",
              "A,group,-,,,g2.jpg,4", "A,individual,c2,,,j1.jpg,5"},
             {{true, true}});
    EXPECT_EQ(m.L.Count(), 6);
    EXPECT_EQ(m.Walk(),
              (QStringList{"c1/g1/i1", "c1/g1/i2", "c1/g2/i1", "c1/g2/i2", "c2/g1/j1", "c2/g2/j1"}));
    // After the last combination the cursor stays, except the group photo wheel, which is reset.
    EXPECT_EQ(m.L.IndivList().ItemIndex(), 1);
    EXPECT_EQ(m.L.GroupPhotoList().ItemIndex(), 0);

    // Only the group photos loop: per participant one output per group photo, the first photo
    // stays current and no "IndivPhotoLoop" is set.
    TMerge g({"A,group,-,,,g1.jpg,1", "A,individual,c1,,,i1.jpg,2", "A,individual,c1,,,i2.jpg,3",
              "A,group,-,,,g2.jpg,4", "A,individual,c2,,,j1.jpg,5"},
             {{true, false}});
    EXPECT_EQ(g.Walk(), (QStringList{"c1/g1/", "c1/g2/", "c2/g1/", "c2/g2/"}));
}

TEST(FilteredLists, TemplatesAlbumsAndParticipantsMultiply)
{
    const QStringList rows{"A,individual,a1,,,1.jpg,1", "A,individual,a1,,,2.jpg,2",
                           "A,individual,a2,,,3.jpg,3", "B,individual,b1,,,4.jpg,4"};
    TMerge m(rows, {{false, true}, {false, false}});
    // First template loops photos: a1 twice, a2, b1; the second: a1, a2, b1.
    EXPECT_EQ(m.Walk(), (QStringList{"a1//1", "a1//2", "a2//3", "b1//4", "a1//", "a2//", "b1//"}));
    EXPECT_EQ(m.L.Count(), 7);
    EXPECT_TRUE(m.L.Eof());
    ASSERT_TRUE(m.L.First());
    EXPECT_FALSE(m.L.Eof());
}

TEST(FilteredLists, AnAlbumWithoutParticipantsIsVisitedOnce)
{
    TMerge m({"A,group,-,,,g1.jpg,1", "B,individual,b1,Bo,,b.jpg,2"}, {{true, true}});
    EXPECT_EQ(m.L.Count(), 2);
    ASSERT_TRUE(m.L.First());
    EXPECT_EQ(m.L.IndivList().Count(), 0);
    EXPECT_EQ(
        m.L.PlaceholderList().ToStringList(),
        (QStringList{"GroupPhotoLoop=" + m.Photo("g1.jpg", "1"), "GroupPhoto1=" + m.Photo("g1.jpg", "1"),
                     "Firstname=", "Lastname=", "Birthdate=", "Institution=", "Group=", "Access Code="}));
    ASSERT_TRUE(m.L.Next());
    EXPECT_EQ(m.Value("Firstname"), "Bo");
    EXPECT_FALSE(m.L.Next());
}

TEST(FilteredLists, NoTemplatesAndNoRowsGiveNothing)
{
    TMerge m({}, {});
    EXPECT_FALSE(m.L.First());
    EXPECT_EQ(m.L.Count(), 0);
    EXPECT_FALSE(m.L.Next());
    EXPECT_FALSE(m.L.LoopGroupPhoto());
    EXPECT_FALSE(m.L.LoopIndivPhoto());

    // With a template and an empty table there is still one (empty) output.
    TMerge t({}, {{true, true}});
    EXPECT_TRUE(t.L.First());
    EXPECT_EQ(t.L.Count(), 1);
    EXPECT_EQ(t.Value("Access Code"), "");
    EXPECT_TRUE(t.Has("Access Code"));
}

TEST(FilteredLists, LeavingAllAlbumsDropsThePhotosOfTheLastParticipant)
{
    TMerge m({"A,group,-,,,g1.jpg,1", "A,individual,c1,Ann,,p1.jpg,2"}, {{false, false}});
    ASSERT_TRUE(m.L.First());
    ASSERT_EQ(m.Value("IndivPhoto1"), m.Photo("p1.jpg", "2"));
    m.L.GroupList().SetItemIndex(-1);
    EXPECT_EQ(m.L.IndivPhotoList().Count(), 0);
    EXPECT_EQ(m.L.GroupPhotoList().Count(), 0);
    EXPECT_EQ(m.L.IndivList().Count(), 0);
    EXPECT_FALSE(m.Has("IndivPhoto1"));
    EXPECT_FALSE(m.Has("GroupPhoto1"));
    EXPECT_EQ(m.Value("Firstname"), "");

    // The same when the job's templates are all removed and the cursor is rebuilt.
    ASSERT_TRUE(m.L.First());
    m.Job.TmpList().Clear();
    m.L.FillTmpList();
    EXPECT_EQ(m.L.IndivPhotoList().Count(), 0);
    EXPECT_FALSE(m.Has("IndivPhoto1"));
}

TEST(FilteredLists, CountKeepsThePlaceholdersAndUpdatingSuppressesRebuilds)
{
    TMerge m({"A,individual,c1,Ann,,p1.jpg,1", "A,individual,c2,Bob,,p2.jpg,2"}, {{false, false}});
    ASSERT_TRUE(m.L.First());
    const QStringList before = m.L.PlaceholderList().ToStringList();
    EXPECT_EQ(m.L.Count(), 2);
    EXPECT_FALSE(m.L.Updating());
    EXPECT_EQ(m.L.PlaceholderList().ToStringList(), before);
    EXPECT_EQ(m.L.IndivList().ItemIndex(), 1); // the cursor stays where the walk ended

    m.L.BeginUpdate();
    m.L.BeginUpdate();
    m.L.EndUpdate();
    EXPECT_TRUE(m.L.Updating());
    m.Trace.clear();
    m.L.IndivList().SetItemIndex(0);
    EXPECT_EQ(m.Value("Firstname"), "Ann"); // placeholders from before (Ann) although Bob was last
    EXPECT_FALSE(m.Trace.isEmpty());        // events still fire
    m.L.IndivList().SetItemIndex(1);
    EXPECT_EQ(m.Value("Firstname"), "Ann");
    m.L.EndUpdate();
    m.L.EndUpdate(); // one too many does not underflow
    m.L.BeginUpdate();
    EXPECT_TRUE(m.L.Updating());
    m.L.EndUpdate();
    m.L.FillPlaceholderList();
    EXPECT_EQ(m.Value("Firstname"), "Bob");
}

TEST(FilteredLists, TemplateEntriesAndTheirFlags)
{
    TMerge m({}, {{true, false}});
    m.Job.TmpList().AddTemplate("sub/U.Tessora", false); // unchecked templates are merged too
    m.Job.TmpList()[1]->OutputAlbumName = "Al, bum";
    m.L.FillTmpList();
    ASSERT_EQ(m.L.TmpList().Count(), 2);
    EXPECT_EQ(m.L.TmpList()[0]->NameValues.ToStringList(),
              (QStringList{"Filename=" + QDir::toNativeSeparators("/data/W/J/T0.Tessora"),
                           "OutputAlbumName=", "OutputFormat=", "OutputImageType=", "OutputIsComposite=False",
                           "LoopGroupPhoto=True", "LoopIndivPhoto=False"}));
    EXPECT_EQ(m.L.TmpList()[1]->NameValues.GetValue("Filename"),
              QDir::toNativeSeparators("/data/W/J/sub/U.Tessora"));
    EXPECT_EQ(m.L.TmpList()[1]->NameValues.GetValue("OutputAlbumName"), "Al, bum");
    EXPECT_EQ(m.L.TmpList()[1]->CsvIndex, 0);
    EXPECT_EQ(m.L.TmpList().ItemIndex(), 0);
    EXPECT_TRUE(m.L.LoopGroupPhoto());
    EXPECT_FALSE(m.L.LoopIndivPhoto());

    m.L.TmpList()[0]->NameValues.SetValue("LoopGroupPhoto", "maybe");
    EXPECT_THROW(m.L.LoopGroupPhoto(), EConvertError);

    // Quotes, commas and "=" in a setting reach the entry unchanged.
    m.Job.TmpList().AddTemplate("V.Tessora", true);
    m.Job.TmpList()[2]->OutputAlbumName = "\"Q\" = 1, 2";
    m.L.FillTmpList();
    ASSERT_EQ(m.L.TmpList().Count(), 3);
    EXPECT_EQ(m.L.TmpList()[2]->NameValues.GetValue("OutputAlbumName"), "\"Q\" = 1, 2");
    EXPECT_EQ(m.L.TmpList()[2]->NameValues.Count(), 7);
}
