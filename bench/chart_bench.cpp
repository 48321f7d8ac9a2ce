// The chart's nine passes for twelve compared accounts, computed and drawn into the screen memory:
// as the program draws them, and as the straightforward kernel does (every point ranked in full by
// the model, every pixel through the primitives), the reference the program's figure is read against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "book/account_file.hpp"
#include "charts/chart_passes.hpp"
#include "charts/plain_passes.hpp"
#include "twelve_accounts.hpp"

namespace tesorivo {
namespace {

struct ChartBench {
  ScreenMemory screen;
  ChartDrawings drawings;
  AccountBook book;
  UsageProfile profile{120, 8500000, 1, 85000};
  Comparison comparison;
  UnstoppedPasses gate;

  ChartBench() {
    screen.reset(ScreenSetup::Graphics640x480);
    readAccountBytes(twelveAccountsBytes(), book, TESORIVO_BENCH_BOOK);
    comparison.lastComparedIndex = 11;
  }
  bool draw() { return drawChartPasses(screen, drawings, comparison, book, profile, gate); }
};

int totalPoints() {
  int total = 0;
  for (const ChartPass& pass : kChartPasses) total += pass.points();
  return total;
}

void BM_ChartPasses(benchmark::State& state) {
  auto bench = std::make_unique<ChartBench>();
  for (auto _ : state) {
    const bool finished = bench->draw();
    benchmark::DoNotOptimize(finished);
    benchmark::ClobberMemory();
  }
  // Seconds per grid point.
  state.counters["per_point"] = benchmark::Counter(
      totalPoints(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChartPasses)->Unit(benchmark::kMillisecond);

void BM_ChartPassesStraightforward(benchmark::State& state) {
  auto bench = std::make_unique<ChartBench>();
  for (auto _ : state) {
    chart_test::plainPasses(bench->screen, bench->comparison, bench->book, bench->profile, 3,
                            [] { return true; });
    benchmark::ClobberMemory();
  }
  state.counters["per_point"] = benchmark::Counter(
      totalPoints(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChartPassesStraightforward)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesorivo
