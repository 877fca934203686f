#pragma once
// Length units of a layout page and the picture geometry every painting unit shares: unit
// conversion through pixels, rectangle placing, fitting and aligning, landscape tests, the opaque
// part of a picture and the scaling of a path into a box. Stateless; the rectangle fit itself is
// FitRect (Sys.RectFit.h).

#include "ToolClass.nRttiTools.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>

// The unit in which a page shows its lengths; the names are what layout files store.
enum class TnUnits : uint8_t { Pixel, Inch, CM, MM };
VEMITRA_ENUM_NAMES(TnUnits, "Pixel", "Inch", "CM", "MM");

// The platform's alignments; the ordinals coincide (0 centre, 1 left/top/leading,
// 2 right/bottom/trailing), which stored values rely on.
enum class THorzRectAlign : uint8_t { Center, Left, Right };
enum class TVertRectAlign : uint8_t { Center, Top, Bottom };
enum class TTextAlign : uint8_t { Center, Leading, Trailing };

// AValue in ASrcUnit at ASrcDpi converted to ADstUnit at ADstDpi, always through pixels; each
// step is computed in double and stored as float. A step that needs a DPI of 0 or less (or a unit
// outside the four) is not done, so the value passes through instead of becoming inf or NaN.
float ConvertUnits(float AValue, float ASrcDpi, float ADstDpi, TnUnits ASrcUnit, TnUnits ADstUnit);
// APixels as a length in AUnit (not rounded).
float PixelsToUnits(int APixels, float ADpi, TnUnits AUnit);
// AValue in AUnit as whole pixels, halves to the even neighbour.
int UnitsToPixels(float AValue, float ADpi, TnUnits AUnit);

// The unit's name ("Pixel", "Inch", "CM", "MM"); empty for a value outside the four.
QString UnitsToStr(TnUnits AUnit);
// The unit of that name, without regard to case. An unknown name gives the value 255, which the
// conversions above treat as "no conversion".
TnUnits StrToUnits(const QString& AName);

// The two name conversions attached to the enumeration.
class TnUnitsHelper
{
public:
    static QString ToString(TnUnits AUnit) { return UnitsToStr(AUnit); }
    static void FromString(TnUnits& AUnit, const QString& AName) { AUnit = StrToUnits(AName); }
};

// ARect reduced into AArea when it is wider or taller (aspect kept), then placed by relative
// offsets: -1 at the left/top edge, 0 centred, 1 at the right/bottom edge, linear in between.
QRectF PlaceRectInto(const QRectF& ARect, const QRectF& AArea, float ADeltaX, float ADeltaY);
// ARect scaled (up or down, aspect kept) to the largest size that fits AArea, then aligned in it.
QRectF FitAndAlignRect(const QRectF& ARect, const QRectF& AArea, THorzRectAlign AHorzAlign,
                       TVertRectAlign AVertAlign);
// The quarter-turned rectangle: same left and top, width and height exchanged.
QRectF SwapRectSides(const QRectF& ARect);
// ARect, quarter-turned when its orientation differs from ARef's.
QRectF MatchRectOrientation(const QRectF& ARect, const QRectF& ARef);

// True when AHeight is not 0 and AWidth / AHeight >= 1 (a square counts as landscape).
bool IsLandscapeRatio(float AWidth, float AHeight);
bool IsBitmapLandscape(const QImage& ABitmap);
bool IsRectLandscape(const QRectF& ARect);

THorzRectAlign TextAlignToHorzRectAlign(TTextAlign AAlign);
TVertRectAlign TextAlignToVertRectAlign(TTextAlign AAlign);
// Where something AFree smaller than its space starts in it: 0 leading, AFree / 2 centred, AFree
// trailing.
double TextAlignOffset(TTextAlign AAlign, double AFree);

// The part of ABitmap whose alpha exceeds AThreshold, found by testing every AStep-th row and
// column from each side of ARect (the whole bitmap when ARect is empty). The scan follows the
// image control's long-standing rule, which the stored crops depend on: the bottom row and right
// column found become the exclusive bounds, so they fall outside the result; a side where nothing
// is found keeps its bound; a right column equal to the new left is not searched. The QRect is
// built from left, top, width and height (width = right - left), never from an inclusive corner.
// Pixels outside the bitmap count as transparent; a step below 1 counts as 1.
QRect GetOpaqueBounds(const QImage& ABitmap, const QRect& ARect, quint8 AThreshold, int AStep);

// Scales APath (in place) into ARect, which lies at the origin: fitted with its aspect kept and
// aligned by the two text alignments. Returns the scale factor; a path whose fit ratio is 0
// (within 0.0001) is left alone and that ratio is returned.
float FitPathToRect(QPainterPath& APath, const QRectF& ARect, TTextAlign AHorzAlign, TTextAlign AVertAlign);
