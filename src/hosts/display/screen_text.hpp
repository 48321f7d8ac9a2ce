#pragma once
// The screen's text for those who read it rather than see it (a screen reader on the page).
#include <string>

#include "machine/screen_memory.hpp"

namespace tesorivo {

// One line per row of the screen (on the pixel screen, its 80x60 grid of text cells) in UTF-8,
// trailing blanks removed, each ended by '\n'. Line drawing and blocks (the logo, frames) and cells a
// drawing has covered read as blanks: they are pictures, not words.
std::string screenText(const ScreenMemory& screen);

}  // namespace tesorivo
