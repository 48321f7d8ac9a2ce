#include "hosts/display/contrast_palette.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/frame.hpp"

namespace tesorivo {
namespace {

int channelOf(std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

TEST(HighContrastPalette, EveryColourReadsOnBlackAndKeepsItsFamily) {
  // WCAG's own figures: black on white, and the PC's red, which is too dark to read on black.
  EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21, 1e-9);
  EXPECT_NEAR(contrastRatio(0x000000, 0x000000), 1, 1e-9);
  EXPECT_LT(contrastRatio(kPalette[4], 0x000000), 3);

  EXPECT_EQ(kHighContrastPalette[0], 0x000000u);
  for (std::size_t i = 1; i < 16; ++i) {
    SCOPED_TRACE("colour " + std::to_string(i));
    EXPECT_GE(contrastRatio(kHighContrastPalette[i], 0x000000), 4.5);
    // The same family: the channels stand in the same order as in the PC's colour.
    for (int a : {0, 8, 16}) {
      for (int b : {0, 8, 16}) {
        const int was = channelOf(kPalette[i], a) - channelOf(kPalette[i], b);
        const int now = channelOf(kHighContrastPalette[i], a) - channelOf(kHighContrastPalette[i], b);
        EXPECT_EQ((was > 0) - (was < 0), (now > 0) - (now < 0)) << a << " against " << b;
      }
    }
    // Told apart from every other: far from each in colour.
    for (std::size_t j = 0; j < i; ++j) {
      double square = 0;
      for (int shift : {0, 8, 16}) {
        const int d = channelOf(kHighContrastPalette[i], shift) - channelOf(kHighContrastPalette[j], shift);
        square += d * d;
      }
      EXPECT_GE(std::sqrt(square), 64) << "against colour " << j;
    }
  }
}

}  // namespace
}  // namespace tesorivo
