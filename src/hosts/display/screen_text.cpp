#include "hosts/display/screen_text.hpp"

#include <string_view>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

// Unicode's box drawing and block elements.
bool isDrawing(char32_t c) { return c >= 0x2500 && c <= 0x259F; }

// A row of slashes and nothing else is line art (the logo), not words.
bool isSlashArt(std::string_view row) { return row.find_first_not_of(" /\\") == std::string_view::npos; }

// One row's text appended to out, trailing blanks removed; the colour of its first character that
// reads as text, 0 when none does.
int appendRow(const ScreenMemory& screen, int row, std::string& out) {
  const bool graphics = screen.isGraphics();
  const std::size_t rowStart = out.size();
  std::size_t textEnd = rowStart;
  int colour = 0;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = screen.cell(row, column);
    char32_t c = pcCharToUnicode(cell.character, screen.codePage());
    if ((graphics && screen.cellDrawnOver(row, column)) || isDrawing(c) || c == 0xA0) c = U' ';
    appendUtf8(out, c);
    if (c == U' ') continue;
    if (textEnd == rowStart) colour = cell.colour & 15;
    textEnd = out.size();
  }
  out.resize(textEnd);
  if (isSlashArt(std::string_view(out).substr(rowStart))) {
    out.resize(rowStart);
    colour = 0;
  }
  return colour;
}

}  // namespace

std::string screenText(const ScreenMemory& screen) {
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) {
    appendRow(screen, row, out);
    out += '\n';
  }
  return out;
}

std::vector<std::uint8_t> screenTextColours(const ScreenMemory& screen) {
  std::vector<std::uint8_t> colours;
  std::string scratch;
  for (int row = 1; row <= screen.rows(); ++row) {
    scratch.clear();
    colours.push_back(static_cast<std::uint8_t>(appendRow(screen, row, scratch)));
  }
  return colours;
}

}  // namespace tesorivo
