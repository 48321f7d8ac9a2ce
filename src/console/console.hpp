#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/errors.hpp"
#include "console/number_text.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// The only channel between the program and its user: a PC character screen in one of three
// set-ups, a text colour, a cursor, the line editor and the keyboard.
class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

  void setScreen(ScreenSetup setup);
  void clearScreen();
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
  std::string promptText(std::string_view prompt);
  double promptNumber(std::string_view prompt);
  KeyText pollKey();
  KeyText waitKey();
  static std::string toUpper(std::string_view text);
  void pause(int seconds);
  [[noreturn]] void endProgram();

  // The fatal error report: the error and where it arose, then a key, then exit status 1.
  [[noreturn]] void showFatalReport(const FatalError& error);
  // "*Break*" on a line of its own.
  void showBreak();

  void lineFeed();
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int textColour() const { return colour_; }
  ScreenMemory& screen() { return machine_.screen(); }
  Machine& machine() { return machine_; }

 private:
  void putCharacter(std::uint8_t character);
  std::string editLine();

  Machine& machine_;
  int row_ = 1;
  int column_ = 1;
  int colour_ = 7;
};

}  // namespace tesorivo
