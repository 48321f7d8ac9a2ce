#include "analysis/usage_profile.hpp"

#include <cmath>
#include <string>

#include "console/console.hpp"

namespace tesorivo {

namespace {
// The number of an answer, or nothing when the reading rule cannot take it (too large, or a type
// mark that does not fit): such an answer is asked again like an empty one.
bool readAnswer(const std::string& text, double& value) {
  const NumberReading reading = readNumberChecked(text);
  value = reading.value;
  return reading.status == NumberStatus::Ok;
}
}  // namespace

void askUsageProfile(Console& console, UsageProfile& profile) {
  for (;;) {
    console.setColour(11);
    console.placeCursor(23, 15);
    const std::string operations = console.promptText("Quante operazioni farai mediamente sul c/c? ");
    double value = 0;
    if (operations.empty() || !readAnswer(operations, value)) continue;
    profile.declaredOperations = std::fabs(value);
    if (profile.declaredOperations != 0) break;
  }
  for (;;) {
    console.placeCursor(23, 1);
    console.writeLine(std::string(80, ' '));
    console.setColour(10);
    console.placeCursor(23, 20);
    const std::string balance = console.promptText("Quale sar\x85 la giacenza media probabile? ");
    double value = 0;
    if (balance.empty() || !readAnswer(balance, value)) continue;
    profile.averageBalance = value;
    break;
  }
  profile.balanceHundreds = std::floor(profile.averageBalance / 100);
  profile.operationsHundreds = std::floor(profile.declaredOperations / 100);
}

}  // namespace tesorivo
