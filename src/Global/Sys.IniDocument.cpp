/*
 * Parses lines into a list of sections, each holding its keys in file order, and writes them back
 * the same way. Lookups scan linearly and compare names ignoring case. The file methods pass
 * through TStringList, so encoding and file errors are handled there.
 */
#include "Sys.IniDocument.h"

#include "Sys.StringList.h"

#include <QFileInfo>

namespace {

// Any code unit up to U+0020 counts, so tabs and other control characters are trimmed along with
// spaces.
bool IsBlank(QChar AChar)
{
    return AChar.unicode() <= 0x20;
}

// Only blanks and control characters: a no-break space in a value is data.
QString TrimLeft(const QString& AText)
{
    qsizetype i = 0;
    while (i < AText.size() && IsBlank(AText[i]))
        ++i;
    return AText.mid(i);
}

QString TrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && IsBlank(AText[n - 1]))
        --n;
    return AText.left(n);
}

QString Trim(const QString& AText)
{
    return TrimLeft(TrimRight(AText));
}

bool SameName(const QString& A, const QString& B)
{
    return QString::compare(A, B, Qt::CaseInsensitive) == 0;
}

} // namespace

int TIniDocument::IndexOfSection(const QString& AName) const
{
    for (int i = 0; i < FSections.size(); ++i)
        if (SameName(FSections[i].Name, AName)) return i;
    return -1;
}

void TIniDocument::SetStrings(const QStringList& ALines)
{
    Clear();
    TSection* section = nullptr;
    for (const QString& raw : ALines) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
            const QString name = Trim(line.mid(1, line.size() - 2));
            // A repeated section keeps its first occurrence; section becomes null, so the lines
            // under the repeat are dropped by the check below until the next new header.
            if (IndexOfSection(name) >= 0) {
                section = nullptr;
            } else {
                FSections.append(TSection{name, {}});
                // The pointer stays valid because FSections grows only at a section header, which
                // also resets it.
                section = &FSections.last();
            }
            continue;
        }
        if (!section) continue;
        // Only the first "=" splits, so "a = b=c" gives key "a" with value "b=c"; duplicate keys
        // are all kept.
        const qsizetype p = line.indexOf(QLatin1Char('='));
        if (p < 0)
            section->Keys.append(TKey{line, QString(), false});
        else
            section->Keys.append(TKey{TrimRight(line.left(p)), TrimLeft(line.mid(p + 1)), true});
    }
}

void TIniDocument::SetStrings(const TStringList& ALines)
{
    SetStrings(ALines.ToStringList());
}

QStringList TIniDocument::GetStrings() const
{
    QStringList lines;
    for (const TSection& section : FSections) {
        lines.append(QLatin1Char('[') + section.Name + QLatin1Char(']'));
        for (const TKey& key : section.Keys)
            lines.append(key.HasValue ? key.Name + QLatin1Char('=') + key.Value : key.Name);
        // Every section, the last one included, is followed by one empty line.
        lines.append(QString());
    }
    return lines;
}

void TIniDocument::GetStrings(TStringList& ALines) const
{
    ALines.Clear();
    ALines.AddStrings(GetStrings());
}

void TIniDocument::LoadFromFile(const QString& AFileName)
{
    // The document is not cleared when the path is no regular file.
    if (!QFileInfo(AFileName).isFile()) return;
    TStringList lines;
    lines.LoadFromFile(AFileName);
    SetStrings(lines);
}

void TIniDocument::SaveToFile(const QString& AFileName) const
{
    TStringList lines;
    GetStrings(lines);
    lines.SaveToFile(AFileName);
}

QString TIniDocument::ReadString(const QString& ASection, const QString& AName, const QString& ADefault) const
{
    const int s = IndexOfSection(ASection);
    // A key without "=" still matches and yields its empty Value, not ADefault; only the first
    // matching key counts.
    if (s >= 0)
        for (const TKey& key : FSections[s].Keys)
            if (SameName(key.Name, AName)) return key.Value;
    return ADefault;
}

void TIniDocument::WriteString(const QString& ASection, const QString& AName, const QString& AValue)
{
    int s = IndexOfSection(ASection);
    if (s < 0) {
        FSections.append(TSection{ASection, {}});
        s = FSections.size() - 1;
    }
    for (TKey& key : FSections[s].Keys)
        if (SameName(key.Name, AName)) {
            // Only the first match is replaced; its name takes the caller's spelling, so
            // WriteString(s, "WIDTH", "2") over "Width=1" writes "WIDTH=2" in the same place.
            key = TKey{AName, AValue, true};
            return;
        }
    FSections[s].Keys.append(TKey{AName, AValue, true});
}

QStringList TIniDocument::ReadSection(const QString& ASection) const
{
    QStringList names;
    const int s = IndexOfSection(ASection);
    if (s >= 0)
        for (const TKey& key : FSections[s].Keys)
            names.append(key.Name);
    return names;
}
