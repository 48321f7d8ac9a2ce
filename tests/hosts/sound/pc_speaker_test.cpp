/*
 * Checks the generated beep sample by sample at three rates: its length, the ramps at both ends,
 * the constant height between them and the number of half-waves.
 */
#include "hosts/sound/pc_speaker.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tesorivo {
namespace {

TEST(PcSpeaker, TheBeepIsAFifthOfASecondOf800HzRisingAndFallingAtItsEdges) {
  for (const int rate : {48000, 44100, 22050}) {
    const std::vector<std::int16_t> beep = beepSamples(rate);
    ASSERT_EQ(beep.size(), static_cast<std::size_t>(rate / 5)) << rate;
    const std::size_t edge = static_cast<std::size_t>(rate / 500);  // 2 ms
    EXPECT_EQ(beep.front(), 0) << rate;
    // The last sample may be at most one ramp step from silence: 6000 / 96 = 62 at 48000 Hz.
    EXPECT_LE(std::abs(beep.back()), 6000 / static_cast<int>(edge)) << rate;
    EXPECT_LT(std::abs(beep[edge / 2]), 6000) << rate;
    // 160 periods of 800 Hz: 320 half-waves at full height between the edges.
    int signChanges = 0;
    // Zero samples are skipped, so the silent start adds no change; 320 half-waves meet at 319
    // borders.
    int previousSign = 0;
    for (std::size_t i = 0; i < beep.size(); ++i) {
      const int sample = beep[i];
      EXPECT_LE(std::abs(sample), 6000) << rate << " at " << i;
      if (i >= edge && i < beep.size() - edge) {
        EXPECT_EQ(std::abs(sample), 6000) << rate << " at " << i;
      }
      const int sign = (sample > 0) - (sample < 0);
      if (sign != 0 && previousSign != 0 && sign != previousSign) ++signChanges;
      if (sign != 0) previousSign = sign;
    }
    EXPECT_EQ(signChanges, 319) << rate;
  }
  // A rate of zero or below gives no samples.
  EXPECT_TRUE(beepSamples(0).empty());
  EXPECT_TRUE(beepSamples(-48000).empty());
}

}  // namespace
}  // namespace tesorivo
