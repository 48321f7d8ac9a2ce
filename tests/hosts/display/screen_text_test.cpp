/*
 * Reads screen memory back as UTF-8 text, one line for each row, and as one colour for each row.
 * The tests put CP850 bytes into a ScreenMemory that has been reset to a set-up, then pick single
 * lines out of the result. Rows and columns count from 1, while the colours' vector counts from 0.
 */
#include "hosts/display/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tesorivo {
namespace {

// The cast keeps bytes above 127, such as 0x85, from turning negative.
void put(ScreenMemory& screen, int row, int column, std::string_view cp850) {
  for (char c : cp850) screen.putCharacter(row, column++, static_cast<std::uint8_t>(c), 7);
}

// The row must exist in the text: the search steps over one line end for each row before it.
std::string lineOf(const std::string& text, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST(ScreenText, EveryRowIsALineInUtf8WithoutItsTrailingBlanks) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x25);
  put(screen, 1, 3, "Citt\x85 ");  // à in CP850
  put(screen, 25, 80, "x");
  const std::string text = screenText(screen);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_EQ(lineOf(text, 1), "  Citt\u00e0");
  EXPECT_EQ(lineOf(text, 2), "");
  // Blanks before a character are kept; only those after the last one go.
  EXPECT_EQ(lineOf(text, 25), std::string(79, ' ') + "x");
}

TEST(ScreenText, DrawingsReadAsBlanks) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x43);
  // A frame's corner, a line, a full block and a shade, then words.
  put(screen, 2, 1, "\xDA\xC4\xDB\xB0 Tasso \x01");
  // Five blanks: four drawing characters and the space before the word. Code 1 is no drawing and
  // reads as its symbol.
  EXPECT_EQ(lineOf(screenText(screen), 2), "     Tasso \u263a");

  ScreenMemory pixels;
  pixels.reset(ScreenSetup::Graphics640x480);
  put(pixels, 60, 1, "Inserisci: VIA");
  pixels.setPixel(8, 59 * 8, 3);  // inside the cell of row 60, column 2
  const std::string text = screenText(pixels);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 60);
  // The pixel falls on the "n", whose cell then reads as a blank.
  EXPECT_EQ(lineOf(text, 60), "I serisci: VIA");
}

TEST(ScreenText, TheLogosSlashesReadAsBlanksAndEachLineHasItsColour) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x43);
  put(screen, 10, 24, "  /  /\\  \\ ");
  put(screen, 11, 24, "   www.tesorivo-lab.example");
  put(screen, 12, 2, "a/b");
  screen.putCharacter(13, 5, 'x', 23);  // blinking light grey
  screen.putCharacter(13, 6, 'y', 4);
  const std::string text = screenText(screen);
  EXPECT_EQ(lineOf(text, 10), "");
  EXPECT_EQ(lineOf(text, 11), std::string(26, ' ') + "www.tesorivo-lab.example");
  EXPECT_EQ(lineOf(text, 12), " a/b");
  const std::vector<std::uint8_t> colours = screenTextColours(screen);
  ASSERT_EQ(colours.size(), 43u);
  EXPECT_EQ(colours[9], 0);  // the slashes read blank
  EXPECT_EQ(colours[10], 7);
  EXPECT_EQ(colours[11], 7);
  // Row 13 takes the colour of its first character, 23 without the blinking 16, and not the 4 of
  // the second.
  EXPECT_EQ(colours[12], 7);
  EXPECT_EQ(colours[13], 0);
}

}  // namespace
}  // namespace tesorivo
