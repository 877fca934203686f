#pragma once
// A delimited text table: a header line of field names and one text line per row. The table
// of a job's participants, of the photo service's job export and of the CSV editor.
//
// Rows are kept as the text they were loaded with and split into fields only when a field of
// the row is first read or written, so that large tables load fast and rows nobody touched are
// written back byte for byte. Fields are found by name without regard to case.
//
// Dialect: the first line is the header; every further line is one row, blank lines included,
// except where a row's quoted value goes on over the next lines, as spreadsheets write a cell's
// own line breaks: a quoted value still open at its line's end takes the lines up to the first
// single quote after it, when that quote is followed by the delimiter or the line's end; each
// line break in it becomes character 11. A row whose value no such quote ends stays one line with
// its quote open (UnclosedQuoteRows). A field holding the delimiter or the quote character is
// written between quote characters with inner quote characters doubled, every other field bare;
// blanks belong to the field; the table writes a CR LF, CR or LF inside a value as character 11
// (which is read back as it is), so that every row it writes is one line. Files are read in the
// encoding their byte-order mark names, else as UTF-8 when they are UTF-8 with a byte above 127,
// else as Windows-1252; they are written in Windows-1252 (UTF-8 with byte-order mark when a
// character does not fit, or SavesUtf8), every line followed by CR LF.

#include "Sys.AtomicFile.h"
#include "Sys.StringList.h"
#include "ToolClass.nStringList.h"

#include <QChar>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TCsvList;
// Custom row order for CustomSort: negative, zero or positive as row AIndex1 sorts before, with
// or after row AIndex2. Rows keep their indexes while the comparison runs.
using TCsvListSortCompare = std::function<int(TCsvList& AList, int AIndex1, int AIndex2)>;

class TCsvList : public TObject
{
public:
    // Delimiter ",", the double quote, AutoAddFields and Silent on.
    TCsvList();
    TCsvList(QChar AQuoteChar, QChar ADelimiter);
    ~TCsvList() override;
    TCsvList(const TCsvList&) = delete;
    TCsvList& operator=(const TCsvList&) = delete;

    // The character 0 as delimiter or quote character makes the next load estimate it from the
    // header line.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue);
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar AValue);
    void ResetSeparators(QChar ADelimiter, QChar AQuoteChar);
    // Writing a value of an unknown field adds the field.
    bool AutoAddFields() const { return FAutoAddFields; }
    void SetAutoAddFields(bool AValue) { FAutoAddFields = AValue; }
    // Typed getters return defaults instead of raising EConvertError.
    bool Silent() const { return FSilent; }
    void SetSilent(bool AValue) { FSilent = AValue; }
    // Spreadsheets also save tables with ";" or a tab between the fields. With this on, a table
    // read from a stream or file whose header line holds no Delimiter outside quotes but ";" or a
    // tab (the more frequent of the two, ";" when as frequent) is read with that separator and
    // then held, and written, with Delimiter, every value kept. Off: the Delimiter only.
    bool ReadsSpreadsheetSeparators() const { return FReadsSpreadsheetSeparators; }
    void SetReadsSpreadsheetSeparators(bool AValue) { FReadsSpreadsheetSeparators = AValue; }
    // Saved as UTF-8 with a byte-order mark whatever its characters. A load from a stream or file
    // sets it when the bytes were UTF-8 without a mark, so that the spreadsheet that saved them so
    // reads the table back, and clears it otherwise.
    bool SavesUtf8() const { return FSavesUtf8; }
    void SetSavesUtf8(bool AValue) { FSavesUtf8 = AValue; }

    // --- Header and rows.
    QString GetHeader() const;
    QString Header() const { return GetHeader(); }
    // A header that differs from the current one first turns every split row back into text.
    void SetHeader(const QString& AValue);
    // The field names, one per line.
    TnStringList* HeaderSL() const { return FHeader.get(); }
    // Number of rows; the header does not count.
    int Count() const { return FRows->Count(); }
    // A row as text: as loaded until a field of it is written; empty outside the rows.
    QString GetLines(int AIndex) const;
    QString Lines(int AIndex) const { return GetLines(AIndex); }
    // Replaces a row's text (its fields are split again on next access); ignored outside the rows.
    void SetLines(int AIndex, const QString& AValue);
    // The field's index in the header, letter case ignored; -1 when absent.
    int IndexOfField(const QString& AField) const;
    // The row's fields, split on first access. Raises EListError outside the rows.
    TnStringList* FieldObjects(int AIndex) const;

    // --- Field access. Rows outside the table, unknown fields and fields beyond a short row read
    // as empty; writes to rows outside the table are ignored.
    QString GetValueStr(int AIndex, const QString& AField) const;
    QString GetValueStrByFieldIndex(int AIndex, int AFieldIndex) const;
    // An unknown field is added to the header first when AutoAddFields is on (every row gains an
    // empty field at its index); with it off the write is ignored.
    void SetValueStr(int AIndex, const QString& AField, const QString& AValue);
    // A row shorter than AFieldIndex is padded with empty fields; an index of -1 is ignored.
    void SetValueStrByFieldIndex(int AIndex, int AFieldIndex, const QString& AValue);

    // Silent: false, 0, 0 and opaque black for text they cannot read; otherwise integer, float
    // and colour raise EConvertError (a Boolean reads false).
    bool GetValueBool(int AIndex, const QString& AField) const;
    int GetValueInt(int AIndex, const QString& AField) const;
    int GetValueIntDef(int AIndex, const QString& AField, int ADefault) const;
    float GetValueFloat(int AIndex, const QString& AField) const;
    quint32 GetValueColor(int AIndex, const QString& AField) const;
    // "True"/"False", decimal, ten decimals with ".", "#AARRGGBB".
    void SetValueBool(int AIndex, const QString& AField, bool AValue);
    void SetValueInt(int AIndex, const QString& AField, int AValue);
    // The same as SetValueInt: ADefault is not used (a value equal to it is written all the same),
    // it only mirrors GetValueIntDef's list of arguments.
    void SetValueIntDef(int AIndex, const QString& AField, int AValue, int ADefault);
    void SetValueFloat(int AIndex, const QString& AField, float AValue);
    void SetValueColor(int AIndex, const QString& AField, quint32 AValue);

    // --- Rows.
    void Clear();
    // Appends a row given as text; returns its index.
    int Add(const QString& ALine);
    // Appends a row of empty fields (one fewer delimiters than header fields); returns its index.
    int AddEmpty();
    void Insert(int AIndex, const QString& ALine);
    void InsertEmpty(int AIndex);
    void Delete(int AIndex);
    // Deletes, in one pass, every row for which APredicate is true. APredicate is called once
    // per row, first to last, while every row still has its index; when it raises, no row has
    // been deleted. Returns the number of rows deleted. Deleting many rows of a large table this
    // way costs one pass, where deleting them one by one moves the rest of the table each time.
    int DeleteRowsIf(const std::function<bool(int AIndex)>& APredicate);
    // Deletes every row whose fields at all header indexes are empty.
    void DeleteEmpty();
    // Every field name enclosed in AQuote loses the enclosing characters; doubled AQuote
    // characters inside it become one.
    void DequoteHeader(QChar AQuote);

    // --- Order. Field lists move with their rows.
    // By row text, letter case ignored.
    void Sort();
    void CustomSort(const TCsvListSortCompare& ACompare);
    // By the fields named in the comma text, compared one after the other without regard to case;
    // rows with equal keys by their text. Every row is split afterwards.
    void SortCsv(const QString& AFieldsCommaText);

    // Adds (or replaces) the pair name=value of every header field for row AIndex; the value in
    // square brackets with AIncludeBrackets.
    void BuildNameValueList(TnStringList& AList, int AIndex, bool AIncludeBrackets) const;
    // The row whose field list is AObject; -1 when none.
    int FindObject(const TObject* AObject) const;
    // Header AFieldNames and ACount rows; row i is the header text with "_" and i before every
    // delimiter.
    void MakeDemoData(const QString& AFieldNames, int ACount);

    // The rows whose text, as loaded or set, has a quoted field without its closing quote (that
    // field took the rest of the line); first to last.
    QList<int> UnclosedQuoteRows() const;
    // For a table loaded from AFileName: "Problem|"<file>" has rows whose quotes are not closed:
    // lines 7, 12.<BR><BR>Their fields may be shifted. Please correct the file." with the file's
    // line numbers of those rows (the header is line 1, a row whose value spans lines counts them
    // all; the first five, then how many more); empty when every quote is closed.
    QString UnclosedQuotesMessage(const QString& AFileName) const;

    // --- Loading. The first line is the header, every further line a row as it is.
    void LoadFromStringList(TStringList& AList);
    void LoadFromString(const QString& AText);
    // Failures show "Error in TCsvList.LoadFromStream", leave the table empty and return false,
    // so that a caller can tell a failed load from an empty file.
    bool LoadFromStream(QIODevice* AStream);
    // Missing file: with ASilent an empty table, otherwise EFileError (as for a file that
    // cannot be opened).
    bool LoadFromFile(const QString& AFileName, bool ASilent);

    // --- Saving: the header line and every row, line breaks inside values as character 11. An
    // empty table gives nothing; a table with rows but an empty header starts with an empty
    // line, so that no row becomes the header. What is written reads back as the same rows: a
    // row held with a quote not closed is written as it was read while that reads back as it
    // did, and as its fields (quoted where needed, every quote closed) where its open quote would
    // take the lines after it into its last value.
    void SaveToStringList(TStringList& AList) const;
    // Every line followed by CR LF.
    QString SaveToString() const;
    // A null stream writes nothing. Failures show "Error in TCsvList.SaveToStream"; the result is
    // whether everything was written.
    bool SaveToStream(QIODevice* AStream) const;
    // Replaces the file atomically: after a failure (reported as by SaveToStream) the old file
    // is whole.
    bool SaveToFile(const QString& AFileName) const;
    // The same, AMayReplace asked just before the new file replaces the old one (WriteFileAtomic);
    // AWritten, when given, receives the bytes written.
    TAtomicWrite SaveToFile(const QString& AFileName, const std::function<bool()>& AMayReplace,
                            QByteArray* AWritten) const;

    // Through a short-lived TnClipboard: the clipboard's text as the table / the table as text.
    void PasteFromClipboard();
    void CopyToClipboard() const;

private:
    void LoadLines(TStringList& AList, bool ASpreadsheetSeparators);
    // The rows of AList's lines after the header, a quoted value's line breaks joined.
    void AddRows(const TStringList& AList);
    // ALines as SaveToStringList made them (the header, then one line per row), each row whose
    // open quote would join the lines after it written as its fields instead.
    void KeepRowsApart(TStringList& ALines) const;
    // The line of the loaded text on which row ARow began.
    int FileLine(int ARow) const;
    // Every row and the header written with ADelimiter instead of the current delimiter, every
    // value kept; a row whose last quote was not closed stays so.
    void ChangeDelimiter(QChar ADelimiter);
    TnStringList* NewFieldList(const QString& ALine) const;
    // The field list of a row, if it has been split.
    TnStringList* SplitRow(int AIndex) const;
    bool IsRow(int AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    QString EmptyLine() const;
    void AppendField(const QString& AField);

    QChar FDelimiter;
    QChar FQuoteChar;
    bool FAutoAddFields = true;
    bool FSilent = true;
    bool FReadsSpreadsheetSeparators = false;
    bool FSavesUtf8 = false;
    // The rows of the last load that took more than one line: row index and the lines it took
    // beyond its first.
    std::vector<std::pair<int, int>> FJoinedLines;
    std::unique_ptr<TnStringList> FHeader;
    // One line per row: its text, and as the line's object (owned) its field list once made.
    std::unique_ptr<TnStringList> FRows;
};
