#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/screen_memory.hpp"

namespace tesorivo {

// The 16 PC colours as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPalette;

// The screen as palette indices: 640x480 for the pixel screen, 640x400 for 80x25 (8x16 glyphs),
// 640x344 for 80x43 (8x8 glyphs). Blinking cells show in their visible phase unless blinkHidden.
struct IndexedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height colour numbers
};
void renderFrame(const ScreenMemory& screen, IndexedFrame& frame, bool blinkHidden = false);

}  // namespace tesorivo
