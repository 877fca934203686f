// The main window writes the job's text on every screen change and takes it as a snapshot on
// every entry, so a job with tens of thousands of stored corrections must still be saved in
// moments.
#include "Obj.MatJob.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A job of a large school: job data, three templates and ACorrections corrections of a name
// text and a moved photo each, as the preview stores them.
void fillJob(TMatJob& AJob, int ACorrections)
{
    AJob.JobData().SetValue(QStringLiteral("GpJobID"), QStringLiteral("4711"));
    AJob.JobData().SetValue(QStringLiteral("GpJobName"), QStringLiteral("Springfield Primary School 2024"));
    AJob.JobData().SetValue(QStringLiteral("OverwriteExisting"), QStringLiteral("True"));
    for (int i = 0; i < 3; ++i)
        AJob.TmpList().AddTemplate(QStringLiteral("Card%1.Tessora").arg(i), true);
    for (int i = 0; i < ACorrections; ++i)
        AJob.Edits().Add(QStringLiteral("IMG_%1_3KD81Q_CODE%1_ZIK0ZK_MISC=\"ID=A1B2C3,Kind=Text,Caption=Name,"
                                        "Text=First%1 Last%1\",\"ID=D4E5F6,Kind=Image,Caption=Photo,"
                                        "Position=20.0000000000,31.5000000000\"")
                             .arg(i));
}

} // namespace

static void BM_JobTextOfManyCorrections(benchmark::State& state)
{
    TMatJob job;
    fillJob(job, int(state.range(0)));
    for (auto _ : state) {
        const QString text = job.SaveToString();
        benchmark::DoNotOptimize(text.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JobTextOfManyCorrections)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_JobFileOfManyCorrections(benchmark::State& state)
{
    QTemporaryDir dir;
    TMatJob job;
    fillJob(job, int(state.range(0)));
    const QString file = dir.filePath(QStringLiteral("Job.VemitraJob"));
    for (auto _ : state)
        if (!job.SaveToFile(file)) state.SkipWithError("the job file was not written");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JobFileOfManyCorrections)->Arg(50000)->Unit(benchmark::kMillisecond);
