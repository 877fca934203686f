// The settings records of a layout item: effect values with defaults, brushes, corners, text and
// image settings, each with its own comma text.
#include "LayoutTestPrint.h"
#include "Obj.DocItemSettings.h"
#include "Sys.Errors.h"

#include <gtest/gtest.h>

TEST(DocMiscSettings, OnlyValuesThatDifferTextuallyFromTheDefaultAreStored)
{
    // A new store writes nothing. GetValueStr gives the built-in default for a known name in any
    // letter case, such as "shadowsoftness" giving 0.6, and empty text for a name with no default
    // such as OutputFormat.
    TDocMiscSettings misc;
    EXPECT_EQ(misc.AsStr(), QString());
    EXPECT_EQ(misc.GetValueStr(QStringLiteral("ShadowDistance")), QStringLiteral("6"));
    EXPECT_EQ(misc.GetValueStr(QStringLiteral("shadowsoftness")), QStringLiteral("0.6"));
    EXPECT_EQ(misc.GetValueStr(QStringLiteral("OutputFormat")), QString());

    // The comparison is textual: six with ten decimals is not "6".
    misc.SetValueFloat(QStringLiteral("ShadowDistance"), 6);
    // SetValueFloat writes ten decimals. "6.0000000000" differs textually from the default "6", so
    // the pair is stored.
    EXPECT_EQ(misc.AsStr(), QStringLiteral("ShadowDistance=6.0000000000"));
    EXPECT_TRUE(misc.NameExists(QStringLiteral("ShadowDistance")));
    EXPECT_EQ(misc.GetValueFloat(QStringLiteral("ShadowDistance")), 6.0f);
    // SetValueInt writes "6", which equals the default text, so the stored pair is removed rather
    // than rewritten.
    misc.SetValueInt(QStringLiteral("ShadowDistance"), 6);
    EXPECT_FALSE(misc.NameExists(QStringLiteral("ShadowDistance")));

    misc.SetValueBool(QStringLiteral("ShadowEnabled"), true);
    misc.SetValueColor(QStringLiteral("ShadowColor"), 0x80FF0000);
    misc.SetValueStr(QStringLiteral("OutputFormat"), QStringLiteral("jpg"));
    // AsStr keeps the order in which pairs were first stored. A bool is written as True and a
    // colour as #AARRGGBB hex.
    EXPECT_EQ(misc.AsStr(), QStringLiteral("ShadowEnabled=True,ShadowColor=#80FF0000,OutputFormat=jpg"));
    EXPECT_TRUE(misc.GetValueBool(QStringLiteral("ShadowEnabled")));
    EXPECT_EQ(misc.GetValueColor(QStringLiteral("ShadowColor")), 0x80FF0000u);

    // Replaced in place (spelt as the caller spells the name), whatever the letter case of the name.
    misc.SetValueBool(QStringLiteral("SHADOWENABLED"), false);
    // False equals the default "False", so the pair is removed.
    EXPECT_FALSE(misc.NameExists(QStringLiteral("ShadowEnabled")));
    misc.SetValueColor(QStringLiteral("shadowcolor"), 0xFF102030);
    // The colour stays in its old position, now spelt "shadowcolor" as in the call.
    EXPECT_EQ(misc.AsStr(), QStringLiteral("shadowcolor=#FF102030,OutputFormat=jpg"));
    // An empty value deletes; a value differing only in case from the default is stored.
    misc.SetValueStr(QStringLiteral("OutputFormat"), QString());
    misc.SetValueStr(QStringLiteral("BevelEnabled"), QStringLiteral("false"));
    // "false" differs from "False" only in case, so it is stored. GetValueBool still reads it as
    // false.
    EXPECT_EQ(misc.AsStr(), QStringLiteral("shadowcolor=#FF102030,BevelEnabled=false"));
    EXPECT_FALSE(misc.GetValueBool(QStringLiteral("BevelEnabled")));
}

TEST(DocMiscSettings, DefaultsCoverTheNineteenEffectValues)
{
    const TDocMiscSettings misc;
    const struct
    {
        const char* Name;
        const char* Default;
    } defaults[] = {
        {"ShadowEnabled", "False"},
        {"ShadowDirection", "45"},
        {"ShadowDistance", "6"},
        {"ShadowOpacity", "1"},
        {"ShadowColor", "#FF000000"},
        {"ShadowSoftness", "0.6"},
        {"MonochromeEnabled", "False"},
        {"ContrastEnabled", "False"},
        {"ContrastContrast", "1"},
        {"ContrastBrightness", "0"},
        {"ReflectionEnabled", "False"},
        {"ReflectionLength", "0.8"},
        {"ReflectionOffset", "0"},
        {"ReflectionOpacity", "1"},
        {"BevelEnabled", "False"},
        {"BevelDirection", "45"},
        {"BevelSize", "10"},
        {"GaussianBlurEnabled", "False"},
        {"GaussianBlurAmount", "1"},
    };
    // Each default is checked as text. The typed getters below parse the same texts.
    for (const auto& d : defaults)
        EXPECT_EQ(misc.GetValueStr(QString::fromLatin1(d.Name)), QString::fromLatin1(d.Default)) << d.Name;
    EXPECT_EQ(misc.GetValueColor(QStringLiteral("ShadowColor")), 0xFF000000u);
    EXPECT_EQ(misc.GetValueInt(QStringLiteral("BevelSize")), 10);
    EXPECT_EQ(misc.GetValueFloat(QStringLiteral("ReflectionLength")), 0.8f);
}

TEST(DocMiscSettings, ReadingTakesThePairsAsTheyAre)
{
    TDocMiscSettings misc;
    misc.SetValueStr(QStringLiteral("OutputFormat"), QStringLiteral("png"));
    // Even a default value and an empty one are kept as stored; the empty one reads as the default.
    misc.SetAsStr(QStringLiteral("ShadowDistance=6,BevelSize=,\"Note=a,b\""));
    // SetAsStr replaces the whole store without the setters' default filtering, so the earlier
    // OutputFormat pair is gone.
    EXPECT_FALSE(misc.NameExists(QStringLiteral("OutputFormat")));
    EXPECT_TRUE(misc.NameExists(QStringLiteral("ShadowDistance")));
    EXPECT_EQ(misc.GetValueStr(QStringLiteral("BevelSize")), QStringLiteral("10"));
    EXPECT_EQ(misc.GetValueStr(QStringLiteral("Note")), QStringLiteral("a,b"));
    // The pairs are written back exactly as read, including the default-valued and empty ones,
    // with the comma value quoted again.
    EXPECT_EQ(misc.AsStr(), QStringLiteral("ShadowDistance=6,BevelSize=,\"Note=a,b\""));
    misc.SetAsStr(QString());
    EXPECT_EQ(misc.AsStr(), QString());
}

TEST(DocMiscSettings, TypedGettersRefuseUnreadableText)
{
    TDocMiscSettings misc;
    // Each value here is text that its typed getter cannot parse.
    misc.SetAsStr(QStringLiteral("BevelSize=big,ShadowDistance=far,ShadowColor=dark,ShadowEnabled=maybe"));
    EXPECT_THROW(misc.GetValueInt(QStringLiteral("BevelSize")), EConvertError);
    EXPECT_THROW(misc.GetValueFloat(QStringLiteral("ShadowDistance")), EConvertError);
    EXPECT_THROW(misc.GetValueColor(QStringLiteral("ShadowColor")), EConvertError);
    // GetValueBool returns false for "maybe" instead of raising.
    EXPECT_FALSE(misc.GetValueBool(QStringLiteral("ShadowEnabled")));
    // A name with neither a value nor a default has empty text. The float getter raises on it,
    // while the colour getter gives 0.
    EXPECT_THROW(misc.GetValueFloat(QStringLiteral("NoSuchValue")), EConvertError);
    EXPECT_EQ(misc.GetValueColor(QStringLiteral("NoSuchColor")), 0u);
}

TEST(DocBrush, Color1IsTheGradientsFirstColourOnlyForGradients)
{
    // In the text, Color1 is Gradient.Color for a Gradient brush and the brush's own Color
    // otherwise; Color2 is always Gradient.Color1. Named colours are written as names, 0 as Null,
    // and others as #AARRGGBB. The constructed gradient writes Angle=90.
    TDocBrush brush;
    brush.Kind = TBrushKind::Gradient;
    brush.Color = 0xFF00FF00;
    brush.Gradient.Color = 0xFFFF0000;
    brush.Gradient.Color1 = 0xFF0000FF;
    EXPECT_EQ(brush.AsStr(),
              QStringLiteral("Kind=Gradient,GradientStyle=Linear,Color1=Red,Color2=Blue,Angle=90"));
    brush.Kind = TBrushKind::Solid;
    brush.Color = 0xFFFF0000;
    EXPECT_EQ(brush.AsStr(),
              QStringLiteral("Kind=Solid,GradientStyle=Linear,Color1=Red,Color2=Blue,Angle=90"));
    brush.Color = 0;
    brush.Gradient.Color1 = 0x80FF0000;
    EXPECT_EQ(brush.AsStr(),
              QStringLiteral("Kind=Solid,GradientStyle=Linear,Color1=Null,Color2=#80FF0000,Angle=90"));
}

TEST(DocBrush, ReadingSetsBrushAndGradientColoursAndTheDirection)
{
    TDocBrush brush;
    // Names and values are matched regardless of case. Color1 sets both Color and Gradient.Color,
    // "x80FF0000" is accepted like a '#' hex colour, and Angle 180 runs from (1,0.5) to (0,0.5),
    // right to left. The written line uses the canonical spelling.
    brush.SetAsStr(
        QStringLiteral("kind=gradient,gradientstyle=radial,color1=x80FF0000,color2=#ff0000ff,angle=180"));
    EXPECT_EQ(brush.Kind, TBrushKind::Gradient);
    EXPECT_EQ(brush.Gradient.Style, TGradientStyle::Radial);
    EXPECT_EQ(brush.Color, 0x80FF0000u);
    EXPECT_EQ(brush.Gradient.Color, 0x80FF0000u);
    EXPECT_EQ(brush.Gradient.Color1, 0xFF0000FFu);
    EXPECT_EQ(brush.Gradient.StartPosition, QPointF(1, 0.5));
    EXPECT_EQ(brush.Gradient.StopPosition, QPointF(0, 0.5));
    EXPECT_EQ(brush.AsStr(),
              QStringLiteral("Kind=Gradient,GradientStyle=Radial,Color1=#80FF0000,Color2=Blue,Angle=180"));

    // An angle off the axes keeps its direction, though not necessarily its last digits.
    brush.SetAsStr(QStringLiteral("Kind=Gradient,GradientStyle=Linear,Color1=Red,Color2=Blue,Angle=30"));
    TDocBrush again;
    again.SetAsStr(brush.AsStr());
    // Checked to within 1e-4 degrees of the 30 that was read.
    EXPECT_NEAR(nGradientTools::AngleFromStartStopPosition(again.Gradient), 30.0, 1e-4);
}

TEST(DocStrokeBrush, AddsThicknessDashAndCap)
{
    TDocStrokeBrush stroke;
    // The stroke's own three pairs follow the five brush pairs. The defaults are Thickness 1, Dash
    // Solid and Cap Flat.
    EXPECT_EQ(stroke.AsStr(),
              QStringLiteral("Kind=Solid,GradientStyle=Linear,Color1=White,Color2=White,Angle=90,"
                             "Thickness=1,Dash=Solid,Cap=Flat"));
    stroke.SetAsStr(
        QStringLiteral("Kind=None,GradientStyle=Linear,Color1=Black,Color2=White,Angle=0,Thickness=0.5,"
                       "Dash=DashDotDot,Cap=Round"));
    EXPECT_EQ(stroke.Kind, TBrushKind::None);
    EXPECT_EQ(stroke.Color, 0xFF000000u);
    EXPECT_EQ(stroke.Thickness, 0.5f);
    EXPECT_EQ(stroke.Dash, TStrokeDash::DashDotDot);
    EXPECT_EQ(stroke.Cap, TStrokeCap::Round);
}

TEST(DocItemCorners, SettersNotifyReadingDoesNot)
{
    TDocItemCorners corners;
    int notified = 0;
    // OnChanged runs once per setter call, receiving the corners object itself. Four setters give
    // four calls, and SetAsStr assigns without calling it.
    corners.OnChanged = [&](TDocItemCorners& ASender) {
        EXPECT_EQ(&ASender, &corners);
        ++notified;
    };
    corners.SetKind(TCornerType::Bevel);
    corners.SetRadiusX(4);
    corners.SetRadiusY(5);
    corners.SetCorners(TCorners{TCorner::TopRight});
    EXPECT_EQ(notified, 4);
    // A single corner is written unquoted. The two-corner set read below arrives quoted because it
    // holds a comma.
    EXPECT_EQ(corners.AsStr(), QStringLiteral("Corners=TopRight,Kind=Bevel,RadiusX=4,RadiusY=5"));

    corners.SetAsStr(QStringLiteral("\"Corners=TopLeft,BottomLeft\",Kind=InnerLine,RadiusX=1.5,RadiusY=0"));
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(corners.Corners(), (TCorners{TCorner::TopLeft, TCorner::BottomLeft}));
    EXPECT_EQ(corners.Kind(), TCornerType::InnerLine);
    EXPECT_EQ(corners.RadiusX(), 1.5f);
    corners.SetAsStr(QStringLiteral("Corners=,Kind=Round,RadiusX=0,RadiusY=0"));
    EXPECT_TRUE(corners.Corners().IsEmpty());
}

TEST(DocTextSettings, AssignToFontScalesTheSizeFrom96ToTheDpi)
{
    // The constructed size of 24 applies here.
    TDocTextSettings settings;
    settings.Name = QStringLiteral("DejaVu Serif");
    settings.Style = TDocFontStyles{TDocFontStyle::Bold, TDocFontStyle::StrikeOut};
    QFont font;
    settings.AssignToFont(font, 300);
    // The size is scaled from 96 to the DPI: 24 × 300 / 96 = 75. A DPI of 0 leaves the stored 24
    // unscaled.
    EXPECT_EQ(font.pointSizeF(), 75.0);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(font.bold());
    // The same QFont is reused across calls, so every style flag is set or cleared explicitly, not
    // only the chosen ones.
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    settings.AssignToFont(font, 0);
    EXPECT_EQ(font.pointSizeF(), 24.0);

    settings.HorzAlign = TDocTextAlign::Trailing;
    settings.VertAlign = TDocTextAlign::Leading;
    settings.WordWrap = true;
    settings.Style = TDocFontStyles{TDocFontStyle::Italic, TDocFontStyle::Underline};
    TTextSettings text;
    // At 96 DPI the scale is 96/96, so 24 stays 24. Alignments and word wrap are copied along with
    // the font.
    settings.AssignToTextSettings(text, 96);
    EXPECT_EQ(text.Font.pointSizeF(), 24.0);
    EXPECT_TRUE(text.Font.italic());
    EXPECT_TRUE(text.Font.underline());
    EXPECT_FALSE(text.Font.bold());
    EXPECT_EQ(text.HorzAlign, TTextAlign::Trailing);
    EXPECT_EQ(text.VertAlign, TTextAlign::Leading);
    EXPECT_TRUE(text.WordWrap);
}

TEST(DocTextSettings, UnknownAlignmentsAndCaseChangesFallBack)
{
    TDocTextSettings settings;
    settings.HorzAlign = TDocTextAlign::Leading;
    settings.CaseChange = TDocTextCaseChange::Upper;
    // The unknown "Justify" replaces the earlier Leading with Center instead of keeping it.
    // WordWrap "1" reads as true.
    settings.SetAsStr(QStringLiteral("Name=Arial,Size=12,Style=,HorzAlign=Justify,CaseChange=,WordWrap=1"));
    EXPECT_EQ(settings.HorzAlign, TDocTextAlign::Center);
    EXPECT_EQ(settings.VertAlign, TDocTextAlign::Center);
    // An empty case change keeps the value; an unknown one gives None.
    EXPECT_EQ(settings.CaseChange, TDocTextCaseChange::Upper);
    EXPECT_TRUE(settings.WordWrap);
    settings.SetAsStr(QStringLiteral("Name=Arial,Size=12,CaseChange=Title,WordWrap=false"));
    EXPECT_EQ(settings.CaseChange, TDocTextCaseChange::None);
    EXPECT_FALSE(settings.WordWrap);
}

TEST(DocImageSettings, UnknownNamesGiveTheDefaultsNumbersAreRequired)
{
    TDocImageSettings settings;
    settings.PaintMode = TDocImagePaintMode::Stretch;
    settings.AutoRotateMode = TDocImageAutoRotateMode::None;
    // The unknown PaintMode "Tile" gives Inside instead of keeping Stretch. The missing
    // AutoRotateMode gives Left instead of keeping None.
    settings.SetAsStr(QStringLiteral("PaintMode=Tile,AlignV=Bottom,Scale=2,DeltaX=-1,DeltaY=1"));
    EXPECT_EQ(settings.PaintMode, TDocImagePaintMode::Inside);
    EXPECT_EQ(settings.CropMode, TDocImageCropMode::None);
    EXPECT_EQ(settings.AutoRotateMode, TDocImageAutoRotateMode::Left);
    EXPECT_EQ(settings.AlignH, TDocHorzRectAlign::Center);
    EXPECT_EQ(settings.AlignV, TDocVertRectAlign::Bottom);
    EXPECT_EQ(settings.AsStr(),
              QStringLiteral("PaintMode=Inside,CropMode=None,AutoRotateMode=Left,AlignH=Center,"
                             "AlignV=Bottom,Scale=2,DeltaX=-1,DeltaY=1"));
    // Scale, DeltaX and DeltaY are required: without DeltaY the read raises.
    EXPECT_THROW(settings.SetAsStr(QStringLiteral("PaintMode=Inside,Scale=2,DeltaX=-1")), EConvertError);
}

TEST(DocItemSettings, MappingsKeepTheMemberPosition)
{
    // Each mapping goes by member position. An out-of-range paint mode such as 9 falls back to
    // Inside.
    EXPECT_EQ(DocTextAlignToTextAlign(TDocTextAlign::Leading), TTextAlign::Leading);
    EXPECT_EQ(DocTextAlignToTextAlign(TDocTextAlign::Trailing), TTextAlign::Trailing);
    EXPECT_EQ(DocSidesToSides(TDocSides{TDocSide::Left, TDocSide::Bottom}),
              (TSides{TSide::Left, TSide::Bottom}));
    EXPECT_EQ(DocImagePaintModeToBmpPaintMode(TDocImagePaintMode::Scaled), TBmpPaintMode::Scaled);
    EXPECT_EQ(DocImagePaintModeToBmpPaintMode(TDocImagePaintMode::Stretch), TBmpPaintMode::Stretch);
    EXPECT_EQ(DocImagePaintModeToBmpPaintMode(static_cast<TDocImagePaintMode>(9)), TBmpPaintMode::Inside);
    EXPECT_EQ(DocHorzRectAlignToHorzAlign(TDocHorzRectAlign::Right), THorzRectAlign::Right);
    EXPECT_EQ(DocVertRectAlignToVertAlign(TDocVertRectAlign::Top), TVertRectAlign::Top);
    EXPECT_EQ(DocImageCropModeToImgCropMode(TDocImageCropMode::Area), TImgCropMode::Area);
    EXPECT_EQ(DocImageAutoRotateModeToImgAutoRotateMode(TDocImageAutoRotateMode::Right),
              TImgAutoRotateMode::Right);
}
