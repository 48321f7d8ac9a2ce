#include "analysis/yield_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/model_books.hpp"

namespace tesorivo {
namespace {

using namespace analysis_test;

TEST(YieldModelTest, SweepParametersHoldTheSinglePrecisionWithholding) {
  const YieldParameters p = YieldParameters::forSweep();
  EXPECT_EQ(p.scaleFactor, 1);
  EXPECT_EQ(p.withholdingRate, 0.27000001072883606);
  EXPECT_EQ(p.withholdingRate, static_cast<double>(0.27f));
  EXPECT_EQ(p.extraCharge1, 0);
  EXPECT_EQ(p.extraCharge2, 0);
}

// The worked example: one record compared, so the mean is its net yield.
TEST(YieldModelTest, WorkedExample) {
  const AccountBook book = bookOf({{5, 12, 30, 120, 2}});
  const UsageProfile profile = profileOf(150, 250);
  ASSERT_EQ(profile.balanceHundreds, 2);
  ASSERT_EQ(profile.operationsHundreds, 1);
  Comparison c = comparisonFor(0);

  rankScenario(c, book, profile, 100, 200);
  // 7.3 of interest after the single-precision withholding, 160 of operations, 30 fixed.
  EXPECT_DOUBLE_EQ(c.meanYield, -190 + 10 * (1 - 0.27000001072883606));
  EXPECT_NEAR(c.meanYield, -182.7, 1e-6);
  EXPECT_EQ(c.ranking[0].relativeYield, 0);
  EXPECT_EQ(c.bestIndex, 0);

  rankScenario(c, book, profile, -100, 200);
  EXPECT_DOUBLE_EQ(c.meanYield, -214);  // debit interest in full
}

struct ModelCase {
  std::string name;
  UsageProfile profile;
  std::vector<Terms> records;
  double lastComparedIndex;
  double balanceFactor;
  double operationsFactor;
  double bestIndex;
  double meanYield;
  double bestRelativeYield;
};

void PrintTo(const ModelCase& k, std::ostream* out) { *out << k.name; }

class YieldModelCases : public ::testing::TestWithParam<ModelCase> {};

// Both the full ranking and the sweeps' path must give the figures of each case.
TEST_P(YieldModelCases, BestMeanAndAdvantage) {
  const ModelCase& k = GetParam();
  const AccountBook book = bookOf(k.records);
  Comparison full = comparisonFor(k.lastComparedIndex);
  rankScenario(full, book, k.profile, k.balanceFactor, k.operationsFactor);
  EXPECT_EQ(full.bestIndex, k.bestIndex);
  EXPECT_NEAR(full.meanYield, k.meanYield, 1e-9);
  EXPECT_NEAR(full.ranking[0].relativeYield, k.bestRelativeYield, 1e-9);

  Comparison fast = comparisonFor(k.lastComparedIndex);
  const BestOfScenario best = bestOfScenario(fast, book, k.profile, k.balanceFactor, k.operationsFactor);
  EXPECT_EQ(best.bestIndex, k.bestIndex);
  EXPECT_NEAR(best.relativeYield, k.bestRelativeYield, 1e-9);
  EXPECT_EQ(fast.bestIndex, k.bestIndex);
}

const Terms kCostly{10, 10, 50, 0, 0};  // high credit rate, high charges
const Terms kCheap{0, 0, 40, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, YieldModelCases,
    ::testing::Values(
        // B = 0 by the factor or by the profile: the charges alone decide.
        ModelCase{"BalanceFactorZero", profileOf(100, 1000), {kCostly, kCheap}, 1, 0, 100, 1, -45, 5},
        ModelCase{"BalanceUnderOneHundred", profileOf(100, 99), {kCostly, kCheap}, 1, 200, 100, 1, -45, 5},
        // A positive factor on a negative balance (-150: hundreds -2) charges the debit rate.
        ModelCase{"NegativeBalanceCharged",
                  profileOf(100, -150),
                  {{100, 10, 0, 0, 0}, {100, 5, 0, 0, 0}},
                  1,
                  100,
                  0,
                  1,
                  -15,
                  5},
        // And a negative factor makes it a credit, net of the withholding.
        ModelCase{"NegativeBalanceCredited",
                  profileOf(100, -150),
                  {{10, 100, 0, 0, 0}, {5, 100, 0, 0, 0}},
                  1,
                  -100,
                  0,
                  0,
                  0.75 * 20 * (1 - 0.27000001072883606),
                  0.25 * 20 * (1 - 0.27000001072883606)},
        // Declared operations under 100: O = 0, no operations charge.
        ModelCase{"NoOperations",
                  profileOf(99, 100),
                  {{0, 0, 10, 0, 1000}, {0, 0, 20, 0, 0}},
                  1,
                  0,
                  250,
                  0,
                  -15,
                  5},
        // O equal to the free operations costs nothing; one more costs one operation.
        ModelCase{"OperationsEqualToFree", profileOf(100, 0), {{0, 0, 0, 100, 7}}, 0, 0, 100, 0, 0, 0},
        ModelCase{"OneOperationAboveFree", profileOf(100, 0), {{0, 0, 0, 100, 7}}, 0, 0, 101, 0, -7, 0},
        ModelCase{"AllIdentical",
                  profileOf(300, 500),
                  {kCostly, kCostly, kCostly, kCostly},
                  3,
                  150,
                  150,
                  0,
                  -50 + 150 * 5 * 0.1 * (1 - 0.27000001072883606),
                  0},
        // Equal best records: the one nearer the top wins.
        ModelCase{"TieGoesToTheUpperRecord",
                  profileOf(100, 0),
                  {{0, 0, 30, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 10, 0, 0}},
                  2,
                  0,
                  0,
                  1,
                  -50.0 / 3,
                  -10 + 50.0 / 3},
        // 4.5 typed: rows 0 to 3, each yield divided by 4.5.
        ModelCase{"FractionalLastIndex",
                  profileOf(100, 0),
                  {{0, 0, 10, 0, 0}, {0, 0, 20, 0, 0}, {0, 0, 30, 0, 0}, {0, 0, 40, 0, 0}, {0, 0, 0, 0, 0}},
                  3.5,
                  0,
                  0,
                  0,
                  -100 / 4.5,
                  -10 + 100 / 4.5},
        // A compared slot past the last record is all zero and beats negative yields.
        ModelCase{
            "EmptySlotWins", profileOf(100, 0), {{0, 0, 10, 0, 0}, {0, 0, 20, 0, 0}}, 2, 0, 0, 2, -10, 10}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

TEST(YieldModelTest, RanksDescendingWithTiesInBookOrder) {
  const AccountBook book =
      bookOf({{0, 0, 30, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 20, 0, 0}, {0, 0, 10, 0, 0}, {0, 0, 40, 0, 0}});
  Comparison c = comparisonFor(4);
  c.ranking[5] = {123, 45};
  rankScenario(c, book, profileOf(100, 0), 0, 0);
  const double order[] = {1, 3, 2, 0, 4};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(c.ranking[static_cast<std::size_t>(r)].recordIndex, order[r]) << "row " << r;
  }
  EXPECT_EQ(c.ranking[0].relativeYield, 12);  // -10 against a mean of -22
  EXPECT_EQ(c.ranking[4].relativeYield, -18);
  EXPECT_EQ(c.ranking[5].relativeYield, 123);  // rows above N keep what they held
  EXPECT_EQ(c.ranking[5].recordIndex, 45);
}

// Where a relative yield is not finite (an infinite or undefined net yield takes the mean with it, or
// a difference passes the largest double), the net yields rank the records: a loss of minus
// infinity, or a yield that is not a number, below every finite one; ties in book order.
TEST(YieldModelTest, NetYieldsRankWhereRelativeYieldsAreNotFinite) {
  struct Case {
    const char* name;
    UsageProfile profile;
    std::vector<Terms> records;
    double lastComparedIndex;
    double balanceFactor;
    double operationsFactor;
    std::vector<double> order;  // record indexes of rows 0 to N
  };
  const Case cases[] = {
      // 250 operations at 1e307 each: minus infinity, so the mean too.
      {"costlyOperationsLose",
       profileOf(100, 0),
       {{0, 0, 0, 0, 1e307}, {0, 0, 100, 0, 0}, {0, 0, 200, 0, 0}},
       2,
       0,
       250,
       {1, 2, 0}},
      // A balance of 1e12 at 1e306 per lira: plus infinity.
      {"infiniteCreditWins",
       profileOf(100, 1e12),
       {{0, 0, 100, 0, 0}, {1e308, 0, 0, 0, 0}, {0, 0, 50, 0, 0}},
       2,
       100,
       0,
       {1, 2, 0}},
      // An infinite operations charge against fixed charges of minus infinity: not a number, as low
      // as minus infinity.
      {"notANumberWithTheLosses",
       profileOf(100, 0),
       {{0, 0, -kInf, 0, kInf}, {0, 0, 0, 0, 1e307}, {0, 0, 10, 0, 0}},
       2,
       0,
       250,
       {2, 0, 1}},
      // A finite mean of 3.6e307: the two losses lie more than the largest double below it.
      {"differencesPastTheLargestDouble",
       profileOf(100, 0),
       {{0, 0, -1.7e308, 0, 0},
        {0, 0, -1.7e308, 0, 0},
        {0, 0, -1.7e308, 0, 0},
        {0, 0, 1.7e308, 0, 0},
        {0, 0, 1.6e308, 0, 0}},
       4,
       0,
       0,
       {0, 1, 2, 4, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const AccountBook book = bookOf(k.records);
    Comparison full = comparisonFor(k.lastComparedIndex);
    rankScenario(full, book, k.profile, k.balanceFactor, k.operationsFactor);
    for (std::size_t r = 0; r < k.order.size(); ++r)
      EXPECT_EQ(full.ranking[r].recordIndex, k.order[r]) << "row " << r;
    EXPECT_EQ(full.bestIndex, k.order[0]);

    Comparison fast = comparisonFor(k.lastComparedIndex);
    const BestOfScenario best = bestOfScenario(fast, book, k.profile, k.balanceFactor, k.operationsFactor);
    EXPECT_EQ(best.bestIndex, k.order[0]);
    EXPECT_EQ(bitsOf(best.relativeYield), bitsOf(full.ranking[0].relativeYield));
    EXPECT_FALSE(best.relativeYieldsFinite);
  }
  // Finite relative yields say so.
  Comparison c = comparisonFor(1);
  EXPECT_TRUE(
      bestOfScenario(c, bookOf({kCostly, kCheap}), profileOf(100, 1000), 0, 100).relativeYieldsFinite);
}

TEST(YieldModelTest, NegativeLastIndexWritesNothingAndKeepsRowZero) {
  const AccountBook book = bookOf({{0, 0, 10, 0, 0}});
  for (double n : {-1.0, -0.5, kNaN}) {
    Comparison c = comparisonFor(n);
    c.ranking[0] = {1.5, 7};
    c.ranking[1] = {2.5, 8};
    rankScenario(c, book, profileOf(100, 100), 100, 100);
    EXPECT_EQ(c.bestIndex, 7);
    EXPECT_EQ(c.ranking[0].relativeYield, 1.5);
    EXPECT_EQ(c.ranking[1].recordIndex, 8);
    const BestOfScenario best = bestOfScenario(c, book, profileOf(100, 100), 100, 100);
    EXPECT_EQ(best.bestIndex, 7);
    EXPECT_EQ(best.relativeYield, 1.5);
  }
  Comparison fresh = comparisonFor(-1);
  rankScenario(fresh, book, profileOf(100, 100), 100, 100);
  EXPECT_EQ(fresh.bestIndex, 0);
}

// Past the table the loops stop at slot 50, and the mean still divides by N + 1.
TEST(YieldModelTest, LastIndexBeyondTheTableStopsAtTheLastSlot) {
  AccountBook book;
  for (int i = 0; i < kBookCapacity; ++i) put(book, i, {0, 0, 101, 0, 0});
  put(book, 7, {0, 0, 50, 0, 0});
  book.lastRecordIndex = kLastSlot;
  Comparison c = comparisonFor(100);
  rankScenario(c, book, profileOf(100, 0), 0, 0);
  EXPECT_EQ(c.bestIndex, 7);
  EXPECT_DOUBLE_EQ(c.meanYield, -(50 * 101.0 + 50) / 101);
  Comparison fast = comparisonFor(100);
  EXPECT_EQ(bestOfScenario(fast, book, profileOf(100, 0), 0, 0).bestIndex, 7);
  EXPECT_EQ(fast.meanYield, c.meanYield);
}

// ---------------------------------------------------------------------------------------------
// The sweeps' path against the full ranking, at every point a sweep can ask for: the chart compares
// at most 12 records, at every whole balance factor from -200 to 200 and operations factor from 0
// to 250; the automatic selection compares up to 51, at multiples of 5 of the same ranges.

// The model evaluated step by step as written, nothing hoisted: the results the optimised paths
// must reproduce bit for bit.
void referenceRank(Comparison& c, const AccountBook& book, const UsageProfile& profile, double bf,
                   double of) {
  const YieldParameters& p = c.parameters;
  const double n = c.lastComparedIndex;
  const double balance = bf * profile.balanceHundreds;
  const double operations = (p.scaleFactor * of) * profile.operationsHundreds;
  double mean = 0;
  for (double r = 0; r <= n && r <= kLastSlot; r += 1) {
    const AccountRecord& record = book.records[static_cast<std::size_t>(r)];
    const double credit = record[creditRate] / 100;
    const double debit = record[debitRate] / 100;
    double interest = 0;
    if (balance > 0) interest = ((balance * credit) * p.scaleFactor) * (1 - p.withholdingRate);
    if (balance < 0) interest = (balance * debit) * p.scaleFactor;
    double charge = 0;
    if (operations > record[freeOperations])
      charge = (operations - record[freeOperations]) * record[costPerOperation];
    const double net = ((((-charge) - record[fixedCharges]) - p.extraCharge1) - p.extraCharge2) + interest;
    c.ranking[static_cast<std::size_t>(r)] = {net, r};
    mean = mean + net / (n + 1);
  }
  c.meanYield = mean;
  bool finite = true;
  for (double r = 0; r <= n && r <= kLastSlot; r += 1) {
    finite = finite && std::isfinite(c.ranking[static_cast<std::size_t>(r)].relativeYield - mean);
  }
  // Relative yields when they are all finite; else the net yields, NaN counting as minus infinity.
  auto key = [&](const ScenarioResult& row) {
    if (finite) return row.relativeYield;
    return std::isnan(row.relativeYield) ? -kInf : row.relativeYield;
  };
  if (finite) {
    for (double r = 0; r <= n && r <= kLastSlot; r += 1) {
      c.ranking[static_cast<std::size_t>(r)].relativeYield -= mean;
    }
  }
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (double r = 0; r <= n - 1 && r <= kLastSlot - 1; r += 1) {
      ScenarioResult& a = c.ranking[static_cast<std::size_t>(r)];
      ScenarioResult& b = c.ranking[static_cast<std::size_t>(r) + 1];
      if (key(a) < key(b)) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  }
  if (!finite) {
    for (double r = 0; r <= n && r <= kLastSlot; r += 1) {
      c.ranking[static_cast<std::size_t>(r)].relativeYield -= mean;
    }
  }
  c.bestIndex = c.ranking[0].recordIndex;
}

bool sameBits(const ScenarioResult& a, const ScenarioResult& b) {
  return bitsOf(a.relativeYield) == bitsOf(b.relativeYield) && bitsOf(a.recordIndex) == bitsOf(b.recordIndex);
}

TEST(YieldModelTest, BothPathsAgreeWithTheStepByStepModelAtEveryGridPoint) {
  // One comparison per path for the whole run, so row 0 carries over from book to book as it does
  // from sweep to sweep.
  Comparison reference = comparisonFor(0);
  Comparison full = comparisonFor(0);
  Comparison fast = comparisonFor(0);
  for (const AgreementBook& b : agreementBooks()) {
    SCOPED_TRACE(b.name);
    reference.lastComparedIndex = full.lastComparedIndex = fast.lastComparedIndex = b.lastComparedIndex;
    const int step = b.lastComparedIndex <= 11 ? 1 : 5;
    int mismatches = 0;
    for (int bf = -200; bf <= 200 && mismatches < 5; bf += step) {
      for (int of = 0; of <= 250 && mismatches < 5; of += step) {
        rankScenario(full, b.book, b.profile, bf, of);
        const BestOfScenario best = bestOfScenario(fast, b.book, b.profile, bf, of);
        // The step-by-step model, slow as it is, on the automatic selection's finest grid only.
        if (bf % 5 != 0 || of % 5 != 0) {
          if (best.bestIndex != full.bestIndex || fast.bestIndex != full.bestIndex ||
              !sameBits(fast.ranking[0], full.ranking[0]) ||
              bitsOf(fast.meanYield) != bitsOf(full.meanYield)) {
            ++mismatches;
            ADD_FAILURE() << "bf " << bf << ", of " << of << ": full " << full.bestIndex << " / "
                          << full.ranking[0].relativeYield << ", fast " << best.bestIndex << " / "
                          << best.relativeYield;
          }
          continue;
        }
        referenceRank(reference, b.book, b.profile, bf, of);
        bool fullSame =
            full.bestIndex == reference.bestIndex && bitsOf(full.meanYield) == bitsOf(reference.meanYield);
        for (std::size_t r = 0; r < kBookCapacity; ++r)
          fullSame = fullSame && sameBits(full.ranking[r], reference.ranking[r]);
        const bool fastSame = best.bestIndex == reference.bestIndex &&
                              fast.bestIndex == reference.bestIndex &&
                              bitsOf(best.relativeYield) == bitsOf(reference.ranking[0].relativeYield) &&
                              sameBits(fast.ranking[0], reference.ranking[0]) &&
                              bitsOf(fast.meanYield) == bitsOf(reference.meanYield);
        if (!fullSame || !fastSame) {
          ++mismatches;
          ADD_FAILURE() << "bf " << bf << ", of " << of << ": step by step " << reference.bestIndex << " / "
                        << reference.ranking[0].relativeYield << ", full " << full.bestIndex << " / "
                        << full.ranking[0].relativeYield << ", fast " << best.bestIndex << " / "
                        << best.relativeYield;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tesorivo
