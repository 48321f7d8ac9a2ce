/*
 * Chooses a terminal's colour depth from two strings and maps 24-bit colours onto the fixed part
 * of the 256-colour palette by exhaustive search. nearestXterm256 measures entries 16 to 255 with
 * rgbDistance against the values xterm256Colour computes. pcTable runs that search for the 16 PC
 * colours and keeps the result, so xterm256OfPcColour is then a plain array lookup.
 */
#include "hosts/terminal/xterm_colours.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "machine/frame.hpp"

namespace tesorivo {

namespace {

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

bool contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

// Computed once: the PC palette never changes.
const std::array<int, 16>& pcTable() {
  // The initialiser runs on the first call; the language makes concurrent first callers wait until
  // the table is complete.
  static const std::array<int, 16> table = [] {
    std::array<int, 16> entries{};
    for (int i = 0; i < 16; ++i)
      entries[static_cast<std::size_t>(i)] = nearestXterm256(kPalette[static_cast<std::size_t>(i)]);
    return entries;
  }();
  return table;
}

}  // namespace

// Each channel becomes signed before the subtraction, which would wrap in unsigned arithmetic.
// Bits above the low 24 are ignored, and the largest result is 3 * 255 * 255 = 195075.
long rgbDistance(std::uint32_t a, std::uint32_t b) {
  const long dr = static_cast<long>((a >> 16) & 0xFF) - static_cast<long>((b >> 16) & 0xFF);
  const long dg = static_cast<long>((a >> 8) & 0xFF) - static_cast<long>((b >> 8) & 0xFF);
  const long db = static_cast<long>(a & 0xFF) - static_cast<long>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

ColourDepth announcedTerminalColours(const char* term, const char* colourTerm) {
  if (contains(colourTerm, "truecolor") || contains(colourTerm, "24bit")) return ColourDepth::TrueColour;
  constexpr std::string_view kSuffix = "256color";
  const std::string_view name = term != nullptr ? std::string_view(term) : std::string_view();
  // The size is tested first because the unsigned subtraction would wrap on a shorter name and
  // substr would throw.
  if (name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
    return ColourDepth::Xterm256;
  }
  return ColourDepth::Ansi16;
}

std::uint32_t xterm256Colour(int index) {
  if (index < 16 || index > 255) return 0;
  if (index >= 232) {
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  const auto level = [](int step) {
    return static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(step)]);
  };
  // Red counts in 36s, green in 6s and blue in ones: index 208 gives cube 192, steps 5, 2 and 0,
  // hence 0xFF8700.
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

int nearestXterm256(std::uint32_t rgb) {
  int best = 16;
  long bestDistance = rgbDistance(rgb, xterm256Colour(16));
  for (int index = 17; index <= 255; ++index) {
    const long d = rgbDistance(rgb, xterm256Colour(index));
    if (d < bestDistance) {
      best = index;
      bestDistance = d;
    }
  }
  return best;
}

// The mask keeps the index within the table: 16 gives entry 0.
int xterm256OfPcColour(int pcColour) { return pcTable()[static_cast<std::size_t>(pcColour & 15)]; }

}  // namespace tesorivo
