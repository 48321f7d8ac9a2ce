#pragma once
// What a display of pixels (the window, the page) shows of the screen at a moment, and the pixels
// themselves: the frame in the display's own colour format, blinking, and the input cursor.
#include <array>
#include <cstdint>

#include "machine/device.hpp"
#include "machine/frame.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// Half a blink period: about two blinks a second, for blinking cells and the input cursor alike.
inline constexpr std::uint64_t kBlinkMillis = 250;
// When the blink next changes phase after atMillis.
inline constexpr std::uint64_t nextBlinkMillis(std::uint64_t atMillis) {
  return atMillis - atMillis % kBlinkMillis + kBlinkMillis;
}

struct ShownFrame {
  std::uint64_t generation = ~std::uint64_t{0};
  bool blinkHidden = false;
  bool cursorOn = false;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool operator==(const ShownFrame&) const = default;
};

// Tells what should be shown at a moment. It remembers whether the screen holds blinking cells, so
// the cells are looked at once per change of the screen, not at every call.
class ShownFrameClock {
 public:
  ShownFrame wanted(const ScreenMemory& screen, const DisplayHints& hints, std::uint64_t atMillis);
  // Whether the picture changes with time alone (blinking cells or the cursor), as of the last wanted().
  bool animated(const DisplayHints& hints) const { return hasBlinking_ || hints.editing; }

 private:
  std::uint64_t scannedGeneration_ = ~std::uint64_t{0};
  bool hasBlinking_ = false;
};

// The 16 PC colours in a display's format, opaque; `pack` takes 0xRRGGBB.
template <class Pack>
std::array<std::uint32_t, 16> displayColours(Pack pack) {
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = pack(kPalette[i]);
  return colours;
}

// Writes the cursor, when it is on, into the frame's own colour numbers (for a display that scales
// the frame itself).
void markCursor(IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown);

// Writes the frame into pixels, a row every pitchPixels, and the cursor when it is on.
void paintFrame(const IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown,
                const std::array<std::uint32_t, 16>& colours, std::uint32_t* pixels, int pitchPixels);

}  // namespace tesorivo
