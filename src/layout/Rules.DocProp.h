#pragma once
// The rules of the designer's property form that need no widget: which parts of the form an item
// kind shows, how positions and sizes appear in the page's units, how the four controls of a
// brush map onto the brush, how a typed font size is read, and which dropped files are pictures.
// The form (Form.DocProp.h) only moves values between these and its controls.

#include "Obj.DocItemSettings.h"
#include "ToolClass.nRttiTools.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TDocItem;

// The parts of the property panel; an item kind shows a fixed set of them. All and None show
// nothing.
enum class TPropGroup : uint8_t {
    All,
    None,
    Common,
    Shadow,
    Fill,
    Corners,
    Stroke,
    Text,
    ImageFile,
    ImageMode,
    Code
};
VEMITRA_ENUM_NAMES(TPropGroup, "All", "None", "Common", "Shadow", "Fill", "Corners", "Stroke", "Text",
                   "ImageFile", "ImageMode", "Code");
using TPropGroups = TSet<TPropGroup>;

// The groups an item of this kind shows; none for the page and Undefined.
TPropGroups PropGroupsOfKind(TDocItemKind AKind);

// Positions and sizes as the form shows them: whole page pixels in the page's units at the page's
// DPI. Without a page (APage null) the raw pixels are shown and taken.
double PixelsToShownLength(float APixels, const TDocItem* APage);
// A shown value back to page pixels: whole pixels with a page, the value itself without.
float ShownLengthToPixels(double AValue, const TDocItem* APage);
// The decimals a position box shows are the page settings' (PageLengthDecimals, Rules.DocPage.h).

// A fraction (opacity 0 to 1) as whole percent and back.
int FractionToPercent(float AValue);
float PercentToFraction(int APercent);

// The four controls of a fill or stroke brush: the type choice ("None,Solid,Gradient
// Linear,Gradient Radial"), the first and second colour and the gradient angle in whole degrees.
struct TBrushControls
{
    // -1 for a brush kind the choice does not offer (bitmap, resource).
    int TypeIndex = 1;
    quint32 Color1 = 0xFFFFFFFF;
    quint32 Color2 = 0xFFFFFFFF;
    int Angle = 90;
};
enum class TBrushControl : uint8_t { Type, Color1, Color2, Angle };

TBrushControls BrushToControls(const TDocBrush& ABrush);
// Writes what the control AChanged decides: the type sets kind and gradient style and both
// colours, a colour its own point (the first also the plain colour), the angle the gradient's
// start and stop points. Everything else of the brush stays.
void BrushFromControls(TDocBrush& ABrush, const TBrushControls& AControls, TBrushControl AChanged);

// The font size of a typed text ("." as decimal separator); false unless it is a positive
// finite number.
bool TryParseFontSize(const QString& AText, float& ASize);
QString FontSizeToText(float ASize);

// Whether a file dropped on the picture name may become it: ".jpg", ".jpeg" or ".png" in any
// letter case.
bool IsDroppableImageFile(const QString& AFileName);
// The first such file of the list; empty when there is none.
QString FirstDroppableImageFile(const QStringList& AFileNames);

// A set as the bit mask of a check group (bit i for member i) and back; bits beyond the
// enumeration's members are ignored.
template <typename E> quint32 SetToMask(TSet<E> ASet)
{
    quint32 result = 0;
    for (int i = 0; i < VemitraEnumDetail::TTable<E>::Count; ++i)
        if (ASet.Contains(static_cast<E>(i))) result |= quint32(1) << i;
    return result;
}
template <typename E> TSet<E> MaskToSet(quint32 AMask)
{
    TSet<E> result;
    for (int i = 0; i < VemitraEnumDetail::TTable<E>::Count; ++i)
        if ((AMask & (quint32(1) << i)) != 0) result.Include(static_cast<E>(i));
    return result;
}
