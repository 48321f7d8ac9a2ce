#include "hosts/terminal/xterm_colours.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tesorivo {
namespace {

TEST(XtermColours, TheSixteenPcColoursGetTheirNearestFixedEntries) {
  // From the palette's definition: cube levels 0, 95, 135, 175, 215, 255, greys 8 + 10n.
  const std::array<int, 16> expected = {
      16,   // black: (0,0,0)
      19,   // blue AA: (0,0,175)
      34,   // green
      37,   // cyan
      124,  // red
      127,  // magenta
      130,  // brown AA5500: (175,95,0), not the theme's yellow
      248,  // light grey AAAAAA: grey 168 is nearer than the cube's 175
      240,  // dark grey 555555: grey 88
      63,   // light blue 5555FF: (95,95,255)
      83,   // light green
      87,   // light cyan
      203,  // light red FF5555: (255,95,95)
      207,  // light magenta
      227,  // yellow FFFF55: (255,255,95)
      231,  // white
  };
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(xterm256OfPcColour(pc), expected[static_cast<std::size_t>(pc)]) << pc;
}

TEST(XtermColours, ThePaletteIsTheCubeThenTheGreys) {
  struct Case {
    int index;
    std::uint32_t rgb;
  };
  const std::vector<Case> cases = {{16, 0x000000},  {21, 0x0000FF},  {130, 0xAF5F00}, {196, 0xFF0000},
                                   {231, 0xFFFFFF}, {232, 0x080808}, {244, 0x808080}, {255, 0xEEEEEE}};
  for (const Case& c : cases) {
    EXPECT_EQ(xterm256Colour(c.index), c.rgb) << c.index;
    EXPECT_EQ(nearestXterm256(c.rgb), c.index) << c.index;
  }
  // The first sixteen follow the terminal's theme: never chosen.
  EXPECT_EQ(nearestXterm256(0x800000), 88);  // (135,0,0), where entry 1 would often be (128,0,0)
  EXPECT_EQ(xterm256Colour(15), 0u);
}

TEST(XtermColours, TheAnnouncedDepthComesFromTermAndColorterm) {
  struct Case {
    const char* term;
    const char* colourTerm;
    ColourDepth expected;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", nullptr, ColourDepth::Xterm256},
      {"screen-256color", "", ColourDepth::Xterm256},
      {"tmux-256color", "yes", ColourDepth::Xterm256},
      {"xterm-256color", "truecolor", ColourDepth::TrueColour},
      {"tmux-256color", "24bit", ColourDepth::TrueColour},
      {nullptr, "truecolor", ColourDepth::TrueColour},
      {"xterm", nullptr, ColourDepth::Ansi16},
      {"linux", nullptr, ColourDepth::Ansi16},
      {"xterm-256color-italic", nullptr, ColourDepth::Ansi16},
      {nullptr, nullptr, ColourDepth::Ansi16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(announcedTerminalColours(c.term, c.colourTerm), c.expected)
        << (c.term ? c.term : "(unset)") << " / " << (c.colourTerm ? c.colourTerm : "(unset)");
  }
}

}  // namespace
}  // namespace tesorivo
