// The whole report for twelve compared accounts: the account file's bytes read, the options read,
// the choice, the finest grid and the ranking, and the three forms; with the chart for --map too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/report.hpp"
#include "book/account_file.hpp"

namespace tesorivo {
namespace {

struct Account {
  const char* bank;
  const char* name;
  double credit, debit, fixed, cost, free;
};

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

std::string bookBytes() {
  AccountBook book;
  book.lastBankNameIndex = -1;
  book.lastAccountNameIndex = -1;
  int i = 0;
  for (const Account& a : kBook) {
    AccountRecord& r = book.records[static_cast<std::size_t>(i++)];
    r[bankNameIndex] = *findOrAddName(book.bankNames, book.lastBankNameIndex, a.bank);
    r[accountNameIndex] = *findOrAddName(book.accountNames, book.lastAccountNameIndex, a.name);
    r[creditRate] = a.credit;
    r[debitRate] = a.debit;
    r[fixedCharges] = a.fixed;
    r[costPerOperation] = a.cost;
    r[freeOperations] = a.free;
  }
  book.lastRecordIndex = i - 1;
  return accountFileBytes(book);
}

// Everything the report command does between its options and its output, with or without --map.
void runReport(const std::string& bytes, Report& report, ScreenMemory* map) {
  auto book = std::make_unique<AccountBook>();
  readAccountBytes(bytes, *book, "C:\\QUIRVAL\\QUIRVAL.NLS");
  ReportRequest request;
  readReportRequest("120", "8500000", "12", request);
  computeReport(*book, request, report);
  std::string out = reportText(report);
  out += reportCsv(report);
  out += reportJson(report);
  benchmark::DoNotOptimize(out.data());
  if (map) drawReportChart(*book, request, *map);
}

void BM_Report(benchmark::State& state) {
  const std::string bytes = bookBytes();
  auto report = std::make_unique<Report>();
  auto map = std::make_unique<ScreenMemory>();
  const bool withMap = state.range(0) != 0;
  for (auto _ : state) {
    runReport(bytes, *report, withMap ? map.get() : nullptr);
    benchmark::ClobberMemory();
  }
  state.SetLabel(withMap ? "with the map" : "without the map");
}
BENCHMARK(BM_Report)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesorivo
