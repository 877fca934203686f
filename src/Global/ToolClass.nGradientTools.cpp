#include "ToolClass.nGradientTools.h"

#include <algorithm>
#include <cmath>

namespace {

// The stretch along one axis: 1 / |cos| (or |sin|) while it stays within the diagonal's
// sqrt(2) (with a little room for rounding), else 1, so that axis-parallel angles keep their
// points on the edges' centres and the diagonals reach the corners.
double AxisFactor(double AValue)
{
    if (AValue == 0.0) return 1.0;
    const double t = std::fabs(1.0 / AValue);
    return (t >= 1.0 && t <= 1.42) ? t : 1.0;
}

// Points are stored as the single-precision values the layout file was written with.
QPointF SinglePoint(double AX, double AY)
{
    return QPointF(double(float(AX)), double(float(AY)));
}

} // namespace

void TnGradientTools::AngleToStartStopPosition(float AAngle, TGradientPoints& AGradient)
{
    const double a = -double(AAngle) * 0.017453292519943295;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double k = std::max(AxisFactor(c), AxisFactor(s)) * 0.5;
    AGradient.StartPosition = SinglePoint(0.5 - c * k, 0.5 + s * k);
    AGradient.StopPosition = SinglePoint(0.5 + c * k, 0.5 - s * k);
}

float TnGradientTools::AngleFromStartStopPosition(const TGradientPoints& AGradient)
{
    const QPointF d = AGradient.StopPosition - AGradient.StartPosition;
    return float(std::atan2(d.y(), d.x()) * 57.29577951308232);
}
