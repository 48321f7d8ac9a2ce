/*
 * Settles how the screen is drawn, in two stages. The environment gives a verdict first; only an
 * open one is decided by the terminal's replies, which noteReport gathers one report at a time
 * into TerminalAnswers for chooseMode to read. The same replies carry sizes, sixel limits and the
 * result of a scroll test, with 0 standing for anything not reported.
 */
#include "hosts/terminal/pixel_mode.hpp"

#include <chafa.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tesorivo {

namespace {

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A variable that is set but empty counts as unset.
bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

TerminalEnvironment currentTerminalEnvironment() {
  TerminalEnvironment environment;
  // getenv gives null for an unset variable, which a std::string cannot take; the empty string
  // used instead leads judgeEnvironment to characters.
  const char* term = std::getenv("TERM");
  environment.term = term != nullptr ? term : "";
  environment.multiplexer = isSet("TMUX") || isSet("STY");
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (info != nullptr) {
    environment.databaseSixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS) != FALSE;
    environment.databaseKitty =
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1) != FALSE;
    environment.databaseIterm = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE) != FALSE;
    // The detected info is a reference this function owns, so it is released once the three flags
    // are copied out.
    chafa_term_info_unref(info);
  }
  return environment;
}

PixelVerdict judgeEnvironment(TerminalPixels wanted, const TerminalEnvironment& environment) {
  switch (wanted) {
    case TerminalPixels::Sixel:
      return {PixelMode::Sixel, true};
    case TerminalPixels::Kitty:
      return {PixelMode::Kitty, true};
    case TerminalPixels::Iterm:
      return {PixelMode::Iterm, true};
    case TerminalPixels::Symbols:
      return {PixelMode::Symbols, true};
    case TerminalPixels::Auto:
      break;
  }
  const std::string_view term = environment.term;
  // Tested before the database flags, so a terminal known for images still gets characters inside
  // a multiplexer. The prefixes take in variants too: "screen-256color" starts with "screen".
  if (environment.multiplexer || startsWith(term, "screen") || startsWith(term, "tmux") ||
      startsWith(term, "linux") || term.empty() || term == "dumb") {
    return {PixelMode::Symbols, true};
  }
  if (environment.databaseKitty) return {PixelMode::Kitty, true};
  if (environment.databaseIterm) return {PixelMode::Iterm, true};
  if (environment.databaseSixel) return {PixelMode::Sixel, true};
  return {PixelMode::Symbols, false};
}

void noteReport(const TerminalReport& report, TerminalAnswers& answers) {
  switch (report.kind) {
    case TerminalReport::DeviceAttributes:
      answers.deviceAttributes = true;
      answers.sixel = report.sixel;
      break;
    case TerminalReport::KittyGraphics:
      // One OK is enough: a later report that is not OK does not take it back.
      answers.kitty = answers.kitty || report.ok;
      break;
    case TerminalReport::TextAreaPixels:
      answers.textAreaWidthPixels = report.widthPixels;
      answers.textAreaHeightPixels = report.heightPixels;
      break;
    case TerminalReport::CursorPosition:
      answers.cursorRow = report.row;
      break;
    case TerminalReport::GraphicsAttribute:
      // Item 1 carries the colour registers and item 2 the image size. A status other than 0
      // leaves the fields as they were, so a refused question reads as unsaid.
      if (report.item == 1 && report.status == 0) answers.colourRegisters = report.value;
      if (report.item == 2 && report.status == 0) {
        answers.sixelMaxWidth = report.value;
        answers.sixelMaxHeight = report.value2;
      }
      break;
  }
}

std::string terminalQuestions(bool askMode, bool askPixels, int sixelLastRow) {
  std::string questions;
  // A 1x1 image the terminal only checks (a=q), never keeps or shows.
  if (askMode) questions += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  if (askPixels) questions += "\x1b[14t";
  // The scroll test needs a row above the last one to tell a scroll by, so a single row asks none
  // of the sixel questions.
  if (sixelLastRow > 1) {
    questions += "\x1b[?1;1;0S\x1b[?2;1;0S";
    // A black pixel seven rows high (xterm scrolls only for drawn lines), which the picture's first
    // clearing takes away again.
    questions += "\x1b[?8452h\x1b[" + std::to_string(sixelLastRow) +
                 ";1H\x1bP0;1;0q\"1;1;1;7#0;2;0;0;0#0~-@\x1b\\\x1b[6n";
  }
  questions += "\x1b[c";
  return questions;
}

bool sixelScrollsAtTheFoot(const TerminalAnswers& answers, int lastRow) {
  // With a last row of 24, a cursor reported on row 23 means the image scrolled, and one on row 24
  // means it did not.
  return answers.cursorRow == 0 || answers.cursorRow < lastRow;
}

// No answer stands for iTerm2 images, so that mode comes only from a sure verdict.
PixelMode chooseMode(const PixelVerdict& verdict, const TerminalAnswers& answers) {
  if (verdict.sure) return verdict.mode;
  if (answers.kitty) return PixelMode::Kitty;
  if (answers.sixel) return PixelMode::Sixel;
  return PixelMode::Symbols;
}

CellPixels cellPixelsOf(int columns, int rows, int areaWidthPixels, int areaHeightPixels) {
  // An area with less than one pixel a cell would divide down to a size of 0; it gets the assumed
  // default instead.
  if (columns <= 0 || rows <= 0 || areaWidthPixels < columns || areaHeightPixels < rows) return {};
  // xterm counts its border in: the whole cells it holds are the cells.
  return {areaWidthPixels / columns, areaHeightPixels / rows, false};
}

}  // namespace tesorivo
