// Every paint of a QR code item rebuilds its symbol, so one build has to stay far below a frame.
#include "ToolObj.QRCode.h"

#include <benchmark/benchmark.h>

static void encodeText(benchmark::State& state, const QString& text)
{
    TQRCode qr;
    qr.Fcode = text;
    for (auto _ : state)
        benchmark::DoNotOptimize(qr.buildSymbol());
    state.SetItemsProcessed(state.iterations());
}

static void BM_QREncode40(benchmark::State& state)
{
    // A typical participant code: 40 characters of mixed modes.
    encodeText(state, QStringLiteral("https://id.example.org/p?n=Anna-M%C3%BC1"));
}
BENCHMARK(BM_QREncode40);

static void BM_QREncode300(benchmark::State& state)
{
    QString text;
    while (text.size() < 300)
        text += QStringLiteral("Anna Müller, Klasse 7b, Schule am Park 2024; ID 0815-4711; ");
    text.truncate(300);
    encodeText(state, text);
}
BENCHMARK(BM_QREncode300);
