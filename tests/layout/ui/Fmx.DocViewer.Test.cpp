/*
 * Checks the designer's visual page, a TDocViewer fed by a TDocTree through TDocClientDocViewer.
 * It covers the fitted zoom, click and Shift-click selection, locked items, dragging the selection
 * frame with its undo snapshot, handle and grid sizes, and screenshots. DocViewerTest edits
 * document items directly and then calls ClientsUpdateItem or ClientsUpdateSelection, because the
 * viewer learns of changes only through those calls. At turns page positions into viewport pixels
 * before the ViewerMouse helpers send them, so the tests stay in page coordinates at any zoom. The
 * last two tests render one sample here and again in a child process at screen scale 2, and
 * compare the pixels.
 */
#include "Fmx.DocViewer.h"

#include "ChildProcessTest.h"
#include "DocViewerFixture.h"
#include "Fmx.nSelection.h"
#include "ViewerMouse.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewerMouse;

namespace {

// The designer's visual page on a document with a 400 x 300 page at 300 DPI, shown in an
// 800 x 600 view (so at zoom 2).
class DocViewerTest : public DocViewerFixture
{
protected:
    // The base has already settled once on its own new page; this second Settle lets the view lay
    // out the 400 x 300 page before any test reads the zoom or maps positions.
    DocViewerTest()
    {
        SetPage(400, 300, TnUnits::Inch);
        Settle();
    }

    TnControlViewer& View() { return *Viewer.ControlViewer(); }
    TnSelection& Frame() { return *Viewer.Selection(); }

    // Writes the page item's fields in place and then tells the observers; without
    // ClientsUpdateItem the viewer would keep the old page. The screenshot tests read the opaque
    // white fill as the empty page, and the units decide the grid spacing.
    void SetPage(float AWidth, float AHeight, TnUnits AUnits)
    {
        TDocItem& page = *Doc.DocItems(Doc.Page());
        page.SizeX = AWidth;
        page.SizeY = AHeight;
        page.DPI = 300;
        page.Units = AUnits;
        page.Fill.Color = 0xFFFFFFFF;
        Doc.ClientsUpdateItem(Doc.Page(), nullptr);
    }

    // The square has no stroke, so its pixels are its fill colour alone; setting its caption is
    // left to the caller.
    PItem AddSquare(const QRectF& ABounds, quint32 AColor)
    {
        const PItem node = Doc.InsertItem(TDocItemKind::Rectangle, false);
        TDocItem& item = *Doc.DocItems(node);
        item.SetBoundsRect(ABounds);
        item.Fill.Color = AColor;
        item.Stroke.Kind = TBrushKind::None;
        Doc.ClientsUpdateItem(node, nullptr);
        return node;
    }

    TDocItem& Item(PItem ANode) { return *Doc.DocItems(ANode); }

    // A page position in viewport pixels.
    QPointF At(const QPointF& APagePos)
    {
        // Goes from page widget to scene to viewport, so the result includes both the zoom and
        // where the page box sits in the view; at zoom 2 a page step of 10 becomes 20 viewport
        // pixels.
        return View().mapFromScene(Viewer.PageWidget()->mapToScene(APagePos));
    }
    void Click(const QPointF& APagePos, Qt::KeyboardModifiers AShift = Qt::NoModifier)
    {
        // Press and release at the same point with no move between them, so nothing is dragged.
        Press(View(), At(APagePos), AShift);
        Release(View(), At(APagePos), AShift);
    }

    QStringList Selected()
    {
        QStringList captions;
        // Walks the whole tree in its own order, in which a later-inserted item comes before an
        // earlier one; that is why B is listed before A.
        for (PItem node = Doc.DITree().First(); node; node = TDocNodeTree::Next(node))
            if (Item(node).IsSelected()) captions << Item(node).Caption;
        return captions;
    }
};

TEST_F(DocViewerTest, ShownAtTheFittedZoom)
{
    // 800 / 400 and 600 / 300 both give 2. The page widget keeps its size in page units, and with
    // nothing selected the frame is hidden.
    EXPECT_FLOAT_EQ(View().ControlScale(), 2);
    EXPECT_EQ(View().Control(), Viewer.PageWidget());
    EXPECT_EQ(Viewer.PageWidget()->size(), QSizeF(400, 300));
    EXPECT_EQ(Frame().parentItem(), Viewer.PageWidget());
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(DocViewerTest, ClickSelectsShiftClickTogglesOnlyThatItem)
{
    const PItem a = AddSquare(QRectF(20, 20, 80, 80), 0xFFFF0000);
    const PItem b = AddSquare(QRectF(200, 100, 100, 60), 0xFF00FF00);
    Item(a).Caption = QStringLiteral("A");
    Item(b).Caption = QStringLiteral("B");

    // (50, 50) lies in A only, so A becomes the sole selection and the focus, and the frame takes
    // A's bounds in page coordinates.
    Click(QPointF(50, 50));
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(Doc.FocusedItem(), a);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Frame().geometry(), QRectF(20, 20, 80, 80));

    // (250, 130) lies in B. The frame becomes the union, x 20 to 300 and y 20 to 160, hence 280 x
    // 140.
    Click(QPointF(250, 130), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(Frame().geometry(), QRectF(20, 20, 280, 140));

    // Inside the frame a press belongs to the frame; a Shift press on a selected item's control
    // deselects that item alone.
    Viewer.ControlMouseDown(TDocClientDocViewer::ControlOf(&Item(a), 0), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("B")});
    // With A dropped, the frame shrinks back to B's bounds.
    EXPECT_EQ(Frame().geometry(), QRectF(200, 100, 100, 60));

    // A click on the empty page clears the selection and hides the frame.
    Click(QPointF(380, 280));
    // (380, 280) lies outside both squares, and the focus returns to the page item itself.
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_EQ(Doc.FocusedItem(), Doc.Page());
}

TEST_F(DocViewerTest, LockedItemsLetClicksThroughAndDisabledMouseEventsChangeNothing)
{
    // The front square lies wholly inside the back one, so (70, 70) hits both.
    const PItem back = AddSquare(QRectF(20, 20, 200, 200), 0xFFFF0000);
    const PItem front = AddSquare(QRectF(50, 50, 50, 50), 0xFF0000FF);
    Item(front).IsLocked = true;
    // The lock reaches the viewer only through this update.
    Doc.ClientsUpdateItem(front, nullptr);
    Click(QPointF(70, 70));
    EXPECT_TRUE(Item(back).IsSelected());
    EXPECT_FALSE(Item(front).IsSelected());

    Doc.DeSelectAll(true);
    // (150, 150) lies in the back square only, so the click would select it if mouse events were
    // on.
    Viewer.SetDisableMouseEvents(true);
    Click(QPointF(150, 150));
    EXPECT_TRUE(Selected().isEmpty());
}

TEST_F(DocViewerTest, DraggingTheFrameMovesTheSelectedItemsWithOneUndoSnapshot)
{
    const PItem a = AddSquare(QRectF(20, 20, 80, 80), 0xFFFF0000);
    const PItem b = AddSquare(QRectF(200, 100, 100, 60), 0xFF00FF00);
    // A third square stays unselected, to show that only selected items move.
    AddSquare(QRectF(320, 200, 40, 40), 0xFF0000FF);
    Item(a).SetIsSelected(true);
    Item(b).SetIsSelected(true);
    Doc.ClientsUpdateSelection(nullptr);
    Doc.ResetUndo();
    ASSERT_FALSE(Doc.CanUndo());

    // Observers are refreshed after every step, the sender included.
    int refreshes = 0;
    // The original handler is kept and called so the viewer's own tracking still runs; the wrapper
    // only counts.
    const auto track = Viewer.OnSelectionTrack;
    Viewer.OnSelectionTrack = [&] {
        ++refreshes;
        track();
    };

    // (150, 90) lies inside the frame around A and B, so the press grabs the frame rather than an
    // item.
    const QPointF from = At(QPointF(150, 90));
    Press(View(), from);
    // The view repaints between the steps, as it does under a real mouse.
    for (int step = 1; step <= 5; ++step) {
        // Each step is (20, 12) viewport pixels, which is (10, 6) on the page at zoom 2; five
        // steps give (100, 60) on screen and (50, 30) on the page.
        Move(View(), from + QPointF(20 * step, 12 * step));
        Settle();
    }
    // The release is at the last move's point, so it adds no sixth refresh.
    Release(View(), from + QPointF(100, 60));
    Settle();

    EXPECT_EQ(refreshes, 5);
    // A goes from (20, 20) to (70, 50) and B from (200, 100) to (250, 130), each by (50, 30).
    EXPECT_NEAR(Item(a).PosX, 70, 0.01);
    EXPECT_NEAR(Item(a).PosY, 50, 0.01);
    EXPECT_NEAR(Item(b).PosX, 250, 0.01);
    EXPECT_NEAR(Item(b).PosY, 130, 0.01);
    EXPECT_EQ(Frame().geometry(), QRectF(70, 50, 280, 140));
    // MakeScreenShot fills an out parameter, so it is called inside a lambda to let the image be
    // const.
    const QImage page = [&] {
        QImage image;
        Viewer.MakeScreenShot(image);
        return image;
    }();
    // (75, 55) is inside A only, at A's new place.
    EXPECT_EQ(page.pixel(75, 55), 0xFFFF0000u);

    ASSERT_TRUE(Doc.CanUndo());
    // One undo brings every square back and leaves nothing more to undo, so the whole drag made a
    // single snapshot.
    Doc.Undo();
    EXPECT_FALSE(Doc.CanUndo());
    QList<float> xs;
    // Starts after the page item. In tree order the unmoved third square comes first, then B, then
    // A, each at its old x.
    for (PItem node = TDocNodeTree::Next(Doc.Page()); node; node = TDocNodeTree::Next(node))
        xs << Item(node).PosX;
    EXPECT_EQ(xs, (QList<float>{320, 200, 20}));
}

TEST_F(DocViewerTest, AClickOnTheFrameWithoutMovingTakesNoSnapshot)
{
    const PItem a = AddSquare(QRectF(20, 20, 80, 80), 0xFFFF0000);
    Item(a).SetIsSelected(true);
    Doc.ClientsUpdateSelection(nullptr);
    Doc.ResetUndo();
    // (60, 60) is inside the frame around A; the press and release come with no move between them.
    Press(View(), At(QPointF(60, 60)));
    Release(View(), At(QPointF(60, 60)));
    EXPECT_FALSE(Doc.CanUndo());
}

TEST_F(DocViewerTest, HandlesKeepTheirSizeOnScreen)
{
    // The expected values follow 7 / zoom for the grip and 2 / zoom for the stroke: 14 and 4 at
    // zoom 0.5, and a grip of 3.5 at zoom 2.
    View().SetControlScale(0.5f);
    EXPECT_FLOAT_EQ(Frame().GripSize(), 14);
    EXPECT_FLOAT_EQ(Frame().Stroke().widthF(), 4);
    View().SetControlScale(2);
    EXPECT_FLOAT_EQ(Frame().GripSize(), 3.5f);
}

TEST_F(DocViewerTest, GridSpacingFollowsThePageUnits)
{
    // For an inch page at 300 DPI the grid is expected at 30 with every 10th line marked. It hangs
    // under the page widget and covers the whole page.
    Viewer.SetShowPlotGrid(true);
    EXPECT_TRUE(Viewer.ShowPlotGrid());
    EXPECT_FLOAT_EQ(Viewer.PlotGrid()->Frequency(), 30);
    EXPECT_FLOAT_EQ(Viewer.PlotGrid()->Marks(), 10);
    EXPECT_EQ(Viewer.PlotGrid()->parentItem(), Viewer.PageWidget());
    EXPECT_EQ(Viewer.PlotGrid()->geometry(), QRectF(0, 0, 400, 300));

    // The grid lets clicks through to the items under it.
    const PItem a = AddSquare(QRectF(20, 20, 80, 80), 0xFFFF0000);
    Click(QPointF(50, 50));
    EXPECT_TRUE(Item(a).IsSelected());

    // The frequency is read after the grid is shown again with millimetre units in place.
    SetPage(400, 300, TnUnits::MM);
    Viewer.SetShowPlotGrid(true);
    EXPECT_FLOAT_EQ(Viewer.PlotGrid()->Frequency(), 12);
    Viewer.SetShowPlotGrid(false);
    EXPECT_FALSE(Viewer.ShowPlotGrid());
}

TEST_F(DocViewerTest, ScreenShotIsThePageAtItsPixelSizeWhateverTheView)
{
    AddSquare(QRectF(20, 20, 80, 80), 0xFFFF0000);
    const PItem b = AddSquare(QRectF(200, 100, 100, 60), 0xFF00FF00);
    Item(b).SetIsSelected(true);
    Doc.ClientsUpdateSelection(nullptr);
    Viewer.SetShowPlotGrid(true);
    QImage atTwo;
    ASSERT_TRUE(Viewer.MakeScreenShot(atTwo));
    View().SetControlScale(0.5f);
    QImage atHalf;
    ASSERT_TRUE(Viewer.MakeScreenShot(atHalf));
    EXPECT_EQ(atHalf.size(), QSize(400, 300));
    // The shots at zoom 2 and 0.5 match pixel for pixel at the page's size. (200, 130) is on B's
    // left edge, where a frame line would lie, and (30, 150) below A sits at a multiple of the
    // grid spacing, so neither frame nor grid can show there.
    EXPECT_EQ(atHalf, atTwo);
    // Neither frame nor grid, and the view is left as it was.
    EXPECT_EQ(atHalf.pixel(200, 130), 0xFF00FF00u);
    EXPECT_EQ(atHalf.pixel(30, 150), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(View().ControlScale(), 0.5f);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(Viewer.ShowPlotGrid());
}

TEST_F(DocViewerTest, TheViewShowsTheEffectPictureScaledByTheZoom)
{
    const PItem node = AddSquare(QRectF(50, 50, 300, 200), 0xFF808080);
    // With the bevel on, the item draws an edge band that is not its flat fill colour.
    Item(node).MiscSettings.SetValueBool(QStringLiteral("BevelEnabled"), true);
    Doc.ClientsUpdateItem(node, nullptr);
    // Counts the pixels from AFrom along the row up to the first pixel of the exact fill colour,
    // which measures the band at the item's left side; it stops at the image width if that colour
    // never comes.
    const auto band = [](const QImage& AImage, int AFrom, int ARow) {
        int x = AFrom;
        while (x < AImage.width() && AImage.pixel(x, ARow) != 0xFF808080u)
            ++x;
        return x - AFrom;
    };
    QImage page;
    ASSERT_TRUE(Viewer.MakeScreenShot(page));
    // At page size the item starts at x 50, and row 150 is its middle.
    const int full = band(page, 50, 150);
    EXPECT_GT(full, 40);

    View().SetControlScale(0.5f);
    Settle();
    // The layout parent holds the zoomed page, so rendering its scene rectangle into an image of
    // the same size gives the page as the view shows it, with the origin at the page box corner.
    const QRectF box = View().LayoutParent()->sceneBoundingRect();
    QImage shown(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        View().scene()->render(&painter, QRectF(QPointF(0, 0), box.size()), box);
    }
    // At zoom 0.5 the item starts at x 25 with its middle at row 75, and the band should be half
    // as wide, within 2 pixels.
    EXPECT_NEAR(band(shown, 25, 75), full / 2.0, 2);
}

// --- The same pixels on any screen. ---

const char* const SampleFileVariable = "VEMITRA_DOCVIEWER_SAMPLE_PNG";

// Both halves of the screen test call this, so both build the same page. It is a 600 x 380 page in
// a 640 x 480 view, with a rotated, shadowed text item using a placeholder and markup, and a code
// item, shot at zoom 0.37.
QImage RenderSample()
{
    ShownDocument shown(QSize(640, 480));
    TDocTree& doc = shown.Doc;
    TDocViewer& viewer = shown.Viewer;
    TDocItem& page = *doc.DocItems(doc.Page());
    page.SizeX = 600;
    page.SizeY = 380;
    doc.ClientsUpdateItem(doc.Page(), nullptr);
    doc.PlaceHolderList().SetValue(QStringLiteral("Firstname"), QStringLiteral("Zoë <Anna>"));
    const PItem text = doc.InsertItem(TDocItemKind::Text, false);
    TDocItem& item = *doc.DocItems(text);
    item.SetBoundsRect(QRectF(20, 20, 400, 120));
    item.SetText(QStringLiteral("<B>[Firstname]</B> Müller, 7b"));
    item.TextSettings.Name = QStringLiteral("DejaVu Sans");
    item.TextSettings.Size = 9;
    item.RotationAngle = 8;
    item.MiscSettings.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    doc.ClientsUpdateItem(text, nullptr);
    const PItem code = doc.InsertItem(TDocItemKind::Code, false);
    doc.DocItems(code)->SetBoundsRect(QRectF(440, 200, 140, 140));
    doc.ClientsUpdateItem(code, nullptr);
    viewer.ControlViewer()->SetControlScale(0.37f);
    QImage image;
    viewer.MakeScreenShot(image);
    return image;
}

// The half of the next test that runs in a child process with another screen; only there does
// it exist.
CHILD_PROCESS_TEST(DocViewerScreen, ChildRendersTheSample, SampleFileVariable)
{
    // The parent passes the output path through this variable.
    const QString file = qEnvironmentVariable(SampleFileVariable);
    QImage sample = RenderSample();
    // The device pixel ratio is written into the image so the parent can check that the child
    // really ran at the other screen scale.
    sample.setText(QStringLiteral("Ratio"),
                   QString::number(QGuiApplication::primaryScreen()->devicePixelRatio(), 'f', 1));
    ASSERT_TRUE(sample.save(file));
}

TEST(DocViewerScreen, SamePixelsOnAnyScreen)
{
    // The shot is at the page's own size, whatever the 640 x 480 view and the zoom of 0.37.
    const QImage want = RenderSample().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(want.size(), QSize(600, 380));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_SCALE_FACTOR 2 gives the child's screen a device pixel ratio of 2, which the parent
    // checks.
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QLatin1String(SampleFileVariable), file);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test binary with only the child half selected.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DocViewerScreen.ChildRendersTheSample")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // The channels are merged, so on failure the child's whole output is shown.
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    const QImage got(file);
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.text(QStringLiteral("Ratio")), QStringLiteral("2.0"));
    // Both images are converted to one format so that only the pixels are compared.
    EXPECT_EQ(got.convertToFormat(QImage::Format_ARGB32), want);
}

} // namespace
