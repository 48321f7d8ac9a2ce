#pragma once
// Books for the yield model's agreement tests: the model's terms put into records, the profiles and
// comparisons a sweep sets, and a set of books, random and adversarial, on which every path that
// judges a scenario must give the model's own bits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_fixture.hpp"
#include "analysis/yield_model.hpp"

namespace tesorivo::analysis_test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// memcpy rather than std::bit_cast, which libc++ 13 (the WebAssembly build) lacks.
inline std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline void put(AccountBook& book, int slot, const Terms& t) {
  AccountRecord& r = book.records[static_cast<std::size_t>(slot)];
  r[creditRate] = t.credit;
  r[debitRate] = t.debit;
  r[fixedCharges] = t.fixed;
  r[freeOperations] = t.free;
  r[costPerOperation] = t.cost;
}

inline AccountBook bookOf(const std::vector<Terms>& records) {
  AccountBook book;
  for (std::size_t i = 0; i < records.size(); ++i) put(book, static_cast<int>(i), records[i]);
  book.lastRecordIndex = static_cast<double>(records.size()) - 1;
  return book;
}

inline UsageProfile profileOf(double declaredOperations, double averageBalance) {
  return {declaredOperations, averageBalance, std::floor(declaredOperations / 100),
          std::floor(averageBalance / 100)};
}

inline Comparison comparisonFor(double lastComparedIndex) {
  Comparison c;
  c.lastComparedIndex = lastComparedIndex;
  c.parameters = YieldParameters::forSweep();
  return c;
}

struct AgreementBook {
  std::string name;
  UsageProfile profile;
  AccountBook book;
  double lastComparedIndex;
};

inline AgreementBook randomBook(std::mt19937& random, int records, double lastComparedIndex, bool coarse) {
  // Coarse values make equal yields, and so ties, common.
  auto pick = [&](std::initializer_list<double> values) {
    return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random)];
  };
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  AccountBook book;
  for (int i = 0; i < records; ++i) {
    if (coarse) {
      put(book, i,
          {pick({0, 0.5, 1, 2.5}), pick({0, 8, 12.5}), pick({0, 1000, 2000}), pick({0, 50, 100}),
           pick({0, 500, 1000})});
    } else {
      put(book, i,
          {uniform(0, 10), uniform(0, 20), uniform(0, 200000), pick({0, 24, 60, 120, 250}),
           uniform(0, 3000)});
    }
  }
  book.lastRecordIndex = records - 1;
  const UsageProfile profile = profileOf(pick({50, 150, 480, 2500}), pick({-25000, 0, 99, 3000000, 1.5e7}));
  return {"random", profile, book, lastComparedIndex};
}

inline std::vector<AgreementBook> agreementBooks() {
  std::vector<AgreementBook> books;
  std::mt19937 random(20240611);
  for (double n : {2.0, 5.0, 11.0}) books.push_back(randomBook(random, 12, n, false));
  for (double n : {3.0, 11.0}) books.push_back(randomBook(random, 12, n, true));
  books.push_back(randomBook(random, 51, 50, false));
  books.push_back(randomBook(random, 51, 50, true));
  // Four records, eleven compared: the empty slots join in.
  books.push_back(randomBook(random, 4, 11, false));
  books.push_back(randomBook(random, 8, 3.5, true));

  const UsageProfile usual = profileOf(480, 3000000);
  auto adversarial = [&](std::string name, std::vector<Terms> records, double n,
                         UsageProfile profile = profileOf(480, 3000000)) {
    books.push_back({std::move(name), profile, bookOf(records), n});
  };
  adversarial("identical", std::vector<Terms>(12, Terms{2, 12, 1000, 50, 500}), 11);
  adversarial("equalPairs",
              {{2, 12, 1000, 50, 500},
               {2, 12, 1000, 50, 500},
               {1, 8, 0, 100, 300},
               {1, 8, 0, 100, 300},
               {0, 0, 0, 0, 0},
               {0, 0, 0, 0, 0}},
              5);
  adversarial("zeroSlotsOnly", {}, 11);
  // One record with an infinite yield: the mean is infinite, its own relative yield NaN.
  adversarial("oneInfiniteCredit", {{2, 12, 1000, 50, 500}, {1e308, 12, 0, 0, 0}, {1, 8, 0, 100, 300}}, 2);
  adversarial("twoInfiniteCredits", {{1e308, 12, 0, 0, 0}, {2, 12, 1000, 50, 500}, {1e308, 1e308, 0, 0, 0}},
              2);
  adversarial("infiniteCharges", {{2, 12, kInf, 50, 500}, {1, 8, 0, 0, kInf}, {1, 8, 10, 100, 300}}, 2);
  adversarial("minusInfiniteCharges", {{2, 12, -kInf, 50, 500}, {1, 8, 0, 100, 300}}, 1);
  // inf - inf inside one yield.
  adversarial("notANumberYield", {{1, 8, 10, 100, 300}, {1, 8, -kInf, 0, kInf}, {2, 12, 1000, 50, 500}}, 2);
  adversarial("notANumberFields", {{kNaN, 8, 10, 100, 300}, {1, kNaN, 0, 0, 0}, {1, 8, 0, kNaN, 300}}, 2);
  adversarial("infiniteProfile", {{1, 8, 10, 100, 300}, {2, 12, 1000, 50, 500}}, 1, profileOf(kInf, -kInf));
  // Operations at 1e307 each: minus infinity over most of the grid, and the other two finite.
  adversarial("costlyOperations", {{2, 12, 1000, 50, 500}, {1, 8, 0, 100, 1e307}, {1, 8, 10, 100, 300}}, 2);
  // A finite mean that some yields lie more than the largest double below.
  adversarial("relativeOverflow",
              {{1, 8, -1.7e308, 0, 0},
               {2, 12, -1.7e308, 50, 500},
               {0, 0, -1.7e308, 0, 0},
               {1, 8, 1.7e308, 100, 300},
               {2, 12, 1.6e308, 0, 0}},
              4);
  // And one more than the largest double above it.
  adversarial(
      "relativeOverflowAbove",
      {{1, 8, -1.7e308, 0, 0}, {2, 12, 1.7e308, 50, 500}, {0, 0, 1.7e308, 0, 0}, {1, 8, 1.7e308, 100, 300}},
      3);
  adversarial("hugeBalance", {{1, 8, 10, 100, 300}, {2, 12, 1000, 50, 500}, {1, 12, 0, 0, 0}}, 2,
              profileOf(480, 1e307));
  // Nothing compared: both read row 0 as the earlier books left it.
  adversarial("nothingCompared", {{1, 8, 10, 100, 300}}, -1, usual);
  return books;
}

}  // namespace tesorivo::analysis_test
