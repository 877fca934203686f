#pragma once
// The rules of the page settings dialog that need no widget: the page size as the dialog edits
// it (kept at full precision in the unit shown, so that switching units or confirming without
// typing never changes the pixel size), the orientation that follows and drives the size, and the
// default placeholders the dialog adds. The dialog (Form.DocPage.h) only moves values between
// these and its controls.

#include "ToolClass.nBmpTools.h"
#include "ToolClass.nRttiTools.h"

#include <QString>
#include <QStringList>
#include <cstdint>

enum class TPageOrientation : uint8_t { Landscape, Portrait };
VEMITRA_ENUM_NAMES(TPageOrientation, "Landscape", "Portrait");

// The decimals a length shows in this unit: 0 for pixels, 2 for inches and centimetres, 1 for
// millimetres.
int PageLengthDecimals(TnUnits AUnit);

class TPageSizeModel
{
public:
    // The page's size limits in pixels; a confirmed size is kept within them.
    static constexpr int MinPixels = 1;
    static constexpr int MaxPixels = 99999;

    // A page of ASizeX x ASizeY pixels (taken as whole pixels) at ADpi, shown in AUnits.
    void Assign(float ASizeX, float ASizeY, float ADpi, TnUnits AUnits);

    TnUnits Units() const { return FUnits; }
    // Converts both lengths into the new unit at the current DPI.
    void SetUnits(TnUnits AValue);
    float Dpi() const { return FDpi; }
    // The lengths keep their value in the unit, so the pixel size follows the DPI.
    void SetDpi(float AValue);

    // The lengths in the unit, unrounded.
    double Width() const { return FWidth; }
    double Height() const { return FHeight; }
    // A typed length, in the unit.
    void SetWidth(double AValue) { FWidth = AValue; }
    void SetHeight(double AValue) { FHeight = AValue; }

    // Landscape while the width is at least the height.
    TPageOrientation Orientation() const;
    // Swaps width and height when the page does not have that orientation yet.
    void SetOrientation(TPageOrientation AValue);

    // The size in whole pixels at the DPI, within MinPixels..MaxPixels.
    int PixelWidth() const;
    int PixelHeight() const;
    // The limits in the unit at the DPI (what the size boxes offer).
    double MinLength() const;
    double MaxLength() const;

private:
    double ToUnit(double APixels) const;
    int ToPixels(double ALength) const;

    TnUnits FUnits = TnUnits::Pixel;
    float FDpi = 300;
    double FWidth = 0;
    double FHeight = 0;
};

// The placeholder lines with every default name (strict comma text) appended that has no line
// yet; a line counts as a name when its text before "=" (the whole line without "=") equals the
// name without regard to case.
QStringList AddDefaultPlaceholders(const QStringList& ALines, const QString& ADefaultsCommaText);
