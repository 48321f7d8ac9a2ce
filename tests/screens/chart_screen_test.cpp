// The chart screen's text, with ESC waiting before the first poll so that no pass draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "charts/chart_fixture.hpp"

namespace tesorivo::chart_test {
namespace {

constexpr const char* kHeader1 =
    "                           Tasso       Tasso       Spese    Costo   Operaz.";
constexpr const char* kHeader2 =
    "Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";

class ChartScreenTest : public ::testing::Test {
 protected:
  // The constructor prepares only the first run. A test that puts a new ChartRun into `run` must
  // repeat both steps: without the queued ESC, show() would find no key at the first poll.
  ChartScreenTest() {
    run->setProfile(150, 250);
    run->machine.keys().push(kEscKey);
  }
  // Shows the screen; ESC is taken by the first poll, before anything is drawn.
  void show() {
    // The single ESC is used up here, so a second showing needs a fresh run. One poll and no key
    // wait prove that the screen looks for a key without blocking.
    EXPECT_EQ(run->run().id, ScreenId::MainScreen);
    EXPECT_EQ(run->device.polls(), 1);
    EXPECT_EQ(run->device.keyWaits(), 0);
    EXPECT_TRUE(run->machine.keys().empty());
  }
  // Screen rows read back at full width, so expected text is filled with blanks to kColumns. It
  // must not be longer than that: the subtraction is unsigned and would wrap round to a huge
  // count.
  std::string padded(std::string text) const { return text.append(kColumns - text.size(), ' '); }

  std::unique_ptr<ChartRun> run = std::make_unique<ChartRun>();
};

TEST_F(ChartScreenTest, ListsTheComparedRecordsInTheShortLayoutAsTheMapsLegend) {
  run->addAccount("Banca Uno", "Conto Base", 2.5, 12.5, 150000, 1500, 20);
  run->addAccount("Cassa Rurale Nord", "Zero Spese", 0.27, 9, 0, 0, 250);
  // At four decimals 99.99995 rounds to 100.0000, one digit too many for its field, and 1500000
  // has seven digits where six fit; both get the % mark on row 6. The cost of 2.5 is shown as 3.
  run->addAccount("Banca Tre", "Arancio", 1.5, 99.99995, 1500000, 2.5, 0);
  run->addAccount("Banca Quattro", "X", 0, 0, 0, 0, 0);
  run->program.comparison.lastComparedIndex = 2;
  run->program.console.placeCursor(40, 40);  // the screen starts from a cleared one, cursor at the top
  show();

  EXPECT_EQ(run->text(1), padded(kHeader1));
  EXPECT_EQ(run->text(2), padded(kHeader2));
  EXPECT_EQ(run->text(3), padded(""));
  for (int c = 1; c <= 75; ++c) {
    EXPECT_EQ(run->colour(1, c), 2);
    EXPECT_EQ(run->colour(2, c), 2);
  }
  EXPECT_EQ(run->text(4),
            padded("Banca Uno    Conto Base    2.5000 %   12.5000 %  L. 150000 L.  1500 n.   20"));
  // Names are cut to 12 characters.
  EXPECT_EQ(run->text(5),
            padded("Cassa Rurale Zero Spese    0.2700 %    9.0000 %  L.      0 L.     0 n.  250"));
  // Overflowing fields are marked and push the rest of the row to the right.
  EXPECT_EQ(run->text(6),
            padded("Banca Tre    Arancio       1.5000 %   %100.0000 %  L. %1500000 L.     3 n.    0"));
  EXPECT_EQ(run->text(7), padded(""));  // record 3 is not compared
  // Row and colour are both 4 plus the record's index: record 2 stands on row 6 in colour 6.
  for (int i = 0; i <= 2; ++i) {
    for (int c = 1; c <= 75; ++c) EXPECT_EQ(run->colour(4 + i, c), 4 + i) << i << ", " << c;
  }
  EXPECT_EQ(run->program.comparison.lastComparedIndex, 2);
}

TEST_F(ChartScreenTest, CapsTheComparedRecordsToThreeToTwelve) {
  struct Case {
    double last;
    double capped;
    int rows;
  };
  // Below 2 becomes 2 and above 11 becomes 11; NaN ends at 2 as well. Values between are kept with
  // their fraction, and a row is drawn for each whole index up to them: 3.5 gives indexes 0 to 3,
  // four rows, while 11.9 is over the limit and falls to 11, twelve rows.
  const Case cases[] = {{-1, 2, 3},     {0, 2, 3},     {19, 11, 12},        {3.5, 3.5, 4},
                        {11.9, 11, 12}, {2.2, 2.2, 3}, {std::nan(""), 2, 3}};
  for (const Case& c : cases) {
    run = std::make_unique<ChartRun>();
    for (int i = 0; i < 20; ++i) run->addAccount("Banca " + std::to_string(i), "Conto", 0, 0, i, 0, 0);
    run->setProfile(150, 250);
    run->machine.keys().push(kEscKey);
    run->program.comparison.lastComparedIndex = c.last;
    show();
    EXPECT_EQ(run->program.comparison.lastComparedIndex, c.capped) << c.last;
    for (int i = 0; i < c.rows; ++i) {
      EXPECT_EQ(run->text(4 + i, 1, 12), padded("Banca " + std::to_string(i)).substr(0, 12)) << c.last;
      EXPECT_EQ(run->colour(4 + i, 1), 4 + i) << c.last;
    }
    // The row below the last expected one must be blank: for 19 that is row 16, although eight
    // more records exist.
    EXPECT_EQ(run->text(4 + c.rows), padded("")) << c.last;
  }
}

TEST_F(ChartScreenTest, SlotsBeyondTheBookShowTheFirstNamesAndZeros) {
  run->addAccount("Banca Sola", "Unico", 1, 2, 3, 4, 5);
  // Raised to 2, the index asks for three rows from a book of one record, so rows 5 and 6 come
  // from unused slots.
  run->program.comparison.lastComparedIndex = -1;
  show();
  EXPECT_EQ(run->text(4, 1, 75),
            "Banca Sola   Unico         1.0000 %    2.0000 %  L.      3 L.     4 n.    5");
  const std::string zeroSlot = "Banca Sola   Unico         0.0000 %    0.0000 %  L.      0 L.     0 n.    0";
  EXPECT_EQ(run->text(5, 1, 75), zeroSlot);
  EXPECT_EQ(run->text(6, 1, 75), zeroSlot);
}

struct ScaleCase {
  double balance;
  const char* row23;
  const char* row24;
};
// GoogleTest finds this function by its name and uses it to print the parameter; without it the
// struct would appear as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << "balance " << c.balance; }

class ChartScalesTest : public ChartScreenTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ChartScalesTest, RowsTwentyThreeAndTwentyFour) {
  // Replaces the constructor's balance. Row 23 labels the balance itself in millions and row 24
  // twice that at each end: 123456789 gives 123.5 M and 246.9 M. A negative balance puts its label
  // left of the zero and swaps the signs of the two ends.
  run->setProfile(150, GetParam().balance);
  show();
  EXPECT_EQ(run->text(23), padded(GetParam().row23));
  EXPECT_EQ(run->text(24), padded(GetParam().row24));
  for (int c = 1; c <= static_cast<int>(std::strlen(GetParam().row23)); ++c)
    EXPECT_EQ(run->colour(23, c), 11);
  for (int c = 1; c <= static_cast<int>(std::strlen(GetParam().row24)); ++c)
    EXPECT_EQ(run->colour(24, c), 11);
}

// Columns:                    1        10        20        30        40        50        60
INSTANTIATE_TEST_SUITE_P(
    Balances, ChartScalesTest,
    ::testing::Values(ScaleCase{1000000, "                                   0            1.0 M",
                                "  -2.0 M |                         |            |           |   2.0 M"},
                      ScaleCase{-1000000, "                    -1.0 M         0",
                                "   2.0 M |            |            |            |           |  -2.0 M"},
                      // Both layouts, the second over the first: row 23 keeps the first one's tail.
                      ScaleCase{0, "                     0.0 M         0            0.0 M",
                                "   0.0 M |            |            |            |           |   0.0 M"},
                      ScaleCase{99, "                                   0            0.0 M",
                                "   0.0 M |                         |            |           |   0.0 M"},
                      // A tiny negative end keeps its sign.
                      ScaleCase{250, "                                   0            0.0 M",
                                "  -0.0 M |                         |            |           |   0.0 M"},
                      ScaleCase{-150, "                    -0.0 M         0",
                                "   0.0 M |            |            |            |           |  -0.0 M"},
                      ScaleCase{123456789, "                                   0          123.5 M",
                                "-246.9 M |                         |            |           | 246.9 M"},
                      // From about 500 million the right end needs four digits.
                      ScaleCase{
                          600000000, "                                   0          600.0 M",
                          "%-1200.0 M |                         |            |           | %1200.0 M"}));

TEST_F(ChartScreenTest, OperationLabelsAndChartTitles) {
  // 250 operations give a middle label of 200 and a last one of 400, twice as much.
  run->setProfile(250, 1000000);
  show();
  EXPECT_EQ(run->text(20, 70, 80), "Grafico 2D ");
  EXPECT_EQ(run->text(30, 70, 80), "Grafico 3D ");
  EXPECT_EQ(run->text(25), padded("   0 Op.-"));
  EXPECT_EQ(run->text(41), padded(" 200 Op.-"));
  EXPECT_EQ(run->text(57), padded(" 400 Op.-"));
  for (int c = 70; c <= 79; ++c) EXPECT_EQ(run->colour(20, c), 3);
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(run->colour(57, c), 3);
  // Declared operations of 5000 or more overflow the last label.
  run = std::make_unique<ChartRun>();
  run->setProfile(5000, 1000000);
  run->machine.keys().push(kEscKey);
  show();
  EXPECT_EQ(run->text(41), padded("5000 Op.-"));
  // Twice 5000 needs five digits where the label has room for four, so the mark appears and the
  // text moves two columns to the right.
  EXPECT_EQ(run->text(57), padded("%10000 Op.-"));
}

TEST_F(ChartScreenTest, EscAtTheFirstPollLeavesBeforeAnythingIsDrawn) {
  run->addAccount("Banca Uno", "Conto Base", 2.5, 12.5, 150000, 1500, 20);
  run->setProfile(1000, 5000000);
  show();
  // ASSERT stops at the first bad cell, where EXPECT could report thousands. The text cells are
  // checked first, then the graphics area pixel by pixel.
  for (int row = 1; row <= rowsOf(ScreenSetup::Graphics640x480); ++row) {
    for (int c = 1; c <= kColumns; ++c) ASSERT_FALSE(run->screen().cellDrawnOver(row, c)) << row << ", " << c;
  }
  for (int y = 200; y <= 454; ++y) {
    for (int x = 80; x <= 484; ++x) ASSERT_EQ(run->pixel(x, y), 0) << x << ", " << y;
  }
}

}  // namespace
}  // namespace tesorivo::chart_test
