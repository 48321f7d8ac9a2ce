// The yield model for one scenario, and the automatic selection's whole run at the finest grid.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "analysis/automatic_selection.hpp"
#include "analysis/column_judgement.hpp"
#include "analysis/yield_model.hpp"
#include "machine/scripted_device.hpp"
#include "screens/program.hpp"
#include "screens/screens.hpp"

namespace tesorivo {
namespace {

// A full book of varied current accounts: lire, yearly rates in percent.
AccountBook benchBook(int records) {
  AccountBook book;
  for (int i = 0; i < records; ++i) {
    AccountRecord& r = book.records[static_cast<std::size_t>(i)];
    r[creditRate] = 0.25 * (i % 13);
    r[debitRate] = 9 + 0.5 * (i % 15);
    r[fixedCharges] = 12000.0 * ((i * 7) % 23);
    r[costPerOperation] = 100.0 * ((i * 11) % 29);
    r[freeOperations] = 10.0 * ((i * 3) % 17);
  }
  book.lastRecordIndex = records - 1;
  return book;
}

const UsageProfile kProfile{120, 8500000, 1, 85000};

// The points of the finest automatic selection, visited in turn so the ranking sees real variety.
std::vector<std::pair<double, double>> finestGrid() {
  std::vector<std::pair<double, double>> points;
  forEachGridPoint(gridStepOf(9), [&](double bf, double of) { points.emplace_back(bf, of); });
  return points;
}

template <class Evaluate>
void scenarioBench(benchmark::State& state, Evaluate evaluate) {
  const int records = static_cast<int>(state.range(0));
  const AccountBook book = benchBook(records);
  Comparison comparison;
  comparison.lastComparedIndex = records - 1;
  comparison.parameters = YieldParameters::forSweep();
  const std::vector<std::pair<double, double>> points = finestGrid();
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& [bf, of] = points[next];
    next = next + 1 == points.size() ? 0 : next + 1;
    evaluate(comparison, book, bf, of);
    benchmark::DoNotOptimize(comparison.bestIndex);
    benchmark::DoNotOptimize(comparison.ranking[0].relativeYield);
  }
}

void BM_RankScenario(benchmark::State& state) {
  scenarioBench(state, [](Comparison& c, const AccountBook& book, double bf, double of) {
    rankScenario(c, book, kProfile, bf, of);
  });
}
BENCHMARK(BM_RankScenario)->Arg(12)->Arg(51);

void BM_BestOfScenario(benchmark::State& state) {
  scenarioBench(state, [](Comparison& c, const AccountBook& book, double bf, double of) {
    benchmark::DoNotOptimize(bestOfScenario(c, book, kProfile, bf, of));
  });
}
BENCHMARK(BM_BestOfScenario)->Arg(12)->Arg(51);

// Every point of the chart's finest grid, a column at a time, on each path of the judgement.
void BM_JudgeFinestGrid(benchmark::State& state) {
  const auto path = static_cast<JudgementPath>(state.range(0));
  if (!judgementPathAvailable(path)) {
    state.SkipWithError("not on this processor");
    return;
  }
  const int records = static_cast<int>(state.range(1));
  const AccountBook book = benchBook(records);
  Comparison comparison;
  comparison.lastComparedIndex = records - 1;
  comparison.parameters = YieldParameters::forSweep();
  std::array<double, kGridOperationsPoints> operations{};
  for (int of = 0; of <= 250; ++of) operations[static_cast<std::size_t>(of)] = of;
  std::array<BestOfScenario, kGridOperationsPoints> best{};
  for (auto _ : state) {
    for (int bf = -200; bf <= 200; ++bf) {
      judgeColumnOn(path, comparison, book, kProfile, bf, operations, best);
      benchmark::DoNotOptimize(best.data());
    }
  }
  state.SetLabel(nameOf(path));
  state.counters["per_point"] =
      benchmark::Counter(kGridBalancePoints * kGridOperationsPoints,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JudgeFinestGrid)->ArgsProduct({{0, 1, 2, 3}, {12, 51}})->Unit(benchmark::kMillisecond);

// From the accuracy question to the chart screen's hand-over: screens, sweep with its progress
// figure, and the reordering. The book is restored before each run so that every run is the same.
void BM_AutomaticSelectionAccuracy9(benchmark::State& state) {
  ScriptedDevice device;
  Machine machine(device);
  NoHostFiles files;  // nothing here reads or writes the book
  DriveC drive("/nonexistent-drive", files);
  auto program = std::make_unique<Program>(machine, drive);
  program->profile = kProfile;
  program->console.setScreen(ScreenSetup::Graphics640x480);
  const AccountBook book = benchBook(kBookCapacity);
  int points = 0;
  forEachGridPoint(gridStepOf(9), [&](double, double) { ++points; });
  for (auto _ : state) {
    device.typeAtWaits({"9"});
    program->book.records = book.records;
    program->book.selectionFlags = book.selectionFlags;
    program->book.lastRecordIndex = book.lastRecordIndex;
    benchmark::DoNotOptimize(runAutomaticSelection(*program));
  }
  state.counters["gridPoints"] = points;
  // Seconds per grid point, shown in the time unit's scale by the reporter.
  state.counters["perGridPoint"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutomaticSelectionAccuracy9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesorivo
