#include "report/report.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "analysis/automatic_selection.hpp"
#include "analysis/comparison.hpp"
#include "book/selection.hpp"
#include "charts/chart.hpp"

namespace tesorivo {

namespace {

// Selects the listed records in turn as the main screen's command S does, each followed by its
// reordering. A number names a record as the book listed it before the first selection; the
// reorderings move records, so each is found where it stands (field 0 holds its first place).
void selectRecords(AccountBook& book, const CompareChoice& choice) {
  const int last = book.lastRecord();
  for (int i = 0; i < choice.recordCount; ++i) {
    const int wanted = choice.records[static_cast<std::size_t>(i)] - 1;
    for (int at = 0; at <= last; ++at) {
      if (roundedIndex(book.records[static_cast<std::size_t>(at)][bankNameIndex]) == wanted) {
        toggleMark(book, at);
        break;
      }
    }
  }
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

int recordNotInBook(const AccountBook& book, const CompareChoice& choice) {
  if (choice.kind != CompareChoice::Kind::Records) return 0;
  for (int i = 0; i < choice.recordCount; ++i) {
    const int number = choice.records[static_cast<std::size_t>(i)];
    if (number > book.lastRecord() + 1) return number;
  }
  return 0;
}

int chooseComparedAccounts(AccountBook& book, Comparison& comparison, const UsageProfile& profile,
                           const CompareChoice& choice, std::array<int, kBookCapacity>* placeInBook) {
  if (const int missing = recordNotInBook(book, choice); missing != 0) return missing;
  // Field 0 of each record holds its first place while the choice moves records (nothing the choice
  // does reads it), so that where each went can be read afterwards.
  const std::array<AccountRecord, kBookCapacity> original = book.records;
  const int last = book.lastRecord();
  for (int r = 0; r <= last; ++r) book.records[static_cast<std::size_t>(r)][bankNameIndex] = r;
  switch (choice.kind) {
    case CompareChoice::Kind::Count:
      comparison.lastComparedIndex = comparedIndexOfCount(choice.count);
      break;
    case CompareChoice::Kind::Records:
      selectRecords(book, choice);
      comparison.lastComparedIndex = lastLeadingSelected(book);
      break;
    case CompareChoice::Kind::Automatic:
      sweepForWinners(comparison, book, profile, choice.accuracy);
      sortBySelection(book);
      comparison.lastComparedIndex = lastLeadingSelected(book);
      break;
    case CompareChoice::Kind::Leading:
      comparison.lastComparedIndex = choice.lastComparedIndex;
      break;
  }
  for (int at = 0; at <= last; ++at) {
    AccountRecord& record = book.records[static_cast<std::size_t>(at)];
    const int place = roundedIndex(record[bankNameIndex]);
    if (placeInBook != nullptr) (*placeInBook)[static_cast<std::size_t>(at)] = place;
    record = original[static_cast<std::size_t>(place)];
  }
  return 0;
}

int computeReport(const AccountBook& book, const ReportRequest& request, Report& report, ScreenMemory* map) {
  // The book as the program holds it after loading: the account file holds no marks.
  auto compared = std::make_unique<AccountBook>(book);
  compared->selectionFlags.fill(0);
  const UsageProfile& profile = request.profile;
  Comparison comparison;
  // Each row is numbered as the book lists it.
  std::array<int, kBookCapacity> placeInBook{};
  if (const int missing =
          chooseComparedAccounts(*compared, comparison, profile, request.compare, &placeInBook);
      missing != 0) {
    return missing;
  }
  if (map != nullptr) {
    auto drawings = std::make_unique<ChartDrawings>();
    TextWriter text(*map);
    text.setScreen(ScreenSetup::Graphics640x480);
    UnstoppedPasses gate;
    map->setCodePage(codePageOf(request.currency));
    drawChart(text, *drawings, comparison, *compared, profile, request.currency, gate);
  }
  comparison.lastComparedIndex = cappedComparedIndex(comparison.lastComparedIndex);
  comparison.parameters = YieldParameters::forSweep();

  report.request = request;
  // Every point of the chart's finest grid, judged as the chart passes judge it.
  std::array<WonBox, kMaxComparedRows> boxes{};
  std::array<double, kGridOperationsPoints> operations{};
  for (int of = 0; of <= kMaxOperationsFactor; ++of) operations[static_cast<std::size_t>(of)] = of;
  std::array<BestOfScenario, kGridOperationsPoints> column{};
  double advantageMin = std::numeric_limits<double>::infinity();
  double advantageMax = -std::numeric_limits<double>::infinity();
  for (int bf = -kMaxBalanceFactor; bf <= kMaxBalanceFactor; ++bf) {
    judgeColumn(comparison, *compared, profile, bf, operations, column);
    for (int of = 0; of <= kMaxOperationsFactor; ++of) {
      const BestOfScenario& point = column[static_cast<std::size_t>(of)];
      if (std::isfinite(point.relativeYield)) {
        advantageMin = std::min(advantageMin, point.relativeYield);
        advantageMax = std::max(advantageMax, point.relativeYield);
      }
      const int winner = std::clamp(roundedIndex(point.bestIndex), 0, kMaxComparedRows - 1);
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

  const bool anyAdvantage = advantageMin <= advantageMax;
  report.advantageMin = anyAdvantage ? plain(advantageMin) : std::nan("");
  report.advantageMax = anyAdvantage ? plain(advantageMax) : std::nan("");

  // The declared profile: the net yields before the ranking, then the model's own ranking.
  const int last = writeNetYields(comparison, *compared, profile, 100, 100);
  std::array<double, kMaxComparedRows> netYields{};
  for (int r = 0; r <= last; ++r) {
    netYields[static_cast<std::size_t>(r)] = comparison.ranking[static_cast<std::size_t>(r)].relativeYield;
  }
  rankScenario(comparison, *compared, profile, 100, 100);
  const YieldParameters& p = comparison.parameters;
  const Scenario declared = scenarioOf(p, profile, 100, 100);
  report.scenarioBalance = plain(declared.balance);
  report.scenarioOperations = plain(declared.operations);

  report.rowCount = last + 1;
  const double bestYield = netYields[static_cast<std::size_t>(roundedIndex(comparison.bestIndex))];
  for (int rank = 0; rank <= last; ++rank) {
    ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    const int record = roundedIndex(comparison.ranking[static_cast<std::size_t>(rank)].recordIndex);
    row.record = record;
    row.inBook = record <= compared->lastRecord();
    row.bookRecord = row.inBook ? placeInBook[static_cast<std::size_t>(record)] : -1;
    row.bank = row.inBook ? compared->bankNameOf(record) : std::string();
    row.account = row.inBook ? compared->accountNameOf(record) : std::string();
    row.netYield = plain(netYields[static_cast<std::size_t>(record)]);
    row.differenceFromBest = plain(row.netYield - bestYield);
    const WonBox& box = boxes[static_cast<std::size_t>(record)];
    row.pointsWon = box.points;
    row.shareWonPercent = static_cast<double>(box.points) / kGridPoints * 100;
    if (box.points > 0) {
      // The scenario values as the model forms them; a negative balance turns the box over.
      const Scenario low = scenarioOf(p, profile, box.balanceMin, box.operationsMin);
      const Scenario high = scenarioOf(p, profile, box.balanceMax, box.operationsMax);
      row.balanceMin = plain(std::min(low.balance, high.balance));
      row.balanceMax = plain(std::max(low.balance, high.balance));
      row.operationsMin = plain(low.operations);
      row.operationsMax = plain(high.operations);
    }
  }
  return {};
}

}  // namespace tesorivo
