/*
 * Page-size rules for the page settings: how many decimals a length shows in each unit, and a
 * model that keeps the width and height in the chosen unit at a fixed DPI. It converts to pixels
 * only on demand, clamped to MinPixels..MaxPixels. AddDefaultPlaceholders merges default
 * placeholder names into a placeholder list.
 */
#include "Rules.DocPage.h"

#include "Obj.DocTree.h"
#include "Sys.NumberFormat.h"
#include "Sys.StringList.h"

#include <algorithm>

int PageLengthDecimals(TnUnits AUnit)
{
    switch (AUnit) {
    case TnUnits::Pixel:
        return 0;
    case TnUnits::MM:
        // Pixel shows 0 decimals, MM shows 1, and every other unit shows 2.
        return 1;
    default:
        return 2;
    }
}

void TPageSizeModel::Assign(float ASizeX, float ASizeY, float ADpi, TnUnits AUnits)
{
    FDpi = ADpi;
    FUnits = AUnits;
    // Pixel sizes are rounded half-even before conversion, e.g. 2480.4 becomes 2480 pixels.
    FWidth = ToUnit(RoundHalfEven(double(ASizeX)));
    FHeight = ToUnit(RoundHalfEven(double(ASizeY)));
}

void TPageSizeModel::SetUnits(TnUnits AValue)
{
    // Converts with the old unit before FUnits changes; the same DPI on both sides keeps the pixel
    // size.
    FWidth = double(ConvertUnits(float(FWidth), FDpi, FDpi, FUnits, AValue));
    FHeight = double(ConvertUnits(float(FHeight), FDpi, FDpi, FUnits, AValue));
    FUnits = AValue;
}

void TPageSizeModel::SetDpi(float AValue)
{
    // The lengths stay in their unit, so a new DPI changes the pixel size they stand for.
    FDpi = AValue;
}

TPageOrientation TPageSizeModel::Orientation() const
{
    // A square page counts as landscape, so asking for portrait swaps two equal values and it
    // stays landscape.
    return FWidth >= FHeight ? TPageOrientation::Landscape : TPageOrientation::Portrait;
}

void TPageSizeModel::SetOrientation(TPageOrientation AValue)
{
    if (AValue != Orientation()) std::swap(FWidth, FHeight);
}

int TPageSizeModel::PixelWidth() const
{
    return ToPixels(FWidth);
}

int TPageSizeModel::PixelHeight() const
{
    return ToPixels(FHeight);
}

double TPageSizeModel::MinLength() const
{
    // Both limits follow the current DPI and unit.
    return ToUnit(MinPixels);
}

double TPageSizeModel::MaxLength() const
{
    return ToUnit(MaxPixels);
}

double TPageSizeModel::ToUnit(double APixels) const
{
    return double(ConvertUnits(float(APixels), FDpi, FDpi, TnUnits::Pixel, FUnits));
}

int TPageSizeModel::ToPixels(double ALength) const
{
    // Any length, even an out-of-range one, yields a pixel count inside the limits.
    return std::clamp(UnitsToPixels(float(ALength), FDpi, FUnits), MinPixels, MaxPixels);
}

QStringList AddDefaultPlaceholders(const QStringList& ALines, const QString& ADefaultsCommaText)
{
    TStringList defaults;
    defaults.SetStrictDelimiter(true);
    defaults.SetCommaText(ADefaultsCommaText);
    QStringList result = ALines;
    for (int i = 0; i < defaults.Count(); ++i) {
        const QString name = defaults[i];
        // Empty entries of the defaults are skipped.
        if (name.isEmpty()) continue;
        const bool present = std::any_of(result.cbegin(), result.cend(), [&](const QString& ALine) {
            return TDocTree::PlaceHolderName(ALine).compare(name, Qt::CaseInsensitive) == 0;
        });
        // Appending to result means a name repeated in the defaults is added only once; existing
        // lines are never changed.
        if (!present) result << name;
    }
    return result;
}
