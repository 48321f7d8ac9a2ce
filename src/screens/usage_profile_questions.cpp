// The two questions of the usage profile, on row 23 of the current screen.
#include <string>

#include "screens/screens.hpp"

namespace tesorivo {

void askUsageProfile(Console& console, UsageProfile& profile, Currency currency) {
  // The lire's question as it always was; in euros the sign follows it, so the answer says its unit.
  const std::string balanceQuestion = currency == Currency::Euro
                                          ? "Quale sar\x85 la giacenza media probabile? \xD5 "
                                          : "Quale sar\x85 la giacenza media probabile? ";
  for (;;) {
    console.setColour(11);
    console.placeCursor(23, 15);
    if (takeOperationsAnswer(console.promptText("Quante operazioni farai mediamente sul c/c? "), profile))
      break;
  }
  for (;;) {
    console.placeCursor(23, 1);
    console.writeLine(std::string(80, ' '));
    console.setColour(10);
    console.placeCursor(23, 20);
    if (takeBalanceAnswer(console.promptText(balanceQuestion), profile, currency)) break;
  }
  setWholeHundreds(profile);
}

}  // namespace tesorivo
