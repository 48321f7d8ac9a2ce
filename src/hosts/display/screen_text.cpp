#include "hosts/display/screen_text.hpp"

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

// Unicode's box drawing and block elements.
bool isDrawing(char32_t c) { return c >= 0x2500 && c <= 0x259F; }

}  // namespace

std::string screenText(const ScreenMemory& screen) {
  const bool graphics = screen.isGraphics();
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::size_t textEnd = out.size();
    for (int column = 1; column <= kColumns; ++column) {
      char32_t c = pcCharToUnicode(screen.cell(row, column).character, screen.codePage());
      if ((graphics && screen.cellDrawnOver(row, column)) || isDrawing(c) || c == 0xA0) c = U' ';
      appendUtf8(out, c);
      if (c != U' ') textEnd = out.size();
    }
    out.resize(textEnd);
    out += '\n';
  }
  return out;
}

}  // namespace tesorivo
