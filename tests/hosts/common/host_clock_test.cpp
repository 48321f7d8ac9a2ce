#include "hosts/common/host_clock.hpp"

#include <gtest/gtest.h>

namespace tesorivo {
namespace {

TEST(HostClock, TicksRunAtThePcRate) {
  EXPECT_EQ(ticksAtMillis(0), 0);
  EXPECT_EQ(ticksAtMillis(1000), 18);  // 18.2 ticks a second
  EXPECT_EQ(ticksAtMillis(10000), 182);
  // The logo's 3-second pause, 55 ticks, ends a little after 3 seconds.
  EXPECT_GT(millisForTicks(55), 3000u);
  EXPECT_LT(millisForTicks(55), 3030u);
}

TEST(HostClock, MillisForTicksIsTheFirstMillisecondReadingThatTick) {
  for (Ticks t = 1; t < 2000; t += 7) {
    const std::uint64_t at = millisForTicks(t);
    EXPECT_EQ(ticksAtMillis(at), t) << t;
    EXPECT_EQ(ticksAtMillis(at - 1), t - 1) << t;
  }
  EXPECT_EQ(millisForTicks(0), 0u);
  EXPECT_EQ(millisForTicks(-5), 0u);
}

}  // namespace
}  // namespace tesorivo
