#pragma once
#include <array>

#include "analysis/usage_profile.hpp"
#include "book/account_book.hpp"

namespace tesorivo {

// 0.27 held at single precision.
inline constexpr double kWithholdingRate = 0.27000001072883606;

struct YieldParameters {
  double scaleFactor = 0;
  double withholdingRate = 0;
  double extraCharge1 = 0;
  double extraCharge2 = 0;
  // The values both sweeps set before they start.
  static constexpr YieldParameters forSweep() { return {1, kWithholdingRate, 0, 0}; }
};

// One scenario as the model counts it: the balance in lire and the operations, from the balance and
// operations factors (percentages of the profile's whole hundreds).
struct Scenario {
  double balance;     // B
  double operations;  // O
};
inline Scenario scenarioOf(const YieldParameters& parameters, const UsageProfile& profile,
                           double balanceFactor, double operationsFactor) {
  return {balanceFactor * profile.balanceHundreds,
          (parameters.scaleFactor * operationsFactor) * profile.operationsHundreds};
}

struct ScenarioResult {
  double relativeYield = 0;
  double recordIndex = 0;
};

// The run-wide state of the comparison: which records are compared, the model's constants, and
// the ranking of the last scenario.
struct Comparison {
  double lastComparedIndex = 0;
  YieldParameters parameters;
  std::array<ScenarioResult, kBookCapacity> ranking{};
  double bestIndex = 0;
  double meanYield = 0;
};

// Ranks records 0 to lastComparedIndex for one scenario, best first, and names the best. Where a
// relative yield is not finite, the net yields rank the records instead, one that is not a number
// as low as minus infinity.
void rankScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, double operationsFactor);

// The first half of rankScenario on its own: rows 0 to the returned last row (-1 for none) receive
// each compared record's net yield and index, in book order and unranked, and meanYield is set.
int writeNetYields(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                   double balanceFactor, double operationsFactor);

// What the sweeps read of one scenario: the best record and row 0's relative yield.
struct BestOfScenario {
  double bestIndex;
  double relativeYield;
  bool relativeYieldsFinite;  // of every compared row; when not, the net yields ranked them
};

// The same scenario as rankScenario, with the same bestIndex, meanYield and row 0, found without
// sorting: rows 1 to lastComparedIndex are left unranked. Falls back to the full ranking when a
// relative yield is not finite, since the net yields rank such a scenario.
BestOfScenario bestOfScenario(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                              double balanceFactor, double operationsFactor);

}  // namespace tesorivo
