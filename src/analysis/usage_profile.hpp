#pragma once
#include <string_view>

namespace tesorivo {

struct UsageProfile {
  double declaredOperations = 0;
  double averageBalance = 0;
  double operationsHundreds = 0;  // floor(declaredOperations / 100)
  double balanceHundreds = 0;     // floor(averageBalance / 100)
};

// The rules the two answers of the usage profile follow. False where the question is asked again:
// an empty text, one the reading rule cannot take, or zero operations. The operations are taken
// without their sign.
bool takeOperationsAnswer(std::string_view text, UsageProfile& profile);
bool takeBalanceAnswer(std::string_view text, UsageProfile& profile);
// The whole hundreds of both answers, rounded down.
void setWholeHundreds(UsageProfile& profile);

}  // namespace tesorivo
