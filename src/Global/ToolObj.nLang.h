#pragma once
// Texts looked up by identifier in a language table (an INI document whose sections are named
// after forms or components), falling back to built-in default texts. A language file can also
// be written from the texts of a form's controls and applied to them again. In a table value
// "~~" stands for a line break (CR LF).
//
// Controls are QObjects found by objectName among the form's descendants. The file's property
// names are those of the language files (Caption, Hint, Text); a name is first matched, ignoring
// case, against the object's own string properties, then mapped onto Qt's: Caption -> "title",
// Hint -> "toolTip", Text -> "text".

#include "Sys.IniDocument.h"

#include <QString>

class QObject;
class TStringList;

class TnLang
{
public:
    TnLang() = default;

    // The language file; empty until one is loaded or written.
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& AValue) { FFilename = AValue; }

    // The table's text of AIdent in ASection with "~~" turned into CR LF; when that is empty,
    // ADefaultText, or AIdent itself when ADefaultText is empty (returned unchanged).
    QString GetTranslateSectionAndIdent(const QString& ASection, const QString& AIdent,
                                        const QString& ADefaultText = QString()) const;
    // The same with the component's objectName as the section.
    QString GetTranslateComponentAndIdent(const QObject* AComp, const QString& AIdent,
                                          const QString& ADefaultText = QString()) const;
    // The same in the section "Default".
    QString GetTranslateDefaultSectionAndIdent(const QString& AIdent,
                                               const QString& ADefaultText = QString()) const;

    // A non-empty AFilename becomes Filename; when that file exists its lines become the table,
    // otherwise nothing happens. A file that exists but cannot be read raises EFileError.
    void LoadFromFile(const QString& AFilename = QString());
    void LoadFromStrings(const TStringList& AStrings);

    // For every key "Child.Property" of the section named after AComp's objectName: sets that
    // string property of the descendant named Child to the key's text. Keys without two
    // non-empty parts, empty texts, missing descendants and properties that are no writable
    // strings are skipped.
    void ApplyToComponents(QObject* AComp) const;
    // Writes "Child.Caption", "Child.Hint" and "Child.Text" of every named descendant of AComp
    // (line breaks as "~~") into the section named after AComp's class in the language file
    // (AFilename when not empty, which becomes Filename). An empty text replaces a present one
    // only with AAllowOverwriteWithEmptyStrings. The file is replaced atomically; failure raises
    // EFileError.
    void ReadProperties(QObject* AComp, bool AAllowOverwriteWithEmptyStrings,
                        const QString& AFilename = QString());

private:
    QString FFilename;
    TIniDocument FTable;
};

// The program's translation table. Nothing loads a language file into it, so every lookup gives
// its built-in default.
extern TnLang* const gLang;
