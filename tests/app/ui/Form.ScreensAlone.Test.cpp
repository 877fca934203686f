// The import and template screens on their own: the main screen object without its host window
// and without the other screens, the screen's root in a small window of the test's.
#include "TemplateFixture.h"

#include "Rules.ImportRun.h"
#include "ToolClass.nFMXTools.h"

class ScreenAloneTest : public TemplateScreenTest
{
protected:
    void TearDown() override
    {
        // The screens delete their roots, wherever these are.
        FMain.reset();
        FWindow.reset();
        ScreenTest::TearDown();
    }

    // The main screen object with the job AJob loaded, switched to AScreen, whose root is then
    // moved into a window of its own.
    TFormScreen* Show(const QString& AJob, const QByteArray& AJobBytes, TNextForm AScreen)
    {
        MakeJob(AJob, AJobBytes);
        FJob = AJob;
        FMain = std::make_unique<TFormMain>();
        GpTest::ConnectTo(*gGPApi, Server);
        EXPECT_TRUE(FMain->LoadJob(AJob));
        FMain->NextForm(AScreen);
        TFormScreen* screen = FMain->Screen(AScreen);
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(960, 640);
        // Dressed as the host window's client, so that the program's style sheet paints it.
        FWindow->setObjectName(QStringLiteral("ClientAppVemitra"));
        FWindow->setAttribute(Qt::WA_StyledBackground);
        FWindow->setStyleSheet(TFormMain::StyleBookDark());
        nFMXTools::ChangeParent(screen->LayoutForm(), FWindow.get(), TAlignLayout::Client);
        FWindow->show();
        Settle(20);
        return screen;
    }
    void ClickIn(const QString& AName)
    {
        auto* widget = FWindow->findChild<QWidget*>(AName);
        ASSERT_NE(widget, nullptr) << AName.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        Settle(20);
    }

    std::unique_ptr<TFormMain> FMain;
    std::unique_ptr<QWidget> FWindow;
};

TEST_F(ScreenAloneTest, TemplateScreenAddsTheSampleLayout)
{
    ASSERT_TRUE(TSampleLayout::Write(TSampleLayout::DefaultFileName()));
    auto* screen =
        dynamic_cast<TFormTemplate*>(Show(QStringLiteral("Alone"), JobBytes({}), TNextForm::Template));
    ASSERT_NE(screen, nullptr);
    Script.ExpectFileOpen(TemplateTexts::AddTitle, TSampleLayout::DefaultFileName());
    Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
    ClickIn(QStringLiteral("ButtonAdd"));
    // The file choice starts where the demo puts its layouts.
    ASSERT_EQ(Script.FileChoices().size(), 1u);
    EXPECT_EQ(QDir(Script.FileChoices()[0].InitialDir).canonicalPath(),
              QFileInfo(TSampleLayout::DefaultFileName()).canonicalPath());
    EXPECT_EQ(FMain->MatJob().TmpList().Count(), 1);
    EXPECT_EQ(screen->SelectedRow(), 0);
    EXPECT_EQ(ItemCount(screen->PreviewDocTree()), ItemCount(TSampleLayout::DefaultFileName()));
    EXPECT_EQ(FMain->MatJob().TmpList()[0]->OutputAlbumName, QStringLiteral("Sample ID card"));
    Screenshot(QStringLiteral("template"), FWindow.get());
}

TEST_F(ScreenAloneTest, ImportScreenImportsTheDemoJob)
{
    const GpSampleJob sample = Server.AddSampleJob();
    auto* screen =
        dynamic_cast<TFormImportGp*>(Show(QStringLiteral("Demo"),
                                          ServiceJobBytes(sample.JobId, QStringLiteral("Sample School 2024"),
                                                          QStringLiteral("sample-school-2024")),
                                          TNextForm::ImportGp));
    ASSERT_NE(screen, nullptr);
    auto* start = FWindow->findChild<QPushButton*>(QStringLiteral("ButtonStart"));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled()) << "not logged in";
    gGPApi->SetToken(Server.IssueToken());
    FMain->FormGpApi()->UpdateGUI();
    EXPECT_TRUE(start->isEnabled());

    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion).Check({QStringLiteral("Class 5a")}).Click(mrOk);
    Script.Expect(ImportTexts::Finished(10)).Click(mrOk);
    ClickIn(QStringLiteral("ButtonStart"));
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_TRUE(FMain->AllowClose());
    EXPECT_FALSE(gGPApi->OnProgress);
    EXPECT_EQ(FMain->MatJob().CsvList().Count(), 10);
    EXPECT_EQ(FMain->MatJob().ImageCountFiles(), 10);
    Screenshot(QStringLiteral("import"), FWindow.get());
}
