#include "analysis/column_judgement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tesorivo {

namespace {

// What every point of one column shares: the compared records' terms as the model reads them, and
// each record's interest at the column's balance.
struct ColumnTerms {
  int last = -1;
  double divisor = 0;  // N + 1
  double scaleFactor = 0;
  double operationsHundreds = 0;
  double extraCharge1 = 0;
  double extraCharge2 = 0;
  // No extra charges, and records whose terms are small enough that no net yield can be infinite
  // or NaN at a point whose operations O are as small (at most kSmallTerm): no such point needs the
  // model's ranking by net yields, and subtracting extra charges of +0 would leave every finite
  // yield as it is.
  bool plain = false;
  // Of records 0 to last.
  std::array<double, kBookCapacity> interest;
  std::array<double, kBookCapacity> free;
  std::array<double, kBookCapacity> negatedCost;  // -costPerOperation
  std::array<double, kBookCapacity> fixed;
};

// Sizes under which no sum or difference of a few such terms, or product of two, comes anywhere
// near the largest double.
constexpr double kSmallTerm = 1e150;
constexpr double kBoundedTerm = 1e300;
bool below(double value, double bound) { return std::fabs(value) <= bound; }  // false for NaN
bool isPositiveZero(double value) { return value == 0 && !std::signbit(value); }

// False where the column goes through the model point by point: nothing compared (row 0 is then
// what the last scenario left), or an interest term that is not finite.
bool columnTermsOf(const Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                   double balanceFactor, ColumnTerms& terms) {
  const YieldParameters& p = comparison.parameters;
  terms.last = lastComparedRow(comparison.lastComparedIndex);
  if (terms.last < 0) return false;
  terms.divisor = comparison.lastComparedIndex + 1;
  terms.scaleFactor = p.scaleFactor;
  terms.operationsHundreds = profile.operationsHundreds;
  terms.extraCharge1 = p.extraCharge1;
  terms.extraCharge2 = p.extraCharge2;
  bool plain = isPositiveZero(p.extraCharge1) && isPositiveZero(p.extraCharge2);
  // The operations do not enter the interest.
  const ScenarioTerms scenario = scenarioTermsOf(p, scenarioOf(p, profile, balanceFactor, 0));
  for (int r = 0; r <= terms.last; ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    const AccountRecord& record = book.records[i];
    terms.interest[i] = interestTerm(record, scenario);
    if (!std::isfinite(terms.interest[i])) return false;
    terms.free[i] = record[freeOperations];
    terms.negatedCost[i] = -record[costPerOperation];
    terms.fixed[i] = record[fixedCharges];
    plain = plain && below(terms.interest[i], kBoundedTerm) && below(terms.fixed[i], kBoundedTerm) &&
            below(terms.free[i], kSmallTerm) && below(terms.negatedCost[i], kSmallTerm);
  }
  terms.plain = plain;
  return true;
}

void judgeByModel(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                  double balanceFactor, std::span<const double> operationsFactors,
                  std::span<BestOfScenario> out) {
  for (std::size_t i = 0; i < operationsFactors.size(); ++i) {
    out[i] = bestOfScenario(comparison, book, profile, balanceFactor, operationsFactors[i]);
  }
}

// The helpers below are always inlined, so no vector ever passes between functions whose
// instruction sets differ: the ABI that GCC warns of is never used.
#pragma GCC diagnostic ignored "-Wpsabi"

// W neighbouring points in the lanes of one vector: each lane takes the IEEE operations a point
// takes alone, in the same order, so every lane's bits are the scalar model's. One lane is a plain
// double.
typedef double Real2 __attribute__((vector_size(16)));
typedef double Real4 __attribute__((vector_size(32)));
template <int W>
struct Lanes;
template <>
struct Lanes<1> {
  using Real = double;
};
template <>
struct Lanes<2> {
  using Real = Real2;
};
template <>
struct Lanes<4> {
  using Real = Real4;
};

// Every lane the same value, its bits untouched (no arithmetic, so -0 stays -0).
template <class Real>
[[gnu::always_inline]] inline Real splat(double value) {
  if constexpr (std::is_same_v<Real, double>) {
    return value;
  } else {
    Real lanes{};
    for (std::size_t k = 0; k < sizeof(Real) / sizeof(double); ++k) lanes[k] = value;
    return lanes;
  }
}

template <class Real>
[[gnu::always_inline]] inline Real loadLanes(const double* values) {
  Real lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

template <class Real, class Mask>
[[gnu::always_inline]] inline Real select(Mask mask, Real whereSet, Real elsewhere) {
  return mask ? whereSet : elsewhere;
}

template <class Real>
[[gnu::always_inline]] inline double lane(Real lanes, std::size_t k) {
  if constexpr (std::is_same_v<Real, double>) {
    return (void)k, lanes;
  } else {
    return lanes[k];
  }
}
template <class Mask>
[[gnu::always_inline]] inline Mask both(Mask a, Mask b) {
  if constexpr (std::is_same_v<Mask, bool>) {
    return a && b;
  } else {
    return a & b;
  }
}
template <class Mask>
[[gnu::always_inline]] inline bool allSet(Mask mask) {
  if constexpr (std::is_same_v<Mask, bool>) {
    return mask;
  } else {
    auto every = mask[0];
    for (std::size_t k = 1; k < sizeof(Mask) / sizeof(every); ++k) every &= mask[k];
    return every != 0;
  }
}
template <class Mask>
[[gnu::always_inline]] inline bool isSet(Mask mask, std::size_t k) {
  if constexpr (std::is_same_v<Mask, bool>) {
    return (void)k, mask;
  } else {
    return mask[k] != 0;
  }
}

// The column's terms with every value in every lane, for the kernel's operands.
template <class Real>
struct LaneTerms {
  Real scaleFactor, operationsHundreds, extraCharge1, extraCharge2, divisor;
  std::array<Real, kBookCapacity> interest, free, negatedCost, fixed, row;
  explicit LaneTerms(const ColumnTerms& t)
      : scaleFactor(splat<Real>(t.scaleFactor)),
        operationsHundreds(splat<Real>(t.operationsHundreds)),
        extraCharge1(splat<Real>(t.extraCharge1)),
        extraCharge2(splat<Real>(t.extraCharge2)),
        divisor(splat<Real>(t.divisor)) {
    for (int r = 0; r <= t.last; ++r) {
      const std::size_t i = static_cast<std::size_t>(r);
      interest[i] = splat<Real>(t.interest[i]);
      free[i] = splat<Real>(t.free[i]);
      negatedCost[i] = splat<Real>(t.negatedCost[i]);
      fixed[i] = splat<Real>(t.fixed[i]);
      row[i] = splat<Real>(r);
    }
  }
};

// The column's points U vectors of W lanes at a time: the vectors' chains of additions apart, so
// that one goes on while another waits for its divisions. Per lane this is bestOfScenario: the net
// yields of rows 0 to last and their mean, each divided before it is added, then the first of the
// highest relative yields. In a column that is not plain, a lane whose mean or relative yields are
// not all finite is judged by the model itself, which ranks such a scenario by its net yields.
template <int W, int U, bool Plain>
[[gnu::always_inline]] inline void judgeLanes(Comparison& comparison, const AccountBook& book,
                                              const UsageProfile& profile, double balanceFactor,
                                              const ColumnTerms& terms, std::span<const double> factors,
                                              std::span<BestOfScenario> out) {
  using Real = typename Lanes<W>::Real;
  constexpr std::size_t kBlock = W * U;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const LaneTerms<Real> t(terms);
  const int last = terms.last;
  const Real zero{};
  const Real minusZero = splat<Real>(-0.0);
  const Real smallTerm = splat<Real>(kSmallTerm);
  const std::size_t count = factors.size();
  std::array<std::array<Real, U>, kBookCapacity> nets;
  for (std::size_t at = 0; at < count; at += kBlock) {
    const std::size_t lanes = std::min(kBlock, count - at);
    // A short last block repeats its last point in the lanes past the end.
    std::array<double, kBlock> padded;
    const double* block = &factors[at];
    if (lanes < kBlock) {
      for (std::size_t k = 0; k < kBlock; ++k) padded[k] = factors[at + std::min(k, lanes - 1)];
      block = padded.data();
    }
    // The row's operations O, as scenarioOf gives them.
    std::array<Real, U> operations;
    std::array<Real, U> mean;
    for (int u = 0; u < U; ++u) {
      operations[u] = (t.scaleFactor * loadLanes<Real>(block + u * W)) * t.operationsHundreds;
      mean[u] = zero;
    }
#pragma GCC unroll 4
    for (int r = 0; r <= last; ++r) {
      const std::size_t i = static_cast<std::size_t>(r);
      for (int u = 0; u < U; ++u) {
        // chargesTerm, then the column's interest term: (-charge) - fixedCharges, the charge
        // negated as its cost is (the same bits but the sign of a NaN, and a NaN sends the point to
        // the model).
        const Real negatedCharge =
            select(operations[u] > t.free[i], (operations[u] - t.free[i]) * t.negatedCost[i], minusZero);
        Real charges = negatedCharge - t.fixed[i];
        if constexpr (!Plain) charges = (charges - t.extraCharge1) - t.extraCharge2;
        const Real net = charges + t.interest[i];
        nets[i][u] = net;
        mean[u] = mean[u] + net / t.divisor;
      }
    }
    std::array<Real, U> best;
    std::array<Real, U> least;
    std::array<Real, U> bestRow;
    for (int u = 0; u < U; ++u) {
      best[u] = nets[0][u] - mean[u];
      least[u] = best[u];
      bestRow[u] = zero;
    }
#pragma GCC unroll 4
    for (int r = 1; r <= last; ++r) {
      const std::size_t i = static_cast<std::size_t>(r);
      for (int u = 0; u < U; ++u) {
        const Real relative = nets[i][u] - mean[u];
        const auto higher = relative > best[u];
        best[u] = select(higher, relative, best[u]);
        bestRow[u] = select(higher, t.row[i], bestRow[u]);
        if constexpr (!Plain) least[u] = select(relative < least[u], relative, least[u]);
      }
    }
    for (int u = 0; u < U; ++u) {
      // In a plain column the points of small operations; elsewhere those whose mean is finite,
      // and so no relative yield NaN, and whose highest and lowest relative yields are finite.
      const auto judged = Plain ? both(operations[u] <= smallTerm, operations[u] >= -smallTerm)
                                : both(both((mean[u] - mean[u]) == zero, best[u] < splat<Real>(kInf)),
                                       least[u] > splat<Real>(-kInf));
      const std::size_t first = static_cast<std::size_t>(u) * W;
      const std::size_t end = std::min<std::size_t>(first + W, lanes);
      if (allSet(judged)) {
        for (std::size_t k = first; k < end; ++k)
          out[at + k] = {lane(bestRow[u], k - first), lane(best[u], k - first), true};
        continue;
      }
      for (std::size_t k = first; k < end; ++k) {
        if (isSet(judged, k - first)) {
          out[at + k] = {lane(bestRow[u], k - first), lane(best[u], k - first), true};
        } else {
          out[at + k] = bestOfScenario(comparison, book, profile, balanceFactor, block[k]);
        }
      }
    }
  }
}

template <int W>
[[gnu::always_inline]] inline void judgeColumnLanes(Comparison& comparison, const AccountBook& book,
                                                    const UsageProfile& profile, double balanceFactor,
                                                    const ColumnTerms& terms, std::span<const double> factors,
                                                    std::span<BestOfScenario> out) {
  if (terms.plain) {
    judgeLanes<W, 2, true>(comparison, book, profile, balanceFactor, terms, factors, out);
  } else {
    judgeLanes<W, 2, false>(comparison, book, profile, balanceFactor, terms, factors, out);
  }
}

void judgeOnePoint(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                   double balanceFactor, const ColumnTerms& terms, std::span<const double> factors,
                   std::span<BestOfScenario> out) {
  judgeColumnLanes<1>(comparison, book, profile, balanceFactor, terms, factors, out);
}

void judgeTwoPoints(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                    double balanceFactor, const ColumnTerms& terms, std::span<const double> factors,
                    std::span<BestOfScenario> out) {
  judgeColumnLanes<2>(comparison, book, profile, balanceFactor, terms, factors, out);
}

#if defined(__x86_64__)
// AVX2 has no fused multiply-add, so nothing can be contracted here whatever the build's flags.
[[gnu::target("avx2")]] void judgeFourPoints(Comparison& comparison, const AccountBook& book,
                                             const UsageProfile& profile, double balanceFactor,
                                             const ColumnTerms& terms, std::span<const double> factors,
                                             std::span<BestOfScenario> out) {
  judgeColumnLanes<4>(comparison, book, profile, balanceFactor, terms, factors, out);
}

bool processorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

const char* nameOf(JudgementPath path) {
  switch (path) {
    case JudgementPath::Model:
      return "model";
    case JudgementPath::OnePoint:
      return "one point";
    case JudgementPath::TwoPoints:
      return "two points";
    case JudgementPath::FourPointsAvx2:
      return "four points, AVX2";
  }
  return "?";
}

bool judgementPathAvailable(JudgementPath path) {
  if (path != JudgementPath::FourPointsAvx2) return true;
#if defined(__x86_64__)
  static const bool avx2 = processorHasAvx2();
  return avx2;
#else
  return false;
#endif
}

JudgementPath fastestJudgementPath() {
  return judgementPathAvailable(JudgementPath::FourPointsAvx2) ? JudgementPath::FourPointsAvx2
                                                               : JudgementPath::TwoPoints;
}

void judgeColumnOn(JudgementPath path, Comparison& comparison, const AccountBook& book,
                   const UsageProfile& profile, double balanceFactor,
                   std::span<const double> operationsFactors, std::span<BestOfScenario> out) {
  ColumnTerms terms;
  if (path == JudgementPath::Model || !columnTermsOf(comparison, book, profile, balanceFactor, terms)) {
    judgeByModel(comparison, book, profile, balanceFactor, operationsFactors, out);
    return;
  }
  switch (path) {
    case JudgementPath::OnePoint:
      judgeOnePoint(comparison, book, profile, balanceFactor, terms, operationsFactors, out);
      return;
#if defined(__x86_64__)
    case JudgementPath::FourPointsAvx2:
      if (judgementPathAvailable(path)) {
        judgeFourPoints(comparison, book, profile, balanceFactor, terms, operationsFactors, out);
        return;
      }
      break;
#endif
    default:
      break;
  }
  judgeTwoPoints(comparison, book, profile, balanceFactor, terms, operationsFactors, out);
}

void judgeColumn(Comparison& comparison, const AccountBook& book, const UsageProfile& profile,
                 double balanceFactor, std::span<const double> operationsFactors,
                 std::span<BestOfScenario> out) {
  static const JudgementPath fastest = fastestJudgementPath();
  judgeColumnOn(fastest, comparison, book, profile, balanceFactor, operationsFactors, out);
}

}  // namespace tesorivo
