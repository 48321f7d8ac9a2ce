// Flags every record that is the best somewhere on the grid, then compares them on the chart.
#include "analysis/automatic_selection.hpp"

#include "app/screens.hpp"
#include "book/account_table.hpp"
#include "book/selection.hpp"

namespace tesorivo {

namespace {

bool isEsc(const KeyText& key) { return key.size() == 1 && key[0] == key::kEsc; }

// Ends the reordering early; caught right around it.
struct EscDuringReorder {};

}  // namespace

void markGridWinners(Program& program, double gridStep) {
  Console& console = program.console;
  Comparison& comparison = program.comparison;
  AccountBook& book = program.book;
  // With nothing compared the model names no winner, so an empty book gets no mark.
  const bool anyCompared = comparison.lastComparedIndex >= 0;
  // The figure depends on the balance factor alone: format it once per column, write it at every point.
  double shownFor = 0;
  std::string figure;
  forEachGridPoint(gridStep, [&](double balanceFactor, double operationsFactor) {
    if (figure.empty() || balanceFactor != shownFor) {
      const PictureValue value = ((balanceFactor + 201) / 401) * 100;
      figure = applyPicture("###.## %", std::span<const PictureValue>(&value, 1));
      shownFor = balanceFactor;
    }
    console.placeCursor(1, 65);
    console.writePictureText(figure, true);
    const BestOfScenario best =
        bestOfScenario(comparison, book, program.profile, balanceFactor, operationsFactor);
    const int winner = roundedIndex(best.bestIndex);
    if (anyCompared && winner >= 0 && winner <= kLastSlot)
      book.selectionFlags[static_cast<std::size_t>(winner)] = 1;
  });
}

void sweepForWinners(Program& program, int accuracy) {
  program.comparison.lastComparedIndex = program.book.lastRecordIndex;
  program.comparison.parameters = YieldParameters::forSweep();
  program.console.setColour(kColourBase);
  markGridWinners(program, gridStepOf(accuracy));
}

NextScreen runAutomaticSelection(Program& program) {
  Console& console = program.console;
  console.clearScreen();
  console.setColour(2);
  console.writeLine("SELEZIONE AUTOMATICA.");
  console.setColour(10);
  console.writeLine("");
  console.writeLine("Accuratezza? (0-9)");
  const KeyText key = console.waitKey();
  if (isEsc(key)) return {ScreenId::ConfirmExit};
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return {ScreenId::ComparisonMenu};
  const int accuracy = key[0] - '0';

  console.clearScreen();
  console.writeText("SELEZIONE AUTOMATICA DI ACCURATEZZA ", false);
  console.writeText(key, false);
  console.writeText(" IN CORSO. ATTENDERE...", true);
  sweepForWinners(program, accuracy);

  // Keys typed during the sweep waited in the queue; the reordering takes them one per outer index.
  try {
    sortBySelection(program.book, [&](int) {
      if (isEsc(console.pollKey())) throw EscDuringReorder{};
    });
  } catch (const EscDuringReorder&) {
    return {ScreenId::ConfirmExit};
  }
  return countLeadingSelected(program);
}

}  // namespace tesorivo
