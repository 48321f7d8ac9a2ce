#pragma once
#include <string_view>

#include "text/money.hpp"

namespace tesorivo {

struct UsageProfile {
  double declaredOperations = 0;
  double averageBalance = 0;      // in lire, whatever currency it was asked in
  double operationsHundreds = 0;  // floor(declaredOperations / 100)
  double balanceHundreds = 0;     // floor(averageBalance / 100)
};

// The rules the two answers of the usage profile follow. False where the question is asked again:
// an empty text, one the reading rule cannot take, or zero operations. The operations are taken
// without their sign; the balance is read in the currency and kept in lire.
bool takeOperationsAnswer(std::string_view text, UsageProfile& profile);
bool takeBalanceAnswer(std::string_view text, UsageProfile& profile, Currency currency);
// The whole hundreds of both answers, rounded down: of lire for the balance, so that a balance asked
// in euros keeps the precision of 100 lire.
void setWholeHundreds(UsageProfile& profile);

}  // namespace tesorivo
