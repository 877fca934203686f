/*
 * Implements the layer item: construction with a fresh short hash, attaching it to a document, the
 * page's selection guard, line-end clean-up of the text, bounds conversion, and the item's
 * one-line name=value form and its reading back. AsStr writes the item's own fields through
 * TDocPairWriter and nests each settings object's comma text as a single value; SetAsStr reads
 * them back through TDocPairReader, where some pairs are optional and others required. InitNewItem
 * then gives a freshly created item the defaults of its Kind.
 */
#include "Obj.DocItem.h"

#include "Obj.DocPairs.h"
#include "ToolClass.nStr.h"

namespace {

// The line end stored inside FText; AsStr swaps it for the "|" escape and SetAsStr swaps it back.
const QString CrLf = QStringLiteral("\r\n");
// The line-break escape of the "Text" pair; files depend on it, so a "|" typed into a text
// comes back as a line break.
const QChar TextLineBreak = QLatin1Char('|');

} // namespace

// SetAsStr later replaces this hash with the stored one, or with another new one when the stored
// value is empty.
TDocItem::TDocItem() : Hash(nStr::HashShort32NewGuid()) {}

void TDocItem::SetDocTree(TDocTree* ADocTree, int AClientCount)
{
    FDocTree = ADocTree;
    // Only grows: a smaller AClientCount keeps the existing slots, so an observer's index stays
    // valid.
    if (ClientItems.size() < AClientCount) ClientItems.resize(AClientCount);
}

void TDocItem::SetIsSelected(bool AValue)
{
    // The call is ignored for the page, so FIsSelected keeps its default false.
    if (Kind == TDocItemKind::Page) return;
    FIsSelected = AValue;
}

void TDocItem::SetText(const QString& AValue)
{
    QString text;
    text.reserve(AValue.size());
    // Each CR, LF or CR LF becomes one CR LF, e.g. "a\rb\nc\r\nd" turns into "a\r\nb\r\nc\r\nd".
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue[i];
        if (c == QLatin1Char('\r')) {
            text += CrLf;
            // Skipping the LF after a CR keeps an existing CR LF from being counted as two line
            // ends.
            if (i + 1 < AValue.size() && AValue[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            text += CrLf;
        } else if (!c.isNull()) {
            text += c;
        }
    }
    FText = text;
}

QRectF TDocItem::BoundsRect() const
{
    // The floats are widened as they are; a negative size is not normalised.
    return QRectF(double(PosX), double(PosY), double(SizeX), double(SizeY));
}

void TDocItem::SetBoundsRect(const QRectF& AValue)
{
    // Narrowed back to float, so values carrying more precision than a float holds are rounded.
    PosX = float(AValue.left());
    PosY = float(AValue.top());
    SizeX = float(AValue.width());
    SizeY = float(AValue.height());
}

QString TDocItem::AsStr() const
{
    TDocPairWriter w;
    w.AddInt(QStringLiteral("ID"), ID);
    w.AddInt(QStringLiteral("ParentID"), ParentID);
    w.AddEnum(QStringLiteral("Kind"), Kind);
    // DPI and Units are written for every kind, but SetAsStr reads them back only for the page.
    w.AddFloat(QStringLiteral("DPI"), DPI);
    w.AddEnum(QStringLiteral("Units"), Units);
    w.Add(QStringLiteral("Caption"), Caption);
    w.Add(QStringLiteral("Hash"), Hash);
    w.AddInt(QStringLiteral("EditLevel"), EditLevel);
    w.AddBool(QStringLiteral("IsVisible"), IsVisible);
    w.AddBool(QStringLiteral("IsLocked"), IsLocked);
    w.AddFloat(QStringLiteral("PosX"), PosX);
    w.AddFloat(QStringLiteral("PosY"), PosY);
    w.AddFloat(QStringLiteral("SizeX"), SizeX);
    w.AddFloat(QStringLiteral("SizeY"), SizeY);
    w.AddFloat(QStringLiteral("RotationAngle"), RotationAngle);
    w.AddFloat(QStringLiteral("Opacity"), Opacity);
    w.Add(QStringLiteral("Fill"), Fill.AsStr());
    w.Add(QStringLiteral("Stroke"), Stroke.AsStr());
    w.Add(QStringLiteral("Corners"), Corners.AsStr());
    w.AddSet(QStringLiteral("Sides"), Sides);
    // A stored "a\r\nb" is written as "a|b".
    w.Add(QStringLiteral("Text"), QString(FText).replace(CrLf, QString(TextLineBreak)));
    w.Add(QStringLiteral("TextSettings"), TextSettings.AsStr());
    w.AddEnum(QStringLiteral("CodeKind"), CodeKind);
    w.Add(QStringLiteral("FileName"), Filename);
    w.Add(QStringLiteral("ImageStreamFilename"), ImageStreamFilename);
    w.Add(QStringLiteral("ImageSettings"), ImageSettings.AsStr());
    w.Add(QStringLiteral("MiscSettings"), MiscSettings.AsStr());
    // The line goes into a text block that ends at the first zero byte and is split into lines:
    // a NUL or a line break in any value (a pasted caption, a file name) would cut the document
    // short or split the item in two, and the whole file would no longer load.
    QString line = w.CommaText();
    line.remove(QChar(0));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

void TDocItem::SetAsStr(const QString& AValue)
{
    const TDocPairReader r(AValue);
    // ID and ParentID are optional: when missing, the item keeps its current values.
    if (r.Has(QStringLiteral("ID"))) ID = r.RequiredInt(QStringLiteral("ID"));
    if (r.Has(QStringLiteral("ParentID"))) ParentID = r.RequiredInt(QStringLiteral("ParentID"));
    // Kind is read early because the page-only branch at the end depends on it.
    Kind = r.RequiredEnum<TDocItemKind>(QStringLiteral("Kind"));
    Caption = r.Str(QStringLiteral("Caption"));
    EditLevel = r.RequiredInt(QStringLiteral("EditLevel"));
    Hash = r.Str(QStringLiteral("Hash"));
    // An empty or missing Hash gets a new identifier, so every loaded item has one.
    if (Hash.isEmpty()) Hash = nStr::HashShort32NewGuid();
    IsVisible = r.RequiredBool(QStringLiteral("IsVisible"));
    IsLocked = r.RequiredBool(QStringLiteral("IsLocked"));
    PosX = r.RequiredFloat(QStringLiteral("PosX"));
    PosY = r.RequiredFloat(QStringLiteral("PosY"));
    SizeX = r.RequiredFloat(QStringLiteral("SizeX"));
    SizeY = r.RequiredFloat(QStringLiteral("SizeY"));
    RotationAngle = r.RequiredFloat(QStringLiteral("RotationAngle"));
    Opacity = r.RequiredFloat(QStringLiteral("Opacity"));
    Fill.SetAsStr(r.Str(QStringLiteral("Fill")));
    Stroke.SetAsStr(r.Str(QStringLiteral("Stroke")));
    Corners.SetAsStr(r.Str(QStringLiteral("Corners")));
    Sides = r.Set<TDocSide>(QStringLiteral("Sides"));
    // Unescaping first and then going through SetText makes loaded text obey the same CR LF and
    // NUL rules as edited text.
    SetText(r.Str(QStringLiteral("Text")).replace(TextLineBreak, CrLf));
    TextSettings.SetAsStr(r.Str(QStringLiteral("TextSettings")));
    CodeKind = r.EnumDef(QStringLiteral("CodeKind"), TDocCodeKind::QRCode);
    Filename = r.Str(QStringLiteral("FileName"));
    ImageStreamFilename = r.Str(QStringLiteral("ImageStreamFilename"));
    // Only ImageSettings is skipped when its pair is absent, leaving the current image settings;
    // Fill, Stroke, Corners, TextSettings and MiscSettings are always passed their value, empty or
    // not.
    if (r.Has(QStringLiteral("ImageSettings")))
        ImageSettings.SetAsStr(r.Str(QStringLiteral("ImageSettings")));
    MiscSettings.SetAsStr(r.Str(QStringLiteral("MiscSettings")));
    // Read last and only for the page; other kinds keep whatever DPI and Units they had.
    if (Kind == TDocItemKind::Page) {
        DPI = r.RequiredFloat(QStringLiteral("DPI"));
        Units = r.RequiredEnum<TnUnits>(QStringLiteral("Units"));
    }
}

void TDocItem::InitNewItem(const QString& ACaption, const QSizeF& APageSize)
{
    Caption = ACaption;
    IsVisible = true;
    IsLocked = false;
    if (Kind == TDocItemKind::Page) {
        DPI = 300;
        Units = TnUnits::Inch;
        Fill.Color = 0xFFFFFFFF;
        // The inch size becomes pixels at 300 DPI, so a 4 by 6 inch page becomes 1200 by 1800
        // pixels.
        SizeX = ConvertUnits(float(APageSize.width()), 300, 300, TnUnits::Inch, TnUnits::Pixel);
        SizeY = ConvertUnits(float(APageSize.height()), 300, 300, TnUnits::Inch, TnUnits::Pixel);
        Opacity = 1;
        RotationAngle = 0;
        Stroke.Kind = TBrushKind::None;
        // The page returns before the generic defaults, so its PosX and PosY stay as they were.
        return;
    }
    Fill.Color = 0xFFC0C0C0;
    nGradientTools::AngleToStartStopPosition(0, Fill.Gradient);
    // A 2400 by 3600 pixel page gives a 600 by 900 item at (900, 1350).
    SizeX = float(APageSize.width() / 4);
    SizeY = float(APageSize.height() / 4);
    PosX = float((APageSize.width() - double(SizeX)) / 2);
    PosY = float((APageSize.height() - double(SizeY)) / 2);
    Opacity = 1;
    RotationAngle = 0;
    switch (Kind) {
    case TDocItemKind::Rectangle:
    case TDocItemKind::Ellipse:
        Stroke.Color = 0xFF404040;
        Stroke.Kind = TBrushKind::Solid;
        Stroke.Thickness = 2;
        break;
    case TDocItemKind::Text:
        // Fill carries the text colour, so black text; the stroke is off, with its colour and
        // thickness preset.
        SetText(QStringLiteral("Type text here"));
        Fill.Color = 0xFF000000;
        Stroke.Color = 0xFF404040;
        Stroke.Kind = TBrushKind::None;
        Stroke.Thickness = 2;
        break;
    case TDocItemKind::Code:
        SetText(QStringLiteral("12345678"));
        Fill.Color = 0xFF000000;
        CodeKind = TDocCodeKind::QRCode;
        break;
    case TDocItemKind::Image:
        Fill.Kind = TBrushKind::None;
        Fill.Color = 0xFFE0E0E0;
        Stroke.Kind = TBrushKind::None;
        Stroke.Color = 0xFF000000;
        break;
    // Any other kind keeps the generic grey fill and the stroke it had.
    default:
        break;
    }
}
