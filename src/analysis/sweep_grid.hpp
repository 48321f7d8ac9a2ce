#pragma once
#include <array>
#include <cstddef>
#include <span>

namespace tesorivo {

// The accuracy digit's grid step, in percent: 50 for 0 down to 5 for 9.
inline double gridStepOf(int accuracy) { return (10 - accuracy) * 5.0; }

// The sweep's grid, a column at a time: balance factors from -200 and, for each, the operations
// factors from 0, both advancing by the step while they do not pass 200 and 250. Steps of 1 and
// more (every accuracy's) give at most 251 operations factors a column.
template <class VisitColumn>
void forEachGridColumn(double gridStep, VisitColumn&& visit) {
  if (!(gridStep > 0)) return;
  std::array<double, 251> operations{};
  for (double balanceFactor = -200; balanceFactor <= 200; balanceFactor += gridStep) {
    std::size_t count = 0;
    for (double operationsFactor = 0; operationsFactor <= 250 && count < operations.size();
         operationsFactor += gridStep) {
      operations[count++] = operationsFactor;
    }
    visit(balanceFactor, std::span<const double>(operations.data(), count));
  }
}

template <class Visit>
void forEachGridPoint(double gridStep, Visit&& visit) {
  forEachGridColumn(gridStep, [&](double balanceFactor, std::span<const double> operations) {
    for (double operationsFactor : operations) visit(balanceFactor, operationsFactor);
  });
}

}  // namespace tesorivo
