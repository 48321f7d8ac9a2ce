/*
 * Decides what a display shows at a given moment and lays the input cursor over the frame.
 * ShownFrameClock::wanted turns the screen, the hints and the time into a ShownFrame, which then
 * goes to paintFrame for pixels in the display's colours or to markCursor for colour numbers. Both
 * take the bar from cursorBar, so the cursor falls on the same pixels either way. Neither reads
 * blinkHidden, so blinking has to be in the frame's pixels already.
 */
#include "hosts/display/blink_and_cursor.hpp"

#include <algorithm>
#include <cstddef>

namespace tesorivo {

ShownFrame ShownFrameClock::wanted(const ScreenMemory& screen, const DisplayHints& hints,
                                   std::uint64_t atMillis) {
  if (scannedGeneration_ != screen.generation()) {
    scannedGeneration_ = screen.generation();
    hasBlinking_ = false;
    if (!screen.isGraphics()) {
      for (int row = 1; row <= screen.rows() && !hasBlinking_; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
          // Colours from 16 up mark a blinking cell; the low four bits are the colour itself. One
          // such cell settles the answer, so both loops stop there.
          if (screen.cell(row, column).colour >= 16) {
            hasBlinking_ = true;
            break;
          }
        }
      }
    }
  }
  // With a 250 ms half period, 0 to 249 is the first half, 250 to 499 the second, and 500 starts
  // over. Blinking cells and the cursor are both hidden in the second half.
  const bool secondHalf = (atMillis / kBlinkMillis) % 2 == 1;
  ShownFrame shown;
  shown.generation = screen.generation();
  shown.blinkHidden = hasBlinking_ && secondHalf;
  shown.cursorOn = hints.editing && !secondHalf;
  if (shown.cursorOn) {
    // The hints may point outside the present set-up, and cursorBar reads the cell at this place.
    shown.cursorRow = std::clamp(hints.cursorRow, 1, screen.rows());
    shown.cursorColumn = std::clamp(hints.cursorColumn, 1, kColumns);
  }
  return shown;
}

namespace {

// The PC's underline cursor: two scan lines near the bottom of the cell, in the cell's colour.
struct CursorBar {
  int x = 0;
  int firstRow = 0;  // of the frame's pixels
  int rows = 0;      // 0: nothing to draw
  int colour = 7;
};

CursorBar cursorBar(const IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown) {
  CursorBar bar;
  if (!shown.cursorOn) return bar;
  const int cellHeightPixels = frame.height / screen.rows();
  const int firstScanLine = cellHeightPixels >= 16 ? 13 : 6;
  const Cell& cell = screen.cell(shown.cursorRow, shown.cursorColumn);
  int colour = cell.colour & 15;
  // A black bar would not show, so a black cell borrows the colour of its left neighbour, and
  // failing that takes 7.
  if (colour == 0 && shown.cursorColumn > 1)
    colour = screen.cell(shown.cursorRow, shown.cursorColumn - 1).colour & 15;
  if (colour == 0) colour = 7;
  bar.colour = colour;
  bar.x = (shown.cursorColumn - 1) * 8;
  // Both callers fill eight pixels without a check, so a bar past the right edge keeps rows at 0
  // and is not drawn.
  if (bar.x + 8 > frame.width) return bar;
  bar.firstRow = (shown.cursorRow - 1) * cellHeightPixels + firstScanLine;
  bar.rows = std::max(0, std::min(2, cellHeightPixels - firstScanLine));
  return bar;
}

}  // namespace

void markCursor(IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown) {
  const CursorBar bar = cursorBar(frame, screen, shown);
  for (int row = bar.firstRow; row < bar.firstRow + bar.rows; ++row) {
    std::uint8_t* out = frame.pixels.data() + static_cast<std::ptrdiff_t>(row) * frame.width + bar.x;
    std::fill(out, out + 8, static_cast<std::uint8_t>(bar.colour));
  }
}

void paintFrame(const IndexedFrame& frame, const ScreenMemory& screen, const ShownFrame& shown,
                const std::array<std::uint32_t, 16>& colours, std::uint32_t* pixels, int pitchPixels) {
  const std::uint8_t* in = frame.pixels.data();
  for (int y = 0; y < frame.height; ++y) {
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    for (int x = 0; x < frame.width; ++x) out[x] = colours[*in++ & 15u];
  }
  // The bar goes in after the frame's pixels, which would otherwise overwrite it.
  const CursorBar bar = cursorBar(frame, screen, shown);
  for (int row = bar.firstRow; row < bar.firstRow + bar.rows; ++row) {
    std::uint32_t* out = pixels + static_cast<std::ptrdiff_t>(row) * pitchPixels + bar.x;
    std::fill(out, out + 8, colours[static_cast<std::size_t>(bar.colour)]);
  }
}

}  // namespace tesorivo
