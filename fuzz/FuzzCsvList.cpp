// Fuzz target for the CSV table's loader (job data, the service's export, files the user edits).
// The first input byte picks the delimiter and quote character, or leaves both to the load's
// estimate; the rest is read as a file's bytes. A table that loads must save and load again to the
// same header and rows; then every field is read by name and index, with the typed readers, and
// the table is edited and sorted as the screens do.
// A reader may refuse input only with the project's own exceptions; anything else (a crash, a
// sanitizer report, a hang, a broken property) is a finding.

#include "FuzzSupport.h"
#include "Obj.CsvList.h"
#include "Sys.Errors.h"
#include "Sys.MessageBox.h"
#include "ToolClass.nStringList.h"

#include <QBuffer>
#include <algorithm>
#include <iterator>

namespace {

struct TSeparators
{
    char16_t Delimiter;
    char16_t Quote;
};

// 0 lets the load estimate the character from the header line.
const TSeparators kSeparators[] = {
    {u',', u'"'}, {u';', u'"'}, {u'\t', u'"'}, {u'|', u'\''}, {0, 0}, {0, u'"'}, {u',', 0},
};

// Reading every cell of a wide and long table costs rows x fields; the first ones show the readers
// as well and keep each input fast.
constexpr int kMaxCells = 48;

void ReadEveryField(TCsvList& ATable)
{
    const int fields = std::min(ATable.HeaderSL()->Count(), kMaxCells);
    for (int row = -1; row <= std::min(ATable.Count(), kMaxCells); ++row) {
        for (int f = -1; f <= fields; ++f) {
            const QString name =
                f >= 0 && f < fields ? ATable.HeaderSL()->Strings(f) : QStringLiteral("none");
            (void)ATable.GetValueStr(row, name);
            (void)ATable.GetValueStrByFieldIndex(row, f);
            (void)ATable.GetValueBool(row, name);
            (void)ATable.GetValueInt(row, name);
            (void)ATable.GetValueIntDef(row, name, -1);
            (void)ATable.GetValueFloat(row, name);
            (void)ATable.GetValueColor(row, name);
        }
        if (row >= 0 && row < ATable.Count()) {
            TnStringList pairs;
            ATable.BuildNameValueList(pairs, row, true);
        }
    }
}

void ExerciseStrict(TCsvList& ATable)
{
    ATable.SetSilent(false);
    for (int row = 0; row < std::min(ATable.Count(), kMaxCells); ++row)
        for (int f = 0; f < std::min(ATable.HeaderSL()->Count(), kMaxCells); ++f) {
            const QString name = ATable.HeaderSL()->Strings(f);
            try {
                (void)ATable.GetValueInt(row, name);
            } catch (const Exception&) {
            }
            try {
                (void)ATable.GetValueFloat(row, name);
            } catch (const Exception&) {
            }
            try {
                (void)ATable.GetValueColor(row, name);
            } catch (const Exception&) {
            }
        }
    ATable.SetSilent(true);
}

void Edit(TCsvList& ATable)
{
    if (ATable.Count() > 0) {
        ATable.SetValueStr(0, QStringLiteral("added field"), QStringLiteral("a \"quoted\", value"));
        ATable.SetValueStrByFieldIndex(ATable.Count() - 1, ATable.HeaderSL()->Count() + 2,
                                       QStringLiteral("x"));
        ATable.SetValueInt(0, QStringLiteral("added field"), -7);
    }
    ATable.AddEmpty();
    ATable.Insert(0, ATable.Header());
    ATable.SortCsv(ATable.HeaderSL()->CommaText());
    ATable.Sort();
    ATable.DequoteHeader(ATable.QuoteChar());
    ATable.DeleteRowsIf([](int AIndex) { return AIndex % 3 == 1; });
    ATable.DeleteEmpty();
    (void)ATable.SaveToString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetPlainMessageHandler([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    uint8_t selector = 0;
    QByteArray bytes;
    if (!Fuzz::Split(AData, ASize, &selector, &bytes)) return 0;
    const TSeparators& separators = kSeparators[selector % std::size(kSeparators)];

    TCsvList table(QChar(separators.Quote), QChar(separators.Delimiter));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!table.LoadFromStream(&buffer)) return 0;

    // What is saved reads back as the same table.
    TCsvList again(table.QuoteChar(), table.Delimiter());
    again.LoadFromString(table.SaveToString());
    Fuzz::Check(again.Header() == table.Header(), "a saved table reads back with another header");
    Fuzz::Check(again.Count() == table.Count(), "a saved table reads back with other rows");
    for (int row = 0; row < table.Count(); ++row)
        Fuzz::Check(again.Lines(row) == table.Lines(row), "a saved row reads back changed");

    ReadEveryField(table);
    ExerciseStrict(table);
    Edit(table);
    return 0;
}
