// "Edit csv data..." hands the job's whole participant table to the CSV editor and takes it back
// on OK; a large school must still open and close that dialog without a noticeable wait.
#include "Bench.GuiApplication.h"
#include "Form.CsvEdit.h"
#include "Sys.StringList.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {
constexpr int kRows = 20000;
constexpr int kFields = 25;

// A participant table as the job keeps it: some fields quoted (a comma or a quote inside).
const TStringList& participantLines()
{
    static TStringList lines;
    if (lines.Count() > 0) return lines;
    QStringList header;
    for (int f = 0; f < kFields; ++f)
        header << QStringLiteral("Field%1").arg(f);
    lines.Add(header.join(QLatin1Char(',')));
    for (int r = 0; r < kRows; ++r) {
        QString line;
        for (int f = 0; f < kFields; ++f) {
            if (f > 0) line += QLatin1Char(',');
            if (f == 3)
                line += QStringLiteral("\"Last, %1\"").arg(r);
            else if (f == 7)
                line += QStringLiteral("\"say \"\"%1\"\"\"").arg(r);
            else
                line += QStringLiteral("Value %1-%2").arg(r).arg(f);
        }
        lines.Add(line);
    }
    return lines;
}
} // namespace

// Creating the editor, loading the table, showing it with a row selected and taking the table
// back, as the preview does per dialog.
static void BM_CsvEditLoadSave20kRows25Fields(benchmark::State& state)
{
    EnsureGuiApplication();
    const TStringList& lines = participantLines();
    for (auto _ : state) {
        TFormCsvEdit editor;
        editor.SetMode(TCsvEditMode::NoFileMenu);
        editor.LoadCSVFromStringList(lines);
        editor.SelectRow(kRows / 2);
        editor.LayoutForm()->resize(1200, 800);
        editor.LayoutForm()->show();
        QCoreApplication::processEvents();
        TStringList back;
        editor.SaveCSVToStringList(back);
        if (back.Count() != lines.Count() || back.Strings(kRows) != lines.Strings(kRows))
            state.SkipWithError("the table did not come back unchanged");
        benchmark::DoNotOptimize(back.Count());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CsvEditLoadSave20kRows25Fields)->Unit(benchmark::kMillisecond);
