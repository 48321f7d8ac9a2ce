#include "analysis/yield_model.hpp"

#include <cmath>
#include <utility>

namespace tesorivo {

namespace {

using RankingTable = std::array<ScenarioResult, kBookCapacity>;

// The last row compared for N = lastComparedIndex: rows 0 to N, a fractional N taking its whole
// part. An N past the table is held to its last row; a negative one (or NaN) compares nothing.
int lastComparedRow(double n) {
  if (!(n >= 0)) return -1;
  if (n >= kLastSlot) return kLastSlot;
  return static_cast<int>(std::floor(n));
}

// What is the same for every record of one scenario.
struct ScenarioTerms {
  double balance;     // B
  double operations;  // O
  double scaleFactor;
  double keptShare;  // 1 - withholdingRate
  double extraCharge1;
  double extraCharge2;
};

// The one net-yield formula both paths use, in the order of operations of the model: the sign of
// zero and every rounding must come out as the plain evaluation gives them.
inline double netYield(const AccountRecord& record, const ScenarioTerms& s) {
  double interest = 0;
  if (s.balance > 0) {
    interest = ((s.balance * (record[creditRate] / 100)) * s.scaleFactor) * s.keptShare;
  } else if (s.balance < 0) {
    interest = (s.balance * (record[debitRate] / 100)) * s.scaleFactor;
  }
  const double free = record[freeOperations];
  const double charge = s.operations > free ? (s.operations - free) * record[costPerOperation] : 0;
  return ((((-charge) - record[fixedCharges]) - s.extraCharge1) - s.extraCharge2) + interest;
}

// Writes the net yield and record index of rows 0 to the returned last row (-1 for none) and the
// mean yield, each yield divided by N + 1 before it is added, in index order.
int fillNetYields(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, double operationsFactor) {
  const YieldParameters& p = comparison.parameters;
  const ScenarioTerms terms{balanceFactor * profile.balanceHundreds,
                            (p.scaleFactor * operationsFactor) * profile.operationsHundreds,
                            p.scaleFactor,
                            1 - p.withholdingRate,
                            p.extraCharge1,
                            p.extraCharge2};
  const double n = comparison.lastComparedIndex;
  const double divisor = n + 1;
  const int last = lastComparedRow(n);
  double mean = 0;
  for (int r = 0; r <= last; ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    const double net = netYield(book.records[i], terms);
    comparison.ranking[i] = {net, static_cast<double>(r)};
    mean = mean + net / divisor;
  }
  comparison.meanYield = mean;
  return last;
}

// Adjacent exchanges, descending, strict: equal rows keep their order, and a NaN never moves, so
// the passes end whatever the values are.
void sortRanking(RankingTable& rows, int last) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int r = 0; r < last; ++r) {
      ScenarioResult& a = rows[static_cast<std::size_t>(r)];
      ScenarioResult& b = rows[static_cast<std::size_t>(r + 1)];
      if (a.relativeYield < b.relativeYield) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  }
}

BestOfScenario rowZero(Comparison& comparison) {
  comparison.bestIndex = comparison.ranking[0].recordIndex;
  return {comparison.bestIndex, comparison.ranking[0].relativeYield};
}

}  // namespace

int writeNetYields(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                   double balanceFactor, double operationsFactor) {
  return fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
}

void rankScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, double operationsFactor) {
  const int last = fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
  const double mean = comparison.meanYield;
  for (int r = 0; r <= last; ++r) {
    double& y = comparison.ranking[static_cast<std::size_t>(r)].relativeYield;
    y = y - mean;
  }
  sortRanking(comparison.ranking, last);
  rowZero(comparison);
}

// Without NaN the values are totally ordered and the strict adjacent sort is stable, so its row 0
// is the first of the highest relative yields.
BestOfScenario bestOfScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                              double balanceFactor, double operationsFactor) {
  const int last = fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
  if (last < 0) return rowZero(comparison);
  RankingTable& rows = comparison.ranking;
  const double mean = comparison.meanYield;
  int best = 0;
  double bestYield = rows[0].relativeYield - mean;
  rows[0].relativeYield = bestYield;
  bool notANumber = std::isnan(bestYield);
  for (int r = 1; r <= last; ++r) {
    double& y = rows[static_cast<std::size_t>(r)].relativeYield;
    y = y - mean;
    notANumber |= std::isnan(y);
    if (y > bestYield) {
      bestYield = y;
      best = r;
    }
  }
  if (notANumber) {
    sortRanking(rows, last);
  } else {
    std::swap(rows[0], rows[static_cast<std::size_t>(best)]);
  }
  return rowZero(comparison);
}

}  // namespace tesorivo
