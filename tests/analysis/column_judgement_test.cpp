// judgeColumn on each of its paths against bestOfScenario, bit for bit: at every point the chart's
// nine passes ask for, column by column as they ask (417,472 points), and at every point of the
// automatic selection's grids, on books where every lane of a vector may go its own way.
#include "analysis/column_judgement.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/model_books.hpp"
#include "analysis/sweep_grid.hpp"
#include "book/account_file.hpp"

namespace tesorivo {
namespace {

using namespace analysis_test;

AccountBook bookFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << path;
  AccountBook book;
  readAccountBytes(bytes, book, path);
  return book;
}

// The agreement books, the chart benchmark's twelve accounts, and the fixture book of extreme
// values: the largest and the smallest doubles, subnormals, negative rates and charges.
std::vector<AgreementBook> judgementBooks() {
  std::vector<AgreementBook> books = agreementBooks();
  books.push_back({"twelve accounts", profileOf(120, 8500000),
                   bookOf({{0.5, 12.5, 120000, 20, 1500},
                           {1.25, 11.75, 60000, 40, 1200},
                           {0.25, 14, 0, 0, 2000},
                           {1, 13.5, 36000, 60, 1000},
                           {2.5, 9.5, 24000, 0, 0},
                           {0.75, 12, 96000, 100, 800},
                           {1.75, 10.25, 240000, 0, 0},
                           {2, 15, 48000, 30, 2500},
                           {1.5, 11, 30000, 80, 1300},
                           {0.1, 9, 150000, 150, 500},
                           {3, 16.5, 180000, 50, 1800},
                           {0.9, 13, 72000, 25, 1100}}),
                   11});
  const AccountBook extremes = bookFromFile(TESORIVO_TEST_DATA "/books/extremes.nls");
  books.push_back({"extremes", profileOf(120, 8500000), extremes, 11});
  books.push_back({"extremes, all compared", profileOf(480, -3000000), extremes, extremes.lastRecordIndex});
  books.push_back({"extremes, huge profile", profileOf(1e300, -1e300), extremes, 11});
  return books;
}

bool sameResult(const BestOfScenario& a, const BestOfScenario& b) {
  return bitsOf(a.bestIndex) == bitsOf(b.bestIndex) && bitsOf(a.relativeYield) == bitsOf(b.relativeYield) &&
         a.relativeYieldsFinite == b.relativeYieldsFinite;
}

// bestOfScenario at every point of the chart's finest grid, which holds every point either sweep
// asks for.
struct Judged {
  AgreementBook book;
  std::vector<BestOfScenario> grid;
  const BestOfScenario& at(double bf, double of) const {
    return grid[static_cast<std::size_t>((bf + 200) * kGridOperationsPoints + of)];
  }
};

const std::vector<Judged>& modelJudgements() {
  static const std::vector<Judged> judged = [] {
    std::vector<Judged> all;
    for (AgreementBook& b : judgementBooks()) {
      Judged j{std::move(b), {}};
      // A comparison of its own for each book: with nothing compared, row 0 is what it was.
      Comparison c = comparisonFor(j.book.lastComparedIndex);
      for (int bf = -200; bf <= 200; ++bf) {
        for (int of = 0; of <= 250; ++of)
          j.grid.push_back(bestOfScenario(c, j.book.book, j.book.profile, bf, of));
      }
      all.push_back(std::move(j));
    }
    return all;
  }();
  return judged;
}

class ColumnJudgementPaths : public ::testing::TestWithParam<JudgementPath> {
 protected:
  void SetUp() override {
    if (!judgementPathAvailable(GetParam())) GTEST_SKIP() << "this processor has no " << nameOf(GetParam());
  }

  // Judges one column on the path under test and counts the points unlike the model's.
  int judge(Comparison& c, const Judged& j, double bf, const std::vector<double>& factors) {
    std::vector<BestOfScenario> out(factors.size());
    judgeColumnOn(GetParam(), c, j.book.book, j.book.profile, bf, factors, out);
    int mismatches = 0;
    for (std::size_t i = 0; i < factors.size(); ++i) {
      const BestOfScenario& want = j.at(bf, factors[i]);
      if (!sameResult(out[i], want) && ++mismatches <= 3) {
        ADD_FAILURE() << j.book.name << ", bf " << bf << ", of " << factors[i] << ": " << out[i].bestIndex
                      << " / " << out[i].relativeYield << " / " << out[i].relativeYieldsFinite
                      << " instead of " << want.bestIndex << " / " << want.relativeYield << " / "
                      << want.relativeYieldsFinite;
      }
    }
    return mismatches;
  }
};

TEST_P(ColumnJudgementPaths, EveryPointOfTheNinePassesAsTheModelJudgesIt) {
  for (const Judged& j : modelJudgements()) {
    // The chart compares at most 12 records.
    if (!(j.book.lastComparedIndex <= 11)) continue;
    Comparison c = comparisonFor(j.book.lastComparedIndex);
    int points = 0;
    int mismatches = 0;
    for (int radius : {9, 7, 5, 3, 1, 0, 0, 0, 0}) {
      const int size = 2 * radius + 1;
      for (int bf = -200 + radius; bf <= 200 && mismatches == 0; bf += size) {
        std::vector<double> factors;
        for (int of = radius; of <= 250; of += size) factors.push_back(of);
        mismatches += judge(c, j, bf, factors);
        points += static_cast<int>(factors.size());
      }
    }
    if (mismatches == 0) {
      EXPECT_EQ(points, 417472) << j.book.name;
    }
  }
}

// The automatic selection compares every record of the book, up to 51, on the accuracy's grid.
TEST_P(ColumnJudgementPaths, EveryPointOfEachAccuracysSweepAsTheModelJudgesIt) {
  for (const Judged& j : modelJudgements()) {
    Comparison c = comparisonFor(j.book.lastComparedIndex);
    int mismatches = 0;
    for (int accuracy = 0; accuracy <= 9 && mismatches == 0; ++accuracy) {
      forEachGridColumn(gridStepOf(accuracy), [&](double bf, std::span<const double> operations) {
        if (mismatches == 0) mismatches += judge(c, j, bf, {operations.begin(), operations.end()});
      });
    }
  }
}

// Columns of every length from 1 to 9 at every offset: the lanes of a short last block.
TEST_P(ColumnJudgementPaths, ShortAndScatteredColumns) {
  for (const Judged& j : modelJudgements()) {
    Comparison c = comparisonFor(j.book.lastComparedIndex);
    int mismatches = 0;
    for (int bf : {-200, -1, 0, 1, 137, 200}) {
      for (int length = 1; length <= 9 && mismatches == 0; ++length) {
        for (int first = 0; first + length <= 251 && mismatches == 0; first += 23) {
          std::vector<double> factors;
          // Out of order and with gaps, as the passes hand over the points no earlier pass met.
          for (int k = 0; k < length; ++k) factors.push_back((first + 37 * k) % 251);
          mismatches += judge(c, j, bf, factors);
        }
      }
    }
  }
}

// Every path but the model itself, which is bestOfScenario point by point.
INSTANTIATE_TEST_SUITE_P(Paths, ColumnJudgementPaths,
                         ::testing::Values(JudgementPath::OnePoint, JudgementPath::TwoPoints,
                                           JudgementPath::FourPointsAvx2),
                         [](const ::testing::TestParamInfo<JudgementPath>& info) {
                           std::string name;
                           for (const char* c = nameOf(info.param); *c != 0; ++c) {
                             if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                 (*c >= '0' && *c <= '9'))
                               name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace tesorivo
