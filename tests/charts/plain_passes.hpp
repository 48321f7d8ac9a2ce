#pragma once
// The nine passes evaluated the plain way: every grid point ranked in full with rankScenario, every
// coordinate computed afresh, the primitives called in the described order. The chart's oracle in
// the tests and the straightforward kernel the chart benchmark measures itself against.
#include <cmath>
#include <cstddef>

#include "analysis/yield_model.hpp"
#include "charts/primitives.hpp"

namespace tesorivo::chart_test {

// Draws the passes onto the screen with the comparison given. goOn() is asked at every poll, before
// and after every column; when it says no, the drawing stops there.
template <class GoOn>
void plainPasses(ScreenMemory& screen, Comparison& comparison, const AccountBook& book,
                 const UsageProfile& profile, int colourBase, GoOn&& goOn) {
  comparison.parameters = {1, 0.27000001072883606, 0, 0};
  for (int p = 9; p >= -7; p -= 2) {
    const double r = p >= 0 ? p : 0;
    const double s = 2 * r + 1;
    for (double bf = -200 + r; bf <= 200; bf += s) {
      if (!goOn()) return;
      const double a = bf * 0.00039999998989515007 + 0.6000000238418579;
      for (double of = r; of <= 250; of += s) {
        rankScenario(comparison, book, profile, bf, of);
        const int c = colourBase + static_cast<int>(comparison.bestIndex) + 1;
        const double v = comparison.ranking[0].relativeYield;
        const double L = std::log(std::fabs(v));
        // Relative yields that are not all finite give the point no height.
        bool finite = true;
        for (double r = 0; r <= comparison.lastComparedIndex; r += 1)
          finite = finite && std::isfinite(comparison.ranking[static_cast<std::size_t>(r)].relativeYield);
        if (finite && v != 0 && std::isfinite(L)) {
          setPixel(screen, static_cast<float>(bf + 280), static_cast<float>(280 - L * 9), c);
          const double X =
              std::cos(a) * 0.4000000059604645 * bf + of * 0.6000000238418579 * std::sin(a) + 520;
          const double Y =
              -bf * std::sin(a) * 0.4000000059604645 + std::cos(a) * of * 0.6000000238418579 + 200 + L * 9;
          const int m = static_cast<int>(std::nearbyint(bf + of)) % 2;
          setPixel(screen, static_cast<float>(X), static_cast<float>(Y), c + 8 * m);
        }
        fillBox(screen, static_cast<float>(280 - r + bf), static_cast<float>(200 - r + of),
                static_cast<float>(bf + 280 + r), static_cast<float>(of + 200 + r), c);
      }
      if (!goOn()) return;
    }
    for (int radius = 0; radius <= 30; radius += 3)
      drawCircle(screen, 380, 325, static_cast<float>(radius), 0);
  }
}

}  // namespace tesorivo::chart_test
