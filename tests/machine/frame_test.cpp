/*
 * Checks what is made from a screen's contents: characters of code pages 850 and 858 as Unicode
 * and back, rendered frames of colour indices, and the text dump. Most tests set up a ScreenMemory
 * with reset, write cells or pixels, pass it to renderFrame or textDump, and compare the result
 * with font bytes or literal text. Rows and columns count from 1, pixels from 0. A frame is a
 * snapshot: after a change to the screen it must be rendered again.
 */
#include "machine/frame.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/cp850.hpp"
#include "machine/font.hpp"
#include "machine/text_dump.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

TEST(Cp850, MapsThePcGlyphsAndTheAccentedLetters) {
  const std::u32string controls = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  for (int code = 1; code < 32; ++code) EXPECT_EQ(cp850ToUnicode(code), controls[code - 1]) << code;
  EXPECT_EQ(cp850ToUnicode(127), U'⌂');
  EXPECT_EQ(cp850ToUnicode(0), U' ');
  EXPECT_EQ(cp850ToUnicode(255), U'\u00A0');
  EXPECT_EQ(cp850ToUnicode('A'), U'A');
  EXPECT_EQ(cp850ToUnicode(133), U'à');
  EXPECT_EQ(cp850ToUnicode(151), U'ù');
  EXPECT_EQ(cp850ToUnicode(179), U'│');
  EXPECT_EQ(cp850ToUnicode(196), U'─');
  EXPECT_EQ(cp850ToUnicode(218), U'┌');
  EXPECT_EQ(cp850ToUnicode(176), U'░');
  EXPECT_EQ(cp850ToUnicode(213), U'ı');  // CP850, not the euro sign of its later variant
}

TEST(Cp850, InverseGivesBackEveryCodeAndPrefersPrintableOnes) {
  // Code 0 is left out because it reads as a space, and a space goes back to 32, so no round trip
  // returns 0.
  for (int code = 1; code < 256; ++code) {
    if (code == 20 || code == 21) continue;  // ¶ and § also have codes 244 and 245
    EXPECT_EQ(unicodeToCp850(cp850ToUnicode(code)), code) << code;
  }
  EXPECT_EQ(unicodeToCp850(U'¶'), 244);
  EXPECT_EQ(unicodeToCp850(U'§'), 245);
  EXPECT_EQ(unicodeToCp850(U' '), 32);
  EXPECT_EQ(unicodeToCp850(U'€'), std::nullopt);
  // A real line feed has no code, although code 10 has a glyph: control codes map by their
  // picture, not their ASCII meaning.
  EXPECT_EQ(unicodeToCp850(U'\n'), std::nullopt);
}

// ---------------------------------------------------------------------------------------------

// The cell's pixels are its glyph from the font in the colour, the rest black.
void expectGlyph(const IndexedFrame& frame, int row, int column, const unsigned char* glyph, int height,
                 int colour) {
  for (int line = 0; line < height; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      // Cells are 8 pixels wide and as high as the font: with 16 lines, row 3, column 7 covers x
      // 48 to 55 and y 32 to 47.
      const int x = (column - 1) * 8 + bit;
      const int y = (row - 1) * height + line;
      // A glyph line is one byte with its leftmost pixel in the highest bit: bit 0 tests 0x80, bit
      // 7 tests 0x01.
      const int expected = (glyph[line] & (0x80 >> bit)) ? colour : 0;
      ASSERT_EQ(frame.pixels[static_cast<std::size_t>(y) * frame.width + x], expected)
          << "cell " << row << "," << column << " pixel " << x << "," << y;
    }
  }
}

TEST(SnapshotFrame, TextCellsDrawTheirGlyphsAndBlinkingShowsItsVisiblePhase) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x25);
  screen.putCharacter(25, 80, 133, 14);
  screen.putCharacter(3, 7, 'B', 23);  // blinking light grey
  IndexedFrame frame;
  renderFrame(screen, frame);
  expectGlyph(frame, 25, 80, &font::glyphs8x16[133 * 16], 16, 14);
  expectGlyph(frame, 3, 7, &font::glyphs8x16['B' * 16], 16, 7);
  // With true, the blinking cell (colour 23 is 16 for blinking plus 7) is drawn all black, while
  // the steady cell keeps its glyph.
  renderFrame(screen, frame, true);
  const unsigned char blank[16] = {};
  expectGlyph(frame, 3, 7, blank, 16, 0);
  expectGlyph(frame, 25, 80, &font::glyphs8x16[133 * 16], 16, 14);

  // The same frame is used again, so rendering must also fit it to the new size: 43 rows of 8
  // lines make 344. Colour 31 is 16 + 15, hence 15 below.
  screen.reset(ScreenSetup::Text80x43);
  screen.putCharacter(43, 1, 219, 31);
  renderFrame(screen, frame);
  EXPECT_EQ(frame.height, 344);
  expectGlyph(frame, 43, 1, &font::glyphs8x8[219 * 8], 8, 15);
}

TEST(SnapshotFrame, ThePixelScreenIsCopiedAsItIs) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Graphics640x480);
  screen.setPixel(0, 0, 12);
  screen.setPixel(639, 479, 5);
  // This cell covers x 8 to 15 and y 472 to 479, clear of both single pixels, so the corner checks
  // still see 12 and 5.
  screen.putCharacter(60, 2, 'x', 10);
  IndexedFrame frame;
  renderFrame(screen, frame);
  EXPECT_EQ(frame.pixels[0], 12);
  EXPECT_EQ(frame.pixels[640 * 480 - 1], 5);
  for (int y = 0; y < kPixelHeight; ++y) {
    for (int x = 0; x < kPixelWidth; ++x) ASSERT_EQ(frame.pixels[y * 640 + x], screen.pixel(x, y));
  }
}

// CP858 differs from CP850 only at 0xD5, the euro sign where CP850 has the dotless i, in both fonts.
TEST(SnapshotFrame, TheCp858ScreenDrawsTheEuroSignAt0xD5AndCp850TheDotlessI) {
  // The euro signs as drawn for the fonts, looked at once: the bowl of their "C" in two-dot strokes
  // with two bars across it.
  const unsigned char euro8x8[8] = {0x3C, 0x66, 0xF8, 0x60, 0xF8, 0x66, 0x3C, 0x00};
  const unsigned char euro8x16[16] = {0,    0,    0x3C, 0x66, 0x60, 0xF8, 0x60, 0x60,
                                      0xF8, 0x60, 0x66, 0x3C, 0,    0,    0,    0};
  for (int code = 0; code < 256; ++code) {
    if (code == kEuroSignCode) continue;
    ASSERT_EQ(std::memcmp(&font::glyphs8x8[code * 8], &font::cp858Glyphs8x8[code * 8], 8), 0) << code;
    ASSERT_EQ(std::memcmp(&font::glyphs8x16[code * 16], &font::cp858Glyphs8x16[code * 16], 16), 0) << code;
  }
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x25);
  screen.putCharacter(23, 61, kEuroSignCode, 10);
  IndexedFrame frame;
  renderFrame(screen, frame);
  expectGlyph(frame, 23, 61, &font::glyphs8x16[kEuroSignCode * 16], 16, 10);
  // Were the two glyphs the same, the switch of code page below would prove nothing.
  EXPECT_NE(std::memcmp(&font::glyphs8x16[kEuroSignCode * 16], euro8x16, 16), 0);
  EXPECT_EQ(test::dumpRow(textDump(screen), 23), std::string(60, ' ') + "\u0131");

  // The cell is not written again: it keeps its code, and the page in force at rendering or
  // dumping decides what that code shows.
  screen.setCodePage(CodePage::Cp858);
  renderFrame(screen, frame);
  expectGlyph(frame, 23, 61, euro8x16, 16, 10);
  EXPECT_EQ(test::dumpRow(textDump(screen), 23), std::string(60, ' ') + "\u20AC");

  // The code page stays across set-ups; the pixel screen's cells take it, those already written too.
  screen.reset(ScreenSetup::Graphics640x480);
  screen.putCharacter(4, 55, kEuroSignCode, 4);
  renderFrame(screen, frame);
  expectGlyph(frame, 4, 55, euro8x8, 8, 4);
  screen.setCodePage(CodePage::Cp850);
  renderFrame(screen, frame);
  expectGlyph(frame, 4, 55, &font::glyphs8x8[kEuroSignCode * 8], 8, 4);
  EXPECT_EQ(pcCharToUnicode(kEuroSignCode, CodePage::Cp850), U'\u0131');
  EXPECT_EQ(pcCharToUnicode(kEuroSignCode, CodePage::Cp858), U'\u20AC');
  EXPECT_EQ(pcCharToUnicode(133, CodePage::Cp858), U'\u00E0');
}

// ---------------------------------------------------------------------------------------------

TEST(TextDump, HasOneLinePerRowThenAnEmptyLineThenTheColours) {
  // For 25 rows the dump is 25 lines of 81 characters, one newline, then 25 more such lines: 4051
  // characters, the last one a newline too.
  for (ScreenSetup setup : {ScreenSetup::Text80x25, ScreenSetup::Text80x43, ScreenSetup::Graphics640x480}) {
    ScreenMemory screen;
    screen.reset(setup);
    const std::string dump = textDump(screen);
    const int rows = rowsOf(setup);
    // A cleared screen: every cell a space of colour 0.
    const std::string blankRow = std::string(80, ' ') + "\n";
    const std::string zeroRow = std::string(80, '0') + "\n";
    std::string expected;
    for (int r = 0; r < rows; ++r) expected += blankRow;
    expected += "\n";
    for (int r = 0; r < rows; ++r) expected += zeroRow;
    EXPECT_EQ(dump, expected) << rows;
    EXPECT_EQ(test::dumpRows(dump), rows);
  }
}

TEST(TextDump, WritesCp850AsUnicodeAndColoursAsDigits) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Text80x25);
  const std::uint8_t text[] = {'P', 133, 151, 1, 13, 27, 127, 179, 0, 255};
  // The colours run 4, 7, 10 and so on up to 31, and the digits go on into letters after 9: 10 is
  // a, 16 is g, 31 is v.
  for (int i = 0; i < 10; ++i) screen.putCharacter(2, 1 + i, text[i], static_cast<std::uint8_t>(i * 3 + 4));
  screen.putCharacter(2, 80, 'z', 31);
  const std::string dump = textDump(screen);
  EXPECT_EQ(test::dumpRow(dump, 2), "Pàù☺♪←⌂│ \u00A0" + std::string(69, ' ') + "z");
  EXPECT_EQ(test::dumpColours(dump, 2), "47adgjmpsv" + std::string(69, '0') + "v");
  // Codes 13 and 27 are in the row above; as raw control characters they would break the line or
  // steer a terminal.
  EXPECT_EQ(dump.find('\r'), std::string::npos);
  EXPECT_EQ(dump.find('\x1b'), std::string::npos);
}

TEST(TextDump, PixelScreenCellsDrawnOverReadAsShadeUntilWrittenAgain) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Graphics640x480);
  screen.putCharacter(1, 1, 'A', 14);
  screen.putCharacter(1, 2, 'B', 14);
  // One pixel turns its whole cell into shade: 8 / 8 + 1 is column 2, 7 / 8 + 1 is row 1.
  screen.setPixel(8, 7, 3);                // row 1, column 2
  screen.fillRectangle(16, 8, 31, 15, 2);  // row 2, columns 3 and 4
  screen.putCharacter(2, 4, 'C', 11);      // written after the drawing: a character again
  const std::string dump = textDump(screen);
  // dumpRow drops the blanks at the row's end, dumpColours keeps their zeros, hence the substr. A
  // cell drawn over has a point as its colour.
  EXPECT_EQ(test::dumpRow(dump, 1), "A░");
  EXPECT_EQ(test::dumpColours(dump, 1).substr(0, 3), "e.0");
  EXPECT_EQ(test::dumpRow(dump, 2), "  ░C");
  EXPECT_EQ(test::dumpColours(dump, 2).substr(0, 5), "00.b0");
  EXPECT_EQ(test::dumpRows(dump), 60);
}

}  // namespace
}  // namespace tesorivo
