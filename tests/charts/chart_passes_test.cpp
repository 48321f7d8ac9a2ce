#include "charts/chart_passes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "charts/chart_fixture.hpp"

namespace tesorivo::chart_test {
namespace {

TEST(ChartPassGrid, NinePassesFromNineteenPixelCellsToSinglePixels) {
  struct Row {
    int counter, radius, size, firstBf, lastBf, bfCount, firstOf, lastOf, ofCount, points;
  };
  const Row table[kPassCount] = {
      {9, 9, 19, -191, 189, 21, 9, 237, 13, 273},      {7, 7, 15, -193, 197, 27, 7, 247, 17, 459},
      {5, 5, 11, -195, 190, 36, 5, 247, 23, 828},      {3, 3, 7, -197, 195, 57, 3, 248, 36, 2052},
      {1, 1, 3, -199, 200, 134, 1, 250, 84, 11256},    {-1, 0, 1, -200, 200, 401, 0, 250, 251, 100651},
      {-3, 0, 1, -200, 200, 401, 0, 250, 251, 100651}, {-5, 0, 1, -200, 200, 401, 0, 250, 251, 100651},
      {-7, 0, 1, -200, 200, 401, 0, 250, 251, 100651},
  };
  int total = 0;
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < kPassCount; ++i) {
    const ChartPass& pass = kChartPasses[static_cast<std::size_t>(i)];
    const Row& row = table[i];
    EXPECT_EQ(pass.counter, row.counter) << "pass " << i + 1;
    EXPECT_EQ(pass.radius, row.radius) << "pass " << i + 1;
    EXPECT_EQ(pass.cellSize, row.size) << "pass " << i + 1;
    EXPECT_EQ(pass.firstBalance, row.firstBf) << "pass " << i + 1;
    EXPECT_EQ(pass.lastBalance(), row.lastBf) << "pass " << i + 1;
    EXPECT_EQ(pass.balanceCount, row.bfCount) << "pass " << i + 1;
    EXPECT_EQ(pass.firstOperations, row.firstOf) << "pass " << i + 1;
    EXPECT_EQ(pass.lastOperations(), row.lastOf) << "pass " << i + 1;
    EXPECT_EQ(pass.operationsCount, row.ofCount) << "pass " << i + 1;
    EXPECT_EQ(pass.points(), row.points) << "pass " << i + 1;
    // The squares tile the map from its top left corner.
    EXPECT_EQ(pass.firstBalance + 280 - pass.radius, 80);
    EXPECT_EQ(pass.firstOperations + 200 - pass.radius, 200);
    total += pass.points();
    right = std::max(right, pass.lastBalance() + 280 + pass.radius);
    bottom = std::max(bottom, pass.lastOperations() + 200 + pass.radius);
  }
  EXPECT_EQ(total, 417472);
  EXPECT_EQ(right, 484);
  EXPECT_EQ(bottom, 454);
}

// Polls before and after each column: 21 + 27 + 36 + 57 + 134 + 4 * 401 columns.
constexpr int kAllPolls = 2 * 1879;
// The first poll of pass 2: pass 1 is complete, its target included.
constexpr int kFirstPollOfPass2 = 2 * 21 + 1;

// A book whose winners follow from its terms. With an average balance of 1,000,000 and 100 operations
// the scenario balance is 10000 bf and the scenario operations are of, so the yields are:
//   record 0: 10% credit less the withholding, about 730 bf; 40% debit, 4000 bf below zero;
//   record 1: -1000 of;  record 2: -50000.
// Balance factors from 0 up: record 0. Below 0: record 0 while 4000 |bf| <= min(1000 of, 50000), else
// record 1 while of <= 50, else record 2. In the columns checked the advantage over the mean exceeds
// e^9 further down, so the advantage plot lies above the map there.
void knownWinners(ChartRun& run) {
  run.setProfile(100, 1000000);
  run.addAccount("Banca Alta", "Deposito", 10, 40, 0, 0, 0);
  run.addAccount("Banca Media", "Operativo", 0, 0, 0, 1000, 0);
  run.addAccount("Banca Fissa", "Forfait", 0, 0, 50000, 0, 0);
  run.program.comparison.lastComparedIndex = 2;
}

constexpr int kRed = 4, kMagenta = 5, kBrown = 6, kBlack = 0;

TEST(ChartPasses, AllNinePassesThenAnyKeyIncludingEsc) {
  auto run = std::make_unique<ChartRun>();
  knownWinners(*run);
  // Keys typed during the drawing are dropped by the polls; ESC answers the final key wait.
  run->device.typeAtPoll(5, "x");
  run->device.typeAtPoll(3000, key::extended(key::kUp));
  run->device.typeAtWaits({kEscKey});
  EXPECT_EQ(run->run().id, ScreenId::MainScreen);
  EXPECT_EQ(run->device.polls(), kAllPolls);
  EXPECT_EQ(run->device.keyWaits(), 1);
  EXPECT_TRUE(run->machine.keys().empty());

  // The map after the ninth pass: pixel (bf + 280, of + 200) has the colour of the best record there.
  struct Point {
    int bf, of, colour;
  };
  const Point points[] = {
      {150, 30, kRed},     {84, 125, kRed},     {101, 125, kRed},    {-100, 30, kMagenta},
      {-150, 0, kMagenta}, {-20, 40, kMagenta}, {-100, 200, kBrown}, {-20, 60, kBrown},
      {-200, 250, kBrown}, {-10, 60, kRed},     {-5, 200, kRed},
  };
  for (const Point& p : points)
    EXPECT_EQ(run->pixel(p.bf + 280, p.of + 200), p.colour) << p.bf << ", " << p.of;

  // The target: black rings 3 pixels apart around (380, 325), the map's colour between them.
  for (int d : {0, 3, 15, 30}) {
    EXPECT_EQ(run->pixel(380 + d, 325), kBlack) << d;
    EXPECT_EQ(run->pixel(380, 325 - d), kBlack) << d;
  }
  EXPECT_EQ(run->pixel(380 + 21, 325 + 1), kBlack);  // radius 21 in its first octant
  for (int d : {1, 2, 4, 16, 31}) EXPECT_EQ(run->pixel(380 + d, 325), kRed) << d;

  // The legend and the labels keep their text.
  for (int i = 0; i < 3; ++i) {
    for (int c = 1; c <= 75; ++c) ASSERT_FALSE(run->screen().cellDrawnOver(4 + i, c));
  }
  EXPECT_EQ(run->text(4, 1, 25), "Banca Alta   Deposito    ");
  EXPECT_EQ(run->text(6, 1, 12), "Banca Fissa ");
  EXPECT_EQ(run->colour(6, 1), 6);
  EXPECT_EQ(run->text(41, 1, 9), " 100 Op.-");
}

TEST(ChartPasses, PassOnesFirstSquareAndItsTarget) {
  auto run = std::make_unique<ChartRun>();
  knownWinners(*run);
  run->device.typeAtPoll(kFirstPollOfPass2, kEscKey);
  EXPECT_EQ(run->run().id, ScreenId::MainScreen);
  EXPECT_EQ(run->device.polls(), kFirstPollOfPass2);
  EXPECT_EQ(run->device.keyWaits(), 0);
  // Record 1 is best at bf -191, of 9.
  for (int y = 199; y <= 219; ++y) {
    for (int x = 79; x <= 99; ++x) {
      const bool inside = x >= 80 && x <= 98 && y >= 200 && y <= 218;
      const bool nextSquare = x == 99 || y == 219;  // (-172, 9) and (-191, 28): record 1 as well
      EXPECT_EQ(run->pixel(x, y), inside || (nextSquare && x >= 80 && y >= 200) ? kMagenta : 0)
          << x << ", " << y;
    }
  }
  // Pass 1's squares end at pixel row 446: the rows below are still empty.
  for (int y = 447; y <= 454; ++y) {
    for (int x = 80; x < 440; ++x) ASSERT_EQ(run->pixel(x, y), 0) << x << ", " << y;
  }
  EXPECT_EQ(run->pixel(380, 325), kBlack);
  EXPECT_EQ(run->pixel(410, 325), kBlack);
}

TEST(ChartPasses, EscAfterAColumnSkipsTheRestOfThePassAndItsTarget) {
  auto run = std::make_unique<ChartRun>();
  knownWinners(*run);
  run->device.typeAtPoll(kFirstPollOfPass2 - 1, kEscKey);  // after pass 1's last column
  EXPECT_EQ(run->run().id, ScreenId::MainScreen);
  EXPECT_EQ(run->device.polls(), kFirstPollOfPass2 - 1);
  // The square of (94, 123) covers the target's centre, and no ring was cut into it.
  EXPECT_EQ(run->pixel(380, 325), kRed);
  EXPECT_EQ(run->pixel(410, 325), kRed);

  // ESC before a column's drawing leaves the column undrawn.
  run = std::make_unique<ChartRun>();
  knownWinners(*run);
  run->device.typeAtPoll(3, kEscKey);  // before pass 1's second column, bf -172
  run->run();
  EXPECT_EQ(run->pixel(89, 300), kBrown);
  EXPECT_EQ(run->pixel(108, 300), 0);
}

// The 3-D pixel of a grid point, by the formulas of the view.
struct ViewPixel {
  int x, y;
};
ViewPixel viewPixel(double bf, double of, double logAdvantage) {
  const double a = bf * 0.00039999998989515007 + 0.6000000238418579;
  const double x = std::cos(a) * 0.4000000059604645 * bf + of * 0.6000000238418579 * std::sin(a) + 520;
  const double y =
      -bf * std::sin(a) * 0.4000000059604645 + std::cos(a) * of * 0.6000000238418579 + 200 + logAdvantage * 9;
  return {static_cast<int>(std::nearbyint(static_cast<float>(x))),
          static_cast<int>(std::nearbyint(static_cast<float>(y)))};
}

// Record 0 pays 1e307 per operation (100 declared: the scenario operations are the factor): from 18
// operations on its yield is minus infinity, and so is the mean. Record 1 is the cheapest of the
// others and wins everywhere; no advantage or 3-D pixel is drawn where the relative yields are not
// finite, and those with a finite mean lie far above the screen.
TEST(ChartPasses, AnInfiniteLossNeverWinsAndHasNoHeight) {
  auto textOnly = std::make_unique<ChartRun>();
  auto run = std::make_unique<ChartRun>();
  for (ChartRun* r : {textOnly.get(), run.get()}) {
    r->setProfile(100, 0);
    r->addAccount("Banca Cara", "Operazioni", 0, 0, 300, 1e307, 0);
    r->addAccount("Banca Uno", "Conto", 0, 0, 100, 0, 0);
    r->addAccount("Banca Due", "Conto", 0, 0, 200, 0, 0);
    r->program.comparison.lastComparedIndex = 2;
  }
  textOnly->device.typeAtPoll(1, kEscKey);
  textOnly->run();
  run->device.typeAtWaits({"q"});
  run->run();
  for (int of = 0; of <= 250; of += 5) {
    for (int bf : {-200, -57, 0, 133, 200}) {
      if (std::abs(bf - 100) <= 30 && std::abs(of - 125) <= 30) continue;  // the target
      ASSERT_EQ(run->pixel(bf + 280, of + 200), kMagenta) << bf << ", " << of;
    }
  }
  // At 0 operations the yields are finite and small: an advantage of 100 over the mean of -200.
  const ViewPixel atZero = viewPixel(200, 0, std::log(100.0));
  EXPECT_EQ(run->pixel(atZero.x, atZero.y), kMagenta);
  // Elsewhere off the map the screen holds the text alone, but for the 3-D pixels of 0 operations.
  for (int y = 0; y < kPixelHeight; ++y) {
    for (int x = 0; x < kPixelWidth; ++x) {
      if (x >= 80 && x <= 484 && y >= 200 && y <= 454) continue;
      if (run->pixel(x, y) == textOnly->pixel(x, y)) continue;
      bool zeroOperations = false;
      for (int bf = -200; bf <= 200 && !zeroOperations; ++bf) {
        const ViewPixel p = viewPixel(bf, 0, std::log(100.0));
        zeroOperations = p.x == x && p.y == y;
      }
      ASSERT_TRUE(zeroOperations) << x << ", " << y;
    }
  }
}

struct CheckerCase {
  int records;
  int best;  // the record with no charges; all others pay 1.5
  int even, oddPositive, oddNegative;
};

// The best record's yield, 0, less the mean: each yield divided before it is added, in index order.
double checkerAdvantage(const CheckerCase& c) {
  double mean = 0;
  for (int i = 0; i < c.records; ++i) mean = mean + (i == c.best ? 0.0 : -1.5) / c.records;
  return 0 - mean;
}

class ChartCheckerboard : public ::testing::TestWithParam<CheckerCase> {};

// No balance and no operations: the fixed charges alone rank the records, the same everywhere.
TEST_P(ChartCheckerboard, ThreeDColoursFollowTheParityAndSignOfBfPlusOf) {
  const CheckerCase& c = GetParam();
  auto run = std::make_unique<ChartRun>();
  run->setProfile(50, 50);
  for (int i = 0; i < c.records; ++i) {
    run->addAccount("Banca " + std::to_string(i), "Conto", 0, 0, i == c.best ? 0 : 1.5, 0, 0);
  }
  run->program.comparison.lastComparedIndex = c.records - 1;
  run->device.typeAtPoll(kFirstPollOfPass2, kEscKey);
  run->run();

  const int mapColour = 3 + c.best + 1;
  int seen[3] = {0, 0, 0};
  const ChartPass& pass = kChartPasses[0];
  for (int bf = pass.firstBalance; bf <= 200; bf += pass.cellSize) {
    for (int of = pass.firstOperations; of <= 250; of += pass.cellSize) {
      const ViewPixel p = viewPixel(bf, of, std::log(checkerAdvantage(c)));
      // Beyond the map's last column only the 3-D view draws, and pass 1's pixels lie apart.
      if (p.x <= 478 || p.x >= kPixelWidth || p.y < 0 || p.y >= kPixelHeight) continue;
      const int sum = bf + of;
      const int kind = sum % 2 == 0 ? 0 : sum > 0 ? 1 : 2;
      const int expected = kind == 0 ? c.even : kind == 1 ? c.oddPositive : c.oddNegative;
      EXPECT_EQ(run->pixel(p.x, p.y), expected) << bf << ", " << of;
      ++seen[kind];
    }
  }
  EXPECT_GT(seen[0], 10);
  EXPECT_GT(seen[1], 10);
  EXPECT_GT(seen[2], 0);
  // The map left of the 3-D view is one colour, but for the target.
  for (int y = 200; y <= 446; ++y) {
    for (int x = 80; x < 440; ++x) {
      if (std::abs(x - 380) <= 30 && std::abs(y - 325) <= 30) continue;
      ASSERT_EQ(run->pixel(x, y), mapColour) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BestEverywhere, ChartCheckerboard,
                         ::testing::Values(CheckerCase{3, 0, 4, 12, 15}, CheckerCase{12, 11, 15, 15, 7},
                                           CheckerCase{5, 3, 7, 15, 15}, CheckerCase{6, 4, 8, 15, 0}));

struct AdvantageCase {
  double charges;  // of records 1 and 2; record 0 has none, so the advantage is 2/3 of them
  int row;         // where the advantage plot lies, or -1 for nowhere outside the map
};

class ChartAdvantage : public ::testing::TestWithParam<AdvantageCase> {};

std::unique_ptr<ChartRun> advantageRun(double charges, int escAtPoll) {
  auto run = std::make_unique<ChartRun>();
  run->setProfile(50, 50);
  run->addAccount("Banca Zero", "Conto", 0, 0, 0, 0, 0);
  run->addAccount("Banca Due", "Conto", 0, 0, charges, 0, 0);
  run->addAccount("Banca Tre", "Conto", 0, 0, charges, 0, 0);
  run->program.comparison.lastComparedIndex = 2;
  run->device.typeAtPoll(escAtPoll, kEscKey);
  run->run();
  return run;
}

TEST_P(ChartAdvantage, HeightIsNinePixelRowsPerUnitOfTheLogarithm) {
  const auto run = advantageRun(GetParam().charges, kFirstPollOfPass2);
  const auto textOnly = advantageRun(GetParam().charges, 1);
  // Outside the map's rows and left of the 3-D view, only the advantage plot draws: one pixel in the
  // middle of each of pass 1's columns.
  for (int y = 0; y < kPixelHeight; ++y) {
    if (y >= 200 && y <= 446) continue;
    for (int x = 80; x < 440; ++x) {
      const bool plotted = y == GetParam().row && (x - 89) % 19 == 0;
      EXPECT_EQ(run->pixel(x, y), plotted ? kRed : textOnly->pixel(x, y)) << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Advantages, ChartAdvantage,
                         ::testing::Values(AdvantageCase{1.5 * std::exp(10.0), 190},  // e^10: above the map
                                           AdvantageCase{1.5 * std::exp(2.0),
                                                         262},          // inside the map: painted over
                                           AdvantageCase{1.5e-10, -1},  // 487: off the screen
                                           AdvantageCase{0, -1}));      // no advantage at all

}  // namespace
}  // namespace tesorivo::chart_test
