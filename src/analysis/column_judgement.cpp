#include "analysis/column_judgement.hpp"

namespace tesorivo {

void judgeColumn(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                 double balanceFactor, std::span<const double> operationsFactors,
                 std::span<BestOfScenario> out) {
  for (std::size_t i = 0; i < operationsFactors.size(); ++i) {
    out[i] = bestOfScenario(comparison, book, profile, balanceFactor, operationsFactors[i]);
  }
}

}  // namespace tesorivo
