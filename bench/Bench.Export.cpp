// The local export of a job of 2,000 participants, driven as the export screen drives it: the
// reference card as the job's template, each participant with a 6000 x 4000 photo of its own name
// (hard links to a few photos: the picture cache keys on names, so every card decodes its photo),
// JPEG files with their barcode comment and one PDF. Run with 1 and with 8 workers; Qt's global
// thread pool is kept to one thread in both (its image scaling would otherwise add threads).
//
// Reported: outputs per second; the time per output against the reference card's render with a
// new photo on one thread (Bench.PageRender's BM_PageRenderCardNewPhoto, timed here again);
// the speed-up of 8 workers over 1; peak memory; the PDF's size against the sum of the JPEG files;
// the longest gap between two ticks of a 10 ms timer on the user-interface thread.
#include "Bench.ReferenceCard.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "Rules.Export.h"
#include "ToolObj.ExportEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int Outputs = 2000;
constexpr int ParticipantsPerAlbum = 25;

// A job folder with the card as its template and the participants' photos in the Import folder.
struct TBenchJob : TReferenceCardJob
{
    TBenchJob()
        : TReferenceCardJob(Outputs, ParticipantsPerAlbum, [](int I) {
              return QStringLiteral("IMG_%1.jpg").arg(I, 5, 10, QLatin1Char('0'));
          })
    {}

    void CleanOutputs()
    {
        QDir(Folder + QStringLiteral("/Export")).removeRecursively();
        QFile::remove(TExportRules::PdfFileName(Job));
    }

    qint64 ExportBytes() const
    {
        qint64 bytes = 0;
        for (QDirIterator it(Folder + QStringLiteral("/Export"), QDir::Files); it.hasNext();)
            bytes += QFileInfo(it.next()).size();
        return bytes;
    }
};

// The reference card with a new photo for every card, on one thread: milliseconds per card.
double ReferenceCardMs()
{
    static const double ms = [] {
        TReferenceCardRender card;
        const QStringList& photos = Photos().Files;
        card.Render(0, photos[0]);
        constexpr int Cards = 48;
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= Cards; ++i)
            card.Render(i, photos[i % photos.size()]);
        return double(clock.nsecsElapsed()) / 1e6 / Cards;
    }();
    return ms;
}

void BM_ExportJob(benchmark::State& state)
{
    EnsureSingleThreadedGui();
    static TBenchJob job;
    if (!job.Ready) {
        state.SkipWithError("the job could not be made (hard links need one file system)");
        return;
    }
    static double oneWorkerSeconds = 0;
    const int workers = int(state.range(0));
    const double referenceMs = ReferenceCardMs();
    for (auto _ : state) {
        state.PauseTiming();
        job.CleanOutputs();
        state.ResumeTiming();

        TExportEngine engine(job.Job);
        engine.Settings.Workers = workers;
        engine.Settings.Overwrite = true;
        engine.Settings.Quality = 80;
        engine.Settings.PdfFileName = TExportRules::PdfFileName(job.Job);
        // As the screen does: the start question has counted the outputs.
        state.PauseTiming();
        engine.Settings.ImageCount = job.Job.Lists().Count();
        state.ResumeTiming();
        QElapsedTimer tick;
        qint64 longestGap = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, tick.restart()); });
        ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        tick.start();
        timer.start();
        const TExportRunResult& result = engine.Run();
        timer.stop();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (result.End != TExportEnd::Completed || result.Progress.Written != Outputs) {
            state.SkipWithError(("the export did not complete: " + result.Failure).toUtf8().constData());
            break;
        }
        if (workers == 1) oneWorkerSeconds = seconds;
        const double pdfBytes = double(QFileInfo(result.PdfFileName).size());
        const double jpegBytes = double(job.ExportBytes());
        state.counters["outputs/s"] = Outputs / seconds;
        state.counters["ms/output"] = seconds * 1000 / Outputs;
        state.counters["ref_card_ms"] = referenceMs;
        state.counters["x_ref_card"] = seconds * 1000 / Outputs / referenceMs;
        if (workers > 1 && oneWorkerSeconds > 0) state.counters["speedup_vs_1"] = oneWorkerSeconds / seconds;
        state.counters["peak_MB"] = PeakMemoryMB();
        state.counters["pdf_MB"] = pdfBytes / (1024 * 1024);
        state.counters["pdf_vs_jpegs_%"] = 100 * (pdfBytes - jpegBytes) / jpegBytes;
        state.counters["max_gap_ms"] = double(longestGap);
    }
    job.CleanOutputs();
}

} // namespace

BENCHMARK(BM_ExportJob)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
