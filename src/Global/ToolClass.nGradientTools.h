#pragma once
// The two points of a linear gradient and their conversion to and from the gradient angle that
// the layout file stores and the property form edits. Headless, so that the layout file can use
// it without widgets; the control tools (nFMXTools) offer the same functions.
//
// Angles are degrees from the +x axis towards +y (y downward), along the direction from the
// start point to the stop point: 0 runs left to right, 90 top to bottom, 180 right to left.

#include <QPointF>

// Start and stop point in the unit square of the painted rectangle (x right, y down). The
// default is the platform's top-to-bottom gradient. Values are held at single precision.
struct TGradientPoints
{
    QPointF StartPosition{0.0, 0.0};
    QPointF StopPosition{0.0, 1.0};

    bool operator==(const TGradientPoints& AOther) const
    {
        return StartPosition == AOther.StartPosition && StopPosition == AOther.StopPosition;
    }
    bool operator!=(const TGradientPoints& AOther) const { return !(*this == AOther); }
};

class TnGradientTools
{
public:
    // Puts both points on the line through the centre in the direction of the angle: half a unit
    // from the centre along the axes, stretched up to the corners along the diagonals, so that
    // 45 runs exactly from (0, 0) to (1, 1).
    static void AngleToStartStopPosition(float AAngle, TGradientPoints& AGradient);
    // The direction from the start to the stop point, -180 to 180. Reads back the angle that
    // AngleToStartStopPosition was given (or that angle +- 360).
    static float AngleFromStartStopPosition(const TGradientPoints& AGradient);
};

class nGradientTools : public TnGradientTools
{
};
