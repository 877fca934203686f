/*
 * Writes and reads the settings nested inside an item's line: brush, stroke, corners, text, image
 * and effect settings. Most classes write their fields as name=value pairs with TDocPairWriter and
 * read them back with TDocPairReader, and the resulting comma text becomes one value of the item's
 * line; TDocStrokeBrush reuses the brush's pairs and appends its own. TDocMiscSettings instead
 * keeps a string list holding only the values that differ from a second list of defaults, and
 * exposes them through typed getters and setters. The closing functions map the document's enums
 * and sets to the drawing library's.
 */
#include "Obj.DocItemSettings.h"

#include "Obj.DocPairs.h"
#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nStr.h"

// --- TDocBrush ---

void TDocBrush::WritePairs(TDocPairWriter& AWriter) const
{
    AWriter.AddEnum(QStringLiteral("Kind"), Kind);
    AWriter.AddEnum(QStringLiteral("GradientStyle"), Gradient.Style);
    // With a gradient, Color1 carries the gradient's first colour, otherwise the plain Color;
    // reading puts it back into both, so after a round trip Color and Gradient.Color are equal.
    AWriter.AddColor(QStringLiteral("Color1"), Kind == TBrushKind::Gradient ? Gradient.Color : Color);
    AWriter.AddColor(QStringLiteral("Color2"), Gradient.Color1);
    // Only the angle is stored; ReadPairs rebuilds the gradient's start and stop positions from
    // it.
    AWriter.AddFloat(QStringLiteral("Angle"), nGradientTools::AngleFromStartStopPosition(Gradient));
}

void TDocBrush::ReadPairs(const TDocPairReader& AReader)
{
    Kind = AReader.RequiredEnum<TBrushKind>(QStringLiteral("Kind"));
    Gradient.Style = AReader.RequiredEnum<TGradientStyle>(QStringLiteral("GradientStyle"));
    Color = AReader.Color(QStringLiteral("Color1"));
    Gradient.Color = Color;
    Gradient.Color1 = AReader.Color(QStringLiteral("Color2"));
    nGradientTools::AngleToStartStopPosition(AReader.RequiredFloat(QStringLiteral("Angle")), Gradient);
}

QString TDocBrush::AsStr() const
{
    TDocPairWriter w;
    WritePairs(w);
    return w.CommaText();
}

void TDocBrush::SetAsStr(const QString& AValue)
{
    ReadPairs(TDocPairReader(AValue));
}

// --- TDocStrokeBrush ---

QString TDocStrokeBrush::AsStr() const
{
    TDocPairWriter w;
    WritePairs(w);
    // The stroke's own pairs follow the brush's; since pairs are looked up by name, their order
    // doesn't matter on reading.
    w.AddFloat(QStringLiteral("Thickness"), Thickness);
    w.AddEnum(QStringLiteral("Dash"), Dash);
    w.AddEnum(QStringLiteral("Cap"), Cap);
    return w.CommaText();
}

void TDocStrokeBrush::SetAsStr(const QString& AValue)
{
    const TDocPairReader r(AValue);
    ReadPairs(r);
    Thickness = r.RequiredFloat(QStringLiteral("Thickness"));
    Dash = r.RequiredEnum<TStrokeDash>(QStringLiteral("Dash"));
    Cap = r.RequiredEnum<TStrokeCap>(QStringLiteral("Cap"));
}

// --- TDocItemCorners ---

void TDocItemCorners::SetCorners(TCorners AValue)
{
    FCorners = AValue;
    // Each setter fires OnChanged, whereas SetAsStr assigns the fields directly and fires nothing.
    Changed();
}

void TDocItemCorners::SetKind(TCornerType AValue)
{
    FKind = AValue;
    Changed();
}

void TDocItemCorners::SetRadiusX(float AValue)
{
    FRadiusX = AValue;
    Changed();
}

void TDocItemCorners::SetRadiusY(float AValue)
{
    FRadiusY = AValue;
    Changed();
}

void TDocItemCorners::Changed()
{
    // With no handler set, a change goes unreported.
    if (OnChanged) OnChanged(*this);
}

QString TDocItemCorners::AsStr() const
{
    TDocPairWriter w;
    w.AddSet(QStringLiteral("Corners"), FCorners);
    w.AddEnum(QStringLiteral("Kind"), FKind);
    w.AddFloat(QStringLiteral("RadiusX"), FRadiusX);
    w.AddFloat(QStringLiteral("RadiusY"), FRadiusY);
    return w.CommaText();
}

void TDocItemCorners::SetAsStr(const QString& AValue)
{
    const TDocPairReader r(AValue);
    FCorners = r.Set<TCorner>(QStringLiteral("Corners"));
    FKind = r.RequiredEnum<TCornerType>(QStringLiteral("Kind"));
    FRadiusX = r.RequiredFloat(QStringLiteral("RadiusX"));
    FRadiusY = r.RequiredFloat(QStringLiteral("RadiusY"));
}

// --- TDocTextSettings ---

void TDocTextSettings::AssignToFont(QFont& AFont, float ADPI) const
{
    AFont.setFamily(Name);
    // Computed in double and stored as a single, as the size field is one.
    const float size = ADPI == 0 ? Size : float(double(Size) * double(ADPI) / 96.0);
    // A result of zero or less leaves the font's current point size unchanged.
    if (size > 0) AFont.setPointSizeF(size);
    AFont.setBold(Style.Contains(TDocFontStyle::Bold));
    AFont.setItalic(Style.Contains(TDocFontStyle::Italic));
    AFont.setUnderline(Style.Contains(TDocFontStyle::Underline));
    AFont.setStrikeOut(Style.Contains(TDocFontStyle::StrikeOut));
}

void TDocTextSettings::AssignToTextSettings(TTextSettings& ATextSettings, float ADPI) const
{
    AssignToFont(ATextSettings.Font, ADPI);
    ATextSettings.HorzAlign = DocTextAlignToTextAlign(HorzAlign);
    ATextSettings.VertAlign = DocTextAlignToTextAlign(VertAlign);
    ATextSettings.WordWrap = WordWrap;
}

QString TDocTextSettings::AsStr() const
{
    TDocPairWriter w;
    w.Add(QStringLiteral("Name"), Name);
    w.AddFloat(QStringLiteral("Size"), Size);
    w.AddSet(QStringLiteral("Style"), Style);
    w.AddEnum(QStringLiteral("HorzAlign"), HorzAlign);
    w.AddEnum(QStringLiteral("VertAlign"), VertAlign);
    w.AddEnum(QStringLiteral("CaseChange"), CaseChange);
    w.AddBool(QStringLiteral("WordWrap"), WordWrap);
    return w.CommaText();
}

void TDocTextSettings::SetAsStr(const QString& AValue)
{
    const TDocPairReader r(AValue);
    Name = r.Str(QStringLiteral("Name"));
    Size = r.RequiredFloat(QStringLiteral("Size"));
    Style = r.Set<TDocFontStyle>(QStringLiteral("Style"));
    HorzAlign = r.EnumDef(QStringLiteral("HorzAlign"), TDocTextAlign::Center);
    VertAlign = r.EnumDef(QStringLiteral("VertAlign"), TDocTextAlign::Center);
    // A missing or empty CaseChange keeps the current value; a present but unreadable one falls
    // back to None.
    if (!r.Str(QStringLiteral("CaseChange")).isEmpty())
        CaseChange = r.EnumDef(QStringLiteral("CaseChange"), TDocTextCaseChange::None);
    WordWrap = r.RequiredBool(QStringLiteral("WordWrap"));
}

// --- TDocImageSettings ---

QString TDocImageSettings::AsStr() const
{
    TDocPairWriter w;
    w.AddEnum(QStringLiteral("PaintMode"), PaintMode);
    w.AddEnum(QStringLiteral("CropMode"), CropMode);
    w.AddEnum(QStringLiteral("AutoRotateMode"), AutoRotateMode);
    w.AddEnum(QStringLiteral("AlignH"), AlignH);
    w.AddEnum(QStringLiteral("AlignV"), AlignV);
    w.AddFloat(QStringLiteral("Scale"), Scale);
    w.AddFloat(QStringLiteral("DeltaX"), DeltaX);
    w.AddFloat(QStringLiteral("DeltaY"), DeltaY);
    return w.CommaText();
}

void TDocImageSettings::SetAsStr(const QString& AValue)
{
    const TDocPairReader r(AValue);
    PaintMode = r.EnumDef(QStringLiteral("PaintMode"), TDocImagePaintMode::Inside);
    CropMode = r.EnumDef(QStringLiteral("CropMode"), TDocImageCropMode::None);
    AutoRotateMode = r.EnumDef(QStringLiteral("AutoRotateMode"), TDocImageAutoRotateMode::Left);
    AlignH = r.EnumDef(QStringLiteral("AlignH"), TDocHorzRectAlign::Center);
    AlignV = r.EnumDef(QStringLiteral("AlignV"), TDocVertRectAlign::Center);
    Scale = r.RequiredFloat(QStringLiteral("Scale"));
    DeltaX = r.RequiredFloat(QStringLiteral("DeltaX"));
    DeltaY = r.RequiredFloat(QStringLiteral("DeltaY"));
}

// --- TDocMiscSettings ---

TDocMiscSettings::TDocMiscSettings()
{
    // Both lists use strict delimiting, so comma text is split on the delimiter alone.
    FSL.SetStrictDelimiter(true);
    FSLDefaultValues.SetStrictDelimiter(true);
    // These defaults equal TDocEffects' initial field values, so a setting absent from FSL reads
    // as that effect's default.
    FSLDefaultValues.AddStrings(QStringList{
        QStringLiteral("ShadowEnabled=False"),
        QStringLiteral("ShadowDirection=45"),
        QStringLiteral("ShadowDistance=6"),
        QStringLiteral("ShadowOpacity=1"),
        QStringLiteral("ShadowColor=#FF000000"),
        QStringLiteral("ShadowSoftness=0.6"),
        QStringLiteral("MonochromeEnabled=False"),
        QStringLiteral("ContrastEnabled=False"),
        QStringLiteral("ContrastContrast=1"),
        QStringLiteral("ContrastBrightness=0"),
        QStringLiteral("ReflectionEnabled=False"),
        QStringLiteral("ReflectionLength=0.8"),
        QStringLiteral("ReflectionOffset=0"),
        QStringLiteral("ReflectionOpacity=1"),
        QStringLiteral("BevelEnabled=False"),
        QStringLiteral("BevelDirection=45"),
        QStringLiteral("BevelSize=10"),
        QStringLiteral("GaussianBlurEnabled=False"),
        QStringLiteral("GaussianBlurAmount=1"),
    });
}

QString TDocMiscSettings::GetValueStr(const QString& AName) const
{
    const QString value = FSL.Values(AName);
    // An empty stored value counts as unset; a name with no default yields an empty string.
    return value.isEmpty() ? FSLDefaultValues.Values(AName) : value;
}

void TDocMiscSettings::SetValueStr(const QString& AName, const QString& AValue)
{
    const int defaultIndex = FSLDefaultValues.IndexOfName(AName);
    // Writing a value equal to the default text removes the name from FSL, so FSL, and with it
    // AsStr, holds only changed settings. The comparison is on exact text:
    // SetValueBool("ShadowEnabled", false) deletes the entry, but "false" written by hand would be
    // stored.
    if (defaultIndex >= 0 && FSLDefaultValues.ValueFromIndex(defaultIndex) == AValue) {
        const int index = FSL.IndexOfName(AName);
        if (index >= 0) FSL.Delete(index);
        return;
    }
    // The plain list's rule: replaced in place, appended when new, deleted when empty.
    FSL.SetValues(AName, AValue);
}

bool TDocMiscSettings::NameExists(const QString& AName) const
{
    // Checks FSL only, so a setting at its default reports false.
    return FSL.IndexOfName(AName) >= 0;
}

bool TDocMiscSettings::GetValueBool(const QString& AName) const
{
    // A value that can't be read as a boolean gives false.
    return nStr::StrToBoolDef(GetValueStr(AName), false);
}

quint32 TDocMiscSettings::GetValueColor(const QString& AName) const
{
    const QString value = GetValueStr(AName);
    // An empty value, as for a name without a default, gives 0, which is fully transparent.
    return value.isEmpty() ? 0 : nStr::StrToAlphaColor(value, 0);
}

float TDocMiscSettings::GetValueFloat(const QString& AName) const
{
    return nStr::StrToFloatEn(GetValueStr(AName));
}

int TDocMiscSettings::GetValueInt(const QString& AName) const
{
    const QString value = GetValueStr(AName);
    qint32 result = 0;
    // An empty value also fails here, so reading an unknown name throws rather than returning 0.
    if (!TryParseInt32(value, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return result;
}

void TDocMiscSettings::SetValueBool(const QString& AName, bool AValue)
{
    SetValueStr(AName, nStr::BoolToStr(AValue, true));
}

void TDocMiscSettings::SetValueColor(const QString& AName, quint32 AValue)
{
    // Eight hex digits behind "#", the same form as the default "#FF000000", so a default colour
    // written back matches its default text.
    SetValueStr(AName, nStr::AlphaColorToStr(AValue, 8, QStringLiteral("#")));
}

void TDocMiscSettings::SetValueFloat(const QString& AName, float AValue)
{
    SetValueStr(AName, nStr::FloatToStrEn(AValue, 10));
}

void TDocMiscSettings::SetValueInt(const QString& AName, int AValue)
{
    // Written with no decimals, so it compares equal to an integer default such as "10".
    SetValueStr(AName, FormatFixed(AValue, 0));
}

QString TDocMiscSettings::AsStr() const
{
    // Contains only the non-default settings that FSL holds.
    return FSL.CommaText();
}

void TDocMiscSettings::SetAsStr(const QString& AValue)
{
    // Replaces FSL's whole content; the defaults list is untouched, and values equal to a default
    // are kept rather than removed, since SetValueStr is bypassed.
    FSL.SetCommaText(AValue);
}

// --- Mappings (member order coincides) ---

TTextAlign DocTextAlignToTextAlign(TDocTextAlign AValue)
{
    return static_cast<TTextAlign>(AValue);
}

TSides DocSidesToSides(TDocSides AValue)
{
    TSides sides;
    // Each side is tested and included on its own, relying on the two enums sharing their member
    // order.
    for (const TDocSide side : {TDocSide::Top, TDocSide::Left, TDocSide::Bottom, TDocSide::Right})
        if (AValue.Contains(side)) sides.Include(static_cast<TSide>(side));
    return sides;
}

TBmpPaintMode DocImagePaintModeToBmpPaintMode(TDocImagePaintMode AValue)
{
    switch (AValue) {
    case TDocImagePaintMode::Stretch:
        return TBmpPaintMode::Stretch;
    case TDocImagePaintMode::Inside:
        return TBmpPaintMode::Inside;
    case TDocImagePaintMode::Outside:
        return TBmpPaintMode::Outside;
    case TDocImagePaintMode::Scaled:
        return TBmpPaintMode::Scaled;
    }
    // A value outside the four listed cases falls back to Inside, the same fallback
    // TDocImageSettings::SetAsStr uses.
    return TBmpPaintMode::Inside;
}

THorzRectAlign DocHorzRectAlignToHorzAlign(TDocHorzRectAlign AValue)
{
    return static_cast<THorzRectAlign>(AValue);
}

TVertRectAlign DocVertRectAlignToVertAlign(TDocVertRectAlign AValue)
{
    return static_cast<TVertRectAlign>(AValue);
}

TImgCropMode DocImageCropModeToImgCropMode(TDocImageCropMode AValue)
{
    return static_cast<TImgCropMode>(AValue);
}

TImgAutoRotateMode DocImageAutoRotateModeToImgAutoRotateMode(TDocImageAutoRotateMode AValue)
{
    return static_cast<TImgAutoRotateMode>(AValue);
}
