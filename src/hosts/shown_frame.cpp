/*
 * Decides what blink and cursor state a screen shows at a given time, then paints an indexed frame
 * as 32-bit pixels with the cursor on top. ShownFrameClock remembers only whether the last scanned
 * generation had blinking cells; paintFrame uses the result's cursor fields and not blinkHidden.
 */
#include "hosts/shown_frame.hpp"

#include <algorithm>
#include <cstddef>

namespace tesorivo {

ShownFrame ShownFrameClock::wanted(const ScreenMemory& screen, const DisplayHints& hints,
                                   std::uint64_t atMillis) {
  // The scan runs once per generation, so a change to the cells that kept the same generation
  // would leave hasBlinking_ stale. Colours from 16 up count as blinking, and graphics screens
  // never do.
  if (scannedGeneration_ != screen.generation()) {
    scannedGeneration_ = screen.generation();
    hasBlinking_ = false;
    if (!screen.isGraphics()) {
      for (int row = 1; row <= screen.rows() && !hasBlinking_; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
          if (screen.cell(row, column).colour >= 16) {
            hasBlinking_ = true;
            break;
          }
        }
      }
    }
  }
  // Odd multiples of kBlinkMillis are the hidden half, shared by text and cursor so that they
  // blink together.
  const bool secondHalf = (atMillis / kBlinkMillis) % 2 == 1;
  ShownFrame shown;
  shown.generation = screen.generation();
  shown.blinkHidden = hasBlinking_ && secondHalf;
  shown.cursorOn = hints.editing && !secondHalf;
  if (shown.cursorOn) {
    // Positions count from 1; clamping keeps paintCursor's cell lookup on the screen whatever the
    // hints hold.
    shown.cursorRow = std::clamp(hints.cursorRow, 1, screen.rows());
    shown.cursorColumn = std::clamp(hints.cursorColumn, 1, kColumns);
  }
  return shown;
}

namespace {

void paintCursor(const IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown,
                 const std::array<std::uint32_t, 16>& colours, std::uint32_t* pixels, int pitchPixels) {
  const int cellHeight = frame.height / screen.rows();
  // The PC's underline cursor: two scan lines near the bottom of the cell, in the cell's colour.
  const int firstLine = cellHeight >= 16 ? 13 : 6;
  const Cell& cell = screen.cell(shown.cursorRow, shown.cursorColumn);
  int colour = cell.colour & 15;
  // A cursor in colour 0 borrows the colour of the cell to its left, then light grey, so that it
  // does not vanish on black.
  if (colour == 0 && shown.cursorColumn > 1)
    colour = screen.cell(shown.cursorRow, shown.cursorColumn - 1).colour & 15;
  if (colour == 0) colour = 7;
  const std::uint32_t value = colours[static_cast<std::size_t>(colour)];
  const int x0 = (shown.cursorColumn - 1) * 8;
  if (x0 + 8 > frame.width) return;
  for (int line = firstLine; line < firstLine + 2 && line < cellHeight; ++line) {
    std::uint32_t* out =
        pixels + static_cast<std::ptrdiff_t>((shown.cursorRow - 1) * cellHeight + line) * pitchPixels;
    std::fill(out + x0, out + x0 + 8, value);
  }
}

}  // namespace

void paintFrame(const IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown,
                const std::array<std::uint32_t, 16>& colours, std::uint32_t* pixels, int pitchPixels) {
  const std::uint8_t* in = frame.pixels.data();
  for (int y = 0; y < frame.height; ++y) {
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    // The source rows follow each other without padding, while the output steps by its own pitch.
    // The mask keeps each index within the 16 colours.
    for (int x = 0; x < frame.width; ++x) out[x] = colours[*in++ & 15u];
  }
  if (shown.cursorOn) paintCursor(frame, screen, shown, colours, pixels, pitchPixels);
}

}  // namespace tesorivo
