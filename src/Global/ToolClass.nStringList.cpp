/*
 * Extends the plain string list with name=value pairs whose lookups all go through IndexOfName:
 * setters replace the first line with the name in place or append a new one, and typed getters and
 * setters convert through the nStr text forms, with FSilent choosing between a default and
 * EConvertError. AddPairs builds a hash of names keyed by NameKey, so a bulk add needs no search
 * of the list per pair. With sub-values on, a line's comma text is parsed on first access into a
 * TnStringList kept as the line's object; FlushSubValues writes those lists back into their lines,
 * and both save methods flush first, so edits to sub-lists reach the output.
 */
#include "ToolClass.nStringList.h"

#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nStr.h"

#include <QFileInfo>
#include <QHash>
#include <string>

namespace {
// The Silent default of GetValueColor; it must be non-zero, because StrToAlphaColor raises instead
// of using a default of 0.
constexpr quint32 kOpaqueBlack = 0xFF000000u;

// Equal for two names exactly when the list's name comparison finds them equal: without regard
// to case that comparison folds each code point on its own, and so does this key.
QString NameKey(QStringView AName, bool ACaseSensitive)
{
    // Names compare exactly here, so the name itself is the key.
    if (ACaseSensitive) return AName.toString();
    QString key;
    key.reserve(AName.size());
    for (qsizetype i = 0; i < AName.size(); ++i) {
        char32_t c = AName[i].unicode();
        // A pair of surrogates is one code point; a lone one stays itself, as in the comparison.
        if (QChar::isHighSurrogate(c) && i + 1 < AName.size() && AName[i + 1].isLowSurrogate()) {
            // A pair of surrogates is folded as one code point, not as two separate units.
            c = QChar::surrogateToUcs4(AName[i].unicode(), AName[i + 1].unicode());
            ++i;
        }
        // Folding each code point gives the same key for "ÄBC" and "äbc".
        key += QChar::fromUcs4(QChar::toCaseFolded(c));
    }
    return key;
}
} // namespace

TnStringList::TnStringList()
{
    // Only the delimiter splits comma text, so spaces inside an item stay part of it.
    SetStrictDelimiter(true);
}

void TnStringList::SetAllowSubValues(bool AValue)
{
    // Without this early return, switching on twice would save the forced true as the setting to
    // restore.
    if (FAllowSubValues == AValue) return;
    FAllowSubValues = AValue;
    if (AValue) {
        // Saved so that switching sub-values off gives back the caller's own ownership setting.
        FSavedOwnsObjects = OwnsObjects();
        SetOwnsObjects(true);
    } else {
        SetOwnsObjects(FSavedOwnsObjects);
    }
}

QString TnStringList::GetValue(const QString& AName) const
{
    const int i = IndexOfName(AName);
    // A missing name gives empty text instead of handing -1 to ValueFromIndex.
    return i < 0 ? QString() : TStringList::ValueFromIndex(i);
}

void TnStringList::SetValue(const QString& AName, const QString& AValue)
{
    // The line is built with the caller's spelling, so setting "Name" over a line "NAME=x"
    // rewrites the name too.
    const QString line = AName + NameValueSeparator() + AValue;
    const int i = IndexOfName(AName);
    if (i < 0)
        Add(line);
    else
        SetStrings(i, line);
}

TnStringList& TnStringList::AddPair(const QString& AName, const QString& AValue)
{
    // Count as the index appends, but only when the name is new; otherwise the existing line
    // changes in place.
    return InsertPair(Count(), AName, AValue);
}

TnStringList& TnStringList::InsertPair(int AIndex, const QString& AName, const QString& AValue)
{
    // The existing-name path calls SetValue, which searches the list a second time.
    if (IndexOfName(AName) < 0)
        Insert(AIndex, AName + NameValueSeparator() + AValue);
    else
        SetValue(AName, AValue);
    return *this;
}

TnStringList& TnStringList::AddPairs(const QList<std::pair<QString, QString>>& APairs)
{
    // A sorted list refuses the insertion, and raises as AddPair does.
    if (Sorted()) {
        for (const auto& [name, value] : APairs)
            AddPair(name, value);
        return *this;
    }
    const QChar separator = NameValueSeparator();
    // The first line of each name, as IndexOfName finds it: filled from the last line up, so
    // that an earlier line of a repeated name wins.
    QHash<QString, int> firstLine;
    // Sized for the existing lines plus every pair, since each new name adds one entry.
    firstLine.reserve(Count() + APairs.size());
    for (int i = Count() - 1; i >= 0; --i) {
        const QString& line = (*this)[i];
        // A line without the separator has no name to index, so no pair ever matches it.
        const qsizetype p = line.indexOf(separator);
        if (p >= 0) firstLine.insert(NameKey(QStringView(line).left(p), CaseSensitive()), i);
    }
    for (const auto& [name, value] : APairs) {
        // The key for a pair comes from the same NameKey rule as the keys for existing lines.
        const QString key = NameKey(name, CaseSensitive());
        const auto found = firstLine.constFind(key);
        if (found == firstLine.cend())
            firstLine.insert(key, Add(name + separator + value));
        else
            SetStrings(*found, name + separator + value);
    }
    return *this;
}

void TnStringList::AddName(const QString& AName, bool AIncludeNameValueSeparator)
{
    // An existing name is left as it is; its value is not touched.
    if (IndexOfName(AName) >= 0) return;
    if (AIncludeNameValueSeparator)
        AddPair(AName, QString());
    else
        Add(AName);
}

void TnStringList::DeleteByName(const QString& AName)
{
    const int i = IndexOfName(AName);
    if (i >= 0) Delete(i);
}

QString TnStringList::GetValueFromIndex(int AIndex) const
{
    return TStringList::ValueFromIndex(AIndex);
}

void TnStringList::SetValueFromIndex(int AIndex, const QString& AValue)
{
    // The appended empty line then takes its name from Names, like any other line.
    if (AIndex < 0) AIndex = Add(QString());
    SetStrings(AIndex, Names(AIndex) + NameValueSeparator() + AValue);
}

bool TnStringList::GetValueBool(const QString& AName) const
{
    // Bad text gives false whether or not the list is Silent.
    return nStr::StrToBoolDef(GetValue(AName), false);
}

int TnStringList::GetValueInt(const QString& AName) const
{
    const QString text = GetValue(AName);
    qint32 value = 0;
    if (TryParseInt32(text, value)) return value;
    // Silent turns a failed parse into 0; otherwise the message quotes the offending text.
    if (FSilent) return 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

float TnStringList::GetValueFloat(const QString& AName) const
{
    const QString text = GetValue(AName);
    // Silent picks the reader that falls back to 0 instead of raising.
    return FSilent ? nStr::StrToFloatEnDef(text, 0.0f) : nStr::StrToFloatEn(text);
}

quint32 TnStringList::GetValueColor(const QString& AName) const
{
    // A default of 0 makes the reader raise on bad text.
    return nStr::StrToAlphaColor(GetValue(AName), FSilent ? kOpaqueBlack : 0u);
}

int TnStringList::GetValueIntDef(const QString& AName, int ADefault) const
{
    qint32 value = 0;
    // ADefault is used on bad text whatever Silent is set to.
    return TryParseInt32(GetValue(AName), value) ? value : ADefault;
}

bool TnStringList::GetValueBoolDef(const QString& AName, bool ADefault) const
{
    return nStr::StrToBoolDef(GetValue(AName), ADefault);
}

void TnStringList::SetValueBool(const QString& AName, bool AValue)
{
    // The "True"/"False" form, which the boolean getters read back.
    SetValue(AName, nStr::BoolToStr(AValue, true));
}

void TnStringList::SetValueInt(const QString& AName, int AValue)
{
    // std::to_string writes plain decimal digits with no grouping, whatever the locale.
    SetValue(AName, QString::fromStdString(std::to_string(AValue)));
}

void TnStringList::SetValueFloat(const QString& AName, float AValue)
{
    // Stored with 10 decimal digits.
    SetValue(AName, nStr::FloatToStrEn(AValue, 10));
}

void TnStringList::SetValueColor(const QString& AName, quint32 AValue)
{
    // For example, 0xFF000000 is stored as "#FF000000"; StrToAlphaColor reads the "#" back.
    SetValue(AName, nStr::AlphaColorToStr(AValue, 8, QStringLiteral("#")));
}

int TnStringList::IndexOfStart(const QString& AStart) const
{
    // The prefix test follows the list's own case rule.
    const Qt::CaseSensitivity cs = CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (Sorted()) {
        int i = 0;
        // Find leaves i at AStart's insertion point; any line that begins with AStart sorts at or
        // after that point.
        Find(AStart, i);
        return i < Count() && Strings(i).startsWith(AStart, cs) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i].startsWith(AStart, cs)) return i;
    return -1;
}

bool TnStringList::StringsSame(const TStringList& AList) const
{
    return Equals(AList);
}

void TnStringList::RemoveEmpty()
{
    // The loop runs backwards, so deleting a line never moves a line that is still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if ((*this)[i].isEmpty()) Delete(i);
}

bool TnStringList::LoadFromFile(const QString& AFileName, TTextEncoding AEncoding)
{
    // A missing path and a directory both give false before the plain loader is called.
    if (!QFileInfo(AFileName).isFile()) return false;
    TStringList::LoadFromFile(AFileName, AEncoding);
    return true;
}

void TnStringList::SaveToFile(const QString& AFileName, TTextEncoding AEncoding)
{
    // Flushing first puts edits made in sub-lists into the saved lines.
    FlushSubValues();
    TStringList::SaveToFile(AFileName, AEncoding);
}

void TnStringList::SaveToStream(QIODevice& AStream, TTextEncoding AEncoding)
{
    FlushSubValues();
    TStringList::SaveToStream(AStream, AEncoding);
}

TnStringList* TnStringList::GetSubValueByIndex(int AIndex)
{
    if (!FAllowSubValues) return nullptr;
    // An object that is not a TnStringList makes dynamic_cast return null.
    if (TObject* obj = Objects(AIndex)) return dynamic_cast<TnStringList*>(obj);
    // Created from the whole line's comma text and stored as the line's object; since sub-values
    // forced ownership on, the list owns it.
    auto* sub = new TnStringList;
    sub->SetCommaText(Strings(AIndex));
    SetObjects(AIndex, sub);
    return sub;
}

TnStringList* TnStringList::GetSubValueByName(const QString& AName)
{
    if (!FAllowSubValues) return nullptr;
    // An absent name gives -1, which goes on to GetSubValueByIndex.
    return GetSubValueByIndex(IndexOfName(AName));
}

void TnStringList::FlushSubValues()
{
    for (int i = 0; i < Count(); ++i)
        if (const auto* sub = dynamic_cast<const TStringList*>(Objects(i))) SetStrings(i, sub->CommaText());
}
