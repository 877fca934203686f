// The preview screen in the real main window: the five lists following the merge cursor (one
// refresh per click, each list set once), the participant's values on the page (codes read by
// ZXing), corrections of one output dragged with the mouse, stored, shown again after leaving and
// written by a local export, "Save Image" (exiftool), a template that cannot be loaded, the
// editing toggle, the external photo editor, and screenshots of the stand-in's sample job.
#include "PreviewFixture.h"

#include "Rules.ImportRun.h"
#include "Rules.Template.h"
#include "ToolObj.nOpt.h"

#include <QMenu>
#include <QRegularExpression>
#include <map>

namespace {

constexpr TPreviewGrid Tmp = TPreviewGrid::Tmp;
constexpr TPreviewGrid Group = TPreviewGrid::Group;
constexpr TPreviewGrid Indiv = TPreviewGrid::Indiv;
constexpr TPreviewGrid GroupPhoto = TPreviewGrid::GroupPhoto;
constexpr TPreviewGrid IndivPhoto = TPreviewGrid::IndivPhoto;

} // namespace

class PreviewTest : public PreviewScreenTest
{
protected:
    // Counts, per list of the cursor, how often its index is set, and passes every call on to the
    // screen.
    void CountIndexSets()
    {
        TFilteredListEvent screen = Lists().OnItemIndexChange;
        ASSERT_TRUE(bool(screen));
        Lists().OnItemIndexChange = [this, screen](TFilteredList& AList) {
            ++Sets[ListName(AList)];
            screen(AList);
        };
    }
    QString ListName(const TFilteredList& AList)
    {
        const std::pair<const TFilteredList*, const char*> names[] = {
            {&Lists().TmpList(), "Tmp"},
            {&Lists().GroupList(), "Group"},
            {&Lists().IndivList(), "Indiv"},
            {&Lists().GroupPhotoList(), "GroupPhoto"},
            {&Lists().IndivPhotoList(), "IndivPhoto"}};
        for (const auto& name : names)
            if (name.first == &AList) return QLatin1String(name.second);
        return QStringLiteral("?");
    }
    // A correction of the shown output's name text only, as its Edits line.
    QString NameOnlyCorrection(const QString& AText)
    {
        TStringList lines;
        Doc().SaveDocItemsToStringList(lines);
        const QString prefix = Item(QStringLiteral("Name"))->Hash + QLatin1Char('=');
        TStringList one;
        for (QString line : lines.ToStringList())
            if (line.startsWith(prefix))
                one.Add(line.replace(QStringLiteral("[Firstname] [Lastname]"), AText));
        EXPECT_EQ(one.Count(), 1);
        return OutputKey() + one.CommaText();
    }
    QString NameText() { return Item(QStringLiteral("Name"))->Text(); }

    std::map<QString, int> Sets;
};

TEST_F(PreviewTest, TheListsFollowTheCursorAndEachClickRefreshesOnce)
{
    EnterPreview();
    EXPECT_TRUE(CaptionPlain().startsWith(QStringLiteral("Preview output images")))
        << CaptionPlain().toStdString();
    EXPECT_EQ(GridRows(Tmp), QStringList{"Card"});
    EXPECT_EQ(GridRows(Group), (QStringList{"A", "B"}));
    EXPECT_EQ(GridRows(Indiv), (QStringList{"Smith, Anna", "Doe, Ben"}));
    EXPECT_EQ(GridRows(GroupPhoto), QStringList{"teamA.jpg"});
    EXPECT_EQ(GridRows(IndivPhoto), QStringList{"anna.jpg"});
    for (const TPreviewGrid grid : {Tmp, Group, Indiv, GroupPhoto, IndivPhoto})
        EXPECT_EQ(GridSelected(grid), 0) << int(grid);
    // The card loops the participant's photos, not the group photos.
    EXPECT_FALSE(Grid(GroupPhoto)->isEnabled());
    EXPECT_TRUE(Grid(IndivPhoto)->isEnabled());
    EXPECT_EQ(Preview()->PreviewDoc().CurrentTemplateFilename(), Card);
    EXPECT_EQ(Value("Firstname"), "Anna");
    EXPECT_EQ(Value("IndivPhoto1"), Job().MakeImportFilename("anna.jpg", "11"));
    const QImage anna = Page();
    EXPECT_EQ(anna.size(), QSize(PageW, PageH));
    EXPECT_EQ(CodeIn(anna, QrRect, "QRCode"), "A-1");
    EXPECT_EQ(CodeIn(anna, BarcodeRect, "Code128"), "B-001");
    EXPECT_EQ(Script.Pending(), 0);

    // A click on a participant sets that list's index and, by the cascade, the photo list's,
    // each once, and refreshes the preview once.
    CountIndexSets();
    int updates = Preview()->PreviewUpdateCount();
    // The photo list is refilled with as many photos as before: its view reads it anew all the
    // same.
    int photoResets = 0;
    QObject::connect(Grid(IndivPhoto)->model(), &QAbstractItemModel::modelReset,
                     [&photoResets] { ++photoResets; });
    ClickRow(Indiv, 1);
    EXPECT_EQ(photoResets, 1);
    EXPECT_EQ(Preview()->PreviewUpdateCount(), updates + 1);
    EXPECT_EQ(Sets, (std::map<QString, int>{{"Indiv", 1}, {"IndivPhoto", 1}}));
    EXPECT_EQ(Lists().IndivList().ItemIndex(), 1);
    EXPECT_EQ(GridSelected(Indiv), 1);
    EXPECT_EQ(GridRows(IndivPhoto), QStringList{"ben.jpg"});
    EXPECT_EQ(GridSelected(IndivPhoto), 0);
    EXPECT_EQ(Value("Firstname"), "Ben");
    EXPECT_EQ(Value("IndivPhoto1"), Job().MakeImportFilename("ben.jpg", "12"));
    const QImage ben = Page();
    EXPECT_NE(ben, anna);
    EXPECT_EQ(CodeIn(ben, QrRect, "QRCode"), "A-2");
    EXPECT_EQ(CodeIn(ben, BarcodeRect, "Code128"), "B-002");

    // Another album: its participants and group photos, the first of them shown.
    Sets.clear();
    updates = Preview()->PreviewUpdateCount();
    ClickRow(Group, 1);
    EXPECT_EQ(Preview()->PreviewUpdateCount(), updates + 1);
    EXPECT_EQ(Sets,
              (std::map<QString, int>{{"Group", 1}, {"GroupPhoto", 1}, {"Indiv", 1}, {"IndivPhoto", 1}}));
    EXPECT_EQ(GridRows(Indiv), (QStringList{"Roe, Cleo", "B-2"}));
    EXPECT_EQ(GridSelected(Indiv), 0);
    EXPECT_EQ(GridRows(GroupPhoto), QStringList());
    EXPECT_EQ(GridRows(IndivPhoto), QStringList{"cleo.jpg"});
    EXPECT_EQ(Value("Firstname"), "Cleo");
    EXPECT_EQ(CodeIn(Page(), QrRect, "QRCode"), "B-1");

    // "Preview next" steps to the next output; on the last one it stays.
    updates = Preview()->PreviewUpdateCount();
    Click(QStringLiteral("ButtonNext"));
    EXPECT_EQ(Preview()->PreviewUpdateCount(), updates + 1);
    EXPECT_EQ(GridSelected(Indiv), 1);
    EXPECT_EQ(Value("Access Code"), "B-2");
    EXPECT_EQ(Value("Firstname"), "");
    EXPECT_EQ(CodeIn(Page(), BarcodeRect, "Code128"), "B-004");
    Click(QStringLiteral("ButtonNext"));
    EXPECT_EQ(GridSelected(Indiv), 1);
    EXPECT_EQ(GridSelected(Group), 1);
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(PreviewTest, ACorrectionIsStoredShownAgainAndExportedForItsOutputOnly)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool") && HavePdfTools(), "exiftool, qpdf or poppler-utils missing");
    EnterPreview();
    EXPECT_FALSE(Visible(QStringLiteral("ButtonEditOK")));
    Click(QStringLiteral("ButtonEditTemplate"));
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("ButtonEditTemplate"))->text(),
              QStringLiteral("Disable editing"));
    EXPECT_EQ(Preview()->FormDocEdit().Mode(), TDocEditMode::SimpleWithProperties);
    for (const char* name : {"ButtonEditOK", "ButtonEditReset", "ButtonEditClearAll"})
        EXPECT_TRUE(Visible(QLatin1String(name))) << name;

    // The box dragged with the mouse, then "Save changes": one line, keyed by the output's name.
    DragItem(BoxRect.center(), QPointF(150, 0));
    const QPointF moved = BoxPos();
    EXPECT_GT(moved.x(), BoxRect.x() + 100);
    EXPECT_NEAR(moved.y(), BoxRect.y(), 3);
    const QPointF movedCenter = moved + QPointF(BoxRect.width() / 2, BoxRect.height() / 2);
    Screenshot(QStringLiteral("editing"));
    EXPECT_EQ(Job().Edits().Count(), 0) << "stored before Save changes";
    Click(QStringLiteral("ButtonEditOK"));
    ASSERT_EQ(Job().Edits().Count(), 1);
    EXPECT_TRUE(Job().Edits()[0].startsWith(OutputKey()));
    EXPECT_EQ(BoxPos(), moved);

    // Another participant shows the box at the template's place; back again, it is moved.
    ClickRow(Indiv, 1);
    EXPECT_EQ(BoxPos(), BoxRect.topLeft());
    EXPECT_TRUE(RedAt(Page(), BoxRect.center()));
    ClickRow(Indiv, 0);
    EXPECT_EQ(BoxPos(), moved);
    EXPECT_TRUE(RedAt(Page(), movedCenter));
    EXPECT_FALSE(RedAt(Page(), BoxRect.center()));

    // Leaving writes the job file with the correction; coming back shows it again.
    Click(QStringLiteral("ButtonJob"));
    EXPECT_FALSE(bool(Lists().OnItemIndexChange));
    EXPECT_FALSE(bool(Lists().OnAfterFill));
    EXPECT_TRUE(readAll(JobFile(QStringLiteral("Cards"))).contains("\r\nEditCount=1\r\n"));
    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Value("Firstname"), "Anna");
    EXPECT_EQ(BoxPos(), moved);

    // The next output gets a correction of its name text only: shown right after the moved box,
    // it keeps the box at the template's place.
    ClickRow(Indiv, 1);
    const QString benCorrection = NameOnlyCorrection(QStringLiteral("Dr. [Firstname] [Lastname]"));
    ClickRow(Indiv, 0);
    EXPECT_EQ(BoxPos(), moved);
    Job().Edits().Add(benCorrection);
    ClickRow(Indiv, 1);
    EXPECT_EQ(NameText(), QStringLiteral("Dr. [Firstname] [Lastname]"));
    EXPECT_EQ(BoxPos(), BoxRect.topLeft());

    // A local export writes Anna's card with the moved box, every other one as the template has
    // it, Ben's with his corrected text.
    EnterExport(false);
    const QStringList walk = WalkFiles();
    ASSERT_EQ(walk.size(), 4);
    ExpectStart(false, 4);
    Script.ExpectOpenDocument(PdfFile());
    Script.ExpectMatch(QRegularExpression(QStringLiteral("^Success\\|.*"))).Click(mrOk);
    ClickStart();
    EXPECT_EQ(Script.Pending(), 0);
    for (int i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(walk[i].toStdString());
        const QImage card(ExportFolder() + QLatin1Char('/') + walk[i]);
        ASSERT_EQ(card.size(), QSize(PageW, PageH));
        EXPECT_EQ(RedAt(card, movedCenter), i == 0);
        EXPECT_EQ(RedAt(card, BoxRect.center()), i != 0);
    }

    // "Reset changes" restores that output only; "Clear all changes..." keeps every line on No and
    // empties them on Yes.
    Click(QStringLiteral("ButtonPreview"));
    Click(QStringLiteral("ButtonEditTemplate"));
    EXPECT_EQ(BoxPos(), moved);
    Click(QStringLiteral("ButtonEditReset"));
    EXPECT_EQ(BoxPos(), BoxRect.topLeft());
    ASSERT_EQ(Job().Edits().Count(), 1);
    EXPECT_EQ(Job().Edits()[0], benCorrection);
    ClickRow(Indiv, 1);
    EXPECT_EQ(NameText(), QStringLiteral("Dr. [Firstname] [Lastname]"));

    Script.Expect(PreviewTexts::ClearAllQuestion).Click(mrNo);
    Click(QStringLiteral("ButtonEditClearAll"));
    EXPECT_EQ(Job().Edits().Count(), 1);
    EXPECT_EQ(NameText(), QStringLiteral("Dr. [Firstname] [Lastname]"));
    Script.Expect(PreviewTexts::ClearAllQuestion).Click(mrYes);
    Click(QStringLiteral("ButtonEditClearAll"));
    EXPECT_EQ(Job().Edits().Count(), 0);
    EXPECT_EQ(NameText(), QStringLiteral("[Firstname] [Lastname]"));

    // Released, the toggle goes back to the plain preview.
    Click(QStringLiteral("ButtonEditTemplate"));
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("ButtonEditTemplate"))->text(),
              QStringLiteral("Enable editing"));
    EXPECT_EQ(Preview()->FormDocEdit().Mode(), TDocEditMode::PreviewWithZoom);
    EXPECT_FALSE(Visible(QStringLiteral("ButtonEditOK")));
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(PreviewTest, WithTheSpecialFirstParameterEditingOpensTheFullDesigner)
{
    FirstParam = TPreviewRules::FullEditParam;
    Script.Expect(QStringLiteral("Command line parameter|Program startet with parameter vedoruzoravu."))
        .Click(mrOk);
    EnterPreview();
    Click(QStringLiteral("ButtonEditTemplate"));
    EXPECT_EQ(Preview()->FormDocEdit().Mode(), TDocEditMode::Full);
    EXPECT_TRUE(Visible(QStringLiteral("ButtonEditClearAll")));
}

TEST_F(PreviewTest, SaveImageWritesTheOutputAndMovesOnAndNothingWithoutATemplate)
{
    SKIP_UNLESS_TOOLS(HaveTool("exiftool"), "exiftool missing");
    EnterPreview();
    const QString file = Job().MakeExportFilename(Card);
    Click(QStringLiteral("ButtonSaveImage"));
    const QImage written(file);
    EXPECT_EQ(written.size(), QSize(PageW, PageH)) << file.toStdString();
    EXPECT_EQ(UserComment(file), "B-001");
    EXPECT_EQ(CodeIn(written, QrRect, "QRCode"), "A-1");
    EXPECT_EQ(Lists().IndivList().ItemIndex(), 1);
    EXPECT_EQ(GridSelected(Indiv), 1);
    EXPECT_EQ(Value("Firstname"), "Ben");
    EXPECT_EQ(Made->ExportFiles().size(), 1);

    // No template selected (the row deselected): an empty page, and "Save Image", "Save changes"
    // and "Reset changes" do nothing.
    Job().Edits().Add(OutputKey() + "x=y");
    ClickRow(Tmp, 0, Qt::ControlModifier);
    ASSERT_EQ(GridSelected(Tmp), -1);
    EXPECT_EQ(Lists().TmpList().ItemIndex(), -1);
    EXPECT_TRUE(GridRows(Indiv).isEmpty());
    EXPECT_EQ(Doc().ChildCount(Doc().Page()), 0);
    Click(QStringLiteral("ButtonSaveImage"));
    Click(QStringLiteral("ButtonEditTemplate"));
    Click(QStringLiteral("ButtonEditOK"));
    Click(QStringLiteral("ButtonEditReset"));
    EXPECT_EQ(Made->ExportFiles().size(), 1);
    EXPECT_EQ(Job().Edits().Count(), 1);
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_TRUE(Script.Transcript().isEmpty()) << Script.Transcript().join('\n').toStdString();

    // Selected again, the first output is back.
    ClickRow(Tmp, 0);
    EXPECT_EQ(Value("Firstname"), "Anna");
    EXPECT_EQ(Doc().ChildCount(Doc().Page()), 5);
}

TEST_F(PreviewTest, ATemplateThatCannotBeLoadedIsReportedOnce)
{
    EnterPreview([this] {
        writeAll(Card, "no layout");
        Script.Expect(TemplateTexts::NotALayout(Card)).Click(mrOk);
    });
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_EQ(Doc().ChildCount(Doc().Page()), 0);
    ClickRow(Indiv, 1);
    ClickRow(Group, 1);
    Click(QStringLiteral("ButtonNext"));
    EXPECT_EQ(Script.Transcript().size(), 1) << Script.Transcript().join('\n').toStdString();
    EXPECT_EQ(Value("Access Code"), "B-2");

    Click(QStringLiteral("ButtonEditTemplate"));
    Click(QStringLiteral("ButtonEditOK"));
    Click(QStringLiteral("ButtonSaveImage"));
    EXPECT_EQ(Job().Edits().Count(), 0);
    EXPECT_TRUE(Made->ExportFiles().isEmpty());
    EXPECT_EQ(Script.Transcript().size(), 1);
}

TEST_F(PreviewTest, ThePhotoEditorStartsOnTheSelectedPhotoAfterABackup)
{
    EnterPreview();
    ClickRow(Indiv, 1);
    const QString photo = Job().MakeImportFilename("ben.jpg", "12");
    auto* menu = Find<QMenu>(QStringLiteral("PopupMenuIndivPhoto"));
    ASSERT_NE(menu, nullptr);
    QAction* item = menu->findChild<QAction*>(QStringLiteral("MenuItemEditIndivPhoto"));
    ASSERT_NE(item, nullptr);
    Click(QStringLiteral("ButtonIndivPhotoPopup"));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // No editor in the options, an editor that is not there: nothing starts.
    Script.Expect(PreviewTexts::NoPhotoEditor).Click(mrOk);
    item->trigger();
    const QString editor = Documents() + QStringLiteral("/Tools/photo editor");
    gOpt->SetAsStrDefSection(OptPhotoEditor, editor);
    Script.Expect(PreviewTexts::PhotoEditorNotFound(editor)).Click(mrOk);
    item->trigger();
    EXPECT_EQ(Script.Pending(), 0);
    EXPECT_TRUE(Script.ProgramArguments().empty());

    // The editor starts with the photo as its one argument; the photo's copy waits in its
    // "_autobackup" folder.
    Write(editor, "#!/bin/sh\n");
    Script.ExpectStartProgram(editor);
    item->trigger();
    EXPECT_EQ(Script.Pending(), 0);
    ASSERT_EQ(Script.ProgramArguments().size(), 1u);
    EXPECT_EQ(Script.ProgramArguments()[0], QStringList{photo});
    const QString backup = ImportFolder() + QStringLiteral("/_autobackup/") + QFileInfo(photo).fileName();
    EXPECT_EQ(readAll(backup), readAll(photo));

    // The group photo list's menu takes its own selected photo.
    Script.ExpectStartProgram(editor);
    Find<QMenu>(QStringLiteral("PopupMenuGroupPhoto"))
        ->findChild<QAction*>(QStringLiteral("MenuItemEditGroupPhoto"))
        ->trigger();
    ASSERT_EQ(Script.ProgramArguments().size(), 2u);
    EXPECT_EQ(Script.ProgramArguments()[1], QStringList{Job().MakeImportFilename("teamA.jpg", "13")});

    // A photo that is gone is reported, nothing starts.
    ASSERT_TRUE(QFile::remove(photo));
    Script.Expect(PreviewTexts::PhotoNotFound(photo)).Click(mrOk);
    item->trigger();
    EXPECT_EQ(Script.ProgramArguments().size(), 2u);
    EXPECT_EQ(Script.Pending(), 0);
}

TEST_F(PreviewTest, ScreenshotOfTheImportedSampleJob)
{
    // The stand-in's sample job imported through the import screen, the card added through the
    // template screen.
    const GpSampleJob sample = Server.AddSampleJob();
    StartWithJob(QStringLiteral("Demo"), ServiceJobBytes(sample.JobId, QStringLiteral("Sample School 2024"),
                                                         QStringLiteral("sample-school-2024")));
    EnterImportLoggedIn();
    Script.Expect(ImportTexts::ConfirmStart).Click(mrYes);
    Script.Expect(ImportTexts::AlbumQuestion).Check({QStringLiteral("Class 5a")}).Click(mrOk);
    Script.Expect(ImportTexts::Finished(10)).Click(mrOk);
    Click(QStringLiteral("ButtonStart"));
    ASSERT_EQ(Job().CsvList().Count(), 10);

    Made = std::make_unique<TExportJob>(Documents() + QStringLiteral("/Layouts"));
    const QString card = AddCard();
    Click(QStringLiteral("ButtonTemplate"));
    Script.ExpectFileOpen(TemplateTexts::AddTitle, card);
    Script.Expect(TemplateTexts::CopyQuestion).Click(mrYes);
    Click(QStringLiteral("ButtonAdd"));
    ASSERT_EQ(Job().TmpList().Count(), 1);

    Click(QStringLiteral("ButtonPreview"));
    ASSERT_NE(Preview(), nullptr);
    ClickRow(Indiv, 2);
    EXPECT_EQ(Script.Pending(), 0);
    const QImage page = Page();
    // The page is not blank: the photo, the codes and the text put many colours on it.
    QSet<QRgb> colours;
    for (int y = 0; y < page.height(); y += 4)
        for (int x = 0; x < page.width(); x += 4)
            colours.insert(page.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    EXPECT_FALSE(CodeIn(page, QrRect, "QRCode").isEmpty());
    Screenshot(QStringLiteral("sample"));
    const QImage shot = Host().grab().toImage();
    QSet<QRgb> shotColours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            shotColours.insert(shot.pixel(x, y));
    EXPECT_GT(shotColours.size(), 20);
}
