#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "hosts/terminal/xterm_colours.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// One terminal cell as the program wants it shown. Colours are 0xRRGGBB; with 16 or 256 colours each
// is sent as the nearest PC colour's ANSI counterpart or 256-colour entry.
struct TermCell {
  char32_t glyph = U' ';
  std::uint32_t foreground = 0xAAAAAA;
  std::uint32_t background = 0;
  bool blink = false;
  bool operator==(const TermCell&) const = default;
};

// A glyph no cell ever holds: a cell set to it is sent again whatever it is to become.
inline constexpr char32_t kUnknownGlyph = 0xFFFFFFFF;

struct TermGrid {
  int rows = 0;  // of kColumns cells each
  std::array<TermCell, kColumns * kMaxRows> cells{};

  TermCell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
  }
  const TermCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
  }
  // Every cell unknown, so the next diff sends them all (after the terminal was cleared).
  void forget(int rowCount);
};

// The ANSI colour number (0-7 normal, 8-15 bright) of a PC colour: 1 blue is ANSI 4 blue, 4 red is
// ANSI 1 red, and so on.
int ansiOfPcColour(int pcColour);
// The PC colour (0-15) nearest to an RGB colour.
int nearestPcColour(std::uint32_t rgb);

// Where the grid's first cell sits on the terminal: how many rows above it and columns left of it
// the terminal has to spare.
struct TermOrigin {
  int rows = 0;
  int columns = 0;
  bool operator==(const TermOrigin&) const = default;
};

// The grid in the middle of a terminal larger than it (the odd row or column to spare below and to
// the right); at the top left of one that is not.
TermOrigin centreOnTerminal(int gridRows, int terminalRows, int terminalColumns);

// Appends what moves a terminal showing `shown` to `wanted` (same row count), sending only the
// cells that differ: cursor moves, SGR colour changes and UTF-8 glyphs, the grid placed at
// `origin`. Assumes nothing about the terminal's cursor or pen on entry; leaves autowrap alone
// (writes never pass the grid's last column unpositioned).
void appendGridDiff(const TermGrid& shown, const TermGrid& wanted, ColourDepth depth, std::string& out,
                    TermOrigin origin = {});

// The cells of the screen memory as terminal cells: characters through the PC code page, text
// colours, blinking for 16-31 on the text set-ups, black background. Cells of the pixel screen that
// were drawn over are filled from their pixels elsewhere; here they get the character cell rules too.
void fillGridFromCells(const ScreenMemory& screen, TermGrid& grid);

}  // namespace tesorivo
