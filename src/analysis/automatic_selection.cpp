/*
 * Judges the grid one balance column at a time, then flags in the book the record that wins at
 * each point of that column.
 */
#include "analysis/automatic_selection.hpp"

#include <array>

#include "analysis/column_judgement.hpp"

namespace tesorivo {

void sweepForWinners(Comparison& comparison, AccountBook& book, const UsageProfile& profile, int accuracy,
                     SweepWatcher* watcher) {
  // judgeColumn takes the last index and the parameters from the comparison, so both must be set
  // before the sweep; a last index of 4 gives a mean over 5.
  comparison.lastComparedIndex = book.lastRecordIndex;
  comparison.parameters = YieldParameters::forSweep();
  // With nothing compared the model names no winner, so an empty book gets no mark.
  const bool anyCompared = comparison.lastComparedIndex >= 0;
  // Reused by every column: judgeColumn overwrites the entries read below, and a column must not
  // exceed this size.
  std::array<BestOfScenario, kGridOperationsPoints> best{};
  forEachGridColumn(gridStepOf(accuracy), [&](double balanceFactor, std::span<const double> operations) {
    judgeColumn(comparison, book, profile, balanceFactor, operations, best);
    for (std::size_t i = 0; i < operations.size(); ++i) {
      if (watcher != nullptr) watcher->atPoint(balanceFactor);
      const int winner = roundedIndex(best[i].bestIndex);
      if (anyCompared && winner >= 0 && winner <= kLastSlot)
        book.selectionFlags[static_cast<std::size_t>(winner)] = 1;
    }
  });
}

}  // namespace tesorivo
