#pragma once
// How a terminal draws the screen: in its own pixels (sixel, kitty or iTerm2 images), or in character
// cells. Chosen from the environment and libchafa's terminal database, and where those leave it open,
// from what the terminal answers.
#include <string>

#include "hosts/terminal/terminal.hpp"
#include "hosts/terminal/terminal_input.hpp"

namespace tesorivo {

enum class PixelMode { Symbols, Sixel, Kitty, Iterm };

// What the environment says of the terminal.
struct TerminalEnvironment {
  std::string term;            // TERM
  bool multiplexer = false;    // inside tmux or screen, which pass no images on
  bool databaseSixel = false;  // libchafa's terminal database knows it for sixel images
  bool databaseKitty = false;  // ... for the kitty graphics protocol
  bool databaseIterm = false;  // ... for iTerm2's inline images
};

// The environment of the process, looked up in libchafa's terminal database.
TerminalEnvironment currentTerminalEnvironment();

// The mode before the terminal is asked: `sure` when asking cannot change it.
struct PixelVerdict {
  PixelMode mode = PixelMode::Symbols;
  bool sure = true;
};
// Forced modes are taken as they are. Otherwise: characters in tmux and screen, on the Linux console
// and on a terminal that is none; the database's kitty, iTerm2 or sixel where it knows the terminal;
// else open, characters until the terminal's answers say more.
PixelVerdict judgeEnvironment(TerminalPixels wanted, const TerminalEnvironment& environment);

// What the terminal answered to the questions asked at the start.
struct TerminalAnswers {
  bool deviceAttributes = false;  // the last question's answer: nothing more is coming
  bool sixel = false;
  bool kitty = false;
  int textAreaWidthPixels = 0;  // the text area from CSI 14 t; 0 when it did not say
  int textAreaHeightPixels = 0;
  int colourRegisters = 0;  // sixel colour registers from XTSMGRAPHICS; 0 when it did not say
  int sixelMaxWidth = 0;    // the largest sixel image from XTSMGRAPHICS; 0 when it did not say
  int sixelMaxHeight = 0;
  int cursorRow = 0;  // where the cursor was after the foot's test image; 0 when it did not say
};
void noteReport(const TerminalReport& report, TerminalAnswers& answers);

// The questions, in one write: the kitty graphics query where the mode is open; the text area's
// pixels where the terminal has not given them; where sixel may be the mode (a last row given), the
// sixel colour registers, the largest image, and where the cursor is after a two-line sixel image on
// the last row (with the cursor kept beside images); then the Primary Device Attributes,
// which every terminal answers, last, so that its answer ends the wait.
std::string terminalQuestions(bool askMode, bool askPixels, int sixelLastRow);

// Whether a sixel image on the last row scrolls the screen, as xterm's does as soon as a line of it
// after the first reaches that row: the cursor came back above the row the test image was on, or
// its place went unsaid. The picture then leaves that row out.
bool sixelScrollsAtTheFoot(const TerminalAnswers& answers, int lastRow);

// The mode from the verdict and the answers: an open verdict takes kitty where the kitty query was
// answered OK, sixel where the device attributes hold 4, else characters.
PixelMode chooseMode(const PixelVerdict& verdict, const TerminalAnswers& answers);

// The cell of the terminal in pixels, from what it says of its text area: the pixel fields of
// TIOCGWINSZ, else the answer to CSI 14 t; 8x16 (`assumed`) when it says neither.
struct CellPixels {
  int width = 8;
  int height = 16;
  bool assumed = true;
  bool operator==(const CellPixels&) const = default;
};
CellPixels cellPixelsOf(int columns, int rows, int areaWidthPixels, int areaHeightPixels);

}  // namespace tesorivo
