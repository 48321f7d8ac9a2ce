#pragma once
// A line the host has to say (where a screenshot went), drawn over the window's pixels, so that it
// shows in full screen too, where there is no title bar; placed where it covers none of the picture.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/display/frame_fit.hpp"

namespace tesorivo {

struct OverlayLayout {
  PixelRect box;         // empty: no room for it
  int scale = 1;         // of the glyphs
  int glyphHeight = 16;  // 16: the 8x16 glyphs; 8: the 8x8 ones, where the picture has less room
  std::string text;      // CP850, cut at the front ("...") to fit
};

// A UTF-8 text (a path) as CP850, a '?' for each character CP850 lacks or a control character.
std::string overlayTextOf(std::string_view utf8);

// The line at the foot of an output of that size: 8x16 glyphs at a whole scale that grows with the
// output's height, a box at the bottom left.
OverlayLayout layoutOverlay(std::string_view cp850Text, PixelSize output);

// The output columns the line may take: those of its box at the foot and one glyph pixel round it.
PixelRect overlayColumns(std::string_view cp850Text, PixelSize output);

// The line where it hides nothing of the picture. plainRows holds, for each row of the output, the
// one colour every pixel of overlayColumns() shows in that row, or -1 where they are not all alike.
// The box goes at the left of the lowest place where it and one glyph pixel round it lie over rows
// of a single colour, with 8x16 glyphs where they fit there, else 8x8 ones; the box is empty when no
// place has room even for those.
OverlayLayout placeOverlay(std::string_view cp850Text, PixelSize output, const std::vector<int>& plainRows);

// Paints the box and its text into 0xFFRRGGBB pixels of the output it was laid out for.
void drawOverlay(const OverlayLayout& layout, std::uint32_t* pixels, int pitchPixels);

}  // namespace tesorivo
