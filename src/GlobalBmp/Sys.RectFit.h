#pragma once
// The rectangle "fit" that codes, the mark-up renderer, the image control and the zoom viewer
// share: a rectangle scaled with its aspect kept to the largest size that fits an area
// (enlarged as well as reduced), centred in that area.

#include <QRectF>

// ARect fitted into AArea. ARatio (when given) receives max(width / area width,
// height / area height): above 1 the rectangle was reduced, below 1 enlarged. An empty area or
// an empty rectangle gives the area's centre point as an empty rectangle and ratio 0 (never a
// division by zero).
QRectF FitRect(const QRectF& ARect, const QRectF& AArea, double* ARatio = nullptr);
