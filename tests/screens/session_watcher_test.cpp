// What a host that follows the session hears: the profile once both answers are taken, the chart's
// opening on the chosen records and its end, finished or left by ESC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/book_fixture.hpp"
#include "screens/screens.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

class Recorder final : public SessionWatcher {
 public:
  void profileTaken(const Program& program) override {
    events.push_back("profile " + std::to_string(int(program.profile.declaredOperations)) + " " +
                     std::to_string(int(program.profile.averageBalance)) + " " +
                     std::to_string(int(program.profile.balanceHundreds)));
  }
  void chartOpens(const Program& program) override {
    events.push_back("opens " + std::to_string(program.comparison.lastComparedIndex));
  }
  void chartEnds(const Program& program, bool finished) override {
    events.push_back(std::string(finished ? "finished " : "left ") +
                     std::to_string(program.comparison.lastComparedIndex));
  }
  std::vector<std::string> events;
};

TEST(SessionWatcher, HearsTheProfileAndEachChartAsTheSessionGoes) {
  // Every key typed ahead: the first chart's first poll takes the ESC after its "3"; the second
  // chart finds no key and runs its nine passes to the key wait, where the keys run out.
  test::InProcess pc(test::scriptKeys(std::string(test::kStartUpKeys) +
                                      "OK{ENTER}3{ESC}OK{ENTER}6200{ENTER}300{ENTER}221{ENTER}"),
                     test::Delivery::typeAhead);
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  Recorder recorder;
  pc.program.watcher = &recorder;
  test::runUntilKeysRunOut(pc);
  // The chart screen caps the count of choice '2' before its end: 21 accounts asked, 12 compared.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"profile 1000 5000000 50000", "opens 2.000000", "left 2.000000",
                                      "profile 200 300 3", "opens 20.000000", "finished 11.000000"}));
}

}  // namespace
}  // namespace tesorivo
