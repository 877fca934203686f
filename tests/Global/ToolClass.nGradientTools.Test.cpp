// Gradient angle <-> start/stop points.
#include "ToolClass.nGradientTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Points come back at single precision (see PointsAreHeldAtSinglePrecision), so coordinates are
// compared within a millionth rather than exactly.
constexpr double kPointTolerance = 1e-6;

// The difference of two angles folded into -180..180.
double AngleDistance(double A, double B)
{
    // std::remainder rounds the quotient to the nearest whole number, so the result lies in
    // -180..180. For example, a read-back of -1 for an input of 359 gives remainder(-360, 360) =
    // 0, so the two angles count as equal.
    return std::remainder(A - B, 360.0);
}

} // namespace

TEST(nGradientTools, AnglesGiveTheirPointsAndReadBack)
{
    // Each case pairs an angle with the start and stop points expected in the unit square.
    struct Case
    {
        float Angle;
        QPointF Start, Stop;
    };
    // Y grows downward: 0 degrees runs left to right across the middle, and 90 runs top to bottom.
    // For 30 degrees the points lie on the left and right edges at y = 0.5 ∓ 0.5·tan 30° = 0.5 ∓
    // 0.288675, giving 0.2113249 and 0.7886751.
    const Case cases[] = {
        {0, {0, 0.5}, {1, 0.5}},
        {90, {0.5, 0}, {0.5, 1}},
        {45, {0, 0}, {1, 1}},
        {-135, {1, 1}, {0, 0}},
        {30, {0, 0.2113249}, {1, 0.7886751}},
        {180, {1, 0.5}, {0, 0.5}},
        {-90, {0.5, 1}, {0.5, 0}},
    };
    for (const Case& c : cases) {
        // One loop runs every case, so each failure is tagged with its angle.
        SCOPED_TRACE(c.Angle);
        TGradientPoints g;
        nGradientTools::AngleToStartStopPosition(c.Angle, g);
        EXPECT_NEAR(g.StartPosition.x(), c.Start.x(), kPointTolerance);
        EXPECT_NEAR(g.StartPosition.y(), c.Start.y(), kPointTolerance);
        EXPECT_NEAR(g.StopPosition.x(), c.Stop.x(), kPointTolerance);
        EXPECT_NEAR(g.StopPosition.y(), c.Stop.y(), kPointTolerance);

        // The read-back angle must lie in -180..180 and equal the input modulo 360. So 180 may
        // come back as either 180 or -180.
        const float back = nGradientTools::AngleFromStartStopPosition(g);
        EXPECT_GE(back, -180.0f);
        EXPECT_LE(back, 180.0f);
        EXPECT_NEAR(AngleDistance(back, c.Angle), 0.0, 1e-4);
    }
}

TEST(nGradientTools, PointsAreHeldAtSinglePrecision)
{
    TGradientPoints g;
    nGradientTools::AngleToStartStopPosition(30, g);
    // Each coordinate must survive a trip through float unchanged, so the points carry no more
    // than single precision.
    for (double v : {g.StartPosition.x(), g.StartPosition.y(), g.StopPosition.x(), g.StopPosition.y()})
        EXPECT_EQ(v, double(float(v)));
}

TEST(nGradientTools, FixedPointsReadAsTheirDirection)
{
    // A default-built TGradientPoints reads as 90 degrees, the same direction as the
    // {0.5,0}→{0.5,1} case.
    EXPECT_FLOAT_EQ(nGradientTools::AngleFromStartStopPosition(TGradientPoints()), 90.0f);
    TGradientPoints upward;
    upward.StartPosition = {0, 1};
    upward.StopPosition = {0, 0};
    // A line from bottom to top reads as -90 rather than 270, which keeps the result within
    // -180..180.
    EXPECT_FLOAT_EQ(nGradientTools::AngleFromStartStopPosition(upward), -90.0f);
}

// Every whole angle the property form offers reads back as itself, and a gradient read back and
// set again keeps its points (so saving a layout twice gives the same line).
TEST(nGradientTools, RoundTripKeepsDirectionForEveryWholeAngle)
{
    // The range covers every whole angle of both signs, so angles past ±180 must also fold back
    // onto their direction.
    for (int angle = -359; angle <= 359; ++angle) {
        SCOPED_TRACE(angle);
        TGradientPoints g;
        nGradientTools::AngleToStartStopPosition(float(angle), g);
        const float back = nGradientTools::AngleFromStartStopPosition(g);
        // ASSERT stops at the first bad angle, so one fault does not report hundreds of times.
        ASSERT_NEAR(AngleDistance(back, angle), 0.0, 1e-3);

        TGradientPoints again;
        // Setting the read-back angle again must give the same points; otherwise each save would
        // move the line a little.
        nGradientTools::AngleToStartStopPosition(back, again);
        ASSERT_NEAR(again.StartPosition.x(), g.StartPosition.x(), kPointTolerance);
        ASSERT_NEAR(again.StartPosition.y(), g.StartPosition.y(), kPointTolerance);
        ASSERT_NEAR(again.StopPosition.x(), g.StopPosition.x(), kPointTolerance);
        ASSERT_NEAR(again.StopPosition.y(), g.StopPosition.y(), kPointTolerance);
    }
}
