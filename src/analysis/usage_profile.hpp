#pragma once

namespace tesorivo {

class Console;

struct UsageProfile {
  double declaredOperations = 0;
  double averageBalance = 0;
  double operationsHundreds = 0;  // floor(declaredOperations / 100)
  double balanceHundreds = 0;     // floor(averageBalance / 100)
};

// Asks the two questions on row 23 of the current screen and fills the profile.
void askUsageProfile(Console& console, UsageProfile& profile);

}  // namespace tesorivo
