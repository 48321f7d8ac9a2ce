#include "analysis/yield_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tesorivo {

int lastComparedRow(double n) {
  if (!(n >= 0)) return -1;
  if (n >= kLastSlot) return kLastSlot;
  return static_cast<int>(std::floor(n));
}

namespace {

using RankingTable = std::array<ScenarioResult, kBookCapacity>;

// Writes the net yield and record index of rows 0 to the returned last row (-1 for none) and the
// mean yield, each yield divided by N + 1 before it is added, in index order.
int fillNetYields(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, double operationsFactor) {
  const YieldParameters& p = comparison.parameters;
  const Scenario scenario = scenarioOf(p, profile, balanceFactor, operationsFactor);
  const ScenarioTerms terms = scenarioTermsOf(p, scenario);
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

// Adjacent exchanges, descending by key, strict: equal rows keep their order.
template <class Key>
void sortDescending(RankingTable& rows, int last, Key key) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int r = 0; r < last; ++r) {
      ScenarioResult& a = rows[static_cast<std::size_t>(r)];
      ScenarioResult& b = rows[static_cast<std::size_t>(r + 1)];
      if (key(a.relativeYield) < key(b.relativeYield)) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  }
}

// By relative yield; they are all finite here, so the passes end.
void sortRanking(RankingTable& rows, int last) {
  sortDescending(rows, last, [](double relative) { return relative; });
}

// Net yields in the same order, for a scenario whose relative yields are not all finite: a NaN
// counts as minus infinity, so it never rises above a finite yield and the passes end.
void sortByNetYield(RankingTable& rows, int last) {
  sortDescending(rows, last,
                 [](double net) { return std::isnan(net) ? -std::numeric_limits<double>::infinity() : net; });
}

// Relative yields from the net yields of rows 0 to last; whether every one is finite.
bool subtractMean(RankingTable& rows, int last, double mean) {
  bool finite = true;
  for (int r = 0; r <= last; ++r) {
    double& y = rows[static_cast<std::size_t>(r)].relativeYield;
    y = y - mean;
    finite &= std::isfinite(y);
  }
  return finite;
}

BestOfScenario rowZero(Comparison& comparison, bool relativeYieldsFinite) {
  comparison.bestIndex = comparison.ranking[0].recordIndex;
  return {comparison.bestIndex, comparison.ranking[0].relativeYield, relativeYieldsFinite};
}

// Rows 0 to last hold the net yields of a scenario whose relative yields are not all finite. An
// infinite or undefined yield leaves no mean to rank against (every relative yield is infinite or
// NaN, and no comparison would hold), and a difference beyond the largest double no longer orders:
// the net yields rank such a scenario.
BestOfScenario rankByNetYield(Comparison& comparison, int last) {
  sortByNetYield(comparison.ranking, last);
  subtractMean(comparison.ranking, last, comparison.meanYield);
  return rowZero(comparison, false);
}

}  // namespace

int writeNetYields(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                   double balanceFactor, double operationsFactor) {
  return fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
}

void rankScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, double operationsFactor) {
  const int last = fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
  // An infinite or undefined net yield takes the mean with it, and every relative yield.
  if (!std::isfinite(comparison.meanYield)) {
    rankByNetYield(comparison, last);
    return;
  }
  if (subtractMean(comparison.ranking, last, comparison.meanYield)) {
    sortRanking(comparison.ranking, last);
    rowZero(comparison, true);
    return;
  }
  // A difference passed the largest double. Rare: the net yields are gone, so compute them again.
  rankByNetYield(comparison, fillNetYields(comparison, book, profile, balanceFactor, operationsFactor));
}

// With every relative yield finite the values are totally ordered and the strict adjacent sort is
// stable, so its row 0 is the first of the highest relative yields.
BestOfScenario bestOfScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                              double balanceFactor, double operationsFactor) {
  const int last = fillNetYields(comparison, book, profile, balanceFactor, operationsFactor);
  if (last < 0) return rowZero(comparison, true);
  RankingTable& rows = comparison.ranking;
  const double mean = comparison.meanYield;
  if (!std::isfinite(mean)) return rankByNetYield(comparison, last);
  // With a finite mean every net yield is finite and no difference is NaN: one that passes the
  // largest double is an infinity, the highest or the lowest.
  int best = 0;
  double bestYield = rows[0].relativeYield - mean;
  rows[0].relativeYield = bestYield;
  double lowest = bestYield;
  for (int r = 1; r <= last; ++r) {
    double& y = rows[static_cast<std::size_t>(r)].relativeYield;
    y = y - mean;
    lowest = std::min(lowest, y);
    if (y > bestYield) {
      bestYield = y;
      best = r;
    }
  }
  if (!std::isfinite(bestYield) || !std::isfinite(lowest)) {
    return rankByNetYield(comparison,
                          fillNetYields(comparison, book, profile, balanceFactor, operationsFactor));
  }
  std::swap(rows[0], rows[static_cast<std::size_t>(best)]);
  return rowZero(comparison, true);
}

}  // namespace tesorivo
