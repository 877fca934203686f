// A job's participant table is loaded at every job switch and read field by field by the merge;
// a large school must not make that noticeably slow.
#include "Obj.CsvList.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace {
constexpr int kRows = 50000;

// A participant CSV as the photo service delivers it, written once per process.
const QString& participantFile()
{
    static QTemporaryDir dir;
    static const QString name = [] {
        const QString fileName = dir.filePath(QStringLiteral("Metadata.csv"));
        QByteArray text =
            "ID,FirstName,LastName,Institution,Album,Type,Barcode,Photo,Email,\"Notes, misc\"\r\n";
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            text += "P" + n + ",First" + n + ",\"Last, " + n + "\",ABC School,Class " +
                    std::to_string(i % 40) + ",Student,20" + n + ",IMG_" + n + ".jpg,p" + n +
                    "@example.org,\r\n";
        }
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
        return fileName;
    }();
    return name;
}
} // namespace

static void BM_CsvLoad50kReadTwoFields(benchmark::State& state)
{
    const QString& fileName = participantFile();
    for (auto _ : state) {
        TCsvList csv;
        csv.LoadFromFile(fileName, false);
        qsizetype chars = 0;
        for (int row = 0; row < csv.Count(); ++row)
            chars += csv.GetValueStr(row, QStringLiteral("firstname")).size() +
                     csv.GetValueStr(row, QStringLiteral("Album")).size();
        if (csv.Count() != kRows) state.SkipWithError("participant table not loaded");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CsvLoad50kReadTwoFields)->Unit(benchmark::kMillisecond);

static void BM_CsvLoad50kOnly(benchmark::State& state)
{
    const QString& fileName = participantFile();
    for (auto _ : state) {
        TCsvList csv;
        csv.LoadFromFile(fileName, false);
        benchmark::DoNotOptimize(csv.Count());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CsvLoad50kOnly)->Unit(benchmark::kMillisecond);
