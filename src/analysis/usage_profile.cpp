#include "analysis/usage_profile.hpp"

#include <cmath>

#include "text/number_reading.hpp"

namespace tesorivo {

namespace {
// The number of an answer, or nothing when the reading rule cannot take it (too large, or a type
// mark that does not fit): such an answer is asked again like an empty one.
bool readAnswer(std::string_view text, double& value) {
  const NumberReading reading = readNumberChecked(text);
  value = reading.value;
  return reading.status == NumberStatus::Ok;
}
}  // namespace

bool takeOperationsAnswer(std::string_view text, UsageProfile& profile) {
  double value = 0;
  if (text.empty() || !readAnswer(text, value)) return false;
  profile.declaredOperations = std::fabs(value);
  return profile.declaredOperations != 0;
}

bool takeBalanceAnswer(std::string_view text, UsageProfile& profile, Currency currency) {
  double value = 0;
  if (text.empty() || !readAnswer(text, value)) return false;
  // A euro balance whose lire lie beyond a double is asked again, as a number beyond it is.
  const double lire = lireOf(value, currency);
  if (!std::isfinite(lire)) return false;
  profile.averageBalance = lire;
  return true;
}

void setWholeHundreds(UsageProfile& profile) {
  profile.balanceHundreds = std::floor(profile.averageBalance / 100);
  profile.operationsHundreds = std::floor(profile.declaredOperations / 100);
}

}  // namespace tesorivo
