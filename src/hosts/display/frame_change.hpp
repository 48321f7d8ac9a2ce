#pragma once
// What changed between two pictures of the screen, so that a display sends on only those pixels: the
// window repaints them at its scale, the page puts them into its canvas.
#include <array>
#include <cstdint>

#include "hosts/display/frame_fit.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

// A picture as a display holds it: rows of pixels one after another, each pixel `bytesPerPixel`
// bytes (the frame's colour numbers, a page's RGBA).
struct PixelRows {
  const std::uint8_t* bytes = nullptr;
  PixelSize size;
  int bytesPerPixel = 1;
};
inline PixelRows pixelRowsOf(const IndexedFrame& frame) {
  return {frame.pixels.data(), {frame.width, frame.height}, 1};
}

// Where two pictures differ, as at most kMaxChangedAreas rectangles of pixels: bands of rows that
// differ, each as wide as its changes; many scattered changes come as one rectangle around them all.
inline constexpr int kMaxChangedAreas = 16;
struct ChangedAreas {
  std::array<PixelRect, kMaxChangedAreas> areas{};
  int count = 0;
  // The one rectangle around them all; empty when nothing changed.
  PixelRect bounds() const;
};
// Pictures of different sizes differ everywhere.
ChangedAreas changedAreas(PixelRows before, PixelRows after);
// The same for two frames; a frame whose pixels do not fill its size differs everywhere too.
ChangedAreas changedAreas(const IndexedFrame& before, const IndexedFrame& after);

}  // namespace tesorivo
