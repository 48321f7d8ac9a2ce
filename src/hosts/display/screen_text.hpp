#pragma once
// The screen's text for those who read it rather than see it (a screen reader on the page).
#include <cstdint>
#include <string>
#include <vector>

#include "machine/screen_memory.hpp"

namespace tesorivo {

// One line per row of the screen (on the pixel screen, its 80x60 grid of text cells) in UTF-8,
// trailing blanks removed, each ended by '\n'. Line drawing and blocks (the logo, frames) and cells a
// drawing has covered read as blanks: they are pictures, not words.
// A row of slashes alone (the logo's line art) reads blank too.
std::string screenText(const ScreenMemory& screen);
// The colour of each of those lines: that of its first character that reads as text (a blinking
// colour as its steady one), 0 for a line that reads blank.
std::vector<std::uint8_t> screenTextColours(const ScreenMemory& screen);

}  // namespace tesorivo
