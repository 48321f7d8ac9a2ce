// The maker's logo and the title screen that open every run.
#include <array>
#include <string_view>

#include "screens/screens.hpp"

namespace tesorivo {

namespace {

// clang-format off
constexpr std::array<std::string_view, 16> kLogo = {
    "              /\\               ",
    "             /  \\              ",
    "            /    \\             ",
    "           /  /\\  \\            ",
    "          /  /  \\  \\           ",
    "         /  /    \\  \\          ",
    "        /  /  /\\  \\  \\         ",
    "       /  /  /  \\  \\  \\        ",
    "      /  /  /    \\  \\  \\       ",
    "     /  /  /  /\\  \\  \\  \\      ",
    "    /  /  /  /  \\  \\  \\  \\     ",
    "   /  /  /  /    \\  \\  \\  \\    ",
    "  /  /  /  /  /\\  \\  \\  \\  \\   ",
    " /  /  /  /  /  \\  \\  \\  \\  \\  ",
    "/  /  /  /  /    \\  \\  \\  \\  \\ ",
    "   www.tesorivo-lab.example    ",
};
// clang-format on

constexpr std::string_view kPublishers = "Edizioni Quercia Blu  &  Studio Navigli Software";
constexpr std::string_view kPublishersWeb = "www.querciablu.example       www.navigli.example";
constexpr std::string_view kDownload = "http://www.tesorivo.example/scarica";

// "teso" and "rivo" in lowercase box-drawing letters (CP850 bytes): the first row holds the upper
// strokes of t and i only.
constexpr std::array<std::string_view, 5> kTitleTeso = {
    "\xB3",
    "\xC3\xC4   \xDA\xC4\xC4\xBF  \xDA\xC4\xC4\xC4  \xDA\xC4\xC4\xBF",
    "\xB3    \xC3\xC4\xC4\xD9  \xC0\xC4\xC4\xBF  \xB3  \xB3",
    "\xB3    \xB3        \xB3  \xB3  \xB3",
    "\xC0\xC4   \xC0\xC4\xC4\xC4  \xC4\xC4\xC4\xD9  \xC0\xC4\xC4\xD9",
};
// Has five rows like the block above, so one routine writes both; the array type refuses a sixth.
constexpr std::array<std::string_view, 5> kTitleRivo = {
    "      \xC4",
    "\xDA\xC4\xC4\xC4  \xC2  \xB3  \xB3  \xDA\xC4\xC4\xBF",
    "\xB3     \xB3  \xB3  \xB3  \xB3  \xB3",
    "\xB3     \xB3  \xC0\xBF\xDA\xD9  \xB3  \xB3",
    "\xB3     \xC1   \xC0\xD9   \xC0\xC4\xC4\xD9",
};

// Each row starts from the same tab, so the spaces inside the strings alone keep the strokes
// aligned. The colour is the caller's, and it stays unchanged.
void writeTitleBlock(Console& console, const std::array<std::string_view, 5>& block) {
  for (std::string_view line : block) {
    console.writeTab(8);
    console.writeText(line, true);
  }
}

}  // namespace

// Draws one character at a time because the colour changes within a row. The sixteen rows land on
// screen rows 10 to 25.
void showLogo(Console& console) {
  console.setScreen(ScreenSetup::Text80x43);
  console.clearScreen();
  for (int j = 0; j <= 15; ++j) {
    const std::string_view line = kLogo[static_cast<std::size_t>(j)];
    // Centres the row by its own length: 31 characters give (80 - 31) / 2 = 24, so they fill
    // columns 24 to 54. Rows of unequal length would get different starts and break the slanted
    // strokes.
    const int start = (80 - static_cast<int>(line.size())) / 2;
    for (int i = 1; i <= static_cast<int>(line.size()); ++i) {
      const char c = line[static_cast<std::size_t>(i - 1)];
      // The rising strokes take colour 4; everything else, the text of the last row included,
      // takes 12.
      console.setColour(c == '/' ? 4 : 12);
      console.placeCursor(j + 10, start + i - 1);
      // A single char has no terminating zero, so the view is given its length of 1.
      console.writeText(std::string_view(&c, 1), true);
    }
  }
  // Holds the logo on view, since startUp changes the mode and clears the screen as soon as this
  // returns.
  console.pause(3);
}

// Writes downwards from the cursor and neither sets the mode nor clears, so it relies on startUp
// having done both. startUp then puts its key prompt on row 23, and lines added here must stay
// above that.
void showTitleScreen(Console& console) {
  console.writeLine("");
  console.writeLine("");
  console.setColour(10);
  console.writeTab(16);
  console.writeLine(kPublishers);
  console.setColour(2);
  console.writeTab(16);
  console.writeLine(kPublishersWeb);
  console.setColour(10);
  console.writeTab(34);
  console.writeLine("PRESENTANO:");
  console.writeLine("");
  console.writeLine("");
  // Set once for both halves of the title, as writeTitleBlock does not touch the colour.
  console.setColour(12);
  writeTitleBlock(console, kTitleTeso);
  console.writeLine("");
  writeTitleBlock(console, kTitleRivo);
  console.writeLine("");
  console.setColour(2);
  console.writeTab(9);
  // Written apart from the text that follows so that the two can share a row in different colours.
  console.writeText("Versione 2.0 - Luglio 2001 ", false);
  console.setColour(10);
  console.writeLine(kDownload);
}

}  // namespace tesorivo
