#pragma once
// The automatic selection's sweep: every record that is the best somewhere on the accuracy's grid
// gets its selection flag.
#include "analysis/sweep_grid.hpp"
#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"

namespace tesorivo {

// Told at every point of the sweep, before it is judged, so a screen can show how far it has come.
class SweepWatcher {
 public:
  virtual void atPoint(double balanceFactor) = 0;

 protected:
  ~SweepWatcher() = default;
};

// The sweep of choice '5' at the accuracy digit's grid, before the reordering: every record
// compared with the sweep's parameters, and the winners flagged; no flag is cleared and no record
// moves.
void sweepForWinners(Comparison& comparison, AccountBook& book, const UsageProfile& profile, int accuracy,
                     SweepWatcher* watcher = nullptr);

}  // namespace tesorivo
