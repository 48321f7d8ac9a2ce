/*
 * Keeps the cells, the pixels and the drawn-over marks in step as text is written, scrolled or
 * drawn upon. Text set-ups change only the cells when a character is put; on the pixel screen its
 * glyph goes into the pixels as well. A mark tells that a cell's pixels may no longer match its
 * character, and each change raises the generation.
 */
#include "machine/screen_memory.hpp"

#include <algorithm>
#include <cstring>

#include "machine/font.hpp"

namespace tesorivo {

void ScreenMemory::reset(ScreenSetup setup) {
  setup_ = setup;
  clear();
}

void ScreenMemory::clear() {
  cells_.fill(Cell{});
  drawnOver_.fill(0);
  pixels_.fill(0);
  // The count goes on rather than back to 0, so a cleared screen never passes for an earlier
  // frame.
  ++generation_;
}

void ScreenMemory::putCharacter(int row, int column, std::uint8_t character, std::uint8_t colour) {
  const std::size_t at = index(row, column);
  // The same character over itself, with nothing drawn over it since, changes no pixel: the
  // progress figures rewrite the same text thousands of times.
  if (cells_[at].character == character && cells_[at].colour == colour && drawnOver_[at] == 0) return;
  cells_[at] = Cell{character, colour};
  drawnOver_[at] = 0;
  ++generation_;
  if (isGraphics()) drawGlyph(at, row, column);
}

void ScreenMemory::drawGlyph(std::size_t at, int row, int column) {
  // The glyph replaces the whole 8x8 cell: its dots in the colour, the rest black.
  const Cell& cell = cells_[at];
  const unsigned char* glyph = &font::glyphs8x8Of(codePage_)[cell.character * 8u];
  const int x0 = (column - 1) * 8;
  for (int line = 0; line < 8; ++line) {
    std::uint8_t* out = &pixels_[static_cast<std::size_t>((row - 1) * 8 + line) * kPixelWidth + x0];
    for (int bit = 0; bit < 8; ++bit) out[bit] = (glyph[line] & (0x80 >> bit)) ? cell.colour : 0;
  }
}

void ScreenMemory::setCodePage(CodePage page) {
  if (page == codePage_) return;
  codePage_ = page;
  ++generation_;
  // Text set-ups keep no glyph pixels: renderFrame picks the font by code page each time.
  if (!isGraphics()) return;
  // Only the euro sign's code differs between the two.
  for (int row = 1; row <= rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::size_t at = index(row, column);
      // A cell drawn over is left alone, as its glyph would wipe out the drawing.
      if (cells_[at].character == kEuroSignCode && drawnOver_[at] == 0) drawGlyph(at, row, column);
    }
  }
}

void ScreenMemory::scrollUp(int firstRow, int lastRow) {
  if (lastRow <= firstRow) {
    for (int c = 1; c <= kColumns; ++c) cells_[index(firstRow, c)] = Cell{};
  } else {
    // Source and target overlap, hence memmove. For rows 2 to 5, three rows move: 3 to 5 land on 2
    // to 4, then row 5 is blanked.
    std::memmove(&cells_[index(firstRow, 1)], &cells_[index(firstRow + 1, 1)],
                 sizeof(Cell) * kColumns * static_cast<std::size_t>(lastRow - firstRow));
    std::memmove(&drawnOver_[index(firstRow, 1)], &drawnOver_[index(firstRow + 1, 1)],
                 kColumns * static_cast<std::size_t>(lastRow - firstRow));
  }
  std::fill_n(&cells_[index(lastRow, 1)], kColumns, Cell{});
  std::fill_n(&drawnOver_[index(lastRow, 1)], kColumns, std::uint8_t{0});
  if (isGraphics()) {
    // One text row is a band of eight pixel lines.
    const std::size_t band = static_cast<std::size_t>(8 * kPixelWidth);
    std::uint8_t* top = &pixels_[static_cast<std::size_t>(firstRow - 1) * band];
    std::memmove(top, top + band, band * static_cast<std::size_t>(lastRow - firstRow));
    std::fill_n(&pixels_[static_cast<std::size_t>(lastRow - 1) * band], band, std::uint8_t{0});
  }
  ++generation_;
}

void ScreenMemory::fillRectangle(int left, int top, int right, int bottom, std::uint8_t colour) {
  for (int y = top; y <= bottom; ++y) {
    std::fill(&pixels_[static_cast<std::size_t>(y) * kPixelWidth + left],
              &pixels_[static_cast<std::size_t>(y) * kPixelWidth + right] + 1, colour);
  }
  for (int row = top >> 3; row <= bottom >> 3; ++row) {
    std::fill(&drawnOver_[static_cast<std::size_t>(row) * kColumns + (left >> 3)],
              &drawnOver_[static_cast<std::size_t>(row) * kColumns + (right >> 3)] + 1, std::uint8_t{1});
  }
  ++generation_;
}

}  // namespace tesorivo
