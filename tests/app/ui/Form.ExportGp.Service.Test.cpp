// "GotPhoto Export" in the real main window against the photo-service stand-in: a run from the
// start question to the upload into the albums, a second run that the service already has, the
// special mode, a missing login, a service that fails or is stopped, the options, and an exception
// in the middle of a run. Judged by what the stand-in received and recorded, and the window.
#include "ServiceExportFixture.h"

TEST_F(ServiceExportTest, AFlowFromTheStartQuestionToTheAlbums)
{
    // Two templates (a card and a group picture) over Red (R1 twice: one file), Blue (B2's photo
    // missing, skipped), an album without participants and one without name.
    AddSampleCard(QStringLiteral("Card.Tessora"));
    Made->AddTemplate(QStringLiteral("Group.Tessora"), QStringLiteral(".png"), true, QStringLiteral("group"),
                      240, 160);
    Made->SetRows(Rows("Red", "R", 3, 0) + QStringList{"Red,individual,R1,Ann,Lee,4100001,r1.jpg,1"} +
                      Rows("Blue", "B", 2, 100) +
                      QStringList{"Empty,other,,,,,,", ",individual,N1,No,Album,4109,n1.jpg,9"},
                  {"b2.jpg"});
    EnterLoggedIn(ServiceJobData({QStringLiteral("SkipIfImageMissing=True")}));
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Export images to GotPhoto Cards"));
    EXPECT_TRUE(Visible(QStringLiteral("LayoutGpConnect")));
    EXPECT_TRUE(Enabled(QStringLiteral("ButtonStart")));
    EXPECT_EQ(Label(QStringLiteral("LabelAlbumNames")),
              QStringLiteral("A folder/album for each team is created"));
    Screenshot(QStringLiteral("ready"));

    bool uploading = false;
    WhenRunning([this] { return ExportScreen()->Processing() == 2; },
                [&] {
                    uploading = true;
                    EXPECT_TRUE(Visible(QStringLiteral("LayoutStopUpload")));
                    EXPECT_FALSE(Visible(QStringLiteral("LayoutConnect")));
                    EXPECT_TRUE(Enabled(QStringLiteral("ButtonStopUpload")));
                    Screenshot(QStringLiteral("uploading"));
                });
    // Per template: Red 3 (R1's second output makes R1's file again), Blue 2, Empty 1, the
    // nameless album 1. B2's photo is missing under both templates.
    ExpectStart(true, 14);
    Script
        .Expect(QStringLiteral(
            "Success|Upload completed.<BR><BR>2 outputs were made without their photo: Lee, Ann"))
        .Click(mrOk);
    ClickStart();
    EXPECT_TRUE(uploading);
    ExpectIdle();
    Screenshot(QStringLiteral("done"));

    // One upload per output file of more than 0 bytes whose album has a name, into its album as
    // its template's photo type.
    const QStringList walk = WalkFiles();
    QStringList expected;
    // Each template's outputs: Red R1, R2, R3, R1 again, Blue B1, B2, the nameless album's N1.
    const QStringList albums{"Red", "Red", "Red", "Red", "Blue", "Blue", ""};
    ASSERT_EQ(walk.size(), 14);
    for (int i = 0; i < walk.size(); ++i) {
        const QString album = albums[i % 7];
        const QString file = ExportFolder() + QLatin1Char('/') + walk[i];
        const QString type =
            walk[i].endsWith(QLatin1String(".png")) ? QStringLiteral("group") : QStringLiteral("individual");
        const QString line = album + QLatin1Char('|') + type + QLatin1Char('|') + walk[i];
        if (!album.isEmpty() && QFileInfo(file).size() > 0 && !expected.contains(line)) expected << line;
    }
    expected.sort();
    ASSERT_EQ(expected.size(), 8);
    EXPECT_EQ(Uploads(), expected);
    // The missing album was made once; the CSV was not asked for (overwriting).
    EXPECT_EQ(Server.RequestCount(GpEndpoint::CreateGallery), 1);
    QStringList names;
    for (const GpStandInGallery& gallery : Server.Galleries(ServiceJob))
        names << gallery.Name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Blue", "Red"}));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading of 8 images finished."));
    // R1's second output is passed over: its file is made once.
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing of 14 images finished."));
    EXPECT_TRUE(ExportScreen()->LastResult().PdfFileName.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PdfFile()));

    // Again without overwriting: everything the service has is kept locally and skipped there,
    // though every file still becomes an upload item; the screen and the upload each fetch the CSV.
    UncheckOverwrite();
    Server.ClearRequests();
    const QMap<QString, QByteArray> before = ExportBytes();
    ExpectStart(true, 14);
    Script
        .Expect(QStringLiteral(
            "Success|Upload completed.<BR><BR>2 outputs were made without their photo: Lee, Ann"))
        .Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Uploads(), expected);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 2);
    EXPECT_EQ(ExportBytes(), before);
    EXPECT_EQ(int(gGPApi->UploadList().size()), 8);
    EXPECT_EQ(GpTest::CountContaining(gGPApi->UploadResults(), QStringLiteral(", Skipped")), 8);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading of 0 images finished."));
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing of 14 images finished. 10 existing images skipped"));
}

TEST_F(ServiceExportTest, TheSpecialModeFetchesNoCsvAndAsksBeforeTheUpload)
{
    FirstParam = VedoruzoravuParameter;
    Script.Expect(QStringLiteral("Command line parameter|Program startet with parameter vedoruzoravu."))
        .Click(mrOk);
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    EXPECT_FALSE(Check(QStringLiteral("CheckBoxOverwriteExisting"))->isChecked());
    ExpectStart(true, 2);
    Script.Expect(QStringLiteral("Confirmation|Start exporting images now?")).Click(mrYes);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Uploads().size(), 2);
    // Only the upload's own fetch, which skips what the service has.
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 1);

    // Declining the question uploads nothing.
    Server.ClearRequests();
    ExpectStart(true, 2);
    Script.Expect(QStringLiteral("Confirmation|Start exporting images now?")).Click(mrNo);
    Script.Expect(QStringLiteral("Stopped|The upload did not start.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Server.RequestCount(GpEndpoint::ExportCsv), 0);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")), QStringLiteral("Uploading did not start."));
}

TEST_F(ServiceExportTest, WithoutLoginTheStartWaitsForTheConnectionPanel)
{
    MakeSimpleJob(1);
    OpenJob(ServiceJobData());
    EnterExport(true);
    EXPECT_FALSE(Enabled(QStringLiteral("ButtonStart")));
    EXPECT_EQ(Label(QStringLiteral("LabelStart")), QStringLiteral("Please login to GotPhoto"));
    Screenshot(QStringLiteral("logged_out"));

    // The panel's refresh after its login refreshes the screen.
    Script.Expect(QStringLiteral("Login|Enter User Name")).Text(QStringLiteral("demo")).Click(mrOk);
    Script.Expect(QStringLiteral("Login|Enter Password")).Text(QStringLiteral("demo")).Click(mrOk);
    Click(QStringLiteral("ButtonLoginNew"));
    EXPECT_FALSE(gGPApi->Token().isEmpty());
    EXPECT_TRUE(Enabled(QStringLiteral("ButtonStart")));
    EXPECT_EQ(Label(QStringLiteral("LabelStart")), QString());
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(ServiceExportTest, AlbumsThatCannotBeListedStopTheRunBeforeItsFirstOutput)
{
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData());
    Server.FailRequests(GpEndpoint::Galleries, 500);
    ExpectStart(true, 2);
    // The message says why.
    Script
        .Expect(TExportRules::GalleriesProblemMessage(
            QStringLiteral("The photo service answered 500 Internal Server Error.")))
        .Click(mrOk);
    Script.Expect(QStringLiteral("Incomplete|Preparing was not completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Made->ExportFiles(), QStringList());
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing incomplete, stopped at image 0."));
}

TEST_F(ServiceExportTest, StopPrepareEndsTheRunWithoutUpload)
{
    MakeSimpleJob(50);
    EnterLoggedIn(ServiceJobData());
    WhenRunning([this] { return BarValue(QStringLiteral("ProgressBarPrepare")) >= 1; },
                [this] { Find<QPushButton>(QStringLiteral("ButtonStopPrepare"))->click(); });
    ExpectStart(true, 50);
    Script.Expect(QStringLiteral("Incomplete|Preparing was not completed.")).Click(mrOk);
    ClickStart();
    ASSERT_TRUE(WatchFired());
    ExpectIdle();
    const int k = int(Made->ExportFiles().size());
    EXPECT_GT(k, 0);
    EXPECT_LT(k, 50);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressPrepare")),
              QStringLiteral("Preparing incomplete, stopped at image %1.").arg(k));
    EXPECT_EQ(Server.RequestCount(GpEndpoint::Upload), 0);
}

TEST_F(ServiceExportTest, StopUploadEndsTheUploadStopped)
{
    MakeSimpleJob(20);
    EnterLoggedIn(ServiceJobData());
    Server.SetDelay(GpEndpoint::Upload, 300);
    WhenRunning(
        [this] { return ExportScreen()->Processing() == 2 && Server.RequestCount(GpEndpoint::Upload) > 0; },
        [this] {
            auto* stop = Find<QPushButton>(QStringLiteral("ButtonStopUpload"));
            QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
        });
    ExpectStart(true, 20);
    // The count is what the client knows to be on the service: the files whose receipt came; then
    // those whose body the service had when the stop cut them off its answer.
    Script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Stopped\\|\\d+ of 20 outputs are on the service\\.(<BR><BR>"
                                              "\\d+ more may still arrive; run the upload again to "
                                              "check\\.)?")))
        .Click(mrOk);
    ClickStart();
    ASSERT_TRUE(WatchFired());
    ExpectIdle();
    const int uploaded = gGPApi->NumPhotosUpLoaded();
    const int mayArrive = gGPApi->UploadsMayArrive();
    EXPECT_LT(uploaded, 20);
    QString end = QStringLiteral("Stopped|%1 of 20 outputs are on the service.").arg(uploaded);
    if (mayArrive > 0)
        end +=
            QStringLiteral("<BR><BR>%1 more may still arrive; run the upload again to check.").arg(mayArrive);
    EXPECT_EQ(Script.Transcript().last(), QStringLiteral("Dialog %1 -> 1").arg(end));
    // Nothing is on the service that the end does not name.
    const int stored = int(Server.Uploads().size());
    EXPECT_GE(stored, uploaded);
    EXPECT_LE(stored, uploaded + mayArrive);
    EXPECT_EQ(Label(QStringLiteral("LabelProgressUpload")),
              QStringLiteral("Uploading incomplete: %1 of 20 images on the service.").arg(uploaded));
}

TEST_F(ServiceExportTest, AnExceptionInTheMiddleOfARunLeavesTheScreenIdle)
{
    MakeSimpleJob(2);
    EnterLoggedIn(ServiceJobData({QStringLiteral("OverwriteExisting=False")}));
    Server.FailRequests(GpEndpoint::ExportCsv, 500);
    ExpectStart(true, 2);
    // The CSV fetch has the client's progress handler attached and the start label blinking when
    // its failure is reported; the report itself raises.
    Script
        .Expect(TExportRules::CsvProblemMessage(
            QStringLiteral("The photo service answered 500 Internal Server Error.")))
        .Do([this](TnDlgEx&) {
            EXPECT_TRUE(gGPApi->OnProgress);
            EXPECT_EQ(ExportScreen()->Processing(), 1);
            throw EFileError(QStringLiteral("raised while the run works"));
        });
    Script.Expect(QStringLiteral("Error|raised while the run works")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    EXPECT_EQ(Made->ExportFiles(), QStringList());
}

TEST_F(ServiceExportTest, TheOptionsAndWhatLeavingTheScreenKeeps)
{
    MakeSimpleJob(1);
    // An album naming the program does not know reads as Flat and stays until one is chosen.
    QStringList data = ServiceJobData();
    data.replace(3, QStringLiteral("ExportAlbumNames=Bogus"));
    EnterLoggedIn(data);
    auto* combo = Find<QComboBox>(QStringLiteral("ComboBoxAlbumNames"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Flat"));
    EXPECT_EQ(Label(QStringLiteral("LabelAlbumNames")),
              QStringLiteral("All images are saved in subfolder/album named \"IDCard\""));
    EXPECT_EQ(Job().JobData().GetValue("ExportAlbumNames"), QStringLiteral("Bogus"));
    EXPECT_TRUE(Check(QStringLiteral("CheckBoxOverwriteExisting"))->isChecked());
    EXPECT_FALSE(Check(QStringLiteral("CheckBoxSkipImages"))->isChecked());

    // A choice is written at once, by its name.
    combo->setCurrentIndex(3);
    EXPECT_EQ(Job().JobData().GetValue("ExportAlbumNames"), QStringLiteral("Code"));
    EXPECT_EQ(Label(QStringLiteral("LabelAlbumNames")),
              QStringLiteral("A folder/album for each access code is created"));

    // Skipping is kept by the job when the screen is left, overwriting only for this visit.
    UncheckOverwrite();
    auto* skip = Check(QStringLiteral("CheckBoxSkipImages"));
    QTest::mouseClick(skip, Qt::LeftButton, Qt::NoModifier, QPoint(8, skip->height() / 2));
    ASSERT_TRUE(skip->isChecked());
    Screenshot(QStringLiteral("options"));

    // Leaving gives the panel back unhooked.
    TFormGpApi* panel = Main().FormGpApi();
    ExportScreen()->UnPrepare();
    EXPECT_FALSE(panel->OnUpdateGUI);
    EXPECT_EQ(panel->LayoutGpConnect()->parentWidget(), nullptr);
    Click(QStringLiteral("ButtonJob"));
    ASSERT_EQ(Main().CurrForm(), TNextForm::Job);
    const QString jobText = QString::fromLatin1(readAll(JobFile(QStringLiteral("Cards"))));
    EXPECT_TRUE(jobText.contains(QStringLiteral("SkipIfImageMissing=True\r\n")));
    EXPECT_TRUE(jobText.contains(QStringLiteral("ExportAlbumNames=Code\r\n")));
    EXPECT_FALSE(jobText.contains(QStringLiteral("OverwriteExisting")));

    EnterExport(true);
    EXPECT_TRUE(Check(QStringLiteral("CheckBoxOverwriteExisting"))->isChecked());
    EXPECT_TRUE(Check(QStringLiteral("CheckBoxSkipImages"))->isChecked());
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("ComboBoxAlbumNames"))->currentText(),
              QStringLiteral("Access Codes"));
}

TEST_F(ServiceExportTest, AJobWithoutAlbumNamingGetsFlat)
{
    MakeSimpleJob(1);
    QStringList data = ServiceJobData();
    data.removeAt(3);
    EnterLoggedIn(data);
    EXPECT_EQ(Job().JobData().GetValue("ExportAlbumNames"), QStringLiteral("Flat"));
    ExpectStart(true, 1);
    Script.Expect(QStringLiteral("Success|Upload completed.")).Click(mrOk);
    ClickStart();
    ExpectIdle();
    ASSERT_EQ(Uploads().size(), 1);
    EXPECT_TRUE(Uploads()[0].startsWith(QStringLiteral("IDCard|individual|")));
}
