/*
 * Writes the screen as text in two passes over the same cells, characters first and colours
 * second, so both blocks line up row by row.
 */
#include "machine/text_dump.hpp"

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

std::string textDump(const ScreenMemory& screen) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  const bool graphics = screen.isGraphics();
  std::string out;
  // Room for the largest case, up to 3 UTF-8 bytes and one digit per cell, two line ends per row
  // and the empty line.
  out.reserve(static_cast<std::size_t>(screen.rows()) * (kColumns * 3 + kColumns + 2) + 1);
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (graphics && screen.cellDrawnOver(row, column)) {
        appendUtf8(out, U'\u2591');
      } else {
        appendUtf8(out, pcCharToUnicode(screen.cell(row, column).character, screen.codePage()));
      }
    }
    out += '\n';
  }
  out += '\n';
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The mask keeps the index within the 32 digits: colour 17 gives h.
      out += (graphics && screen.cellDrawnOver(row, column)) ? '.'
                                                             : kDigits[screen.cell(row, column).colour & 31];
    }
    out += '\n';
  }
  return out;
}

}  // namespace tesorivo
