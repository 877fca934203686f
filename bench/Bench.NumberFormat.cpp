// Stored number forms are written for every item of every layout line; keep them cheap.
#include "Sys.NumberFormat.h"

#include <array>
#include <benchmark/benchmark.h>

namespace {

// Layout coordinates and sizes: page pixels up to a few thousand, with a fraction. A fixed set,
// so that the figure does not depend on how many iterations the run takes.
template <typename TFormat> void FormatLayoutNumbers(benchmark::State& state, TFormat AFormat)
{
    std::array<float, 64> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.1f + 37.37f * float(i);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(AFormat(values[i++ % values.size()]));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

static void BM_FormatFixed10(benchmark::State& state)
{
    FormatLayoutNumbers(state, [](float AValue) { return FormatFixed(AValue, 10); });
}
BENCHMARK(BM_FormatFixed10);

static void BM_FormatGeneral15(benchmark::State& state)
{
    FormatLayoutNumbers(state, [](float AValue) { return FormatGeneral(AValue, 15); });
}
BENCHMARK(BM_FormatGeneral15);
