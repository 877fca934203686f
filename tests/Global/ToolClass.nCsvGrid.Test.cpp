// The CSV editor's reader and writer: delimiter detection, quoted fields, line breaks in cells,
// and the round trip with the participant table's own reader.
#include "Obj.CsvList.h"
#include "Sys.StringList.h"
#include "ToolClass.nCsvGrid.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const QChar kTab = QLatin1Char('\t');
const QString kVT = QString(QChar(11));

// Cells in brackets with their control characters spelt out, for readable failures.
std::string show(const QStringList& AList)
{
    QString text;
    for (QString item : AList)
        text += QLatin1Char('[') +
                item.replace(QLatin1String("\r"), QLatin1String("\\r"))
                    .replace(QLatin1String("\n"), QLatin1String("\\n"))
                    .replace(kVT, QLatin1String("\\v")) +
                QLatin1Char(']');
    return text.toStdString();
}

// The text of lines as a file holds them, read back into lines.
QStringList throughText(const QStringList& ALines)
{
    TStringList list;
    list.AddStrings(ALines);
    TStringList back;
    back.SetText(list.Text());
    return back.ToStringList();
}

} // namespace

TEST(nCsvGrid, DetectDelimiter)
{
    struct Case
    {
        const char* Line1;
        const char* Line2;
        QChar Expected;
    };
    const Case cases[] = {
        // Split at ";" although "," is tried first.
        {"a;b;c", "1;2;3", QLatin1Char(';')},
        // No candidate has equal counts: the third pass takes ";" (2 beats 1).
        {"a,b", "1;2;3", QLatin1Char(';')},
        {"a,b,c", "1,2,3", QLatin1Char(',')},
        {"a\tb", "1\t2", kTab},
        {"a|b|c", "1|2|3", QLatin1Char('|')},
        // Ties keep the earlier candidate.
        {"a,b;c", "1,2;3", QLatin1Char(',')},
        // A doubled run inside the line counts for nothing in the first pass (plain counts
        // would make "," win), an odd one counts once...
        {"a,,b;c", "1,,2;3", QLatin1Char(';')},
        {"a,,,b;c", "1,,,2;3", QLatin1Char(',')},
        // ...but once when it ends the line.
        {"a;b,,", "1;2,", QLatin1Char(',')},
        // Single counts equal although plain counts differ (3 and 1).
        {"a,,b,c", "1,2", QLatin1Char(',')},
        // One line only: the third pass.
        {"a,b", "", QLatin1Char(',')},
        {"2024-01-31", "", QLatin1Char('-')},
        {"abc", "def", nCsvGrid::NoDelimiter},
        {"", "", nCsvGrid::NoDelimiter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            nCsvGrid::DetectDelimiter(QString::fromUtf8(c.Line1), QString::fromUtf8(c.Line2)).unicode(),
            c.Expected.unicode())
            << c.Line1 << " / " << c.Line2;
}

TEST(nCsvGrid, SplitLineReadsQuotesAndLineBreaks)
{
    struct Case
    {
        QString Line;
        QStringList Expected;
    };
    const Case cases[] = {
        {QStringLiteral("x,y"), {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
        {QStringLiteral("a,\"x,y\""), {QStringLiteral("a"), QStringLiteral("x,y")}},
        // Two quotes in a row inside a quoted field are one quote; the enclosing quotes go.
        {QStringLiteral("\"He said \"\"hi\"\"\",b"), {QStringLiteral("He said \"hi\""), QStringLiteral("b")}},
        {QStringLiteral("\"\"\"\",\"\""), {QStringLiteral("\""), QString()}},
        // The character 11 is a line break, in bare and in quoted fields.
        {QStringLiteral("a") + kVT + QStringLiteral("b,c"), {QStringLiteral("a\r\nb"), QStringLiteral("c")}},
        {QStringLiteral("\"q\"\"") + kVT + QStringLiteral("x,y\",z"),
         {QStringLiteral("q\"\r\nx,y"), QStringLiteral("z")}},
        // A trailing delimiter ends the line with an empty field.
        {QStringLiteral("a,b,"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral(",,"), {QString(), QString(), QString()}},
        {QString(), {}},
        // Blanks belong to the field; a quote inside a bare field is text.
        {QStringLiteral(" a , b\"c "), {QStringLiteral(" a "), QStringLiteral(" b\"c ")}},
        // Text between a closing quote and the delimiter is kept.
        {QStringLiteral("\"a\"x,b"), {QStringLiteral("ax"), QStringLiteral("b")}},
        // A quote never closed takes the rest of the line.
        {QStringLiteral("1,\"unclosed,rest"), {QStringLiteral("1"), QStringLiteral("unclosed,rest")}},
        {QStringLiteral("\""), {QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(nCsvGrid::SplitLine(c.Line, QLatin1Char(','))), show(c.Expected)) << show({c.Line});

    // Without a delimiter the line is one field, its quotes read all the same.
    EXPECT_EQ(nCsvGrid::SplitLine(QStringLiteral("a,b;c"), nCsvGrid::NoDelimiter),
              QStringList{QStringLiteral("a,b;c")});
    EXPECT_EQ(nCsvGrid::SplitLine(QStringLiteral("\"say \"\"x\"\"\""), nCsvGrid::NoDelimiter),
              QStringList{QStringLiteral("say \"x\"")});
}

TEST(nCsvGrid, LoadDetectsOrTakesTheGivenDelimiter)
{
    const QStringList semicolons{QStringLiteral("a;b;c"), QStringLiteral("1;2;3")};
    EXPECT_EQ(nCsvGrid::LoadFromLines(semicolons),
              (TCsvGridTable{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}));
    const QStringList mixed{QStringLiteral("a,b"), QStringLiteral("1;2;3")};
    EXPECT_EQ(nCsvGrid::LoadFromLines(mixed),
              (TCsvGridTable{{QStringLiteral("a,b")},
                             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}));
    // No candidate character at all: one field per line.
    EXPECT_EQ(nCsvGrid::LoadFromLines({QStringLiteral("Name"), QStringLiteral("Smith")}),
              (TCsvGridTable{{QStringLiteral("Name")}, {QStringLiteral("Smith")}}));

    // A one-column table with a ";" in a name: detection would split the name, "," does not.
    const QStringList oneColumn{QStringLiteral("Name"), QStringLiteral("Smith; Anna")};
    EXPECT_EQ(nCsvGrid::LoadFromLines(oneColumn).at(1).size(), 2);
    EXPECT_EQ(nCsvGrid::LoadFromLines(oneColumn, QLatin1Char(',')),
              (TCsvGridTable{{QStringLiteral("Name")}, {QStringLiteral("Smith; Anna")}}));
    EXPECT_TRUE(nCsvGrid::LoadFromLines({}).isEmpty());
}

TEST(nCsvGrid, CellToFieldQuotesAndKeepsLineBreaksInTheLine)
{
    const TCsvGridSaveOptions plain;
    struct Case
    {
        QString Cell;
        QString Expected;
    };
    const Case cases[] = {
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QString(), QString()},
        {QStringLiteral("x,y"), QStringLiteral("\"x,y\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("say \"hi\", then"), QStringLiteral("\"say \"\"hi\"\", then\"")},
        // Every kind of line break becomes the character 11 inside quotes, a quote or not.
        {QStringLiteral("a\r\nb"), QStringLiteral("\"a") + kVT + QStringLiteral("b\"")},
        {QStringLiteral("a\rb"), QStringLiteral("\"a") + kVT + QStringLiteral("b\"")},
        {QStringLiteral("a\nb"), QStringLiteral("\"a") + kVT + QStringLiteral("b\"")},
        {QStringLiteral("q\"\r\nx"), QStringLiteral("\"q\"\"") + kVT + QStringLiteral("x\"")},
        {QStringLiteral("q\"\nx,y"), QStringLiteral("\"q\"\"") + kVT + QStringLiteral("x,y\"")},
        {QStringLiteral("\r\n\r\n"), QStringLiteral("\"") + kVT + kVT + QStringLiteral("\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show({nCsvGrid::CellToField(c.Cell, plain)}), show({c.Expected})) << show({c.Cell});

    TCsvGridSaveOptions always;
    always.AlwaysQuote = true;
    EXPECT_EQ(nCsvGrid::CellToField(QStringLiteral("a"), always), QStringLiteral("\"a\""));
    EXPECT_EQ(nCsvGrid::CellToField(QStringLiteral("a\"b"), always), QStringLiteral("\"a\"\"b\""));
    TCsvGridSaveOptions quoteEmpty;
    quoteEmpty.QuoteEmptyCells = true;
    EXPECT_EQ(nCsvGrid::CellToField(QString(), quoteEmpty), QStringLiteral("\"\""));
    EXPECT_EQ(nCsvGrid::CellToField(QStringLiteral("a"), quoteEmpty), QStringLiteral("a"));
    TCsvGridSaveOptions tabs;
    tabs.Delimiter = kTab;
    EXPECT_EQ(nCsvGrid::CellToField(QStringLiteral("x,y"), tabs), QStringLiteral("x,y"));
    EXPECT_EQ(nCsvGrid::CellToField(QStringLiteral("x\ty"), tabs), QStringLiteral("\"x\ty\""));
}

TEST(nCsvGrid, SaveWritesEveryRowAsWideAsTheWidest)
{
    const TCsvGridTable table{
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {QStringLiteral("1")}, {}};
    EXPECT_EQ(nCsvGrid::SaveToLines(table),
              (QStringList{QStringLiteral("a,b,c"), QStringLiteral("1,,"), QStringLiteral(",,")}));
    TCsvGridSaveOptions semicolon;
    semicolon.Delimiter = QLatin1Char(';');
    EXPECT_EQ(nCsvGrid::SaveToLines({{QStringLiteral("x;y"), QStringLiteral("z,w")}}, semicolon),
              QStringList{QStringLiteral("\"x;y\";z,w")});
    EXPECT_TRUE(nCsvGrid::SaveToLines({}).isEmpty());
    EXPECT_EQ(nCsvGrid::Width(table), 3);
}

TEST(nCsvGrid, RoundTripKeepsEveryCellAndNoLineSplitsARow)
{
    const TCsvGridTable table{
        {QStringLiteral("Firstname"), QStringLiteral("Lastname"), QStringLiteral("Notes"),
         QStringLiteral("Code")},
        {QStringLiteral("Anna"), QStringLiteral("Smith, Jr."), QStringLiteral("say \"hi\"\r\nnext line"),
         QStringLiteral("1")},
        {QStringLiteral("\"Bo\""), QStringLiteral("O'Neil"), QStringLiteral("lone\nfeed"), QString()},
        {QStringLiteral(" spaced "), QString(), QStringLiteral("cr\ronly, comma"), QStringLiteral("\"")},
        {QStringLiteral("unfinished \""), QStringLiteral("\"\""), QStringLiteral(";|#"), QStringLiteral(",")},
    };
    const QStringList saved = nCsvGrid::SaveToLines(table);
    for (const QString& line : saved) {
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << show({line});
    }
    const QStringList fileLines = throughText(saved);
    ASSERT_EQ(fileLines.size(), table.size());

    // Line breaks come back as CR LF, whatever kind they were.
    TCsvGridTable expected = table;
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                .replace(QLatin1String("\n"), QLatin1String("\r\n"));
    const TCsvGridTable loaded = nCsvGrid::LoadFromLines(fileLines, QLatin1Char(','));
    ASSERT_EQ(loaded.size(), expected.size());
    for (int r = 0; r < loaded.size(); ++r)
        EXPECT_EQ(show(loaded[r]), show(expected[r])) << "row " << r;
    // Saving what was loaded gives the same lines.
    EXPECT_EQ(nCsvGrid::SaveToLines(loaded), saved);
}

TEST(nCsvGrid, ServiceExportRoundTripsToEqualCells)
{
    // The photo service's form: every field quoted, every line ended by a delimiter.
    const QStringList original{
        QStringLiteral("\"Photo\",\"Photo ID\",\"Type\",\"IndexPhoto\",\"Album\",\"Firstname\",\"Lastname\","
                       "\"Access Code\","),
        QStringLiteral("\"IMG_0001.jpg\",\"900001\",\"portrait\",\"1\",\"Class 1a\",\"Anna\",\"O\"\"Neil\","
                       "\"AB-12\","),
        QStringLiteral(
            "\"IMG_0002.jpg\",\"900002\",\"portrait\",\"0\",\"Class 1a\",\"Ben, Jr.\",\"\",\"CD-34\","),
        QStringLiteral(
            "\"IMG_0003.jpg\",\"900003\",\"group\",\"1\",\"Class 1b\",\"\",\"M\xc3\xbcller\",\"\","),
    };
    const TCsvGridTable loaded = nCsvGrid::LoadFromLines(original, QLatin1Char(','));
    ASSERT_EQ(loaded.size(), 4);
    EXPECT_EQ(nCsvGrid::Width(loaded), 9);
    EXPECT_EQ(loaded[1][6], QStringLiteral("O\"Neil"));
    EXPECT_EQ(loaded[2][5], QStringLiteral("Ben, Jr."));
    const QStringList saved = nCsvGrid::SaveToLines(loaded);

    // The participant table reads the same cells from both texts.
    TStringList before, after;
    before.AddStrings(original);
    after.AddStrings(saved);
    TCsvList csvBefore, csvAfter;
    csvBefore.LoadFromStringList(before);
    csvAfter.LoadFromStringList(after);
    ASSERT_EQ(csvAfter.HeaderSL()->ToStringList(), csvBefore.HeaderSL()->ToStringList());
    ASSERT_EQ(csvAfter.Count(), csvBefore.Count());
    const int fields = csvBefore.HeaderSL()->Count();
    EXPECT_EQ(fields, 9);
    for (int row = 0; row < csvBefore.Count(); ++row)
        for (int field = 0; field < fields; ++field)
            EXPECT_EQ(csvAfter.GetValueStrByFieldIndex(row, field),
                      csvBefore.GetValueStrByFieldIndex(row, field))
                << "row " << row << " field " << field;
}

TEST(nCsvGrid, ParticipantTableRoundTripsThroughTheEditorForm)
{
    // A table written by the participant table, read and written again by the editor's reader
    // and writer, reads back to the same cells, rows never touched included.
    TCsvList csv;
    csv.LoadFromString(
        QStringLiteral("Firstname,Lastname,Notes\r\nAnna,Smith,\r\nBen,\"Doe, Jr.\",a \"b\"\r\n"));
    csv.SetValueStr(0, QStringLiteral("Notes"), QStringLiteral("x, \"y\""));
    TStringList lines;
    csv.SaveToStringList(lines);
    TStringList edited;
    edited.AddStrings(
        nCsvGrid::SaveToLines(nCsvGrid::LoadFromLines(lines.ToStringList(), QLatin1Char(','))));
    TCsvList back;
    back.LoadFromStringList(edited);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetValueStr(0, QStringLiteral("Notes")), QStringLiteral("x, \"y\""));
    EXPECT_EQ(back.GetValueStr(1, QStringLiteral("Lastname")), QStringLiteral("Doe, Jr."));
    for (int row = 0; row < 2; ++row)
        for (int field = 0; field < 3; ++field)
            EXPECT_EQ(back.GetValueStrByFieldIndex(row, field), csv.GetValueStrByFieldIndex(row, field));
}
