#pragma once
// The chart's nine rendering passes: the map of the best account, the advantage plot and the 3-D view,
// swept from coarse cells to single pixels.
#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"
#include "charts/chart_drawings.hpp"
#include "charts/chart_geometry.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// Asked before and after every column of every pass whether the drawing goes on: the chart screen
// looks for ESC there.
class ChartPassGate {
 public:
  virtual bool goOn() = 0;

 protected:
  ~ChartPassGate() = default;
};

// A drawing no one can stop.
class UnstoppedPasses final : public ChartPassGate {
 public:
  bool goOn() override { return true; }
};

// Draws the nine passes onto the pixel screen for the compared records (lastComparedIndex as the
// chart caps it), with the sweeps' parameters; each grid point's drawing is kept in `drawings`.
// Afterwards the comparison holds the full ranking of the last point drawn. False when the gate
// stopped the drawing.
bool drawChartPasses(ScreenMemory& screen, ChartDrawings& drawings, Comparison& comparison,
                     const AccountBook& book, const UsageProfile& profile, ChartPassGate& gate);

}  // namespace tesorivo
