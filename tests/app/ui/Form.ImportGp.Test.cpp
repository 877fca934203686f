// The import screen in the real main window against the photo-service stand-in: login and job
// choice enable the start, one import from question to photos, what the window does while it
// runs, and the files it leaves.
#include "ScreenFixture.h"

#include "Rules.ImportRun.h"
#include "ToolClass.nFile.h"

#include <QProgressBar>
#include <QRegularExpression>

namespace {

// The participant columns of the stand-in's export after its five photo columns.
QStringList Person(const QString& AFirst, const QString& ALast, const QString& ACode)
{
    return {AFirst,       ALast,         "f",    "2015-01-02", "Old School",
            "I-" + ACode, "Team_team",   "Mr T", "2025-07-31", "Main St",
            "12345",      "Springfield", "IL",   ACode,        "41" + QString::number(ACode.size())};
}

// A service job with the albums A and B: per participant an index photo, one participant with a
// second photo that is no index photo ("0"), one with two index photos, a group photo, and an
// earlier export's card ("_MM") that the client leaves out.
struct TSchool
{
    qint64 JobId = 0;
    QMap<QString, QString> PhotoIds; // by file name

    explicit TSchool(GpStandIn& AServer)
    {
        GpStandInJob job;
        job.Name = QStringLiteral("School 2024");
        job.InternalName = QStringLiteral("school-2024");
        JobId = AServer.AddJob(job);
        const qint64 a = AServer.AddGallery(JobId, QStringLiteral("A"));
        const qint64 b = AServer.AddGallery(JobId, QStringLiteral("B"));
        const auto person = [&](const QStringList& AValues) {
            GpStandInParticipant participant;
            participant.JobId = JobId;
            participant.Values = AValues;
            return AServer.AddParticipant(participant);
        };
        const int zeller = person(Person("Zoe", "Zeller", "ZZ-1"));
        const int adams = person(Person("Ann", "Adams", "AA-2"));
        const int meyer = person(Person("Max", "Meyer", "MM-3"));
        const int becker = person(Person("Bea", "Becker", "BB-4"));
        const auto photo = [&](const QString& AName, qint64 AGallery, int AParticipant, bool AIndex,
                               const QString& AType = QStringLiteral("individual")) {
            GpStandInPhoto p;
            p.JobId = JobId;
            p.GalleryId = AGallery;
            p.FileName = AName;
            p.Type = AType;
            p.IndexPhoto = AIndex;
            p.Participant = AParticipant;
            p.Bytes = GpStandIn::MakePortraitJpeg(int(PhotoIds.size()));
            PhotoIds[AName] = AServer.AddPhoto(p);
        };
        photo("zeller_index.jpg", a, zeller, true);
        photo("zeller_other.jpg", a, zeller, false);
        photo("b1.jpg", a, adams, true);
        photo("a1.jpg", a, adams, true);
        photo("team_A.jpg", a, -1, false, QStringLiteral("group"));
        photo("Card_AA-2_MM.jpg", a, adams, false);
        photo("meyer.jpg", b, meyer, true);
        photo("becker.jpg", a, becker, true);
    }
};

QStringList Lines(const QByteArray& ABytes)
{
    QStringList lines = QString::fromUtf8(ABytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

class ImportScreenTest : public ScreenTest
{
};

TEST_F(ImportScreenTest, LoginJobChoiceAndOneImportInTheMainWindow)
{
    const TSchool school(Server);
    StartWithJob(QStringLiteral("School"));
    Click(QStringLiteral("ButtonImportApi"));
    ASSERT_NE(ImportScreen(), nullptr);
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Import photos and data from GotPhoto School"));
    EXPECT_TRUE(Visible(QStringLiteral("LayoutGpConnect")));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("LabelStart"))->text(), QDir::toNativeSeparators(ImportFolder()));
    EXPECT_FALSE(Enabled(QStringLiteral("ButtonStart")));
    Screenshot(QStringLiteral("entered"));

    Script.Expect(QStringLiteral("Login|Enter User Name")).Text(QStringLiteral("demo")).Click(mrOk);
    Script.Expect(QStringLiteral("Login|Enter Password")).Text(QStringLiteral("demo")).Click(mrOk);
    Click(QStringLiteral("ButtonLoginNew"));
    EXPECT_FALSE(Enabled(QStringLiteral("ButtonStart"))) << "no service job chosen yet";
    Script.Expect(QStringLiteral("GotPhoto|Select Job")).Select(0).Click(mrOk);
    Click(QStringLiteral("ButtonJobSelect"));
    ASSERT_TRUE(Enabled(QStringLiteral("ButtonStart")));
    Screenshot(QStringLiteral("ready"));

    // While the service prepares the CSV the window works on: the stop strip instead of the start
    // strip, the panel and the side menu off, a close refused.
    Server.SetDelay(GpEndpoint::ExportCsv, 300);
    bool checked = false;
    WhenRunning([this] { return ImportScreen()->Processing(); },
                [this, &checked] {
                    checked = true;
                    EXPECT_TRUE(Visible(QStringLiteral("LayoutStop")));
                    EXPECT_FALSE(Visible(QStringLiteral("LayoutStart")));
                    EXPECT_FALSE(Enabled(QStringLiteral("LayoutConnect")));
                    EXPECT_EQ(Menu(), QStringLiteral("--------"));
                    EXPECT_FALSE(Main().AllowClose());
                    EXPECT_EQ(Find<QLabel>(QStringLiteral("LabelProgress"))->text(), ImportTexts::Preparing);
                    Screenshot(QStringLiteral("running"));
                    Host().close();
                    EXPECT_TRUE(Host().isVisible());
                });
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script
        .Expect(QStringLiteral(
            "Information|Closing of application is possible after current process has finished."))
        .Click(mrOk);
    Script.Expect(ImportTexts::AlbumQuestion)
        .Do([](TnDlgEx& ADlg) {
            // Nothing stored yet: every album starts checked; the list opens on its first row.
            EXPECT_EQ(ADlg.ResultStringList().Count(), 2);
            EXPECT_EQ(ADlg.ResultItemIndex, 0);
        })
        .Check({QStringLiteral("A")})
        .Click(QStringLiteral("Start import"));
    Script.Expect(ImportTexts::DoublesQuestion).Select(1).Click(mrOk);
    Script.Expect(ImportTexts::Finished(3)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    EXPECT_TRUE(checked) << "the run never let the event loop work";
    ExpectIdle();
    // The download's progress and the client's messages were shown.
    EXPECT_EQ(Find<QProgressBar>(QStringLiteral("ProgressBar"))->value(), 100);
    EXPECT_NE(Find<QLabel>(QStringLiteral("LabelProgress"))->text(), ImportTexts::Preparing);
    Screenshot(QStringLiteral("finished"));

    // The copy as received: every row the client kept, in the service's order, under the
    // client's column names (the service's quoting is not kept).
    TCsvList served;
    served.LoadFromString(QString::fromUtf8(Server.CsvText(school.JobId)));
    TCsvList original;
    ASSERT_TRUE(original.LoadFromFile(ImportPath(QStringLiteral("Metadata.gporiginal.csv")), false));
    const QStringList originalLines = Lines(readAll(ImportPath(QStringLiteral("Metadata.gporiginal.csv"))));
    EXPECT_EQ(originalLines.first(), Lines(readAll(Job().FilenameCsv())).first());
    EXPECT_TRUE(originalLines.first().startsWith(
        QStringLiteral("photo,photo_id,type,indexphoto,album,firstname,lastname")))
        << originalLines.first().toStdString();
    EXPECT_NE(readAll(ImportPath(QStringLiteral("Metadata.gporiginal.csv"))), Server.CsvText(school.JobId));
    const auto rowTexts = [](const TCsvList& ACsv) {
        QStringList texts;
        for (int row = 0; row < ACsv.Count(); ++row) {
            QStringList fields;
            for (int field = 0; field < ACsv.HeaderSL()->Count(); ++field)
                fields << ACsv.GetValueStrByFieldIndex(row, field);
            texts << fields.join(QLatin1Char('|'));
        }
        return texts;
    };
    QStringList servedRows = rowTexts(served);
    servedRows.removeIf([](const QString& ARow) { return ARow.contains(QStringLiteral("_MM.jpg")); });
    EXPECT_EQ(servedRows.size(), served.Count() - 1);
    EXPECT_EQ(rowTexts(original).join('\n').toStdString(), servedRows.join('\n').toStdString());

    // The job's table: album A, one index photo per participant, sorted by album, type and name.
    EXPECT_EQ(Job().CsvList().Count(), 3);
    QStringList rows;
    for (int row = 0; row < Job().CsvList().Count(); ++row)
        rows << Job().CsvList().GetValueStr(row, "album") + "|" + Job().CsvList().GetValueStr(row, "type") +
                    "|" + Job().CsvList().GetValueStr(row, "access code") + "|" +
                    Job().CsvList().GetValueStr(row, "photo");
    EXPECT_EQ(rows, (QStringList{"A|individual|AA-2|b1.jpg", "A|individual|BB-4|becker.jpg",
                                 "A|individual|ZZ-1|zeller_index.jpg"}));

    // The dated copy equals it; the photos carry the service's bytes under the job's names.
    QStringList dated;
    for (const QString& file : ImportFiles())
        if (QRegularExpression(QStringLiteral("^Metadata\\.csv_\\d{8}@\\d{6}$")).match(file).hasMatch())
            dated << file;
    ASSERT_EQ(dated.size(), 1) << ImportFiles().join(' ').toStdString();
    EXPECT_EQ(readAll(ImportPath(dated.first())), readAll(Job().FilenameCsv()));
    QStringList photos;
    for (int row = 0; row < Job().CsvList().Count(); ++row) {
        const QString id = Job().CsvList().GetValueStr(row, "photo_id");
        const QString file = Job().MakeImportFilename(Job().CsvList().GetValueStr(row, "photo"), id);
        GpStandInPhoto served;
        ASSERT_TRUE(Server.Photo(id, &served));
        EXPECT_EQ(readAll(file), served.Bytes) << file.toStdString();
        photos << QFileInfo(file).fileName();
    }
    QStringList jpegs = ImportFiles().filter(QStringLiteral(".jpg"));
    photos.sort();
    EXPECT_EQ(jpegs, photos);

    // Leaving the screen writes the album choice into the job file; the next import starts with it.
    Click(QStringLiteral("ButtonJob"));
    EXPECT_TRUE(readAll(JobFile(QStringLiteral("School"))).contains("\r\nImportSelectedAlbums=A\r\n"));
}

TEST_F(ImportScreenTest, TheNextImportPreselectsTheStoredAlbums)
{
    const TSchool school(Server);
    StartWithJob(QStringLiteral("School"),
                 ServiceJobBytes(school.JobId, QStringLiteral("School 2024"), QStringLiteral("school-2024")) +
                     "ImportSelectedAlbums=b\r\n");
    EnterImportLoggedIn();
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion)
        .Do([](TnDlgEx& ADlg) {
            // Stored in another letter case, still checked.
            EXPECT_EQ(ADlg.ResultStringList().CommaText(), QStringLiteral("B"));
        })
        .Click(mrOk);
    Script.Expect(ImportTexts::Finished(1)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    ASSERT_EQ(Job().CsvList().Count(), 1);
    EXPECT_EQ(Job().CsvList().GetValueStr(0, "access code"), QStringLiteral("MM-3"));
}

TEST_F(ImportScreenTest, ServiceNamesNeverLeaveTheJobFolder)
{
    GpStandInJob job;
    job.Name = QStringLiteral("Hostile");
    job.InternalName = QStringLiteral("hostile");
    const qint64 jobId = Server.AddJob(job);
    const qint64 album = Server.AddGallery(jobId, QStringLiteral("../up"));
    const QStringList names{"../../evil.jpg", "..\\..\\evil.jpg", "/abs/x.jpg", "C:\\x.jpg", "."};
    for (int i = 0; i < names.size(); ++i) {
        GpStandInParticipant participant;
        participant.JobId = jobId;
        participant.Values = Person("F", "L" + QString::number(i),
                                    i == 0 ? QStringLiteral("../x") : QStringLiteral("../x%1").arg(i));
        GpStandInPhoto photo;
        photo.JobId = jobId;
        photo.GalleryId = album;
        photo.FileName = names[i];
        photo.IndexPhoto = true;
        photo.Participant = Server.AddParticipant(participant);
        photo.Bytes = GpStandIn::MakePortraitJpeg(i);
        Server.AddPhoto(photo);
    }
    StartWithJob(QStringLiteral("Hostile"), ServiceJobBytes(jobId, job.Name, job.InternalName));
    EnterImportLoggedIn();
    const QStringList outside = Snapshot(Documents(), JobFolder());
    const QStringList here = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);

    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion).Check({QStringLiteral("../up")}).Click(mrOk);
    // "." names no file at all: that photo fails, the others land in the Import folder.
    Script
        .Expect(ImportTexts::Incomplete(4, 5,
                                        QStringLiteral("The service's record of 1 photo could not be read.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();

    EXPECT_EQ(Snapshot(Documents(), JobFolder()), outside);
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), here);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs")));
    EXPECT_TRUE(QDir(ImportFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(JobFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"Import", "Job.VemitraJob"}));
    EXPECT_EQ(ImportFiles().filter(QStringLiteral(".jpg")).size(), 4)
        << ImportFiles().join(' ').toStdString();
    // Album and access codes are data only.
    EXPECT_EQ(Job().CsvList().Count(), 5);
    EXPECT_EQ(Job().CsvList().GetValueStr(0, "album"), QStringLiteral("../up"));
}
