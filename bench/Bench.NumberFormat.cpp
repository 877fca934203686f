// Stored number forms are written for every item of every layout line; keep them cheap.
#include "Sys.NumberFormat.h"

#include <benchmark/benchmark.h>

static void BM_FormatFixed10(benchmark::State& state)
{
    float v = 0.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(v, 10));
        v += 0.37f;
    }
}
BENCHMARK(BM_FormatFixed10);

static void BM_FormatGeneral15(benchmark::State& state)
{
    float v = 0.6f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatGeneral(v, 15));
        v += 1.37f;
    }
}
BENCHMARK(BM_FormatGeneral15);
