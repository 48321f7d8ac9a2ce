/*
 * Builds the picture a terminal should show from the PC screen's cells, and writes the escape
 * sequences that turn what it shows now into that picture. One step fills a grid from screen
 * memory; another compares two grids and appends text for the cells that differ, with colours
 * reduced to what the colour depth allows. The grid of what is shown is only read here, so the
 * caller records what was sent.
 */
#include "hosts/terminal/terminal_grid.hpp"

#include <algorithm>
#include <charconv>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

namespace {

// PC colours hold blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps
// those bits: 3 (binary 011) becomes 6 (110).
constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendColour(std::string& out, std::uint32_t rgb, bool background, ColourDepth depth) {
  if (depth == ColourDepth::TrueColour) {
    out += background ? "48;2;" : "38;2;";
    appendNumber(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    appendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    appendNumber(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  if (depth == ColourDepth::Xterm256) {
    out += background ? "48;5;" : "38;5;";
    appendNumber(out, xterm256OfPcColour(nearestPcColour(rgb)));
    return;
  }
  const int ansi = ansiOfPcColour(nearestPcColour(rgb));
  // Bright colours have their own code ranges: PC colour 12 becomes ANSI 9, sent as 91 for the
  // foreground or 101 for the background.
  appendNumber(out, (ansi < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (ansi & 7));
}

void appendPen(std::string& out, const TermCell& cell, ColourDepth depth) {
  // The leading 0 clears all attributes, which is how blinking ends; both colours must therefore
  // follow each time.
  out += "\x1b[0;";
  if (cell.blink) out += "5;";
  appendColour(out, cell.foreground, false, depth);
  out += ';';
  appendColour(out, cell.background, true, depth);
  out += 'm';
}

bool samePen(const TermCell& a, const TermCell& b, ColourDepth depth) {
  if (a.blink != b.blink) return false;
  if (depth == ColourDepth::TrueColour) return a.foreground == b.foreground && a.background == b.background;
  // Different RGB values with the same nearest PC colour would give the same codes, so they need
  // no new pen.
  return nearestPcColour(a.foreground) == nearestPcColour(b.foreground) &&
         nearestPcColour(a.background) == nearestPcColour(b.background);
}

char32_t terminalGlyph(std::uint8_t code, CodePage page) {
  const char32_t glyph = pcCharToUnicode(code, page);
  // The soft hyphen takes no room in many terminals, which would shift the rest of the row.
  return glyph == 0x00AD ? U'-' : glyph;
}

}  // namespace

void TermGrid::forget(int rowCount) {
  rows = rowCount;
  for (auto& cell : cells) cell.glyph = kUnknownGlyph;
}

int ansiOfPcColour(int pcColour) {
  const int colour = pcColour & 15;
  return kAnsiOfPc[static_cast<std::size_t>(colour & 7)] + (colour & 8);
}

int nearestPcColour(std::uint32_t rgb) {
  int best = 0;
  // -1 means nothing compared yet; the strict comparison below keeps the lower number on a tie.
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long distance = rgbDistance(rgb, kPalette[static_cast<std::size_t>(i)]);
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

TermOrigin centreOnTerminal(int gridRows, int terminalRows, int terminalColumns) {
  return {std::max(0, (terminalRows - gridRows) / 2), std::max(0, (terminalColumns - kColumns) / 2)};
}

void appendGridDiff(const TermGrid& shown, const TermGrid& wanted, ColourDepth depth, std::string& out,
                    TermOrigin origin) {
  int cursorRow = 0;  // 0: not known
  int cursorColumn = 0;
  bool penKnown = false;
  TermCell pen;
  for (int row = 1; row <= wanted.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TermCell& cell = wanted.at(row, column);
      if (row <= shown.rows && shown.at(row, column) == cell) continue;
      // Printing moves the cursor on by one, so neighbouring changed cells share one move: changes
      // in columns 5, 6 and 9 need moves for 5 and 9 only.
      if (cursorRow != row || cursorColumn != column) {
        out += "\x1b[";
        appendNumber(out, origin.rows + row);
        out += ';';
        appendNumber(out, origin.columns + column);
        out += 'H';
      }
      if (!penKnown || !samePen(pen, cell, depth)) {
        appendPen(out, cell, depth);
        pen = cell;
        penKnown = true;
      }
      appendUtf8(out, cell.glyph);
      cursorRow = row;
      // After the last column the cursor's place depends on the terminal: place it again.
      cursorColumn = column < kColumns ? column + 1 : 0;
    }
  }
}

void fillGridFromCells(const ScreenMemory& screen, TermGrid& grid) {
  grid.rows = screen.rows();
  const bool text = !screen.isGraphics();
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      TermCell& out = grid.at(row, column);
      out.glyph = terminalGlyph(cell.character, screen.codePage());
      out.foreground = kPalette[cell.colour & 15u];
      out.background = kPalette[0];
      // Colours 16-31 repeat 0-15 with blinking: 20 gives palette entry 4, blinking unless the
      // screen is in graphics.
      out.blink = text && cell.colour >= 16;
    }
  }
}

}  // namespace tesorivo
