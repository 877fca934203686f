/*
 * Scales by the larger of the width and height ratios, so both sides fit and one side touches the
 * area's edge, then centres the result on the area.
 */
#include "Sys.RectFit.h"

#include <algorithm>

QRectF FitRect(const QRectF& ARect, const QRectF& AArea, double* ARatio)
{
    double ratio = 0.0;
    if (AArea.width() > 0 && AArea.height() > 0 && ARect.width() > 0 && ARect.height() > 0)
        ratio = std::max(ARect.width() / AArea.width(), ARect.height() / AArea.height());
    if (ARatio) *ARatio = ratio;
    if (ratio <= 0.0) return QRectF(AArea.center(), QSizeF(0, 0));
    // Example: 200×100 into a 50×50 area gives ratio max(4, 2) = 4 and size 50×25.
    const QSizeF size(ARect.width() / ratio, ARect.height() / ratio);
    return QRectF(AArea.center().x() - size.width() / 2, AArea.center().y() - size.height() / 2, size.width(),
                  size.height());
}
