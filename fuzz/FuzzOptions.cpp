// Fuzz target for the options file reader (and the language files that share its INI rules). The
// input is the file's bytes, decoded as the program decodes the file (byte-order mark, else
// Windows-1252). Properties: the document written and read again is the same document; every key
// of every section reads back the value its section holds. Integer and list options read from any
// text without raising.

#include "FuzzSupport.h"
#include "Sys.IniDocument.h"
#include "Sys.StringList.h"
#include "ToolObj.nOpt.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <algorithm>

namespace {

constexpr int kMaxKeys = 64;

// The section names of the document, in order, from its written lines.
QStringList SectionNames(const QStringList& ALines)
{
    QStringList names;
    for (const QString& line : ALines)
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            names << line.mid(1, line.size() - 2);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TStringList lines;
    lines.LoadFromStream(buffer);

    TnOpt options;
    options.LoadFromStrings(lines);
    TStringList written;
    options.SaveToStrings(written);

    TnOpt again;
    again.LoadFromStrings(written);
    TStringList rewritten;
    again.SaveToStrings(rewritten);
    Fuzz::Check(written.ToStringList() == rewritten.ToStringList(),
                "a written options document reads back changed");

    TIniDocument document;
    document.SetStrings(written);
    QList<QPair<QString, QString>> keys;
    for (const QString& section : SectionNames(written.ToStringList()))
        for (const QString& key : document.ReadSection(section))
            if (keys.size() < kMaxKeys) keys.append({section, key});
    for (const auto& [section, key] : keys) {
        Fuzz::Check(again.GetAsStr(section, key) == options.GetAsStr(section, key),
                    "a key reads back another value");
        (void)options.GetAsInt(section, key);
    }
    // Name lists, as the recent-files list and the settings keep them: read, then written back.
    for (const auto& [section, key] : keys) {
        TStringList list;
        options.ReadStringList(section, key, list);
        options.WriteStringList(section, key, list);
    }
    (void)options.GetAsStrDefSection(QStringLiteral("WorkingFolder"));
    (void)options.GetAsIntDefSection(QStringLiteral("ExportJpgQuality"));
    options.SetAsIntDefSection(QStringLiteral("ExportJpgQuality"), 90);
    options.SetAsStr(QStringLiteral("New section"), QStringLiteral("key"), QStringLiteral("value"));
    options.SaveToStrings(written);
    return 0;
}
