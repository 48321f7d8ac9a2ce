// The chart's nine passes for twelve compared accounts, computed and drawn into the screen memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/program.hpp"
#include "book/account_file.hpp"
#include "charts/chart_passes.hpp"
#include "machine/scripted_device.hpp"
#include "twelve_accounts.hpp"

namespace tesorivo {
namespace {

struct ChartBench {
  ScriptedDevice device;
  Machine machine{device};
  DriveC drive{"/nonexistent-drive"};
  Program program{machine, drive};

  ChartBench() {
    program.console.setScreen(ScreenSetup::Graphics640x480);
    readAccountBytes(twelveAccountsBytes(), program.book, TESORIVO_BENCH_BOOK);
    program.profile = {120, 8500000, 1, 85000};
    program.comparison.lastComparedIndex = 11;
  }
};

int totalPoints() {
  int total = 0;
  for (const ChartPass& pass : kChartPasses) total += pass.points();
  return total;
}

void BM_ChartPasses(benchmark::State& state) {
  auto bench = std::make_unique<ChartBench>();
  for (auto _ : state) {
    const bool finished = renderChartPasses(bench->program);
    benchmark::DoNotOptimize(finished);
    benchmark::ClobberMemory();
  }
  // Seconds per grid point.
  state.counters["per_point"] = benchmark::Counter(
      totalPoints(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChartPasses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesorivo
