#pragma once
// The drawing settings of the platform that layout items are expressed in: brush and stroke
// kinds, corners, sides and the text settings of a text control. Member names and order are
// those that layout files store, so each type has its name table.

#include "ToolClass.nBmpTools.h"
#include "ToolClass.nRttiTools.h"

#include <QFont>
#include <cstdint>

enum class TBrushKind : uint8_t { None, Solid, Gradient, Bitmap, Resource };
VEMITRA_ENUM_NAMES(TBrushKind, "None", "Solid", "Gradient", "Bitmap", "Resource");

enum class TGradientStyle : uint8_t { Linear, Radial };
VEMITRA_ENUM_NAMES(TGradientStyle, "Linear", "Radial");

enum class TStrokeDash : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
VEMITRA_ENUM_NAMES(TStrokeDash, "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom");

enum class TStrokeCap : uint8_t { Flat, Round };
VEMITRA_ENUM_NAMES(TStrokeCap, "Flat", "Round");

enum class TCorner : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
VEMITRA_ENUM_NAMES(TCorner, "TopLeft", "TopRight", "BottomLeft", "BottomRight");
using TCorners = TSet<TCorner>;

enum class TCornerType : uint8_t { Round, Bevel, InnerRound, InnerLine };
VEMITRA_ENUM_NAMES(TCornerType, "Round", "Bevel", "InnerRound", "InnerLine");

enum class TSide : uint8_t { Top, Left, Bottom, Right };
VEMITRA_ENUM_NAMES(TSide, "Top", "Left", "Bottom", "Right");
using TSides = TSet<TSide>;

// What a text control takes from a text item: font, alignment in both directions, word wrap.
struct TTextSettings
{
    QFont Font;
    TTextAlign HorzAlign = TTextAlign::Leading;
    TTextAlign VertAlign = TTextAlign::Center;
    bool WordWrap = false;
};
