// The designer as a new user meets it: a template built through the widgets alone, saved and
// opened again, and an edit in the property panel on several selected layers.
#include "Form.DocEdit.h"

#include "DocEditFixture.h"
#include "Form.DocProp.h"
#include "Obj.DocClientDocView.h"
#include "TestFiles.h"
#include "ToolObj.nFileDialog.h"
#include "TurnedPhoto.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <utility>

namespace {

class DocEditWorkflowTest : public DocEditFixture
{
protected:
    QTemporaryDir Dir;

    template <typename T> T* Panel(const char* AName)
    {
        QWidget* panel = Designer->FormDocProp().LayoutDocControlProp();
        auto* control = panel->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(control, nullptr) << AName;
        return control;
    }
    QString Photo()
    {
        const QString file = QDir(Dir.path()).filePath(QStringLiteral("anna.jpg"));
        QImage photo(300, 400, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 60));
        EXPECT_TRUE(photo.save(file, "JPG"));
        return file;
    }
    QString Lines(TDocTree& ADoc) { return ADoc.SaveToString(QString(), false, false); }
};

TEST_F(DocEditWorkflowTest, ATemplateBuiltThroughTheWidgetsIsSavedAndOpensAgain)
{
    const QString photo = Photo();
    const QString layout = QDir(Dir.path()).filePath(QStringLiteral("Student card.Tessora"));
    ScriptedPresenter script;

    // New: the page settings of an ID card in millimetres.
    AnswerPageSettings(script, {QStringLiteral("MM"), 300, 85.6, 54});
    Trigger("ActionFileNew");
    EXPECT_EQ(PageItem().SizeX, 1011);
    EXPECT_EQ(PageItem().SizeY, 638);
    EXPECT_EQ(PageItem().Units, TnUnits::MM);
    // The default placeholders are there to choose from.
    EXPECT_EQ(Doc.PlaceHolderList().Count(), 32);

    Trigger("ActionLayerAddText");
    const PItem text = Doc.FocusedItem();
    Panel<QPlainTextEdit>("MemoText")->setPlainText(QStringLiteral("[Firstname] [Lastname]"));
    Trigger("ActionLayerAddBarcode");
    const PItem code = Doc.FocusedItem();
    Panel<QPlainTextEdit>("MemoCodeText")->setPlainText(QStringLiteral("[Access Code]"));
    Trigger("ActionLayerAddImage");
    const PItem image = Doc.FocusedItem();
    script.ExpectFileOpen(QStringLiteral("Select Image File"), photo);
    Panel<QPushButton>("ButtonImageFilenameBrowse")->click();

    EXPECT_EQ(Item(text).Text(), QStringLiteral("[Firstname] [Lastname]"));
    EXPECT_EQ(Item(code).Text(), QStringLiteral("[Access Code]"));
    EXPECT_EQ(Item(image).Filename, photo);
    EXPECT_EQ(Widget<QTreeWidget>("TreeViewDoc")->topLevelItemCount(), 3);
    Designer->UpdateGUI();
    EXPECT_TRUE(Designer->FileDialog().IsModified());

    script.ExpectFileSave(QStringLiteral("Save layout"), layout);
    Trigger("ActionFileSaveAs");
    EXPECT_FALSE(Designer->FileDialog().IsModified());
    EXPECT_EQ(script.Pending(), 0);

    // A fresh designer opens the same layers.
    TDocTree reloaded;
    TFormDocEdit other;
    other.SetDocTree(&reloaded);
    script.ExpectFileOpen(QStringLiteral("Open layout"), layout);
    other.LayoutDocEdit()->findChild<QAction*>(QStringLiteral("ActionFileOpen"))->trigger();
    EXPECT_EQ(Lines(reloaded), Lines(Doc));
    EXPECT_EQ(
        other.LayoutDocEdit()->findChild<QTreeWidget*>(QStringLiteral("TreeViewDoc"))->topLevelItemCount(),
        3);
    QImage a, b;
    ASSERT_TRUE(Designer->MakeScreenShot(a));
    ASSERT_TRUE(other.MakeScreenShot(b));
    EXPECT_EQ(a, b);
}

TEST_F(DocEditWorkflowTest, APhotoStoredTurnedShowsUprightOnThePageAndInTheSavedLayout)
{
    SetPage(1000, 600);
    const QString photo = QDir(Dir.path()).filePath(QStringLiteral("portrait.jpg"));
    writeAll(photo, TurnedPhoto::TurnedJpeg(TurnedPhoto::Quarters(300, 400)));
    const QRect box(100, 100, 300, 400);
    ScriptedPresenter script;
    Trigger("ActionLayerAddImage");
    const PItem image = Doc.FocusedItem();
    Item(image).SetBoundsRect(box);
    script.ExpectFileOpen(QStringLiteral("Select Image File"), photo);
    Panel<QPushButton>("ButtonImageFilenameBrowse")->click();
    ASSERT_EQ(Item(image).Filename, photo);
    QImage page;
    ASSERT_TRUE(Designer->MakeScreenShot(page));
    EXPECT_EQ(TurnedPhoto::QuartersIn(page, box), "0 1 2 3");

    // The layout embeds the file's bytes as they are; opened again, they show upright too.
    const QString layout = QDir(Dir.path()).filePath(QStringLiteral("Portrait.Tessora"));
    ASSERT_TRUE(Doc.SaveToFile(layout));
    ASSERT_TRUE(QFile::remove(photo));
    TDocTree reloaded;
    TFormDocEdit other;
    other.SetDocTree(&reloaded);
    ASSERT_TRUE(reloaded.LoadFromFile(layout));
    ASSERT_TRUE(other.MakeScreenShot(page));
    EXPECT_EQ(TurnedPhoto::QuartersIn(page, box), "0 1 2 3");
}

TEST_F(DocEditWorkflowTest, OpacityOnThreeSelectedLayersIsOneChangeAndOneUndo)
{
    SetPage(1000, 600);
    const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
    const PItem b = Add("ActionLayerAddEllipse", QRectF(200, 10, 100, 100));
    const PItem c = Add("ActionLayerAddText", QRectF(400, 10, 100, 100));
    Doc.ResetUndo();
    // Shift-clicking in the list adds rows; the last one is focused and shown in the panel.
    QTreeWidget* tree = Widget<QTreeWidget>("TreeViewDoc");
    for (int row = 2; row >= 0; --row)
        tree->topLevelItem(row)->setSelected(true);
    tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(Doc.SelectedCount(), 3);
    ASSERT_EQ(Doc.FocusedItem(), c);
    const auto withoutOpacity = [&](PItem APItem) {
        QString line = Item(APItem).AsStr();
        line.remove(QRegularExpression(QStringLiteral("Opacity=[^,]*")));
        return line;
    };
    const QStringList before = {withoutOpacity(a), withoutOpacity(b), withoutOpacity(c)};

    Panel<QSpinBox>("SpinEditOpacity")->setValue(50);
    for (const PItem node : {a, b, c})
        EXPECT_FLOAT_EQ(Item(node).Opacity, 0.5f);
    EXPECT_EQ((QStringList{withoutOpacity(a), withoutOpacity(b), withoutOpacity(c)}), before);
    // The page shows it: half of the rectangle's colour on white.
    QImage page;
    ASSERT_TRUE(Designer->MakeScreenShot(page));
    EXPECT_NE(page.pixel(50, 50), Item(a).Fill.Color);

    Trigger("ActionUndo");
    EXPECT_FALSE(Doc.CanUndo());
    for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
        EXPECT_FLOAT_EQ(Item(node).Opacity, 1.0f);
}

TEST_F(DocEditWorkflowTest, ADeselectingClickLeavesTheFormOnASelectedLayerAndEditsOnlyTheSelected)
{
    SetPage(1000, 600);
    QTreeWidget* tree = Widget<QTreeWidget>("TreeViewDoc");
    // A Ctrl-click on the row of the item, as the mouse gives it.
    const auto ctrlClickRow = [&](PItem ANode) {
        QTreeWidgetItem* row = tree->findItems(Item(ANode).Caption, Qt::MatchExactly)[0];
        const QPoint pos = tree->visualItemRect(row).center();
        QWidget* viewport = tree->viewport();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::ControlModifier);
            QApplication::sendEvent(viewport, &event);
        }
    };
    // A Shift press on the item's control on the page (inside the selection frame the frame
    // takes the mouse, so the press is given to the page as its control would receive it).
    const auto shiftClickPage = [&](PItem ANode) {
        Designer->DocViewer().ControlMouseDown(TDocClientDocView::ControlOf(&Item(ANode), 1),
                                               Qt::ShiftModifier);
    };
    const std::pair<const char*, std::function<void(PItem)>> clicks[] = {
        {"Ctrl-click in the layer list", ctrlClickRow}, {"Shift-click on the page", shiftClickPage}};
    for (const auto& [how, click] : clicks) {
        SCOPED_TRACE(how);
        Doc.ClearWithNewPage();
        SetPage(1000, 600);
        const PItem a = Add("ActionLayerAddRectangle", QRectF(10, 10, 100, 100));
        const PItem b = Add("ActionLayerAddEllipse", QRectF(200, 10, 100, 100));
        const PItem c = Add("ActionLayerAddText", QRectF(400, 10, 100, 100));
        Item(a).Opacity = 0.2f;
        Item(b).Opacity = 0.4f;
        Item(c).Opacity = 0.6f;
        Doc.SelectAll(true);
        Doc.SetFocusedItem(c);
        ASSERT_EQ(Designer->FormDocProp().Item(), c);
        ASSERT_EQ(Panel<QSpinBox>("SpinEditOpacity")->value(), 60);

        // The focused layer leaves the selection: the form shows one that stays selected.
        click(c);
        EXPECT_FALSE(Item(c).IsSelected());
        const PItem shown = Doc.FocusedItem();
        ASSERT_TRUE(shown == a || shown == b);
        EXPECT_EQ(Designer->FormDocProp().Item(), shown);
        EXPECT_EQ(Panel<QSpinBox>("SpinEditOpacity")->value(), shown == a ? 20 : 40);
        EXPECT_EQ(tree->currentItem()->text(0), Item(shown).Caption);

        Panel<QSpinBox>("SpinEditOpacity")->setValue(90);
        EXPECT_FLOAT_EQ(Item(a).Opacity, 0.9f);
        EXPECT_FLOAT_EQ(Item(b).Opacity, 0.9f);
        EXPECT_FLOAT_EQ(Item(c).Opacity, 0.6f);
        EXPECT_EQ(Panel<QSpinBox>("SpinEditOpacity")->value(), 90);

        // A layer that is not the focused one leaves: the focus stays.
        const PItem other = shown == a ? b : a;
        click(other);
        EXPECT_EQ(Doc.FocusedItem(), shown);
        EXPECT_EQ(Designer->FormDocProp().Item(), shown);
        // The last one leaves: nothing is focused or shown, and an edit has nothing to change.
        click(shown);
        EXPECT_EQ(Doc.SelectedCount(), 0);
        EXPECT_EQ(Doc.FocusedItem(), nullptr);
        EXPECT_EQ(Designer->FormDocProp().Item(), nullptr);
    }
}

} // namespace
