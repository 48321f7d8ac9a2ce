#pragma once
#include <string>

#include "machine/screen_memory.hpp"

namespace tesorivo {

// One line per row of the 80 characters in UTF-8 (a pixel-screen cell drawn over reads "░"),
// an empty line, then one line per row of colour digits (0-9, a-v; "." for a drawn-over cell).
std::string textDump(const ScreenMemory& screen);

}  // namespace tesorivo
