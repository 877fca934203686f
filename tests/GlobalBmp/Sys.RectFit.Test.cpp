/*
 * Checks that FitRect scales R uniformly into Area, centres it and reports source size over fitted
 * size. For example, 400 × 100 in 200 × 100 becomes 200 × 50 at y 25 with ratio 2, and zero sizes
 * give ratio 0.
 */
#include "Sys.RectFit.h"

#include <gtest/gtest.h>

TEST(RectFit, ScalesWithAspectKeptAndCentres)
{
    struct Case
    {
        QRectF R, Area, Want;
        double Ratio;
    };
    const Case cases[] = {
        {{0, 0, 400, 100}, {0, 0, 200, 100}, {0, 25, 200, 50}, 2.0},
        {{0, 0, 50, 50}, {0, 0, 200, 100}, {50, 0, 100, 100}, 0.5},
        {{10, 10, 2400, 3000}, {0, 0, 800, 600}, {160, 0, 480, 600}, 5.0},
        {{0, 0, 0, 10}, {0, 0, 100, 100}, {50, 50, 0, 0}, 0.0},
        {{0, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        double ratio = -1;
        EXPECT_EQ(FitRect(c.R, c.Area, &ratio), c.Want);
        EXPECT_DOUBLE_EQ(ratio, c.Ratio);
    }
}
