// How many of the leading records the chart compares.
#include <string>
#include <string_view>

#include "analysis/comparison.hpp"
#include "book/account_table.hpp"
#include "book/selection.hpp"
#include "screens/screens.hpp"

namespace tesorivo {

namespace {

// Choices '3' and '4': the first 3 and the first 12 records.
constexpr double kFirstThreeIndex = 2;
// Both constants are zero-based indexes of the last record compared, so one less than the count:
// 12 records are indexes 0 to 11.
constexpr double kFirstTwelveIndex = 11;

// The texts are CP850 bytes, \x85 being the accented a. The space after it also ends the hex
// escape, which would otherwise swallow a following hex digit.
constexpr std::string_view kChoices[] = {
    " Scegli: '1' per confermare la selezione gi\x85 eventualmente operata",
    "         '2' per selezionare le prime 'x' voci",
    "         '3' per selezionare le prime 3 voci (minimo)",
    "         '4' per selezionare le prime 12 voci (massimo)",
    "         '5' per fare una selezione automatica avanzata",
    "         '6' cambia i dati di ricerca",
};

// Written top-down whatever the screen's height: a long book scrolls the view.
void drawMenu(Program& program) {
  Console& console = program.console;
  console.clearScreen();
  writeAccountTableHeader(console);
  const int last = program.book.lastRecord();
  // Both bounds are inclusive, and a negative last record draws no rows.
  for (int i = 0; i <= last && i <= kLastSlot; ++i)
    writeAccountRowLong(console, program.book, i, program.currency);
  console.setColour(10);
  console.writeLine("");
  console.writeLine("");
  bool first = true;
  for (std::string_view line : kChoices) {
    if (!first) console.writeLine("");
    console.writeLine(line);
    first = false;
  }
}

// '1' to '6', or 0 for any other key text.
char menuChoice(const KeyText& key) {
  // The size test comes first, so key[0] is never read from an empty text.
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '6') return key[0];
  return 0;
}

}  // namespace

NextScreen showComparisonMenu(Program& program) {
  Console& console = program.console;
  Comparison& comparison = program.comparison;
  // Leaving the switch with continue redraws the whole menu; the other choices return the next
  // screen.
  for (;;) {
    drawMenu(program);
    // Other keys, ESC included, are dropped here without a redraw.
    char choice = 0;
    while (choice == 0) choice = menuChoice(console.waitKey());
    switch (choice) {
      case '1':
        return countLeadingSelected(program);
      case '2': {
        console.writeLine("");
        console.writeLine("");
        const std::string count = console.promptText("Quante voci selezioni? ");
        // An empty answer goes back to the menu with the previous lastComparedIndex untouched.
        if (count.empty()) continue;
        comparison.lastComparedIndex = comparedIndexOfCount(count);
        return {ScreenId::ChartScreen};
      }
      case '3':
        comparison.lastComparedIndex = kFirstThreeIndex;
        return {ScreenId::ChartScreen};
      case '4':
        comparison.lastComparedIndex = kFirstTwelveIndex;
        return {ScreenId::ChartScreen};
      case '5':
        return {ScreenId::AutomaticSelection};
      // Only '6' gets here, as menuChoice lets through nothing outside '1' to '6'.
      default:
        askUsageProfile(console, program.profile, program.currency);
        if (program.watcher != nullptr) program.watcher->profileTaken(program);
        continue;
    }
  }
}

// Also ends the automatic selection, which calls it once sortBySelection has reordered the book.
// The index must be stored before the chart screen opens, since drawChart is handed the
// comparison.
NextScreen countLeadingSelected(Program& program) {
  program.comparison.lastComparedIndex = lastLeadingSelected(program.book);
  return {ScreenId::ChartScreen};
}

}  // namespace tesorivo
