/*
 * Checks TnSelection, the selection frame that lives as a child of a page item. It covers which
 * handle a position hits, resizing down to a minimum size, Alt for a fixed ratio at corners,
 * moving, parent bounds, the cursor, disabled and hidden frames, setter limits, the menu button,
 * listener callbacks, painting and zoom-dependent sizes. The plain TSelectionEx and TnPlotGrid
 * painting are checked as well. The fixture makes view and page pixels agree, so mouse positions
 * are page positions. OnTrack counts the updates during a drag, and OnChange counts the finished
 * drags.
 */
#include "Fmx.nSelection.h"

#include "EventLoop.h"
#include "Fmx.nControlViewer.h"
#include "ViewerMouse.h"

#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

using namespace ViewerMouse;

namespace {
// A page of 800 x 600 at zoom 1 in a view of that size, so that view and page pixels agree, with a
// frame at (100, 100, 40, 30).
class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Page.resize(800, 600);
        Viewer.resize(800, 600);
        Viewer.show();
        Viewer.SetControl(&Page);
        Settle();
        ASSERT_FLOAT_EQ(Viewer.ControlScale(), 1.0f);
        ASSERT_EQ(Page.mapToScene(QPointF(0, 0)), QPointF(0, 0));
        Frame.setGeometry(QRectF(100, 100, 40, 30));
        Frame.OnTrack = [this] { ++Tracks; };
        Frame.OnChange = [this] { ++Changes; };
    }

    QGraphicsWidget Page;
    // Frame is a child item of Page and is declared after it, so it is destroyed first and leaves
    // Page before Page goes. Viewer, declared last, releases Page before either.
    TnSelection Frame{&Page};
    TnControlViewer Viewer;
    int Tracks = 0;
    int Changes = 0;
};

// Paints the frame straight into a transparent image, shifted by AOrigin so that handles reaching
// past the frame's left and top edges land inside the image; no style option or widget is passed.
QImage Painted(TnSelection& AFrame, const QSize& ASize, const QPointF& AOrigin)
{
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(AOrigin);
    AFrame.paint(&painter, nullptr, nullptr);
    return image;
}
} // namespace

TEST_F(SelectionTest, LeftHandleStopsAtTheMinimumWithTheRightEdgeFixed)
{
    // (100, 115) is the middle of the left edge.
    Press(Viewer, QPointF(100, 115));
    Move(Viewer, QPointF(110, 115));
    // The left edge follows the mouse to 110 while the right edge stays at 140.
    EXPECT_EQ(Frame.geometry(), QRectF(110, 100, 30, 30));
    Move(Viewer, QPointF(300, 115));
    // The width stops at 15, so the left edge stops at 140 - 15 = 125.
    EXPECT_EQ(Frame.geometry(), QRectF(125, 100, 15, 30));
    // Each move counts as one track; the change comes only with the release.
    EXPECT_EQ(Tracks, 2);
    EXPECT_EQ(Changes, 0);
    Release(Viewer, QPointF(300, 115));
    EXPECT_EQ(Changes, 1);

    // The right handle alike: the left edge stays.
    Drag(Viewer, QPointF(140, 115), QPointF(0, 115));
    // The frame is already at the minimum, so pulling its right edge left changes nothing.
    EXPECT_EQ(Frame.geometry(), QRectF(125, 100, 15, 30));
    Frame.setGeometry(QRectF(100, 100, 40, 30));
    Drag(Viewer, QPointF(140, 115), QPointF(20, 115));
    // Starting from 100 to 140, the right edge stops at 100 + 15.
    EXPECT_EQ(Frame.geometry(), QRectF(100, 100, 15, 30));
}

TEST_F(SelectionTest, ASmallFrameIsGrabbedBySideHandlesFirst)
{
    Frame.SetMinSize(1);
    Frame.setGeometry(QRectF(100, 100, 4, 4));
    // (100, 100) is in the zones of Left, Top and LeftTop: Left wins, the height stays.
    Drag(Viewer, QPointF(100, 100), QPointF(90, 96));
    // The pointer ends at x 90, so the left edge goes there and the width grows to 14; the 4
    // upward pixels do nothing.
    EXPECT_EQ(Frame.geometry(), QRectF(90, 100, 14, 4));
}

TEST_F(SelectionTest, AltKeepsTheRatioAtCornersOnly)
{
    Press(Viewer, QPointF(140, 130), Qt::AltModifier);
    EXPECT_TRUE(Frame.Proportional());
    // The corner moves by (40, 60), and the 40 : 30 ratio is kept at 80 x 60.
    Move(Viewer, QPointF(180, 190), Qt::AltModifier);
    QRectF r = Frame.geometry();
    EXPECT_NEAR(r.width(), 80, 1e-4);
    EXPECT_NEAR(r.height(), 60, 1e-4);
    // Towards nothing: the shorter side stops at the minimum, the ratio holds.
    Move(Viewer, QPointF(101, 101), Qt::AltModifier);
    r = Frame.geometry();
    // The height stops at the minimum of 15, so the width is 15 x 40 / 30 = 20, with the top-left
    // corner fixed.
    EXPECT_NEAR(r.width(), 20, 1e-4);
    EXPECT_NEAR(r.height(), 15, 1e-4);
    EXPECT_EQ(r.topLeft(), QPointF(100, 100));
    Release(Viewer, QPointF(101, 101), Qt::AltModifier);

    // Without Alt the corner follows the mouse.
    Frame.setGeometry(QRectF(100, 100, 40, 30));
    Drag(Viewer, QPointF(140, 130), QPointF(180, 190));
    EXPECT_FALSE(Frame.Proportional());
    EXPECT_EQ(Frame.geometry(), QRectF(100, 100, 80, 90));
    // A side handle ignores Alt.
    Frame.setGeometry(QRectF(100, 100, 40, 30));
    Drag(Viewer, QPointF(140, 115), QPointF(200, 150), Qt::AltModifier);
    EXPECT_EQ(Frame.geometry(), QRectF(100, 100, 100, 30));
}

TEST_F(SelectionTest, DraggingInsideMovesTheFrame)
{
    Drag(Viewer, QPointF(120, 115), QPointF(150, 135));
    // The frame moves by the drag's (30, 20); one move gives one track, and the release gives one
    // change.
    EXPECT_EQ(Frame.geometry(), QRectF(130, 120, 40, 30));
    EXPECT_EQ(Tracks, 1);
    EXPECT_EQ(Changes, 1);
}

TEST_F(SelectionTest, MovesArrivingFasterThanRepaintsMoveTheFrameOnlyOnce)
{
    // A quick drag delivers several moves before the scene repaints; each must move the frame
    // by its own distance only.
    Press(Viewer, QPointF(120, 115));
    for (int step = 1; step <= 5; ++step)
        Move(Viewer, QPointF(120 + 10 * step, 115));
    Release(Viewer, QPointF(170, 115));
    // The pointer ends 50 to the right and the frame moves 50 in all, so each move added only its
    // own step.
    EXPECT_EQ(Frame.geometry(), QRectF(150, 100, 40, 30));
}

TEST_F(SelectionTest, ParentBoundsKeepTheFrameOnThePage)
{
    Frame.setGeometry(QRectF(700, 100, 40, 30));
    Drag(Viewer, QPointF(720, 115), QPointF(900, 115));
    // Without bounds the frame reaches 700 + 180 = 880, past the page's width of 800.
    EXPECT_EQ(Frame.pos(), QPointF(880, 100)) << "free without parent bounds";

    Frame.SetParentBounds(true);
    Frame.setGeometry(QRectF(700, 100, 40, 30));
    Drag(Viewer, QPointF(720, 115), QPointF(900, 115));
    // With bounds the frame stops at 800 - 40.
    EXPECT_EQ(Frame.pos(), QPointF(760, 100));
    // Resizing past the left edge cuts the width instead.
    Frame.setGeometry(QRectF(10, 100, 40, 30));
    Drag(Viewer, QPointF(10, 115), QPointF(-30, 115));
    // The left edge stops at 0 while the right edge stays at 50.
    EXPECT_EQ(Frame.geometry(), QRectF(0, 100, 50, 30));
}

TEST_F(SelectionTest, TheCursorFollowsTheHandleUnderTheMouse)
{
    struct
    {
        QPointF Pos;
        TGrabHandle Handle;
        Qt::CursorShape Cursor;
    } const cases[] = {
        {{100, 115}, TGrabHandle::Left, Qt::SizeHorCursor},
        {{120, 101}, TGrabHandle::Top, Qt::SizeVerCursor},
        {{140, 130}, TGrabHandle::RightBottom, Qt::SizeFDiagCursor},
        {{141, 99}, TGrabHandle::RightTop, Qt::SizeBDiagCursor},
        {{120, 115}, TGrabHandle::None, Qt::SizeAllCursor},
    };
    // Each position is hovered in turn and its handle and cursor are checked. (141, 99) lies just
    // outside the corner yet still hits it, and the interior gives the move cursor.
    for (const auto& c : cases) {
        Hover(Viewer, c.Pos);
        EXPECT_EQ(Frame.HotHandle(), c.Handle) << c.Pos.x() << "," << c.Pos.y();
        EXPECT_EQ(Frame.cursor().shape(), c.Cursor) << c.Pos.x() << "," << c.Pos.y();
    }
    // Hovers a handle first, so that going to (400, 400), outside the frame, has a handle to
    // clear.
    Hover(Viewer, QPointF(100, 115));
    Hover(Viewer, QPointF(400, 400));
    EXPECT_EQ(Frame.HotHandle(), TGrabHandle::None) << "leaving the frame";
}

TEST_F(SelectionTest, ADisabledFrameIgnoresTheMouse)
{
    Frame.setEnabled(false);
    Drag(Viewer, QPointF(120, 115), QPointF(150, 135));
    Drag(Viewer, QPointF(100, 115), QPointF(50, 115));
    // Neither the move nor the resize took effect, and no callback ran.
    EXPECT_EQ(Frame.geometry(), QRectF(100, 100, 40, 30));
    EXPECT_EQ(Tracks, 0);
    EXPECT_EQ(Changes, 0);
}

TEST_F(SelectionTest, AHiddenSelectionPaintsNothingButStillTakesTheMouse)
{
    Frame.SetHideSelection(true);
    const QImage image = Painted(Frame, QSize(60, 50), QPointF(10, 10));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    // A handle sticking out still hits.
    EXPECT_TRUE(Frame.contains(QPointF(-2, -2)));
    // The hidden frame still moves by the drag.
    Drag(Viewer, QPointF(120, 115), QPointF(150, 135));
    EXPECT_EQ(Frame.pos(), QPointF(130, 120));
}

TEST_F(SelectionTest, SettersKeepTheirLowerLimits)
{
    // Each setter raises a value below its floor to that floor: grip 1, button 5, minimum size 1,
    // and 0.05 for the grid's frequency and marks.
    Frame.SetGripSize(0.5f);
    EXPECT_FLOAT_EQ(Frame.GripSize(), 1.0f);
    Frame.SetButtonSize(2);
    EXPECT_FLOAT_EQ(Frame.ButtonSize(), 5.0f);
    Frame.SetMinSize(0);
    EXPECT_EQ(Frame.MinSize(), 1);
    TnPlotGrid grid;
    grid.SetFrequency(0);
    EXPECT_FLOAT_EQ(grid.Frequency(), 0.05f);
    grid.SetMarks(-3);
    EXPECT_FLOAT_EQ(grid.Marks(), 0.05f);
}

TEST_F(SelectionTest, TheHandleZonesGrowTheFramesArea)
{
    Frame.SetGripSize(7);
    const QRectF bounds = Frame.boundingRect();
    // The painted area covers the handle circles and their stroke.
    EXPECT_LE(bounds.left(), -7 - Frame.HandleStroke().widthF());
    EXPECT_GE(bounds.right(), 40 + 7 + Frame.HandleStroke().widthF());
    // 6 outside the left edge hits the Left handle, 9 outside misses (the mouse is a whole pixel).
    Drag(Viewer, QPointF(94, 115), QPointF(90, 115));
    // The left edge goes to the pointer at 90, not to 96, so the offset of the grab is not kept.
    EXPECT_EQ(Frame.geometry(), QRectF(90, 100, 50, 30));
    Frame.setGeometry(QRectF(100, 100, 40, 30));
    Drag(Viewer, QPointF(91, 115), QPointF(80, 115));
    EXPECT_EQ(Frame.geometry(), QRectF(100, 100, 40, 30));
}

TEST_F(SelectionTest, TheMenuButtonClicks)
{
    int clicks = 0;
    Frame.OnButtonClick = [&] { ++clicks; };
    Frame.setGeometry(QRectF(100, 100, 60, 50));
    Press(Viewer, QPointF(110, 110));
    Release(Viewer, QPointF(110, 110));
    // (110, 110) is (10, 10) inside the frame, where the button would be.
    EXPECT_EQ(clicks, 0) << "the button is off";
    Frame.SetShowButton(true);
    // The button rectangle is in frame coordinates, so (10, 10) lies inside it.
    EXPECT_EQ(Frame.ButtonRect(), QRectF(3, 3, 20, 20));
    Press(Viewer, QPointF(110, 110));
    Release(Viewer, QPointF(110, 110));
    EXPECT_EQ(clicks, 1);
    // (40, 40) lies inside the frame but outside the button.
    Press(Viewer, QPointF(140, 140));
    Release(Viewer, QPointF(140, 140));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SelectionTest, MouseEventsReachTheListenersAfterTheFrame)
{
    std::vector<QString> calls;
    Frame.OnSelectionMouseDown = [&](Qt::MouseButtons, Qt::KeyboardModifiers, const QPointF& APos) {
        // The listeners get frame coordinates: x 120 is 20 from the frame's left edge.
        calls.push_back(QStringLiteral("down %1").arg(APos.x()));
    };
    Frame.OnSelectionMouseMove = [&](Qt::MouseButtons AButtons, Qt::KeyboardModifiers, const QPointF&) {
        // The scene also hovers the frame around a click.
        if (AButtons != Qt::NoButton)
            calls.push_back(QStringLiteral("move %1 at %2").arg(int(AButtons)).arg(Frame.pos().x()));
    };
    Frame.OnSelectionMouseUp = [&](Qt::MouseButtons, Qt::KeyboardModifiers, const QPointF&) {
        calls.push_back(QStringLiteral("up after %1").arg(Changes));
    };
    Drag(Viewer, QPointF(120, 115), QPointF(150, 115));
    // Each listener runs after the frame has acted: the move sees the frame already at 130, and
    // the release sees the change already counted.
    EXPECT_EQ(calls, (std::vector<QString>{"down 20", "move 1 at 130", "up after 1"}));
}

TEST_F(SelectionTest, PaintingDrawsHandlesAndGreysThemWhenDisabled)
{
    Frame.SetGripSize(7);
    std::vector<QRectF> painted;
    Frame.OnSelectionPaint = [&](QPainter&, const QRectF& ARect) { painted.push_back(ARect); };
    Frame.OnSelectionPainted = [&](QPainter&, const QRectF& ARect) { painted.push_back(ARect); };
    QImage image = Painted(Frame, QSize(60, 50), QPointF(10, 10));
    // The paint hook gets the frame's whole rectangle, and the painted hook gets one inset by 0.5
    // on each side.
    EXPECT_EQ(painted, (std::vector<QRectF>{QRectF(0, 0, 40, 30), QRectF(0.5, 0.5, 39, 29)}));
    // Left handle centre (0.5, 15) -> (10, 25); right-bottom corner (39.5, 29.5) -> (49, 39).
    EXPECT_EQ(image.pixel(10, 25), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(49, 39), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(30, 25)), 0) << "the fill is of kind none";
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << "outside the handle circle";

    Frame.setEnabled(false);
    image = Painted(Frame, QSize(60, 50), QPointF(10, 10));
    // A disabled frame paints its handles grey.
    EXPECT_EQ(image.pixel(10, 25), 0xFF808080u);
}

TEST_F(SelectionTest, ThePlainFrameMarksTheHotHandleRed)
{
    TSelectionEx plain(&Page);
    plain.setGeometry(QRectF(300, 300, 40, 30));
    // (300, 315) is the middle of the plain frame's left edge.
    Hover(Viewer, QPointF(300, 315));
    ASSERT_EQ(plain.HotHandle(), TGrabHandle::Left);
    QImage image(60, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(10, 10);
    plain.paint(&painter, nullptr, nullptr);
    painter.end();
    // The hot handle is red and the others stay white.
    EXPECT_EQ(image.pixel(10, 25), 0xFFFF0000u) << "hot";
    EXPECT_EQ(image.pixel(50, 25), 0xFFFFFFFFu) << "the right handle";
    EXPECT_EQ(qAlpha(image.pixel(30, 25)), 0);
}

TEST(SelectionZoom, HandlesKeepTheirScreenSizeAtEveryZoom)
{
    QGraphicsWidget page;
    page.resize(1600, 1200);
    TnSelection frame(&page);
    TnControlViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    // The frame follows the zoom only through this hook.
    viewer.OnLayoutParentResize = [&] { frame.ApplyZoom(viewer.ControlScale()); };
    viewer.SetControl(&page);
    Settle();
    // 800 / 1600 and 600 / 1200 both give 0.5.
    ASSERT_FLOAT_EQ(viewer.ControlScale(), 0.5f);
    // Each size is its screen size divided by the zoom: grip 7, handle stroke 3, button 20, button
    // stroke 3 and frame stroke 2.
    EXPECT_FLOAT_EQ(frame.GripSize(), 14.0f);
    EXPECT_FLOAT_EQ(frame.HandleStroke().widthF(), 6.0f);
    EXPECT_FLOAT_EQ(frame.ButtonSize(), 40.0f);
    EXPECT_FLOAT_EQ(frame.ButtonStroke().widthF(), 6.0f);
    EXPECT_FLOAT_EQ(frame.Stroke().widthF(), 4.0f);

    // Page (200, 200, 100, 100) shows at view (100, 100, 50, 50); the grip reaches 7 view pixels:
    // 6 outside hits, 9 outside misses.
    frame.setGeometry(QRectF(200, 200, 100, 100));
    Drag(viewer, QPointF(94, 125), QPointF(84, 125));
    // The press at view 94 is page 188, 12 outside the edge at 200. The pointer ends at view 84,
    // which is page 168, and the left edge goes there.
    EXPECT_EQ(frame.geometry(), QRectF(168, 200, 132, 100));
    frame.setGeometry(QRectF(200, 200, 100, 100));
    // View 91 is page 182, 18 outside the edge, and misses.
    Drag(viewer, QPointF(91, 125), QPointF(72, 125));
    EXPECT_EQ(frame.geometry(), QRectF(200, 200, 100, 100));

    viewer.SetControlScale(2);
    // At zoom 2 the same screen sizes come out at half their size in page units.
    EXPECT_FLOAT_EQ(frame.GripSize(), 3.5f);
    EXPECT_FLOAT_EQ(frame.Stroke().widthF(), 1.0f);
}

TEST(PlotGrid, EveryMarksThLineInFullColourTheOthersFaint)
{
    TnPlotGrid grid;
    grid.resize(100, 100);
    grid.SetFrequency(10);
    grid.SetMarks(10);
    grid.SetLineFill(QPen(Qt::black));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    grid.paint(&painter, nullptr, nullptr);
    painter.end();
    // Lines fall every 10 pixels from 0, and with marks 10 only one line in ten is drawn in full
    // black.
    EXPECT_EQ(qRed(image.pixel(0, 5)), 0) << "the first vertical line";
    EXPECT_EQ(qRed(image.pixel(5, 0)), 0) << "the first horizontal line";
    // Black at alpha 0.4 over white leaves 255 x 0.6 = 153.
    EXPECT_NEAR(qRed(image.pixel(10, 5)), 153, 2) << "alpha 0.4";
    EXPECT_NEAR(qRed(image.pixel(5, 90)), 153, 2);
    // (5, 5) and (95, 95) lie between lines.
    EXPECT_EQ(qRed(image.pixel(5, 5)), 255);
    EXPECT_EQ(qRed(image.pixel(95, 95)), 255);
}
