/*
 * Checks how the text of a delay setting becomes milliseconds, with 50 for whatever is not a plain
 * whole number.
 */
#include "hosts/terminal/escape_delay.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tesorivo {
namespace {

TEST(EscapeDelay, EscdelayIsWholeMillisecondsElseTheDefault) {
  struct Case {
    const char* value;
    int millis;
  };
  // Zero is a valid delay. A value one above the largest 32-bit int falls back to 50 rather than
  // being clamped.
  const std::vector<Case> cases = {
      {nullptr, 50},
      {"", 50},
      {"0", 0},
      {"25", 25},
      {"1000", 1000},
      {"2147483647", 2147483647},
      {"2147483648", 50},
      {"-5", 50},
      {"abc", 50},
      {"10ms", 50},
      {"1.5", 50},
      {" 10", 50},
      {"99999999999999999999", 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(escapeDelayMillis(c.value), c.millis) << (c.value ? c.value : "(unset)");
  EXPECT_EQ(kDefaultEscapeDelayMillis, 50);
}

}  // namespace
}  // namespace tesorivo
