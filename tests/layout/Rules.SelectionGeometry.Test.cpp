/*
 * Checks the selection frame's geometry rules. It covers which grab handle a point in frame
 * coordinates falls on and whether the point hits the frame at all. It covers how a handle drag
 * resizes under a minimum size, an aspect lock, a rotation centre and parent bounds, and how a
 * move is held inside the parent. It also checks the cursor per handle and where plot grid lines
 * fall. Drag chains the two resize steps, handing ResizeByHandle's pivot (shifted back into parent
 * coordinates) and size on to PlaceResized.
 */
#include "Rules.SelectionGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
using G = TSelectionGeometry;
const QPointF Middle(0.5, 0.5);

// The defaults give the 15 that sides stop at in ResizeKeepsTheOppositeSides, no aspect lock and
// no parent bounds.
struct TDrag
{
    int MinSize = 15;
    bool Proportional = false;
    // Null leaves the frame unclipped: a Top drag to -5 gives y -5 without a parent and 0 with a
    // 200 x 100 one.
    const QSizeF* Parent = nullptr;
    QPointF Center = Middle;
};

// The frame's bounds in its parent after dragging AHandle to AMouse (parent coordinates), the
// frame being unturned at scale 1 so that local = parent - top-left.
QRectF Drag(const QRectF& AFrame, TGrabHandle AHandle, const QPointF& AMouse, const TDrag& AOptions = {})
{
    const QPointF origin = AFrame.topLeft();
    // Taken from the frame before the drag, so 40 x 30 gives 1.3333 however far the mouse goes.
    const float ratio = static_cast<float>(AFrame.width() / AFrame.height());
    const TSelectionResize step = G::ResizeByHandle(AHandle, AMouse - origin, AFrame.size(), AOptions.Center,
                                                    AOptions.MinSize, AOptions.Proportional, ratio);
    return G::PlaceResized(origin + step.Pivot, step.Size, AOptions.Center, AOptions.Parent);
}

// The ratio is held in single precision, as the frame's geometry is.
::testing::AssertionResult Near(const QRectF& AActual, const QRectF& AExpected)
{
    // Wide enough for the rounding of a float ratio such as 4 / 3.
    const double tolerance = 1e-4;
    if (std::abs(AActual.x() - AExpected.x()) < tolerance &&
        std::abs(AActual.y() - AExpected.y()) < tolerance &&
        std::abs(AActual.width() - AExpected.width()) < tolerance &&
        std::abs(AActual.height() - AExpected.height()) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << AActual.x() << "," << AActual.y() << " " << AActual.width() << "x" << AActual.height();
}

::testing::AssertionResult Near(const QSizeF& AActual, const QSizeF& AExpected)
{
    return Near(QRectF(QPointF(0, 0), AActual), QRectF(QPointF(0, 0), AExpected));
}
} // namespace

TEST(SelectionGeometry, HandleZonesOwnTheirLeftAndTopEdges)
{
    const QSizeF size(40, 20);
    // Each zone reaches grip units either side of its edge and is half-open: x = -3 lies in the
    // Left zone, x = 3 and -3.01 do not, and on the right 42.9 is inside while 43 is out.
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(0, 10)), TGrabHandle::Left);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(-3, 7)), TGrabHandle::Left);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(3, 10)), TGrabHandle::None);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(-3.01, 10)), TGrabHandle::None);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(20, -3)), TGrabHandle::Top);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(42.9, 22.9)), TGrabHandle::RightBottom);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(43, 20)), TGrabHandle::None);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(40, -1)), TGrabHandle::RightTop);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(0, 21)), TGrabHandle::LeftBottom);
}

TEST(SelectionGeometry, SideZonesWinOverCornersOnASmallFrame)
{
    // 4 x 4 with grip 3: every corner zone overlaps two side zones.
    const QSizeF size(4, 4);
    // (0, 0) is in the Left, Top and LeftTop zones and gives Left, so Left is also taken before
    // Top; (4, 4) likewise gives Right rather than Bottom.
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(0, 0)), TGrabHandle::Left);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(4, -2)), TGrabHandle::Top);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(4, 4)), TGrabHandle::Right);
    EXPECT_EQ(G::HandleAt(size, 3, QPointF(6, 6.5)), TGrabHandle::RightBottom);
}

TEST(SelectionGeometry, HitTestTakesTheHandlesThatStickOut)
{
    const QSizeF size(40, 20);
    // Besides the frame itself only the handle squares count: (-2, -2) at a corner and (20, 22)
    // below the bottom middle hit, while (10, -2) above the top edge away from its middle misses.
    EXPECT_TRUE(G::HitTest(size, 3, QPointF(20, 10)));
    EXPECT_TRUE(G::HitTest(size, 3, QPointF(-2, -2)));
    EXPECT_TRUE(G::HitTest(size, 3, QPointF(20, 22)));
    EXPECT_FALSE(G::HitTest(size, 3, QPointF(10, -2)));
    EXPECT_FALSE(G::HitTest(size, 3, QPointF(50, 10)));
}

TEST(SelectionGeometry, ResizeKeepsTheOppositeSides)
{
    // A side handle ignores the mouse's other coordinate, so those cases give it as 0. For
    // RightTop to (150, 120), the width becomes 50 and the top would reach 120 leaving 10, so the
    // height stops at 15 and the top at 130 - 15 = 115.
    const QRectF frame(100, 100, 40, 30);
    struct
    {
        TGrabHandle Handle;
        QPointF Mouse;
        QRectF Expected;
    } const cases[] = {
        {TGrabHandle::Right, {160, 0}, {100, 100, 60, 30}},
        {TGrabHandle::Bottom, {0, 150}, {100, 100, 40, 50}},
        {TGrabHandle::Left, {90, 0}, {90, 100, 50, 30}},
        {TGrabHandle::Top, {0, 80}, {100, 80, 40, 50}},
        {TGrabHandle::LeftTop, {90, 95}, {90, 95, 50, 35}},
        {TGrabHandle::RightTop, {150, 120}, {100, 115, 50, 15}}, // the height stops at 15
        {TGrabHandle::LeftBottom, {120, 160}, {120, 100, 20, 60}},
        {TGrabHandle::RightBottom, {170, 150}, {100, 100, 70, 50}},
        // The minimum size stops the dragged side, the opposite one stays.
        {TGrabHandle::Left, {300, 0}, {125, 100, 15, 30}},
        {TGrabHandle::Right, {50, 0}, {100, 100, 15, 30}},
        {TGrabHandle::Top, {0, 300}, {100, 115, 40, 15}},
        {TGrabHandle::Bottom, {0, 20}, {100, 100, 40, 15}},
        {TGrabHandle::RightBottom, {0, 0}, {100, 100, 15, 15}},
        {TGrabHandle::LeftTop, {500, 500}, {125, 115, 15, 15}},
    };
    for (const auto& c : cases) {
        const QRectF r = Drag(frame, c.Handle, c.Mouse);
        EXPECT_EQ(r, c.Expected) << "handle " << int(c.Handle) << ": " << r.x() << "," << r.y() << " "
                                 << r.width() << "x" << r.height();
    }
}

TEST(SelectionGeometry, ResizeAboutAnotherRotationCentre)
{
    TDrag options;
    options.Center = QPointF(0.25, 0.8);
    // The frame is unturned, so the kept sides stay where they would with the middle centre: Left
    // to 80 keeps the right edge at 140.
    EXPECT_EQ(Drag(QRectF(100, 100, 40, 30), TGrabHandle::Left, QPointF(80, 0), options),
              QRectF(80, 100, 60, 30));
    EXPECT_EQ(Drag(QRectF(100, 100, 40, 30), TGrabHandle::RightBottom, QPointF(150, 160), options),
              QRectF(100, 100, 50, 60));
}

TEST(SelectionGeometry, ProportionalCornersKeepTheRatioAndTheMinimum)
{
    const QRectF frame(100, 100, 40, 30); // ratio 4:3
    TDrag alt;
    alt.Proportional = true;
    // The dragged box is shrunk to the ratio inside it: 80 x 90 becomes 80 x 60, and 80 x 30
    // becomes 40 x 30 in the next case.
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::RightBottom, {180, 190}, alt), QRectF(100, 100, 80, 60)));
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::RightBottom, {180, 130}, alt), QRectF(100, 100, 40, 30)));
    // The opposite corner stays put.
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::LeftTop, {60, 70}, alt), QRectF(60, 70, 80, 60)));
    // The raw 120 x 200 fits as 120 x 90, with the right edge 140 and the top 100 kept.
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::LeftBottom, {20, 300}, alt), QRectF(20, 100, 120, 90)));
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::RightTop, {300, 10}, alt), QRectF(100, 10, 160, 120)));
    // Neither side below the minimum: the shorter side gets it.
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::RightBottom, {101, 101}, alt), QRectF(100, 100, 20, 15)));
    // At ratio 0.5 the width is the shorter side, giving 15 x 30 placed against the kept corner
    // (20, 40).
    EXPECT_TRUE(Near(Drag(QRectF(0, 0, 20, 40), TGrabHandle::LeftTop, {19, 39}, alt), QRectF(5, 10, 15, 30)));
    // A side handle ignores it.
    EXPECT_TRUE(Near(Drag(frame, TGrabHandle::Right, {200, 0}, alt), QRectF(100, 100, 100, 30)));
}

TEST(SelectionGeometry, ProportionalSize)
{
    EXPECT_TRUE(Near(G::ProportionalSize(QSizeF(80, 90), 4.0f / 3, 15), QSizeF(80, 60)));
    EXPECT_TRUE(Near(G::ProportionalSize(QSizeF(80, 30), 4.0f / 3, 15), QSizeF(40, 30)));
    // With a side at the minimum the result may outgrow the given size: 15 x 15 at ratio 2 becomes
    // 30 x 15, and at 0.5 becomes 15 x 30.
    EXPECT_TRUE(Near(G::ProportionalSize(QSizeF(15, 15), 2, 15), QSizeF(30, 15)));
    EXPECT_TRUE(Near(G::ProportionalSize(QSizeF(15, 15), 0.5f, 15), QSizeF(15, 30)));
    // No ratio (a frame without height at mouse down): nothing to keep.
    EXPECT_TRUE(Near(G::ProportionalSize(QSizeF(50, 20), 0, 15), QSizeF(50, 20)));
}

TEST(SelectionGeometry, ParentBoundsCutTheResizedFrame)
{
    const QSizeF parent(200, 100);
    TDrag bounded;
    bounded.Parent = &parent;
    // The dragged side stops at the parent's edge and the opposite one stays: the left stops at 0
    // keeping the right at 50, and the next corner stops at 200, 100.
    EXPECT_EQ(Drag(QRectF(10, 10, 40, 30), TGrabHandle::Left, {-20, 0}, bounded), QRectF(0, 10, 50, 30));
    EXPECT_EQ(Drag(QRectF(10, 10, 40, 30), TGrabHandle::RightBottom, {260, 150}, bounded),
              QRectF(10, 10, 190, 90));
    EXPECT_EQ(Drag(QRectF(10, 10, 40, 30), TGrabHandle::Top, {0, -5}), QRectF(10, -5, 40, 45));
    EXPECT_EQ(Drag(QRectF(10, 10, 40, 30), TGrabHandle::Top, {0, -5}, bounded), QRectF(10, 0, 40, 40));
}

TEST(SelectionGeometry, ParentBoundsStopAMovedFrameAtTheEdges)
{
    const QSizeF parent(200, 100);
    const QSizeF size(40, 30);
    // The top-left is held between 0 and parent minus size on each axis: 180 becomes 200 - 40 =
    // 160, and a y of 90 becomes 100 - 30 = 70.
    EXPECT_EQ(G::ClampMove(QPointF(180, 20), size, parent), QPointF(160, 20));
    EXPECT_EQ(G::ClampMove(QPointF(-5, -7), size, parent), QPointF(0, 0));
    EXPECT_EQ(G::ClampMove(QPointF(50, 90), size, parent), QPointF(50, 70));
    EXPECT_EQ(G::ClampMove(QPointF(50, 20), size, parent), QPointF(50, 20));
}

TEST(SelectionGeometry, Cursors)
{
    EXPECT_EQ(G::HandleCursor(TGrabHandle::None), Qt::SizeAllCursor);
    EXPECT_EQ(G::HandleCursor(TGrabHandle::Right), Qt::SizeHorCursor);
    EXPECT_EQ(G::HandleCursor(TGrabHandle::Top), Qt::SizeVerCursor);
    EXPECT_EQ(G::HandleCursor(TGrabHandle::RightBottom), Qt::SizeFDiagCursor);
    EXPECT_EQ(G::HandleCursor(TGrabHandle::LeftBottom), Qt::SizeBDiagCursor);
}

TEST(PlotGridGeometry, LinesRunOnPixelMiddlesAndEveryMarksThIsMarked)
{
    const QVector<TPlotGridLine> lines = G::PlotGridLines(100, 10, 10);
    ASSERT_EQ(lines.size(), 10);
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_FLOAT_EQ(lines[i].Pos, i * 10 + 0.5f);
        EXPECT_EQ(lines[i].Marked, i == 0);
    }
    QVector<float> marked;
    for (const TPlotGridLine& line : G::PlotGridLines(700, 30, 10))
        if (line.Marked) marked.push_back(line.Pos);
    // Spacing 30 over 700 gives lines up to 690.5, and every tenth one, from the first, is marked.
    EXPECT_EQ(marked, QVector<float>({0.5f, 300.5f, 600.5f}));
    // A spacing below the lower limit draws at the limit, never endlessly.
    EXPECT_EQ(G::PlotGridLines(1, 0, 10).size(), 20);
}

TEST(PlotGridGeometry, SpacingByUnitsAtThePageDpi)
{
    // Inch and cm lines lie a tenth of the unit apart and mm lines one unit apart, rounded to
    // whole pixels: 300 / 10 = 30, 300 / 25.4 = 11.81 -> 12 for mm and cm alike, 96 / 10 = 9.6 ->
    // 10; pixels give 10 at 300 dpi.
    EXPECT_EQ(G::PlotGridFrequency(TnUnits::Inch, 300), 30);
    EXPECT_EQ(G::PlotGridFrequency(TnUnits::MM, 300), 12); // 11.81
    EXPECT_EQ(G::PlotGridFrequency(TnUnits::CM, 300), 12);
    EXPECT_EQ(G::PlotGridFrequency(TnUnits::Pixel, 300), 10);
    EXPECT_EQ(G::PlotGridFrequency(TnUnits::Inch, 96), 10); // 9.6
}
