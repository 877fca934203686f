/*
 * Turns document values into what the property form's controls show and back: the groups per item
 * kind, lengths in the page's unit, opacity as percent, a brush as four controls, font size text
 * and dropped picture files. The functions keep no state, so the form may call them in any order.
 * BrushToControls and BrushFromControls must agree on the type indexes 0 to 3.
 */
#include "Rules.DocProp.h"

#include "Obj.DocItem.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nBmpTools.h"
#include "ToolClass.nGradientTools.h"

#include <QFileInfo>
#include <cmath>

TPropGroups PropGroupsOfKind(TDocItemKind AKind)
{
    using G = TPropGroup;
    // Page and Undefined fall out of the switch to the empty set below.
    switch (AKind) {
    case TDocItemKind::Rectangle:
        return {G::Common, G::Shadow, G::Fill, G::Corners, G::Stroke};
    case TDocItemKind::Ellipse:
        return {G::Common, G::Shadow, G::Fill, G::Stroke};
    case TDocItemKind::Text:
        return {G::Common, G::Shadow, G::Fill, G::Stroke, G::Text};
    case TDocItemKind::Image:
        return {G::Common, G::Shadow, G::Fill, G::Stroke, G::ImageFile, G::ImageMode};
    case TDocItemKind::Code:
        return {G::Common, G::Code};
    case TDocItemKind::Undefined:
    case TDocItemKind::Page:
        break;
    }
    return {};
}

double PixelsToShownLength(float APixels, const TDocItem* APage)
{
    // The pixels are rounded to whole ones before converting, so 12.6 pixels show as the length of
    // 13.
    if (!APage) return APixels;
    return PixelsToUnits(RoundToInt(APixels), APage->DPI, APage->Units);
}

float ShownLengthToPixels(double AValue, const TDocItem* APage)
{
    if (!APage) return float(AValue);
    return float(UnitsToPixels(float(AValue), APage->DPI, APage->Units));
}

int FractionToPercent(float AValue)
{
    return RoundToInt(double(AValue) * 100);
}

float PercentToFraction(int APercent)
{
    // Divides in double before narrowing: 50 gives 0.5.
    return float(APercent / 100.0);
}

TBrushControls BrushToControls(const TDocBrush& ABrush)
{
    TBrushControls result;
    // Index 2 is the linear gradient and 3 the radial one; -1 leaves the choice empty and matches
    // the default case of BrushFromControls, which then keeps the kind.
    switch (ABrush.Kind) {
    case TBrushKind::None:
        result.TypeIndex = 0;
        break;
    case TBrushKind::Solid:
        result.TypeIndex = 1;
        break;
    case TBrushKind::Gradient:
        result.TypeIndex = ABrush.Gradient.Style == TGradientStyle::Radial ? 3 : 2;
        break;
    case TBrushKind::Bitmap:
    case TBrushKind::Resource:
        result.TypeIndex = -1;
        break;
    }
    result.Color1 = ABrush.Kind == TBrushKind::Gradient ? ABrush.Gradient.Color : ABrush.Color;
    // The second colour is read from the gradient even for a solid brush, so choosing a gradient
    // later shows the colour the brush already holds.
    result.Color2 = ABrush.Gradient.Color1;
    result.Angle = RoundToInt(nGradientTools::AngleFromStartStopPosition(ABrush.Gradient));
    return result;
}

void BrushFromControls(TDocBrush& ABrush, const TBrushControls& AControls, TBrushControl AChanged)
{
    const bool typeChanged = AChanged == TBrushControl::Type;
    if (typeChanged) {
        switch (AControls.TypeIndex) {
        case 0:
            ABrush.Kind = TBrushKind::None;
            break;
        case 1:
            ABrush.Kind = TBrushKind::Solid;
            break;
        case 2:
        case 3:
            ABrush.Kind = TBrushKind::Gradient;
            ABrush.Gradient.Style =
                AControls.TypeIndex == 2 ? TGradientStyle::Linear : TGradientStyle::Radial;
            break;
        default:
            // No choice made: the kind stays as it is.
            break;
        }
    }
    // A type change writes both colours as well, so the new kind takes the colours the controls
    // show; only the angle's own control writes the angle, so a type change keeps the gradient's
    // start and stop points.
    if (typeChanged || AChanged == TBrushControl::Color1) {
        ABrush.Color = AControls.Color1;
        ABrush.Gradient.Color = AControls.Color1;
    }
    if (typeChanged || AChanged == TBrushControl::Color2) ABrush.Gradient.Color1 = AControls.Color2;
    if (AChanged == TBrushControl::Angle)
        nGradientTools::AngleToStartStopPosition(float(AControls.Angle), ABrush.Gradient);
}

bool TryParseFontSize(const QString& AText, float& ASize)
{
    double value = 0;
    if (!TryParseFloat(AText, value)) return false;
    const float size = float(value);
    // A double too large for a single becomes infinite here and is refused like NaN, zero or a
    // negative size; ASize is then left unchanged.
    if (!std::isfinite(size) || size <= 0) return false;
    ASize = size;
    return true;
}

QString FontSizeToText(float ASize)
{
    // Seven significant digits are what a single holds; more would show its binary noise.
    return FormatGeneral(ASize, 7);
}

bool IsDroppableImageFile(const QString& AFileName)
{
    // QFileInfo's suffix is the text after the last dot, so "a.tar.png" counts, and a name without
    // a dot gives an empty suffix that matches none.
    const QString suffix = QFileInfo(AFileName).suffix();
    return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

QString FirstDroppableImageFile(const QStringList& AFileNames)
{
    for (const QString& name : AFileNames)
        if (IsDroppableImageFile(name)) return name;
    return QString();
}
