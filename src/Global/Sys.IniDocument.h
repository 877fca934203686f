#pragma once
// An INI text held in memory: named sections of key=value lines, with the reading and writing
// rules of the options file and of language files. Section and key names compare ignoring
// case; sections and keys keep their order, so a document that is read and written back
// changes only what was set.

#include <QString>
#include <QStringList>
#include <QVector>

class TStringList;

class TIniDocument
{
public:
    void Clear() { FSections.clear(); }

    // Replaces the document by the lines: each line is trimmed (characters up to the space);
    // empty lines and lines beginning with ";" are skipped; "[name]" opens a section; lines
    // before the first section, and the lines of a section that opens a second time, are
    // dropped; "key = value" gives the key without trailing and the value without leading
    // blanks; a line without "=" is a key without value.
    void SetStrings(const QStringList& ALines);
    void SetStrings(const TStringList& ALines);
    // The document as lines: per section "[name]", its lines, then one empty line.
    QStringList GetStrings() const;
    void GetStrings(TStringList& ALines) const;
    // SetStrings with the lines of the file when it exists; a missing file leaves the document
    // as it is. A file that exists but cannot be read raises EFileError.
    void LoadFromFile(const QString& AFileName);
    // GetStrings written to the file as TStringList::SaveToFile writes them (atomically; raises
    // EFileError).
    void SaveToFile(const QString& AFileName) const;

    // The value of the first key AName in ASection, ADefault when the section or key is missing.
    QString ReadString(const QString& ASection, const QString& AName, const QString& ADefault) const;
    // Replaces the value of an existing key in place (the key spelt as given) or appends the key
    // to its section; a missing section is appended after the others.
    void WriteString(const QString& ASection, const QString& AName, const QString& AValue);
    // The key names of a section, in order; empty when the section is missing.
    QStringList ReadSection(const QString& ASection) const;

private:
    struct TKey
    {
        QString Name;
        QString Value;
        bool HasValue = true;
    };
    struct TSection
    {
        QString Name;
        QVector<TKey> Keys;
    };
    int IndexOfSection(const QString& AName) const;

    QVector<TSection> FSections;
};
