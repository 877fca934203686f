/*
 * Checks TnControlViewer, a scrolling view that shows one QGraphicsWidget control scaled by a zoom
 * inside a layout parent box. It covers zoom clamping, centring, wheel zoom, best fit, panning,
 * double-click fit, batched updates and letting go of the control. The fixture shows an 800 x 600
 * viewer; Show resizes the shared Page and passes it to SetControl, which fits it to the view.
 * LayoutParent's rectangle is the control's size times the zoom, and its position is where the
 * page box sits.
 */
#include "Fmx.nControlViewer.h"

#include "EventLoop.h"
#include "Fmx.nSelection.h"
#include "ViewerMouse.h"

#include <QGraphicsRectItem>
#include <QGraphicsWidget>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace ViewerMouse;

namespace {
class ControlViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Viewer.resize(800, 600);
        Viewer.show();
        Settle();
    }

    // A control of the given size, shown in the viewer.
    void Show(qreal AWidth, qreal AHeight)
    {
        Page.resize(AWidth, AHeight);
        Viewer.SetControl(&Page);
        Settle();
    }

    QScrollBar& H() { return *Viewer.horizontalScrollBar(); }
    QScrollBar& V() { return *Viewer.verticalScrollBar(); }

    // Page is declared before Viewer, so the viewer is destroyed first and lets go of the control
    // before Page goes.
    QGraphicsWidget Page;
    TnControlViewer Viewer;
};
} // namespace

TEST_F(ControlViewerTest, ZoomIsClampedAndTinyChangesChangeNothing)
{
    // The zoom is kept between 0.05 and 2; at 2 the 800 x 600 control fills a 1600 x 1200 box.
    Show(800, 600);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 1.0f);
    Viewer.SetControlScale(5);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 2.0f);
    EXPECT_EQ(Viewer.LayoutParent()->rect().size(), QSizeF(1600, 1200));
    Viewer.SetControlScale(0);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 0.05f);

    Viewer.SetControlScale(2);
    Settle();
    // Moved off centre so that any re-centring would show.
    H().setValue(0);
    int resized = 0;
    Viewer.OnLayoutParentResize = [&] { ++resized; };
    // A change of 0.00005 is ignored outright: the zoom stays exactly 2 and no resize is reported.
    Viewer.SetControlScale(2 - 0.00005f);
    EXPECT_EQ(Viewer.ControlScale(), 2.0f);
    EXPECT_EQ(resized, 0);
    EXPECT_EQ(H().value(), 0) << "an ignored change must not re-centre the view";
}

TEST_F(ControlViewerTest, EveryZoomChangeCentresTheView)
{
    Show(800, 600);
    Viewer.SetControlScale(2);
    Settle();
    ASSERT_GT(H().maximum(), 0);
    EXPECT_NEAR(H().value(), H().maximum() / 2, 1);
    EXPECT_NEAR(V().value(), V().maximum() / 2, 1);
}

TEST_F(ControlViewerTest, ThreeWheelNotchesZoomTo112)
{
    Show(800, 600);
    ASSERT_FLOAT_EQ(Viewer.ControlScale(), 1.0f);
    for (int i = 0; i < 3; ++i)
        Wheel(Viewer, QPointF(400, 300), 1);
    // Each notch adds 0.04: 1 + 3 x 0.04 = 1.12, and one notch back gives 1.08.
    EXPECT_NEAR(Viewer.ControlScale(), 1.12f, 1e-5f);
    Wheel(Viewer, QPointF(400, 300), -1);
    EXPECT_NEAR(Viewer.ControlScale(), 1.08f, 1e-5f);

    Viewer.SetMouseScaling(false);
    Wheel(Viewer, QPointF(400, 300), 1);
    EXPECT_NEAR(Viewer.ControlScale(), 1.08f, 1e-5f);
}

TEST_F(ControlViewerTest, BestFit)
{
    // Showing a control fits it, enlarging up to the limit.
    Show(2400, 3000);
    // The fit is the smaller ratio, min(800 / 2400, 600 / 3000) = 0.2, and the box 480 wide is
    // centred at (800 - 480) / 2 = 160.
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 0.2f);
    EXPECT_EQ(Viewer.LayoutParent()->pos(), QPointF(160, 0));
    // 0.2 in single precision: a few millionths of a pixel more.
    EXPECT_NEAR(Viewer.LayoutParent()->rect().width(), 480, 1e-4);
    EXPECT_NEAR(Viewer.LayoutParent()->rect().height(), 600, 1e-4);
    EXPECT_EQ(Viewer.viewport()->size(), QSize(800, 600)) << "no scroll bar for the overshoot";
    // Without enlarging, the fit still shrinks the control to 0.2.
    Viewer.BestFit(false);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 0.2f);

    Show(200, 100);
    // A 200 x 100 control would fit at 4 but is clamped to 2; BestFit(false) caps the zoom at 1,
    // and BestFit(true) enlarges it back to 2.
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 2.0f);
    Viewer.BestFit(false);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 1.0f);
    Viewer.BestFit(true);
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 2.0f);
}

TEST_F(ControlViewerTest, ScrollBarsShowingDoNotShrinkTheFit)
{
    Show(2400, 3000);
    Viewer.SetControlScale(1);
    Settle();
    ASSERT_LT(Viewer.viewport()->width(), 800) << "the bars are expected to show at zoom 1";
    // The fit is worked out on the full view, not on the viewport shrunk by the bars.
    Viewer.BestFit(true);
    Settle();
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 0.2f);
    EXPECT_EQ(Viewer.viewport()->size(), QSize(800, 600));
    EXPECT_EQ(Viewer.LayoutParent()->pos(), QPointF(160, 0));
}

TEST_F(ControlViewerTest, SmallPageIsCentredOnTheBackground)
{
    Show(200, 100);
    Viewer.SetBackgroundColor(0xFF204060);
    Viewer.BestFit(false);
    Settle();
    // At zoom 1 the 200 x 100 box sits at ((800 - 200) / 2, (600 - 100) / 2).
    EXPECT_EQ(Viewer.LayoutParent()->pos(), QPointF(300, 250));
    EXPECT_EQ(Viewer.BackgroundColor(), 0xFF204060u);
    const QImage shot = Viewer.viewport()->grab().toImage();
    // grab returns device pixels, so view positions are scaled by the device pixel ratio.
    const auto at = [&](int x, int y) { return shot.pixel(QPoint(x, y) * shot.devicePixelRatio()); };
    EXPECT_EQ(at(10, 10), 0xFF204060u);
    EXPECT_EQ(at(400, 300), 0xFFFFFFFFu) << "the page box";
    // x 299 is the pixel just left of the box.
    EXPECT_EQ(at(299, 300), 0xFF204060u);
}

TEST_F(ControlViewerTest, LargePageStartsTopLeftAndPansWithTheLeftButton)
{
    Show(2400, 3000);
    Viewer.SetControlScale(1);
    Settle();
    EXPECT_EQ(Viewer.LayoutParent()->pos(), QPointF(0, 0));
    const int h = H().value(), v = V().value();
    // The content follows the mouse: moving it 50 left and 20 up scrolls 50 right and 20 down.
    Drag(Viewer, QPointF(400, 300), QPointF(350, 280));
    EXPECT_EQ(H().value(), h + 50);
    EXPECT_EQ(V().value(), v + 20);

    // With moving off, the same drag leaves the scroll bars where they were.
    Viewer.SetMouseMoving(false);
    Drag(Viewer, QPointF(400, 300), QPointF(300, 200));
    EXPECT_EQ(H().value(), h + 50);
    EXPECT_EQ(V().value(), v + 20);
}

TEST_F(ControlViewerTest, ADragThatAnItemTakesDoesNotPan)
{
    Show(2400, 3000);
    Viewer.SetControlScale(1);
    Settle();
    TnSelection frame(&Page);
    // In the middle of the view whatever the scroll position.
    const QPointF centre = Page.mapFromScene(Viewer.mapToScene(QPoint(400, 300)));
    frame.setGeometry(QRectF(centre - QPointF(50, 50), QSizeF(100, 100)));
    const int h = H().value(), v = V().value();
    Drag(Viewer, QPointF(400, 300), QPointF(350, 280));
    EXPECT_EQ(H().value(), h);
    EXPECT_EQ(V().value(), v);
    // The frame takes the drag instead and moves by (-50, -20), which puts it (100, 70) before the
    // centre.
    EXPECT_EQ(frame.pos(), centre - QPointF(100, 70));
}

TEST_F(ControlViewerTest, DoubleClickOnTheBackgroundFits)
{
    Show(2400, 3000);
    Viewer.SetMouseBestFit(false);
    Viewer.SetControlScale(1);
    // With mouse best fit off, a double click leaves the zoom at 1; with it on, the double click
    // fits to 0.2.
    DoubleClick(Viewer, QPointF(400, 300));
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 1.0f);
    Viewer.SetMouseBestFit(true);
    DoubleClick(Viewer, QPointF(400, 300));
    EXPECT_FLOAT_EQ(Viewer.ControlScale(), 0.2f);
}

TEST_F(ControlViewerTest, NoControlShowsA100x100Page)
{
    Show(2400, 3000);
    // With no control the viewer shows a 100 x 100 page of its own and takes the old control out
    // of its scene.
    Viewer.SetControl(nullptr);
    EXPECT_EQ(Viewer.ScaledLayout()->rect().size(), QSizeF(100, 100));
    EXPECT_EQ(Viewer.LayoutParent()->rect().size(), QSizeF(100, 100) * Viewer.ControlScale());
    EXPECT_EQ(Page.scene(), nullptr);
}

TEST_F(ControlViewerTest, TheControlKeepsExactPageCoordinates)
{
    Show(2400, 3000);
    // At zoom 0.2 the page box starts at x 160: view (208, 60) is page (240, 300).
    const QPointF onPage = Page.mapFromScene(Viewer.mapToScene(QPoint(208, 60)));
    EXPECT_NEAR(onPage.x(), 240, 1e-3);
    EXPECT_NEAR(onPage.y(), 300, 1e-3);
    // The control's scale equals the zoom in single precision.
    EXPECT_DOUBLE_EQ(Page.sceneTransform().m11(), 0.2f);
    Viewer.SetControlScale(0.37f);
    Settle();
    EXPECT_DOUBLE_EQ(Page.sceneTransform().m11(), 0.37f);
    // The control's origin sits at the page box's corner.
    EXPECT_EQ(Page.mapToScene(QPointF(0, 0)), Viewer.LayoutParent()->pos());
}

TEST_F(ControlViewerTest, UpdatesRealignOnceAtTheEnd)
{
    Show(800, 600);
    int resized = 0;
    Viewer.OnLayoutParentResize = [&] { ++resized; };
    Viewer.BeginUpdate();
    // Updates nest: only the outermost EndUpdate applies the zoom, and it reports one resize.
    Viewer.BeginUpdate();
    Viewer.SetControlScale(0.5f);
    Viewer.EndUpdate();
    EXPECT_EQ(resized, 0);
    EXPECT_EQ(Viewer.LayoutParent()->rect().size(), QSizeF(800, 600));
    Viewer.EndUpdate();
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(Viewer.LayoutParent()->rect().size(), QSizeF(400, 300));
}

TEST_F(ControlViewerTest, TheControlFollowsItsOwnSize)
{
    Show(800, 600);
    // Resizing the control alone lays out the box again, centred at ((800 - 400) / 2, (600 - 300)
    // / 2).
    Page.resize(400, 300);
    EXPECT_EQ(Viewer.LayoutParent()->rect().size(), QSizeF(400, 300));
    EXPECT_EQ(Viewer.LayoutParent()->pos(), QPointF(200, 150));
}

TEST(ControlViewer, TheControlIsNotOwned)
{
    QGraphicsWidget first, second;
    first.resize(100, 100);
    second.resize(100, 100);
    auto viewer = std::make_unique<TnControlViewer>();
    viewer->SetControl(&first);
    EXPECT_EQ(first.scene(), viewer->scene());
    // Replacing the control takes the first one out of the scene and off its parent, and
    // destroying the viewer does the same for the second.
    viewer->SetControl(&second);
    EXPECT_EQ(first.scene(), nullptr);
    EXPECT_EQ(first.parentItem(), nullptr);
    viewer.reset();
    EXPECT_EQ(second.scene(), nullptr);
    EXPECT_EQ(second.parentItem(), nullptr);
}
