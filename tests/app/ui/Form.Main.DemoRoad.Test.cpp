// The road a new user takes with "./run.sh --demo", in the real main window with every screen of
// the road: the stand-in's sample job opened from the job list, imported, the sample layout added
// as its template and looked at in the designer, an output previewed, everything exported to disk
// with the PDF. A screenshot of each stop goes to <build>/screenshots (scripts/screenshots.sh puts
// them into the README).
#include "../PdfTools.h"
#include "ScreenFixture.h"

#include "Form.DocEdit.h"
#include "Form.ExportGp.h"
#include "Form.Preview.h"
#include "Obj.DocTree.h"
#include "Obj.SampleLayout.h"
#include "Rules.Export.h"
#include "Rules.ImportRun.h"
#include "Rules.Template.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

class DemoRoadTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The shell's fixture puts stand-ins in the place of the preview and export screens.
        const TScreenFactory preview = TScreenFactories::Get(TNextForm::Preview);
        const TScreenFactory exportForm = TScreenFactories::Get(TNextForm::ExportGp);
        ScreenTest::SetUp();
        TScreenFactories::Set(TNextForm::Preview, preview);
        TScreenFactories::Set(TNextForm::ExportGp, exportForm);
    }

    TFormPreview* Preview() { return dynamic_cast<TFormPreview*>(Main().Screen(TNextForm::Preview)); }
    void ClickPreviewRow(TPreviewGrid AGrid, int ARow)
    {
        QTableView* view = Preview()->Grid(AGrid);
        ASSERT_LT(ARow, view->model()->rowCount());
        const QModelIndex index = view->model()->index(ARow, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        Settle(20);
    }
    // The screenshot of a dialog as the program shows it: over the main window, centred, or with
    // AFill at the main window's size on its own. The scripted presenter shows no window, so the
    // dialog's content goes into a window dressed as the program's dialog (its style book) for the
    // picture and back out again. AShown runs once the window is shown.
    void DialogScreenshot(const QString& AStep, TnDlgEx& ADlg, bool AFill,
                          const std::function<void()>& AShown = nullptr)
    {
        QWidget* content = ADlg.LayoutMain();
        QDialog window;
        window.setStyleSheet(ADlg.StyleBook());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(AFill ? Host().size() : content->size());
        window.show();
        Settle(50);
        if (AShown) AShown();
        QPixmap picture = window.grab();
        if (!AFill) {
            QPixmap behind = Host().grab();
            QPainter painter(&behind);
            const QRect frame(behind.rect().center() - picture.rect().center(), picture.size());
            painter.drawPixmap(frame.topLeft(), picture);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
            picture = behind;
        }
        QLabel shown;
        shown.setPixmap(picture);
        shown.resize(picture.size());
        Screenshot(AStep, &shown);
        layout->removeWidget(content);
        content->setParent(nullptr);
    }
    // How many colours a picture shows, sampled every 4th pixel: a blank one shows a few.
    static int Colours(const QImage& AImage)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < AImage.height(); y += 4)
            for (int x = 0; x < AImage.width(); x += 4)
                colours.insert(AImage.pixel(x, y));
        return int(colours.size());
    }
};

TEST_F(DemoRoadTest, FromTheJobListThroughImportDesignerAndPreviewToTheExport)
{
    constexpr int Participants = 30;
    const QString jobName = QStringLiteral("Sample School 2024");
    const GpSampleJob sample = Server.AddSampleJob();
    ASSERT_TRUE(TSampleLayout::Write(TSampleLayout::DefaultFileName()));

    // The job list with the job chosen.
    StartWithJob(jobName, ServiceJobBytes(sample.JobId, jobName, QStringLiteral("sample-school-2024")));
    Screenshot(QStringLiteral("1_jobs"));

    // Logged in at the service and every album imported.
    Click(QStringLiteral("ButtonImportApi"));
    Script.Expect(QStringLiteral("Login|Enter User Name")).Text(QStringLiteral("demo")).Click(mrOk);
    Script.Expect(QStringLiteral("Login|Enter Password")).Text(QStringLiteral("demo")).Click(mrOk);
    Click(QStringLiteral("ButtonLoginNew"));
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion)
        .Check({QStringLiteral("Class 4a"), QStringLiteral("Class 4b"), QStringLiteral("Class 5a")})
        .Click(mrOk);
    Script.Expect(ImportTexts::Finished(Participants))
        .Do([this](TnDlgEx& ADlg) { DialogScreenshot(QStringLiteral("2_import"), ADlg, false); })
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ExpectIdle();
    EXPECT_EQ(Job().CsvList().Count(), Participants);
    EXPECT_EQ(Job().ImageCountFiles(), Participants);

    // The sample layout added to the job's templates (copied into the job folder).
    Click(QStringLiteral("ButtonTemplate"));
    Script.ExpectFileOpen(TemplateTexts::AddTitle, TSampleLayout::DefaultFileName());
    Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
    Click(QStringLiteral("ButtonAdd"));
    ASSERT_EQ(Job().TmpList().Count(), 1);

    // The sample layout opened in the template designer.
    Script.Expect(QStringLiteral("Document settings|")).Click(mrOk);
    Script.Expect(QStringLiteral("Pramolith|"))
        .Do([this](TnDlgEx& ADlg) {
            Script.ExpectFileOpen(QStringLiteral("Open layout"), TSampleLayout::DefaultFileName());
            auto* open =
                Main().FormDocEdit()->LayoutDocEdit()->findChild<QAction*>(QStringLiteral("ActionFileOpen"));
            ASSERT_NE(open, nullptr);
            open->trigger();
            TDocTree sampleLayout;
            ASSERT_TRUE(sampleLayout.LoadFromFile(TSampleLayout::DefaultFileName()));
            EXPECT_EQ(Main().DesignerDocTree()->DITree().Count(), sampleLayout.DITree().Count());
            DialogScreenshot(QStringLiteral("3_designer"), ADlg, true, [this] {
                Main()
                    .FormDocEdit()
                    ->LayoutDocEdit()
                    ->findChild<QAction*>(QStringLiteral("ActionZoomFit"))
                    ->trigger();
            });
        })
        .Click(mrClose);
    Click(QStringLiteral("ButtonDesigner"));
    EXPECT_EQ(Script.Pending(), 0);

    // A participant's card: photo, names and codes on the page.
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    ClickPreviewRow(TPreviewGrid::Indiv, 2);
    QImage page;
    ASSERT_TRUE(Preview()->FormDocEdit().MakeScreenShot(page));
    EXPECT_GT(Colours(page), 20);
    Screenshot(QStringLiteral("4_preview"));

    // Every card to disk, and the PDF of them all.
    Click(QStringLiteral("ButtonExportLocal"));
    auto* exportScreen = dynamic_cast<TFormExportGp*>(Main().Screen(TNextForm::ExportGp));
    ASSERT_NE(exportScreen, nullptr);
    const QString pdf = JobFolder() + QStringLiteral("/Vemitra") + jobName + QStringLiteral(".pdf");
    Script.Expect(TExportRules::StartConfirmation(false, Participants, Job().FolderExport())).Click(mrYes);
    Script.ExpectOpenDocument(pdf);
    Script.ExpectMatch(QRegularExpression(QStringLiteral("Success\\|Process completed\\..*")))
        .Do([this](TnDlgEx& ADlg) { DialogScreenshot(QStringLiteral("5_export"), ADlg, false); })
        .Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    EXPECT_EQ(exportScreen->Processing(), 0);
    EXPECT_EQ(Script.Pending(), 0);
    const QStringList outputs = QDir(JobFolder() + QStringLiteral("/Export")).entryList(QDir::Files);
    EXPECT_EQ(outputs.size(), Participants);
    for (const QString& output : outputs)
        EXPECT_GT(Colours(QImage(JobFolder() + QStringLiteral("/Export/") + output)), 20)
            << output.toStdString();
    SKIP_UNLESS_TOOLS(HavePdfTools(), "qpdf or poppler-utils missing");
    EXPECT_EQ(PdfPageCount(pdf), Participants);
}
