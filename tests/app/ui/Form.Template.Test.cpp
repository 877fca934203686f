// The template screen in the real main window: adding layouts with their copies and settings,
// the grid's cases, the settings written at once, discarding, and editing in the designer dialog.
#include "TemplateFixture.h"

#include "Fmx.nHtmlLabel.h"
#include "Sys.AtomicFile.h"

// Two layouts are added from the layouts folder, their rows and settings are checked, and leaving
// the screen writes both entries into the job file.
TEST_F(TemplateScreenTest, AddTwoLayoutsAndLeaveTheScreen)
{
    const QByteArray front = MakeLayout(InLayouts(QStringLiteral("Front.Tessora")), QStringLiteral(".png"));
    const QByteArray back = MakeLayout(InLayouts(QStringLiteral("Back.Tessora")), QString());
    EnterTemplates();
    EXPECT_EQ(CaptionPlain(), QStringLiteral("Add templates to job Cards"));
    EXPECT_TRUE(Rows().isEmpty());
    // The settings panel stays hidden while no row is selected.
    EXPECT_FALSE(Visible(QStringLiteral("LayoutBatchOutputSettings")));
    EXPECT_TRUE(Find<TnHtmlLabel>(QStringLiteral("TextExportInfos"))
                    ->PlainText()
                    .startsWith(QStringLiteral("Album name")));

    Add(InLayouts(QStringLiteral("Front.Tessora")));
    // A single file dialog was shown, with the screen's filter and default extension and no preset
    // name.
    ASSERT_EQ(Script.FileChoices().size(), 1u);
    EXPECT_EQ(Script.FileChoices()[0].Filter, TemplateTexts::AddFilter);
    EXPECT_EQ(Script.FileChoices()[0].DefaultExt, TemplateTexts::AddDefaultExt);
    EXPECT_TRUE(Script.FileChoices()[0].FileName.isEmpty());
    EXPECT_EQ(readAll(InJob(QStringLiteral("Front.Tessora"))), front);
    // Rows read "name|path", the path being the job folder in native form ending with a separator.
    const QString path = QDir::toNativeSeparators(JobFolder()) + QDir::separator();
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("Front|") + path});
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_TRUE(Visible(QStringLiteral("LayoutBatchOutputSettings")));
    // The album defaults to the file's base name; format 1 is the layout's ".png", and both loop
    // boxes start checked.
    EXPECT_EQ(Shown(), (TTemplateControls{QStringLiteral("Front"), 1, 0, 0, true, true}));
    EXPECT_EQ(Entry(0),
              QStringLiteral("IsChecked=True,Filename=Front.Tessora,OutputAlbumName=Front,OutputFormat=.png,"
                             "OutputImageType=individual,OutputIsComposite=True,LoopGroupPhoto=True,"
                             "LoopIndivPhoto=True"));
    // The preview shows the layout with its placeholders as typed.
    EXPECT_EQ(ItemCount(TemplateScreen()->PreviewDocTree()),
              ItemCount(InJob(QStringLiteral("Front.Tessora"))));
    // The preview keeps the placeholders as typed rather than filling them in.
    EXPECT_FALSE(TemplateScreen()->PreviewDocEdit().ReplacePlaceHolders());
    Screenshot(QStringLiteral("front"));

    Add(InLayouts(QStringLiteral("Back.Tessora")));
    EXPECT_EQ(readAll(InJob(QStringLiteral("Back.Tessora"))), back);
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("Front|") + path, QStringLiteral("Back|") + path}));
    // The row just added becomes the selected one.
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Shown(), (TTemplateControls{QStringLiteral("Back"), 0, 0, 0, true, true}));
    // Back was made without a format and gets ".jpg", shown as index 0.
    EXPECT_TRUE(Entry(1).contains(QStringLiteral(",OutputFormat=.jpg,")));

    // Leaving writes the entries into the job file.
    const QStringList entries{Entry(0), Entry(1)};
    Click(QStringLiteral("ButtonJob"));
    const QByteArray jobFile = readAll(JobFile(QStringLiteral("Cards")));
    // The job file uses CRLF line ends, so splitting on "\r\n" yields whole key=value lines.
    const QStringList lines = QString::fromUtf8(jobFile).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("TmpCount=2"))) << jobFile.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Tmp0=") + entries[0])) << jobFile.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Tmp1=") + entries[1])) << jobFile.toStdString();
}

// Walks through taking job-folder files as they are, refusing a case-only double, writing settings
// at once, and removing rows.
TEST_F(TemplateScreenTest, TheListsCases)
{
    // The layouts folder holds ID.Tessora while the job folder gets id.Tessora, differing only in
    // letter case.
    MakeLayout(InLayouts(QStringLiteral("ID.Tessora")), QString());
    EnterTemplates();
    MakeLayout(InJob(QStringLiteral("id.Tessora")), QString());
    MakeLayout(InJob(QStringLiteral("Second.Tessora")), QStringLiteral(".png"));

    // A file of the job folder is taken as it is: no question, no copy.
    Add(InJob(QStringLiteral("id.Tessora")), std::nullopt);
    Add(InJob(QStringLiteral("Second.Tessora")), std::nullopt);
    EXPECT_EQ(Job().TmpList().Count(), 2);

    // Another folder's file of the same name in another letter case is a double.
    Script.ExpectFileOpen(TemplateTexts::AddTitle, InLayouts(QStringLiteral("ID.Tessora")));
    Script.Expect(TemplateTexts::DoubleTemplate).Click(mrOk);
    Click(QStringLiteral("ButtonAdd"));
    EXPECT_EQ(Job().TmpList().Count(), 2);
    // QDir::Name sorts case-sensitively, so "Second" (S) comes before "id" (i); no ID.Tessora was
    // copied in.
    EXPECT_EQ(QDir(JobFolder()).entryList({QStringLiteral("*.Tessora")}, QDir::Files, QDir::Name),
              (QStringList{"Second.Tessora", "id.Tessora"}));

    // A cleared album name is stored as the default; the edit stays empty until the row is shown
    // again.
    ClickRow(0);
    auto* album = Find<QLineEdit>(QStringLiteral("EditOutputAlbum"));
    album->selectAll();
    // The text is cleared by a key press rather than setText, so it goes through the same edit
    // signals an operator's typing does.
    QTest::keyClick(album, Qt::Key_Backspace);
    EXPECT_TRUE(album->text().isEmpty());
    EXPECT_EQ(Job().TmpList()[0]->OutputAlbumName, TTemplateRules::DefaultAlbumName);
    // "Non Rodozorizo" and the other settings go into the entry at once.
    Find<QComboBox>(QStringLiteral("ComboBoxOutputIsComposite"))->setCurrentIndex(1);
    Find<QComboBox>(QStringLiteral("ComboBoxOutputImageType"))->setCurrentIndex(1);
    Find<QCheckBox>(QStringLiteral("CheckBoxLoopGroupPhoto"))->click();
    EXPECT_FALSE(Job().TmpList()[0]->OutputIsComposite);
    EXPECT_EQ(Job().TmpList()[0]->OutputImageType, QStringLiteral("group"));
    EXPECT_FALSE(Job().TmpList()[0]->LoopGroupPhoto);
    // Row 1 must keep its own values, showing that the writes went only to the selected entry.
    EXPECT_EQ(Job().TmpList()[1]->OutputImageType, QStringLiteral("individual")) << "another entry changed";
    ClickRow(1);
    EXPECT_EQ(Shown().Format, 1);
    ClickRow(0);
    // Shown again, row 0 now displays the stored default album name and the changed combos and
    // check box.
    EXPECT_EQ(Shown(), (TTemplateControls{TTemplateRules::DefaultAlbumName, 0, 1, 1, false, true}));

    // Removed, the file stays; added again from the job folder it needs no copy.
    Script.Expect(TemplateTexts::RemoveQuestion).Click(mrOk);
    Click(QStringLiteral("ButtonRemove"));
    EXPECT_EQ(Job().TmpList().Count(), 1);
    // After removal no row is selected, and the settings panel hides with it.
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_FALSE(Visible(QStringLiteral("LayoutBatchOutputSettings")));
    EXPECT_TRUE(QFileInfo::exists(InJob(QStringLiteral("id.Tessora"))));
    Add(InJob(QStringLiteral("id.Tessora")), std::nullopt);
    EXPECT_EQ(Job().TmpList().Count(), 2);
    // Remove without a row asks and does nothing.
    Grid()->clearSelection();
    // Even without a selected row the question is still asked, but OK removes nothing.
    Script.Expect(TemplateTexts::RemoveQuestion).Click(mrOk);
    Click(QStringLiteral("ButtonRemove"));
    EXPECT_EQ(Job().TmpList().Count(), 2);
}

// Discard, once confirmed, restores the job exactly as it was on entering, while "Don't discard"
// keeps the additions.
TEST_F(TemplateScreenTest, DiscardGoesBackToTheJobAsEntered)
{
    MakeLayout(InLayouts(QStringLiteral("Front.Tessora")), QString());
    EnterTemplates();
    // The job as text serves as the exact state that discarding must return to.
    const QString entered = Job().SaveToString();
    Add(InLayouts(QStringLiteral("Front.Tessora")));
    ASSERT_NE(Job().SaveToString(), entered);

    Script.Expect(QStringLiteral("Confirmation|Do you really want to discard changes?"))
        .Click(QStringLiteral("Don't discard"));
    Click(QStringLiteral("ButtonCancel"));
    // Declining keeps the added entry and its selection.
    EXPECT_EQ(Job().TmpList().Count(), 1);
    EXPECT_EQ(SelectedRow(), 0);

    Script.Expect(QStringLiteral("Confirmation|Do you really want to discard changes?"))
        .Click(QStringLiteral("Discard"));
    Click(QStringLiteral("ButtonCancel"));
    EXPECT_EQ(Job().SaveToString(), entered);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_FALSE(Visible(QStringLiteral("LayoutBatchOutputSettings")));
    EXPECT_EQ(ItemCount(TemplateScreen()->PreviewDocTree()), 1) << "the preview still shows the template";
}

// The designer dialog saves, keeps or drops changes as chosen, and reports a failed save without
// closing.
TEST_F(TemplateScreenTest, EditInTheDesignerDialog)
{
    EnterTemplates();
    const QString file = InJob(QStringLiteral("Front.Tessora"));
    const QByteArray original = MakeLayout(file, QStringLiteral(".png"));
    // The file is already in the job folder, so adding it asks nothing and copies nothing.
    Add(file, std::nullopt);
    const int items = ItemCount(file);
    const QDateTime written = QFileInfo(file).lastModified();

    // "Save changes and close" without a change writes nothing.
    Script.Expect(TemplateTexts::EditDialog)
        .Do([this](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.Buttons().size(), 2);
            EXPECT_TRUE(ADlg.IsResizable());
            EXPECT_EQ(ADlg.SizeToMainFormPercentW(), 100);
            Screenshot(QStringLiteral("designer"), ADlg.LayoutMain());
        })
        .Click(TemplateTexts::EditSave);
    Click(QStringLiteral("ButtonEdit"));
    EXPECT_EQ(readAll(file), original);
    // An unchanged time shows that nothing was written, not even the same bytes.
    EXPECT_EQ(QFileInfo(file).lastModified(), written);

    // With a change, Escape and the window's frame keep the dialog and the change; only
    // "Discard changes and close" drops it.
    Script.Expect(TemplateTexts::EditDialog)
        .Do([](TnDlgEx& ADlg) { DesignerClick(ADlg, QStringLiteral("ButtonLayerAddRectangle")); })
        .Escape()
        .CloseWindow()
        .Do([](TnDlgEx& ADlg) { EXPECT_EQ(ADlg.ModalResult(), mrNone) << "the dialog closed"; })
        .Click(TemplateTexts::EditDiscard);
    Click(QStringLiteral("ButtonEdit"));
    EXPECT_EQ(readAll(file), original);

    // A save that fails is reported and the dialog stays open with the change.
    std::unique_ptr<TFileSizeLimit> limit;
    Script.Expect(TemplateTexts::EditDialog)
        .Do([&limit](TnDlgEx& ADlg) {
            DesignerClick(ADlg, QStringLiteral("ButtonLayerAddRectangle"));
            // The limit starts only after the rectangle is added, so only the save runs into it.
            limit = std::make_unique<TFileSizeLimit>(64);
        })
        .Click(TemplateTexts::EditSave)
        .Do([&limit](TnDlgEx&) { limit.reset(); })
        .Click(TemplateTexts::EditDiscard);
    Script
        .ExpectMatch(
            QRegularExpression(QStringLiteral("Problem\\|Writing \".*Front\\.Tessora\" failed\\. <BR><BR>"
                                              ".*The changes were not saved\\.")))
        .Click(mrOk);
    Click(QStringLiteral("ButtonEdit"));
    EXPECT_EQ(readAll(file), original);
    // Beside the dialog, the document sends its own plain message about the failed write.
    EXPECT_FALSE(PlainMessages.Messages.isEmpty()) << "the document's own message";

    // A saved change reaches the file, the preview and the format setting.
    Find<QComboBox>(QStringLiteral("ComboBoxOutputFormat"))->setCurrentIndex(0);
    ASSERT_EQ(Job().TmpList()[0]->OutputFormat, QStringLiteral(".jpg"));
    Script.Expect(TemplateTexts::EditDialog)
        .Do([](TnDlgEx& ADlg) { DesignerClick(ADlg, QStringLiteral("ButtonLayerAddRectangle")); })
        .Click(TemplateTexts::EditSave);
    Click(QStringLiteral("ButtonEdit"));
    // The one added rectangle shows up both in the file and in the preview.
    EXPECT_EQ(ItemCount(file), items + 1);
    EXPECT_EQ(ItemCount(TemplateScreen()->PreviewDocTree()), items + 1);
    EXPECT_EQ(Shown().Format, 1);
    // Saving took the format from the edited layout again, overriding the ".jpg" set just before.
    EXPECT_EQ(Job().TmpList()[0]->OutputFormat, QStringLiteral(".png"));

    // Edit without a row does nothing.
    Grid()->clearSelection();
    Click(QStringLiteral("ButtonEdit"));
    // Without a row no dialog is opened, so nothing stays pending.
    EXPECT_EQ(Script.Pending(), 0);
}

// SaveFailed names the file only in its head; a reason that repeats the file name is cut to the
// part after it.
TEST(TemplateTexts, ASaveFailureNamesTheFileOnce)
{
    const QString file = QStringLiteral("/jobs/A/Front.Tessora");
    // A reason about another file must be kept whole, since that path is part of the cause.
    const QString other =
        WriteFailedText(QStringLiteral("/jobs/B/Back.Tessora"), QStringLiteral("File too large"));
    const struct
    {
        QString Reason;
        QString Shown;
    } cases[] = {
        {WriteFailedText(file, QStringLiteral("File too large")), QStringLiteral("File too large")},
        {QStringLiteral("Cannot create file \"%1\". Permission denied").arg(file),
         QStringLiteral("Permission denied")},
        {QStringLiteral("No space left on device"), QStringLiteral("No space left on device")},
        // Another file is part of the reason.
        {other, other},
    };
    for (const auto& c : cases) {
        const QString text = TemplateTexts::SaveFailed(file, c.Reason);
        EXPECT_EQ(text, QStringLiteral(
                            "Problem|Writing \"%1\" failed. <BR><BR>%2<BR><BR>The changes were not saved.")
                            .arg(file, c.Shown));
        // The file appears once, in the head, whichever reason was given.
        EXPECT_EQ(text.count(file), 1) << text.toStdString();
    }
    // An empty reason drops the middle block together with its breaks.
    EXPECT_EQ(TemplateTexts::SaveFailed(file, QString()),
              QStringLiteral("Problem|Writing \"%1\" failed. <BR><BR>The changes were not saved.").arg(file));
}
