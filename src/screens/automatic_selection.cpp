// Choice '5': the accuracy, the sweep with its progress figure, the reordering, then the chart.
#include "analysis/automatic_selection.hpp"

#include <span>
#include <string>

#include "book/account_table.hpp"
#include "book/selection.hpp"
#include "screens/screens.hpp"

namespace tesorivo {

namespace {

bool isEsc(const KeyText& key) { return key.size() == 1 && key[0] == key::kEsc; }

// Ends the reordering early; caught right around it.
struct EscDuringReorder {};

// The share of the sweep done, at the top right, written at every point.
class ProgressFigure final : public SweepWatcher {
 public:
  explicit ProgressFigure(Console& console) : console_(console) {}

  void atPoint(double balanceFactor) override {
    // The figure depends on the balance factor alone: formatted once per column.
    if (figure_.empty() || balanceFactor != shownFor_) {
      const PictureValue value = ((balanceFactor + 201) / 401) * 100;
      figure_ = applyPicture("###.## %", std::span<const PictureValue>(&value, 1));
      shownFor_ = balanceFactor;
    }
    console_.placeCursor(1, 65);
    console_.writePictureText(figure_, true);
  }

 private:
  Console& console_;
  double shownFor_ = 0;
  std::string figure_;
};

}  // namespace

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
  console.setColour(kColourBase);
  ProgressFigure progress(console);
  sweepForWinners(program.comparison, program.book, program.profile, accuracy, &progress);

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
