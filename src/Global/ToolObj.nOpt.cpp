/*
 * A thin layer over TIniDocument: every text and integer option goes through GetAsStr and
 * SetAsStr, the Default-section variants only fix the section, and integers are converted here.
 * String lists become comma texts under strict delimiting, which TStrictScope switches on and
 * restores even when an exception leaves the call.
 */
#include "ToolObj.nOpt.h"

#include "Sys.Errors.h"
#include "Sys.NumberFormat.h"
#include "Sys.StringList.h"
#include "ToolClass.nFile.h"

#include <string>

namespace {

const QString kDefaultSection = QStringLiteral("Default");

// Restores a list's strict-delimiter setting on every way out.
class TStrictScope
{
public:
    // The previous setting is recorded before strict delimiting is forced, so the destructor can
    // put it back.
    explicit TStrictScope(TStringList& AList) : FList(AList), FSaved(AList.StrictDelimiter())
    {
        AList.SetStrictDelimiter(true);
    }
    ~TStrictScope() { FList.SetStrictDelimiter(FSaved); }
    TStrictScope(const TStrictScope&) = delete;
    TStrictScope& operator=(const TStrictScope&) = delete;

private:
    TStringList& FList;
    bool FSaved;
};

} // namespace

void TnOpt::LoadFromFile(const QString& AFilename)
{
    if (!AFilename.isEmpty()) FFilename = AFilename;
    FIni.LoadFromFile(FFilename);
}

void TnOpt::LoadFromStrings(const TStringList& AStrings)
{
    FIni.SetStrings(AStrings);
}

void TnOpt::SaveToFile(const QString& AFilename)
{
    if (!AFilename.isEmpty()) FFilename = AFilename;
    // The folder is made first; when that fails the document is not written at all.
    if (!nFile::ForceDirectoriesOfFile(FFilename))
        throw EFileError(QStringLiteral("Cannot create the folder of file \"%1\"").arg(FFilename));
    FIni.SaveToFile(FFilename);
}

void TnOpt::SaveToStrings(TStringList& AStrings) const
{
    FIni.GetStrings(AStrings);
}

QString TnOpt::GetAsStr(const QString& ASection, const QString& AName) const
{
    return FIni.ReadString(ASection, AName, QString());
}

void TnOpt::SetAsStr(const QString& ASection, const QString& AName, const QString& AValue)
{
    FIni.WriteString(ASection, AName, AValue);
}

QString TnOpt::GetAsStrDefSection(const QString& AName) const
{
    return GetAsStr(kDefaultSection, AName);
}

void TnOpt::SetAsStrDefSection(const QString& AName, const QString& AValue)
{
    SetAsStr(kDefaultSection, AName, AValue);
}

int TnOpt::GetAsInt(const QString& ASection, const QString& AName) const
{
    QString text = GetAsStr(ASection, AName);
    // Example: "0x1F" becomes "$1F" before parsing; a bare "0x" of size 2 is not rewritten, fails
    // to parse and gives 0.
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text.replace(0, 2, QLatin1Char('$'));
    qint32 value = 0;
    // Non-numeric or out-of-range text also gives 0, the same as a stored 0.
    return TryParseInt32(text, value) ? value : 0;
}

void TnOpt::SetAsInt(const QString& ASection, const QString& AName, int AValue)
{
    // std::to_string gives plain decimal without locale grouping, for example -5 as "-5".
    SetAsStr(ASection, AName, QString::fromStdString(std::to_string(AValue)));
}

int TnOpt::GetAsIntDefSection(const QString& AName) const
{
    return GetAsInt(kDefaultSection, AName);
}

void TnOpt::SetAsIntDefSection(const QString& AName, int AValue)
{
    SetAsInt(kDefaultSection, AName, AValue);
}

void TnOpt::WriteStringList(const QString& ASection, const QString& AName, TStringList& AList)
{
    QString text;
    {
        // The scope ends before SetAsStr, so the list's own setting is back in place before the
        // INI write.
        TStrictScope strict(AList);
        text = AList.CommaText();
    }
    SetAsStr(ASection, AName, text);
}

void TnOpt::WriteStringList(const QString& AName, TStringList& AList)
{
    WriteStringList(kDefaultSection, AName, AList);
}

void TnOpt::ReadStringList(const QString& ASection, const QString& AName, TStringList& AList) const
{
    TStrictScope strict(AList);
    const QString current = AList.CommaText();
    // The list's current comma text serves as the default, so a missing option returns it
    // unchanged.
    const QString value = FIni.ReadString(ASection, AName, current);
    // Re-reading the same text would give the same lines but drop their objects.
    if (value != current) AList.SetCommaText(value);
}

void TnOpt::ReadStringList(const QString& AName, TStringList& AList) const
{
    ReadStringList(kDefaultSection, AName, AList);
}
