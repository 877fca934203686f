#pragma once
// The plain string list: ordered text lines, each with an optional object, with name=value
// access, delimited ("comma") text, whole-text access with line breaks, sorting and text-file
// input and output. Its behaviour is the one stored formats were written with, quirks
// included: setting a value to the empty text deletes the line, AddPair always appends, and
// delimited text follows the quoting rules documented below. TnStringList builds its
// name=value conventions on top of it; code that needs the plain behaviour uses this class.

#include "Sys.Encoding.h"

#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

// Root of the objects that a list line can carry. A list that owns its objects deletes them
// through this virtual destructor.
class TObject
{
public:
    virtual ~TObject() = default;
};

// What Add does on a sorted list with a line that is already there.
enum class TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStringList;
// Custom order for CustomSort: negative, zero or positive as line AIndex1 sorts before, with or
// after line AIndex2. The list is unchanged while the comparison runs.
using TStringListSortCompare = std::function<int(const TStringList& AList, int AIndex1, int AIndex2)>;

class TStringList : public TObject
{
public:
    TStringList() = default;
    explicit TStringList(bool AOwnsObjects);
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // --- Lines and their objects. Indexes outside 0..Count-1 raise EListError.
    int Count() const { return int(FList.size()); }
    QString Strings(int AIndex) const;
    const QString& operator[](int AIndex) const;
    // Replaces a line's text (its object stays). Raises EListError on a sorted list.
    void SetStrings(int AIndex, const QString& AString);
    TObject* Objects(int AIndex) const;
    // On a list that owns its objects the replaced object is deleted.
    void SetObjects(int AIndex, TObject* AObject);

    // Appends (on a sorted list: inserts at the sorted position, subject to Duplicates) and
    // returns the line's index; with dupIgnore an existing line's index is returned instead.
    int Add(const QString& AString);
    int AddObject(const QString& AString, TObject* AObject);
    void AddStrings(const TStringList& AList);
    void AddStrings(const QStringList& AList);
    // Raises EListError on a sorted list and for AIndex outside 0..Count.
    void Insert(int AIndex, const QString& AString);
    void InsertObject(int AIndex, const QString& AString, TObject* AObject);
    // Deletes a line (and its object when the list owns its objects).
    void Delete(int AIndex);
    void Clear();
    void Exchange(int AIndex1, int AIndex2);
    void Move(int ACurIndex, int ANewIndex);
    // Copies the lines and the settings of ASource. Objects are copied only into a list that
    // does not own its objects (two owners of one object would delete it twice).
    void Assign(const TStringList& ASource);
    // Same number of lines, and every line equal (letter case counts).
    bool Equals(const TStringList& AList) const;
    QStringList ToStringList() const;

    // Index of the first line equal to AString under the case rule (binary search on a sorted
    // list), -1 when none.
    int IndexOf(const QString& AString) const;
    int IndexOfObject(const TObject* AObject) const;
    // Binary search of a sorted list: true when found; AIndex is the line's index or where it
    // would be inserted.
    bool Find(const QString& AString, int& AIndex) const;

    // --- name=value lines. A line's name is its text before the first NameValueSeparator; a
    // line without the separator has an empty name and is never found by name.
    QString Names(int AIndex) const;
    // Index of the first line whose name equals AName under the case rule, -1 when none.
    int IndexOfName(const QString& AName) const;
    // The value of the first line named AName; empty when none.
    QString Values(const QString& AName) const;
    // Sets the value of the first line named AName, appending a line when none; an empty value
    // deletes the line.
    void SetValues(const QString& AName, const QString& AValue);
    // Text after the first separator, empty when the line has none; empty for a negative index.
    QString ValueFromIndex(int AIndex) const;
    // The line becomes its name, the separator and AValue; a negative index appends a line. An
    // empty value deletes the line.
    void SetValueFromIndex(int AIndex, const QString& AValue);
    // Always appends AName, the separator and AValue.
    TStringList& AddPair(const QString& AName, const QString& AValue);

    // --- The whole list as one text.
    // Every line followed by LineBreak (CR LF).
    QString Text() const;
    // Replaces the lines by those of AText, split at CR LF, LF or CR; a final line break adds
    // no empty line.
    void SetText(const QString& AText);
    // AText with every CR LF, lone CR and lone LF replaced by AReplacement: a value that must stay
    // on one line of a text file.
    static QString ReplaceLineBreaks(const QString& AText, QChar AReplacement);
    // Delimited text: an empty list gives ""; a list of one empty line gives two quote
    // characters; otherwise the lines joined by Delimiter, a line quoted (inner quote
    // characters doubled) when it holds Delimiter or QuoteChar, or, without StrictDelimiter,
    // any character from U+0001 to the space.
    QString DelimitedText() const;
    // Replaces the lines by the fields of AText (the reverse of DelimitedText; a delimiter as
    // the very last character adds an empty line). Without StrictDelimiter blanks and control
    // characters also end a bare field and are skipped around fields.
    void SetDelimitedText(const QString& AText);
    // Whether every quoted field of AText, read as strict delimited text, ends with its closing
    // quote character (an open one takes the rest of the text into its field).
    static bool QuotesClosed(const QString& AText, QChar ADelimiter, QChar AQuote);
    // The delimited text with "," and the double quote, whatever Delimiter and QuoteChar are.
    QString CommaText() const;
    void SetCommaText(const QString& AText);

    // --- Settings.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue) { FDelimiter = AValue; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar AValue) { FQuoteChar = AValue; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool AValue) { FStrictDelimiter = AValue; }
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar AValue) { FNameValueSeparator = AValue; }
    QString LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& AValue) { FLineBreak = AValue; }
    bool Sorted() const { return FSorted; }
    // Switching it on sorts the list.
    void SetSorted(bool AValue);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates AValue) { FDuplicates = AValue; }
    bool CaseSensitive() const { return FCaseSensitive; }
    // A sorted list is sorted again under the new rule.
    void SetCaseSensitive(bool AValue);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }

    // --- Ordering. Equality of lines ignores letter case unless CaseSensitive; the order is the
    // locale's collation. Both sorts are stable.
    int CompareStrings(const QString& AString1, const QString& AString2) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& ACompare);

    // --- Files and streams. Reading: a byte-order mark decides the encoding, without one
    // AEncoding does (the default: Windows-1252). Writing: Text in AEncoding; Windows-1252 falls
    // back to UTF-8 with byte-order mark when a character does not fit, the UTF encodings are
    // written with their byte-order mark.
    // Raises EFileError when the file cannot be opened or read.
    void LoadFromFile(const QString& AFileName, TTextEncoding AEncoding = TTextEncoding::Ansi);
    // Reads from the current position to the end. Raises EReadError when reading fails.
    void LoadFromStream(QIODevice& AStream, TTextEncoding AEncoding = TTextEncoding::Ansi);
    // Replaces the file atomically: on failure (EFileError) the old file stays whole.
    void SaveToFile(const QString& AFileName, TTextEncoding AEncoding = TTextEncoding::Ansi) const;
    // Writes at the current position. Raises EWriteError when the stream takes fewer bytes.
    void SaveToStream(QIODevice& AStream, TTextEncoding AEncoding = TTextEncoding::Ansi) const;

    // The bytes SaveToStream writes.
    QByteArray EncodedText(TTextEncoding AEncoding = TTextEncoding::Ansi) const;

private:
    void CheckIndex(int AIndex) const;
    bool IsSame(const QString& AString1, const QString& AString2) const;
    QString DelimitedTextWith(QChar ADelimiter, QChar AQuote) const;
    void SetDelimitedTextWith(const QString& AText, QChar ADelimiter, QChar AQuote);
    struct TItem
    {
        QString FString;
        TObject* FObject = nullptr;
    };
    void InsertItem(int AIndex, const QString& AString, TObject* AObject);
    void FreeObject(TObject* AObject);

    QVector<TItem> FList;
    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    QChar FNameValueSeparator = QLatin1Char('=');
    QString FLineBreak = QStringLiteral("\r\n");
    bool FStrictDelimiter = false;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
