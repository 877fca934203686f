#include "Sys.AlphaColorNames.h"

#include "ToolClass.nStr.h"

#include <QColor>
#include <QHash>
#include <QStringList>

namespace {

struct TColorNameTable
{
    QHash<quint32, QString> NameOfValue;
    // Keys in lower case.
    QHash<QString, quint32> ValueOfName;
};

// Qt's named colours are the SVG keywords, which are the 147 extended colour keywords plus
// "transparent"; the latter is no keyword of the layout format (0 is written "Null").
const TColorNameTable& ColorNameTable()
{
    static const TColorNameTable table = [] {
        TColorNameTable t;
        QStringList names = QColor::colorNames();
        names.removeAll(QStringLiteral("transparent"));
        // Sorted, so that the first name stored for a value is the alphabetically first.
        names.sort();
        for (const QString& name : names) {
            const quint32 value = QColor(name).rgba();
            t.ValueOfName.insert(name.toLower(), value);
            if (!t.NameOfValue.contains(value))
                t.NameOfValue.insert(value, name.left(1).toUpper() + name.mid(1));
        }
        return t;
    }();
    return table;
}

} // namespace

QString AlphaColorToString(quint32 AColor)
{
    if (AColor == 0) return QStringLiteral("Null");
    const auto it = ColorNameTable().NameOfValue.constFind(AColor);
    if (it != ColorNameTable().NameOfValue.constEnd()) return *it;
    return nStr::AlphaColorToStr(AColor, 8, QStringLiteral("#"));
}

quint32 StringToAlphaColor(const QString& AText)
{
    if (AText.isEmpty() || AText.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) return 0;
    const auto it = ColorNameTable().ValueOfName.constFind(AText.toLower());
    if (it != ColorNameTable().ValueOfName.constEnd()) return *it;
    return nStr::StrToAlphaColor(AText, 0);
}
