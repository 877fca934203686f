#pragma once
// Delimited text in and out of a table of cells: the reader and writer behind the CSV editor's
// grid (its string-list round trip, its file commands and its clipboard).
//
// Reading: a field that starts with the quote character runs to the next quote that is not
// doubled; doubled quotes inside it become one, and text between its closing quote and the next
// delimiter is kept after it. Other fields run to the next delimiter as they stand. A delimiter
// at the end of a line ends it with an empty field, an empty line is a row without cells, and a
// quote that is never closed takes the rest of the line. The character 11 in a field stands for
// a line break and reads as CR LF.
//
// Writing: a cell is quoted (inner quotes doubled) when it holds the quote, the delimiter or a
// line break; every line break (CR LF, CR or LF) is written as the character 11, so that a
// written line never splits a row. Every row is written as wide as the widest one.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Cells by row; rows may have different lengths.
using TCsvGridTable = QList<QStringList>;

struct TCsvGridSaveOptions
{
    QChar Delimiter = QLatin1Char(',');
    // Every cell between quotes.
    bool AlwaysQuote = false;
    // An empty cell as two quote characters.
    bool QuoteEmptyCells = false;
};

class TnCsvGrid
{
public:
    // "No delimiter": to LoadFromLines, detect it; from DetectDelimiter, none found.
    static constexpr QChar NoDelimiter = QChar(0);
    static constexpr QChar QuoteChar = QLatin1Char('"');
    // Stands for a line break inside a written field.
    static constexpr QChar CellLineBreak = QChar(11);

    // The delimiter of two lines (the first two of a text; the second may be empty). Candidates
    // in this order: , ; # TAB | @ * - + &.
    // 1. Single occurrences (a run of the character counts once when its length is odd or it
    //    ends the line, else not at all): a candidate whose counts in both lines are equal and
    //    above the best so far wins.
    // 2. When none won: the same with every occurrence counted.
    // 3. When none won: a candidate whose count in either line is above the best so far wins,
    //    the best becoming the larger of its counts.
    // Ties keep the earlier candidate. NoDelimiter when every pass fails.
    static QChar DetectDelimiter(QStringView ALine1, QStringView ALine2);

    // The fields of one line; NoDelimiter gives the whole line as one field (quotes read as
    // above).
    static QStringList SplitLine(QStringView ALine, QChar ADelimiter);
    // One row per line. NoDelimiter detects the delimiter from the first two lines; when none is
    // found every line is one field.
    static TCsvGridTable LoadFromLines(const QStringList& ALines, QChar ADelimiter = NoDelimiter);

    // A cell as one written field.
    static QString CellToField(const QString& ACell, const TCsvGridSaveOptions& AOptions);
    // One line per row, every row padded with empty cells to the table's width. An empty table
    // gives no lines.
    static QStringList SaveToLines(const TCsvGridTable& ATable, const TCsvGridSaveOptions& AOptions = {});

    // The largest number of cells in a row.
    static int Width(const TCsvGridTable& ATable);
};

class nCsvGrid : public TnCsvGrid
{
};
