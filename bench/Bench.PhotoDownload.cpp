// A school job is hundreds to thousands of photos, and the service takes its time over every
// request: the download runs several photos at once so that those waits do not add up. Against
// the local stand-in answering each request after 50 ms, 200 photos of 500 KB must come in at
// most a third of the time that one photo after another takes.
#if __has_include("GpStandIn.h")

#include "Bench.GuiApplication.h"
#include "GP_API.h"
#include "GpStandIn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 200;
constexpr int kPhotoBytes = 500 * 1024;
constexpr int kAnswerMs = 50;

double SecondsOf(const QElapsedTimer& AWatch)
{
    return double(AWatch.nsecsElapsed()) / 1e9;
}

} // namespace

static void BM_PhotoDownloadPoolAgainstOneAfterAnother(benchmark::State& state)
{
    EnsureGuiApplication();
    GpStandIn server;
    if (!server.Start()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    const GpSampleJob job = server.AddBenchmarkJob(kPhotos, kPhotoBytes);
    TGPApi api;
    api.SetUrlAuth(server.UrlAuth());
    api.SetUrlApi(server.UrlApi());
    api.SetUrlUpload(server.UrlUpload());
    api.SetToken(server.IssueToken());
    api.SetCurrentJobID(int(job.JobId));
    if (!api.GetCsv(false) || api.Csv().Count() != kPhotos) {
        state.SkipWithError("the service CSV did not load");
        return;
    }
    server.SetDelay(GpEndpoint::PhotoRecord, kAnswerMs);
    server.SetDelay(GpEndpoint::PhotoFile, kAnswerMs);
    QTemporaryDir folder;

    for (auto _ : state) {
        QElapsedTimer watch;
        watch.start();
        const bool pool = api.TASK_GetPhotos(QDir(folder.path()).filePath(QStringLiteral("pool")), 1);
        const double poolSeconds = SecondsOf(watch);
        watch.restart();
        const bool oneByOne = api.GetPhotos(QDir(folder.path()).filePath(QStringLiteral("one-by-one")));
        const double oneByOneSeconds = SecondsOf(watch);

        state.SetIterationTime(poolSeconds);
        state.counters["pool_s"] = poolSeconds;
        state.counters["one_by_one_s"] = oneByOneSeconds;
        state.counters["ratio"] = poolSeconds / oneByOneSeconds;
        if (!pool || !oneByOne)
            state.SkipWithError("a download was incomplete");
        else if (3 * poolSeconds > oneByOneSeconds)
            state.SkipWithError("the pool took more than a third of the time of one photo after another");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kPhotos) * kPhotoBytes);
}
BENCHMARK(BM_PhotoDownloadPoolAgainstOneAfterAnother)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

#endif
