#include "charts/chart_passes.hpp"

#include <array>
#include <cmath>
#include <cstdint>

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

// Takes one waiting key, if any; only ESC matters, every other key is dropped.
bool escapePressed(Console& console) {
  const KeyText key = console.pollKey();
  return key.size() == 1 && key[0] == key::kEsc;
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

PointDrawing evaluate(Program& program, const Column& column, int operations) {
  const double bf = column.bf;
  const double of = operations;
  // Only the best record and its advantage over the mean are drawn: no need to rank the rest.
  const BestOfScenario best = bestOfScenario(program.comparison, program.book, program.profile, bf, of);
  PointDrawing point;
  const int c = kColourBase + roundedIndex(best.bestIndex) + 1;
  point.colour = static_cast<std::uint8_t>(c);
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

void drawColumn(Program& program, ScreenMemory& screen, const ChartPass& pass, int balance, LastPoint& last) {
  const Column column = columnAt(balance);
  const int r = pass.radius;
  const float boxLeft = static_cast<float>(280 - r + column.bf);
  const float boxRight = static_cast<float>(column.bf + 280 + r);
  int operations = r;
  for (; operations <= kMaxOperationsFactor; operations += pass.cellSize) {
    PointDrawing& point = program.chartDrawings->at(balance, operations);
    if (point.plotY == PointDrawing::kUnknown) {
      point = evaluate(program, column, operations);
    } else if (r == 0) {
      // Met before, with a square of one pixel: the same three pixels in the same order.
      repaint(screen, balance + 280, point.plotY, point.colour);
      repaint(screen, point.viewX, point.viewY, point.viewColour);
      repaint(screen, balance + 280, operations + 200, point.colour);
      continue;
    }
    // The advantage pixel, the 3-D pixel, then the square over them.
    setPixel(screen, column.plotX, point.plotY, point.colour);
    setPixel(screen, point.viewX, point.viewY, point.viewColour);
    const double of = operations;
    fillBox(screen, boxLeft, static_cast<float>(200 - r + of), boxRight, static_cast<float>(of + 200 + r),
            point.colour);
  }
  last = {true, column.bf, static_cast<double>(operations - pass.cellSize)};
}

bool drawPasses(Program& program, LastPoint& last) {
  Console& console = program.console;
  ScreenMemory& screen = console.screen();
  for (const ChartPass& pass : kChartPasses) {
    for (int balance = pass.firstBalance; balance <= kMaxBalanceFactor; balance += pass.cellSize) {
      if (escapePressed(console)) return false;
      drawColumn(program, screen, pass, balance, last);
      if (escapePressed(console)) return false;
    }
    drawTarget(screen);
  }
  return true;
}

}  // namespace

bool renderChartPasses(Program& program) {
  program.comparison.parameters = YieldParameters::forSweep();
  program.chartDrawings->points.fill(PointDrawing{});
  LastPoint last;
  const bool finished = drawPasses(program, last);
  // The drawing skipped the ranking of all but the best record, and met most points again without
  // the model: rank the last point in full, as if every point had been ranked in turn.
  if (last.any) rankScenario(program.comparison, program.book, program.profile, last.bf, last.of);
  return finished;
}

}  // namespace tesorivo
