#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/pixel_cells.hpp"
#include "machine/frame.hpp"

namespace tesorivo {
namespace {

// A symbol and its two colours read back per cell must show the same split of the cell's pixels:
// either the symbol's ink in the first colour and the rest in the second, or the inverse symbol.
struct Shape {
  const char* what;
  int left, top, right, bottom;   // within the 8x8 cell
  std::vector<char32_t> symbols;  // the symbol whose ink is the drawn part, or its inverse
};

TEST(PixelCells, DrawnOverCellsBecomeBlockSymbolsInTheirColours) {
  const std::vector<Shape> shapes = {
      {"left half", 0, 0, 3, 7, {U'▌', U'▐'}},
      {"top half", 0, 0, 7, 3, {U'▀', U'▄'}},
      {"whole cell", 0, 0, 7, 7, {U'█', U' '}},
  };
  for (const Shape& shape : shapes) {
    ScreenMemory screen;
    screen.reset(ScreenSetup::Graphics640x480);
    const int x0 = 8 * (20 - 1);
    const int y0 = 8 * (10 - 1);
    screen.fillRectangle(x0 + shape.left, y0 + shape.top, x0 + shape.right, y0 + shape.bottom, 12);
    screen.putCharacter(1, 1, 'T', 14);

    TermGrid grid;
    fillGridFromCells(screen, grid);
    PixelCells pixels;
    pixels.render(screen, grid);

    const TermCell& cell = grid.at(10, 20);
    const std::uint32_t red = kPalette[12];
    const std::uint32_t black = kPalette[0];
    if (cell.glyph == shape.symbols[0]) {
      EXPECT_EQ(cell.foreground, red) << shape.what;
      if (shape.symbols[0] != U'█') {
        EXPECT_EQ(cell.background, black) << shape.what;
      }
    } else if (cell.glyph == shape.symbols[1]) {
      EXPECT_EQ(cell.background, red) << shape.what;
      if (shape.symbols[1] != U' ') {
        EXPECT_EQ(cell.foreground, black) << shape.what;
      }
    } else {
      ADD_FAILURE() << shape.what << ": symbol U+" << std::hex << static_cast<unsigned>(cell.glyph);
    }
    // Text cells keep their characters.
    EXPECT_EQ(grid.at(1, 1).glyph, U'T') << shape.what;
    EXPECT_EQ(grid.at(1, 1).foreground, kPalette[14]) << shape.what;
    EXPECT_EQ(grid.at(10, 21).glyph, U' ') << shape.what;
  }
}

TEST(PixelCells, TextScreensAndUntouchedPixelScreensAreLeftAlone) {
  ScreenMemory screen;
  screen.putCharacter(2, 2, 'A', 7);
  TermGrid grid;
  fillGridFromCells(screen, grid);
  const TermGrid before = grid;
  PixelCells pixels;
  pixels.render(screen, grid);
  EXPECT_TRUE(grid.cells == before.cells);

  screen.reset(ScreenSetup::Graphics640x480);
  screen.putCharacter(2, 2, 'A', 7);
  fillGridFromCells(screen, grid);
  const TermGrid text = grid;
  pixels.render(screen, grid);
  EXPECT_TRUE(grid.cells == text.cells);
}

TEST(PixelCells, TheLinuxConsoleGetsOnlyTheBlocksOfThePcFont) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Graphics640x480);
  // A quarter of a cell, a diagonal and a dot: shapes the fuller symbol set has glyphs for.
  screen.fillRectangle(0, 0, 3, 3, 9);
  for (int i = 0; i < 8; ++i) screen.setPixel(8 + i, i, 10);
  screen.setPixel(20, 4, 12);
  TermGrid grid;
  fillGridFromCells(screen, grid);
  PixelCells pixels(true);
  pixels.render(screen, grid);
  const std::u32string basic = U" █▀▄▌▐";
  for (int column = 1; column <= 3; ++column) {
    EXPECT_NE(basic.find(grid.at(1, column).glyph), std::u32string::npos)
        << column << ": U+" << std::hex << static_cast<unsigned>(grid.at(1, column).glyph);
  }
}

}  // namespace
}  // namespace tesorivo
