#include "app/report.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "analysis/automatic_selection.hpp"
#include "analysis/comparison_menu.hpp"
#include "app/program.hpp"
#include "app/screens.hpp"
#include "book/account_table.hpp"
#include "book/selection.hpp"
#include "charts/chart_geometry.hpp"
#include "charts/chart_screen.hpp"
#include "console/number_text.hpp"
#include "machine/scripted_device.hpp"

namespace tesorivo {

namespace {

// ---------------------------------------------------------------------------------------------
// The options

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Built up in place: GCC 12 misreads a literal plus a temporary string as overlapping (-Wrestrict).
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// Empty when the text is one number the reading rule takes whole, else why not.
std::string wholeNumberProblem(std::string_view text) {
  const NumberReading reading = readNumberChecked(text);
  std::size_t rest = reading.end;
  while (rest < text.size() && isSpaceOrTab(text[rest])) ++rest;
  if (!reading.hasDigits || rest != text.size()) return "cannot read " + quoted(text) + " as a number";
  if (reading.status == NumberStatus::Overflow) return quoted(text) + " lies beyond the range of a number";
  if (reading.status == NumberStatus::TypeMismatch) {
    return quoted(text) + " has a type mark that does not fit the number";
  }
  return {};
}

std::string readProfile(std::string_view operations, std::string_view balance, UsageProfile& profile) {
  if (operations.empty()) return "--operations needs a value";
  if (std::string problem = wholeNumberProblem(operations); !problem.empty())
    return "--operations: " + problem;
  if (!takeOperationsAnswer(operations, profile)) {
    return "--operations: the usage profile takes no zero operations";
  }
  if (balance.empty()) return "--balance needs a value";
  if (std::string problem = wholeNumberProblem(balance); !problem.empty()) return "--balance: " + problem;
  if (!takeBalanceAnswer(balance, profile))
    return "--balance: the usage profile does not take " + quoted(balance);
  setWholeHundreds(profile);
  return {};
}

constexpr std::string_view kCompareForms =
    "--compare takes a count, record numbers such as 1,4,6 (one record: 4,), or auto[:D] with D from 0 to 9";

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string readRecordList(std::string_view given, CompareChoice& choice) {
  choice.kind = CompareChoice::Kind::Records;
  // One record is written with a closing comma, so that it is not read as a count.
  std::string_view text = given;
  if (text.back() == ',') text.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!allDigits(item)) return std::string(kCompareForms) + ", not " + quoted(given);
    int number = 0;
    for (char c : item) number = std::min(number * 10 + (c - '0'), kBookCapacity + 1);
    if (number < 1 || number > kBookCapacity) {
      return "--compare: record number " + std::string(item) + " is out of range (1 to " +
             std::to_string(kBookCapacity) + ")";
    }
    for (int i = 0; i < choice.recordCount; ++i) {
      if (choice.records[static_cast<std::size_t>(i)] == number) {
        return "--compare: record " + std::to_string(number) + " is listed twice";
      }
    }
    choice.records[static_cast<std::size_t>(choice.recordCount++)] = number;
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

std::string readCompare(std::string_view text, CompareChoice& choice) {
  choice = CompareChoice{};
  if (text.empty() || text == "auto") return {};
  if (text.substr(0, 5) == "auto:") {
    const std::string_view digit = text.substr(5);
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') {
      return "--compare: the accuracy of auto is a digit from 0 to 9, not " + quoted(digit);
    }
    choice.accuracy = digit[0] - '0';
    return {};
  }
  if (text.find(',') != std::string_view::npos) return readRecordList(text, choice);
  if (!wholeNumberProblem(text).empty()) return std::string(kCompareForms) + ", not " + quoted(text);
  choice.kind = CompareChoice::Kind::Count;
  choice.count = std::string(text);
  return {};
}

// ---------------------------------------------------------------------------------------------
// The PC the report runs on

// No one watches this PC and no key ever comes: polls find none, and a wait for a key, which
// nothing in a report makes, ends the run.
struct ReportPc {
  ScriptedDevice device;
  Machine machine{device};
  DriveC drive{std::filesystem::path()};  // nothing here reads or writes a file
  Program program{machine, drive};

  ReportPc(const AccountBook& book, const UsageProfile& profile) {
    program.console.setScreen(ScreenSetup::Graphics640x480);
    program.book = book;
    program.book.selectionFlags.fill(0);  // the account file holds no marks
    program.profile = profile;
  }
};

// ---------------------------------------------------------------------------------------------
// The choice

// The usage error of a listed record the book does not hold; empty when it holds them all.
std::string recordsMissing(const AccountBook& book, const CompareChoice& choice) {
  const int last = book.lastRecord();
  for (int i = 0; i < choice.recordCount; ++i) {
    const int number = choice.records[static_cast<std::size_t>(i)];
    if (number > last + 1) {
      return "--compare: record number " + std::to_string(number) + " is not in the book, which holds " +
             std::to_string(last + 1) + (last == 0 ? " record" : " records");
    }
  }
  return {};
}

// Selects the listed records in turn as the main screen's command S does, each followed by its
// reordering. A number names a record as the book listed it before the first selection; the
// reorderings move records, so each is found where it stands (field 0 holds its first place).
void selectRecords(Program& program, const CompareChoice& choice) {
  const AccountBook& book = program.book;
  const int last = book.lastRecord();
  for (int i = 0; i < choice.recordCount; ++i) {
    const int wanted = choice.records[static_cast<std::size_t>(i)] - 1;
    for (int at = 0; at <= last; ++at) {
      if (roundedIndex(book.records[static_cast<std::size_t>(at)][bankNameIndex]) == wanted) {
        toggleSelection(program, at + 1);
        break;
      }
    }
  }
  countLeadingSelected(program);
}

// The smallest box around the points a record wins, in grid factors.
struct WonBox {
  int points = 0;
  int balanceMin = 0;
  int balanceMax = 0;
  int operationsMin = 0;
  int operationsMax = 0;
};

// No negative zero in a report.
double plain(double value) { return value + 0.0; }

}  // namespace

std::string readReportRequest(std::string_view operations, std::string_view balance, std::string_view compare,
                              ReportRequest& request) {
  request = ReportRequest{};
  if (std::string error = readProfile(operations, balance, request.profile); !error.empty()) return error;
  return readCompare(compare, request.compare);
}

std::string chooseComparedAccounts(Program& program, const CompareChoice& choice,
                                   std::array<int, kBookCapacity>* placeInBook) {
  AccountBook& book = program.book;
  if (choice.kind == CompareChoice::Kind::Records) {
    if (std::string error = recordsMissing(book, choice); !error.empty()) return error;
  }
  // Field 0 of each record holds its first place while the choice moves records (nothing the choice
  // does reads it), so that where each went can be read afterwards.
  const std::array<AccountRecord, kBookCapacity> original = book.records;
  const int last = book.lastRecord();
  for (int r = 0; r <= last; ++r) book.records[static_cast<std::size_t>(r)][bankNameIndex] = r;
  switch (choice.kind) {
    case CompareChoice::Kind::Count:
      program.comparison.lastComparedIndex = comparedIndexOfCount(choice.count);
      break;
    case CompareChoice::Kind::Records:
      selectRecords(program, choice);
      break;
    case CompareChoice::Kind::Automatic:
      sweepForWinners(program, choice.accuracy);
      sortBySelection(book);
      countLeadingSelected(program);
      break;
  }
  for (int at = 0; at <= last; ++at) {
    AccountRecord& record = book.records[static_cast<std::size_t>(at)];
    const int place = roundedIndex(record[bankNameIndex]);
    if (placeInBook != nullptr) (*placeInBook)[static_cast<std::size_t>(at)] = place;
    record = original[static_cast<std::size_t>(place)];
  }
  return {};
}

std::string computeReport(const AccountBook& book, const ReportRequest& request, Report& report,
                          ScreenMemory* map) {
  auto pc = std::make_unique<ReportPc>(book, request.profile);
  Program& program = pc->program;
  // Each row is numbered as the book lists it.
  std::array<int, kBookCapacity> placeInBook{};
  if (std::string error = chooseComparedAccounts(program, request.compare, &placeInBook); !error.empty()) {
    return error;
  }
  const AccountBook& compared = program.book;
  const UsageProfile& profile = program.profile;
  Comparison& comparison = program.comparison;
  // The chart judges every point of the finest grid as it draws it, so the grid below reads its
  // judgement instead of making it again.
  const bool drawn = map != nullptr && drawChartScreen(program);
  if (map != nullptr) *map = pc->machine.screen();
  comparison.lastComparedIndex = cappedComparedIndex(comparison.lastComparedIndex);
  comparison.parameters = YieldParameters::forSweep();

  report.request = request;
  // Every point of the chart's finest grid, judged as the chart passes judge it.
  std::array<WonBox, kMaxComparedRows> boxes{};
  for (int bf = -kMaxBalanceFactor; bf <= kMaxBalanceFactor; ++bf) {
    for (int of = 0; of <= kMaxOperationsFactor; ++of) {
      const PointDrawing& point = program.chartDrawings->at(bf, of);
      const int best = drawn && point.plotY != PointDrawing::kUnknown
                           ? point.colour - kColourBase - 1
                           : roundedIndex(bestOfScenario(comparison, compared, profile, bf, of).bestIndex);
      const int winner = std::clamp(best, 0, kMaxComparedRows - 1);
      report.winners[static_cast<std::size_t>(gridPointOf(bf, of))] = static_cast<std::uint8_t>(winner);
      WonBox& box = boxes[static_cast<std::size_t>(winner)];
      if (box.points++ == 0) {
        box = {1, bf, bf, of, of};
      } else {
        box.balanceMin = std::min(box.balanceMin, bf);
        box.balanceMax = std::max(box.balanceMax, bf);
        box.operationsMin = std::min(box.operationsMin, of);
        box.operationsMax = std::max(box.operationsMax, of);
      }
    }
  }

  // The declared profile: the net yields before the ranking, then the model's own ranking.
  const int last = writeNetYields(comparison, compared, profile, 100, 100);
  std::array<double, kMaxComparedRows> netYields{};
  for (int r = 0; r <= last; ++r) {
    netYields[static_cast<std::size_t>(r)] = comparison.ranking[static_cast<std::size_t>(r)].relativeYield;
  }
  rankScenario(comparison, compared, profile, 100, 100);
  const YieldParameters& p = comparison.parameters;
  report.scenarioBalance = plain(100 * profile.balanceHundreds);
  report.scenarioOperations = plain((p.scaleFactor * 100) * profile.operationsHundreds);

  report.rowCount = last + 1;
  const double bestYield = netYields[static_cast<std::size_t>(roundedIndex(comparison.bestIndex))];
  for (int rank = 0; rank <= last; ++rank) {
    ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    const int record = roundedIndex(comparison.ranking[static_cast<std::size_t>(rank)].recordIndex);
    row.record = record;
    row.inBook = record <= compared.lastRecord();
    row.bookRecord = row.inBook ? placeInBook[static_cast<std::size_t>(record)] : -1;
    row.bank = row.inBook ? compared.bankNameOf(record) : std::string();
    row.account = row.inBook ? compared.accountNameOf(record) : std::string();
    row.netYield = plain(netYields[static_cast<std::size_t>(record)]);
    row.differenceFromBest = plain(row.netYield - bestYield);
    const WonBox& box = boxes[static_cast<std::size_t>(record)];
    row.pointsWon = box.points;
    row.shareWonPercent = static_cast<double>(box.points) / kGridPoints * 100;
    if (box.points > 0) {
      // The scenario values as the model forms them; a negative balance turns the box over.
      const double b1 = box.balanceMin * profile.balanceHundreds;
      const double b2 = box.balanceMax * profile.balanceHundreds;
      row.balanceMin = plain(std::min(b1, b2));
      row.balanceMax = plain(std::max(b1, b2));
      row.operationsMin = plain((p.scaleFactor * box.operationsMin) * profile.operationsHundreds);
      row.operationsMax = plain((p.scaleFactor * box.operationsMax) * profile.operationsHundreds);
    }
  }
  return {};
}

std::string drawReportChart(const AccountBook& book, const ReportRequest& request, ScreenMemory& screen) {
  auto report = std::make_unique<Report>();
  return computeReport(book, request, *report, &screen);
}

}  // namespace tesorivo
