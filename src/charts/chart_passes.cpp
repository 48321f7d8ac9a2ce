#include "charts/chart_passes.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "analysis/column_judgement.hpp"
#include "book/account_table.hpp"
#include "charts/primitives.hpp"

namespace tesorivo {

namespace {

// The pixel the primitives draw for a coordinate along an axis of the given size, or kNoPixel.
std::int16_t drawnPixelOf(float value, int size) {
  int pixel = 0;
  return primitives_detail::screenPixelOf(value, size, pixel) ? static_cast<std::int16_t>(pixel)
                                                              : PointDrawing::kNoPixel;
}

void drawTarget(ScreenMemory& screen) {
  for (int radius = 0; radius <= kTargetOuterRadius; radius += kTargetRingStep) {
    drawCircle(screen, kTargetX, kTargetY, static_cast<float>(radius), 0);
  }
}

// What is the same for every point of a column.
struct Column {
  int balance = 0;
  double bf = 0;
  double cosA = 0;
  double sinA = 0;
  double depthX = 0;  // the balance's share of the 3-D coordinates
  double depthY = 0;
  float plotX = 0;
};

Column columnAt(int balance) {
  Column column;
  column.balance = balance;
  column.bf = balance;
  const double angle = column.bf * kAngleSlope + kAngleOffset;
  column.cosA = std::cos(angle);
  column.sinA = std::sin(angle);
  column.depthX = column.cosA * kDepthBalance * column.bf;
  column.depthY = -column.bf * column.sinA * kDepthBalance;
  column.plotX = static_cast<float>(column.bf + 280);
  return column;
}

int colourOf(const PointDrawing& point) { return kColourBase + point.winner + 1; }

PointDrawing drawingOf(const Column& column, int operations, const BestOfScenario& best) {
  const double of = operations;
  PointDrawing point;
  const int winner = roundedIndex(best.bestIndex);
  const int c = kColourBase + winner + 1;
  point.winner = static_cast<std::uint8_t>(winner);
  point.plotY = PointDrawing::kNoPixel;
  const double logAdvantage = std::log(std::fabs(best.relativeYield));
  // No advantage at all, or none against a mean that is a number, has no height: only the map shows
  // the point.
  if (best.relativeYieldsFinite && std::isfinite(logAdvantage)) {
    point.plotY = drawnPixelOf(static_cast<float>(280 - logAdvantage * 9), kPixelHeight);
    const double x = column.depthX + of * kDepthOperations * column.sinA + 520;
    const double y = column.depthY + column.cosA * of * kDepthOperations + 200 + logAdvantage * 9;
    point.viewX = drawnPixelOf(static_cast<float>(x), kPixelWidth);
    point.viewY = drawnPixelOf(static_cast<float>(y), kPixelHeight);
    // The checkerboard: -1, 0 or 1 with the sign of bf + of.
    const int m = (column.balance + operations) % 2;
    point.viewColour = static_cast<std::uint8_t>(c + 8 * m);
  }
  return point;
}

// setPixel for a point drawn before in this drawing, at the pixel it was drawn at then: that pixel's
// cell is marked as drawn over since, and most such pixels still hold their colour from the last
// pass, so setting them again would change nothing and is skipped. x and y are on the screen, or
// kNoPixel.
void repaint(ScreenMemory& screen, int x, int y, int colour) {
  if (x < 0 || y < 0 || screen.pixel(x, y) == primitives_detail::paletteColour(colour)) return;
  setPixel(screen, static_cast<float>(x), static_cast<float>(y), colour);
}

// Where the drawing stopped, so the model's tables can be left as the last point left them.
struct LastPoint {
  bool any = false;
  double bf = 0;
  double of = 0;
};

// One drawing of the passes: the screen, the points' table and the model they are judged by.
struct PassDrawing {
  ScreenMemory& screen;
  ChartDrawings& drawings;
  Comparison& comparison;
  const AccountBook& book;
  const UsageProfile& profile;
  LastPoint last;

  // Which operations factors of the column this pass meets for the first time.
  std::array<bool, ChartDrawings::kRows> firstMet{};

  // The points of the pass's column that no earlier pass met, judged together.
  void judgeNewPoints(const Column& column, const ChartPass& pass) {
    std::array<double, ChartDrawings::kRows> operations{};
    std::size_t count = 0;
    for (int of = pass.radius; of <= kMaxOperationsFactor; of += pass.cellSize) {
      const bool unknown = drawings.at(column.balance, of).plotY == PointDrawing::kUnknown;
      firstMet[static_cast<std::size_t>(of)] = unknown;
      if (unknown) operations[count++] = of;
    }
    if (count == 0) return;
    std::array<BestOfScenario, ChartDrawings::kRows> best{};
    judgeColumn(comparison, book, profile, column.bf, std::span(operations).first(count), best);
    for (std::size_t i = 0; i < count; ++i) {
      const int of = static_cast<int>(operations[i]);
      drawings.at(column.balance, of) = drawingOf(column, of, best[i]);
    }
  }

  void drawColumn(const ChartPass& pass, int balance) {
    const Column column = columnAt(balance);
    judgeNewPoints(column, pass);
    const int r = pass.radius;
    const float boxLeft = static_cast<float>(280 - r + column.bf);
    const float boxRight = static_cast<float>(column.bf + 280 + r);
    int operations = r;
    for (; operations <= kMaxOperationsFactor; operations += pass.cellSize) {
      const PointDrawing& point = drawings.at(balance, operations);
      if (r == 0 && !firstMet[static_cast<std::size_t>(operations)]) {
        // Met before, with a square of one pixel: the same three pixels in the same order.
        repaint(screen, balance + 280, point.plotY, colourOf(point));
        repaint(screen, point.viewX, point.viewY, point.viewColour);
        repaint(screen, balance + 280, operations + 200, colourOf(point));
        continue;
      }
      // The advantage pixel, the 3-D pixel, then the square over them.
      setPixel(screen, column.plotX, point.plotY, colourOf(point));
      setPixel(screen, point.viewX, point.viewY, point.viewColour);
      const double of = operations;
      fillBox(screen, boxLeft, static_cast<float>(200 - r + of), boxRight, static_cast<float>(of + 200 + r),
              colourOf(point));
    }
    last = {true, column.bf, static_cast<double>(operations - pass.cellSize)};
  }

  bool drawPasses(ChartPassGate& gate) {
    for (const ChartPass& pass : kChartPasses) {
      for (int balance = pass.firstBalance; balance <= kMaxBalanceFactor; balance += pass.cellSize) {
        if (!gate.goOn()) return false;
        drawColumn(pass, balance);
        if (!gate.goOn()) return false;
      }
      drawTarget(screen);
    }
    return true;
  }
};

}  // namespace

bool drawChartPasses(ScreenMemory& screen, ChartDrawings& drawings, Comparison& comparison,
                     const AccountBook& book, const UsageProfile& profile, ChartPassGate& gate) {
  comparison.parameters = YieldParameters::forSweep();
  drawings.points.fill(PointDrawing{});
  PassDrawing drawing{screen, drawings, comparison, book, profile, {}, {}};
  const bool finished = drawing.drawPasses(gate);
  // The drawing skipped the ranking of all but the best record, and met most points again without
  // the model: rank the last point in full, as if every point had been ranked in turn.
  const LastPoint& last = drawing.last;
  if (last.any) rankScenario(comparison, book, profile, last.bf, last.of);
  return finished;
}

}  // namespace tesorivo
