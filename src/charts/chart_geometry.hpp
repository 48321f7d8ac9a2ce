#pragma once
// Where the chart's nine passes draw: their grids, the 3-D view's constants and the target.
#include <array>

namespace tesorivo {

// Single-precision constants of the chart, at the double values the formulas use.
inline constexpr double kScaleStep = 0.00019999999494757503;    // 0.0002: row 24's scale ends
inline constexpr double kAngleSlope = 0.00039999998989515007;   // 0.0004: 3-D angle per balance percent
inline constexpr double kAngleOffset = 0.6000000238418579;      // 0.6: 3-D angle at balance 0
inline constexpr double kDepthBalance = 0.4000000059604645;     // 0.4: balance axis of the 3-D view
inline constexpr double kDepthOperations = 0.6000000238418579;  // 0.6: operations axis of the 3-D view

// The grid of one pass: balance factors from firstBalance, operations factors from firstOperations,
// both in steps of cellSize while they do not pass 200 and 250.
struct ChartPass {
  int counter = 0;   // 9, 7, 5, 3, 1, -1, -3, -5, -7
  int radius = 0;    // the counter, or 0 once it is negative
  int cellSize = 0;  // 2 * radius + 1
  int firstBalance = 0;
  int balanceCount = 0;
  int firstOperations = 0;
  int operationsCount = 0;

  constexpr int lastBalance() const { return firstBalance + (balanceCount - 1) * cellSize; }
  constexpr int lastOperations() const { return firstOperations + (operationsCount - 1) * cellSize; }
  constexpr int points() const { return balanceCount * operationsCount; }
};

inline constexpr int kPassCount = 9;
inline constexpr int kMaxBalanceFactor = 200;
inline constexpr int kMaxOperationsFactor = 250;

constexpr ChartPass chartPass(int counter) {
  ChartPass pass;
  pass.counter = counter;
  pass.radius = counter >= 0 ? counter : 0;
  pass.cellSize = 2 * pass.radius + 1;
  pass.firstBalance = -200 + pass.radius;
  pass.balanceCount = (kMaxBalanceFactor - pass.firstBalance) / pass.cellSize + 1;
  pass.firstOperations = pass.radius;
  pass.operationsCount = (kMaxOperationsFactor - pass.firstOperations) / pass.cellSize + 1;
  return pass;
}

inline constexpr std::array<ChartPass, kPassCount> kChartPasses = {
    chartPass(9),  chartPass(7),  chartPass(5),  chartPass(3),  chartPass(1),
    chartPass(-1), chartPass(-3), chartPass(-5), chartPass(-7),
};

// Centre of the target cut into the map after every pass, and its rings.
inline constexpr int kTargetX = 380;
inline constexpr int kTargetY = 325;
inline constexpr int kTargetRingStep = 3;
inline constexpr int kTargetOuterRadius = 30;

}  // namespace tesorivo
