#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/terminal_grid.hpp"
#include "machine/frame.hpp"

namespace tesorivo {
namespace {

class GridDiff : public ::testing::Test {
 protected:
  void SetUp() override {
    fillGridFromCells(screen, shown);
    wanted = shown;
  }
  void put(int row, int column, std::uint8_t character, std::uint8_t colour) {
    screen.putCharacter(row, column, character, colour);
    fillGridFromCells(screen, wanted);
  }
  std::string diff(ColourDepth depth = ColourDepth::Ansi16, TermOrigin origin = {}) {
    std::string out;
    appendGridDiff(shown, wanted, depth, out, origin);
    return out;
  }

  ScreenMemory screen;  // 80x25, all blank
  TermGrid shown;
  TermGrid wanted;
};

TEST_F(GridDiff, UnchangedCellsSendNothing) { EXPECT_EQ(diff(), ""); }

TEST_F(GridDiff, OneChangedCellSendsOnePlaceOnePenOneCharacter) {
  put(3, 10, 'A', 14);
  EXPECT_EQ(diff(), "\x1b[3;10H\x1b[0;93;40mA");
}

TEST_F(GridDiff, NeighboursShareThePlaceAndThePen) {
  put(5, 1, 'O', 12);
  put(5, 2, 'K', 12);
  // Columns 3 to 5 did not change, so the cursor jumps to column 6. The pen is still the one sent
  // for the O and is not repeated.
  put(5, 6, '!', 12);
  EXPECT_EQ(diff(), "\x1b[5;1H\x1b[0;91;40mOK\x1b[5;6H!");
}

TEST_F(GridDiff, AfterTheLastColumnTheCursorIsPlacedAgain) {
  // A terminal may hold its cursor at the last column until the next character, so the cell that
  // follows in reading order still needs its own place.
  put(1, 80, 'x', 7);
  put(2, 1, 'y', 7);
  EXPECT_EQ(diff(), "\x1b[1;80H\x1b[0;37;40mx\x1b[2;1Hy");
}

TEST_F(GridDiff, BlinkingColoursBlinkOnTheTextScreens) {
  // 23 is 16 + 7: the 7 gives pen 37 and the 16 adds the 5 for blinking.
  put(23, 32, 'P', 23);  // "Premi un tasto." in blinking light grey
  EXPECT_EQ(diff(), "\x1b[23;32H\x1b[0;5;37;40mP");
}

TEST_F(GridDiff, TextIsSentAsUtf8ThroughThePcCodePage) {
  put(1, 1, 133, 7);  // à
  put(1, 2, 151, 7);  // ù
  put(1, 3, 196, 7);  // ─
  put(1, 4, 218, 7);  // ┌
  EXPECT_EQ(diff(), "\x1b[1;1H\x1b[0;37;40mà\xc3\xb9─┌");
}

// 0xD5 is the dotless i of CP850 and the euro sign of CP858, as the screen's code page says.
TEST_F(GridDiff, TheEuroScreenSendsItsEuroSign) {
  put(1, 1, 0xD5, 7);
  EXPECT_EQ(diff(), "\x1b[1;1H\x1b[0;37;40mı");
  shown = wanted;
  screen.setCodePage(CodePage::Cp858);
  fillGridFromCells(screen, wanted);
  EXPECT_EQ(diff(), "\x1b[1;1H\x1b[0;37;40m€");
}

TEST_F(GridDiff, TrueColourSendsTheExactVgaColours) {
  put(2, 2, 'b', 1);
  const std::uint32_t blue = kPalette[1];
  const std::string expected = "\x1b[2;2H\x1b[0;38;2;" + std::to_string(blue >> 16) + ";" +
                               std::to_string((blue >> 8) & 0xFF) + ";" + std::to_string(blue & 0xFF) +
                               ";48;2;0;0;0mb";
  EXPECT_EQ(diff(ColourDepth::TrueColour), expected);
}

TEST_F(GridDiff, TheTwoHundredFiftySixColourPaletteGetsTheFixedEntries) {
  put(2, 2, 'b', 6);   // brown: entry 130, not the theme's yellow
  put(2, 3, 'w', 15);  // white: 231
  // The w needs a new pen but no new place, as column 3 follows column 2. Black is the fixed entry
  // 16, not the theme's 0.
  EXPECT_EQ(diff(ColourDepth::Xterm256), "\x1b[2;2H\x1b[0;38;5;130;48;5;16mb\x1b[0;38;5;231;48;5;16mw");
}

TEST_F(GridDiff, AForgottenGridIsSentWhole) {
  shown.forget(25);
  const std::string out = diff();
  std::size_t spaces = 0;
  // The escape sequences hold no space, so the spaces count the blank cells sent.
  for (char c : out) spaces += c == ' ';
  EXPECT_EQ(spaces, 80u * 25u);
  EXPECT_EQ(out.rfind("\x1b[", 0), 0u);
}

TEST_F(GridDiff, ARowTheTerminalDoesNotShowYetIsSent) {
  // The cells stay equal and only the row counts differ, so the output must skip 24 rows and begin
  // at row 25.
  shown.rows = 24;
  wanted.rows = 25;
  const std::string out = diff();
  EXPECT_EQ(out.rfind("\x1b[25;1H", 0), 0u);
}

TEST_F(GridDiff, AGridPlacedFurtherInMovesEveryPlace) {
  put(1, 80, 'x', 7);
  put(2, 1, 'y', 7);
  // The origin is added to each place: row 1 + 9 and column 80 + 60 give 10;140.
  EXPECT_EQ(diff(ColourDepth::Ansi16, {9, 60}), "\x1b[10;140H\x1b[0;37;40mx\x1b[11;61Hy");
}

TEST(TerminalPlace, TheScreenSitsInTheMiddleOfALargerTerminal) {
  struct Case {
    int gridRows, terminalRows, terminalColumns;
    TermOrigin origin;
  };
  const Case cases[] = {
      {60, 60, 80, {0, 0}},    // just large enough
      {43, 60, 200, {8, 60}},  // the logo: 17 rows and 120 columns to spare
      {25, 60, 81, {17, 0}},   // an odd row or column to spare goes below and to the right
      {60, 24, 80, {0, 0}},    // too small: the size notice shows instead, from the top left
      {25, 24, 40, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centreOnTerminal(c.gridRows, c.terminalRows, c.terminalColumns), c.origin)
        << c.gridRows << " rows on " << c.terminalColumns << "x" << c.terminalRows;
  }
}

TEST(TerminalColours, PcColoursGoToTheirAnsiCounterparts) {
  // 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, then the bright ones.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // PC colours have blue as 1 and red as 4, ANSI the reverse, so 3 becomes 6 while the 8 for
  // bright stays.
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ansiOfPcColour(pc), expected[pc]) << pc;
    EXPECT_EQ(nearestPcColour(kPalette[static_cast<std::size_t>(pc)]), pc) << pc;
  }
}

TEST(TerminalCells, CellsOfTheScreenMemoryBecomeTerminalCells) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x43);
  screen.putCharacter(43, 80, 0xF0, 20);  // the soft hyphen, blinking red
  TermGrid grid;
  fillGridFromCells(screen, grid);
  EXPECT_EQ(grid.rows, 43);
  EXPECT_EQ(grid.at(43, 80).glyph, U'-');
  EXPECT_EQ(grid.at(43, 80).foreground, kPalette[4]);
  EXPECT_TRUE(grid.at(43, 80).blink);
  EXPECT_EQ(grid.at(1, 1).glyph, U' ');
  EXPECT_EQ(grid.at(1, 1).background, kPalette[0]);

  screen.reset(ScreenSetup::Graphics640x480);
  screen.putCharacter(60, 1, 1, 15);  // code 1 is the PC's smiling face, never a control character
  // The same grid is filled again and must grow from 43 rows to 60.
  fillGridFromCells(screen, grid);
  EXPECT_EQ(grid.rows, 60);
  EXPECT_EQ(grid.at(60, 1).glyph, U'☺');
  EXPECT_FALSE(grid.at(60, 1).blink);
}

}  // namespace
}  // namespace tesorivo
