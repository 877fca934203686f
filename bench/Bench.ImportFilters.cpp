// The import's work on the service table between the download of the CSV and the first photo:
// the copy as received, album filter, index-photo reduction, sort and the two saves. A school of
// 2,000 participants with ten photos each (20,000 rows) should take well under half a second;
// deleting most of the rows one by one would make it quadratic.
#include "Obj.CsvList.h"
#include "Rules.ImportFilters.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace {
constexpr int kParticipants = 2000;
constexpr int kPhotosEach = 10;
constexpr int kAlbumSize = 30;

// The table as the client holds it after a fetch: quoted, normalised header; per participant one
// index photo (every tenth has two, to be resolved), nine other portraits, and two group photos
// per album. Photo names follow the "vedoruzoravu" customer's pattern, so both runs have work.
const QString& serviceCsv()
{
    static const QString text = [] {
        std::string csv =
            "\"photo\",\"photo_id\",\"type\",\"indexphoto\",\"album\",\"firstname\",\"lastname\","
            "\"group\",\"institution\",\"access code\",\"barcode\"\r\n";
        for (int p = 0; p < kParticipants; ++p) {
            const std::string n = std::to_string(p);
            const std::string album = "Class " + std::to_string(p / kAlbumSize);
            if (p % kAlbumSize == 0)
                for (int g = 1; g <= 2; ++g)
                    csv += "IMG_" + n + "_" + std::to_string(g) + "_Team.jpg,G" + n + std::to_string(g) +
                           ",group,0," + album + ",,,Team_team,,,\r\n";
            for (int k = 0; k < kPhotosEach; ++k) {
                const bool index = k == 0 || (k == 1 && p % 10 == 0);
                csv += "IMG_" + n + "_" + std::to_string(k) + "_100.jpg,P" + n + "_" + std::to_string(k) +
                       ",individual," + (index ? "1" : "0") + "," + album + ",First" + n + ",\"Last, " + n +
                       "\",Boys_team,Old School,AC" + n + ",20" + n + "\r\n";
            }
        }
        return QString::fromStdString(csv);
    }();
    return text;
}

void runImport(benchmark::State& AState, bool AVedoruzoravu)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("Metadata.gporiginal.csv"));
    const QString target = dir.filePath(QStringLiteral("Metadata.csv"));
    const QString dated = dir.filePath(QStringLiteral("Metadata.csv_20240131@154502"));
    int rowsIn = 0;
    int rowsOut = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        TCsvList csv;
        csv.LoadFromString(serviceCsv());
        rowsIn = csv.Count();
        AState.ResumeTiming();

        bool saved = csv.SaveToFile(original);
        csv.DequoteHeader(QLatin1Char('"'));
        QStringList albums = ImportAlbums(csv);
        albums.removeLast(); // the operator leaves one album out
        KeepAlbums(csv, PreselectedAlbums(albums, AlbumsCommaText(albums)));
        ReworkVedoruzoravu(csv, AVedoruzoravu, QStringLiteral("2022-08-12 ABC School"));
        if (PrepareIndexPhotos(csv)) KeepOneIndexPhoto(csv, TIndexPhotoChoice::Last);
        SortImportedRows(csv);
        saved = csv.SaveToFile(target) && saved;
        saved = csv.SaveToFile(dated) && saved;
        rowsOut = csv.Count();
        if (!saved) AState.SkipWithError("a save failed");
    }
    AState.counters["rows_in"] = rowsIn;
    AState.counters["rows_out"] = rowsOut;
    AState.SetItemsProcessed(AState.iterations() * rowsIn);
}
} // namespace

static void BM_ImportFilters20k(benchmark::State& state)
{
    runImport(state, false);
}
BENCHMARK(BM_ImportFilters20k)->Unit(benchmark::kMillisecond);

static void BM_ImportFiltersVedoruzoravu20k(benchmark::State& state)
{
    runImport(state, true);
}
BENCHMARK(BM_ImportFiltersVedoruzoravu20k)->Unit(benchmark::kMillisecond);
