/*
 * Checks the viewer's zoom arithmetic: clamping a scale to the allowed range, wheel zoom, best fit
 * of a page into a view, the centred page box and the scrollable content rectangle around it.
 */
#include "Rules.ViewerGeometry.h"

#include <gtest/gtest.h>

namespace {
const float Min = TViewerGeometry::DefaultScaleMin;
const float Max = TViewerGeometry::DefaultScaleMax;

// Unwraps a best-fit result and clamps it to the default range; value() throws on an empty result,
// so this only serves cases that yield one.
float Clamped(std::optional<float> AScale)
{
    return TViewerGeometry::ClampScale(AScale.value(), Min, Max);
}
} // namespace

TEST(ViewerGeometry, ScaleIsClampedToTheAllowedRange)
{
    // The default range runs from 0.05 to 2.0.
    EXPECT_FLOAT_EQ(TViewerGeometry::ClampScale(5, Min, Max), 2.0f);
    EXPECT_FLOAT_EQ(TViewerGeometry::ClampScale(0, Min, Max), 0.05f);
    EXPECT_FLOAT_EQ(TViewerGeometry::ClampScale(0.7f, Min, Max), 0.7f);
    // SameScale tolerates a difference of 0.00005 but not 0.0002.
    EXPECT_TRUE(TViewerGeometry::SameScale(1.0f, 1.00005f));
    EXPECT_FALSE(TViewerGeometry::SameScale(1.0f, 1.0002f));
}

TEST(ViewerGeometry, EachWheelNotchChangesTheZoomBy004)
{
    float scale = 1;
    for (int i = 0; i < 3; ++i)
        scale = TViewerGeometry::WheelScale(scale, 120);
    // Notches add 0.04 each rather than multiply: three give 1.12, not 1.04 cubed.
    EXPECT_NEAR(scale, 1.12f, 1e-5f);
    EXPECT_NEAR(TViewerGeometry::WheelScale(1, -240), 0.92f, 1e-6f);
}

TEST(ViewerGeometry, BestFit)
{
    struct
    {
        QSizeF Page;
        bool Enlarge;
        float Expected;
    } const cases[] = {
        {{2400, 3000}, false, 0.2f}, {{2400, 3000}, true, 0.2f},
        {{200, 100}, false, 1.0f},   {{200, 100}, true, 2.0f}, // 4 before the upper limit
        {{1600, 600}, false, 0.5f},  {{100000, 100}, true, 0.05f},
    };
    // Best fit is the smaller of the view-to-page ratios: 2400 x 3000 in 800 x 600 gives
    // min(0.333, 0.2) = 0.2. Without Enlarge it stops at 1, and a page 100000 wide gives 0.008,
    // clamped up to 0.05.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Clamped(TViewerGeometry::BestFitScale(c.Page, QSizeF(800, 600), c.Enlarge)),
                        c.Expected)
            << c.Page.width() << " x " << c.Page.height() << " enlarge " << c.Enlarge;
}

TEST(ViewerGeometry, BestFitOfNothingKeepsTheZoom)
{
    // A view that has no area yet (or an empty page) must not yield an endless zoom.
    EXPECT_FALSE(TViewerGeometry::BestFitScale(QSizeF(200, 100), QSizeF(0, 600), true));
    EXPECT_FALSE(TViewerGeometry::BestFitScale(QSizeF(0, 0), QSizeF(800, 600), true));
}

TEST(ViewerGeometry, PageBoxIsCentredWhileSmallerThanTheView)
{
    const QSizeF view(800, 600);
    // Centred, half pixels rounded to even: (800 - 101) / 2 = 349.5 -> 350, 348.5 -> 348.
    EXPECT_EQ(TViewerGeometry::PageBox(QSizeF(101, 50), 1, view), QRectF(350, 275, 101, 50));
    EXPECT_EQ(TViewerGeometry::PageBox(QSizeF(103, 50), 1, view), QRectF(348, 275, 103, 50));
    // Scale 2 makes 400 x 200, centred at (800 - 400) / 2 and (600 - 200) / 2.
    EXPECT_EQ(TViewerGeometry::PageBox(QSizeF(200, 100), 2, view), QRectF(200, 200, 400, 200));
    // Larger in one direction: that direction starts at 0.
    EXPECT_EQ(TViewerGeometry::PageBox(QSizeF(2400, 3000), 0.25f, view), QRectF(100, 0, 600, 750));
    EXPECT_EQ(TViewerGeometry::PageBox(QSizeF(2400, 300), 1, view), QRectF(0, 150, 2400, 300));
}

TEST(ViewerGeometry, ContentCoversTheViewAndThePageBox)
{
    const QSizeF view(800, 600);
    // The content is the view rectangle at the origin joined with the page box, so a page reaching
    // to 2400 widens it to 2400.
    EXPECT_EQ(TViewerGeometry::ContentRect(QRectF(350, 275, 100, 50), view), QRectF(0, 0, 800, 600));
    EXPECT_EQ(TViewerGeometry::ContentRect(QRectF(0, 150, 2400, 300), view), QRectF(0, 0, 2400, 600));
    EXPECT_EQ(TViewerGeometry::ContentRect(QRectF(), view), QRectF(0, 0, 800, 600));
    // 3000 x 0.2f is 600.0000089: no overhang to scroll.
    EXPECT_EQ(TViewerGeometry::ContentRect(TViewerGeometry::PageBox(QSizeF(2400, 3000), 0.2f, view), view),
              QRectF(0, 0, 800, 600));
    // Even 0.01 of overhang widens the content.
    EXPECT_EQ(TViewerGeometry::ContentRect(QRectF(0, 0, 800.01, 600), view), QRectF(0, 0, 800.01, 600));
}
