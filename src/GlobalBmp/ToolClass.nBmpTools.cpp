/*
 * Holds the geometry shared by the painting code, with no state of its own. Lengths convert
 * between Pixel, Inch, CM and MM always by way of pixels, and a conversion with a DPI or unit it
 * cannot use gives back the input. The rectangle helpers build on FitRect: they fit, align, place
 * by relative offsets and exchange sides for quarter turns, and the landscape tests decide when a
 * turn is needed. GetOpaqueBounds scans inward from each side for alpha above a threshold.
 * FitPathToRect maps an outline path into a box with a single transform.
 */
#include "ToolClass.nBmpTools.h"

#include "Sys.NumberFormat.h"
#include "Sys.RectFit.h"

#include <QTransform>
#include <cmath>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kMmPerInch = 25.4;

bool IsKnownUnit(TnUnits AUnit)
{
    // This relies on Pixel through MM being 0 to 3. The value 255 that StrToUnits returns for an
    // unknown name is therefore rejected.
    return static_cast<uint8_t>(AUnit) <= static_cast<uint8_t>(TnUnits::MM);
}

// Units per inch of a length unit; 0 for Pixel, which has none.
double UnitsPerInch(TnUnits AUnit)
{
    switch (AUnit) {
    case TnUnits::Inch:
        return 1.0;
    case TnUnits::CM:
        return kCmPerInch;
    case TnUnits::MM:
        return kMmPerInch;
    default:
        return 0.0;
    }
}

} // namespace

float ConvertUnits(float AValue, float ASrcDpi, float ADstDpi, TnUnits ASrcUnit, TnUnits ADstUnit)
{
    // A zero or negative DPI cannot stand for a length; converting with it would give 0, inf or
    // NaN, which then poisons every layout computation downstream. Such a value is not converted.
    if (!IsKnownUnit(ASrcUnit) || !IsKnownUnit(ADstUnit) || (ASrcUnit != TnUnits::Pixel && !(ASrcDpi > 0)) ||
        (ADstUnit != TnUnits::Pixel && !(ADstDpi > 0)))
        return AValue;
    float pixels = AValue;
    // A pixel source needs no DPI, so its value is taken as it stands.
    if (ASrcUnit != TnUnits::Pixel)
        pixels = static_cast<float>(double(AValue) / UnitsPerInch(ASrcUnit) * double(ASrcDpi));
    if (ADstUnit == TnUnits::Pixel) return pixels;
    // Example: 1 Inch at 300 DPI gives 300 pixels, and 300 * 25.4 / 300 = 25.4 in MM.
    return static_cast<float>(double(pixels) * UnitsPerInch(ADstUnit) / double(ADstDpi));
}

float PixelsToUnits(int APixels, float ADpi, TnUnits AUnit)
{
    // The same DPI is passed for both sides, since only one of them is a length.
    return ConvertUnits(static_cast<float>(APixels), ADpi, ADpi, TnUnits::Pixel, AUnit);
}

int UnitsToPixels(float AValue, float ADpi, TnUnits AUnit)
{
    return RoundToInt(ConvertUnits(AValue, ADpi, ADpi, AUnit, TnUnits::Pixel));
}

QString UnitsToStr(TnUnits AUnit)
{
    return nRttiTools::EnumToStr(AUnit);
}

TnUnits StrToUnits(const QString& AName)
{
    return nRttiTools::EnumFromStr<TnUnits>(AName);
}

QRectF PlaceRectInto(const QRectF& ARect, const QRectF& AArea, float ADeltaX, float ADeltaY)
{
    QRectF r = ARect;
    // Only a rectangle too large for the area is fitted. A smaller one keeps its size.
    if (r.width() > AArea.width() || r.height() > AArea.height()) r = FitRect(r, AArea);
    // Example: a 40-wide rectangle in an area from 0 to 100 has 60 free. ADeltaX -1 gives left 0,
    // 0 gives 30 and 1 gives 60. Deltas outside -1..1 push it past the area's edges.
    const double left = AArea.left() + (AArea.right() - r.width() - AArea.left()) * (double(ADeltaX) + 1) / 2;
    const double top = AArea.top() + (AArea.bottom() - r.height() - AArea.top()) * (double(ADeltaY) + 1) / 2;
    r.moveTo(left, top);
    return r;
}

QRectF FitAndAlignRect(const QRectF& ARect, const QRectF& AArea, THorzRectAlign AHorzAlign,
                       TVertRectAlign AVertAlign)
{
    QRectF r = FitRect(ARect, AArea);
    switch (AHorzAlign) {
    case THorzRectAlign::Left:
        r.moveLeft(AArea.left());
        break;
    case THorzRectAlign::Right:
        r.moveLeft(AArea.right() - r.width());
        break;
    // Center, and any other value, centres the rectangle in the area.
    default:
        r.moveLeft((AArea.left() + AArea.right() - r.width()) / 2);
        break;
    }
    switch (AVertAlign) {
    case TVertRectAlign::Top:
        r.moveTop(AArea.top());
        break;
    case TVertRectAlign::Bottom:
        r.moveTop(AArea.bottom() - r.height());
        break;
    default:
        r.moveTop((AArea.top() + AArea.bottom() - r.height()) / 2);
        break;
    }
    return r;
}

QRectF SwapRectSides(const QRectF& ARect)
{
    return QRectF(ARect.left(), ARect.top(), ARect.height(), ARect.width());
}

QRectF MatchRectOrientation(const QRectF& ARect, const QRectF& ARef)
{
    return IsRectLandscape(ARect) == IsRectLandscape(ARef) ? ARect : SwapRectSides(ARect);
}

bool IsLandscapeRatio(float AWidth, float AHeight)
{
    // The zero check avoids dividing by zero. A width of 0 gives 0, which is below 1, so the
    // result is not landscape.
    return AHeight != 0 && AWidth / AHeight >= 1;
}

bool IsBitmapLandscape(const QImage& ABitmap)
{
    return IsLandscapeRatio(ABitmap.width(), ABitmap.height());
}

bool IsRectLandscape(const QRectF& ARect)
{
    return IsLandscapeRatio(static_cast<float>(ARect.width()), static_cast<float>(ARect.height()));
}

THorzRectAlign TextAlignToHorzRectAlign(TTextAlign AAlign)
{
    switch (AAlign) {
    case TTextAlign::Leading:
        return THorzRectAlign::Left;
    case TTextAlign::Trailing:
        return THorzRectAlign::Right;
    default:
        return THorzRectAlign::Center;
    }
}

TVertRectAlign TextAlignToVertRectAlign(TTextAlign AAlign)
{
    switch (AAlign) {
    case TTextAlign::Leading:
        return TVertRectAlign::Top;
    case TTextAlign::Trailing:
        return TVertRectAlign::Bottom;
    default:
        return TVertRectAlign::Center;
    }
}

// AFree can be negative when the content is larger than its space. Centred content then overhangs
// equally on both sides.
double TextAlignOffset(TTextAlign AAlign, double AFree)
{
    switch (AAlign) {
    case TTextAlign::Leading:
        return 0.0;
    case TTextAlign::Trailing:
        return AFree;
    default:
        return AFree / 2;
    }
}

QRect GetOpaqueBounds(const QImage& ABitmap, const QRect& ARect, quint8 AThreshold, int AStep)
{
    // Integer bounds with exclusive right and bottom, as the scan below is written.
    int left = 0, top = 0, right = ABitmap.width(), bottom = ABitmap.height();
    // ARect may reach outside the bitmap. The opaque test treats any pixel out there as
    // transparent.
    if (!ARect.isEmpty()) {
        left = ARect.left();
        top = ARect.top();
        right = ARect.left() + ARect.width();
        bottom = ARect.top() + ARect.height();
    }
    const auto result = [&] { return QRect(left, top, right - left, bottom - top); };
    // A null bitmap gives back the requested bounds unchanged.
    if (ABitmap.isNull()) return result();

    // Premultiplying keeps alpha, so either ARGB32 form can be scanned as it is.
    const QImage image =
        ABitmap.format() == QImage::Format_ARGB32 || ABitmap.format() == QImage::Format_ARGB32_Premultiplied
            ? ABitmap
            : ABitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // Every row and column is tested inside rowHas and columnHas. The step only thins out which
    // rows and columns are tried from each side.
    const int step = AStep < 1 ? 1 : AStep;
    const auto opaque = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        return qAlpha(line[x]) > AThreshold;
    };
    const auto rowHas = [&](int y) {
        for (int x = left; x < right; ++x)
            if (opaque(x, y)) return true;
        return false;
    };
    const auto columnHas = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (opaque(x, y)) return true;
        return false;
    };

    // Example: 20 rows with rows 5 to 9 opaque and a step of 1 give top 5 and bottom 9, so the
    // height is 4.
    for (int y = top; y < bottom; y += step)
        if (rowHas(y)) {
            top = y;
            break;
        }
    // The bottom scan stops at the new top, and the right scan stops before the new left, so
    // neither can cross the first bound found.
    for (int y = bottom - 1; y >= top; y -= step)
        if (rowHas(y)) {
            bottom = y;
            break;
        }
    for (int x = left; x < right; x += step)
        if (columnHas(x)) {
            left = x;
            break;
        }
    for (int x = right - 1; x > left; x -= step)
        if (columnHas(x)) {
            right = x;
            break;
        }
    return result();
}

float FitPathToRect(QPainterPath& APath, const QRectF& ARect, TTextAlign AHorzAlign, TTextAlign AVertAlign)
{
    const QRectF bounds = APath.boundingRect();
    double ratio = 0;
    const QRectF fitted = FitRect(bounds, ARect, &ratio);
    // A ratio near zero, as from an empty path, would make the scale 1 / ratio blow up, so the
    // path is left untouched.
    if (std::abs(ratio) < 0.0001) return static_cast<float>(ratio);

    const double scale = 1.0 / ratio;
    // The transforms apply in order: move the path's corner to the origin, scale it, then shift it
    // by the alignment offsets. Example: with a ratio of 2 and a fitted size of 100 x 25 in a 100
    // x 100 box, centring vertically adds 37.5.
    const QTransform transform =
        QTransform::fromTranslate(-bounds.left(), -bounds.top()) * QTransform::fromScale(scale, scale) *
        QTransform::fromTranslate(TextAlignOffset(AHorzAlign, ARect.width() - fitted.width()),
                                  TextAlignOffset(AVertAlign, ARect.height() - fitted.height()));
    APath = transform.map(APath);
    return static_cast<float>(scale);
}
