#pragma once
// The chart screen in parts, for callers that draw it without waiting for the key that ends it.
#include "app/program.hpp"

namespace tesorivo {

// Three to twelve records fit the legend and the colours: lastComparedIndex held to 2 to 11, a
// fraction kept. Anything not a number counts as too few.
double cappedComparedIndex(double last);

// The whole chart screen as the key wait after the ninth pass finds it: the text, then the nine
// passes. False when ESC left during the drawing.
bool drawChartScreen(Program& program);

}  // namespace tesorivo
