#pragma once
// The enumerations of a layout item and the small records that group its settings: fill and
// stroke brushes, rounded corners, text settings, picture placement and the named effect
// settings. Each record has its own text form (AsStr / SetAsStr), a comma text of name=value
// pairs that becomes one value of the item's line in layout files, undo snapshots, clipboard
// texts and job overrides. Member order and names are part of those texts.

#include "Sys.GraphicsTypes.h"
#include "Sys.ImageControlTypes.h"
#include "Sys.StringList.h"
#include "ToolClass.nBmpFmx.h"
#include "ToolClass.nGradientTools.h"
#include "ToolClass.nRttiTools.h"

#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

class TDocPairReader;
class TDocPairWriter;

enum class TDocItemKind : uint8_t { Undefined, Page, Rectangle, Ellipse, Text, Image, Code };
VEMITRA_ENUM_NAMES(TDocItemKind, "Undefined", "Page", "Rectangle", "Ellipse", "Text", "Image", "Code");

enum class TDocSide : uint8_t { Top, Left, Bottom, Right };
VEMITRA_ENUM_NAMES(TDocSide, "Top", "Left", "Bottom", "Right");
using TDocSides = TSet<TDocSide>;

enum class TDocTextAlign : uint8_t { Center, Leading, Trailing };
VEMITRA_ENUM_NAMES(TDocTextAlign, "Center", "Leading", "Trailing");

enum class TDocTextCaseChange : uint8_t { None, Upper, Lower, Proper };
VEMITRA_ENUM_NAMES(TDocTextCaseChange, "None", "Upper", "Lower", "Proper");

enum class TDocFontStyle : uint8_t { Bold, Italic, Underline, StrikeOut };
VEMITRA_ENUM_NAMES(TDocFontStyle, "Bold", "Italic", "Underline", "StrikeOut");
using TDocFontStyles = TSet<TDocFontStyle>;

enum class TDocCodeKind : uint8_t { QRCode, Barcode128 };
VEMITRA_ENUM_NAMES(TDocCodeKind, "QRCode", "Barcode128");

enum class TDocImagePaintMode : uint8_t { Stretch, Inside, Outside, Scaled };
VEMITRA_ENUM_NAMES(TDocImagePaintMode, "Stretch", "Inside", "Outside", "Scaled");

enum class TDocImageCropMode : uint8_t { None, Image, Area };
VEMITRA_ENUM_NAMES(TDocImageCropMode, "None", "Image", "Area");

enum class TDocImageAutoRotateMode : uint8_t { None, Left, Right };
VEMITRA_ENUM_NAMES(TDocImageAutoRotateMode, "None", "Left", "Right");

enum class TDocHorzRectAlign : uint8_t { Center, Left, Right };
VEMITRA_ENUM_NAMES(TDocHorzRectAlign, "Center", "Left", "Right");

enum class TDocVertRectAlign : uint8_t { Center, Top, Bottom };
VEMITRA_ENUM_NAMES(TDocVertRectAlign, "Center", "Top", "Bottom");

// Reading any of the text forms below raises EConvertError, naming the pair and its text, when a
// required pair is missing or malformed or a name is outside its enumeration; pairs read before
// it keep their new values.

// A two-point gradient: the first point's colour (Color), the second's (Color1), and the start
// and stop points in the unit square (inherited).
struct TDocGradient : TGradientPoints
{
    TGradientStyle Style = TGradientStyle::Linear;
    quint32 Color = 0xFF000000;
    quint32 Color1 = 0xFFFFFFFF;
};

class TDocBrush
{
public:
    TBrushKind Kind = TBrushKind::Solid;
    quint32 Color = 0xFFFFFFFF;
    TDocGradient Gradient;

    // "Kind", "GradientStyle", "Color1" (the gradient's first colour for a gradient, else the
    // brush colour), "Color2", "Angle".
    QString AsStr() const;
    void SetAsStr(const QString& AValue);

protected:
    void WritePairs(TDocPairWriter& AWriter) const;
    void ReadPairs(const TDocPairReader& AReader);
};

class TDocStrokeBrush : public TDocBrush
{
public:
    float Thickness = 1;
    TStrokeDash Dash = TStrokeDash::Solid;
    TStrokeCap Cap = TStrokeCap::Flat;

    // The brush pairs, then "Thickness", "Dash", "Cap".
    QString AsStr() const;
    void SetAsStr(const QString& AValue);
};

class TDocItemCorners
{
public:
    // Raised by the setters (not by SetAsStr) when set.
    std::function<void(TDocItemCorners& ASender)> OnChanged;

    TCorners Corners() const { return FCorners; }
    TCornerType Kind() const { return FKind; }
    float RadiusX() const { return FRadiusX; }
    float RadiusY() const { return FRadiusY; }
    void SetCorners(TCorners AValue);
    void SetKind(TCornerType AValue);
    void SetRadiusX(float AValue);
    void SetRadiusY(float AValue);

    // "Corners", "Kind", "RadiusX", "RadiusY".
    QString AsStr() const;
    void SetAsStr(const QString& AValue);

private:
    void Changed();

    TCorners FCorners{TCorner::TopLeft, TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight};
    TCornerType FKind = TCornerType::Round;
    float FRadiusX = 0;
    float FRadiusY = 0;
};

class TDocTextSettings
{
public:
    QString Name = QStringLiteral("Arial");
    float Size = 24;
    TDocFontStyles Style;
    TDocTextAlign HorzAlign = TDocTextAlign::Center;
    TDocTextAlign VertAlign = TDocTextAlign::Center;
    TDocTextCaseChange CaseChange = TDocTextCaseChange::None;
    bool WordWrap = false;

    // Family, styles, and Size scaled from 96 to ADPI (unscaled when ADPI is 0) as the font's
    // size; the painter that uses the font decides how that size maps to device pixels.
    void AssignToFont(QFont& AFont, float ADPI) const;
    // The font as above, then both alignments and word wrap.
    void AssignToTextSettings(TTextSettings& ATextSettings, float ADPI) const;

    // "Name", "Size", "Style", "HorzAlign", "VertAlign", "CaseChange", "WordWrap".
    QString AsStr() const;
    void SetAsStr(const QString& AValue);
};

class TDocImageSettings
{
public:
    TDocImagePaintMode PaintMode = TDocImagePaintMode::Inside;
    TDocImageCropMode CropMode = TDocImageCropMode::None;
    TDocImageAutoRotateMode AutoRotateMode = TDocImageAutoRotateMode::Left;
    TDocHorzRectAlign AlignH = TDocHorzRectAlign::Center;
    TDocVertRectAlign AlignV = TDocVertRectAlign::Center;
    float Scale = 1;
    float DeltaX = 0;
    float DeltaY = 0;

    // "PaintMode", "CropMode", "AutoRotateMode", "AlignH", "AlignV", "Scale", "DeltaX", "DeltaY".
    QString AsStr() const;
    void SetAsStr(const QString& AValue);
};

// An open set of named text values with defaults (the effect settings and, on the page, its
// "OutputFormat"). Only values that differ from their default are stored, so items that keep the
// defaults write nothing. Names ignore letter case.
class TDocMiscSettings
{
public:
    TDocMiscSettings();

    // The stored value, or the default when none is stored (empty for a name without default).
    QString GetValueStr(const QString& AName) const;
    // A value textually equal to the default (letter case counts) or empty deletes the stored
    // pair; any other value replaces the stored one in place or is appended.
    void SetValueStr(const QString& AName, const QString& AValue);
    bool NameExists(const QString& AName) const;

    // Typed access with the stored text forms. GetValueColor, GetValueFloat and GetValueInt raise
    // EConvertError on text they cannot read; the empty text is 0 for a colour.
    bool GetValueBool(const QString& AName) const;
    quint32 GetValueColor(const QString& AName) const;
    float GetValueFloat(const QString& AName) const;
    int GetValueInt(const QString& AName) const;
    void SetValueBool(const QString& AName, bool AValue);
    void SetValueColor(const QString& AName, quint32 AValue);
    // Ten decimals, so 6 is stored as "6.0000000000" even though the default is "6".
    void SetValueFloat(const QString& AName, float AValue);
    void SetValueInt(const QString& AName, int AValue);

    // The stored pairs as they are; setting replaces them without comparing with the defaults.
    QString AsStr() const;
    void SetAsStr(const QString& AValue);

private:
    TStringList FSL;
    TStringList FSLDefaultValues;
};

// Member-to-member mappings onto the platform's and the image control's types.
TTextAlign DocTextAlignToTextAlign(TDocTextAlign AValue);
TSides DocSidesToSides(TDocSides AValue);
// A value outside the four gives Inside.
TBmpPaintMode DocImagePaintModeToBmpPaintMode(TDocImagePaintMode AValue);
THorzRectAlign DocHorzRectAlignToHorzAlign(TDocHorzRectAlign AValue);
TVertRectAlign DocVertRectAlignToVertAlign(TDocVertRectAlign AValue);
TImgCropMode DocImageCropModeToImgCropMode(TDocImageCropMode AValue);
TImgAutoRotateMode DocImageAutoRotateModeToImgAutoRotateMode(TDocImageAutoRotateMode AValue);
