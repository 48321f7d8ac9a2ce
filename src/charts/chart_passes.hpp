#pragma once
// The chart's nine rendering passes: the map of the best account, the advantage plot and the 3-D view,
// swept from coarse cells to single pixels.
#include "app/program.hpp"
#include "charts/chart_geometry.hpp"

namespace tesorivo {

// Draws the nine passes over the chart screen. False when ESC left during the drawing.
bool renderChartPasses(Program& program);

}  // namespace tesorivo
