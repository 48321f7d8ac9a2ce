/*
 * Runs Console against a scripted device and checks what it leaves in the character cells, the
 * cursor position and the display hints. Keys are queued first; the console call under test then
 * takes them one by one at its waits, so the whole script has to be in place before a prompt is
 * called. A prompt that asks for more keys than were queued ends in HostStop, and many tests leave
 * out Enter on purpose to look at the screen in the middle of an entry. The fixture starts in
 * 80x25 text, where rows 1 to 24 form the view that scrolls and row 25 stays put.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/scripted_device.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

// Keys typed one per wait on the scripted device's virtual clock.
class TypedKeys : public ScriptedDevice {
 public:
  void add(KeyText key) { typeAtWaits({std::move(key)}); }
  void type(std::string_view text) {
    // Each char becomes a key of its own, so a key made of more than one character, such as an
    // arrow, has to go through add instead.
    for (char c : text) add(KeyText(1, c));
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : machine(keys), console(machine) { console.setScreen(ScreenSetup::Text80x25); }

  // The characters of a row, trailing blanks removed.
  std::string row(int r) const {
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is the
    // empty string. Blanks written on purpose at the end of a row are therefore not seen by the
    // tests that use this.
    std::string text;
    for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(machine.screen().cell(r, c).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Only queues the entry and its Enter; nothing reaches the console until a prompt is called.
  void typeLine(std::string_view text) {
    keys.type(text);
    keys.type("\r");
  }

  // The order of these three matters: machine is built from keys and console from machine, and
  // members are initialised in the order of their declaration, whatever the constructor's list
  // says.
  TypedKeys keys;
  Machine machine;
  Console console;
};

TEST_F(ConsoleTest, WriteTabMovesToTheColumnOrToTheNextRow) {
  console.placeCursor(3, 20);
  // The cursor in column 20 is already past 8, so the tab goes to row 4. The second tab to 8 finds
  // the cursor in that very column and must not move it.
  console.writeTab(8);
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 8);
  console.writeTab(8);
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 8);
  console.writeTab(88);  // column 8 again, modulo 80
  EXPECT_EQ(console.cursorRow(), 4);
  console.writeTab(-5);  // below 1 counts as 1: a line feed
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, PendingWrapAndLineEndMakeOneLineFeed) {
  console.placeCursor(2, 1);
  console.writeText(std::string(80, 'x'), false);
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 81);
  // Column 81 means that row 2 is full but the wrap has not been carried out. The line end uses up
  // that wrap instead of adding to it, so the cursor lands on row 3 and not on row 4.
  console.writeText("", true);
  EXPECT_EQ(console.cursorRow(), 3);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, FitRuleMovesALongTextToTheNextRowButPicturesWrap) {
  const std::string text(48, 'a');
  console.placeCursor(5, 40);
  // From column 40 the 48 characters would end in column 87. They do not fit the row, so the text
  // moves down as a whole and row 5 stays blank.
  console.writeText(text, false);
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), text);
  console.placeCursor(10, 40);
  // The picture's field is 1 + 46 + 1 = 48 characters wide, as long as the text above, yet it
  // starts where the cursor is: 41 characters fill columns 40 to 80 and the other 7 go to row 11.
  console.writeWithPicture("\\" + std::string(46, ' ') + "\\", {PictureValue(text)}, false);
  EXPECT_EQ(row(10), std::string(39, ' ') + std::string(41, 'a'));
  EXPECT_EQ(row(11), std::string(7, 'a'));
}

TEST_F(ConsoleTest, WritingChangesOnlyTheCellsItWrites) {
  console.placeCursor(1, 1);
  console.writeText("lunga riga", true);
  console.placeCursor(1, 1);
  console.writeText("ab", true);
  EXPECT_EQ(row(1), "abnga riga");
  console.placeCursor(2, 1);
  console.writeText("Premi: Numeri da 1 a", false);
  // The number brings a blank on either side, which is why the texts around it have none: "a",
  // then " 5 ", then "pi".
  console.writeNumber(5, false);
  console.writeText("pi", false);
  EXPECT_EQ(row(2), "Premi: Numeri da 1 a 5 pi");
}

TEST_F(ConsoleTest, LineEndsScrollTheViewButNotTheLastRow) {
  console.setScreen(ScreenSetup::Graphics640x480);
  console.setColour(14);
  console.placeCursor(1, 1);
  console.writeText("top", false);
  console.placeCursor(2, 1);
  console.writeText("second", false);
  console.placeCursor(60, 1);
  console.writeText("bottom", false);
  // With 60 rows on 480 lines a row is 8 pixels high, so y = 8 + 3 lies in row 2 and y = 3 is the
  // same spot of row 1. Comparing the two after the scroll shows that the pixels move along with
  // the characters.
  const std::uint8_t pixelOfSecond = machine.screen().pixel(1, 8 + 3);
  // Row 59 is the bottom of the view in this set-up. A line end there moves rows 1 to 59 up by one
  // and leaves the cursor on row 59, while row 60 keeps its text.
  console.placeCursor(59, 1);
  console.writeText("", true);
  EXPECT_EQ(row(1), "second");
  EXPECT_EQ(row(59), "");
  EXPECT_EQ(row(60), "bottom");
  EXPECT_EQ(machine.screen().pixel(1, 3), pixelOfSecond);
  EXPECT_EQ(console.cursorRow(), 59);
  // A line end on row 60 scrolls the view as well and brings the cursor back into it, to row 59.
  // This second scroll pushes "second" off the top, so row 1 is blank afterwards.
  console.placeCursor(60, 7);
  console.writeText("", true);
  EXPECT_EQ(console.cursorRow(), 59);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_EQ(row(60), "bottom");
  EXPECT_EQ(row(1), "");
}

TEST_F(ConsoleTest, ColoursAndPositionsOutsideTheSetUpAreIllegal) {
  // True only for a FatalError with exactly this text. A call that returns gives false, and an
  // exception of another type passes through and fails the test.
  const auto illegal = [](auto&& call) {
    try {
      call();
    } catch (const FatalError& error) {
      return error.text == "Illegal function call";
    }
    return false;
  };
  EXPECT_TRUE(illegal([&] { console.setColour(32); }));
  EXPECT_TRUE(illegal([&] { console.setColour(-1); }));
  EXPECT_TRUE(illegal([&] { console.placeCursor(26, 1); }));
  EXPECT_TRUE(illegal([&] { console.placeCursor(1, 81); }));
  // The largest values the text set-up accepts: colour 31, row 25, column 80. There is nothing to
  // compare here, since a refusal would throw and so fail the test.
  console.setColour(31);
  console.placeCursor(25, 80);
  // The limits go with the set-up: in graphics colour 16 is already refused, while row 60 becomes
  // valid.
  console.setScreen(ScreenSetup::Graphics640x480);
  EXPECT_TRUE(illegal([&] { console.setColour(16); }));
  console.placeCursor(60, 1);
}

TEST_F(ConsoleTest, PromptNumberConversions) {
  struct Case {
    const char* entry;
    double value;
    std::vector<std::string> messages;  // rows written after a refusal
  };
  // For a refused entry the value is 7, the answer given to the second prompt. An empty entry
  // counts as 0 and blanks inside a number are skipped. A trailing % asks for a whole number, so
  // 2% passes and 2.5% is a type mismatch. 1D400 is well formed but beyond the range of a double,
  // about 1.8D308, hence the overflow.
  const Case cases[] = {
      {"", 0, {}},
      {"1 000", 1000, {}},
      {"2%", 2, {}},
      {" 4.5 ", 4.5, {}},
      {"abc", 7, {"Redo from start"}},
      {"1,5", 7, {"Redo from start"}},
      {"12abc", 7, {"Redo from start"}},
      {"2.5%", 7, {"Type mismatch", "Redo from start"}},
      {"1D400", 7, {"Overflow", "Redo from start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    console.clearScreen();
    typeLine(c.entry);
    // A refusal prompts again within the same call, so the second answer must be queued beforehand
    // or the call would run out of keys and throw HostStop.
    if (!c.messages.empty()) typeLine("7");
    console.placeCursor(3, 1);
    EXPECT_EQ(console.promptNumber("N: "), c.value);
    if (c.messages.empty()) {
      EXPECT_EQ(console.cursorRow(), 4);
      continue;
    }
    // After a refusal the old entry stays visible, one row is left empty, and the messages and the
    // new prompt follow. For 2.5% that gives the entry on row 3, messages on rows 5 and 6, and "N:
    // 7" on row 7.
    EXPECT_EQ(row(3), std::string("N: ") + c.entry);
    EXPECT_EQ(row(4), "");
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_EQ(row(5 + static_cast<int>(i)), c.messages[i]);
    EXPECT_EQ(row(5 + static_cast<int>(c.messages.size())), "N: 7");
  }
}

TEST_F(ConsoleTest, PromptTextConversions) {
  struct Case {
    const char* entry;
    const char* value;  // nullptr: refused
  };
  // A comma outside quotes gets the entry refused, inside them it is kept. Blanks around the entry
  // and the quotes themselves are dropped, a closing quote may be left out, but text after a
  // closing quote is refused.
  const Case cases[] = {
      {"  Banca Uno  ", "Banca Uno"},
      {"Uno, Due", nullptr},
      {"\"Uno, Due\"", "Uno, Due"},
      {"  \"Uno, Due\"  ", "Uno, Due"},
      {"\"Uno, Due", "Uno, Due"},
      {"\"Uno\" Due", nullptr},
      {"   ", ""},
      {"minuscole", "minuscole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    console.clearScreen();
    typeLine(c.entry);
    if (c.value == nullptr) typeLine("ok");
    EXPECT_EQ(console.promptText("? "), c.value ? c.value : "ok");
    if (c.value == nullptr) {
      // The prompt stood on row 1 after the clearing, so with one empty row between them the
      // message comes on row 3.
      EXPECT_EQ(row(3), "Redo from start");
    }
  }
}

// Keys typed into the line editor, and the entry they leave.
TEST_F(ConsoleTest, LineEditorKeys) {
  const KeyText left = key::extended(key::kLeft), right = key::extended(key::kRight),
                home = key::extended(key::kHome), end = key::extended(key::kEnd),
                del = key::extended(key::kDel), ins = key::extended(key::kIns),
                ctrlLeft = key::extended(key::kCtrlLeft), ctrlRight = key::extended(key::kCtrlRight),
                ctrlEnd = key::extended(key::kCtrlEnd), up = key::extended(key::kUp),
                f1 = key::extended(key::kF1);
  const KeyText bs(1, 8), esc(1, 27), tab(1, 9);
  struct Case {
    std::vector<KeyText> keys;
    std::string entry;
    int bells = 0;
  };
  const auto k = [](const char* text) { return KeyText(text); };
  // Control codes count from the letter A, so ctrl('R') is 18. The letter has to be a capital, or
  // the result is no control code.
  const auto ctrl = [](char letter) { return KeyText(1, static_cast<char>(letter - 'A' + 1)); };
  // A typed character replaces the one at the cursor until Ins or Ctrl+R turns insertion on.
  // Ctrl+K acts as Home, Ctrl+E as Ctrl+End, Ctrl+U as Esc, and Ctrl+B and Ctrl+F move by words,
  // where a hyphen separates words as a blank does. Tab fills with blanks up to the next multiple
  // of eight: seven after "a", five after "abc". Up rings the bell once, Down and F1 together ring
  // it once, and the entry stays as it was.
  const Case cases[] = {
      {{k("a"), k("b"), k("c")}, "abc"},
      {{k("a"), k("b"), bs}, "a"},
      {{k("a"), k("b"), home, bs}, "b"},  // at position 0 it deletes the character there
      {{k("a"), k("b"), k("c"), left, left, del}, "ac"},
      {{k("a"), k("b"), left, k("x")}, "ax"},  // overwrite
      {{k("a"), k("b"), left, ins, k("x")}, "axb"},
      {{k("a"), k("b"), left, ctrl('R'), k("x"), k("y")}, "axyb"},
      {{k("a"), k("b"), left, ins, left, k("x")}, "xb"},  // Left turns insert off
      {{k("a"), right, right, k("b")}, "a  b"},           // Right at the end appends a space
      {{k("a"), k("b"), home, k("x")}, "xb"},
      {{k("a"), k("b"), ctrl('K'), k("x")}, "xb"},
      {{k("a"), k("b"), home, end, k("c")}, "abc"},
      {{k("a"), k("b"), k("c"), left, left, ctrlEnd}, "a"},
      {{k("a"), k("b"), k("c"), left, left, ctrl('E')}, "a"},
      {{k("a"), k("b"), esc, k("c")}, "c"},
      {{k("a"), k("b"), ctrl('U')}, ""},
      {{k("u"), k("n"), k("o"), k(" "), k("d"), k("u"), k("e"), ctrlLeft, k("D")}, "uno Due"},
      {{k("u"), k("n"), k("o"), k(" "), k("d"), k("u"), k("e"), ctrl('B'), ctrl('B'), k("U")}, "Uno due"},
      {{k("u"), k("n"), k("o"), k("-"), k("d"), k("u"), k("e"), home, ctrlRight, k("D")}, "uno-Due"},
      {{k("u"), k("n"), k("o"), k(" "), k("d"), home, ctrl('F'), ctrl('F'), k("!")}, "uno d!"},
      {{k("a"), tab, k("b")}, "a       b"},
      {{k("a"), k("b"), k("c"), tab, k("d")}, "abc     d"},
      {{k("a"), up, k("b")}, "ab", 1},
      {{k("a"), key::extended(key::kDown), f1, k("b")}, "ab", 1},
      {{k("a"), ctrl('Z'), ctrl('J'), KeyText(1, 127), k("b")}, "ab"},  // control codes change nothing
      {{k("\x85"), k("\x97")}, "\x85\x97"},                             // à and ù
  };
  for (const Case& c : cases) {
    console.clearScreen();
    // The device counts bells over the whole test, so each case is judged by the difference.
    const int bellsBefore = keys.bells();
    for (const KeyText& key : c.keys) keys.add(key);
    keys.add("\r");
    // Should an editing key swallow the Enter, HostStop would end the whole test. Caught here, it
    // fails this case alone and the loop goes on.
    try {
      EXPECT_EQ(console.promptText(""), c.entry) << "case entry " << c.entry;
    } catch (const HostStop&) {
      ADD_FAILURE() << "keys ran out: case entry " << c.entry;
    }
    EXPECT_EQ(keys.bells() - bellsBefore, c.bells) << "case entry " << c.entry;
  }
}

TEST_F(ConsoleTest, LineEditorEchoesEditsOnTheScreen) {
  for (const char* key : {"a", "b", "c", "d"}) keys.add(key);
  keys.add(key::extended(key::kHome));
  keys.add(key::extended(key::kDel));
  keys.add("\r");
  console.placeCursor(4, 1);
  EXPECT_EQ(console.promptText("Banca: "), "bcd");
  // Deleting the "a" moves three characters left, and the cell of the old "d" has to be blanked
  // too, or the row would end in "bcdd".
  EXPECT_EQ(row(4), "Banca: bcd");
  EXPECT_EQ(console.cursorRow(), 5);
}

// A display learns where the entry began, just after its prompt, whatever the editing did since.
TEST_F(ConsoleTest, TheHintsSayWhereTheEntryBegins) {
  struct Case {
    int row, column;
    const char* prompt;
    const char* keys;
    int entryRow, entryColumn;
  };
  const Case cases[] = {
      {4, 1, "Banca: ", "abc", 4, 8},
      {4, 1, "Banca: ", "abc\x01", 4, 8},  // Home: the cursor at the entry's start
      {3, 78, "abc", "", 3, 81},           // the prompt filled its row: the entry wraps
      {3, 78, "abc", "x", 4, 1},           // and starts on the next row once written
      {25, 79, "", "ab", 25, 79},          // on the last row, outside the view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt + std::string("|") + c.keys);
    console.clearScreen();
    console.placeCursor(c.row, c.column);
    // In the case table the character \x01 stands for the Home key; the others are typed as they
    // are.
    for (const char* k = c.keys; *k != '\0'; ++k) {
      if (*k == '\x01')
        keys.add(key::extended(key::kHome));
      else
        keys.type(std::string(1, *k));
    }
    // No Enter was queued, so the prompt stops while still editing and the hints keep the state of
    // that moment. After Enter there would be no entry left to ask about.
    EXPECT_THROW(console.promptText(c.prompt), HostStop);
    EXPECT_TRUE(machine.hints().editing);
    EXPECT_EQ(machine.hints().entryRow, c.entryRow);
    EXPECT_EQ(machine.hints().entryColumn, c.entryColumn);
  }
}

// An entry that ends in column 80 ends in a pending wrap: the cursor stays in column 80, nothing
// scrolls, and Enter moves down one row only. The next row is reached when a character is written.
TEST_F(ConsoleTest, LineEditorEchoKeepsThePendingWrapOfColumnEighty) {
  console.placeCursor(3, 1);
  keys.type(std::string(80, 'a'));
  EXPECT_THROW(console.promptText(""), HostStop);
  EXPECT_EQ(row(3), std::string(80, 'a'));
  EXPECT_TRUE(machine.hints().editing);
  EXPECT_EQ(machine.hints().cursorRow, 3);
  EXPECT_EQ(machine.hints().cursorColumn, 80);

  console.clearScreen();
  console.placeCursor(3, 1);
  // The same 80 characters, now with Enter: the cursor goes from row 3 to row 4, not to row 5,
  // because the pending wrap and the Enter make one line feed together.
  typeLine(std::string(80, 'a'));
  EXPECT_EQ(console.promptText(""), std::string(80, 'a'));
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 1);

  // A prompt that ends in column 80 leaves the same pending wrap.
  console.clearScreen();
  console.placeCursor(3, 78);
  // Queues Enter alone, for an empty entry after a prompt that fills columns 78 to 80.
  typeLine("");
  EXPECT_EQ(console.promptText("abc"), "");
  EXPECT_EQ(console.cursorRow(), 4);
  console.placeCursor(3, 78);
  keys.type("x");
  EXPECT_THROW(console.promptText("abc"), HostStop);
  EXPECT_EQ(row(4), "x");
  EXPECT_EQ(machine.hints().cursorRow, 4);
  EXPECT_EQ(machine.hints().cursorColumn, 2);
  // On the last row, outside the view, that first character scrolls the view once and goes to its
  // bottom row.
  console.clearScreen();
  // "due" serves as the marker: found on row 1 afterwards, it proves exactly one scroll. The
  // prompt on row 25 is outside the view and is not moved by it.
  console.placeCursor(2, 1);
  console.writeText("due", false);
  console.placeCursor(25, 78);
  keys.type("x");
  EXPECT_THROW(console.promptText("abc"), HostStop);
  EXPECT_EQ(row(1), "due");
  EXPECT_EQ(row(24), "x");
  EXPECT_EQ(row(25), std::string(77, ' ') + "abc");
}

// A refused entry typed on row r leaves row r + 1 empty and "Redo from start" on r + 2, also when it
// fills row r to column 80.
TEST_F(ConsoleTest, RefusedEntryFillingItsRowLeavesOneEmptyRow) {
  // The prompt "N: " takes 3 columns, so 77 characters end exactly in column 80.
  const std::string entry(77, 'a');
  typeLine(entry);
  typeLine("7");
  console.placeCursor(3, 1);
  EXPECT_EQ(console.promptNumber("N: "), 7);
  EXPECT_EQ(row(3), "N: " + entry);
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "Redo from start");
  EXPECT_EQ(row(6), "N: 7");
}

TEST_F(ConsoleTest, EntryFillingTheBottomRowScrollsOnlyAtEnter) {
  // Marks the top two rows so that row 1 tells the number of scrolls: "uno" for none, "due" for
  // one. The cursor is left on row 24, the bottom of the view.
  const auto markRows = [&] {
    console.clearScreen();
    console.placeCursor(1, 1);
    console.writeText("uno", false);
    console.placeCursor(2, 1);
    console.writeText("due", false);
    console.placeCursor(24, 1);
  };
  markRows();
  keys.type(std::string(80, 'b'));
  EXPECT_THROW(console.promptText(""), HostStop);
  EXPECT_EQ(row(1), "uno");
  EXPECT_EQ(row(24), std::string(80, 'b'));
  EXPECT_EQ(machine.hints().cursorRow, 24);
  EXPECT_EQ(machine.hints().cursorColumn, 80);

  markRows();
  typeLine(std::string(80, 'b'));
  EXPECT_EQ(console.promptText(""), std::string(80, 'b'));
  EXPECT_EQ(row(1), "due");  // one scroll
  EXPECT_EQ(row(23), std::string(80, 'b'));
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 1);

  // The 81st character scrolls, as it is written.
  markRows();
  keys.type(std::string(80, 'b') + "c");
  EXPECT_THROW(console.promptText(""), HostStop);
  EXPECT_EQ(row(1), "due");
  EXPECT_EQ(row(23), std::string(80, 'b'));
  EXPECT_EQ(row(24), "c");
}

// The last row lies outside the view: an entry that starts there keeps its first cells there, and
// the character after column 80 goes, as any written character does, to column 1 of the view's
// bottom row after one scroll. Editing reaches both parts where they are.
TEST_F(ConsoleTest, AnEntryStartingOnTheLastRowContinuesOnTheViewsBottomRow) {
  console.placeCursor(1, 1);
  console.writeText("uno", false);
  console.placeCursor(2, 1);
  console.writeText("due", false);
  console.placeCursor(24, 1);
  console.writeText("ventiquattro", false);
  console.placeCursor(25, 79);
  // "a" and "b" fill columns 79 and 80 of row 25, and "c" scrolls the view and lands on row 24.
  // Home then leads back to row 25, where X replaces "a", and End returns to row 24, where "d"
  // follows "c".
  keys.type("abc");
  keys.add(key::extended(key::kHome));
  keys.type("X");
  keys.add(key::extended(key::kEnd));
  keys.type("d");
  EXPECT_THROW(console.promptText(""), HostStop);
  EXPECT_EQ(row(1), "due");  // one scroll
  EXPECT_EQ(row(23), "ventiquattro");
  EXPECT_EQ(row(24), "cd");
  EXPECT_EQ(row(25), std::string(78, ' ') + "Xb");
  EXPECT_EQ(machine.hints().cursorRow, 24);
  EXPECT_EQ(machine.hints().cursorColumn, 3);

  // Deleting back into the last row, then Enter: a line feed from the editing position's row.
  console.clearScreen();
  console.placeCursor(24, 1);
  console.writeText("ventiquattro", false);
  console.placeCursor(25, 79);
  // Two Lefts go from behind "c" to "b", which Del removes. The "c" then has to come back from row
  // 24 to column 80 of row 25.
  keys.type("abc");
  keys.add(key::extended(key::kLeft));
  keys.add(key::extended(key::kLeft));
  keys.add(key::extended(key::kDel));
  keys.type("\r");
  EXPECT_EQ(console.promptText(""), "ac");
  // Two scrolls in all: one when "c" was written, one at Enter, which acts from row 25. They carry
  // this text from row 24 to row 22, and the deletion has left nothing on the rows below it.
  EXPECT_EQ(row(22), "ventiquattro");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), std::string(78, ' ') + "ac");
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// The keys of the line editor across the row boundary, and the screen they leave.
TEST_F(ConsoleTest, LineEditorKeysAcrossTheRowBoundary) {
  struct Case {
    const char* what;
    std::string keys;  // a key script
    std::string entry;
    std::string row3, row4;
    int rowAfter;  // the cursor's row once Enter has been handled
  };
  const std::string a79(79, 'a'), a80(80, 'a'), a81(81, 'a'), a82(82, 'a');
  // Enter moves down from the row of the editing position, not from the end of the entry. With
  // insertion after Home the entry reaches row 4, but the position is still on row 3, so the
  // cursor ends on row 4. Three Lefts after 82 characters lead to column 80; the q typed there
  // moves the position on to row 4, and Enter ends on row 5.
  const Case cases[] = {
      {"backspace back from the next row", a81 + "{BS}", a80, a80, "", 4},
      {"backspace at the end of the row", a80 + "{BS}xy", a79 + "xy", a79 + "x", "y", 5},
      {"left from column 1 of the next row", a82 + "{LEFT}{LEFT}{LEFT}q", a79 + "qaa", a79 + "q", "aa", 5},
      {"home then end", a80 + "{HOME}{END}z", a80 + "z", a80, "z", 5},
      {"right at the end writes the space on the next row", a80 + "{RIGHT}x", a80 + " x", a80, " x", 5},
      {"insert pushes the last character onto the next row", a80 + "{HOME}{INS}i", "i" + a80, "i" + a79, "a",
       4},
      {"delete pulls it back", a80 + "{HOME}{INS}i{HOME}{DEL}", a80, a80, "", 4},
      {"overwrite in column 80 with more after", a81 + "{LEFT}{LEFT}w", a79 + "wa", a79 + "w", "a", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clearScreen();
    console.placeCursor(3, 1);
    // A name in braces becomes one key, so {HOME} is a single key press and not six characters.
    for (const KeyText& key : test::scriptKeys(c.keys)) keys.add(key);
    keys.add("\r");
    EXPECT_EQ(console.promptText(""), c.entry);
    EXPECT_EQ(row(3), c.row3);
    EXPECT_EQ(row(4), c.row4);
    EXPECT_EQ(console.cursorRow(), c.rowAfter);
  }
}

TEST_F(ConsoleTest, EntryIsLimitedTo255CharactersWithTheBell) {
  console.setScreen(ScreenSetup::Graphics640x480);
  keys.type(std::string(256, 'x'));
  keys.add(key::extended(key::kHome));
  keys.type("y");  // overwriting keeps the length: no bell
  keys.type("\r");
  // The 256th x is refused with the one bell expected below. The y replaces the first x, which
  // leaves 1 + 254 = 255 characters: three full rows of 80 and 15 more on row 4.
  const std::string entry = console.promptText("");
  EXPECT_EQ(entry, "y" + std::string(254, 'x'));
  EXPECT_EQ(keys.bells(), 1);
  // The echo ran onto the following rows.
  EXPECT_EQ(row(4), std::string(15, 'x'));
}

TEST_F(ConsoleTest, CtrlCStopsWithBreak) {
  // No Enter follows: code 3 ends the prompt by itself, and the "ab" typed so far is not returned.
  keys.type("ab\x03");
  console.placeCursor(2, 1);
  EXPECT_THROW(console.promptText("X "), BreakStop);
  EXPECT_EQ(row(3), "*Break*");
}

TEST_F(ConsoleTest, WaitKeyUpperCasesLettersOnly) {
  keys.type("s");
  keys.add(key::extended(key::kUp));
  keys.add("\x85");
  EXPECT_EQ(console.waitKey(), "S");
  EXPECT_EQ(console.waitKey(), key::extended(key::kUp));
  EXPECT_EQ(console.waitKey(), "\x85");
  EXPECT_EQ(Console::toUpper("abz AZ \x85"), "ABZ AZ \x85");
  // The length is given because the text starts with a NUL, where a plain literal would end. The
  // conversion works on single characters, so the one after the NUL is raised too.
  EXPECT_EQ(Console::toUpper(KeyText("\0h", 2)), KeyText("\0H", 2));
}

TEST_F(ConsoleTest, PauseEndsAtAKeyPressedDuringItAndLeavesItQueued) {
  // 55 ticks is the full length of this pause, against which the clock reading of 1 below shows
  // that it was cut short.
  EXPECT_EQ(ticksForSeconds(3), 55);
  keys.add("q");  // pressed at the pause's first tick
  console.pause(3);
  EXPECT_EQ(keys.now(), 1);
  EXPECT_EQ(console.pollKey(), "q");
  EXPECT_EQ(console.pollKey(), "");
}

TEST_F(ConsoleTest, KeysAlreadyWaitingDoNotShortenThePause) {
  // Put straight into the machine's queue, so the key is there before the pause starts, unlike a
  // key given to the device, which arrives during a wait.
  machine.keys().push("w");
  console.pause(3);
  EXPECT_EQ(keys.now(), 55);
  EXPECT_EQ(console.pollKey(), "w");
}

TEST_F(ConsoleTest, FatalReportWaitsForAKeyAndEndsWithStatusOne) {
  console.placeCursor(5, 10);
  console.writeText("x", false);
  keys.type(" ");
  try {
    // The cursor is behind the "x" on row 5, so the report first ends that line and starts on row
    // 6. It does not return: once the queued blank is taken it throws ProgramEnd.
    console.showFatalReport(
        FatalError{"File not found", "C:\\QUIRVAL\\QUIRVAL.NLS [/tmp/C/QUIRVAL/QUIRVAL.NLS]"});
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitStatus, ExitStatus::Fatal);
  }
  EXPECT_EQ(row(6), "File not found in C:\\QUIRVAL\\QUIRVAL.NLS [/tmp/C/QUIRVAL/QUIRVAL.NLS]");
  EXPECT_EQ(row(7), "Hit any key to return to system");
}

// What the display is told at each key wait: whether any key ends it.
class AnyKeyWatch : public TypedKeys {
 public:
  // Notes the hint before the base class delivers a key, so it is the value the display sees while
  // the wait is on. Each wait adds one entry, in order.
  void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& queue) override {
    seen.push_back(machine->hints().anyKey);
    TypedKeys::waitBegins(kind, screen, queue);
  }
  // Set by the test after construction, because the machine itself needs the device first. It must
  // be set before the first wait, which reads through it.
  Machine* machine = nullptr;
  std::vector<bool> seen;
};

TEST(ConsoleHints, OnlyTheWaitsAnyKeyEndsHintItAndTheHintEndsWithThem) {
  AnyKeyWatch keys;
  Machine machine(keys);
  keys.machine = &machine;
  Console console(machine);
  // One key for each expected wait: x for waitAnyKey, y for waitKey, 1 and Enter for the prompt's
  // two waits, and the blank for the fatal report.
  keys.type("xy1\r ");
  console.waitAnyKey();
  EXPECT_FALSE(machine.hints().anyKey);
  console.waitKey();
  console.promptText("N ");
  EXPECT_THROW(console.showFatalReport(FatalError{"File not found", "C:\\X"}), ProgramEnd);
  EXPECT_EQ(keys.seen, (std::vector<bool>{true, false, false, false, true}));
}

}  // namespace
}  // namespace tesorivo
