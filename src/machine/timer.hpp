#pragma once
#include <cmath>
#include <cstdint>

namespace tesorivo {

// Ticks of the PC timer, about 18.2 a second.
using Ticks = std::int64_t;
inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

// 18 ticks a second plus one for every 5 seconds, to the nearest: 3 seconds are 55 ticks.
constexpr Ticks ticksForSeconds(int seconds) {
  const double exact = seconds * 18.2;
  return static_cast<Ticks>(exact + 0.5);
}

}  // namespace tesorivo
