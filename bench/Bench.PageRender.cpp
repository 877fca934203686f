// The export renders one card per participant: a reference ID card (ID-1 at 300 DPI, 1011 x 638)
// with a photo under a shadow, four texts with placeholders, a QR code, a Code 128 barcode and a
// rounded frame, rendered and encoded as a JPEG at quality 80, on one thread. Measured with the
// same photo for every card, with a new 6000 x 4000 photo for every card (as in a real job), and
// the decode of such a photo at its drawn size alone.
#include "Bench.ReferenceCard.h"

#include <QImageReader>
#include <benchmark/benchmark.h>

namespace {

void RunCards(benchmark::State& state, bool ANewPhoto)
{
    EnsureSingleThreadedGui();
    const QStringList& photos = Photos().Files;
    TReferenceCardRender card;
    ResetPeakMemory();
    int index = 0;
    for (auto _ : state) {
        const QString photo = ANewPhoto ? photos[index % photos.size()] : photos[0];
        const QByteArray jpeg = card.Render(index++, photo);
        if (jpeg.isEmpty()) {
            state.SkipWithError("the card could not be rendered");
            break;
        }
        benchmark::DoNotOptimize(jpeg.size());
    }
    state.counters["cards/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMemoryMB();
}

} // namespace

static void BM_PageRenderCardSamePhoto(benchmark::State& state)
{
    RunCards(state, false);
}
BENCHMARK(BM_PageRenderCardSamePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_PageRenderCardNewPhoto(benchmark::State& state)
{
    RunCards(state, true);
}
BENCHMARK(BM_PageRenderCardNewPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode alone: a 6000 x 4000 JPEG read at the size the card draws it (300 x 400 covered).
static void BM_PageRenderPhotoDecode(benchmark::State& state)
{
    EnsureSingleThreadedGui();
    const QStringList& photos = Photos().Files;
    ResetPeakMemory();
    int index = 0;
    for (auto _ : state) {
        QImageReader reader(photos[index++ % photos.size()]);
        reader.setAutoTransform(true);
        reader.setScaledSize(QSize(600, 400));
        const QImage photo = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (photo.isNull()) {
            state.SkipWithError("the photo could not be decoded");
            break;
        }
        benchmark::DoNotOptimize(photo.constBits());
    }
    state.counters["decodes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_PageRenderPhotoDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
