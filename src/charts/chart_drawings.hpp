#pragma once
// What the chart's grid points draw, kept during one drawing of the passes.
#include <array>
#include <cstdint>

#include "analysis/column_judgement.hpp"

namespace tesorivo {

// What one grid point draws. Every pass's points lie on the finest grid and the model does not
// change during the drawing, so a point met again (in a finer pass; the last four passes share one
// grid) draws from here instead of asking the model again. The pixels are kept as the primitives
// round them, which the primitives then take unchanged: 8 bytes a point keep the table small
// beside the screen in the cache.
struct PointDrawing {
  static constexpr std::int16_t kNoPixel = -1;  // off the screen, or no height to draw

  std::int16_t plotY = kNoPixel;  // the advantage plot's row
  std::int16_t viewX = kNoPixel;  // the 3-D view's pixel
  std::int16_t viewY = kNoPixel;
  std::uint8_t winner = 0;      // the best record, drawn in colour c = kColourBase + winner + 1
  std::uint8_t viewColour = 0;  // c + 8m as the primitives draw it
};

// One entry per point of the finest grid, balance factors -200 to 200 by operations factors 0 to 250.
struct ChartDrawings {
  static constexpr int kColumns = kGridBalancePoints;
  static constexpr int kRows = kGridOperationsPoints;
  std::array<PointDrawing, kColumns * kRows> points{};

  // The last three passes draw the grid of the sixth again, over what it left: each changes the
  // same pixels to the same colours, column by column, as the seventh finds them. Each entry is a
  // pixel's place in the screen and, from bit 24, its colour.
  static constexpr int kMostRepaints = 3 * kColumns * kRows;
  std::array<std::uint32_t, kMostRepaints> repaints{};
  std::array<int, kColumns + 1> repaintsUpTo{};  // of each column: the end of its entries

  static constexpr int indexOf(int balanceFactor, int operationsFactor) {
    return (balanceFactor + 200) * kRows + operationsFactor;
  }
  PointDrawing& at(int balanceFactor, int operationsFactor) {
    return points[static_cast<std::size_t>(indexOf(balanceFactor, operationsFactor))];
  }
  const PointDrawing& at(int balanceFactor, int operationsFactor) const {
    return points[static_cast<std::size_t>(indexOf(balanceFactor, operationsFactor))];
  }
};

}  // namespace tesorivo
