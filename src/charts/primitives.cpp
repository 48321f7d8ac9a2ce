#include "charts/primitives.hpp"

#include <algorithm>

namespace tesorivo {

namespace {

// The pixel a coordinate falls on: nearest whole number, halves to even. NaN, infinities and
// positions beyond the 16-bit range give nothing, so no out-of-range conversion can happen.
bool pixelOf(float value, int& pixel) {
  if (!(value > -32769.0f && value < 32768.0f)) return false;
  const float rounded = primitives_detail::roundedToEven(value);
  if (rounded < -32768.0f || rounded > 32767.0f) return false;
  pixel = static_cast<int>(rounded);
  return true;
}

bool onScreen(long long x, long long y) { return x >= 0 && x < kPixelWidth && y >= 0 && y < kPixelHeight; }

void plot(ScreenMemory& screen, long long x, long long y, std::uint8_t colour) {
  if (onScreen(x, y)) screen.setPixel(static_cast<int>(x), static_cast<int>(y), colour);
}

}  // namespace

void primitives_detail::fillLargerBox(ScreenMemory& screen, float x1, float y1, float x2, float y2,
                                      int colour) {
  if (!screen.isGraphics()) return;
  int ax = 0, ay = 0, bx = 0, by = 0;
  if (!pixelOf(x1, ax) || !pixelOf(y1, ay) || !pixelOf(x2, bx) || !pixelOf(y2, by)) return;
  int left = std::min(ax, bx);
  int right = std::max(ax, bx);
  int top = std::min(ay, by);
  int bottom = std::max(ay, by);
  if (right < 0 || left > kPixelWidth - 1 || bottom < 0 || top > kPixelHeight - 1) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kPixelWidth - 1);
  bottom = std::min(bottom, kPixelHeight - 1);
  screen.fillRectangle(left, top, right, bottom, paletteColour(colour));
}

void drawCircle(ScreenMemory& screen, int cx, int cy, float radius, int colour) {
  if (!screen.isGraphics()) return;
  int r = 0;
  // A negative radius has no circle.
  if (!pixelOf(radius, r) || r < 0) return;
  const std::uint8_t c = primitives_detail::paletteColour(colour);
  // Wide enough that a centre anywhere in int range plus the radius cannot overflow.
  const long long x0 = cx;
  const long long y0 = cy;
  long long x = 0;
  long long y = r;
  long long d = 1 - y;
  for (;;) {
    plot(screen, x0 + x, y0 + y, c);
    plot(screen, x0 - x, y0 + y, c);
    plot(screen, x0 + x, y0 - y, c);
    plot(screen, x0 - x, y0 - y, c);
    plot(screen, x0 + y, y0 + x, c);
    plot(screen, x0 - y, y0 + x, c);
    plot(screen, x0 + y, y0 - x, c);
    plot(screen, x0 - y, y0 - x, c);
    if (x >= y) return;
    if (d >= 0) {
      d += 2 - 2 * y;
      --y;
    }
    d += 2 * x + 3;
    ++x;
  }
}

}  // namespace tesorivo
