#pragma once
// A line the host has to say (where a screenshot went), drawn over the window's pixels at its foot,
// so that it shows in full screen too, where there is no title bar.
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/display/frame_fit.hpp"

namespace tesorivo {

struct OverlayLayout {
  PixelRect box;     // empty: the output has no room for it
  int scale = 1;     // of the 8x16 glyphs
  std::string text;  // CP850, cut at the front ("...") to fit
};

// A UTF-8 text (a path) as CP850, a '?' for each character CP850 lacks or a control character.
std::string overlayTextOf(std::string_view utf8);

// Where the line goes in an output of that size: the glyphs at a whole scale that grows with the
// output's height, a box at the bottom left of the output.
OverlayLayout layoutOverlay(std::string_view cp850Text, PixelSize output);

// Paints the box and its text into 0xFFRRGGBB pixels of the output it was laid out for.
void drawOverlay(const OverlayLayout& layout, std::uint32_t* pixels, int pitchPixels);

}  // namespace tesorivo
