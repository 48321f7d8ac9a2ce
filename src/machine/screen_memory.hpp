#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "machine/cp850.hpp"

namespace tesorivo {

enum class ScreenSetup { Text80x25, Text80x43, Graphics640x480 };

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 60;
inline constexpr int kPixelWidth = 640;
inline constexpr int kPixelHeight = 480;

constexpr int rowsOf(ScreenSetup setup) {
  return setup == ScreenSetup::Text80x25 ? 25 : setup == ScreenSetup::Text80x43 ? 43 : 60;
}
// Text set-ups take colours 0-31 (16-31 blink); the pixel screen takes 0-15.
constexpr int maxColourOf(ScreenSetup setup) { return setup == ScreenSetup::Graphics640x480 ? 15 : 31; }

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t colour = 0;
};

// The emulated PC's video memory for the current set-up. On the text set-ups the cells are the
// screen; on the pixel screen the pixels are the screen and each cell remembers the character last
// written there, and whether a graphics primitive has drawn over it since.
class ScreenMemory {
 public:
  ScreenMemory() { reset(ScreenSetup::Text80x25); }

  void reset(ScreenSetup setup);  // switch set-up: everything colour 0
  void clear();                   // every cell and pixel colour 0

  ScreenSetup setup() const { return setup_; }

  // The code page the characters are shown in, kept across set-ups; CP850 until set. Cells already
  // on the pixel screen are drawn again in the new one.
  void setCodePage(CodePage page);
  CodePage codePage() const { return codePage_; }
  int rows() const { return rowsOf(setup_); }
  bool isGraphics() const { return setup_ == ScreenSetup::Graphics640x480; }

  // Row and column are 1-based and must lie on the screen.
  void putCharacter(int row, int column, std::uint8_t character, std::uint8_t colour);
  // Rows firstRow..lastRow move up one row; lastRow becomes colour 0 (pixels included).
  void scrollUp(int firstRow, int lastRow);

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  bool cellDrawnOver(int row, int column) const { return drawnOver_[index(row, column)] != 0; }

  // Pixel access for the graphics primitives; x, y must lie on the screen.
  void setPixel(int x, int y, std::uint8_t colour) {
    pixels_[static_cast<std::size_t>(y) * kPixelWidth + static_cast<std::size_t>(x)] = colour;
    drawnOver_[static_cast<std::size_t>(y >> 3) * kColumns + static_cast<std::size_t>(x >> 3)] = 1;
    ++generation_;
  }
  // Fills the clipped, inclusive rectangle; coordinates must lie on the screen, left <= right.
  void fillRectangle(int left, int top, int right, int bottom, std::uint8_t colour);
  std::uint8_t pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * kPixelWidth + static_cast<std::size_t>(x)];
  }
  const std::uint8_t* pixelRow(int y) const { return &pixels_[static_cast<std::size_t>(y) * kPixelWidth]; }

  // Bumped by every change, so a backend can tell whether a frame is new.
  std::uint64_t generation() const { return generation_; }

  // For a drawer of many pixels at once (the chart passes): it writes the pixels straight in, then,
  // before anyone looks at the screen again, marks the cells it drew on and notes the change once.
  std::uint8_t* pixelsToDraw() { return pixels_.data(); }
  // The cells of one column of the text grid (0 to 79) whose rows (bit n for row n + 1) are set.
  void markDrawnOver(int cellColumn, std::uint64_t cellRows) {
    for (; cellRows != 0; cellRows &= cellRows - 1) {
      drawnOver_[static_cast<std::size_t>(std::countr_zero(cellRows)) * kColumns +
                 static_cast<std::size_t>(cellColumn)] = 1;
    }
  }
  void noteDrawn() { ++generation_; }

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1);
  }

  void drawGlyph(std::size_t at, int row, int column);

  ScreenSetup setup_ = ScreenSetup::Text80x25;
  CodePage codePage_ = CodePage::Cp850;
  std::array<Cell, kColumns * kMaxRows> cells_{};
  std::array<std::uint8_t, kColumns * kMaxRows> drawnOver_{};
  std::array<std::uint8_t, kPixelWidth * kPixelHeight> pixels_{};
  std::uint64_t generation_ = 0;
};

}  // namespace tesorivo
