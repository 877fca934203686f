// "Preview next" on the preview screen, shown in a window, as the operator steps through a job of
// the reference card (Bench.ReferenceCard.h): each step moves the merge cursor, the lists follow,
// the card is refreshed with the next participant's values and the window repaints.
//
// Goals: with one photo for every participant at least 30 steps per second; with a new
// 6000 x 4000 photo for every participant at most the photo's decode at the size the card shows
// it plus 30 ms per step. Reported: steps/s, ms/step, and for new photos the decode alone
// (decode_ms, as Bench.PageRender's BM_PageRenderPhotoDecode reads it) and the rest of a step
// (beyond_decode_ms).
#include "App.Globals.h"
#include "Bench.ReferenceCard.h"
#include "Form.Main.h"
#include "Form.Preview.h"
#include "Obj.FilteredLists.h"
#include "Obj.MatJob.h"
#include "ToolClass.nFMXTools.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Participants = 60;

// The main screen object (with the program's singletons in a documents folder of its own) and
// the preview screen in a window of desktop size.
struct TPreviewWindow
{
    QTemporaryDir Documents;
    QByteArray OldDocuments = qgetenv("VEMITRA_DOCUMENTS");
    std::unique_ptr<TFormMain> Main;
    std::unique_ptr<TFormPreview> Screen;
    QWidget Window;

    TPreviewWindow()
    {
        qputenv("VEMITRA_DOCUMENTS", Documents.path().toUtf8());
        Main = std::make_unique<TFormMain>();
        Screen = std::make_unique<TFormPreview>(*Main);
        Window.resize(1600, 900);
        Window.setStyleSheet(TFormMain::StyleBookDark());
        nFMXTools::ChangeParent(Screen->LayoutForm(), &Window, TAlignLayout::Client);
        Window.show();
        QCoreApplication::processEvents();
    }
    ~TPreviewWindow()
    {
        Screen.reset();
        Main.reset();
        TAppGlobals::DestroyGlobals();
        qputenv("VEMITRA_DOCUMENTS", OldDocuments);
    }

    // Starts the walk again at the first participant.
    void Restart(TMatJob& AJob)
    {
        Screen->Prepare(AJob);
        QCoreApplication::processEvents();
    }
};

// A reference photo decoded as the card shows it (300 x 400 covered), in milliseconds.
double DecodeMs()
{
    static const double ms = [] {
        const QStringList& photos = Photos().Files;
        constexpr int Decodes = 12;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Decodes; ++i) {
            QImageReader reader(photos[i % photos.size()]);
            reader.setAutoTransform(true);
            reader.setScaledSize(QSize(600, 400));
            benchmark::DoNotOptimize(
                reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied).constBits());
        }
        return double(clock.nsecsElapsed()) / 1e6 / Decodes;
    }();
    return ms;
}

void RunPreviewNext(benchmark::State& state, bool ANewPhotos)
{
    EnsureSingleThreadedGui();
    TReferenceCardJob job(Participants, Participants, [ANewPhotos](int I) {
        return ANewPhotos ? QStringLiteral("IMG_%1.jpg").arg(I) : QStringLiteral("IMG.jpg");
    });
    if (!job.Ready) {
        state.SkipWithError("the job could not be made (hard links need one file system)");
        return;
    }
    TPreviewWindow window;
    window.Restart(job.Job);
    TFilteredLists& lists = job.Job.Lists();
    const int start = window.Screen->PreviewUpdateCount();
    qint64 stepsNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        if (lists.IndivList().Eof()) {
            state.PauseTiming();
            window.Restart(job.Job);
            state.ResumeTiming();
        }
        clock.start();
        window.Screen->ButtonNextClick();
        // The window repaints the lists and the card.
        QCoreApplication::processEvents();
        stepsNs += clock.nsecsElapsed();
    }
    if (window.Screen->PreviewUpdateCount() - start < int(state.iterations())) {
        state.SkipWithError("a step did not refresh the preview");
        return;
    }
    const double msPerStep = double(stepsNs) / 1e6 / double(state.iterations());
    state.counters["ms/step"] = msPerStep;
    state.counters["steps/s"] = 1000 / msPerStep;
    if (ANewPhotos) {
        state.counters["decode_ms"] = DecodeMs();
        state.counters["beyond_decode_ms"] = msPerStep - DecodeMs();
    }
}

void BM_PreviewNextSamePhoto(benchmark::State& state)
{
    RunPreviewNext(state, false);
}

void BM_PreviewNextNewPhoto(benchmark::State& state)
{
    RunPreviewNext(state, true);
}

} // namespace

BENCHMARK(BM_PreviewNextSamePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewNextNewPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
