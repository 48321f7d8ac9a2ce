#pragma once
// The colours a terminal offers, and the 256-colour palette for those that offer it but not 24-bit.
#include <cstdint>

namespace tesorivo {

// The 16 ANSI colours (which follow the terminal's theme), the 256-colour palette, or 24-bit colour.
enum class ColourDepth { Ansi16, Xterm256, TrueColour };

// What the terminal announces: 24-bit where COLORTERM says "truecolor" or "24bit"; the 256-colour
// palette where TERM ends in "256color"; else the 16 ANSI colours. Either may be null (unset).
ColourDepth announcedTerminalColours(const char* term, const char* colourTerm);

// The colour of a palette entry 16-255 as 0xRRGGBB: the 6x6x6 cube (levels 0, 95, 135, 175, 215,
// 255), then 24 greys from 8 to 238. Entries 0-15 follow the terminal's theme and have no fixed colour.
std::uint32_t xterm256Colour(int index);

// The squared distance of two 0xRRGGBB colours.
long rgbDistance(std::uint32_t a, std::uint32_t b);

// The entry of 16-255 nearest to an RGB colour (plain RGB distance; the lower entry on a tie). The
// first 16 are never used, so brown stays brown whatever the theme.
int nearestXterm256(std::uint32_t rgb);

// The entry for each of the 16 PC colours.
int xterm256OfPcColour(int pcColour);

}  // namespace tesorivo
