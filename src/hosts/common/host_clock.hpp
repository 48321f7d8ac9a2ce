#pragma once
#include <cmath>
#include <cstdint>

#include "machine/timer.hpp"

namespace tesorivo {

// The PC timer as a host backend counts it: milliseconds since the backend started, in ticks.
inline Ticks ticksAtMillis(std::uint64_t millis) {
  return static_cast<Ticks>(std::floor(static_cast<double>(millis) * kTicksPerSecond / 1000.0));
}

// The first millisecond at which the timer reads `ticks`.
inline std::uint64_t millisForTicks(Ticks ticks) {
  if (ticks <= 0) return 0;
  auto millis = static_cast<std::uint64_t>(std::ceil(static_cast<double>(ticks) * 1000.0 / kTicksPerSecond));
  while (millis > 0 && ticksAtMillis(millis - 1) >= ticks) --millis;
  while (ticksAtMillis(millis) < ticks) ++millis;
  return millis;
}

}  // namespace tesorivo
