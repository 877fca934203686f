// The designer window: its modes, enabling, item commands, hosting and screenshots.
#include "Form.DocEdit.h"

#include "CodeReader.h"
#include "DocEditFixture.h"
#include "Fmx.nSelection.h"
#include "Form.DocProp.h"
#include "TestFiles.h"
#include "ViewerMouse.h"

#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace ViewerMouse;

namespace {

class DocEditTest : public DocEditFixture
{
protected:
    // Each test starts on a 1000 by 600 page.
    DocEditTest() { SetPage(1000, 600); }

    QWidget* PropertyPanel() { return Designer->FormDocProp().LayoutDocControlProp(); }
    // isVisibleTo reports whether the widget would be visible if Root() were shown, so the checks
    // work while the window is off screen.
    bool ShownIn(QWidget* AWidget) { return AWidget->isVisibleTo(Root()); }
    // Walks every node in document order and collects the captions of the selected ones.
    QStringList Selected()
    {
        QStringList captions;
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (Item(node).IsSelected()) captions << Item(node).Caption;
        return captions;
    }
    // A press and a release at one spot; At turns page coordinates into view coordinates.
    void Click(const QPointF& APagePos)
    {
        Press(View(), At(APagePos));
        Release(View(), At(APagePos));
    }
    // Moves in four equal steps with a short settle after each, so the view sees a drag and not a
    // jump; for example, a drag by (100, 50) passes a quarter of the way at each step.
    void DragFrame(const QPointF& AFrom, const QPointF& ABy)
    {
        const QPointF from = At(AFrom);
        const QPointF to = At(AFrom + ABy);
        Press(View(), from);
        for (int step = 1; step <= 4; ++step) {
            Move(View(), from + (to - from) * step / 4);
            Settle(5);
        }
        Release(View(), to);
        Settle(5);
    }
};

TEST_F(DocEditTest, EveryModeShowsAndAllowsWhatItsRowSays)
{
    struct TRow
    {
        TDocEditMode Mode;
        bool Menus, FileButtons, ZoomStrip, MouseEditing, Layers, Properties, ImageFileInput;
        int BarHeight;
    };
    // Each row differs from the one before, so that every switch is a change.
    const TRow rows[] = {
        {TDocEditMode::None, false, false, false, true, false, false, true, 0},
        {TDocEditMode::FullNoFileMenu, true, false, false, true, true, true, true, 80},
        {TDocEditMode::Preview, false, false, false, false, false, false, true, 0},
        {TDocEditMode::PreviewWithZoom, false, false, true, false, false, false, true, 40},
        {TDocEditMode::SimpleWithMoveAndResize, false, false, true, true, false, false, true, 40},
        {TDocEditMode::SimpleWithProperties, false, false, true, true, false, true, false, 40},
        {TDocEditMode::Full, true, true, false, true, true, true, true, 80},
    };
    // The image-file browse button and drop area belong to the property form, and each row decides
    // whether they are hidden.
    QWidget* browse = Designer->FormDocProp().ButtonImageFilenameBrowse();
    QWidget* drop = Designer->FormDocProp().RectangleImageDrop();
    ASSERT_TRUE(browse && drop);
    for (const TRow& row : rows) {
        SCOPED_TRACE(nRttiTools::EnumToStr(row.Mode).toStdString());
        Designer->SetMode(row.Mode);
        // Lets the layout apply the new mode before sizes and visibility are read.
        Settle(5);
        EXPECT_EQ(Designer->Mode(), row.Mode);
        EXPECT_EQ(ShownIn(Widget("TabControlMenu1")), row.Menus);
        EXPECT_EQ(ShownIn(Widget("LayoutMenu2")), row.Menus);
        EXPECT_EQ(ShownIn(Widget("ButtonFileSaveAs")), row.FileButtons);
        EXPECT_EQ(ShownIn(Widget("LayoutZoomButtons")), row.ZoomStrip);
        // The main bar is shown exactly when BarHeight is above zero, and it then has exactly that
        // height.
        EXPECT_EQ(ShownIn(Widget("LayoutMenuMain")), row.BarHeight > 0);
        if (row.BarHeight > 0) {
            EXPECT_EQ(Widget("LayoutMenuMain")->height(), row.BarHeight);
        }
        // Mouse editing is the inverse of the viewer's DisableMouseEvents flag.
        EXPECT_EQ(Designer->DocViewer().DisableMouseEvents(), !row.MouseEditing);
        EXPECT_EQ(ShownIn(Widget("LayoutDocTree")), row.Layers);
        EXPECT_EQ(ShownIn(PropertyPanel()), row.Properties);
        EXPECT_EQ(Designer->ShowLayers(), row.Layers);
        EXPECT_EQ(Designer->ShowProperties(), row.Properties);
        // isHidden reads the widget's own hidden flag whatever its parents do; in Preview, for
        // example, the property panel is hidden, yet these two are still expected to be unhidden.
        EXPECT_EQ(browse->isHidden(), !row.ImageFileInput);
        EXPECT_EQ(drop->isHidden(), !row.ImageFileInput);
        EXPECT_FALSE(Designer->ShowPlotGrid());
        // Every switch selects the "Document" tab and fits the page.
        EXPECT_EQ(Widget<QTabWidget>("TabControlMenu1")->currentIndex(), 0);
    }
    // Open recent is never offered as a button.
    EXPECT_FALSE(ShownIn(Widget("ButtonFileOpenRecent")));
}

TEST_F(DocEditTest, AnUnchangedModeKeepsAHandSetZoomAndAnotherModeFitsThePage)
{
    Designer->SetMode(TDocEditMode::SimpleWithMoveAndResize);
    Settle();
    // The scale after the fit is the reference for every expectation that follows.
    const float fitted = View().ControlScale();
    Trigger("ActionZoomIn");
    Trigger("ActionZoomIn");
    const float zoomed = View().ControlScale();
    // Each zoom step multiplies by 1.1, so two steps give 1.1 × 1.1 = 1.21 times the fitted scale.
    EXPECT_NEAR(zoomed, fitted * 1.21f, 0.001);
    Designer->SetMode(TDocEditMode::SimpleWithMoveAndResize);
    // Setting the same mode again does not refit, so the scale is compared exactly.
    EXPECT_EQ(View().ControlScale(), zoomed);
    Designer->SetMode(TDocEditMode::PreviewWithZoom);
    Settle();
    // A different mode fits the page again, which discards the manual zoom.
    EXPECT_NEAR(View().ControlScale(), fitted, 0.001);
    Trigger("ActionZoomOut");
    // Zoom out divides by the same 1.1.
    EXPECT_NEAR(View().ControlScale(), fitted / 1.1f, 0.001);
    Trigger("ActionZoomFit");
    EXPECT_NEAR(View().ControlScale(), fitted, 0.001);
    // The zoom buttons repeat while held.
    for (QToolButton* button : Root()->findChildren<QToolButton*>())
        if (button->defaultAction() == Action("ActionZoomIn") ||
            button->defaultAction() == Action("ActionZoomOut")) {
            EXPECT_TRUE(button->autoRepeat()) << button->objectName().toStdString();
        }
}

TEST_F(DocEditTest, PreviewModesIgnoreClicksAndDragsWhileMoveAndResizeMovesItems)
{
    const PItem box = Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    for (const TDocEditMode mode : {TDocEditMode::Preview, TDocEditMode::PreviewWithZoom}) {
        SCOPED_TRACE(int(mode));
        Designer->SetMode(mode);
        Settle();
        Doc.DeSelectAll(true);
        // (200, 150) is the centre of the box, yet in a preview mode the click selects nothing.
        Click(QPointF(200, 150));
        EXPECT_TRUE(Selected().isEmpty());
        Item(box).SetIsSelected(true);
        // The box is selected by hand and the clients are told, so a drag would start on a
        // selected item if dragging were allowed.
        Doc.ClientsUpdateSelection(nullptr);
        DragFrame(QPointF(200, 150), QPointF(100, 50));
        EXPECT_EQ(Item(box).BoundsRect(), QRectF(100, 100, 200, 100));
    }
    Designer->SetMode(TDocEditMode::SimpleWithMoveAndResize);
    Settle();
    Doc.DeSelectAll(true);
    // An empty history makes CanUndo below prove that the move took a snapshot.
    Doc.ResetUndo();
    Click(QPointF(200, 150));
    EXPECT_EQ(Selected(), QStringList{Item(box).Caption});
    DragFrame(QPointF(200, 150), QPointF(100, 50));
    // The drag by (100, 50) moves the box from (100, 100) to (200, 150); the 0.5 tolerance absorbs
    // rounding between view and page coordinates.
    EXPECT_NEAR(Item(box).PosX, 200, 0.5);
    EXPECT_NEAR(Item(box).PosY, 150, 0.5);
    EXPECT_TRUE(Doc.CanUndo());
}

TEST_F(DocEditTest, ActionsCarryTheirHintsAndIconsOnToolButtons)
{
    const std::pair<const char*, const char*> hints[] = {
        {"ActionFileNew", "Start new empty document..."},
        {"ActionLayerAddBarcode", "Add a barode or qr code"},
        {"ActionAlignHCenter", "Align selected layers horizontal centered"},
        {"ActionLimitToPageBounds", "Limit moving layers to page bounds"},
        {"ActionViewPlaceholders", "Show/hide placeholders"},
    };
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(Action(name)->toolTip(), QString::fromLatin1(hint)) << name;
    const QList<QAction*> actions = Root()->findChildren<QAction*>();
    // Exactly 34 actions sit under the root, and the loop requires each of them to have an icon
    // and a tool button.
    EXPECT_EQ(actions.size(), 34);
    for (QAction* action : actions) {
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
        bool onAButton = false;
        for (QToolButton* button : Root()->findChildren<QToolButton*>())
            onAButton = onAButton || button->defaultAction() == action;
        EXPECT_TRUE(onAButton) << action->objectName().toStdString();
    }
    EXPECT_EQ(Widget<QTabWidget>("TabControlMenu1")->count(), 3);
    // The third of the three tabs is the align tab.
    EXPECT_EQ(Widget<QTabWidget>("TabControlMenu1")->tabText(2), QStringLiteral("Align"));
}

TEST_F(DocEditTest, PlaceholderButtonIsCheckedExactlyWhilePlaceholdersAreShown)
{
    QAction* placeholders = Action("ActionViewPlaceholders");
    // Placeholder values are replaced at the start, so the checked state begins as true.
    EXPECT_TRUE(Designer->ReplacePlaceHolders()) << "a new designer shows the values";
    EXPECT_EQ(placeholders->isChecked(), Designer->ReplacePlaceHolders());
    auto* button = Widget<QToolButton>("ButtonViewPlaceholders");
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The state starts true, so an odd click turns it off and an even click turns it back on.
        EXPECT_EQ(Designer->ReplacePlaceHolders(), click % 2 == 0) << "click " << click;
        EXPECT_EQ(placeholders->isChecked(), Designer->ReplacePlaceHolders()) << "click " << click;
    }
}

TEST_F(DocEditTest, DeleteFollowsTheSelectionAtTheNextRefreshAndAddingSelectsOnlyTheNewItem)
{
    Designer->UpdateGUI();
    EXPECT_FALSE(Action("ActionLayerDelete")->isEnabled());
    const PItem first = Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    // Adding selects only the new item: first the rectangle, then only the ellipse.
    EXPECT_EQ(Selected(), QStringList{Item(first).Caption});
    const PItem second = Add("ActionLayerAddEllipse", QRectF(500, 100, 200, 100));
    EXPECT_EQ(Selected(), QStringList{Item(second).Caption});
    // Right after an add, Delete is already enabled without an explicit refresh.
    EXPECT_TRUE(Action("ActionLayerDelete")->isEnabled());

    // A selection made on the page shows in the commands at the next refresh.
    Click(QPointF(900, 500));
    EXPECT_TRUE(Selected().isEmpty());
    Designer->UpdateGUI();
    EXPECT_FALSE(Action("ActionLayerDelete")->isEnabled());
    Click(QPointF(150, 150));
    // The enabling arrives with a later refresh rather than at once, so the check polls for up to
    // 2000.
    EXPECT_TRUE(WaitUntil([&] { return Action("ActionLayerDelete")->isEnabled(); }, 2000));

    Trigger("ActionLayerDelete");
    // The click at (150, 150) selected the first rectangle; deleting it leaves the page and the
    // ellipse.
    EXPECT_EQ(Doc.DITree().Count(), 2);
    EXPECT_EQ(Doc.FocusedItem(), nullptr);
    // The Delete action turns itself off right after it runs.
    EXPECT_FALSE(Action("ActionLayerDelete")->isEnabled());
}

TEST_F(DocEditTest, EveryCommandTakesOneSnapshotAndUndoRedoStepThroughThem)
{
    Designer->UpdateGUI();
    EXPECT_FALSE(Action("ActionUndo")->isEnabled());
    EXPECT_FALSE(Action("ActionRedo")->isEnabled());
    const PItem a = Add("ActionLayerAddRectangle", QRectF(100, 100, 100, 100));
    const PItem b = Add("ActionLayerAddRectangle", QRectF(400, 200, 100, 100));
    const QString captionA = Item(a).Caption;
    // Adds an explicit snapshot so the later undo steps cover only the three commands.
    Doc.AddUndoSnapshot();
    Item(a).SetIsSelected(true);
    Item(b).SetIsSelected(true);
    Trigger("ActionAlignLeft");
    // Left alignment moves b to the leftmost x among the selected, which is a's 100.
    EXPECT_EQ(Item(b).PosX, 100);
    Trigger("ActionZOrderBack");
    // Both went to the back in turn, the front one last: their order is reversed.
    EXPECT_EQ(TDocNodeTree::Next(Doc.Page()), a);
    Trigger("ActionClipboardCut");
    EXPECT_EQ(Doc.DITree().Count(), 1);
    Designer->UpdateGUI();
    EXPECT_TRUE(Action("ActionUndo")->isEnabled());

    // Each undo takes back one command: first the cut, then the move to the back, then the
    // alignment.
    Trigger("ActionUndo");
    EXPECT_EQ(Doc.DITree().Count(), 3);
    EXPECT_TRUE(Action("ActionRedo")->isEnabled());
    Trigger("ActionUndo");
    Trigger("ActionUndo");
    // Before the alignment: both items where they were added.
    QList<float> xs;
    for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
        xs << Doc.DocItems(node)->PosX;
    // Undoing the move to the back also restored the order: b comes right after the page again, at
    // 400, and a follows at 100.
    EXPECT_EQ(xs, (QList<float>{400, 100}));
    Trigger("ActionRedo");
    // Redo repeats the alignment, so the first item is at x 100 again.
    EXPECT_EQ(Doc.DocItems(TDocNodeTree::Next(Doc.Page()))->PosX, 100);
    EXPECT_NE(captionA, QString());
}

TEST_F(DocEditTest, FrontAndBackMoveTheLayerInTheListAndOnThePage)
{
    const PItem a = Add("ActionLayerAddRectangle", QRectF(100, 100, 300, 300));
    const PItem b = Add("ActionLayerAddEllipse", QRectF(200, 200, 300, 300));
    Item(a).Fill.Color = 0xFFFF0000;
    Item(b).Fill.Color = 0xFF0000FF;
    // Tells the views about the new colours so that the list and the screenshots show them.
    Doc.ClientsUpdateItems(nullptr);
    auto* tree = Widget<QTreeWidget>("TreeViewDoc");
    // The list shows the newest item, the ellipse, in its top row.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), Item(b).Caption);
    Doc.DeSelectAll(true);
    Item(a).SetIsSelected(true);
    Trigger("ActionZOrderFront");
    EXPECT_EQ(tree->topLevelItem(0)->text(0), Item(a).Caption);
    // On the page the rectangle now covers the ellipse where they overlap.
    QImage page;
    ASSERT_TRUE(Designer->MakeScreenShot(page));
    // (300, 300) lies inside both shapes (100 to 400 and 200 to 500), so the pixel shows whichever
    // is in front.
    EXPECT_EQ(page.pixel(300, 300), Item(a).Fill.Color);
    Trigger("ActionZOrderBack");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), Item(a).Caption);
    ASSERT_TRUE(Designer->MakeScreenShot(page));
    // (350, 350) also lies inside both shapes; after the move to the back, the ellipse's colour
    // shows there.
    EXPECT_EQ(page.pixel(350, 350), Item(b).Fill.Color);
}

TEST_F(DocEditTest, SeveralLayersMovedTogetherShowTheDocumentsOrderEverywhere)
{
    // Red, green and blue squares, each further right and down and in front of the one before;
    // the probes lie where exactly the named squares overlap.
    struct TProbe
    {
        QPoint At;
        QStringList Covering;
    };
    const TProbe probes[] = {{{175, 175}, {"Red", "Green"}},
                             {{300, 300}, {"Red", "Green", "Blue"}},
                             {{425, 425}, {"Green", "Blue"}},
                             {{225, 125}, {"Red"}},
                             {{475, 475}, {"Blue"}}};
    // Indexed like the captions "Red", "Green" and "Blue".
    const quint32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    struct TCase
    {
        const char* Action;
        QStringList Selected;
        // Front to back, as the document orders it: each item moved in turn to the front (back).
        QStringList Order;
    };
    const TCase cases[] = {
        {"ActionZOrderFront", {"Red", "Green"}, {"Red", "Green", "Blue"}},
        {"ActionZOrderFront", {"Red", "Blue"}, {"Red", "Blue", "Green"}},
        {"ActionZOrderBack", {"Red", "Blue"}, {"Green", "Red", "Blue"}},
        {"ActionZOrderBack", {"Green", "Blue"}, {"Red", "Green", "Blue"}},
    };
    // Added in order, each newer square lies in front, so the document order from front to back is
    // Blue, Green, Red.
    const QStringList before{"Blue", "Green", "Red"};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Stack.Tessora"));
    auto* tree = Widget<QTreeWidget>("TreeViewDoc");

    const auto documentOrder = [&] {
        QStringList order;
        for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
            order << Item(node).Caption;
        return order;
    };
    const auto listOrder = [&] {
        QStringList order;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            order << tree->topLevelItem(i)->text(0);
        return order;
    };
    // Saves the document, keeps the text before the first NUL byte, and takes the Caption value
    // from each line, skipping the page's.
    const auto savedOrder = [&] {
        EXPECT_TRUE(Doc.SaveToFile(file));
        QStringList order;
        const QByteArray text = readAll(file).split('\0').first();
        for (const QByteArray& line : text.split('\n')) {
            const QRegularExpressionMatch caption =
                QRegularExpression(QStringLiteral("(?:^|,)Caption=([^,\r]*)")).match(QString::fromUtf8(line));
            if (caption.hasMatch() && caption.captured(1) != QLatin1String("Page"))
                order << caption.captured(1);
        }
        return order;
    };
    // Everything that shows the stacking agrees with AOrder.
    const auto expectShown = [&](const QStringList& AOrder, const char* AWhen) {
        SCOPED_TRACE(AWhen);
        EXPECT_EQ(documentOrder(), AOrder);
        EXPECT_EQ(listOrder(), AOrder);
        EXPECT_EQ(savedOrder(), AOrder);
        QImage page;
        ASSERT_TRUE(Designer->MakeScreenShot(page));
        for (const TProbe& probe : probes) {
            // The first caption in AOrder that covers the probe is on top, and its colour must
            // show there; at (300, 300) with the order before a command, that is Blue.
            const auto top = std::find_if(AOrder.begin(), AOrder.end(), [&](const QString& ACaption) {
                return probe.Covering.contains(ACaption);
            });
            const quint32 colour = colours[QStringList{"Red", "Green", "Blue"}.indexOf(*top)];
            EXPECT_EQ(page.pixel(probe.At), colour)
                << "at " << probe.At.x() << "," << probe.At.y() << " " << top->toStdString() << " is on top";
        }
    };

    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " " + c.Selected.join(' ').toStdString());
        // Every case rebuilds the three squares from a cleared document, so the cases do not
        // depend on each other.
        Doc.ClearWithNewPage();
        SetPage(1000, 600);
        for (int i = 0; i < 3; ++i) {
            const PItem node = Add("ActionLayerAddRectangle", QRectF(100 + 50 * i, 100 + 50 * i, 300, 300));
            Item(node).Caption = QStringList{"Red", "Green", "Blue"}[i];
            Item(node).Fill.Color = colours[i];
            // With no stroke, the pixel at a probe shows only fill colour.
            Item(node).Stroke.Kind = TBrushKind::None;
        }
        Doc.DeSelectAll(false);
        for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
            Item(node).SetIsSelected(c.Selected.contains(Item(node).Caption));
        Doc.ClientsUpdateItems(nullptr);
        Doc.ClientsUpdateSelection(nullptr);
        // An empty history makes one Undo return exactly to the order before the command.
        Doc.ResetUndo();
        expectShown(before, "before");

        // From Blue, Green, Red, Front with Red and Green selected gives Red, Green, Blue: the
        // selected pair reaches the front in reversed relative order, as in every row.
        Trigger(c.Action);
        expectShown(c.Order, "after the command");
        // The list keeps exactly the selected items selected after the reorder.
        for (const QString& caption : listOrder())
            EXPECT_EQ(tree->findItems(caption, Qt::MatchExactly)[0]->isSelected(),
                      c.Selected.contains(caption))
                << caption.toStdString();
        Trigger("ActionUndo");
        expectShown(before, "after Undo");
        Trigger("ActionRedo");
        expectShown(c.Order, "after Redo");
        // Reloads the file that the last check saved, so the order must survive a save and a load.
        ASSERT_TRUE(Doc.LoadFromFile(file));
        expectShown(c.Order, "opened again");
    }
}

TEST_F(DocEditTest, APageResizeRefitsTheViewAndAColourChangeKeepsTheZoom)
{
    const PItem box = Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    Trigger("ActionZoomIn");
    const float zoomed = View().ControlScale();
    // A colour change through the property panel.
    auto* colour = PropertyPanel()->findChild<QPushButton*>(QStringLiteral("ColorButtonFillColor1"));
    ASSERT_NE(colour, nullptr);
    {
        ScriptedPresenter script;
        // The scripted colour dialog returns this colour and is confirmed with OK.
        script.Expect(QStringLiteral("Change color|")).Color(0xFF00AA00).Click(mrOk);
        colour->click();
    }
    EXPECT_EQ(Item(box).Fill.Color, 0xFF00AA00u);
    // A colour change leaves the manual zoom exactly as it was.
    EXPECT_EQ(View().ControlScale(), zoomed);

    // A new page size through the page settings fits the page anew.
    ScriptedPresenter script;
    AnswerPageSettings(script, {QStringLiteral("Pixel"), 300, 3000, 600});
    Trigger("ActionDocProperties");
    Settle();
    // The width triples from 1000 to 3000 while the height stays 600, so the box's x goes from 100
    // to 300 and its width from 200 to 600, with y and height unchanged.
    EXPECT_EQ(PageItem().SizeX, 3000);
    // A page three times as wide has to fit at well under half of the previous zoomed scale.
    EXPECT_LT(View().ControlScale(), zoomed / 2);
    // The realign box was checked: the rectangle grew with the page.
    EXPECT_EQ(Item(box).BoundsRect(), QRectF(300, 100, 600, 100));
}

TEST_F(DocEditTest, EmbeddedInTheShellsDialogItStaysTheDesignersAndKeepsItsDocument)
{
    // The root is taken out of its fixture parent so that the dialog can embed it.
    Root()->hide();
    Root()->setParent(nullptr);
    TnDlg dlg;
    ScriptedPresenter script;
    script.Expect(QStringLiteral("Pramolith|"))
        .Do([&](TnDlgEx& ADlg) {
            EXPECT_EQ(ADlg.EmbedControl(), Root());
            EXPECT_EQ(Root()->window(), ADlg.LayoutMain()->window());
            Trigger("ActionLayerAddText");
        })
        .Click(mrClose);
    dlg.Msg(QStringLiteral("Pramolith|")).Embed(Root()).ButtonClose().AllowResize().Show();
    ASSERT_NE(Designer->LayoutDocEdit(), nullptr);
    // After closing, the root is handed back without a parent, and the designer still has its
    // widgets.
    EXPECT_EQ(Root()->parentWidget(), nullptr);
    EXPECT_EQ(Doc.DITree().Count(), 2);

    script.Expect(QStringLiteral("Pramolith|"))
        .Do([&](TnDlgEx&) {
            EXPECT_EQ(Designer->DocTree(), &Doc);
            EXPECT_EQ(Widget<QTreeWidget>("TreeViewDoc")->topLevelItemCount(), 1);
            Trigger("ActionLayerAddRectangle");
        })
        .Click(mrClose);
    // The second showing finds the same document with its one listed item, and a rectangle brings
    // the count to 3.
    dlg.Msg(QStringLiteral("Pramolith|")).Embed(Root()).ButtonClose().Show();
    EXPECT_EQ(Doc.DITree().Count(), 3);
}

TEST_F(DocEditTest, ADestroyedDesignerLeavesItsDocumentAlone)
{
    Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    Designer.reset();
    // Destroying the designer unregisters all of its clients from the document.
    EXPECT_TRUE(Doc.DocClients().isEmpty());
    // Edited afterwards, the document reaches no freed observer, row or control.
    Doc.InsertItem(TDocItemKind::Ellipse, true);
    Doc.SelectAll(true);
    Doc.ModifyItems({TEnumOption::EnumForward, TEnumOption::SelectedOnly}, TModifyClientOperation::Hide);
    Doc.AddUndoSnapshot();
    Doc.Undo();
    Doc.DeleteSelected();
    Doc.ClearWithNewPage();
    EXPECT_EQ(Doc.DITree().Count(), 1);
}

TEST_F(DocEditTest, AHostFreedWithTheDesignersWidgetsInsideLeavesTheDesignerSafe)
{
    Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    auto* host = new QWidget();
    Root()->setParent(host);
    // Deleting the host also deletes the root and every child widget, through Qt's parent
    // ownership.
    delete host;
    // The designer notices that its widget is gone.
    EXPECT_EQ(Designer->LayoutDocEdit(), nullptr);
    // The refresh and the fit run on; the document goes on being edited and shown nowhere.
    Designer->BestFit();
    // Lets pending refresh and fit work run after the widgets are gone.
    Settle(600);
    Doc.InsertItem(TDocItemKind::Ellipse, true);
    Doc.DeleteSelected();
    Designer.reset();
    Doc.ClearWithNewPage();
    // Destroying the designer later still unregisters everything.
    EXPECT_TRUE(Doc.DocClients().isEmpty());
}

TEST_F(DocEditTest, AnotherDocumentReplacesTheFirstAndANullDocumentDetaches)
{
    Add("ActionLayerAddRectangle", QRectF(100, 100, 200, 100));
    TDocTree other;
    Designer->SetDocTree(&other);
    EXPECT_TRUE(Doc.DocClients().isEmpty());
    // Three clients register on the new document, and the third refers to it.
    ASSERT_EQ(other.DocClients().size(), 3);
    EXPECT_EQ(other.DocClients()[2]->DocTree, &other);
    // The new document holds only its page, which the list does not show as a row.
    EXPECT_EQ(Widget<QTreeWidget>("TreeViewDoc")->topLevelItemCount(), 0);
    Trigger("ActionLayerAddEllipse");
    EXPECT_EQ(Widget<QTreeWidget>("TreeViewDoc")->topLevelItemCount(), 1);
    Designer->SetDocTree(nullptr);
    // A null document unregisters every client from the previous one.
    EXPECT_TRUE(other.DocClients().isEmpty());
    Trigger("ActionLayerAddEllipse");
    // After detaching, the action no longer reaches the old document, which keeps its page and one
    // ellipse.
    EXPECT_EQ(other.DITree().Count(), 2);
}

// The template a participant's card comes from: a photo that is missing, the participant's name
// and a QR code with the access code.
void BuildCard(TDocTree& ADoc)
{
    TDocItem& page = *ADoc.DocItems(ADoc.Page());
    page.SizeX = 600;
    page.SizeY = 400;
    page.DPI = 300;
    page.Fill.Color = 0xFFFFFFFF;
    // Tells the clients about the changed page before the items are added.
    ADoc.ClientsUpdateItem(ADoc.Page(), nullptr);
    // Inserts an item of the given kind, gives it its bounds and no stroke, applies ASet, and then
    // notifies the clients.
    const auto add = [&](TDocItemKind AKind, const QRectF& ABounds,
                         const std::function<void(TDocItem&)>& ASet) {
        const PItem node = ADoc.InsertItem(AKind, false);
        TDocItem& item = *ADoc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Stroke.Kind = TBrushKind::None;
        ASet(item);
        ADoc.ClientsUpdateItem(node, nullptr);
    };
    add(TDocItemKind::Image, QRectF(20, 20, 200, 260),
        [](TDocItem& I) { I.Filename = QStringLiteral("[IndivPhoto1]"); });
    add(TDocItemKind::Text, QRectF(240, 20, 340, 80), [](TDocItem& I) {
        I.SetText(QStringLiteral("[Firstname] [Lastname]"));
        I.Fill.Color = 0xFF000000;
        I.TextSettings.Name = QStringLiteral("DejaVu Sans");
        I.TextSettings.Size = 14;
    });
    add(TDocItemKind::Code, QRectF(380, 180, 200, 200), [](TDocItem& I) {
        I.SetText(QStringLiteral("[Access Code]"));
        I.Fill.Color = 0xFF000000;
    });
}

TEST(DocEditInstance, ANeverShownPreviewInstanceRendersAParticipantsOutput)
{
    TDocTree doc;
    TFormDocEdit designer;
    designer.SetDocTree(&doc);
    designer.SetMode(TDocEditMode::Preview);
    // With missing images hidden, a photo that fails to load leaves the page's white fill and no
    // marker.
    designer.DocViewer().HideMissingImages = true;
    BuildCard(doc);
    // Name and value pairs for the placeholders; the photo path does not exist.
    doc.PlaceHolderList().SetCommaText(QStringLiteral(
        "Firstname=Anna,Lastname=Berg,Access Code=QX-4711-AB,IndivPhoto1=/nonexistent/anna.jpg"));
    // The counter is reset so that it counts only the render that follows.
    designer.DocViewer().MissingImageCount = 0;
    doc.ClientsUpdateItems(nullptr);
    // The designer's widget is never shown, yet it can still render.
    EXPECT_FALSE(designer.LayoutDocEdit()->isVisible());

    QImage card;
    ASSERT_TRUE(designer.MakeScreenShot(card));
    // The screenshot has the page's own pixel size, not the window's.
    EXPECT_EQ(card.size(), QSize(600, 400));
    EXPECT_EQ(designer.DocViewer().MissingImageCount, 1);
    // The missing photo is hidden, not drawn as a cross.
    EXPECT_EQ(card.pixel(120, 150), 0xFFFFFFFFu);
    // The crop from (360, 160), 240 by 240, surrounds the 200 by 200 code box at (380, 180) with a
    // 20-pixel margin and is converted to RGB32 for the reader.
    QImage code = card.copy(360, 160, 240, 240).convertToFormat(QImage::Format_RGB32);
    const DecodedCode read = ReadCode(code, QStringLiteral("QRCode"));
    ASSERT_TRUE(read.Valid);
    EXPECT_EQ(read.Text, QStringLiteral("QX-4711-AB"));
    // The text is there too.
    bool ink = false;
    // Looks in the text box's area for any dark pixel, that is, one with a grey value under 100.
    for (int x = 240; x < 580 && !ink; ++x)
        for (int y = 20; y < 100 && !ink; ++y)
            ink = qGray(card.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
}

TEST(DocEditInstance, ScreenshotsOfFullAndPreview)
{
    for (const TDocEditMode mode : {TDocEditMode::Full, TDocEditMode::Preview}) {
        TDocTree doc;
        TFormDocEdit designer;
        designer.Init(QStringLiteral("/* Dark */ QWidget { background: #3B3B3B; color: #E0E0E0; }"),
                      QStringLiteral("toolbutton"));
        designer.SetDocTree(&doc);
        designer.SetMode(mode);
        BuildCard(doc);
        doc.PlaceHolderList().SetCommaText(
            QStringLiteral("Firstname=Anna,Lastname=Berg,Access Code=QX-4711-AB"));
        doc.ClientsUpdateItems(nullptr);
        doc.SelectAll(true);
        // A fixed window size gives every screenshot the same 1200 by 800 size, checked below.
        designer.LayoutDocEdit()->resize(1200, 800);
        designer.LayoutDocEdit()->show();
        designer.BestFit();
        // Lets layout and painting finish before the grab.
        Settle(100);
        const QImage shot = designer.LayoutDocEdit()->grab().toImage();
        const QString name = QStringLiteral("designer-%1.png").arg(nRttiTools::EnumToStr(mode));
        // Each mode's screenshot is saved under its own name, built from the mode's name.
        ASSERT_TRUE(shot.save(QDir(ScreenshotFolder()).filePath(name)));
        EXPECT_TRUE(ShowsSomething(shot)) << name.toStdString();
        // The page is in the middle, on the dark viewer background.
        EXPECT_EQ(shot.size(), QSize(1200, 800));
    }
}

} // namespace
