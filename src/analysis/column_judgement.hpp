#pragma once
// The winner of every point of a column of scenarios: the one judgement the chart passes, the
// automatic selection and the report all read, so they cannot disagree.
#include <span>

#include "analysis/yield_model.hpp"

namespace tesorivo {

// The points of the chart's finest grid: balance factors -200 to 200, operations factors 0 to 250.
inline constexpr int kGridBalancePoints = 401;
inline constexpr int kGridOperationsPoints = 251;

// Judges the scenarios at one balance factor and each of the operations factors, as bestOfScenario
// judges each: out[i] for operationsFactors[i] (out is at least as long). The comparison's ranking
// is left as the last point leaves it.
void judgeColumn(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                 double balanceFactor, std::span<const double> operationsFactors,
                 std::span<BestOfScenario> out);

}  // namespace tesorivo
