#pragma once
// The program's settings: an INI document tied to a file name, with text and integer options by
// section and name, shortcuts for the section "Default", and name lists stored as comma texts.
// The options file is written in Windows-1252 (UTF-8 with byte-order mark when a value needs
// it), every line ended by CR LF, and always replaced atomically.

#include "Sys.IniDocument.h"

#include <QString>

class TStringList;

class TnOpt
{
public:
    TnOpt() = default;

    // The file used when LoadFromFile or SaveToFile get an empty name.
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& AValue) { FFilename = AValue; }

    void Clear() { FIni.Clear(); }

    // A non-empty AFilename becomes Filename. A missing file is no error: the document stays as it
    // is. A file that exists but cannot be read raises EFileError.
    void LoadFromFile(const QString& AFilename = QString());
    void LoadFromStrings(const TStringList& AStrings);
    // A non-empty AFilename becomes Filename; the file's folder and its missing parents are
    // created. Raises EFileError when the folder cannot be created or the file not replaced; the
    // old file then stays whole.
    void SaveToFile(const QString& AFilename = QString());
    void SaveToStrings(TStringList& AStrings) const;

    // A text option; missing reads as empty.
    QString GetAsStr(const QString& ASection, const QString& AName) const;
    void SetAsStr(const QString& ASection, const QString& AName, const QString& AValue);
    QString GetAsStrDefSection(const QString& AName) const;
    void SetAsStrDefSection(const QString& AName, const QString& AValue);

    // An integer option in the stored integer syntax ("0x" counts as "$"); missing or bad text
    // reads as 0. Written in decimal.
    int GetAsInt(const QString& ASection, const QString& AName) const;
    void SetAsInt(const QString& ASection, const QString& AName, int AValue);
    int GetAsIntDefSection(const QString& AName) const;
    void SetAsIntDefSection(const QString& AName, int AValue);

    // Stores the list's comma text (strict delimiting while it is formed).
    void WriteStringList(const QString& ASection, const QString& AName, TStringList& AList);
    void WriteStringList(const QString& AName, TStringList& AList);
    // The option's value becomes the list's comma text (strict delimiting while it is read); a
    // missing option leaves the list as it is.
    void ReadStringList(const QString& ASection, const QString& AName, TStringList& AList) const;
    void ReadStringList(const QString& AName, TStringList& AList) const;

private:
    QString FFilename;
    TIniDocument FIni;
};
