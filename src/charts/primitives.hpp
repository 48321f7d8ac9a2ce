#pragma once
#include <cfloat>
#include <cstdint>

#include "machine/screen_memory.hpp"

namespace tesorivo {

// The three drawing operations of the pixel screen. Coordinates are single-precision reals rounded
// to the nearest pixel (halves to even); off-screen, infinite or NaN positions draw nothing;
// colours use their low 8 bits and anything above 15 draws as 15.
//   void setPixel(ScreenMemory& screen, float x, float y, int colour);
//   void fillBox(ScreenMemory& screen, float x1, float y1, float x2, float y2, int colour);
//   void drawCircle(ScreenMemory& screen, int cx, int cy, float radius, int colour);
// The chart passes call setPixel and fillBox hundreds of thousands of times a drawing, so those two
// are defined here, where the calls can be inlined.

namespace primitives_detail {

// Adding and taking away 1.5 * 2^23 rounds a float below 2^22 in size to a whole number, halves to
// even, as nearbyint does in the default rounding mode, without a library call.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to float");
inline constexpr float kRoundingShift = 12582912.0f;
inline float roundedToEven(float value) { return (value + kRoundingShift) - kRoundingShift; }

// The pixel of a coordinate along an axis of the given size, when it falls on the screen: only
// -0.5 up to size - 0.5, that half excluded, rounds into 0 to size - 1. NaN fails the test.
inline bool screenPixelOf(float value, int size, int& pixel) {
  if (!(value >= -0.5f && value < static_cast<float>(size) - 0.5f)) return false;
  pixel = static_cast<int>(roundedToEven(value));
  return true;
}

// Only the low 8 bits of a colour count; everything past the palette draws white.
inline std::uint8_t paletteColour(int colour) {
  const auto low = static_cast<std::uint8_t>(colour);
  return low > 15 ? std::uint8_t{15} : low;
}

// fillBox of a box wider or taller than one point.
void fillLargerBox(ScreenMemory& screen, float x1, float y1, float x2, float y2, int colour);

}  // namespace primitives_detail

// The text set-ups have no pixels to draw on: the primitives leave them alone.
inline void setPixel(ScreenMemory& screen, float x, float y, int colour) {
  using namespace primitives_detail;
  if (!screen.isGraphics()) return;
  int px = 0;
  int py = 0;
  if (!screenPixelOf(x, kPixelWidth, px) || !screenPixelOf(y, kPixelHeight, py)) return;
  screen.setPixel(px, py, paletteColour(colour));
}

inline void fillBox(ScreenMemory& screen, float x1, float y1, float x2, float y2, int colour) {
  // The finest passes fill boxes of one point: that is one pixel.
  if (x1 == x2 && y1 == y2) {
    setPixel(screen, x1, y1, colour);
  } else {
    primitives_detail::fillLargerBox(screen, x1, y1, x2, y2, colour);
  }
}

void drawCircle(ScreenMemory& screen, int cx, int cy, float radius, int colour);

}  // namespace tesorivo
