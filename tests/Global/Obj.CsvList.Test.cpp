// The CSV table: dialect, lazy rows written back unchanged, fields by name, auto-added fields,
// sorting, encodings, and the failure modes of loading and saving.
#include "Obj.CsvList.h"
#include "PlainMessageRecorder.h"
#include "Sys.Errors.h"
#include "TestFiles.h"
#include "ToolObj.nClipboard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {
// Turns a QString into std::string, so EXPECT_EQ compares and prints plain strings.
std::string str(const QString& AText)
{
    return AText.toStdString();
}

// Joins the entries with '|', which makes empty fields visible: the row "a,,c" gives "a||c".
std::string fieldsOf(const TnStringList& AList)
{
    return AList.ToStringList().join(QLatin1Char('|')).toStdString();
}

// Five data rows under a quoted header: a quoted field with padded blanks, a quoted comma, an
// empty line, doubled quotes in a short row, and a row with a fourth field past the header.
const char* const kParticipants = "\"Name\",\"Album\",Type\r\n"
                                  "\"Anna\",  1a ,Student\r\n"
                                  "Bob,\"2b, east\",Teacher\r\n"
                                  "\r\n"
                                  "\"Cy \"\"C\"\"\",3c\r\n"
                                  "Dee,4d,Staff,extra\r\n";
} // namespace

TEST(CsvList, HeaderNamesAndRowFields)
{
    TCsvList csv;
    csv.LoadFromString(QString::fromLatin1(kParticipants));
    // The field list holds the names without their quotes, and GetHeader writes them back
    // unquoted, since none of them needs quotes.
    EXPECT_EQ(fieldsOf(*csv.HeaderSL()), "Name|Album|Type");
    EXPECT_EQ(str(csv.GetHeader()), "Name,Album,Type");
    // The empty line counts as a row, giving five data rows below the header.
    EXPECT_EQ(csv.Count(), 5);

    // A quoted comma stays inside a single header name.
    csv.SetHeader(QStringLiteral("\"Last, First\",Album"));
    EXPECT_EQ(fieldsOf(*csv.HeaderSL()), "Last, First|Album");

    struct Case
    {
        const char* Line;
        const char* Fields;
    };
    // Each line is added as a row and split. Blanks are kept, doubled quotes become one, an
    // unclosed quote takes the rest of the line, and ';' is no delimiter in the default dialect.
    const Case cases[] = {
        {"a,,c", "a||c"}, {"a,b,", "a|b|"}, {" a , b ", " a | b "}, {"\"x,y\",\"q\"\"\"", "x,y|q\""},
        {"", ""},         {",", "|"},       {"\"open", "open"},     {"a;b", "a;b"},
    };
    for (const Case& c : cases) {
        const int row = csv.Add(QString::fromLatin1(c.Line));
        EXPECT_EQ(fieldsOf(*csv.FieldObjects(row)), c.Fields) << c.Line;
    }
    // A negative row index throws instead of giving a null list.
    EXPECT_THROW(csv.FieldObjects(-1), EListError);
}

TEST(CsvList, FieldsByNameIgnoreCase)
{
    TCsvList csv;
    csv.LoadFromString(QString::fromLatin1(kParticipants));
    // Lookup by name ignores case and gives -1 for a name the header lacks.
    EXPECT_EQ(csv.IndexOfField(QStringLiteral("album")), 1);
    EXPECT_EQ(csv.IndexOfField(QStringLiteral("Photo")), -1);
    // Values keep their surrounding blanks: row 0's Album is "  1a ".
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("album"))), "  1a ");
    EXPECT_EQ(str(csv.GetValueStr(1, QStringLiteral("ALBUM"))), "2b, east");
    // Row 2 is the empty line and row 3 has no third field. These, unknown names, and rows past
    // either end all read as empty text without an error.
    EXPECT_EQ(str(csv.GetValueStr(2, QStringLiteral("Name"))), "");
    EXPECT_EQ(str(csv.GetValueStr(3, QStringLiteral("Name"))), "Cy \"C\"");
    EXPECT_EQ(str(csv.GetValueStr(3, QStringLiteral("Type"))), "");
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("Photo"))), "");
    EXPECT_EQ(str(csv.GetValueStr(5, QStringLiteral("Name"))), "");
    EXPECT_EQ(str(csv.GetValueStr(-1, QStringLiteral("Name"))), "");
    // Row 4's fourth field lies beyond the header and can still be read by its index.
    EXPECT_EQ(str(csv.GetValueStrByFieldIndex(4, 3)), "extra");
    EXPECT_EQ(str(csv.GetValueStrByFieldIndex(4, -1)), "");
    // GetLines past the end also reads as empty.
    EXPECT_EQ(str(csv.GetLines(7)), "");
}

TEST(CsvList, UntouchedRowsAreWrittenBackUnchanged)
{
    TCsvList csv;
    csv.LoadFromString(QString::fromLatin1(kParticipants));
    // Only rows whose fields were set are rebuilt. Row 1 quotes its new value for the comma and
    // quotes its album again, row 3 gains its missing field, and all other rows keep their loaded
    // text, quotes and blanks included. The header is written without its quotes.
    csv.SetValueStr(1, QStringLiteral("Type"), QStringLiteral("Teacher, head"));
    csv.SetValueStr(3, QStringLiteral("Type"), QStringLiteral("Guest"));
    EXPECT_EQ(str(csv.SaveToString()), "Name,Album,Type\r\n"
                                       "\"Anna\",  1a ,Student\r\n"
                                       "Bob,\"2b, east\",\"Teacher, head\"\r\n"
                                       "\r\n"
                                       "\"Cy \"\"C\"\"\",3c,Guest\r\n"
                                       "Dee,4d,Staff,extra\r\n");

    // The stream gets the same text as SaveToString, here compared as Latin-1 bytes; a null stream
    // counts as success.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(csv.SaveToStream(&buffer));
    EXPECT_EQ(buffer.data(), csv.SaveToString().toLatin1());
    EXPECT_TRUE(csv.SaveToStream(nullptr));

    // Setting a row's text replaces it, and its fields are then read from the new text. An index
    // past the end is ignored without adding a row.
    csv.SetLines(1, QStringLiteral("Bo,\"5e\""));
    EXPECT_EQ(str(csv.GetLines(1)), "Bo,\"5e\"");
    EXPECT_EQ(str(csv.GetValueStr(1, QStringLiteral("Album"))), "5e");
    csv.SetLines(99, QStringLiteral("ignored"));
    EXPECT_EQ(csv.Count(), 5);
}

TEST(CsvList, UnknownFieldIsAddedInLineWithTheHeader)
{
    TCsvList csv;
    // The last line has no line break, and the empty line is row 3.
    csv.LoadFromString(
        QStringLiteral("Name,Album,Type\r\nAnna,1a,S\r\nBob,2b\r\nCy,3c,T,stray\r\n\r\nDee,4d,U"));
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("Type"))), "S"); // row 0 is split, the others are text
    // An unknown name joins the header, and every row is padded to the new width. Short rows gain
    // empty fields, the empty row becomes three commas, and row 2's stray fourth value moves to
    // index 4 behind the new empty field.
    csv.SetValueStr(0, QStringLiteral("Institution"), QStringLiteral("ABC School"));
    EXPECT_EQ(str(csv.GetHeader()), "Name,Album,Type,Institution");
    EXPECT_EQ(str(csv.SaveToString()), "Name,Album,Type,Institution\r\n"
                                       "Anna,1a,S,ABC School\r\n"
                                       "Bob,2b,,\r\n"
                                       "Cy,3c,T,,stray\r\n"
                                       ",,,\r\n"
                                       "Dee,4d,U,\r\n");
    // The added field reads empty in every other row and is found whatever its case.
    for (int row = 1; row < csv.Count(); ++row)
        EXPECT_EQ(str(csv.GetValueStr(row, QStringLiteral("institution"))), "") << row;

    // Beyond the end of a short row: padded, not an error.
    csv.SetValueStrByFieldIndex(1, 5, QStringLiteral("far"));
    // Row 1 has four fields after the padding; setting index 5 adds an empty field at index 4 and
    // then "far".
    EXPECT_EQ(str(csv.GetLines(1)), "Bob,2b,,,,far");

    // With auto-add off, an unknown name is dropped without a message; header and row stay as they
    // were.
    csv.SetAutoAddFields(false);
    csv.SetValueStr(0, QStringLiteral("Photo"), QStringLiteral("x.jpg"));
    EXPECT_EQ(csv.IndexOfField(QStringLiteral("Photo")), -1);
    EXPECT_EQ(str(csv.GetLines(0)), "Anna,1a,S,ABC School");
    csv.SetAutoAddFields(true);
    // A row past the end adds neither the field nor a row, even with auto-add on.
    csv.SetValueStr(9, QStringLiteral("Photo"), QStringLiteral("x.jpg"));
    EXPECT_EQ(csv.IndexOfField(QStringLiteral("Photo")), -1);

    // With an empty header, the new name goes in at position 0. Row 0 becomes "1", and the "x" of
    // row 1 moves one place right.
    TCsvList noHeader;
    noHeader.Add(QString());
    noHeader.Add(QStringLiteral("x"));
    noHeader.SetValueStr(0, QStringLiteral("First"), QStringLiteral("1"));
    EXPECT_EQ(str(noHeader.GetLines(0)), "1");
    EXPECT_EQ(str(noHeader.GetLines(1)), ",x");
}

TEST(CsvList, SortCsvComparesFieldByFieldWithoutCase)
{
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("First,Last,Album,Type\r\n"
                                      "Anna,Bob,2,S\r\n"
                                      "Ann,Zed,2,S\r\n"
                                      "x,b,1,t\r\n"
                                      "y,B,1,T\r\n"
                                      "a,c,1,T\r\n"
                                      "z,a,1,S\r\n"));
    // Sort keys are field names, separated by commas and matched without case.
    csv.SortCsv(QStringLiteral("album,type"));
    QStringList order;
    for (int i = 0; i < csv.Count(); ++i)
        order << csv.GetValueStr(i, QStringLiteral("First"));
    // Album 1 before 2; S before T ignoring case; equal keys by row text.
    EXPECT_EQ(str(order.join(QLatin1Char(' '))), "z a x y Ann Anna");
    // After the sort every row's split field list is still held by the table.
    for (int i = 0; i < csv.Count(); ++i)
        EXPECT_NE(csv.FindObject(csv.FieldObjects(i)), -1);

    // Joined into one key, "AnnaBob" would sort before "AnnZed".
    csv.SortCsv(QStringLiteral("First,Last"));
    order.clear();
    for (int i = 0; i < csv.Count(); ++i)
        order << csv.GetValueStr(i, QStringLiteral("First"));
    // Compared field by field, "Ann" sorts before "Anna" on First, whatever Last holds.
    EXPECT_EQ(str(order.join(QLatin1Char(' '))), "a Ann Anna x y z");
    // A plain Sort orders by the whole row text without case, so "a,c,1,T" comes before
    // "Ann,Zed,2,S".
    csv.Sort();
    EXPECT_EQ(str(csv.GetLines(0)), "a,c,1,T");
    // "b" and "B" are equal keys and keep the order of their row texts; "Bob" follows them as the
    // longer key.
    csv.SortCsv(QStringLiteral("Last"));
    QStringList lasts;
    for (int i = 0; i < csv.Count(); ++i)
        lasts << csv.GetValueStr(i, QStringLiteral("Last"));
    EXPECT_EQ(str(lasts.join(QLatin1Char(' '))), "a b B Bob c Zed");
}

TEST(CsvList, SortAndCustomSortMoveFieldListsWithTheirRows)
{
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("N,V\r\nb,2\r\nC,3\r\na,1\r\n"));
    // Taking row 0's field list and editing a value makes that row save from its fields.
    TnStringList* bFields = csv.FieldObjects(0);
    csv.SetValueStr(0, QStringLiteral("V"), QStringLiteral("9"));
    // The field list moves with its row: after the sort "b" is row 1, and FindObject finds the
    // same list there.
    csv.Sort();
    EXPECT_EQ(str(csv.SaveToString()), "N,V\r\na,1\r\nb,9\r\nC,3\r\n");
    EXPECT_EQ(csv.FindObject(bFields), 1);
    // Null is never a row's field list.
    EXPECT_EQ(csv.FindObject(nullptr), -1);

    // The comparer gets the table and two row indexes and returns a signed difference. B minus A
    // orders V descending: 9, 3, 1.
    csv.CustomSort([](TCsvList& AList, int A, int B) {
        return AList.GetValueInt(B, QStringLiteral("V")) - AList.GetValueInt(A, QStringLiteral("V"));
    });
    EXPECT_EQ(str(csv.SaveToString()), "N,V\r\nb,9\r\nC,3\r\na,1\r\n");
    EXPECT_EQ(csv.FindObject(bFields), 0);
}

TEST(CsvList, TypedValues)
{
    TCsvList csv;
    // Row 0 holds values that parse as each type; row 1 holds values that do not.
    csv.LoadFromString(QStringLiteral("B,I,F,C\r\ntrue,$1F,0.5,#80102030\r\nyes,x,1e,zz\r\n"));
    EXPECT_TRUE(csv.GetValueBool(0, QStringLiteral("b")));
    // "$1F" is read as hexadecimal: 31.
    EXPECT_EQ(csv.GetValueInt(0, QStringLiteral("I")), 31);
    EXPECT_FLOAT_EQ(csv.GetValueFloat(0, QStringLiteral("F")), 0.5f);
    // A color is '#' followed by eight hex digits, read as one 32-bit value.
    EXPECT_EQ(csv.GetValueColor(0, QStringLiteral("C")), 0x80102030u);

    // By default a failed parse gives false, 0, 0.0 or 0xFF000000 for a color instead of throwing;
    // "yes" does not count as true.
    EXPECT_FALSE(csv.GetValueBool(1, QStringLiteral("B")));
    EXPECT_EQ(csv.GetValueInt(1, QStringLiteral("I")), 0);
    // IntDef gives its default for an unparsable value and for a missing field.
    EXPECT_EQ(csv.GetValueIntDef(1, QStringLiteral("I"), 7), 7);
    EXPECT_EQ(csv.GetValueIntDef(1, QStringLiteral("Missing"), -3), -3);
    EXPECT_FLOAT_EQ(csv.GetValueFloat(1, QStringLiteral("F")), 0.0f);
    EXPECT_EQ(csv.GetValueColor(1, QStringLiteral("C")), 0xFF000000u);

    // With silent mode off, the number and color readers throw EConvertError. GetValueBool and
    // GetValueIntDef still do not.
    csv.SetSilent(false);
    EXPECT_FALSE(csv.GetValueBool(1, QStringLiteral("B")));
    EXPECT_THROW(csv.GetValueInt(1, QStringLiteral("I")), EConvertError);
    EXPECT_THROW(csv.GetValueFloat(1, QStringLiteral("F")), EConvertError);
    EXPECT_THROW(csv.GetValueColor(1, QStringLiteral("C")), EConvertError);
    EXPECT_EQ(csv.GetValueIntDef(1, QStringLiteral("I"), 7), 7);

    // The setters write True or False, plain decimal, the float's single-precision digits (0.1
    // becomes 0.1000000015) and '#' with eight upper-case hex digits. SetValueIntDef adds the new
    // field D to the header.
    csv.SetValueBool(1, QStringLiteral("B"), true);
    csv.SetValueInt(1, QStringLiteral("I"), -12);
    csv.SetValueFloat(1, QStringLiteral("F"), 0.1f);
    csv.SetValueColor(1, QStringLiteral("C"), 0xFF0A0B0Cu);
    csv.SetValueIntDef(1, QStringLiteral("D"), 5, 99);
    EXPECT_EQ(str(csv.GetLines(1)), "True,-12,0.1000000015,#FF0A0B0C,5");
    csv.SetValueBool(0, QStringLiteral("B"), false);
    // Row 0 gains an empty field for the added D column; its other values keep their text, "$1F"
    // included.
    EXPECT_EQ(str(csv.GetLines(0)), "False,$1F,0.5,#80102030,");
}

TEST(CsvList, EncodingsAndFiles)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Metadata.csv"));
    TCsvList csv;
    // A table can start from a header alone; AddEmpty returns the new row's index.
    csv.SetHeader(QStringLiteral("Name,Album"));
    csv.SetValueStr(csv.AddEmpty(), QStringLiteral("Name"), QStringLiteral("Zoë Brontë"));
    // Every character here fits in one byte, so the file has no byte-order mark and one byte per
    // character.
    ASSERT_TRUE(csv.SaveToFile(file));
    EXPECT_EQ(readAll(file), QByteArray("Name,Album\r\nZo\xEB Bront\xEB,\r\n"));

    // A character that needs more than one byte switches the whole file to UTF-8 with a byte-order
    // mark, and the earlier row is encoded the same way.
    csv.SetValueStr(csv.AddEmpty(), QStringLiteral("Name"), QStringLiteral("Łukasz Nowak"));
    ASSERT_TRUE(csv.SaveToFile(file));
    EXPECT_EQ(readAll(file),
              QByteArray("\xEF\xBB\xBFName,Album\r\nZo\xC3\xAB Bront\xC3\xAB,\r\n\xC5\x81ukasz Nowak,\r\n"));

    TCsvList back;
    // Loading recognises the mark, and the mark does not end up in the first header name.
    back.LoadFromFile(file, false);
    EXPECT_EQ(str(back.GetValueStr(1, QStringLiteral("Name"))), "Łukasz Nowak");
    EXPECT_EQ(str(back.GetValueStr(0, QStringLiteral("Name"))), "Zoë Brontë");
    EXPECT_EQ(str(back.GetHeader()), "Name,Album");

    // UTF-16 with its byte-order mark, LF and CR line ends.
    QByteArray utf16("\xFF\xFE", 2);
    // Appends each UTF-16 code unit after an FF FE mark; the text uses a bare LF and a bare CR as
    // line ends.
    for (QChar c : QStringLiteral("N,A\nŁ,1\r2,3"))
        utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    writeAll(file, utf16);
    // Both kinds of line end separate rows, giving two data rows.
    back.LoadFromFile(file, true);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(str(back.GetValueStr(0, QStringLiteral("N"))), "Ł");
    EXPECT_EQ(str(back.GetValueStr(1, QStringLiteral("A"))), "3");

    PlainMessageRecorder messages;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.csv"));
    // With true, a missing file leaves the table empty; with false it throws EFileError. In
    // neither case is a message recorded.
    back.LoadFromFile(missing, true);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(str(back.GetHeader()), "");
    EXPECT_THROW(back.LoadFromFile(missing, false), EFileError);
    EXPECT_TRUE(messages.Messages.isEmpty());
}

TEST(CsvList, FailedLoadShowsTheMessageAndLeavesTheTableEmpty)
{
    PlainMessageRecorder messages;
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("A,B\r\n1,2\r\n"));
    // A QBuffer that was never opened cannot be read.
    QBuffer closed;
    // The failed load reports once and clears what the table held before.
    EXPECT_FALSE(csv.LoadFromStream(&closed));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Error in TCsvList.LoadFromStream")});
    EXPECT_EQ(csv.Count(), 0);
    EXPECT_EQ(str(csv.GetHeader()), "");

    csv.LoadFromString(QStringLiteral("A,B\r\n1,2\r\n"));
    // A null stream fails the same way and adds a second message.
    EXPECT_FALSE(csv.LoadFromStream(nullptr));
    EXPECT_EQ(messages.Messages.size(), 2);
    EXPECT_EQ(csv.Count(), 0);

    QBuffer good;
    good.setData("A,B\r\n1,2\r\n");
    good.open(QIODevice::ReadOnly);
    // A good load after failures succeeds and adds no message.
    EXPECT_TRUE(csv.LoadFromStream(&good));
    EXPECT_EQ(csv.Count(), 1);
    EXPECT_EQ(messages.Messages.size(), 2);
}

TEST(CsvList, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    // The name leaves no room for the temporary file beside it, so the save must fail.
    const QString file = QDir(dir.path()).filePath(QString(251, QLatin1Char('a')) + QStringLiteral(".csv"));
    writeAll(file, "Old,Header\r\nold,row\r\n");
    PlainMessageRecorder messages;
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("New\r\nrow\r\n"));
    // The save fails before the target is touched, so the old bytes remain.
    EXPECT_FALSE(csv.SaveToFile(file));
    EXPECT_EQ(readAll(file), QByteArray("Old,Header\r\nold,row\r\n"));
    // The fixed text, and below it the file and the reason.
    EXPECT_EQ(messages.Messages, QStringList{"Error in TCsvList.SaveToStream\nCannot write \"" +
                                             file + "\": File name too long"})
        << messages.Messages.join(QLatin1Char('|')).toStdString();

    // A buffer open only for reading cannot be written; that failure carries its own reason line.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(csv.SaveToStream(&readOnly));
    EXPECT_EQ(messages.Messages.size(), 2);
    EXPECT_EQ(messages.Messages.last(),
              QStringLiteral("Error in TCsvList.SaveToStream\nThe stream cannot be written"));
}

TEST(CsvList, EmptyHeaderKeepsItsRows)
{
    TCsvList csv;
    // The empty first line is the header, so two rows follow, and the save writes the empty header
    // line back.
    csv.LoadFromString(QStringLiteral("\r\nrow 1\r\nrow 2\r\n"));
    EXPECT_EQ(csv.Count(), 2);
    EXPECT_EQ(str(csv.SaveToString()), "\r\nrow 1\r\nrow 2\r\n");
    TCsvList back;
    back.LoadFromString(csv.SaveToString());
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(str(back.GetLines(1)), "row 2");

    TCsvList empty;
    // An empty table saves as empty text, and SaveToStringList clears the target list rather than
    // appending to it.
    EXPECT_EQ(str(empty.SaveToString()), "");
    TStringList lines;
    lines.Add(QStringLiteral("stale"));
    empty.SaveToStringList(lines);
    EXPECT_EQ(lines.Count(), 0);
}

TEST(CsvList, DialectCanBeEstimatedOrChosen)
{
    // Zero for delimiter and quote makes the table estimate both from the text: here ';' and the
    // single quote.
    TCsvList csv(QChar(0), QChar(0));
    csv.LoadFromString(QStringLiteral("'Name';'Album'\r\n'A;1';x\r\n"));
    EXPECT_EQ(csv.Delimiter(), QLatin1Char(';'));
    EXPECT_EQ(csv.QuoteChar(), QLatin1Char('\''));
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("name"))), "A;1");
    csv.SetValueStr(0, QStringLiteral("Album"), QStringLiteral("it's"));
    // The save uses the estimated dialect. The header loses its quotes, a value holding the
    // delimiter is quoted, and a quote inside a value is doubled.
    EXPECT_EQ(str(csv.SaveToString()), "Name;Album\r\n'A;1';'it''s'\r\n");

    // ResetSeparators sets tab and double quote for the next load, so a comma becomes plain text.
    csv.ResetSeparators(QLatin1Char('\t'), QLatin1Char('"'));
    csv.LoadFromString(QStringLiteral("A\tB\r\n1,2\t3\r\n"));
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("A"))), "1,2");
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("B"))), "3");
}

TEST(CsvList, RowOperations)
{
    TCsvList csv;
    csv.SetHeader(QStringLiteral("A,B,C"));
    // AddEmpty creates one empty field per header name: two commas for three fields.
    EXPECT_EQ(csv.AddEmpty(), 0);
    EXPECT_EQ(str(csv.GetLines(0)), ",,");
    EXPECT_EQ(csv.Add(QStringLiteral("1,2,3")), 1);
    csv.InsertEmpty(0);
    csv.Insert(1, QStringLiteral(",,,x"));
    csv.Add(QStringLiteral(",0,"));
    EXPECT_EQ(csv.Count(), 5);
    // Rows whose fields under the three header names are all empty are removed, even ",,,x", whose
    // only value lies past the header. ",0," stays, because "0" counts as a value.
    csv.DeleteEmpty();
    EXPECT_EQ(str(csv.SaveToString()), "A,B,C\r\n1,2,3\r\n,0,\r\n");
    csv.Delete(0);
    EXPECT_EQ(csv.Count(), 1);
    // Deleting past the end throws EListError.
    EXPECT_THROW(csv.Delete(5), EListError);

    // A header change turns split rows back into text first.
    csv.SetValueStr(0, QStringLiteral("A"), QStringLiteral("a"));
    TnStringList* fields = csv.FieldObjects(0);
    // Setting the same header keeps the split row's field list. A different header discards it,
    // and the row is kept as text built from its fields.
    csv.SetHeader(QStringLiteral("A,B,C"));
    EXPECT_EQ(csv.FindObject(fields), 0);
    csv.SetHeader(QStringLiteral("X,Y,Z"));
    EXPECT_EQ(csv.FindObject(fields), -1);
    // The edited value survives as text, and the row is read by the new names, position by
    // position.
    EXPECT_EQ(str(csv.GetLines(0)), "a,0,");
    EXPECT_EQ(str(csv.GetValueStr(0, QStringLiteral("Y"))), "0");

    // DequoteHeader removes the given quote and undoes its doubling. The double-quoted name ends
    // up unquoted too, and an empty quoted name stays empty.
    csv.SetHeader(QStringLiteral("'Name','It''s',Plain,'',\"Q\""));
    csv.DequoteHeader(QLatin1Char('\''));
    EXPECT_EQ(fieldsOf(*csv.HeaderSL()), "Name|It's|Plain||Q");

    // Clear empties both the header and the rows.
    csv.Clear();
    EXPECT_EQ(csv.Count(), 0);
    EXPECT_EQ(str(csv.GetHeader()), "");
}

TEST(CsvList, DeleteRowsIfKeepsTheRestInOrderWithTheirFields)
{
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("Code,Photo\r\n0,a\r\n1,b\r\n2,c\r\n3,d\r\n4,e\r\n5,f\r\n"));
    // A split and edited row must stay with its edit; an untouched row keeps its text.
    csv.SetValueStr(4, QStringLiteral("Photo"), QStringLiteral("E"));
    TnStringList* fields4 = csv.FieldObjects(4);
    QStringList seen;
    // The predicate gets the indexes 0 to 5 as they were and removes 0, 1, 3 and 5. Rows 2 and 4
    // remain, and row 4's edit and field list move with it to index 1.
    const int deleted = csv.DeleteRowsIf([&](int AIndex) {
        seen << csv.GetValueStr(AIndex, QStringLiteral("Code"));
        return AIndex % 2 == 1 || AIndex == 0;
    });
    EXPECT_EQ(deleted, 4);
    // Called once per row in order, on the table as it was.
    EXPECT_EQ(seen.join(QLatin1Char(',')).toStdString(), "0,1,2,3,4,5");
    EXPECT_EQ(str(csv.SaveToString()), "Code,Photo\r\n2,c\r\n4,E\r\n");
    EXPECT_EQ(csv.FindObject(fields4), 1);

    // When nothing matches, nothing is removed and the count stays 2.
    EXPECT_EQ(csv.DeleteRowsIf([](int) { return false; }), 0);
    EXPECT_EQ(csv.Count(), 2);
    // A predicate that raises half-way deletes nothing.
    EXPECT_THROW(csv.DeleteRowsIf([](int AIndex) -> bool {
        if (AIndex == 1) throw EListError(QStringLiteral("stop"));
        return true;
    }),
                 EListError);
    EXPECT_EQ(str(csv.SaveToString()), "Code,Photo\r\n2,c\r\n4,E\r\n");
    // Deleting every row keeps the header.
    EXPECT_EQ(csv.DeleteRowsIf([](int) { return true; }), 2);
    EXPECT_EQ(str(csv.SaveToString()), "Code,Photo\r\n");
}

TEST(CsvList, NameValueListAndDemoData)
{
    TCsvList csv;
    // Each demo row builds its values from the header names and the row number. In these rows Name
    // and Album get "_<row>" and Type stays as it is.
    csv.MakeDemoData(QStringLiteral("Name,Album,Type"), 3);
    EXPECT_EQ(str(csv.SaveToString()), "Name,Album,Type\r\n"
                                       "Name_0,Album_0,Type\r\n"
                                       "Name_1,Album_1,Type\r\n"
                                       "Name_2,Album_2,Type\r\n");
    TnStringList pairs;
    pairs.Add(QStringLiteral("album=old"));
    pairs.Add(QStringLiteral("Other=1"));
    // Pairs built from row 1: an existing name, matched without case, is overwritten and takes the
    // header's spelling; other entries stay, and missing names are appended in header order.
    csv.BuildNameValueList(pairs, 1, false);
    EXPECT_EQ(fieldsOf(pairs), "Album=Album_1|Other=1|Name=Name_1|Type=Type");
    pairs.Clear();
    // With true, each value is wrapped in brackets; the list was cleared first, so only header
    // names appear.
    csv.BuildNameValueList(pairs, 2, true);
    EXPECT_EQ(fieldsOf(pairs), "Name=[Name_2]|Album=[Album_2]|Type=[Type]");
}

TEST(CsvList, ClipboardRoundTrip)
{
    TCsvList csv;
    csv.LoadFromString(QStringLiteral("Name,Album\r\n\"Nowak, Ł\",1a\r\n"));
    // The clipboard gets the saved text, quotes and CR LF included.
    csv.CopyToClipboard();
    EXPECT_EQ(str(TnClipboard().AsString()), "Name,Album\r\n\"Nowak, Ł\",1a\r\n");

    // Pasting accepts LF line ends and reads the first line as the header.
    TnClipboard().SetAsString(QStringLiteral("A,B\n1,2\n3,4"));
    TCsvList pasted;
    pasted.PasteFromClipboard();
    EXPECT_EQ(pasted.Count(), 2);
    EXPECT_EQ(str(pasted.GetValueStr(1, QStringLiteral("b"))), "4");
}

namespace {

// Every value of a table, header first.
QList<QStringList> cellsOf(const TCsvList& ATable)
{
    // Header fields first, then each row's fields. Calling FieldObjects splits every row it
    // reaches.
    QList<QStringList> cells{ATable.HeaderSL()->ToStringList()};
    for (int row = 0; row < ATable.Count(); ++row)
        cells << ATable.FieldObjects(row)->ToStringList();
    return cells;
}

// Maps CR LF, a lone CR and a lone LF to character 11, the form in which a value's line break is
// read back.
QString withTabs(QString AValue)
{
    return AValue.replace(QStringLiteral("\r\n"), QStringLiteral("\v"))
        .replace(QLatin1Char('\r'), QLatin1Char('\v'))
        .replace(QLatin1Char('\n'), QLatin1Char('\v'));
}

} // namespace

TEST(CsvList, LineBreaksInsideValuesAreWrittenAsCharacter11)
{
    const QStringList values = {"Smith\nvan Dijk",     "two\rlines",  "CR LF\r\nend", "a;b",
                                "say \"hi\"",          "Łukasz Żółć", "\r\n",         "x,\n\"y\"",
                                "blank line\n\nbelow", "plain"};
    TCsvList source;
    source.LoadFromString(
        QStringLiteral("Access Code,Firstname,Lastname\r\nA-1,Anna,Smith\r\nB-2,Ben,Doe\r\n"));
    // Each value goes into the Lastname of a new row of its own.
    for (const QString& value : values)
        source.SetValueStr(source.AddEmpty(), QStringLiteral("Lastname"), value);
    source.SetValueStr(0, QStringLiteral("Lastname"), QStringLiteral("Smith\nvan Dijk"));
    // A field of a row set as text.
    source.SetLines(1, QStringLiteral("B-2,\"Ben\r\nJr\",Doe\nSenior"));
    // A line break in a new header name also comes back as character 11.
    source.SetValueStr(0, QStringLiteral("Note\nline"), QStringLiteral("header break"));

    QList<QStringList> expected;
    for (const QStringList& row : cellsOf(source)) {
        QStringList fields;
        for (const QString& value : row)
            fields << withTabs(value);
        expected << fields;
    }
    // Rows 1 and 2 are checked directly, so the expectation is not simply copied from an unchanged
    // source.
    ASSERT_EQ(expected[1], (QStringList{"A-1", "Anna", "Smith\vvan Dijk", "header break"}));
    ASSERT_EQ(expected[2], (QStringList{"B-2", "Ben\vJr", "Doe\vSenior", ""}));

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Metadata.csv"));
    // Whether read back from a file, a stream or a string list, each load must give these cells
    // and the same row count, so no line break in a value splits its row.
    ASSERT_TRUE(source.SaveToFile(file));
    TCsvList fromFile;
    fromFile.LoadFromFile(file, false);
    EXPECT_EQ(cellsOf(fromFile), expected);
    EXPECT_EQ(fromFile.Count(), source.Count());
    EXPECT_EQ(fromFile.GetValueStr(0, QStringLiteral("access code")), QStringLiteral("A-1"));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(source.SaveToStream(&buffer));
    buffer.seek(0);
    TCsvList fromStream;
    ASSERT_TRUE(fromStream.LoadFromStream(&buffer));
    EXPECT_EQ(cellsOf(fromStream), expected);

    TStringList lines;
    source.SaveToStringList(lines);
    // One line per row plus the header line.
    EXPECT_EQ(lines.Count(), source.Count() + 1);
    TCsvList fromList;
    fromList.LoadFromStringList(lines);
    EXPECT_EQ(cellsOf(fromList), expected);
    // Reloaded from its lines, the table saves to exactly the source's text.
    EXPECT_EQ(fromList.SaveToString(), source.SaveToString());
}

TEST(CsvList, ASpreadsheetsSeparatorIsReadAndTheTableWritesCommas)
{
    // Each case gives a header split by ';' or by tabs, or holding a comma only inside quotes,
    // then the cells read and the text saved with commas. A value holding the old separator needs
    // no quotes now; one with a comma or a quote gets them.
    const struct
    {
        const char* Name;
        QString Text;
        QList<QStringList> Cells;
        QString Saved;
    } cases[] = {
        {"semicolons",
         "photo;photo_id;Lastname\r\nIMG_1.jpg;11;\"Doe; Jr\"\r\nIMG_2.jpg;12;\"Roe, \"\"R\"\"\"\r\n",
         {{"photo", "photo_id", "Lastname"},
          {"IMG_1.jpg", "11", "Doe; Jr"},
          {"IMG_2.jpg", "12", "Roe, \"R\""}},
         "photo,photo_id,Lastname\r\nIMG_1.jpg,11,Doe; Jr\r\nIMG_2.jpg,12,\"Roe, \"\"R\"\"\"\r\n"},
        {"tabs",
         "photo\tphoto_id\r\nIMG_1.jpg\t11\r\n",
         {{"photo", "photo_id"}, {"IMG_1.jpg", "11"}},
         "photo,photo_id\r\nIMG_1.jpg,11\r\n"},
        {"a comma only inside quotes",
         "\"Name, first\";Album\r\nAnna;1a\r\n",
         {{"Name, first", "Album"}, {"Anna", "1a"}},
         "\"Name, first\",Album\r\nAnna,1a\r\n"},
        {"more tabs than semicolons",
         "a;b\tc\td\r\n1;2\t3\t4\r\n",
         {{"a;b", "c", "d"}, {"1;2", "3", "4"}},
         "a;b,c,d\r\n1;2,3,4\r\n"},
        {"an open quote stays open",
         "a;b\r\n1;\"open; rest\r\n",
         {{"a", "b"}, {"1", "open; rest"}},
         "a,b\r\n1,\"open; rest\r\n"},
    };
    // Each case loads with spreadsheet separators on and checks that the delimiter is a comma
    // afterwards, the saved text, the cells, and a plain reload of the saved text.
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.setData(c.Text.toUtf8());
        buffer.open(QIODevice::ReadOnly);
        TCsvList table;
        table.SetReadsSpreadsheetSeparators(true);
        ASSERT_TRUE(table.LoadFromStream(&buffer)) << c.Name;
        EXPECT_EQ(table.Delimiter(), QLatin1Char(',')) << c.Name;
        EXPECT_EQ(table.SaveToString(), c.Saved) << c.Name;
        EXPECT_EQ(cellsOf(table), c.Cells) << c.Name;
        TCsvList back;
        back.LoadFromString(table.SaveToString());
        EXPECT_EQ(cellsOf(back), c.Cells) << c.Name;
    }

    // Without the setting, and for a header that holds a comma, nothing is guessed: the table
    // loads and saves as it always did.
    const struct
    {
        QString Text;
        bool Guess;
    } kept[] = {
        {"photo,photo_id;x\r\nIMG_1.jpg;11,\"a;b\"\r\n", true},
        {"\"photo\",\"photo_id\",\r\n\"IMG_1.jpg\",\"11\",\r\n", true},
        {"photo\r\nIMG;1.jpg\r\n", true},
        {"a;b\tc\r\n1;2\t3\r\n", false},
        // More ";" than "," in the header, but a "," outside quotes: still the comma's table.
        {"Lastname;Firstname;City,Zip\r\nDoe;Jon;Bonn,53111\r\n", true},
    };
    // Each text must load as a plain string load does, because its header has a comma outside
    // quotes, has one field only, or guessing is off.
    for (const auto& c : kept) {
        QBuffer buffer;
        buffer.setData(c.Text.toUtf8());
        buffer.open(QIODevice::ReadOnly);
        TCsvList table;
        table.SetReadsSpreadsheetSeparators(c.Guess);
        ASSERT_TRUE(table.LoadFromStream(&buffer));
        TCsvList plain;
        plain.LoadFromString(c.Text);
        // Rows not yet split are written as they were read.
        EXPECT_EQ(table.SaveToString(), plain.SaveToString()) << c.Text.toStdString();
        EXPECT_EQ(cellsOf(table), cellsOf(plain)) << c.Text.toStdString();
    }
    // Loaded from a string list (the CSV editor's lines), a table never guesses.
    TCsvList table;
    table.SetReadsSpreadsheetSeparators(true);
    table.LoadFromString(QStringLiteral("a;b\r\n1;2\r\n"));
    // "a;b" stays a single header name.
    EXPECT_EQ(table.HeaderSL()->ToStringList(), QStringList{"a;b"});
}

TEST(CsvList, RowsWithAnOpenQuoteAreNamedByTheirLines)
{
    // Rows 1, 3 and 5 open a quote they never close. In row 3 the doubled quote is an escaped
    // quote, not the closing one; rows 2 and 4 close theirs.
    TCsvList table;
    table.LoadFromString(QStringLiteral("Name,Album\r\nAnna,1a\r\n\"Ben,2b\r\nCy,\"3c\"\r\n\"Dee\"\",4d\r\n"
                                        "Eve,\"5\"\"e\"\"\"\r\nFay,\"6f\r\n"));
    EXPECT_EQ(table.UnclosedQuoteRows(), (QList<int>{1, 3, 5}));
    // Read as ever: the rest of the line is one field.
    EXPECT_EQ(table.GetValueStr(1, QStringLiteral("Name")), QStringLiteral("Ben,2b"));
    EXPECT_EQ(table.UnclosedQuotesMessage(QStringLiteral("/jobs/A/Import/Metadata.csv")),
              QStringLiteral("Problem|\"/jobs/A/Import/Metadata.csv\" has rows whose quotes are not closed: "
                             "lines 3, 5, 7.<BR><BR>Their fields may be shifted. Please correct the file."));
    // Still named after a field of the row was read or written: the row's text is as loaded.
    table.SetValueStr(2, QStringLiteral("Album"), QStringLiteral("3d"));
    EXPECT_EQ(table.UnclosedQuoteRows(), (QList<int>{1, 3, 5}));

    table.LoadFromString(
        QStringLiteral("A\r\n\"1\r\n\"2\r\nok\r\n\"3\r\n\"4\r\n\"5\r\n\"6\r\n\"7\r\n\"8\r\n"));
    EXPECT_EQ(
        table.UnclosedQuotesMessage(QStringLiteral("M.csv")),
        QStringLiteral("Problem|\"M.csv\" has rows whose quotes are not closed: lines 2, 3, 5, 6, 7 and 3 "
                       "more.<BR><BR>Their fields may be shifted. Please correct the file."));
    // A single open row uses the singular "line".
    table.LoadFromString(QStringLiteral("A\r\nok\r\n\"x\r\n"));
    EXPECT_EQ(table.UnclosedQuotesMessage(QStringLiteral("M.csv")),
              QStringLiteral("Problem|\"M.csv\" has rows whose quotes are not closed: line 3.<BR><BR>Their "
                             "fields may be shifted. Please correct the file."));
    // Doubled quotes, an empty quoted value, and a quote in the middle of an unquoted value all
    // count as closed.
    table.LoadFromString(QStringLiteral("A,B\r\n\"a\"\"b\",\"\"\r\nx\"y,z\r\n"));
    EXPECT_TRUE(table.UnclosedQuoteRows().isEmpty());
    EXPECT_TRUE(table.UnclosedQuotesMessage(QStringLiteral("M.csv")).isEmpty());
}

TEST(CsvList, AQuotedValueMaySpanLines)
{
    // Each case: the text, the cells as read (line breaks in values as character 11) and the file
    // lines of the rows with an open quote.
    const struct
    {
        // The cases cover quotes that close on a later line, quotes that nothing closes, and a
        // quote followed by a letter rather than a delimiter or a line end. Only the open rows are
        // named, by their lines in the file.
        const char* Name;
        QString Text;
        QList<QStringList> Cells;
        QList<int> OpenLines;
    } cases[] = {
        {"a spreadsheet's cell with a line break",
         "Firstname,Street,City\r\nAnna,Main St 1,Bonn\r\nBen,\"Gartenweg 2\nHinterhaus\",K\u00f6ln\r\n"
         "Cy,\"Ring 3\",Ulm\r\n",
         {{"Firstname", "Street", "City"},
          {"Anna", "Main St 1", "Bonn"},
          {"Ben", "Gartenweg 2\vHinterhaus", "K\u00f6ln"},
          {"Cy", "Ring 3", "Ulm"}},
         {}},
        {"CR LF, CR and LF, several values in one row, a value ending the file",
         "A,B,C\r\n\"1\r\n2\",\"x\ry\",\"p\r\n\r\nq\"\r\nz,\"last\nline\"",
         {{"A", "B", "C"}, {"1\v2", "x\vy", "p\v\vq"}, {"z", "last\vline"}},
         {}},
        {"doubled quotes inside and at the ends of the lines",
         "A,B\r\n\"say \"\"hi\"\"\nand \"\"\",2\r\n\"\"\"\nx\"\r\n",
         {{"A", "B"}, {"say \"hi\"\vand \"", "2"}, {"\"\vx"}},
         {}},
        {"a quote never closed",
         "A,B\r\n1,\"open\r\n2,plain\r\n3,more\r\n",
         {{"A", "B"}, {"1", "open"}, {"2", "plain"}, {"3", "more"}},
         {2}},
        {"the first quote after the opening one is followed by a letter",
         "A,B\r\n1,\"open\r\n2,\"x\"\r\n",
         {{"A", "B"}, {"1", "open"}, {"2", "x"}},
         {2}},
        {"a joined row whose next value is never closed is read line by line",
         "A,B\r\n\"a\nb\",\"c\r\nd\r\n",
         {{"A", "B"}, {"a"}, {"b\"", "c"}, {"d"}},
         {2, 3}},
        {"a stray quote, a quoted comma, then an address on two lines",
         "Name,City\r\nAnna,Bonn\r\n\"Ben,Ulm\r\nCy,Kiel\r\nDee,\"Lang, Jr.\"\r\nEve,\"Weg 1\r\nHof\"\r\n"
         "Fay,\"open\r\n",
         {{"Name", "City"},
          {"Anna", "Bonn"},
          {"Ben,Ulm"},
          {"Cy", "Kiel"},
          {"Dee", "Lang, Jr."},
          {"Eve", "Weg 1\vHof"},
          {"Fay", "open"}},
         {3, 8}}, // after the two-line address, Fay's row is the file's line 8
        {"a header's open quote stays in the header", "\"A,B\r\n1,2\r\n", {{"A,B"}, {"1", "2"}}, {}},
    };
    // Each case checks the cells read and the lines named in the message, then checks that saving
    // and reloading, through a string and through a stream, give the same cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCsvList table;
        table.LoadFromString(c.Text);
        EXPECT_EQ(cellsOf(table), c.Cells);
        QList<int> lines;
        const QString message = table.UnclosedQuotesMessage(QStringLiteral("M.csv"));
        if (c.OpenLines.isEmpty()) {
            EXPECT_EQ(message, QString());
        } else {
            QStringList numbers;
            for (int line : c.OpenLines)
                numbers << QString::number(line);
            EXPECT_TRUE(message.contains(QStringLiteral(" not closed: line%1 %2.")
                                             .arg(c.OpenLines.size() > 1 ? "s" : "", numbers.join(", "))))
                << message.toStdString();
        }
        // What the table writes reads back as the same rows, from a file and from its lines.
        TCsvList again;
        again.LoadFromString(table.SaveToString());
        EXPECT_EQ(cellsOf(again), c.Cells);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(table.SaveToStream(&buffer));
        buffer.seek(0);
        ASSERT_TRUE(again.LoadFromStream(&buffer));
        EXPECT_EQ(cellsOf(again), c.Cells);
    }

    // With a spreadsheet's ";" the value is joined by that separator, then held with ",".
    QBuffer buffer;
    // Spreadsheet separators are guessed here; the quoted value spans two lines and keeps its ';'
    // as text.
    buffer.setData(QByteArray("Name;Street\r\nBen;\"Weg 2\nHof; hinten\"\r\nCy;Ring\r\n"));
    buffer.open(QIODevice::ReadOnly);
    TCsvList table;
    table.SetReadsSpreadsheetSeparators(true);
    ASSERT_TRUE(table.LoadFromStream(&buffer));
    EXPECT_EQ(cellsOf(table),
              (QList<QStringList>{{"Name", "Street"}, {"Ben", "Weg 2\vHof; hinten"}, {"Cy", "Ring"}}));
}

TEST(CsvList, WhatItWritesReadsBackAsTheSameRows)
{
    // Each case: the bytes a table was read from (as a spreadsheet saved them), an edit made before
    // the save (none: no row touched), and what the save writes: a row whose open quote would take
    // the rows after it is written as its fields, every quote closed; every other row as today.
    const struct
    {
        const char* Name;
        QByteArray Read;
        std::function<void(TCsvList&)> Edit;
        QByteArray Saved;
    } cases[] = {
        {"a quote alone, then a value the save quotes", QByteArray(";\n\"\r,\x8F"), nullptr,
         QByteArray(",\r\n\"\"\r\n\",\x8F\"\r\n")},
        {"four participants, a line of one quote and a remark that starts with a comma",
         "Firstname;Lastname;Remark\r\nAnna;Smith;\r\n\"\r\nCleo;Roe;, krank am Fototag\r\nBen;Doe;\r\n"
         "Dan;Poe;\r\n",
         nullptr,
         "Firstname,Lastname,Remark\r\nAnna,Smith,\r\n\"\"\r\nCleo,Roe,\", krank am Fototag\"\r\nBen,Doe,\r\n"
         "Dan,Poe,\r\n"},
        {"an open quote that nothing closes keeps its bytes", "Name;City\r\n\"Ann; Bonn\r\nBen;Ulm\r\n",
         nullptr, "Name,City\r\n\"Ann; Bonn\r\nBen,Ulm\r\n"},
        {"a value edited later to hold a comma", "A,B\r\n1,\"open\r\nx,y\r\n",
         [](TCsvList& ATable) { ATable.SetValueStr(1, QStringLiteral("B"), QStringLiteral(", z")); },
         "A,B\r\n1,open\r\nx,\", z\"\r\n"},
        {"a row written closed lets an earlier open quote reach further, which is closed too",
         "A,B,C\r\n\"open\r\na,\"b\"c,\"d\r\nz,w\r\n",
         [](TCsvList& ATable) { ATable.SetValueStr(2, QStringLiteral("B"), QStringLiteral(", w")); },
         "A,B,C\r\nopen\r\na,b,c,d\r\nz,\", w\"\r\n"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Metadata.csv"));
    // Every read goes through a stream with spreadsheet separators on, as the cases' ';' headers
    // need.
    const auto read = [](const QByteArray& ABytes, TCsvList& ATable) {
        QBuffer buffer;
        buffer.setData(ABytes);
        buffer.open(QIODevice::ReadOnly);
        ATable.SetReadsSpreadsheetSeparators(true);
        return ATable.LoadFromStream(&buffer);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reading a field splits its row, which is then written from its fields: the rows are
        // looked at in a table of their own.
        TCsvList table, seen;
        ASSERT_TRUE(read(c.Read, table));
        ASSERT_TRUE(read(c.Read, seen));
        if (c.Edit) {
            c.Edit(table);
            c.Edit(seen);
        }
        const QList<QStringList> rows = cellsOf(seen);
        ASSERT_TRUE(table.SaveToFile(file));
        // The file must hold exactly the expected bytes. Rows whose open quote would swallow later
        // rows come out closed.
        EXPECT_EQ(readAll(file), c.Saved);
        TCsvList back;
        ASSERT_TRUE(read(readAll(file), back));
        // What the save wrote reads back as the same rows the bytes gave at first.
        EXPECT_EQ(cellsOf(back), rows);
        // Held as they were read, also those written closed.
        EXPECT_EQ(cellsOf(table), rows);
    }
    // The first two as the issue met them: rows read, rows after the save.
    TCsvList minimal, readable;
    // Read from their bytes, the first case holds two rows and the second five.
    ASSERT_TRUE(read(cases[0].Read, minimal));
    ASSERT_TRUE(read(cases[1].Read, readable));
    EXPECT_EQ(minimal.Count(), 2);
    EXPECT_EQ(readable.Count(), 5);
}
