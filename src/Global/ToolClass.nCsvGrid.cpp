/*
 * Converts between lines of delimiter-separated text and a table of rows of cell strings.
 * LoadFromLines uses the given delimiter or detects one from the first two lines with
 * DetectDelimiter, then splits each line with SplitLine. SaveToLines pads every row to the widest
 * row's width and turns each cell into a field with CellToField. Line breaks inside a cell are
 * written as CellLineBreak so that every row stays on one line, and they come back as CR LF when
 * the fields are read.
 */
#include "ToolClass.nCsvGrid.h"

#include <algorithm>
#include <array>

namespace {

// The order sets the priority: on equal counts the earlier candidate wins, because only a strictly
// higher count replaces it.
constexpr std::array<char16_t, 10> kCandidates{u',', u';', u'#', u'\t', u'|', u'@', u'*', u'-', u'+', u'&'};

// Where the run of AChar that starts at AFrom ends.
qsizetype RunEnd(QStringView ALine, qsizetype AFrom, QChar AChar)
{
    qsizetype end = AFrom;
    while (end < ALine.size() && ALine[end] == AChar)
        ++end;
    return end;
}

// Runs of AChar: with ASingle a run counts once when its length is odd or it ends the line,
// otherwise every character counts.
int CountOccurrences(QStringView ALine, QChar AChar, bool ASingle)
{
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = ALine.size();
    while (i < n) {
        if (ALine[i] != AChar) {
            ++i;
            continue;
        }
        const qsizetype end = RunEnd(ALine, i, AChar);
        const qsizetype run = end - i;
        if (!ASingle)
            count += int(run);
        else if (run % 2 == 1 || end == n)
            ++count;
        i = end;
    }
    return count;
}

QString Undouble(QStringView AText)
{
    QString result = AText.toString();
    // The doubled character is always the double quote, whatever QuoteChar is.
    result.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return result;
}

QString RestoreLineBreaks(QString AField)
{
    if (AField.contains(TnCsvGrid::CellLineBreak))
        AField.replace(TnCsvGrid::CellLineBreak, QLatin1String("\r\n"));
    return AField;
}

} // namespace

QChar TnCsvGrid::DetectDelimiter(QStringView ALine1, QStringView ALine2)
{
    // The first pass counts runs and the second counts every character; a candidate must occur
    // equally often on both lines, so "a;b;c" and "1;2;3" give ';' with 2.
    QChar delimiter = NoDelimiter;
    int best = 0;
    for (const bool single : {true, false}) {
        for (const char16_t candidate : kCandidates) {
            const int count1 = CountOccurrences(ALine1, QChar(candidate), single);
            const int count2 = CountOccurrences(ALine2, QChar(candidate), single);
            if (count1 == count2 && count1 > best) {
                delimiter = QChar(candidate);
                best = count1;
            }
        }
        if (best > 0) return delimiter;
    }
    // If no candidate occurs equally often on both lines, the most frequent one on either line
    // wins; with a single line this picks the most frequent candidate in it, and NoDelimiter
    // remains when none appears.
    for (const char16_t candidate : kCandidates) {
        const int count1 = CountOccurrences(ALine1, QChar(candidate), false);
        const int count2 = CountOccurrences(ALine2, QChar(candidate), false);
        if (count1 > best || count2 > best) {
            delimiter = QChar(candidate);
            best = std::max(count1, count2);
        }
    }
    return delimiter;
}

QStringList TnCsvGrid::SplitLine(QStringView ALine, QChar ADelimiter)
{
    QStringList fields;
    const qsizetype n = ALine.size();
    // An empty line gives no field at all rather than one empty field.
    if (n == 0) return fields;
    // With NoDelimiter the whole line becomes one field.
    const bool split = ADelimiter != NoDelimiter;
    const auto nextDelimiter = [&](qsizetype AFrom) -> qsizetype {
        return split ? ALine.indexOf(ADelimiter, AFrom) : -1;
    };
    qsizetype pos = 0;
    while (true) {
        QString field;
        qsizetype next = -1;
        if (pos < n && ALine[pos] == QuoteChar) {
            // The closing quote is the last of the first quote run of odd length.
            qsizetype closing = -1;
            qsizetype i = pos + 1;
            // In "\"a\"\"b\",c" the run at index 2 has length 2 and is skipped, so the closing
            // quote is at index 5 and the field becomes a"b.
            while ((i = ALine.indexOf(QuoteChar, i)) >= 0) {
                const qsizetype end = RunEnd(ALine, i, QuoteChar);
                if ((end - i) % 2 == 1) {
                    closing = end - 1;
                    break;
                }
                i = end;
            }
            if (closing < 0) {
                // Never closed: the rest of the line, delimiters included, is this last field.
                fields << RestoreLineBreaks(Undouble(ALine.mid(pos + 1)));
                return fields;
            }
            field = Undouble(ALine.mid(pos + 1, closing - pos - 1));
            next = nextDelimiter(closing + 1);
            // Text between the closing quote and the delimiter is appended unchanged: "\"a\"x,b"
            // gives "ax".
            field += ALine.mid(closing + 1, (next < 0 ? n : next) - closing - 1);
        } else {
            next = nextDelimiter(pos);
            field = ALine.mid(pos, (next < 0 ? n : next) - pos).toString();
        }
        fields << RestoreLineBreaks(std::move(field));
        // A delimiter at the end of the line runs one more pass with pos equal to n, so "a," gives
        // "a" and "".
        if (next < 0) break;
        pos = next + 1;
    }
    return fields;
}

TCsvGridTable TnCsvGrid::LoadFromLines(const QStringList& ALines, QChar ADelimiter)
{
    TCsvGridTable table;
    if (ALines.isEmpty()) return table;
    QChar delimiter = ADelimiter;
    if (delimiter == NoDelimiter)
        delimiter =
            DetectDelimiter(ALines.constFirst(), ALines.size() > 1 ? QStringView(ALines[1]) : QStringView());
    table.reserve(ALines.size());
    for (const QString& line : ALines)
        table << SplitLine(line, delimiter);
    return table;
}

QString TnCsvGrid::CellToField(const QString& ACell, const TCsvGridSaveOptions& AOptions)
{
    bool hasQuote = false, hasDelimiter = false, hasBreak = false;
    for (const QChar c : ACell) {
        if (c == QuoteChar)
            hasQuote = true;
        else if (c == AOptions.Delimiter)
            hasDelimiter = true;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            hasBreak = true;
    }
    // A cell with no quote, delimiter or line break stays bare unless AlwaysQuote is set; an empty
    // cell becomes "" only with QuoteEmptyCells.
    if (!(AOptions.AlwaysQuote || hasQuote || hasDelimiter || hasBreak))
        return ACell.isEmpty() && AOptions.QuoteEmptyCells ? QStringLiteral("\"\"") : ACell;
    QString text = ACell;
    if (hasQuote) text.replace(QuoteChar, QLatin1String("\"\""));
    if (hasBreak) {
        // CR LF is replaced first so that it becomes a single CellLineBreak rather than two.
        text.replace(QLatin1String("\r\n"), QString(CellLineBreak));
        text.replace(QLatin1Char('\r'), CellLineBreak);
        text.replace(QLatin1Char('\n'), CellLineBreak);
    }
    return QuoteChar + text + QuoteChar;
}

QStringList TnCsvGrid::SaveToLines(const TCsvGridTable& ATable, const TCsvGridSaveOptions& AOptions)
{
    QStringList lines;
    const int width = Width(ATable);
    lines.reserve(ATable.size());
    // Computed once and used to pad short rows up to the table width.
    const QString emptyField = CellToField(QString(), AOptions);
    for (const QStringList& row : ATable) {
        QString line;
        for (int c = 0; c < width; ++c) {
            if (c > 0) line += AOptions.Delimiter;
            line += c < row.size() ? CellToField(row[c], AOptions) : emptyField;
        }
        lines << line;
    }
    return lines;
}

int TnCsvGrid::Width(const TCsvGridTable& ATable)
{
    // An empty table has width 0, and then every row becomes an empty line.
    qsizetype width = 0;
    for (const QStringList& row : ATable)
        width = std::max(width, row.size());
    return int(width);
}
