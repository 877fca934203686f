/*
 * Converts the file names in layout item lines between absolute and relative to a base folder. The
 * four public entry points share one line converter and differ only in the nPath function they
 * pass and in whether they take a single comma text or a whole list. Each line is split into
 * name=value pairs, the two file-name pairs are rewritten in place, and the pairs are joined
 * again.
 */
#include "Obj.DocUtils.h"

#include "Sys.StringList.h"
#include "ToolClass.nFile.h"

namespace {

using TConvert = QString (*)(const QString& ABasePath, const QString& AFileName);

QString ConvertLine(const QString& ACommaText, const QString& ABasePath, bool ASkipPlaceholders,
                    TConvert AConvert)
{
    TStringList pairs;
    // Only the delimiter splits pairs, so a file name with spaces stays one value.
    pairs.SetStrictDelimiter(true);
    pairs.SetCommaText(ACommaText);
    for (const QString& name : {QStringLiteral("Filename"), QStringLiteral("ImageStreamFilename")}) {
        const int index = pairs.IndexOfName(name);
        if (index < 0) continue;
        const QString value = pairs.ValueFromIndex(index);
        // A "]" marks a value holding a placeholder, which names no real file until it is
        // replaced.
        if (value.isEmpty() || (ASkipPlaceholders && value.contains(QLatin1Char(']')))) continue;
        const QString converted = ABasePath.isEmpty() ? value : AConvert(ABasePath, value);
        pairs.SetStrings(index, name + QLatin1Char('=') + converted);
    }
    // Rebuilding the comma text requotes every value, so a converted name with commas stays one
    // pair.
    return pairs.CommaText();
}

void ConvertLines(TStringList& ASL, const QString& ABasePath, bool ASkipPlaceholders, TConvert AConvert)
{
    // Each line is replaced in place, so the list keeps its count and order.
    for (int i = 0; i < ASL.Count(); ++i)
        ASL.SetStrings(i, ConvertLine(ASL[i], ABasePath, ASkipPlaceholders, AConvert));
}

} // namespace

void TDocUtils::AbsToRelPaths(TStringList& ASL, const QString& ABasePath, bool ASkipPlaceholders)
{
    ConvertLines(ASL, ABasePath, ASkipPlaceholders, &nPath::AbsToRelPathWithFilename);
}

void TDocUtils::RelToAbsPaths(TStringList& ASL, const QString& ABasePath, bool ASkipPlaceholders)
{
    ConvertLines(ASL, ABasePath, ASkipPlaceholders, &nPath::RelToAbsPathWithFilename);
}

QString TDocUtils::AbsToRelPaths(const QString& ACommaText, const QString& ABasePath, bool ASkipPlaceholders)
{
    return ConvertLine(ACommaText, ABasePath, ASkipPlaceholders, &nPath::AbsToRelPathWithFilename);
}

QString TDocUtils::RelToAbsPaths(const QString& ACommaText, const QString& ABasePath, bool ASkipPlaceholders)
{
    return ConvertLine(ACommaText, ABasePath, ASkipPlaceholders, &nPath::RelToAbsPathWithFilename);
}
