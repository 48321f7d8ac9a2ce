/*
 * Runs the comparison menu against scripted keys and checks what it drew, which screen it names
 * next and the index it leaves in comparison.lastComparedIndex. Records, flags and profile have to
 * be set before the call, because the menu draws and reads keys until a choice is made. When the
 * script runs out, the next wait for a key throws HostStop, so a script that expects a result must
 * end with a deciding key. The index counts from 0: twelve records are 11, and -1 means none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.hpp"

namespace tesorivo {
namespace {

using analysis_test::kEnterKey;
using analysis_test::kEscKey;
using analysis_test::makeRig;
using test::scriptKeys;

const std::string kHeader1 =
    "                                Tasso       Tasso       Spese    Costo   Operaz.";
const std::string kHeader2 =
    "S N. Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";
// The accented letter is a single byte of the screen's character set, so a string's length equals
// its columns, which colourRun relies on.
const std::vector<std::string> kChoiceLines = {
    " Scegli: '1' per confermare la selezione gi\x85 eventualmente operata",
    "         '2' per selezionare le prime 'x' voci",
    "         '3' per selezionare le prime 3 voci (minimo)",
    "         '4' per selezionare le prime 12 voci (massimo)",
    "         '5' per fare una selezione automatica avanzata",
    "         '6' cambia i dati di ricerca",
};

// The colours of a row as the text dump writes them: `colour` under the text, 0 past its end.
std::string colourRun(const std::string& text, char colour) {
  std::string digits(80, '0');
  for (std::size_t c = 0; c < text.size() && c < 80; ++c) digits[c] = colour;
  return digits;
}

// The six choice lines, one empty row between each two, from the given row.
void expectChoicesFrom(const analysis_test::ScreenRig<>& rig, int firstRow) {
  for (int k = 0; k < 6; ++k) {
    const int r = firstRow + 2 * k;
    EXPECT_EQ(rig.row(r), kChoiceLines[static_cast<std::size_t>(k)]) << "row " << r;
    EXPECT_EQ(rig.colours(r), colourRun(kChoiceLines[static_cast<std::size_t>(k)], 'a')) << "row " << r;
    if (k < 5) {
      EXPECT_EQ(rig.row(r + 1), "") << "row " << r + 1;
    }
  }
}

TEST(ComparisonMenuTest, DrawsTheTableAndTheChoicesBelowIt) {
  auto rig = makeRig(scriptKeys("3"));
  rig->addRecords(3);
  showComparisonMenu(rig->program);
  EXPECT_EQ(rig->row(1), kHeader1);
  EXPECT_EQ(rig->colours(1), std::string(80, '2'));
  EXPECT_EQ(rig->row(2), kHeader2);
  EXPECT_EQ(rig->row(3), "");
  for (int i = 0; i < 3; ++i) {
    // Each record on row 4 + i in its own colour, its number in columns 3 and 4.
    EXPECT_EQ(rig->row(4 + i).substr(0, 4), "0  " + std::to_string(i + 1));
    EXPECT_EQ(rig->colours(4 + i)[0], static_cast<char>('4' + i));
  }
  EXPECT_EQ(rig->row(7), "");
  EXPECT_EQ(rig->row(8), "");
  expectChoicesFrom(*rig, 9);  // L + 7 to L + 17
  EXPECT_EQ(rig->row(20), "");
}

// Without records the last index is -1, and the L + 7 of the test above would give row 6; the
// choices start one row higher, with rows 3 and 4 empty.
TEST(ComparisonMenuTest, EmptyBookPutsTheFirstChoiceOnRowFive) {
  auto rig = makeRig(scriptKeys("3"));
  showComparisonMenu(rig->program);
  EXPECT_EQ(rig->row(2), kHeader2);
  EXPECT_EQ(rig->row(3), "");
  EXPECT_EQ(rig->row(4), "");
  expectChoicesFrom(*rig, 5);
}

// Written without regard to the screen's height: the line end after the last choice scrolls the
// view from 43 records on.
TEST(ComparisonMenuTest, ScrollsFromFortyThreeRecords) {
  // 42 records fill rows 4 to 45 and the choices rows 48 to 58, leaving the cursor on 59. One more
  // record puts the last choice on 59; its line end then scrolls everything up by one, so the
  // choices are back at 48 and the first header line is gone.
  auto fits = makeRig(scriptKeys("3"));
  fits->addRecords(42);
  showComparisonMenu(fits->program);
  EXPECT_EQ(fits->row(1), kHeader1);
  expectChoicesFrom(*fits, 48);
  EXPECT_EQ(fits->program.console.cursorRow(), 59);

  auto scrolls = makeRig(scriptKeys("3"));
  scrolls->addRecords(43);
  showComparisonMenu(scrolls->program);
  EXPECT_EQ(scrolls->row(1), kHeader2);
  expectChoicesFrom(*scrolls, 48);
  EXPECT_EQ(scrolls->row(59), "");
}

TEST(ComparisonMenuTest, OtherKeysAreIgnored) {
  auto rig =
      makeRig({kEscKey, "a", kEnterKey, "0", "7", key::extended(key::kF1), key::extended(key::kUp), "4"});
  rig->addRecords(3);
  const NextScreen next = showComparisonMenu(rig->program);
  EXPECT_EQ(next.id, ScreenId::ChartScreen);
  // Choice 4 gives twelve records even though the book holds three.
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 11);
  EXPECT_EQ(rig->device.keysLeft(), 0u);

  // Esc alone leaves the menu waiting for another key.
  auto waiting = makeRig({kEscKey});
  EXPECT_THROW(showComparisonMenu(waiting->program), HostStop);
}

struct ChoiceCase {
  std::string key;
  ScreenId next;
  double lastComparedIndex;
};

TEST(ComparisonMenuTest, ChoicesSetTheComparedRecords) {
  const ChoiceCase cases[] = {
      {"1", ScreenId::ChartScreen, 1},         // records 0 and 1 flagged
      {"3", ScreenId::ChartScreen, 2},         //
      {"4", ScreenId::ChartScreen, 11},        //
      {"5", ScreenId::AutomaticSelection, 7},  // left as it was
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.key);
    auto rig = makeRig({c.key});
    rig->add({}, 1);
    rig->add({}, 1);
    rig->add({}, 0);
    // Seeded with a value that choices 1, 3 and 4 do not produce, so choice 5 can show that it
    // leaves the index alone.
    rig->program.comparison.lastComparedIndex = 7;
    EXPECT_EQ(showComparisonMenu(rig->program).id, c.next);
    EXPECT_EQ(rig->program.comparison.lastComparedIndex, c.lastComparedIndex);
  }
}

TEST(ComparisonMenuTest, CountOfChoiceTwoIsKeptAsTyped) {
  // The index is the typed number minus one, with neither rounding nor limit: 4.5 gives 3.5, 99
  // gives 98 with three records in the book, and 1e400 becomes infinity. The chart screen brings
  // the index into range itself.
  const struct {
    std::string typed;
    double lastComparedIndex;
  } cases[] = {
      {"1", 0},  {"20", 19}, {"4.5", 3.5}, {"abc", -1},  // not a number reads 0
      {"0", -1}, {"-3", -4}, {"  2  ", 1}, {"99", 98},  {"1e400", std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto rig = makeRig(scriptKeys("2" + c.typed + "{ENTER}"));
    rig->addRecords(3);
    EXPECT_EQ(showComparisonMenu(rig->program).id, ScreenId::ChartScreen);
    EXPECT_EQ(rig->program.comparison.lastComparedIndex, c.lastComparedIndex);
    // Two empty rows below the last choice line (row 19), then the prompt.
    EXPECT_EQ(rig->row(20), "");
    EXPECT_EQ(rig->row(21), "");
    // Rows read back without trailing blanks, so those typed after the number are cut from the
    // expected text; leading ones stay.
    EXPECT_EQ(rig->row(22), "Quante voci selezioni? " + c.typed.substr(0, c.typed.find_last_not_of(' ') + 1));
  }
}

TEST(ComparisonMenuTest, EmptyCountDrawsTheMenuAgain) {
  // Enter alone gives no count: the menu waits for a choice again, so the 3 is read as choice 3
  // and not as an answer to the prompt.
  auto rig = makeRig(scriptKeys("2{ENTER}3"));
  rig->addRecords(3);
  rig->program.comparison.lastComparedIndex = 7;
  EXPECT_EQ(showComparisonMenu(rig->program).id, ScreenId::ChartScreen);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 2);
  EXPECT_EQ(rig->row(22), "");  // the prompt went with the redraw
  expectChoicesFrom(*rig, 9);
}

TEST(ComparisonMenuTest, CountPromptScrollsFromFortyOneRecords) {
  // The 2 is the choice and the 5 the count. With 41 records the choices take rows 47 to 57; two
  // scrolls bring the last one to 55 and the prompt from 60 to 58.
  auto rig = makeRig(scriptKeys("25{ENTER}"));
  rig->addRecords(41);
  showComparisonMenu(rig->program);
  // The second empty line and the line end after the count each scroll the view one row.
  EXPECT_EQ(rig->row(58), "Quante voci selezioni? 5");
  EXPECT_EQ(rig->row(55), kChoiceLines[5]);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 4);
}

TEST(ComparisonMenuTest, ChoiceSixAsksTheProfileAgainAndReturnsToTheMenu) {
  // The 6 acts at once without Enter, then 300 and 1000 answer the two profile questions, stored
  // in hundreds as 3 and 10. The final 4 is read by the menu drawn again.
  auto rig = makeRig(scriptKeys("6300{ENTER}1000{ENTER}4"));
  rig->addRecords(3);
  rig->setProfile(150, 250);
  EXPECT_EQ(showComparisonMenu(rig->program).id, ScreenId::ChartScreen);
  EXPECT_EQ(rig->program.profile.operationsHundreds, 3);
  EXPECT_EQ(rig->program.profile.balanceHundreds, 10);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 11);
  expectChoicesFrom(*rig, 9);
}

TEST(ComparisonMenuTest, CountLeadingSelectedStopsAtTheFirstUnflaggedSlot) {
  // Counting goes from slot 0 while the flag is above zero: {1, 0.5, -1, 1} stops at slot 2 and
  // leaves 1, and the flagged slot after the gap is not counted. With every slot flagged, the end
  // of the book is the stop.
  const struct {
    std::string name;
    std::vector<double> flags;  // slots from 0; the rest hold 0
    double lastComparedIndex;
  } cases[] = {
      {"fiveFlagged", {1, 1, 1, 1, 1, 0, 1}, 4},
      {"noneFlagged", {0, 1, 1}, -1},
      {"onlyPositiveCounts", {1, 0.5, -1, 1}, 1},
      {"everySlotFlagged", std::vector<double>(kBookCapacity, 1), kLastSlot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = makeRig({});
    rig->addRecords(static_cast<int>(c.flags.size()));
    for (std::size_t i = 0; i < c.flags.size(); ++i) rig->program.book.selectionFlags[i] = c.flags[i];
    EXPECT_EQ(countLeadingSelected(rig->program).id, ScreenId::ChartScreen);
    EXPECT_EQ(rig->program.comparison.lastComparedIndex, c.lastComparedIndex);
  }
}

}  // namespace
}  // namespace tesorivo
