// The chart screen's text: the compared accounts as the map's legend, and the scales.
#include "charts/chart_screen.hpp"

#include <string_view>

#include "app/screens.hpp"
#include "book/account_table.hpp"
#include "charts/chart_passes.hpp"

namespace tesorivo {

namespace {

// The literal 0 stands in column 36, whose eight-pixel cell starts at x 280, where the passes draw
// balance factor 0.
constexpr std::string_view kBalanceRight = "                                   0         ####.# M";
constexpr std::string_view kScaleRight =
    "####.# M |                         |            |           | ###.# M";
constexpr std::string_view kBalanceLeft = "                  ####.# M         0";
constexpr std::string_view kScaleLeft =
    "####.# M |            |            |            |           | ###.# M";
constexpr std::string_view kOperationsLabel = "#### Op.-";

void writeScales(Program& program) {
  Console& console = program.console;
  const UsageProfile& profile = program.profile;
  const double balance = profile.averageBalance;
  // kScaleStep is 200 divided by a million, so a balanceHundreds of 10000 gives ends of -2 and 2,
  // shown in M.
  const double leftEnd = -profile.balanceHundreds * kScaleStep;
  const double rightEnd = profile.balanceHundreds * kScaleStep;
  console.setColour(11);
  // A balance of exactly 0 writes both layouts, the second over the first.
  if (balance >= 0) {
    console.placeCursor(23, 1);
    console.writeWithPicture(kBalanceRight, {balance / 1000000}, true);
    console.placeCursor(24, 1);
    console.writeWithPicture(kScaleRight, {leftEnd, rightEnd}, true);
  }
  if (balance <= 0) {
    console.placeCursor(23, 1);
    console.writeWithPicture(kBalanceLeft, {balance / 1000000}, true);
    console.placeCursor(24, 1);
    console.writeWithPicture(kScaleLeft, {leftEnd, rightEnd}, true);
  }
}

void writeChartLabels(Program& program) {
  Console& console = program.console;
  const double hundreds = program.profile.operationsHundreds;
  console.setColour(3);
  console.placeCursor(20, 70);
  console.writeLine("Grafico 2D");
  console.placeCursor(25, 1);
  console.writeWithPicture(kOperationsLabel, {0.0}, true);
  console.placeCursor(30, 70);
  console.writeLine("Grafico 3D");
  console.placeCursor(41, 1);
  // The three labels stand for 0, 100 and 200 times operationsHundreds: with 3 they read 0, 300
  // and 600.
  console.writeWithPicture(kOperationsLabel, {hundreds * 100}, true);
  console.placeCursor(57, 1);
  console.writeWithPicture(kOperationsLabel, {200 * hundreds}, true);
}

void writeChartText(Program& program) {
  Console& console = program.console;
  console.clearScreen();
  const double last = cappedComparedIndex(program.comparison.lastComparedIndex);
  // The capped value replaces the comparison's own, so whatever reads the index after this sees
  // the chart's limit.
  program.comparison.lastComparedIndex = last;
  writeLegendHeader(console);
  // A fractional last index keeps its whole part of rows.
  for (int i = 0; i <= last; ++i) writeAccountRowShort(console, program.book, i);
  writeScales(program);
  writeChartLabels(program);
}

}  // namespace

double cappedComparedIndex(double last) {
  // Written as a negation so that a NaN also becomes 2. An index of 1 gives 2, 7.5 stays as it is
  // and 40 gives 11; the legend then has three to twelve rows, ending at row 15 at the latest,
  // above the first label in row 20.
  if (!(last >= 2)) last = 2;
  if (last > 11) last = 11;
  return last;
}

bool drawChartScreen(Program& program) {
  // The text must come before the passes, because it begins by clearing the screen and would wipe
  // their pixels.
  writeChartText(program);
  return renderChartPasses(program);
}

NextScreen showChartScreen(Program& program) {
  // The key wait holds a finished chart on the screen; when the drawing returns false, the main
  // screen follows at once.
  if (drawChartScreen(program)) program.console.waitKey();
  return NextScreen{ScreenId::MainScreen};
}

}  // namespace tesorivo
