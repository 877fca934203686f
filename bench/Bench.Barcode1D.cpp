// Code 128 is encoded and painted once per item per page render and per export; a job renders
// thousands of cards, so both must stay cheap.
#include "ToolObj.Barcode1D.h"
#include "ToolObj.Barcode1DSymbols.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

static void BM_Code128Encode(benchmark::State& state)
{
    const QString code = QStringLiteral("Student 2024-00417 Kl7b");
    for (auto _ : state)
        benchmark::DoNotOptimize(TBarcode1DSymbols::EncodeCode128(code, QStringLiteral("B"), true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Code128Encode);

static void BM_Code128EncodeLong(benchmark::State& state)
{
    QString code;
    for (int k = 0; k < 20; ++k)
        code += QStringLiteral("ab\t12345678Xy");
    for (auto _ : state)
        benchmark::DoNotOptimize(TBarcode1DSymbols::EncodeCode128(code, QStringLiteral("B"), true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Code128EncodeLong);

// Encoding plus bars, without the text (fonts need the GUI application).
static void BM_Code128PaintBars(benchmark::State& state)
{
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    TBarcode1D bar;
    bar.setBarType(TSymbology::CODE128);
    bar.setCode(QStringLiteral("Student 2024-00417 Kl7b"));
    bar.setFont(std::nullopt);
    bar.setWidth(400);
    bar.setHeight(120);
    QPainter painter(&image);
    for (auto _ : state) {
        bar.paintBarcode(painter);
        benchmark::DoNotOptimize(bar.CurrentX());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Code128PaintBars);
