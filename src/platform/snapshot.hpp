#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen_memory.hpp"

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

// An 8-bit indexed PNG with the 16 palette entries and no time or text chunks. False on failure.
bool writePng(const std::filesystem::path& path, const IndexedFrame& frame);

// One line per row of the 80 characters in UTF-8 (a pixel-screen cell drawn over reads "░"),
// an empty line, then one line per row of colour digits (0-9, a-v; "." for a drawn-over cell).
std::string textDump(const ScreenMemory& screen);

}  // namespace tesorivo
