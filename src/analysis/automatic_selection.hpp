#pragma once
#include "app/program.hpp"

namespace tesorivo {

// The accuracy digit's grid step, in percent: 50 for 0 down to 5 for 9.
inline double gridStepOf(int accuracy) { return (10 - accuracy) * 5.0; }

// The sweep's grid: balance factors from -200 and, for each, operations factors from 0, both
// advancing by the step while they do not pass 200 and 250.
template <class Visit>
void forEachGridPoint(double gridStep, Visit&& visit) {
  if (!(gridStep > 0)) return;
  for (double balanceFactor = -200; balanceFactor <= 200; balanceFactor += gridStep) {
    for (double operationsFactor = 0; operationsFactor <= 250; operationsFactor += gridStep) {
      visit(balanceFactor, operationsFactor);
    }
  }
}

// Compares every record at every grid point, writing the progress figure each time, and flags
// the winners; no flag is cleared and no record moves.
void markGridWinners(Program& program, double gridStep);

// The sweep of choice '5' at the accuracy digit's grid, before the reordering: every record compared,
// the sweep's parameters, the progress figure in the sweep's colour, the winners flagged.
void sweepForWinners(Program& program, int accuracy);

}  // namespace tesorivo
