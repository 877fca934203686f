#pragma once
// The name=value list of job data, template entries, placeholder values, layout item lines and
// CSV rows. Unlike the plain TStringList it replaces a pair in place instead of appending a
// second one, keeps a line whose value is set empty, reads typed values without failing (while
// Silent) and can parse each line into a sub-list.
//
// Its operations deliberately hide the like-named plain ones instead of overriding them: code
// that holds the list as a TStringList keeps the plain behaviour, which some stored formats
// rely on.

#include "Sys.StringList.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <utility>

class TnStringList : public TStringList
{
public:
    // Strict delimiting, Silent on, sub-values off.
    TnStringList();

    // Typed getters return a default instead of raising on text they cannot convert.
    bool Silent() const { return FSilent; }
    void SetSilent(bool AValue) { FSilent = AValue; }

    // Lines may carry a parsed sub-list as their object. Switching it on makes the list own its
    // objects (the previous setting is remembered and restored when it is switched off).
    bool AllowSubValues() const { return FAllowSubValues; }
    void SetAllowSubValues(bool AValue);

    // --- Pairs.
    // The value of the first line named AName (names ignore case); empty when none.
    QString GetValue(const QString& AName) const;
    QString GetValueStr(const QString& AName) const { return GetValue(AName); }
    QString Values(const QString& AName) const { return GetValue(AName); }
    // The first line named AName becomes AName=AValue, spelt as the caller spells the name; when
    // none exists the line is appended. An empty value keeps the line ("AName=").
    void SetValue(const QString& AName, const QString& AValue);
    void SetValueStr(const QString& AName, const QString& AValue) { SetValue(AName, AValue); }
    void SetValues(const QString& AName, const QString& AValue) { SetValue(AName, AValue); }
    // InsertPair(Count, ...).
    TnStringList& AddPair(const QString& AName, const QString& AValue);
    // Inserts AName=AValue at AIndex when no line has the name; otherwise sets the existing
    // line's value in place (AIndex is then not used).
    TnStringList& InsertPair(int AIndex, const QString& AName, const QString& AValue);
    // AddPair of every pair in order, with the same lines as a result, in time linear in the
    // lines and pairs: the names are looked up in an index made once instead of a search of the
    // whole list per pair (a job file with tens of thousands of corrections).
    TnStringList& AddPairs(const QList<std::pair<QString, QString>>& APairs);
    // Only when no line has the name: "AName=" with the flag, the bare name without it.
    void AddName(const QString& AName, bool AIncludeNameValueSeparator);
    void DeleteByName(const QString& AName);
    // Text after the first "=" of the line (empty when it has none); empty for a negative index.
    QString GetValueFromIndex(int AIndex) const;
    QString ValueFromIndex(int AIndex) const { return GetValueFromIndex(AIndex); }
    // The line becomes its name, "=" and AValue (an empty value included); a negative index
    // appends an empty line and uses it.
    void SetValueFromIndex(int AIndex, const QString& AValue);

    // --- Typed values (the stored text forms: "True"/"False", decimal integers, floats with ten
    // decimals and ".", colours as "#AARRGGBB").
    // False on unrecognised text, Silent or not.
    bool GetValueBool(const QString& AName) const;
    // Silent: 0 on bad text; otherwise bad text raises EConvertError.
    int GetValueInt(const QString& AName) const;
    float GetValueFloat(const QString& AName) const;
    // Silent: opaque black (0xFF000000) on bad text; otherwise bad text raises EConvertError.
    quint32 GetValueColor(const QString& AName) const;
    int GetValueIntDef(const QString& AName, int ADefault) const;
    // "True"/"False" in any case, or a number (0 false, other true); ADefault for other text.
    bool GetValueBoolDef(const QString& AName, bool ADefault) const;
    void SetValueBool(const QString& AName, bool AValue);
    void SetValueInt(const QString& AName, int AValue);
    void SetValueFloat(const QString& AName, float AValue);
    void SetValueColor(const QString& AName, quint32 AValue);

    // --- Other operations.
    // Index of the first line beginning with AStart under the case rule, -1 when none. On a
    // sorted list only the line at AStart's insertion point is considered.
    int IndexOfStart(const QString& AStart) const;
    // Same number of lines and every line exactly equal (letter case counts).
    bool StringsSame(const TStringList& AList) const;
    // Deletes every empty line.
    void RemoveEmpty();

    // False, without error, when the file does not exist; otherwise loads it (see TStringList).
    bool LoadFromFile(const QString& AFileName, TTextEncoding AEncoding = TTextEncoding::Ansi);
    // FlushSubValues, then the plain list's save.
    void SaveToFile(const QString& AFileName, TTextEncoding AEncoding = TTextEncoding::Ansi);
    void SaveToStream(QIODevice& AStream, TTextEncoding AEncoding = TTextEncoding::Ansi);

    // --- Sub-values: each line's comma text parsed into a TnStringList, kept as the line's object.
    // Null while sub-values are off. Otherwise the line's sub-list, made from the whole line's
    // comma text on first access. Raises EListError for an index outside the lines.
    TnStringList* GetSubValueByIndex(int AIndex);
    // Null while sub-values are off; an absent name raises EListError.
    TnStringList* GetSubValueByName(const QString& AName);
    TnStringList* SubValueByIndex(int AIndex) { return GetSubValueByIndex(AIndex); }
    TnStringList* SubValueByName(const QString& AName) { return GetSubValueByName(AName); }
    // Every line that carries a string list takes that list's comma text as its text; the
    // objects stay.
    void FlushSubValues();

private:
    bool FSilent = true;
    bool FAllowSubValues = false;
    bool FSavedOwnsObjects = false;
};
