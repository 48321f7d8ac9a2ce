#pragma once
// Text written onto the PC's screen memory at a cursor, in a colour: the fit rule, the pending wrap
// at column 80 and the scrolling of the view. The console writes through one; a model draws a
// screen's text (the account table, the chart's legend and scales) through one as well, so a screen
// drawn without a person watching holds the same cells.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "machine/screen_memory.hpp"
#include "text/pictures.hpp"

namespace tesorivo {

class TextWriter {
 public:
  explicit TextWriter(ScreenMemory& screen) : screen_(screen) {}
  virtual ~TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Switches the set-up (everything colour 0) and homes the cursor.
  void setScreen(ScreenSetup setup);
  void clearScreen();
  // Throws FatalError "Illegal function call" for a colour the set-up lacks or a cell off the screen.
  void setColour(int colour);
  void placeCursor(int row, int column);

  void writeText(std::string_view text, bool lineEnd);
  void writeLine(std::string_view text) { writeText(text, true); }
  void writeNumber(double value, bool lineEnd);
  void writeTab(int column);
  void writeWithPicture(std::string_view picture, std::span<const PictureValue> values, bool lineEnd);
  void writeWithPicture(std::string_view picture, std::initializer_list<PictureValue> values, bool lineEnd) {
    writeWithPicture(picture, std::span<const PictureValue>(values.begin(), values.size()), lineEnd);
  }
  // Writes a text made by applyPicture as writeWithPicture does: no fit rule.
  void writePictureText(std::string_view text, bool lineEnd);

  // One character at the cursor, wrapping first when the cursor stands past column 80.
  void putCharacter(std::uint8_t character);
  // Column 1 of the next row; below the view's last row the view scrolls, and the screen's last row,
  // outside the view, is left for the view's bottom row.
  void lineFeed();

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  // The line editor moves the cursor where its entry ends, column 81 standing for a pending wrap.
  void moveCursor(int row, int column) {
    row_ = row;
    column_ = column;
  }
  int textColour() const { return colour_; }
  ScreenMemory& screen() { return screen_; }

 protected:
  // After each write: the console lets the display show the work.
  virtual void written() {}

 private:
  ScreenMemory& screen_;
  int row_ = 1;
  int column_ = 1;
  int colour_ = 7;
};

}  // namespace tesorivo
