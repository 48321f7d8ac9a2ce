// The whole report for twelve compared accounts: the account file's bytes read, the options read,
// the choice, the finest grid and the ranking, and the three forms; with the chart for --map too.
// Then the command itself, from its arguments to its output, as the executable runs it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/report/report_command.hpp"
#include "book/account_file.hpp"
#include "hosts/options/report_request.hpp"
#include "report/report.hpp"
#include "twelve_accounts.hpp"

namespace tesorivo {
namespace {

// Everything the report command does between its options and its output, with or without --map.
void runReport(const std::string& bytes, Report& report, ScreenMemory* map) {
  auto book = std::make_unique<AccountBook>();
  readAccountBytes(bytes, *book, "C:\\QUIRVAL\\QUIRVAL.NLS");
  ReportRequest request;
  readReportRequest("120", "8500000", "12", Currency::Lire, request);
  if (computeReport(*book, request, report, map) != 0) std::abort();
  std::string out = reportText(report);
  out += reportCsv(report);
  out += reportJson(report);
  benchmark::DoNotOptimize(out.data());
}

void BM_Report(benchmark::State& state) {
  const std::string bytes = twelveAccountsBytes();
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

// `tesorivo report --operations=120 --balance=8500000 --compare=12 --book=FILE`, in text, with and
// without --map, the report written to /dev/null.
void BM_ReportCommand(benchmark::State& state) {
  const bool withMap = state.range(0) != 0;
  std::vector<std::string> arguments = {"report", "--operations=120", "--balance=8500000", "--compare=12",
                                        std::string("--book=") + TESORIVO_BENCH_BOOK};
  if (withMap) arguments.push_back("--map=/tmp/tesorivo-bench-map.png");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (runReportCommand(static_cast<int>(arguments.size()), argv.data(), out, std::nullopt) !=
        ExitStatus::Done) {
      state.SkipWithError("the report failed");
      break;
    }
  }
  std::fclose(out);
  if (withMap) std::remove("/tmp/tesorivo-bench-map.png");
  state.SetLabel(withMap ? "with the map" : "without the map");
}
BENCHMARK(BM_ReportCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesorivo
