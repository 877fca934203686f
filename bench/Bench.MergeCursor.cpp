// The export and the preview walk every output of a job through the merge cursor, which refills
// a participant's photos at every participant; a large school must still be walked in moments.
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"

#include <QDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kAlbums = 20;
constexpr int kParticipants = 2000;
constexpr int kPhotosEach = 2;

// 3 templates (no loop, looping the participant's photos, looping both), 20 albums of 100
// participants with 2 photos each: 2,000 + 4,000 + 4,000 combinations.
void fillJob(TMatJob& AJob)
{
    AJob.SetFileName(QDir::toNativeSeparators(QDir::tempPath() + "/W/J/Job.VemitraJob"));
    QString text = QStringLiteral("album,Type,Access Code,Firstname,Lastname,Group,photo,photo_id\r\n");
    for (int p = 0; p < kParticipants; ++p) {
        const QString album = QStringLiteral("Class %1").arg(p / (kParticipants / kAlbums));
        for (int k = 0; k < kPhotosEach; ++k)
            text += QStringLiteral("%1,individual,CODE%2,First%2,Last%2,%1,IMG_%2_%3.jpg,%2%3\r\n")
                        .arg(album)
                        .arg(p)
                        .arg(k);
    }
    AJob.CsvList().LoadFromString(text);
    const bool loops[3][2] = {{false, false}, {false, true}, {true, true}};
    for (const auto& loop : loops) {
        const int i =
            AJob.TmpList().AddTemplate(QStringLiteral("T%1.Tessora").arg(AJob.TmpList().Count()), true);
        AJob.TmpList()[i]->LoopGroupPhoto = loop[0];
        AJob.TmpList()[i]->LoopIndivPhoto = loop[1];
    }
}

} // namespace

static void BM_MergeCursorWalkAllCombinations(benchmark::State& state)
{
    TMatJob job;
    fillJob(job);
    TFilteredLists& lists = job.Lists();
    lists.Init();
    constexpr int kExpected = kParticipants + 2 * kParticipants * kPhotosEach;
    for (auto _ : state) {
        int steps = 0;
        qsizetype chars = 0;
        for (bool ok = lists.First(); ok; ok = lists.Next()) {
            ++steps;
            chars += lists.PlaceholderList().GetValue(QStringLiteral("IndivPhoto1")).size();
        }
        if (steps != kExpected) state.SkipWithError("wrong number of combinations");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kExpected);
}
BENCHMARK(BM_MergeCursorWalkAllCombinations)->Unit(benchmark::kMillisecond);
