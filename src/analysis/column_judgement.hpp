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
// judges each: out[i] for operationsFactors[i] (out is at least as long), bit for bit. The
// comparison's tables are working space here: afterwards they hold no particular point's ranking.
void judgeColumn(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                 double balanceFactor, std::span<const double> operationsFactors,
                 std::span<BestOfScenario> out);

// The ways judgeColumn can go, all with the same results: bestOfScenario at every point; the terms
// of the column worked out once, one point at a time; and the same over neighbouring points at
// once, two at a time in the build's own instruction set (SSE2 on x86-64, SIMD128 in the page), or
// four with AVX2, which the processor is asked for when the program starts.
enum class JudgementPath { Model, OnePoint, TwoPoints, FourPointsAvx2 };
inline constexpr JudgementPath kJudgementPaths[] = {JudgementPath::Model, JudgementPath::OnePoint,
                                                    JudgementPath::TwoPoints, JudgementPath::FourPointsAvx2};
const char* nameOf(JudgementPath path);
// Whether this processor can take the path; judgeColumn takes the widest one that it can.
bool judgementPathAvailable(JudgementPath path);
JudgementPath fastestJudgementPath();

// judgeColumn on the given path, which must be available.
void judgeColumnOn(JudgementPath path, Comparison& comparison, const AccountBook& book,
                   const UsageProfile& profile, double balanceFactor,
                   std::span<const double> operationsFactors, std::span<BestOfScenario> out);

}  // namespace tesorivo
