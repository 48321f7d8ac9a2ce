#pragma once
#include <string_view>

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

// The rules the two answers follow, for callers that have the texts from elsewhere. False where the
// question is asked again: an empty text, one the reading rule cannot take, or zero operations.
// The operations are taken without their sign.
bool takeOperationsAnswer(std::string_view text, UsageProfile& profile);
bool takeBalanceAnswer(std::string_view text, UsageProfile& profile);
// The whole hundreds of both answers, rounded down.
void setWholeHundreds(UsageProfile& profile);

}  // namespace tesorivo
