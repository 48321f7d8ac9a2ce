#include "charts/chart_passes.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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

std::uint8_t mapColourOf(const PointDrawing& point) {
  return primitives_detail::paletteColour(kColourBase + point.winner + 1);
}

// The drawing of a point from its judgement and the logarithm of its advantage's size.
PointDrawing drawingOf(const Column& column, int operations, const BestOfScenario& best,
                       double logAdvantage) {
  const double of = operations;
  PointDrawing point;
  // A record's index: a whole number, which a conversion keeps as it is.
  const int winner = static_cast<int>(best.bestIndex);
  const int c = kColourBase + winner + 1;
  point.winner = static_cast<std::uint8_t>(winner);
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
    point.viewColour = primitives_detail::paletteColour(c + 8 * m);
  }
  return point;
}

// The cells a column's pixels fell on, marked on the screen together once the column is drawn.
class CellMarks {
 public:
  void add(int x, int y) { rows_[static_cast<std::size_t>(x >> 3)] |= std::uint64_t{1} << (y >> 3); }
  void addRows(int x, std::uint64_t cellRows) { rows_[static_cast<std::size_t>(x >> 3)] |= cellRows; }
  // Every cell under the pixels left to right by top to bottom.
  void addBox(int left, int top, int right, int bottom) {
    const std::uint64_t rows =
        ((std::uint64_t{2} << (bottom >> 3)) - 1) & ~((std::uint64_t{1} << (top >> 3)) - 1);
    for (int c = left >> 3; c <= right >> 3; ++c) rows_[static_cast<std::size_t>(c)] |= rows;
  }
  void markOn(ScreenMemory& screen) {
    for (int c = 0; c < kColumns; ++c) {
      std::uint64_t& rows = rows_[static_cast<std::size_t>(c)];
      if (rows != 0) screen.markDrawnOver(c, rows);
      rows = 0;
    }
  }

 private:
  std::array<std::uint64_t, kColumns> rows_{};
};

std::size_t pixelAt(int x, int y) {
  return static_cast<std::size_t>(y) * kPixelWidth + static_cast<std::size_t>(x);
}

// One row of a square, 1 to 19 pixels, as overlapping stores of a word of the colour.
void fillSquareRow(std::uint8_t* at, int width, std::uint8_t colour) {
  const std::uint64_t word = 0x0101010101010101u * colour;
  if (width >= 8) {
    std::memcpy(at, &word, 8);
    if (width > 16) std::memcpy(at + 8, &word, 8);
    std::memcpy(at + width - 8, &word, 8);
  } else if (width >= 4) {
    std::memcpy(at, &word, 4);
    std::memcpy(at + width - 4, &word, 4);
  } else if (width >= 2) {
    std::memcpy(at, &word, 2);
    std::memcpy(at + width - 2, &word, 2);
  } else {
    *at = colour;
  }
}

// Where the drawing stopped, so the model's tables can be left as the last point left them.
struct LastPoint {
  bool any = false;
  double bf = 0;
  double of = 0;
};

// The passes with a radius of 0, the sixth to the ninth, share one grid.
constexpr int kFirstSinglePixelPass = 5;
static_assert(kChartPasses[kFirstSinglePixelPass].radius == 0 &&
              kChartPasses[kFirstSinglePixelPass - 1].radius > 0);

// One drawing of the passes: the screen, the points' table and the model they are judged by.
//
// The primitives' pixels go straight into the screen memory, each column's cells marked together
// and its change noted once. The seventh pass sets the sixth's pixels again over what the sixth
// left, and sets only those that change; the eighth and the ninth start from the same screen as
// the seventh and so change the same pixels in the same way, column by column: they set those
// again, kept from the seventh, and nothing else. Every pixel and every mark is then as the
// primitives would leave them at every poll. That holds while the passes alone draw on the screen;
// should anything else change it between two columns, the later passes draw every pixel again.
struct PassDrawing {
  ScreenMemory& screen;
  ChartDrawings& drawings;
  Comparison& comparison;
  const AccountBook& book;
  const UsageProfile& profile;
  LastPoint last;
  CellMarks marks;
  std::uint64_t ownGeneration = 0;
  bool onlyThePassesDrew = true;

  // The points of the pass's column that no earlier pass met, judged together. Which those are
  // follows from the passes' grids, so the table needs no clearing between drawings.
  void judgeNewPoints(const Column& column, int passIndex) {
    std::array<bool, ChartDrawings::kRows> met{};
    for (int earlier = 0; earlier < passIndex; ++earlier) {
      const ChartPass& pass = kChartPasses[static_cast<std::size_t>(earlier)];
      if (column.balance > pass.lastBalance() || (column.balance - pass.firstBalance) % pass.cellSize != 0)
        continue;
      for (int of = pass.firstOperations; of <= pass.lastOperations(); of += pass.cellSize) {
        met[static_cast<std::size_t>(of)] = true;
      }
    }
    const ChartPass& pass = kChartPasses[static_cast<std::size_t>(passIndex)];
    std::array<double, ChartDrawings::kRows> operations;
    std::size_t count = 0;
    for (int of = pass.firstOperations; of <= kMaxOperationsFactor; of += pass.cellSize) {
      if (!met[static_cast<std::size_t>(of)]) operations[count++] = of;
    }
    if (count == 0) return;
    std::array<BestOfScenario, ChartDrawings::kRows> best;
    judgeColumn(comparison, book, profile, column.bf, std::span(operations).first(count), best);
    // The logarithms first, one after another, rather than each in the middle of a drawing that
    // waits for it.
    std::array<double, ChartDrawings::kRows> logAdvantage;
    for (std::size_t i = 0; i < count; ++i) logAdvantage[i] = std::log(std::fabs(best[i].relativeYield));
    for (std::size_t i = 0; i < count; ++i) {
      const int of = static_cast<int>(operations[i]);
      drawings.at(column.balance, of) = drawingOf(column, of, best[i], logAdvantage[i]);
    }
  }

  // A point's advantage pixel and 3-D pixel, in that order; its colour on the map.
  [[gnu::always_inline]] std::uint8_t drawPlotAndView(std::uint8_t* pixels, int x, const PointDrawing& point,
                                                      std::uint64_t& plotRows) {
    const std::uint8_t c = mapColourOf(point);
    if (point.plotY >= 0) {
      pixels[pixelAt(x, point.plotY)] = c;
      plotRows |= std::uint64_t{1} << (point.plotY >> 3);
    }
    if (point.viewX >= 0 && point.viewY >= 0) {
      pixels[pixelAt(point.viewX, point.viewY)] = point.viewColour;
      marks.add(point.viewX, point.viewY);
    }
    return c;
  }

  // Every point's advantage pixel, 3-D pixel and square, in that order.
  void drawSquares(const ChartPass& pass, int balance) {
    std::uint8_t* pixels = screen.pixelsToDraw();
    const int x = balance + 280;
    const int r = pass.radius;
    std::uint64_t plotRows = 0;  // of the advantage pixels' cells, in the column's
    int of = r;
    for (; of <= kMaxOperationsFactor; of += pass.cellSize) {
      const PointDrawing& point = drawings.at(balance, of);
      const std::uint8_t c = drawPlotAndView(pixels, x, point, plotRows);
      for (int y = of + 200 - r; y <= of + 200 + r; ++y)
        fillSquareRow(&pixels[pixelAt(x - r, y)], pass.cellSize, c);
    }
    marks.addRows(x, plotRows);
    // The squares tile the column from the map's top.
    marks.addBox(x - r, 200, x + r, of - pass.cellSize + 200 + r);
    marks.markOn(screen);
    screen.noteDrawn();
  }

  // The same with squares of one pixel.
  void drawSinglePixels(int balance) {
    std::uint8_t* pixels = screen.pixelsToDraw();
    const int x = balance + 280;
    std::uint64_t plotRows = 0;
    for (int of = 0; of <= kMaxOperationsFactor; ++of) {
      const PointDrawing& point = drawings.at(balance, of);
      const std::uint8_t c = drawPlotAndView(pixels, x, point, plotRows);
      pixels[pixelAt(x, of + 200)] = c;
    }
    marks.addRows(x, plotRows);
    marks.addBox(x, 200, x, kMaxOperationsFactor + 200);
    marks.markOn(screen);
    screen.noteDrawn();
  }

  // The seventh pass: the sixth's pixels, those that change kept for the passes after.
  void repaintAndKeep(int balance, int column) {
    std::uint8_t* pixels = screen.pixelsToDraw();
    const int x = balance + 280;
    const int first = drawings.repaintsUpTo[static_cast<std::size_t>(column)];
    int kept = first;
    auto repaint = [&](std::size_t at, std::uint8_t colour) {
      if (pixels[at] == colour) return;
      pixels[at] = colour;
      drawings.repaints[static_cast<std::size_t>(kept++)] =
          static_cast<std::uint32_t>(at) | std::uint32_t{colour} << 24;
    };
    for (int of = 0; of <= kMaxOperationsFactor; ++of) {
      const PointDrawing& point = drawings.at(balance, of);
      const std::uint8_t c = mapColourOf(point);
      if (point.plotY >= 0) repaint(pixelAt(x, point.plotY), c);
      if (point.viewX >= 0 && point.viewY >= 0) repaint(pixelAt(point.viewX, point.viewY), point.viewColour);
      repaint(pixelAt(x, of + 200), c);
    }
    drawings.repaintsUpTo[static_cast<std::size_t>(column) + 1] = kept;
    if (kept != first) screen.noteDrawn();
  }

  // The eighth and ninth passes: the seventh's changes again.
  void repaintKept(int column) {
    std::uint8_t* pixels = screen.pixelsToDraw();
    const int first = drawings.repaintsUpTo[static_cast<std::size_t>(column)];
    const int end = drawings.repaintsUpTo[static_cast<std::size_t>(column) + 1];
    for (int i = first; i < end; ++i) {
      const std::uint32_t repaint = drawings.repaints[static_cast<std::size_t>(i)];
      pixels[repaint & 0xffffffu] = static_cast<std::uint8_t>(repaint >> 24);
    }
    if (end != first) screen.noteDrawn();
  }

  // Out of line: the gate's poll around it may hand the thread back to a page, and a page's build
  // instruments every function that can get there for that (Asyncify), which costs the code inside
  // dearly; a column's work never gets there.
  [[gnu::noinline]] void drawColumn(int passIndex, int balance) {
    const ChartPass& pass = kChartPasses[static_cast<std::size_t>(passIndex)];
    // Every point is known once the sixth pass is done.
    if (passIndex <= kFirstSinglePixelPass) judgeNewPoints(columnAt(balance), passIndex);
    last = {true, static_cast<double>(balance), static_cast<double>(pass.lastOperations())};
    // The text set-ups have no pixels to draw on.
    if (!screen.isGraphics()) return;
    onlyThePassesDrew = onlyThePassesDrew && screen.generation() == ownGeneration;
    const int column = (balance - pass.firstBalance) / pass.cellSize;
    if (pass.radius > 0) {
      drawSquares(pass, balance);
    } else if (passIndex == kFirstSinglePixelPass || !onlyThePassesDrew) {
      drawSinglePixels(balance);
    } else if (passIndex == kFirstSinglePixelPass + 1) {
      if (column == 0) drawings.repaintsUpTo[0] = 0;
      repaintAndKeep(balance, column);
    } else {
      repaintKept(column);
    }
    ownGeneration = screen.generation();
  }

  bool drawPasses(ChartPassGate& gate) {
    for (int passIndex = 0; passIndex < kPassCount; ++passIndex) {
      const ChartPass& pass = kChartPasses[static_cast<std::size_t>(passIndex)];
      for (int balance = pass.firstBalance; balance <= kMaxBalanceFactor; balance += pass.cellSize) {
        if (!gate.goOn()) return false;
        drawColumn(passIndex, balance);
        if (!gate.goOn()) return false;
      }
      onlyThePassesDrew = onlyThePassesDrew && screen.generation() == ownGeneration;
      drawTarget(screen);
      ownGeneration = screen.generation();
    }
    return true;
  }
};

}  // namespace

bool drawChartPasses(ScreenMemory& screen, ChartDrawings& drawings, Comparison& comparison,
                     const AccountBook& book, const UsageProfile& profile, ChartPassGate& gate) {
  comparison.parameters = YieldParameters::forSweep();
  PassDrawing drawing{screen, drawings, comparison, book, profile, {}, {}, screen.generation(), true};
  const bool finished = drawing.drawPasses(gate);
  // The drawing skipped the ranking of all but the best record, and met most points again without
  // the model: rank the last point in full, as if every point had been ranked in turn.
  const LastPoint& last = drawing.last;
  if (last.any) rankScenario(comparison, book, profile, last.bf, last.of);
  return finished;
}

}  // namespace tesorivo
