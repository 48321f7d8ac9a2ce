// The hub: the account table, the help lines and the three-key command line.
#include <optional>
#include <string_view>

#include "book/account_table.hpp"
#include "screens/screens.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {

namespace {

constexpr std::string_view kHelp2 =
    "       'I' per inserire, 'M' per modificare; 'INVIO', 'ESC', 'OK', 'VIA', 'VAI'.";

bool isCommandKey(const KeyText& key) {
  if (key.size() != 1) return false;
  const char c = key[0];
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// The screen the buffer's command opens; empty for a command that leads nowhere.
std::optional<NextScreen> parseCommand(const Program& program) {
  std::string letters;
  std::string digits;
  // Digits and letters may be mixed, as each kind keeps its own order: "1S2" reads as letter S and
  // number 12.
  for (char c : program.commandBuffer) (c >= 'A' && c <= 'Z' ? letters : digits) += c;
  // "OK" counts wherever its two letters end up adjacent, as in "5OK"; VAI and VIA must be all the
  // letters there are.
  if (letters.find("OK") != std::string::npos || letters == "VAI" || letters == "VIA") {
    return NextScreen{ScreenId::ComparisonMenu};
  }
  const int number = static_cast<int>(readNumber(digits));
  const int last = program.book.lastRecord();
  // Record numbers count from 1, so the highest is last + 1. The test stands before the switch, so
  // 'I' needs a number in that range too, although insertRecord is not given it.
  if (number > last + 1 || number == 0 || letters.empty()) return std::nullopt;
  // The oldest letter decides. Typing 1S after "VIA" leaves "A1S", whose A opens nothing; typing
  // 01S pushes out all three old letters and toggles record 1.
  switch (letters[0]) {
    case 'S':
      return NextScreen{ScreenId::ToggleSelection, number};
    case 'I':
      // A full book takes no more records.
      if (last >= kLastSlot) return std::nullopt;
      return NextScreen{ScreenId::InsertRecord};
    case 'E':
      return NextScreen{ScreenId::DeleteRecord, number};
    case 'M':
      return NextScreen{ScreenId::ModifyRecord, number};
    default:
      return std::nullopt;
  }
}

NextScreen commandLoop(Program& program) {
  Console& console = program.console;
  for (;;) {
    console.setColour(11);
    console.placeCursor(58, 12);
    console.writeLine(program.commandBuffer);
    const KeyText key = console.waitKey();
    if (key == KeyText(1, key::kEnter)) {
      if (std::optional<NextScreen> next = parseCommand(program)) return *next;
      continue;  // ignored: the buffer stays as it is
    }
    if (key == KeyText(1, key::kEsc)) return {ScreenId::ConfirmExit};
    // The oldest key drops out as the new one enters, which keeps the length at three. substr(1)
    // would throw on an empty buffer; showMainScreen fills it before the first loop.
    if (isCommandKey(key)) program.commandBuffer = program.commandBuffer.substr(1) + key;
  }
}

}  // namespace

NextScreen showMainScreen(Program& program) {
  program.console.clearScreen();
  program.commandBuffer = "VIA";
  return redrawMainScreen(program);
}

// Nothing is cleared here, so a caller that leaves fewer rows clears first, as deleteRecord does.
// With the buffer kept, Enter repeats the last command.
NextScreen redrawMainScreen(Program& program) {
  Console& console = program.console;
  writeAccountTableHeader(console);
  const int last = program.book.lastRecord();
  for (int i = 0; i <= last; ++i) writeAccountRowLong(console, program.book, i, program.currency);
  console.setColour(2);
  console.placeCursor(55, 1);
  console.writeText("Premi: Numeri da 1 a", false);
  console.writeNumber(program.book.lastRecordIndex + 1, false);
  console.writeLine("pi\x97: 'S' per (de)selezionare, 'E' per eliminare,");
  console.writeLine(kHelp2);
  console.setColour(3);
  console.placeCursor(58, 1);
  console.writeLine("Inserisci: ");
  return commandLoop(program);
}

// Keys other than S and N draw the question again. N goes to the fresh entry, so the buffer
// returns to "VIA".
NextScreen confirmExit(Program& program) {
  Console& console = program.console;
  for (;;) {
    console.setColour(12);
    console.clearScreen();
    console.writeLine("");
    console.writeLine("       Tesorivo. Vuoi davvero terminare? (S/N)");
    const KeyText key = console.waitKey();
    if (key == "S") console.endProgram();
    if (key == "N") return {ScreenId::MainScreen};
  }
}

}  // namespace tesorivo
