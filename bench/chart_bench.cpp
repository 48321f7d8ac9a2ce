// The chart's nine passes for twelve compared accounts, computed and drawn into the screen memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/program.hpp"
#include "charts/chart_passes.hpp"
#include "machine/scripted_device.hpp"

namespace tesorivo {
namespace {

struct Account {
  const char* bank;
  const char* name;
  double credit, debit, fixed, cost, free;
};

// Current accounts of the kind the program compares: lire, yearly rates in percent.
constexpr Account kBook[] = {
    {"Banca Lario", "Conto Base", 0.5, 12.5, 120000, 1500, 20},
    {"Cassa Rurale", "Famiglia", 1.25, 11.75, 60000, 1200, 40},
    {"Banca Nord", "Zero Spese", 0.25, 14, 0, 2000, 0},
    {"Credito Sud", "Giovani", 1, 13.5, 36000, 1000, 60},
    {"Banca Web", "Online", 2.5, 9.5, 24000, 0, 0},
    {"Popolare Est", "Classico", 0.75, 12, 96000, 800, 100},
    {"Banca Lago", "Premium", 1.75, 10.25, 240000, 0, 0},
    {"Cassa Valle", "Risparmio", 2, 15, 48000, 2500, 30},
    {"Banca Monte", "Pensione", 1.5, 11, 30000, 1300, 80},
    {"Credito Mare", "Libero", 0.1, 9, 150000, 500, 150},
    {"Banca Fiume", "Impresa", 3, 16.5, 180000, 1800, 50},
    {"Cassa Borgo", "Semplice", 0.9, 13, 72000, 1100, 25},
};

struct ChartBench {
  ScriptedDevice device;
  Machine machine{device};
  DriveC drive{"/nonexistent-drive"};
  Program program{machine, drive};

  ChartBench() {
    program.console.setScreen(ScreenSetup::Graphics640x480);
    AccountBook& book = program.book;
    book.lastBankNameIndex = -1;
    book.lastAccountNameIndex = -1;
    int i = 0;
    for (const Account& a : kBook) {
      AccountRecord& r = book.records[static_cast<std::size_t>(i)];
      r[bankNameIndex] = *findOrAddName(book.bankNames, book.lastBankNameIndex, a.bank);
      r[accountNameIndex] = *findOrAddName(book.accountNames, book.lastAccountNameIndex, a.name);
      r[creditRate] = a.credit;
      r[debitRate] = a.debit;
      r[fixedCharges] = a.fixed;
      r[costPerOperation] = a.cost;
      r[freeOperations] = a.free;
      ++i;
    }
    book.lastRecordIndex = i - 1;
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
