/*
 * Builds and reads the name=value comma texts of layout items. The writer adds each pair to a
 * string list as "name=value" and joins the list with CommaText. The reader splits such a text
 * once and keeps the first value of each case-folded name in a hash. Its typed getters convert the
 * text they find, and any failure ends in RaiseInvalid, so every refusal names the pair and its
 * text.
 */
#include "Obj.DocPairs.h"

#include "Sys.AlphaColorNames.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nStr.h"

TDocPairWriter::TDocPairWriter()
{
    // The reader splits with the same setting, so a text this writer produces reads back into the
    // same pairs.
    FSL.SetStrictDelimiter(true);
}

void TDocPairWriter::Add(const QString& AName, const QString& AValue)
{
    FSL.Add(AName + QLatin1Char('=') + AValue);
}

void TDocPairWriter::AddInt(const QString& AName, int AValue)
{
    // With 0 decimals this is the integer's own digits, e.g. -12 gives "-12".
    Add(AName, FormatFixed(AValue, 0));
}

void TDocPairWriter::AddBool(const QString& AName, bool AValue)
{
    Add(AName, nStr::BoolToStr(AValue, true));
}

void TDocPairWriter::AddFloat(const QString& AName, float AValue)
{
    Add(AName, FormatGeneral(double(AValue)));
}

void TDocPairWriter::AddColor(const QString& AName, quint32 AValue)
{
    Add(AName, AlphaColorToString(AValue));
}

QString TDocPairWriter::CommaText() const
{
    return FSL.CommaText();
}

TDocPairReader::TDocPairReader(const QString& ACommaText)
{
    TStringList sl;
    sl.SetStrictDelimiter(true);
    sl.SetCommaText(ACommaText);
    for (int i = 0; i < sl.Count(); ++i) {
        const QString& pair = sl[i];
        // The name ends at the first "=", so a value may itself hold "=": "Text=a=b" gives name
        // "text" and value "a=b".
        const qsizetype separator = pair.indexOf(QLatin1Char('='));
        // A string without "=" has no name and is never found.
        if (separator < 0) continue;
        const QString name = pair.left(separator).toCaseFolded();
        // The contains check keeps the first pair of a name: in "Width=10,width=20", "width" reads
        // "10".
        if (!FValues.contains(name)) FValues.insert(name, pair.mid(separator + 1));
    }
}

bool TDocPairReader::Has(const QString& AName) const
{
    return FValues.contains(AName.toCaseFolded());
}

QString TDocPairReader::Str(const QString& AName) const
{
    return FValues.value(AName.toCaseFolded());
}

int TDocPairReader::RequiredInt(const QString& AName) const
{
    const QString text = Str(AName);
    qint32 value = 0;
    // A missing pair reaches the parser as the empty text.
    if (!TryParseInt32(text, value)) RaiseInvalid(AName, text);
    return value;
}

bool TDocPairReader::RequiredBool(const QString& AName) const
{
    const QString text = Str(AName);
    bool value = false;
    if (!nStr::TryStrToBool(text, value)) RaiseInvalid(AName, text);
    return value;
}

float TDocPairReader::RequiredFloat(const QString& AName) const
{
    const QString text = Str(AName);
    float value = 0;
    try {
        // The parser's EConvertError is caught only to raise it again with the pair's name.
        value = nStr::StrToFloatEn(text);
    } catch (const EConvertError&) {
        RaiseInvalid(AName, text);
    }
    return value;
}

quint32 TDocPairReader::Color(const QString& AName) const
{
    const QString text = Str(AName);
    quint32 value = 0;
    try {
        value = StringToAlphaColor(text);
    } catch (const EConvertError&) {
        RaiseInvalid(AName, text);
    }
    return value;
}

void TDocPairReader::RaiseInvalid(const QString& AName, const QString& AText)
{
    // E.g. text "abc" for "Width" gives "'abc' is not a valid value of Width".
    throw EConvertError(QStringLiteral("'%1' is not a valid value of %2").arg(AText, AName));
}
