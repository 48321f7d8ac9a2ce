#pragma once
#include "analysis/sweep_grid.hpp"
#include "app/program.hpp"

namespace tesorivo {

// Compares every record at every grid point, writing the progress figure each time, and flags
// the winners; no flag is cleared and no record moves.
void markGridWinners(Program& program, double gridStep);

// The sweep of choice '5' at the accuracy digit's grid, before the reordering: every record compared,
// the sweep's parameters, the progress figure in the sweep's colour, the winners flagged.
void sweepForWinners(Program& program, int accuracy);

}  // namespace tesorivo
