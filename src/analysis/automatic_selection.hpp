#pragma once
#include "analysis/sweep_grid.hpp"
#include "app/program.hpp"

namespace tesorivo {

// Compares every record at every grid point, writing the progress figure each time, and flags
// the winners; no flag is cleared and no record moves.
void markGridWinners(Program& program, double gridStep);

}  // namespace tesorivo
