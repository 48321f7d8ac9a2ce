#include "analysis/automatic_selection.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.hpp"

namespace tesorivo {
namespace {

using analysis_test::kEnterKey;
using analysis_test::kEscKey;
using analysis_test::makeRig;
using analysis_test::Terms;
using test::Delivery;

// Notes the progress figure (row 1, columns 65 to 72) each time the console hands the screen over
// while it works and shows one.
class ProgressDevice : public ScriptedDevice {
 public:
  using ScriptedDevice::ScriptedDevice;
  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override {
    ScriptedDevice::present(screen, hints, moment);
    if (moment != Moment::Work) return;
    std::string figure;
    for (int c = 65; c <= 72; ++c) figure += static_cast<char>(screen.cell(1, c).character);
    if (figure != std::string(8, ' ')) figures.push_back(figure);
  }
  std::vector<std::string> figures;
};

TEST(AutomaticSelectionTest, AsksForTheAccuracy) {
  auto rig = makeRig({"Q"});
  rig->addRecords(2);
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ComparisonMenu);
  EXPECT_EQ(rig->row(1), "SELEZIONE AUTOMATICA.");
  EXPECT_EQ(rig->colours(1).substr(0, 21), std::string(21, '2'));
  EXPECT_EQ(rig->row(2), "");
  EXPECT_EQ(rig->row(3), "Accuratezza? (0-9)");
  EXPECT_EQ(rig->colours(3).substr(0, 18), std::string(18, 'a'));
}

TEST(AutomaticSelectionTest, KeysOtherThanADigitLeaveTheBookAlone) {
  const struct {
    std::string name;
    KeyText key;
    ScreenId next;
  } cases[] = {
      {"letter", "x", ScreenId::ComparisonMenu},
      {"enter", kEnterKey, ScreenId::ComparisonMenu},
      {"functionKey", key::extended(key::kF1), ScreenId::ComparisonMenu},
      {"slash", "/", ScreenId::ComparisonMenu},
      {"esc", kEscKey, ScreenId::ConfirmExit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = makeRig({c.key});
    rig->add({0, 0, 100, 0, 0});
    rig->add({0, 0, 0, 0, 0});
    rig->program.comparison.lastComparedIndex = 7;
    EXPECT_EQ(runAutomaticSelection(rig->program).id, c.next);
    EXPECT_EQ(rig->program.book.selectionFlags[0], 0);
    EXPECT_EQ(rig->program.book.selectionFlags[1], 0);
    EXPECT_EQ(rig->program.book.records[0][fixedCharges], 100);
    EXPECT_EQ(rig->program.comparison.lastComparedIndex, 7);
  }
}

struct GridCase {
  int accuracy;
  double step;
  double lastBalance;
  int balanceValues;
  double lastOperations;
  int operationsValues;
  int points;
};

TEST(AutomaticSelectionTest, GridAndProgressByAccuracy) {
  const GridCase cases[] = {
      {0, 50, 200, 9, 250, 6, 54},    {1, 45, 160, 9, 225, 6, 54},    {2, 40, 200, 11, 240, 7, 77},
      {3, 35, 185, 12, 245, 8, 96},   {4, 30, 190, 14, 240, 9, 126},  {5, 25, 200, 17, 250, 11, 187},
      {6, 20, 200, 21, 240, 13, 273}, {7, 15, 190, 27, 240, 17, 459}, {8, 10, 200, 41, 250, 26, 1066},
      {9, 5, 200, 81, 250, 51, 4131},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE("accuracy " + std::to_string(c.accuracy));
    EXPECT_EQ(gridStepOf(c.accuracy), c.step);
    std::set<double> balances;
    std::set<double> operations;
    int points = 0;
    forEachGridPoint(gridStepOf(c.accuracy), [&](double bf, double of) {
      balances.insert(bf);
      operations.insert(of);
      ++points;
    });
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(static_cast<int>(balances.size()), c.balanceValues);
    EXPECT_EQ(*balances.begin(), -200);
    EXPECT_EQ(*balances.rbegin(), c.lastBalance);
    EXPECT_EQ(static_cast<int>(operations.size()), c.operationsValues);
    EXPECT_EQ(*operations.begin(), 0);
    EXPECT_EQ(*operations.rbegin(), c.lastOperations);

    // The screen writes the figure once per grid point; it changes with the balance factor only.
    auto rig = makeRig<ProgressDevice>({std::to_string(c.accuracy)});
    rig->addRecords(3);
    EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ChartScreen);
    const std::vector<std::string>& figures = rig->device.figures;
    EXPECT_EQ(static_cast<int>(figures.size()), c.points);
    EXPECT_EQ(static_cast<int>(std::set<std::string>(figures.begin(), figures.end()).size()),
              c.balanceValues);
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures.front(), "  0.25 %");
  }
}

TEST(AutomaticSelectionTest, HeadingAndLastProgressFigure) {
  const struct {
    std::string digit;
    std::string lastFigure;
  } cases[] = {{"1", " 90.02 %"}, {"9", "100.00 %"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    auto rig = makeRig({c.digit});
    rig->addRecords(3);
    runAutomaticSelection(rig->program);
    const std::string heading = "SELEZIONE AUTOMATICA DI ACCURATEZZA " + c.digit + " IN CORSO. ATTENDERE...";
    EXPECT_EQ(rig->row(1), heading + std::string(64 - heading.size(), ' ') + c.lastFigure);
    EXPECT_EQ(rig->colours(1), std::string(heading.size(), 'a') + std::string(64 - heading.size(), '0') +
                                   std::string(8, '3') + std::string(8, '0'));
    EXPECT_EQ(rig->row(2), "");
  }
}

// Record i gains i% of credit and pays fixed charges growing with the square of i, so that with
// the balance B = balanceFactor (average balance 100) it is the best for B around 10 i; at B <= 0
// nothing earns and record 0, free of charges, is the best.
Terms envelopeRecord(int i) { return {static_cast<double>(i), 0, 0.0365 * i * i, 0, 0}; }
constexpr Terms kLoser{0, 0, 1e9, 0, 0};

TEST(AutomaticSelectionTest, MarksEveryWinnerAndBringsThemToTheTop) {
  auto rig = makeRig({"8"});  // step 10: every B = 10 i is on the grid
  rig->setProfile(50, 100);   // no operations are charged
  int winner = 0;
  for (int slot = 0; slot < 20; ++slot) {
    if (slot == 1 || slot == 5 || slot == 10 || slot == 19) {
      rig->add(kLoser);
    } else {
      rig->add(envelopeRecord(winner++));
    }
  }
  rig->program.comparison.parameters = {};
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ChartScreen);
  // Sixteen winners, more than the chart shows: all stay selected, in their order.
  const AccountBook& book = rig->program.book;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(book.selectionFlags[static_cast<std::size_t>(i)], 1) << i;
    EXPECT_EQ(book.records[static_cast<std::size_t>(i)][creditRate], i) << i;
  }
  for (int i = 16; i < 20; ++i) {
    EXPECT_EQ(book.selectionFlags[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(book.records[static_cast<std::size_t>(i)][fixedCharges], 1e9) << i;
  }
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 15);
  EXPECT_EQ(rig->program.comparison.parameters.withholdingRate, YieldParameters::forSweep().withholdingRate);
  EXPECT_EQ(rig->program.comparison.parameters.scaleFactor, 1);
}

TEST(AutomaticSelectionTest, KeepsEarlierMarksAndMarksOnlyTheUpperOfTwinRecords) {
  auto rig = makeRig({"0"});
  rig->setProfile(50, 100);
  rig->add(kLoser, 1);        // selected before, never the best
  rig->add({0, 0, 5, 0, 0});  // twins, the best everywhere
  rig->add({0, 0, 5, 0, 0});
  rig->add(kLoser);
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ChartScreen);
  const AccountBook& book = rig->program.book;
  EXPECT_EQ(book.selectionFlags[0], 1);
  EXPECT_EQ(book.selectionFlags[1], 1);
  EXPECT_EQ(book.selectionFlags[2], 0);
  EXPECT_EQ(book.selectionFlags[3], 0);
  EXPECT_EQ(book.records[0][fixedCharges], 1e9);
  EXPECT_EQ(book.records[1][fixedCharges], 5);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 1);
}

// Operations at 1e307 each make record 0's yield minus infinity from 18 operations on (100 declared:
// the scenario operations are the factor); the cheapest of the others wins there, as it does below.
TEST(AutomaticSelectionTest, AnInfiniteLossNeverWins) {
  auto rig = makeRig({"9"});
  rig->setProfile(100, 0);
  rig->add({0, 0, 300, 0, 1e307});
  rig->add({0, 0, 100, 0, 0});
  rig->add({0, 0, 200, 0, 0});
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ChartScreen);
  const AccountBook& book = rig->program.book;
  EXPECT_EQ(book.selectionFlags[0], 1);
  EXPECT_EQ(book.records[0][fixedCharges], 100);
  EXPECT_EQ(book.selectionFlags[1], 0);
  EXPECT_EQ(book.selectionFlags[2], 0);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, 0);
}

TEST(AutomaticSelectionTest, EmptyBookMarksNothing) {
  auto rig = makeRig({"9"});
  rig->program.comparison.bestIndex = 4;
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ChartScreen);
  for (double flag : rig->program.book.selectionFlags) EXPECT_EQ(flag, 0);
  EXPECT_EQ(rig->program.comparison.lastComparedIndex, -1);
}

// Three records: A never wins, B wins at B <= 0 and C at B >= 50, so the reordering exchanges A
// and B at its first outer index, A and C at its second, and polls three times.
void addThreeRecords(analysis_test::ScreenRig<>& rig) {
  rig.setProfile(50, 100);
  rig.add({0, 0, 100, 0, 0});  // A
  rig.add({0, 0, 0, 0, 0});    // B
  rig.add({10, 0, 1, 0, 0});   // C
}

TEST(AutomaticSelectionTest, KeysTypedDuringTheSweepAreTakenOnePerOuterIndex) {
  const struct {
    std::string name;
    std::vector<KeyText> keys;  // all typed before the accuracy question
    ScreenId next;
    std::size_t keysLeft;
  } cases[] = {
      {"escFirst", {"0", kEscKey}, ScreenId::ConfirmExit, 0},
      {"escThird", {"0", "x", "y", kEscKey}, ScreenId::ConfirmExit, 0},
      {"escFourthNeverPolled", {"0", "x", "y", "z", kEscKey}, ScreenId::ChartScreen, 1},
      {"otherKeysDropped", {"0", "x", kEnterKey}, ScreenId::ChartScreen, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rig = makeRig(c.keys, Delivery::typeAhead);
    addThreeRecords(*rig);
    EXPECT_EQ(runAutomaticSelection(rig->program).id, c.next);
    EXPECT_EQ(rig->machine.keys().size(), c.keysLeft);
  }
}

TEST(AutomaticSelectionTest, EscDuringTheReorderingLeavesItPartlyDoneAndNoLeadsToTheMainScreen) {
  auto rig = makeRig({"0", kEscKey, "N"}, Delivery::typeAhead);
  addThreeRecords(*rig);
  EXPECT_EQ(runAutomaticSelection(rig->program).id, ScreenId::ConfirmExit);
  const AccountBook& book = rig->program.book;
  // B moved up, A has not yet changed places with C.
  EXPECT_EQ(book.records[0][fixedCharges], 0);
  EXPECT_EQ(book.records[1][fixedCharges], 100);
  EXPECT_EQ(book.records[2][fixedCharges], 1);
  EXPECT_EQ(book.selectionFlags[0], 1);
  EXPECT_EQ(book.selectionFlags[1], 0);
  EXPECT_EQ(book.selectionFlags[2], 1);
  EXPECT_EQ(confirmExit(rig->program).id, ScreenId::MainScreen);
}

}  // namespace
}  // namespace tesorivo
