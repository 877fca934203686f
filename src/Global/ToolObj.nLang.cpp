/*
 * Lookups read the INI table and turn "~~" back into CR LF. Writing a language file goes the other
 * way: it reads the string properties of named descendants into "Child.Property=value" lines,
 * sorts them and merges them into the file's section. Applying splits each key at the dot, finds
 * the descendant by name and writes through FindTextProperty, so reading and applying use the same
 * name matching. The lookups and ApplyToComponents use the loaded table, while ReadProperties
 * works on a fresh document loaded from the file and leaves the table unchanged.
 */
#include "ToolObj.nLang.h"

#include "Sys.StringList.h"

#include <QMetaProperty>
#include <QObject>
#include <array>

namespace {

const QString kLineBreakMark = QStringLiteral("~~");
const QString kLineBreak = QStringLiteral("\r\n");

// Pairs a language file's property name with the Qt property it falls back to.
struct TPropertyName
{
    QLatin1String FileName;
    const char* QtName;
};

// The property names of language files, in the order they are written, and the Qt property
// each stands for when the object has no property of that very name.
constexpr std::array<TPropertyName, 3> kTextProperties = {{
    {QLatin1String("Caption"), "title"},
    {QLatin1String("Hint"), "toolTip"},
    {QLatin1String("Text"), "text"},
}};

// Only readable QString properties count, so a property called Text of another type is passed over
// and the fallback is tried.
bool IsTextProperty(const QMetaProperty& AProperty)
{
    return AProperty.isValid() && AProperty.metaType().id() == QMetaType::QString && AProperty.isReadable();
}

// The string property that a language file's property name denotes on AObject.
QMetaProperty FindTextProperty(const QObject* AObject, const QString& AName)
{
    const QMetaObject* meta = AObject->metaObject();
    // The object's own properties win: an object with a "caption" string property uses it rather
    // than "title".
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (IsTextProperty(p) && QString::compare(QLatin1String(p.name()), AName, Qt::CaseInsensitive) == 0)
            return p;
    }
    for (const TPropertyName& name : kTextProperties)
        if (QString::compare(name.FileName, AName, Qt::CaseInsensitive) == 0) {
            // indexOfProperty gives -1 for an absent name, and property(-1) is an invalid
            // QMetaProperty, which IsTextProperty rejects.
            const QMetaProperty p = meta->property(meta->indexOfProperty(name.QtName));
            if (IsTextProperty(p)) return p;
        }
    return QMetaProperty();
}

// Qt's own helper objects carry names starting with "qt_"; they are no part of a form's texts.
bool IsFormComponent(const QObject* AObject)
{
    const QString name = AObject->objectName();
    // Unnamed objects are left out as well, since their keys would have nothing before the dot.
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

static TnLang GLang;
TnLang* const gLang = &GLang;

QString TnLang::GetTranslateSectionAndIdent(const QString& ASection, const QString& AIdent,
                                            const QString& ADefaultText) const
{
    QString text = FTable.ReadString(ASection, AIdent, QString());
    text.replace(kLineBreakMark, kLineBreak);
    if (!text.isEmpty()) return text;
    // An absent key and an empty text both fall through to the defaults, which are returned
    // without the "~~" replacement.
    return ADefaultText.isEmpty() ? AIdent : ADefaultText;
}

QString TnLang::GetTranslateComponentAndIdent(const QObject* AComp, const QString& AIdent,
                                              const QString& ADefaultText) const
{
    return GetTranslateSectionAndIdent(AComp ? AComp->objectName() : QString(), AIdent, ADefaultText);
}

QString TnLang::GetTranslateDefaultSectionAndIdent(const QString& AIdent, const QString& ADefaultText) const
{
    return GetTranslateSectionAndIdent(QStringLiteral("Default"), AIdent, ADefaultText);
}

void TnLang::LoadFromFile(const QString& AFilename)
{
    // An empty argument reloads the last file name.
    if (!AFilename.isEmpty()) FFilename = AFilename;
    FTable.LoadFromFile(FFilename);
}

void TnLang::LoadFromStrings(const TStringList& AStrings)
{
    FTable.SetStrings(AStrings);
}

void TnLang::ApplyToComponents(QObject* AComp) const
{
    if (!AComp) return;
    const QString section = AComp->objectName();
    for (const QString& key : FTable.ReadSection(section)) {
        // Every part is kept, so "Edit1.Text.Extra" still passes, with Edit1 and Text used and the
        // rest ignored.
        const QStringList parts = key.split(QLatin1Char('.'));
        if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty()) continue;
        QString text = FTable.ReadString(section, key, QString());
        text.replace(kLineBreakMark, kLineBreak);
        if (text.isEmpty()) continue;
        // findChild searches at every depth, so the first descendant found with that name is the
        // one changed.
        QObject* child = AComp->findChild<QObject*>(parts[0]);
        if (!child) continue;
        const QMetaProperty property = FindTextProperty(child, parts[1]);
        if (property.isValid() && property.isWritable()) property.write(child, text);
    }
}

void TnLang::ReadProperties(QObject* AComp, bool AAllowOverwriteWithEmptyStrings, const QString& AFilename)
{
    if (!AComp) return;
    TStringList lines;
    for (const QObject* child : AComp->findChildren<QObject*>()) {
        if (!IsFormComponent(child)) continue;
        for (const TPropertyName& name : kTextProperties) {
            const QMetaProperty property = FindTextProperty(child, name.FileName);
            if (!property.isValid()) continue;
            QString value = property.read(child).toString();
            // Example: "Line1\r\nLine2" is stored as "Line1~~Line2"; a lone LF is stored as it is.
            value.replace(kLineBreak, kLineBreakMark);
            lines.Add(child->objectName() + QLatin1Char('.') + name.FileName + QLatin1Char('=') + value);
        }
    }
    if (!AFilename.isEmpty()) FFilename = AFilename;

    TIniDocument file;
    file.LoadFromFile(FFilename);
    lines.Sort();
    const QString section = QLatin1String(AComp->metaObject()->className());
    for (int i = 0; i < lines.Count(); ++i) {
        const QString key = lines.Names(i);
        const QString value = lines.ValueFromIndex(i);
        // With the flag false, an empty control text is written only where the file has no
        // non-empty text for the key, so it never erases a translation.
        if (file.ReadString(section, key, QString()).isEmpty() || !value.isEmpty() ||
            AAllowOverwriteWithEmptyStrings)
            file.WriteString(section, key, value);
    }
    file.SaveToFile(FFilename);
}
