#include "Obj.CsvList.h"

#include "Sys.AtomicFile.h"
#include "Sys.Encoding.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "Sys.NumberFormat.h"
#include "ToolClass.nStr.h"
#include "ToolObj.nClipboard.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <string>
#include <vector>

namespace {
constexpr quint32 kOpaqueBlack = 0xFF000000u;

QString decimal(int AValue)
{
    return QString::fromStdString(std::to_string(AValue));
}

// A line break would end the row in the file.
QString oneLine(const QString& ALine)
{
    return TStringList::ReplaceLineBreaks(ALine, QChar(11));
}

// ALine without the text between quote characters (the quote characters gone too).
QString outsideQuotes(const QString& ALine, QChar AQuote)
{
    QString result;
    bool quoted = false;
    for (QChar c : ALine) {
        if (c == AQuote)
            quoted = !quoted;
        else if (!quoted)
            result += c;
    }
    return result;
}

// How a line reads as the continuation of a quoted value that an earlier line opened.
enum class TContinuation : uint8_t {
    Open,    // no quote closes the value on this line, or another quoted value opens after it
    Closed,  // the value closes, and with it every value opened after it on the line
    Refused, // the first single quote after the opening one is followed by neither the delimiter nor
             // the line's end: a stray quote, not the value's end
};

// Reads ALine as it reads inside a quoted value (AContinued) or from a row's start, with the rules
// of delimited text: a quote opens a value only at a field's start, a doubled quote inside one is
// a quote, the first single one ends it. From a row's start the result is Open or Closed.
TContinuation ReadQuotes(QStringView ALine, bool AContinued, QChar ADelimiter, QChar AQuote)
{
    bool quoted = AContinued;
    bool fieldStart = !AContinued;
    const qsizetype n = ALine.size();
    for (qsizetype p = 0; p < n; ++p) {
        const QChar c = ALine[p];
        if (quoted) {
            if (c != AQuote) continue;
            if (p + 1 < n && ALine[p + 1] == AQuote) {
                ++p;
                continue;
            }
            if (AContinued && p + 1 < n && ALine[p + 1] != ADelimiter) return TContinuation::Refused;
            AContinued = false;
            quoted = false;
            fieldStart = true; // after a closing quote comes a delimiter or a bare rest, never a quote
            continue;
        }
        quoted = fieldStart && c == AQuote;
        fieldStart = c == ADelimiter;
    }
    return quoted ? TContinuation::Open : TContinuation::Closed;
}

// The separator a spreadsheet wrote a header line with when it holds no ADelimiter outside quotes:
// ";" or a tab; the null character when it is ADelimiter's table after all.
QChar spreadsheetSeparator(const QString& AHeader, QChar ADelimiter, QChar AQuote)
{
    const QString outside = outsideQuotes(AHeader, AQuote);
    if (outside.contains(ADelimiter)) return QChar();
    const QChar estimate = nStr::EstimateDelimiter(outside);
    // The estimate names ";" or the tab only when the line holds it.
    return estimate == QLatin1Char(';') || estimate == QLatin1Char('\t') ? estimate : QChar();
}

// How the reader makes rows of the lines after the header: ARow(first, last) for each row in
// order, with the lines it takes (more than one where a quoted value spans lines).
template <typename TRow> void SplitRows(const TStringList& AList, QChar ADelimiter, QChar AQuote, TRow ARow)
{
    const int n = AList.Count();
    const auto reads = [&](int ALine, bool AContinued) {
        // A line without a quote is read in no time: it opens nothing and closes nothing.
        if (!AList[ALine].contains(AQuote)) return AContinued ? TContinuation::Open : TContinuation::Closed;
        return ReadQuotes(AList[ALine], AContinued, ADelimiter, AQuote);
    };
    // A spreadsheet writes a value's own line breaks inside its quotes. Where a quoted value stays
    // open on its row's line, the line that decides is the first after it that does not read as
    // Open inside a value. How a line reads there depends on the line alone, so one pass from the
    // end finds that line for every line, made when the first value stays open.
    std::vector<int> decidingLine;
    for (int i = 1; i < n; ++i) {
        if (reads(i, false) == TContinuation::Closed) {
            ARow(i, i);
            continue;
        }
        if (decidingLine.empty()) {
            decidingLine.assign(size_t(n) + 1, n);
            for (int line = n - 1; line > i; --line)
                decidingLine[size_t(line)] =
                    reads(line, true) == TContinuation::Open ? decidingLine[size_t(line) + 1] : line;
        }
        const int end = decidingLine[size_t(i) + 1];
        // No quote ends the value, or a stray one would: the line stays a row of its own, as it
        // always was, and the lines after it are rows again.
        if (end == n || reads(end, true) == TContinuation::Refused) {
            ARow(i, i);
            continue;
        }
        ARow(i, end);
        i = end;
    }
}
} // namespace

TCsvList::TCsvList() : TCsvList(QLatin1Char('"'), QLatin1Char(',')) {}

TCsvList::TCsvList(QChar AQuoteChar, QChar ADelimiter)
    : FHeader(std::make_unique<TnStringList>()), FRows(std::make_unique<TnStringList>())
{
    FRows->SetOwnsObjects(true);
    SetDelimiter(ADelimiter);
    SetQuoteChar(AQuoteChar);
}

TCsvList::~TCsvList() = default;

void TCsvList::SetDelimiter(QChar AValue)
{
    FDelimiter = AValue;
    FHeader->SetDelimiter(AValue);
    FRows->SetDelimiter(AValue);
}

void TCsvList::SetQuoteChar(QChar AValue)
{
    FQuoteChar = AValue;
    FHeader->SetQuoteChar(AValue);
    FRows->SetQuoteChar(AValue);
}

void TCsvList::ResetSeparators(QChar ADelimiter, QChar AQuoteChar)
{
    SetDelimiter(ADelimiter);
    SetQuoteChar(AQuoteChar);
}

// ---------------------------------------------------------------------------------------------
// Header and rows

QString TCsvList::GetHeader() const
{
    return FHeader->DelimitedText();
}

void TCsvList::SetHeader(const QString& AValue)
{
    if (AValue == GetHeader()) return;
    for (int i = 0; i < Count(); ++i)
        if (const TnStringList* fields = SplitRow(i)) {
            FRows->SetStrings(i, fields->DelimitedText());
            FRows->SetObjects(i, nullptr);
        }
    FHeader->SetDelimitedText(AValue);
}

QString TCsvList::GetLines(int AIndex) const
{
    if (!IsRow(AIndex)) return QString();
    if (const TnStringList* fields = SplitRow(AIndex)) return fields->DelimitedText();
    return (*FRows)[AIndex];
}

void TCsvList::SetLines(int AIndex, const QString& AValue)
{
    if (!IsRow(AIndex)) return;
    FRows->SetStrings(AIndex, AValue);
    FRows->SetObjects(AIndex, nullptr);
}

int TCsvList::IndexOfField(const QString& AField) const
{
    return FHeader->IndexOf(AField);
}

TnStringList* TCsvList::NewFieldList(const QString& ALine) const
{
    auto* fields = new TnStringList;
    fields->SetDelimiter(FDelimiter);
    fields->SetQuoteChar(FQuoteChar);
    fields->SetStrictDelimiter(true);
    fields->SetDelimitedText(ALine);
    return fields;
}

TnStringList* TCsvList::SplitRow(int AIndex) const
{
    return static_cast<TnStringList*>(FRows->Objects(AIndex));
}

TnStringList* TCsvList::FieldObjects(int AIndex) const
{
    TnStringList* fields = SplitRow(AIndex);
    if (!fields) {
        fields = NewFieldList((*FRows)[AIndex]);
        FRows->SetObjects(AIndex, fields);
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Field access

QString TCsvList::GetValueStr(int AIndex, const QString& AField) const
{
    if (!IsRow(AIndex)) return QString();
    return GetValueStrByFieldIndex(AIndex, IndexOfField(AField));
}

QString TCsvList::GetValueStrByFieldIndex(int AIndex, int AFieldIndex) const
{
    if (!IsRow(AIndex) || AFieldIndex < 0) return QString();
    const TnStringList* fields = FieldObjects(AIndex);
    return AFieldIndex < fields->Count() ? (*fields)[AFieldIndex] : QString();
}

void TCsvList::AppendField(const QString& AField)
{
    const int index = FHeader->Count();
    FHeader->Add(AField);
    // The new field must read empty in every row, also in rows shorter or longer than the
    // header: a short row is padded up to the header, a long row's surplus moves behind it.
    for (int i = 0; i < Count(); ++i) {
        TnStringList* fields = SplitRow(i);
        if (!fields) {
            const QString& line = (*FRows)[i];
            // An empty line reads as no field at all, and appending a delimiter would make it two.
            if (line.isEmpty() && index == 0) continue;
            if (!line.isEmpty() && std::unique_ptr<TnStringList>(NewFieldList(line))->Count() == index) {
                FRows->SetStrings(i, line + FDelimiter);
                continue;
            }
            fields = FieldObjects(i);
        }
        while (fields->Count() < index)
            fields->Add(QString());
        fields->Insert(index, QString());
    }
}

void TCsvList::SetValueStr(int AIndex, const QString& AField, const QString& AValue)
{
    if (!IsRow(AIndex)) return;
    int index = IndexOfField(AField);
    if (index < 0 && FAutoAddFields) {
        AppendField(AField);
        index = IndexOfField(AField);
    }
    SetValueStrByFieldIndex(AIndex, index, AValue);
}

void TCsvList::SetValueStrByFieldIndex(int AIndex, int AFieldIndex, const QString& AValue)
{
    if (!IsRow(AIndex) || AFieldIndex < 0) return;
    TnStringList* fields = FieldObjects(AIndex);
    while (fields->Count() <= AFieldIndex)
        fields->Add(QString());
    fields->SetStrings(AFieldIndex, AValue);
}

bool TCsvList::GetValueBool(int AIndex, const QString& AField) const
{
    return nStr::StrToBoolDef(GetValueStr(AIndex, AField), false);
}

int TCsvList::GetValueInt(int AIndex, const QString& AField) const
{
    const QString text = GetValueStr(AIndex, AField);
    qint32 value = 0;
    if (TryParseInt32(text, value)) return value;
    if (FSilent) return 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int TCsvList::GetValueIntDef(int AIndex, const QString& AField, int ADefault) const
{
    qint32 value = 0;
    return TryParseInt32(GetValueStr(AIndex, AField), value) ? value : ADefault;
}

float TCsvList::GetValueFloat(int AIndex, const QString& AField) const
{
    const QString text = GetValueStr(AIndex, AField);
    return FSilent ? nStr::StrToFloatEnDef(text, 0.0f) : nStr::StrToFloatEn(text);
}

quint32 TCsvList::GetValueColor(int AIndex, const QString& AField) const
{
    // A default of 0 makes the reader raise on bad text.
    return nStr::StrToAlphaColor(GetValueStr(AIndex, AField), FSilent ? kOpaqueBlack : 0u);
}

void TCsvList::SetValueBool(int AIndex, const QString& AField, bool AValue)
{
    SetValueStr(AIndex, AField, nStr::BoolToStr(AValue, true));
}

void TCsvList::SetValueInt(int AIndex, const QString& AField, int AValue)
{
    SetValueStr(AIndex, AField, decimal(AValue));
}

void TCsvList::SetValueIntDef(int AIndex, const QString& AField, int AValue, int ADefault)
{
    Q_UNUSED(ADefault);
    SetValueStr(AIndex, AField, decimal(AValue));
}

void TCsvList::SetValueFloat(int AIndex, const QString& AField, float AValue)
{
    SetValueStr(AIndex, AField, nStr::FloatToStrEn(AValue, 10));
}

void TCsvList::SetValueColor(int AIndex, const QString& AField, quint32 AValue)
{
    SetValueStr(AIndex, AField, nStr::AlphaColorToStr(AValue, 8, QStringLiteral("#")));
}

// ---------------------------------------------------------------------------------------------
// Rows

void TCsvList::Clear()
{
    FHeader->Clear();
    FRows->Clear();
    FJoinedLines.clear();
}

int TCsvList::Add(const QString& ALine)
{
    return FRows->Add(ALine);
}

QString TCsvList::EmptyLine() const
{
    return QString(qMax(0, FHeader->Count() - 1), FDelimiter);
}

int TCsvList::AddEmpty()
{
    return Add(EmptyLine());
}

void TCsvList::Insert(int AIndex, const QString& ALine)
{
    FRows->Insert(AIndex, ALine);
}

void TCsvList::InsertEmpty(int AIndex)
{
    Insert(AIndex, EmptyLine());
}

void TCsvList::Delete(int AIndex)
{
    FRows->Delete(AIndex);
}

int TCsvList::DeleteRowsIf(const std::function<bool(int AIndex)>& APredicate)
{
    // Decide first, so that a raising predicate leaves the table as it was.
    std::vector<bool> doomed(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        doomed[size_t(i)] = APredicate(i);
    // The rows that stay move to the front in their order (their field lists with them); the
    // doomed ones end up behind them and go from the end, which moves nothing.
    int kept = 0;
    for (int i = 0; i < Count(); ++i)
        if (!doomed[size_t(i)]) {
            if (i != kept) FRows->Exchange(i, kept);
            ++kept;
        }
    const int deleted = Count() - kept;
    for (int i = Count() - 1; i >= kept; --i)
        FRows->Delete(i);
    return deleted;
}

void TCsvList::DeleteEmpty()
{
    DeleteRowsIf([this](int AIndex) {
        for (int field = 0; field < FHeader->Count(); ++field)
            if (!GetValueStrByFieldIndex(AIndex, field).isEmpty()) return false;
        return true;
    });
}

void TCsvList::DequoteHeader(QChar AQuote)
{
    const QString quote(AQuote);
    for (int i = 0; i < FHeader->Count(); ++i) {
        const QString name = (*FHeader)[i];
        if (name.size() >= 2 && name.startsWith(AQuote) && name.endsWith(AQuote))
            FHeader->SetStrings(i, name.mid(1, name.size() - 2).replace(quote + quote, quote));
    }
}

// ---------------------------------------------------------------------------------------------
// Order

void TCsvList::Sort()
{
    QVector<QString> texts(Count());
    for (int i = 0; i < Count(); ++i)
        texts[i] = GetLines(i);
    const TnStringList& rows = *FRows;
    FRows->CustomSort([&](const TStringList&, int AIndex1, int AIndex2) {
        return rows.CompareStrings(texts[AIndex1], texts[AIndex2]);
    });
}

void TCsvList::CustomSort(const TCsvListSortCompare& ACompare)
{
    FRows->CustomSort(
        [&](const TStringList&, int AIndex1, int AIndex2) { return ACompare(*this, AIndex1, AIndex2); });
}

void TCsvList::SortCsv(const QString& AFieldsCommaText)
{
    TnStringList names;
    names.SetCommaText(AFieldsCommaText);
    QVector<int> fieldIndexes;
    for (int i = 0; i < names.Count(); ++i)
        fieldIndexes << IndexOfField(names[i]);

    struct TKey
    {
        QStringList Values;
        QString Line;
    };
    QVector<TKey> keys(Count());
    for (int row = 0; row < Count(); ++row) {
        for (int field : fieldIndexes)
            keys[row].Values << GetValueStrByFieldIndex(row, field);
        keys[row].Line = GetLines(row);
    }
    // Field by field: joining the keys into one text would put "Anna Bob" before "Ann Zed".
    const TnStringList& rows = *FRows;
    FRows->CustomSort([&](const TStringList&, int AIndex1, int AIndex2) {
        const TKey& a = keys[AIndex1];
        const TKey& b = keys[AIndex2];
        for (int i = 0; i < a.Values.size(); ++i)
            if (const int c = rows.CompareStrings(a.Values[i], b.Values[i])) return c;
        return rows.CompareStrings(a.Line, b.Line);
    });
    for (int row = 0; row < Count(); ++row)
        FieldObjects(row);
}

void TCsvList::BuildNameValueList(TnStringList& AList, int AIndex, bool AIncludeBrackets) const
{
    for (int field = 0; field < FHeader->Count(); ++field) {
        const QString value = GetValueStrByFieldIndex(AIndex, field);
        AList.AddPair((*FHeader)[field],
                      AIncludeBrackets ? QLatin1Char('[') + value + QLatin1Char(']') : value);
    }
}

int TCsvList::FindObject(const TObject* AObject) const
{
    return AObject ? FRows->IndexOfObject(AObject) : -1;
}

QList<int> TCsvList::UnclosedQuoteRows() const
{
    QList<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (!TStringList::QuotesClosed((*FRows)[i], FDelimiter, FQuoteChar)) rows << i;
    return rows;
}

QString TCsvList::UnclosedQuotesMessage(const QString& AFileName) const
{
    const QList<int> rows = UnclosedQuoteRows();
    if (rows.isEmpty()) return QString();
    constexpr int shown = 5;
    QStringList lines;
    for (int i = 0; i < rows.size() && i < shown; ++i)
        lines << decimal(FileLine(rows[i]));
    QString list = lines.join(QStringLiteral(", "));
    if (rows.size() > shown) list += QStringLiteral(" and %1 more").arg(decimal(int(rows.size()) - shown));
    return QStringLiteral("Problem|\"%1\" has rows whose quotes are not closed: %2 %3.<BR><BR>Their fields "
                          "may be shifted. Please correct the file.")
        .arg(AFileName, rows.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"), list);
}

int TCsvList::FileLine(int ARow) const
{
    int line = ARow + 2; // the header is line 1
    for (const auto& [row, breaks] : FJoinedLines)
        if (row < ARow) line += breaks;
    return line;
}

void TCsvList::MakeDemoData(const QString& AFieldNames, int ACount)
{
    Clear();
    SetHeader(AFieldNames);
    const QString header = GetHeader();
    for (int i = 0; i < ACount; ++i) {
        QString line = header;
        line.replace(FDelimiter, QString(QLatin1Char('_') + decimal(i) + FDelimiter));
        Add(line);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void TCsvList::LoadFromStringList(TStringList& AList)
{
    LoadLines(AList, false);
}

void TCsvList::LoadLines(TStringList& AList, bool ASpreadsheetSeparators)
{
    Clear();
    AList.SetStrictDelimiter(true);
    if (AList.Count() == 0) return;
    const QString first = AList[0];
    if (FDelimiter.isNull()) SetDelimiter(nStr::EstimateDelimiter(first));
    if (FQuoteChar.isNull()) SetQuoteChar(nStr::EstimateQuoteChar(first));
    const QChar delimiter = FDelimiter;
    const QChar separator =
        ASpreadsheetSeparators ? spreadsheetSeparator(first, FDelimiter, FQuoteChar) : QChar();
    if (!separator.isNull()) SetDelimiter(separator);
    SetHeader(first);
    AddRows(AList);
    if (!separator.isNull()) ChangeDelimiter(delimiter);
}

void TCsvList::AddRows(const TStringList& AList)
{
    FJoinedLines.clear();
    SplitRows(AList, FDelimiter, FQuoteChar, [&](int AFirst, int ALast) {
        if (AFirst == ALast) {
            FRows->Add(AList[AFirst]);
            return;
        }
        QString row = AList[AFirst];
        for (int line = AFirst + 1; line <= ALast; ++line)
            row += QChar(11) + AList[line];
        FJoinedLines.emplace_back(FRows->Add(row), ALast - AFirst);
    });
}

void TCsvList::KeepRowsApart(TStringList& ALines) const
{
    // Writing a row closed can make an earlier row's open quote reach further than before, so the
    // lines are read again until none joins; each pass closes one more row for good.
    for (;;) {
        int joining = -1;
        SplitRows(ALines, FDelimiter, FQuoteChar, [&](int AFirst, int ALast) {
            if (joining < 0 && ALast > AFirst) joining = AFirst;
        });
        if (joining < 0) return;
        // Only a row held as the text it was read with can have an open quote: a split one is
        // written from its fields, every quote closed.
        const std::unique_ptr<TnStringList> fields(NewFieldList((*FRows)[joining - 1]));
        ALines.SetStrings(joining, oneLine(fields->DelimitedText()));
    }
}

void TCsvList::ChangeDelimiter(QChar ADelimiter)
{
    for (int i = 0; i < Count(); ++i) {
        const bool closed = TStringList::QuotesClosed((*FRows)[i], FDelimiter, FQuoteChar);
        TnStringList& fields = *FieldObjects(i);
        fields.SetDelimiter(ADelimiter);
        QString line;
        if (closed) {
            line = fields.DelimitedText();
        } else {
            // The open field is the row's last: written open again, it reads as it did.
            QString last = fields[fields.Count() - 1];
            fields.Delete(fields.Count() - 1);
            if (fields.Count() > 0) line = fields.DelimitedText() + ADelimiter;
            line += FQuoteChar + last.replace(FQuoteChar, QString(2, FQuoteChar));
        }
        FRows->SetStrings(i, line);
        FRows->SetObjects(i, nullptr);
    }
    SetDelimiter(ADelimiter);
}

void TCsvList::LoadFromString(const QString& AText)
{
    TStringList lines;
    lines.SetText(AText);
    LoadFromStringList(lines);
}

bool TCsvList::LoadFromStream(QIODevice* AStream)
{
    try {
        if (!AStream || !AStream->isReadable()) throw EReadError(QStringLiteral("The stream cannot be read"));
        const QByteArray bytes = AStream->readAll();
        TTextEncoding encoding = TTextEncoding::Ansi;
        TStringList lines;
        lines.SetText(DecodeText(bytes, &encoding));
        LoadLines(lines, FReadsSpreadsheetSeparators);
        FSavesUtf8 = encoding == TTextEncoding::UTF8 && DetectBom(bytes, nullptr) == 0;
        return true;
    } catch (const Exception&) {
        Clear();
        ShowPlainMessage(QStringLiteral("Error in TCsvList.LoadFromStream"));
        return false;
    }
}

bool TCsvList::LoadFromFile(const QString& AFileName, bool ASilent)
{
    if (ASilent && !QFileInfo::exists(AFileName)) {
        Clear();
        return true;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    return LoadFromStream(&file);
}

void TCsvList::SaveToStringList(TStringList& AList) const
{
    AList.SetStrictDelimiter(true);
    AList.SetDelimiter(FDelimiter);
    AList.SetQuoteChar(FQuoteChar);
    AList.Clear();
    const QString header = GetHeader();
    // Rows under an empty header are kept: the empty header line stays their header.
    if (header.isEmpty() && Count() == 0) return;
    // Fields are never quoted for a line break, so the breaks of a whole line are its values'.
    AList.Add(oneLine(header));
    for (int i = 0; i < Count(); ++i)
        AList.Add(oneLine(GetLines(i)));
    KeepRowsApart(AList);
}

QString TCsvList::SaveToString() const
{
    TStringList lines;
    SaveToStringList(lines);
    return lines.Text();
}

bool TCsvList::SaveToStream(QIODevice* AStream) const
{
    if (!AStream) return true;
    try {
        if (!AStream->isWritable()) throw EWriteError(QStringLiteral("The stream cannot be written"));
        TStringList lines;
        SaveToStringList(lines);
        lines.SaveToStream(*AStream, FSavesUtf8 ? TTextEncoding::UTF8 : TTextEncoding::Ansi);
        return true;
    } catch (const Exception& AError) {
        ShowPlainMessage(QStringLiteral("Error in TCsvList.SaveToStream"), AError.Message());
        return false;
    }
}

bool TCsvList::SaveToFile(const QString& AFileName) const
{
    return SaveToFile(AFileName, nullptr, nullptr) == TAtomicWrite::Written;
}

TAtomicWrite TCsvList::SaveToFile(const QString& AFileName, const std::function<bool()>& AMayReplace,
                                  QByteArray* AWritten) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!SaveToStream(&buffer)) return TAtomicWrite::Failed;
    QString reason;
    const TAtomicWrite written = WriteFileAtomic(AFileName, buffer.data(), AMayReplace, &reason);
    if (written == TAtomicWrite::Failed)
        ShowPlainMessage(QStringLiteral("Error in TCsvList.SaveToStream"),
                         WriteFailedText(AFileName, reason));
    if (written == TAtomicWrite::Written && AWritten) *AWritten = buffer.data();
    return written;
}

void TCsvList::PasteFromClipboard()
{
    TnClipboard clipboard;
    LoadFromString(clipboard.AsString());
}

void TCsvList::CopyToClipboard() const
{
    TnClipboard clipboard;
    clipboard.SetAsString(SaveToString());
}
