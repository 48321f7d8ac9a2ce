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

// What is the same for every record of one scenario.
struct ScenarioTerms {
  double balance;     // B
  double operations;  // O
  double scaleFactor;
  double keptShare;  // 1 - withholdingRate
  double extraCharge1;
  double extraCharge2;
};
inline ScenarioTerms scenarioTermsOf(const YieldParameters& parameters, const Scenario& scenario) {
  return {scenario.balance,        scenario.operations,
          parameters.scaleFactor,  1 - parameters.withholdingRate,
          parameters.extraCharge1, parameters.extraCharge2};
}

// The net yield of a record is its charges term, which the scenario's operations alone decide,
// plus its interest term, which the scenario's balance alone decides: a sweep works each out once
// per row or column of its grid. In the order of operations of the model, so that the sign of zero
// and every rounding come out as the plain evaluation gives them.
inline double interestTerm(const AccountRecord& record, const ScenarioTerms& s) {
  if (s.balance > 0) return ((s.balance * (record[creditRate] / 100)) * s.scaleFactor) * s.keptShare;
  if (s.balance < 0) return (s.balance * (record[debitRate] / 100)) * s.scaleFactor;
  return 0;
}
inline double chargesTerm(const AccountRecord& record, const ScenarioTerms& s) {
  const double free = record[freeOperations];
  const double charge = s.operations > free ? (s.operations - free) * record[costPerOperation] : 0;
  return (((-charge) - record[fixedCharges]) - s.extraCharge1) - s.extraCharge2;
}
inline double netYield(const AccountRecord& record, const ScenarioTerms& s) {
  return chargesTerm(record, s) + interestTerm(record, s);
}

// The last row compared for N = lastComparedIndex: rows 0 to N, a fractional N taking its whole
// part. An N past the table is held to its last row; a negative one (or NaN) compares nothing.
int lastComparedRow(double n);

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
