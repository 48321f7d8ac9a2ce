/*
 * Keeps a cursor over the screen memory and writes text there one character at a time through
 * putCharacter. A full row leaves the cursor at column 81, and the wrap waits for the next
 * character, so a line end right after column 80 moves down one row, not two. The rows above the
 * last form the view that lineFeed scrolls.
 */
#include "text/text_writer.hpp"

#include <string>

#include "text/errors.hpp"
#include "text/number_writing.hpp"

namespace tesorivo {

void TextWriter::setScreen(ScreenSetup setup) {
  screen_.reset(setup);
  row_ = 1;
  column_ = 1;
}

void TextWriter::clearScreen() {
  screen_.clear();
  row_ = 1;
  column_ = 1;
}

void TextWriter::setColour(int colour) {
  if (colour < 0 || colour > maxColourOf(screen_.setup())) illegalFunctionCall("setColour");
  colour_ = colour;
}

void TextWriter::placeCursor(int row, int column) {
  if (row < 1 || row > screen_.rows() || column < 1 || column > kColumns) illegalFunctionCall("placeCursor");
  row_ = row;
  column_ = column;
}

void TextWriter::putCharacter(std::uint8_t character) {
  if (column_ > kColumns) lineFeed();
  screen_.putCharacter(row_, column_, character, static_cast<std::uint8_t>(colour_));
  ++column_;
}

void TextWriter::lineFeed() {
  column_ = 1;
  const int last = screen_.rows();
  const int viewBottom = last - 1;
  // With 25 rows, a feed from row 24 scrolls and stays there; one from row 25 moves up to row 24
  // and scrolls as well.
  if (row_ == last) {
    row_ = viewBottom;
  } else if (row_ < viewBottom) {
    ++row_;
    return;
  }
  screen_.scrollUp(1, viewBottom);
}

void TextWriter::writeText(std::string_view text, bool lineEnd) {
  // Column 78 leaves room for 3, a pending wrap for 0. A longer text moves whole to a new row,
  // unless it already starts at column 1, where putCharacter splits it.
  const auto room = static_cast<std::size_t>(kColumns + 1 - column_);
  if (text.size() > room && column_ != 1) lineFeed();
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) lineFeed();
  written();
}

void TextWriter::writeNumber(double value, bool lineEnd) { writeText(freeNumberText(value) + " ", lineEnd); }

void TextWriter::writeTab(int column) {
  // Columns past 80 fold back: 85 becomes 5, and 160 becomes 80.
  const int target = column < 1 ? 1 : (column - 1) % kColumns + 1;
  if (column_ > target) lineFeed();
  while (column_ < target) putCharacter(' ');
  written();
}

void TextWriter::writeWithPicture(std::string_view picture, std::span<const PictureValue> values,
                                  bool lineEnd) {
  writePictureText(applyPicture(picture, values), lineEnd);
}

void TextWriter::writePictureText(std::string_view text, bool lineEnd) {
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) lineFeed();
  written();
}

}  // namespace tesorivo
