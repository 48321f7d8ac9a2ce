// The passes against their plain evaluation: every grid point ranked in full with rankScenario, every
// coordinate computed afresh, the primitives called in the described order. The screen and the
// model's tables must come out the same, bit for bit, wherever ESC stops the drawing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "charts/chart_fixture.hpp"
#include "charts/chart_passes.hpp"
#include "charts/plain_passes.hpp"

namespace tesorivo::chart_test {
namespace {

bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct ReferenceCase {
  const char* name;
  std::function<void(ChartRun&)> book;
  int escAtPoll;  // 0: none, the drawing runs to its end
};
void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name << ", ESC at poll " << c.escAtPoll; }

class ChartReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ChartReference, ScreenAndRankingMatchThePlainEvaluation) {
  const ReferenceCase& c = GetParam();
  // The chart's text alone, as the passes find it.
  auto textOnly = std::make_unique<ChartRun>();
  c.book(*textOnly);
  textOnly->machine.keys().push(kEscKey);
  textOnly->run();
  auto expected = std::make_unique<ScreenMemory>(textOnly->screen());
  Comparison expectedComparison = textOnly->program.comparison;
  int polls = 0;
  plainPasses(*expected, expectedComparison, textOnly->program.book, textOnly->program.profile, 3,
              [&] { return ++polls != c.escAtPoll; });

  auto run = std::make_unique<ChartRun>();
  c.book(*run);
  if (c.escAtPoll != 0) {
    run->device.typeAtPoll(c.escAtPoll, kEscKey);
  } else {
    run->device.typeAtWaits({"q"});
  }
  EXPECT_EQ(run->run().id, ScreenId::MainScreen);

  int differences = 0;
  for (int y = 0; y < kPixelHeight; ++y) {
    for (int x = 0; x < kPixelWidth; ++x) {
      if (run->pixel(x, y) != expected->pixel(x, y) && ++differences <= 10) {
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << run->pixel(x, y) << " instead of "
                      << int(expected->pixel(x, y));
      }
    }
  }
  EXPECT_EQ(differences, 0);
  for (int row = 1; row <= 60; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(run->screen().cellDrawnOver(row, column), expected->cellDrawnOver(row, column))
          << row << ", " << column;
    }
  }
  const Comparison& got = run->program.comparison;
  EXPECT_TRUE(sameBits(got.bestIndex, expectedComparison.bestIndex));
  EXPECT_TRUE(sameBits(got.meanYield, expectedComparison.meanYield));
  EXPECT_TRUE(sameBits(got.parameters.withholdingRate, expectedComparison.parameters.withholdingRate));
  for (std::size_t i = 0; i < got.ranking.size(); ++i) {
    EXPECT_TRUE(sameBits(got.ranking[i].relativeYield, expectedComparison.ranking[i].relativeYield))
        << "row " << i;
    EXPECT_TRUE(sameBits(got.ranking[i].recordIndex, expectedComparison.ranking[i].recordIndex))
        << "row " << i;
  }
}

void realisticBook(ChartRun& run) {
  run.setProfile(120, 8500000);
  run.addAccount("Banca Lario", "Conto Base", 0.5, 12.5, 120000, 1500, 20);
  run.addAccount("Cassa Rurale", "Famiglia", 1.25, 11.75, 60000, 1200, 40);
  run.addAccount("Banca Nord", "Zero Spese", 0.25, 14, 0, 2000, 0);
  run.addAccount("Credito Sud", "Giovani", 1, 13.5, 36000, 1000, 60);
  run.addAccount("Banca Web", "Online", 2.5, 9.5, 24000, 0, 0);
  run.addAccount("Popolare Est", "Classico", 0.75, 12, 96000, 800, 100);
  run.addAccount("Banca Lago", "Premium", 1.75, 10.25, 240000, 0, 0);
  run.addAccount("Cassa Valle", "Risparmio", 2, 15, 48000, 2500, 30);
  run.addAccount("Banca Monte", "Pensione", 1.5, 11, 30000, 1300, 80);
  run.addAccount("Credito Mare", "Libero", 0.1, 9, 150000, 500, 150);
  run.addAccount("Banca Fiume", "Impresa", 3, 16.5, 180000, 1800, 50);
  run.addAccount("Cassa Borgo", "Semplice", 0.9, 13, 72000, 1100, 25);
  run.program.comparison.lastComparedIndex = 11;
}

// Equal records tie everywhere; slots past the book are all zero; the balance is negative.
void tiesAndEmptySlots(ChartRun& run) {
  run.setProfile(340, -2750000);
  run.addAccount("Banca Uno", "Gemello", 1, 10, 5000, 300, 50);
  run.addAccount("Banca Due", "Gemello", 1, 10, 5000, 300, 50);
  run.addAccount("Banca Tre", "Diverso", 0, 0, 0, 0, 0);
  run.addAccount("Banca Quattro", "Caro", 3, 25, 90000, 2000, 0);
  run.program.comparison.lastComparedIndex = 6.5;
}

// Yields too large for a double: infinities, and relative yields that are not numbers.
void hugeValues(ChartRun& run) {
  run.setProfile(1e300, 1e300);
  run.addAccount("Banca Grande", "Infinito", 1e308, 1e308, 0, 1e308, 0);
  run.addAccount("Banca Piccola", "Nulla", 0, 0, 0, 0, 0);
  run.addAccount("Banca Meno", "Negativa", -1e308, -1e308, -1e308, -1e308, 0);
  run.program.comparison.lastComparedIndex = 2;
}

// Operations at 1e307 each: an infinite loss over most of the map, finite yields at the top; charges
// of 1.7e308 either way: a finite mean that some yields lie more than the largest double below.
void infiniteLosses(ChartRun& run) {
  run.setProfile(480, 3000000);
  run.addAccount("Banca Cara", "Operazioni", 1, 8, 0, 1e307, 100);
  run.addAccount("Banca Uno", "Conto", 2, 12, 1000, 500, 50);
  run.addAccount("Banca Due", "Conto", 1, 8, 10, 300, 100);
  run.program.comparison.lastComparedIndex = 2;
}
void hugeDifferences(ChartRun& run) {
  run.setProfile(480, 3000000);
  run.addAccount("Banca A", "Conto", 1, 8, -1.7e308, 0, 0);
  run.addAccount("Banca B", "Conto", 2, 12, -1.7e308, 500, 50);
  run.addAccount("Banca C", "Conto", 0, 0, -1.7e308, 0, 0);
  run.addAccount("Banca D", "Conto", 1, 8, 1.7e308, 300, 100);
  run.addAccount("Banca E", "Conto", 2, 12, 1.6e308, 0, 0);
  run.program.comparison.lastComparedIndex = 4;
}

// Declared values of zero: every record pays its fixed charges alone, some nothing at all.
void nothingDeclared(ChartRun& run) {
  run.setProfile(0, 0);
  run.addAccount("Banca Zero", "Gratis", 2, 9, 0, 0, 0);
  run.addAccount("Banca Zero", "Anche", 3, 8, 0, 100, 0);
  run.addAccount("Banca Spese", "Fisso", 0, 0, 1000, 0, 0);
  run.program.comparison.lastComparedIndex = 2;
}

// What a poll sees: the pixels, and which cells are drawn over, as one number.
std::uint64_t digestOf(const ScreenMemory& screen) {
  constexpr std::uint64_t kPrime = 1099511628211u;
  std::uint64_t digest = 14695981039346656037u;
  for (int y = 0; y < kPixelHeight; ++y) {
    const std::uint8_t* row = screen.pixelRow(y);
    for (int x = 0; x < kPixelWidth; x += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, row + x, sizeof word);
      digest = (digest ^ word) * kPrime;
    }
  }
  for (int row = 1; row <= kMaxRows; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      digest = (digest ^ static_cast<std::uint64_t>(screen.cellDrawnOver(row, column))) * kPrime;
  }
  return digest;
}

// Something other than the passes writing on the screen at one poll: a letter on the map, where
// the passes have drawn and will draw again.
bool scribble(ScreenMemory& screen, int poll, int atPoll) {
  if (poll != atPoll) return false;
  screen.putCharacter(40, 30, 'X', 14);
  return true;
}

// At every poll of the passes: the screen's digest, checked against the plain evaluation's at the
// same poll, and the screen memory's change counter, which must move whenever the screen did.
class CheckingGate final : public ChartPassGate {
 public:
  CheckingGate(ScreenMemory& screen, const std::vector<std::uint64_t>& expected, int scribbleAtPoll)
      : screen_(screen),
        expected_(expected),
        scribbleAtPoll_(scribbleAtPoll),
        lastDigest_(digestOf(screen)),
        lastGeneration_(screen.generation()) {}
  bool goOn() override {
    // The letter counts as a change the host sees through the screen's own counter.
    const bool scribbled = scribble(screen_, static_cast<int>(polls_) + 1, scribbleAtPoll_);
    if (scribbled) lastGeneration_ = ~screen_.generation();
    const std::uint64_t digest = digestOf(screen_);
    if (polls_ < expected_.size() && digest != expected_[polls_] && ++mismatches <= 5)
      ADD_FAILURE() << "the screen differs at poll " << polls_ + 1;
    if (digest != lastDigest_ && screen_.generation() == lastGeneration_ && ++unnoted <= 5)
      ADD_FAILURE() << "the screen changed unnoted before poll " << polls_ + 1;
    lastDigest_ = digest;
    lastGeneration_ = screen_.generation();
    ++polls_;
    return true;
  }
  std::size_t polls() const { return polls_; }
  int mismatches = 0;
  int unnoted = 0;

 private:
  ScreenMemory& screen_;
  const std::vector<std::uint64_t>& expected_;
  int scribbleAtPoll_;
  std::size_t polls_ = 0;
  std::uint64_t lastDigest_;
  std::uint64_t lastGeneration_;
};

class ChartEveryPoll : public ::testing::TestWithParam<ReferenceCase> {};

// What a host or a key script can see of the drawing is the screen at each poll: pixels and
// drawn-over marks there are the plain evaluation's, the passes that draw the sixth's grid again
// included, and with a letter written at one poll (escAtPoll here) as well.
TEST_P(ChartEveryPoll, TheScreenAtEveryPollIsThePlainEvaluations) {
  const ReferenceCase& c = GetParam();
  auto textOnly = std::make_unique<ChartRun>();
  c.book(*textOnly);
  textOnly->machine.keys().push(kEscKey);
  textOnly->run();
  const ChartRun& at = *textOnly;

  auto plain = std::make_unique<ScreenMemory>(at.screen());
  Comparison plainComparison = at.program.comparison;
  std::vector<std::uint64_t> digests;
  plainPasses(*plain, plainComparison, at.program.book, at.program.profile, 3, [&] {
    scribble(*plain, static_cast<int>(digests.size()) + 1, c.escAtPoll);
    digests.push_back(digestOf(*plain));
    return true;
  });
  ASSERT_EQ(digests.size(), 2u * 1879);

  auto screen = std::make_unique<ScreenMemory>(at.screen());
  // The points' table as an earlier chart of another book left it.
  auto drawings = std::make_unique<ChartDrawings>();
  {
    auto other = std::make_unique<ChartRun>();
    hugeValues(*other);
    auto scratch = std::make_unique<ScreenMemory>(at.screen());
    UnstoppedPasses unstopped;
    drawChartPasses(*scratch, *drawings, other->program.comparison, other->program.book,
                    other->program.profile, unstopped);
  }
  Comparison comparison = at.program.comparison;
  CheckingGate gate(*screen, digests, c.escAtPoll);
  EXPECT_TRUE(drawChartPasses(*screen, *drawings, comparison, at.program.book, at.program.profile, gate));
  EXPECT_EQ(gate.polls(), digests.size());
  EXPECT_EQ(gate.mismatches, 0);
  EXPECT_EQ(gate.unnoted, 0);
  EXPECT_EQ(digestOf(*screen), digestOf(*plain));
}

INSTANTIATE_TEST_SUITE_P(
    Books, ChartEveryPoll,
    ::testing::Values(ReferenceCase{"realistic", realisticBook, 0},
                      ReferenceCase{"ties and empty slots", tiesAndEmptySlots, 0},
                      ReferenceCase{"infinite losses", infiniteLosses, 0},
                      ReferenceCase{"nothing declared", nothingDeclared, 0},
                      // Before the 120th column (bf -81, near the letter) of the eighth pass, and of the
                      // seventh, whose changes the eighth and the ninth set again.
                      ReferenceCase{"realistic, a letter in the eighth pass", realisticBook, 2 * 1196 + 1},
                      ReferenceCase{"realistic, a letter in the seventh pass", realisticBook, 2 * 795 + 1}));

INSTANTIATE_TEST_SUITE_P(Books, ChartReference,
                         ::testing::Values(ReferenceCase{"realistic", realisticBook, 0},
                                           ReferenceCase{"realistic", realisticBook, 1},
                                           ReferenceCase{"realistic", realisticBook, 2},
                                           ReferenceCase{"realistic", realisticBook, 301},
                                           ReferenceCase{"realistic", realisticBook, 2 * 1075 + 1},
                                           ReferenceCase{"realistic", realisticBook, 2 * 1075 + 200},
                                           ReferenceCase{"ties and empty slots", tiesAndEmptySlots, 0},
                                           ReferenceCase{"huge values", hugeValues, 0},
                                           ReferenceCase{"infinite losses", infiniteLosses, 0},
                                           ReferenceCase{"huge differences", hugeDifferences, 0},
                                           ReferenceCase{"nothing declared", nothingDeclared, 0},
                                           ReferenceCase{"nothing declared", nothingDeclared,
                                                         2 * 1476 + 57}));

}  // namespace
}  // namespace tesorivo::chart_test
