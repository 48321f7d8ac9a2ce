// The command lines of both commands over arbitrary arguments: the program's own options and the
// report's. Input: the arguments, each ended by a NUL byte (a last one without it counts too); the
// first byte's low bit picks the command. The parsers say what they refuse on standard error:
// scripts/fuzz runs this target with -close_fd_mask=2, which keeps the fuzzer's own output.
//
// What must hold: parsing never fails but with its usage error; what a parse takes, written back as
// --name=value arguments, parses again to the same options (so no value was taken from the option
// after it, and none was lost); and the report's profile and choice read from its texts either
// refuse them with a message naming the option or give numbers the report can take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/program/program_options.hpp"
#include "apps/report/report_options.hpp"
#include "hosts/options/currency.hpp"
#include "hosts/options/report_request.hpp"

namespace {

using namespace tesorivo;

std::vector<std::string> argumentsOf(const std::uint8_t* data, std::size_t size, const char* command) {
  std::vector<std::string> args = {command};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

template <class Options, class Parse>
bool parse(std::vector<std::string> args, Options& options, Parse parser) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parser(static_cast<int>(args.size()), argv.data(), options);
}

void fail(const char* what) {
  std::fprintf(stdout, "options: %s\n", what);
  std::abort();
}

void optional(std::vector<std::string>& args, const char* name, const auto& value) {
  if (value) args.push_back(std::string(name) + "=" + std::string(*value));
}

void checkHost(const std::vector<std::string>& args) {
  HostOptions options;
  if (!parse(args, options, parseHostOptions)) return;
  std::vector<std::string> again = {"tesorivo"};
  if (options.help) again.push_back("--help");
  if (options.version) again.push_back("--version");
  if (!options.display.empty()) again.push_back("--display=" + options.display);
  if (options.scale != 0) again.push_back("--scale=" + std::to_string(options.scale));
  again.push_back("--terminal-pixels=" + std::string(terminalPixelsName(options.terminalPixels)));
  if (options.currency) again.push_back("--valuta=" + std::string(currencyName(*options.currency)));
  for (const auto& [name, value] :
       {std::pair{"--drive-c", options.driveC}, std::pair{"--keys", options.keys},
        std::pair{"--snapshot-dir", options.snapshotDir}, std::pair{"--screenshot", options.screenshot},
        std::pair{"--screenshot-dir", options.screenshotDir}, std::pair{"--text-dump", options.textDump}}) {
    if (value && value->empty()) fail("an empty path was taken");
    if (value) again.push_back(std::string(name) + "=" + value->string());
  }
  HostOptions second;
  if (!parse(again, second, parseHostOptions)) fail("what the program's options took does not parse again");
  if (second.display != options.display || second.scale != options.scale || second.driveC != options.driveC ||
      second.keys != options.keys || second.snapshotDir != options.snapshotDir ||
      second.screenshot != options.screenshot || second.screenshotDir != options.screenshotDir ||
      second.textDump != options.textDump || second.help != options.help ||
      second.version != options.version || second.terminalPixels != options.terminalPixels ||
      second.currency != options.currency)
    fail("the program's options parse again to others");
}

void checkReport(const std::vector<std::string>& args) {
  ReportOptions options;
  if (!parse(args, options, parseReportOptions)) return;
  if (options.help) return;
  std::vector<std::string> again = {"report"};
  optional(again, "--operations", options.operations);
  optional(again, "--balance", options.balance);
  if (!options.compare.empty()) again.push_back("--compare=" + options.compare);
  const char* formats[] = {"text", "csv", "json", "xlsx"};
  again.push_back(std::string("--format=") + formats[static_cast<int>(options.format)]);
  if (options.currency) again.push_back("--valuta=" + std::string(currencyName(*options.currency)));
  for (const auto& [name, value] :
       {std::pair{"--output", options.output}, std::pair{"--map", options.map},
        std::pair{"--drive-c", options.driveC}, std::pair{"--book", options.book}}) {
    if (value) again.push_back(std::string(name) + "=" + value->string());
  }
  ReportOptions second;
  if (!parse(again, second, parseReportOptions)) fail("what the report's options took does not parse again");
  if (second.operations != options.operations || second.balance != options.balance ||
      second.compare != options.compare || second.format != options.format || second.map != options.map ||
      second.driveC != options.driveC || second.book != options.book || second.output != options.output ||
      second.currency != options.currency)
    fail("the report's options parse again to others");

  ReportRequest request;
  const std::string error = readReportRequest(*options.operations, *options.balance, options.compare,
                                              options.currency.value_or(Currency::Lire), request);
  if (!error.empty()) {
    if (error.rfind("--", 0) != 0) fail("a refused value does not name its option");
    return;
  }
  const UsageProfile& p = request.profile;
  if (!std::isfinite(p.declaredOperations) || !(p.declaredOperations > 0) || !std::isfinite(p.averageBalance))
    fail("the profile took a value the report cannot count with");
  const CompareChoice& c = request.compare;
  if (c.accuracy < 0 || c.accuracy > 9 || c.recordCount < 0 || c.recordCount > 51)
    fail("the choice is out of its ranges");
  for (int i = 0; i < c.recordCount; ++i) {
    if (c.records[static_cast<std::size_t>(i)] < 1 || c.records[static_cast<std::size_t>(i)] > 51)
      fail("a record number out of its range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool report = (data[0] & 1) != 0;
  const std::vector<std::string> args = argumentsOf(data + 1, size - 1, report ? "report" : "tesorivo");
  if (report) {
    checkReport(args);
  } else {
    checkHost(args);
  }
  return 0;
}
