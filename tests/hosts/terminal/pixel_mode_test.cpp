/*
 * Follows the choice of how pictures reach a terminal, from the first guess to the final mode.
 * judgeEnvironment gives a mode and says whether it is sure; terminalQuestions writes what to ask,
 * noteReport gathers the replies in TerminalAnswers, and chooseMode settles an unsure verdict from
 * them. The same answers tell whether a sixel image on the last row scrolls the screen, and
 * cellPixelsOf works out the size of a cell. Each stage is fed values filled in by hand, so no
 * real terminal takes part.
 */
#include "hosts/terminal/pixel_mode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesorivo {
namespace {

TEST(PixelMode, TheEnvironmentDecidesWhereItCanAndLeavesTheRestToTheTerminal) {
  struct Case {
    const char* what;
    TerminalEnvironment environment;
    PixelMode mode;
    bool sure;
  };
  auto known = [](const char* term, bool sixel, bool kitty, bool iterm) {
    TerminalEnvironment environment;
    environment.term = term;
    environment.databaseSixel = sixel;
    environment.databaseKitty = kitty;
    environment.databaseIterm = iterm;
    return environment;
  };
  // The term and the kitty flag are those of the plain kitty case, so only the multiplexer flag
  // can turn the verdict to Symbols.
  TerminalEnvironment inTmux = known("xterm-kitty", false, true, false);
  inTmux.multiplexer = true;
  const std::vector<Case> cases = {
      {"xterm, which draws sixel only as some VT340s", known("xterm-256color", false, false, false),
       PixelMode::Symbols, false},
      {"kitty", known("xterm-kitty", false, true, false), PixelMode::Kitty, true},
      {"foot", known("foot", true, false, false), PixelMode::Sixel, true},
      {"iTerm2", known("xterm-256color", false, false, true), PixelMode::Iterm, true},
      {"a terminal that does both", known("xterm-256color", true, true, false), PixelMode::Kitty, true},
      {"tmux", known("tmux-256color", false, false, false), PixelMode::Symbols, true},
      {"screen", known("screen.xterm-256color", false, false, false), PixelMode::Symbols, true},
      {"kitty under tmux", inTmux, PixelMode::Symbols, true},
      {"the Linux console", known("linux", false, false, false), PixelMode::Symbols, true},
      {"no terminal at all", known("dumb", false, false, false), PixelMode::Symbols, true},
      {"no TERM", known("", false, false, false), PixelMode::Symbols, true},
  };
  for (const Case& c : cases) {
    const PixelVerdict verdict = judgeEnvironment(TerminalPixels::Auto, c.environment);
    EXPECT_EQ(verdict.mode, c.mode) << c.what;
    EXPECT_EQ(verdict.sure, c.sure) << c.what;
  }
  // A mode asked for is taken as it is, in tmux too.
  for (const auto& [wanted, mode] : {std::pair{TerminalPixels::Sixel, PixelMode::Sixel},
                                     std::pair{TerminalPixels::Kitty, PixelMode::Kitty},
                                     std::pair{TerminalPixels::Iterm, PixelMode::Iterm},
                                     std::pair{TerminalPixels::Symbols, PixelMode::Symbols}}) {
    // With Auto this environment gives Symbols, so a Sixel, Kitty or Iterm verdict here can only
    // come from the wanted mode.
    const PixelVerdict verdict = judgeEnvironment(wanted, inTmux);
    EXPECT_EQ(verdict.mode, mode);
    EXPECT_TRUE(verdict.sure);
  }
}

TEST(PixelMode, AnOpenVerdictTakesWhatTheTerminalSaid) {
  // The answers below pile up on one object: sixel is still set when kitty is added, which is what
  // shows that kitty wins over sixel.
  const PixelVerdict open{PixelMode::Symbols, false};
  TerminalAnswers answers;
  EXPECT_EQ(chooseMode(open, answers), PixelMode::Symbols);  // a terminal that answered nothing
  answers.deviceAttributes = true;
  EXPECT_EQ(chooseMode(open, answers), PixelMode::Symbols);
  answers.sixel = true;
  EXPECT_EQ(chooseMode(open, answers), PixelMode::Sixel);
  answers.kitty = true;  // kitty's images are replaced by their ids, in exact colours
  EXPECT_EQ(chooseMode(open, answers), PixelMode::Kitty);
  // Both answers are set by now and would give Kitty, but a sure verdict is not reopened.
  EXPECT_EQ(chooseMode({PixelMode::Sixel, true}, answers), PixelMode::Sixel);
}

TEST(PixelMode, TheAnswersAreNotedAsTheyCome) {
  TerminalAnswers answers;
  // One report is reused, so fields not set again carry over: the item 2 report below still has
  // status 0 from the item 1 report.
  TerminalReport report;
  report.kind = TerminalReport::KittyGraphics;
  report.ok = true;
  noteReport(report, answers);
  report.kind = TerminalReport::GraphicsAttribute;
  report.item = 1;
  report.status = 0;
  report.value = 1024;
  noteReport(report, answers);
  report.item = 2;
  report.value = 800;
  report.value2 = 480;
  noteReport(report, answers);
  report.item = 1;
  report.status = 3;  // a failure says nothing of the registers
  report.value = 2;
  noteReport(report, answers);
  // Starts afresh so that the failed status and the old values don't travel with the next kind of
  // report.
  report = TerminalReport{};
  report.kind = TerminalReport::DeviceAttributes;
  report.sixel = true;
  noteReport(report, answers);
  EXPECT_TRUE(answers.kitty);
  EXPECT_TRUE(answers.deviceAttributes);
  EXPECT_TRUE(answers.sixel);
  EXPECT_EQ(answers.colourRegisters, 1024);
  EXPECT_EQ(answers.sixelMaxWidth, 800);
  EXPECT_EQ(answers.sixelMaxHeight, 480);
}

TEST(PixelMode, TheQuestionsEndWithTheDeviceAttributes) {
  // The device attributes are asked for even when nothing else is: practically all terminals
  // answer them, and in order, so their reply shows that no earlier answer is still to come.
  EXPECT_EQ(terminalQuestions(false, false, 0), "\x1b[c");
  const std::string all = terminalQuestions(true, true, 24);
  EXPECT_EQ(all.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"), 0u);
  EXPECT_NE(all.find("\x1b[14t"), std::string::npos);
  EXPECT_NE(all.find("\x1b[?1;1;0S"), std::string::npos);
  EXPECT_NE(all.find("\x1b[?2;1;0S"), std::string::npos);
  // The foot's test: the cursor beside images, on the last row, two sixel lines, then where it is.
  EXPECT_NE(all.find("\x1b[?8452h\x1b[24;1H\x1bP0;1;0q\"1;1;1;7"), std::string::npos);
  // The two sequences are 4 and 3 bytes long, so a last match at size - 7 means that nothing
  // follows them.
  EXPECT_EQ(all.rfind("\x1b[6n\x1b[c"), all.size() - 7);
}

TEST(PixelMode, ATerminalThatScrollsForAnImageOnItsLastRowKeepsThatRow) {
  TerminalAnswers answers;
  EXPECT_TRUE(sixelScrollsAtTheFoot(answers, 24));  // unsaid: kept, to be safe
  answers.cursorRow = 23;                           // xterm: the screen went up a row
  EXPECT_TRUE(sixelScrollsAtTheFoot(answers, 24));
  // The cursor is still on the row where the test image was begun, so the screen did not move.
  answers.cursorRow = 24;
  EXPECT_FALSE(sixelScrollsAtTheFoot(answers, 24));
}

TEST(PixelMode, TheCellIsTheTextAreaOverTheCellsElseEightBySixteen) {
  struct Case {
    int columns, rows, width, height;
    CellPixels cell;
  };
  // Whole division drops the border: 804 / 80 and 484 / 24 give 10 and 20 with 4 left over, while
  // 40 / 80 gives 0 and so falls back. The last member of the cell is true where 8x16 was assumed.
  const std::vector<Case> cases = {
      {80, 24, 800, 480, {10, 20, false}},
      {80, 24, 804, 484, {10, 20, false}},  // xterm's border counted in
      {132, 43, 1188, 817, {9, 19, false}},
      {80, 24, 0, 0, {8, 16, true}},
      {80, 24, 800, 0, {8, 16, true}},
      {80, 24, 40, 480, {8, 16, true}},  // less than a pixel a cell: no size
      {0, 0, 800, 480, {8, 16, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellPixelsOf(c.columns, c.rows, c.width, c.height), c.cell) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace tesorivo
