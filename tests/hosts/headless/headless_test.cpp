/*
 * Runs a Console on a Machine whose device takes its keys from a script, and checks when the
 * script's barriers fire, how far the virtual clock moves and with which status a run ends. A test
 * calls start first, which parses the script and builds the three objects. A pause or key wait
 * that finds no key queued then fires the next barrier, which can save a snapshot and lets the
 * keys behind it be typed. A HostStop exception ends a run, and stopStatus turns it into an exit
 * code.
 */
#include "hosts/headless/headless.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "console/console.hpp"
#include "hosts/common/stop_signals.hpp"
#include "machine/machine.hpp"
#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

// A machine served by the headless device, as the host builds it, with a console on top.
class HeadlessTest : public ::testing::Test {
 protected:
  void start(std::string_view scriptText) {
    KeyScriptError error;
    std::optional<KeyScript> script = parseKeyScript(scriptText, error);
    ASSERT_TRUE(script) << describe(error);
    device = std::make_unique<HeadlessDevice>(std::move(*script), snapshots.path());
    machine = std::make_unique<Machine>(*device);
    console = std::make_unique<Console>(*machine);
    // Keys ahead of the first barrier are queued here, before the test makes its first console
    // call.
    device->typeAhead(machine->keys());
    console->setScreen(ScreenSetup::Text80x25);
  }
  std::string snapshot(const std::string& name) const { return snapshots.read(name + ".txt"); }
  // Gives -1 when the action returns without a HostStop, a value that no test expects. The action
  // is a plain function pointer, so a lambda passed here cannot capture anything.
  int stopStatus(void (*action)(Console&)) {
    try {
      action(*console);
    } catch (const HostStop& stop) {
      return exitCode(stop.exitStatus);
    }
    return -1;
  }

  // Members are destroyed in reverse order: the console goes before the machine it uses, the
  // machine before the device, and the folder last.
  test::TempDir snapshots;
  std::unique_ptr<HeadlessDevice> device;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Console> console;
};

// Three units cost 55 ticks, not 3 x 18 = 54, so the ticks come from the whole length and not from
// adding up single units.
TEST_F(HeadlessTest, APauseCostsItsTicksOnTheVirtualClock) {
  start("");
  console->pause(3);
  EXPECT_EQ(device->now(), 55);
  console->pause(1);
  EXPECT_EQ(device->now(), 55 + 18);
}

TEST_F(HeadlessTest, SnapshotsAtAPauseAndAtTheFirstKeyWait) {
  // The start-up's shape: a screen, a pause, another screen, a key wait.
  start("{SNAP:logo}{SNAP:title}");
  console->writeText("logo", true);
  console->pause(3);
  EXPECT_EQ(device->now(), 55);  // the pause ran out: its barrier typed nothing
  console->clearScreen();
  console->writeText("title", true);
  EXPECT_EQ(stopStatus([](Console& c) { c.waitKey(); }), 3);

  EXPECT_EQ(test::dumpRow(snapshot("logo"), 1), "logo");
  EXPECT_EQ(test::dumpRow(snapshot("title"), 1), "title");
  const test::PngImage png = test::readPng(snapshots.path() / "title.png");
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(device->unusedScript(), "");
}

// The barrier fires because nothing is queued, and x ends the pause at tick 1 without being taken.
// pollKey gives the key as typed, while waitKey gives it in upper case.
TEST_F(HeadlessTest, KeysAfterAPauseBarrierArriveAtItsFirstTickAndStayQueued) {
  start("{IDLE}x");
  console->pause(3);
  EXPECT_EQ(device->now(), 1);
  EXPECT_EQ(console->pollKey(), "x");
  EXPECT_EQ(console->pollKey(), "");
}

// The queued a holds the barrier back during the pause and the first waitKey. The second waitKey
// finds the queue empty, so the snapshot is taken after "between" is on the screen, and then b is
// typed.
TEST_F(HeadlessTest, TypeAheadKeysWaitThroughAPauseAndNoBarrierFiresWhileOneIsQueued) {
  start("a{SNAP:second}b");
  console->pause(3);
  EXPECT_EQ(device->now(), 55);  // a key typed before the pause does not end it
  EXPECT_EQ(console->waitKey(), "A");
  EXPECT_TRUE(snapshot("second").empty());
  console->writeText("between", true);
  EXPECT_EQ(console->waitKey(), "B");
  EXPECT_EQ(test::dumpRow(snapshot("second"), 1), "between");
}

TEST_F(HeadlessTest, PollsNeverFireABarrier) {
  start("{IDLE}k");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(console->pollKey(), "");
  EXPECT_EQ(console->waitKey(), "K");
}

TEST_F(HeadlessTest, TheLineEditorFiresABarrierWhenItAsksForAKeyWithNoneQueued) {
  start("12{SNAP:typing}3{ENTER}");
  console->placeCursor(5, 1);
  EXPECT_EQ(console->promptNumber("N? "), 123);
  EXPECT_EQ(test::dumpRow(snapshot("typing"), 5), "N? 12");
}

// The wait fires {IDLE}, which has no keys behind it. It then ends the run instead of going on to
// the next barrier, so q is never typed.
TEST_F(HeadlessTest, OneBarrierPerWait) {
  start("{IDLE}{SNAP:never}q");
  EXPECT_EQ(stopStatus([](Console& c) { c.waitKey(); }), 3);
  EXPECT_TRUE(snapshot("never").empty());
  EXPECT_EQ(device->unusedScript(), "{SNAP:never}q");
}

TEST_F(HeadlessTest, KeysRunningOutAtTheErrorReportEndTheRunAsTheReportWould) {
  start("");
  EXPECT_EQ(stopStatus([](Console& c) { c.showFatalReport(FatalError{"File not found", ""}); }), 1);
}

TEST_F(HeadlessTest, ASnapshotThatCannotBeWrittenIsAHostError) {
  start("{SNAP:blocked}x");
  std::filesystem::create_directory(snapshots.path() / "blocked.png");
  EXPECT_EQ(stopStatus([](Console& c) { c.waitKey(); }), 2);
  EXPECT_NE(device->error().find("blocked.png"), std::string::npos);
}

TEST_F(HeadlessTest, AStopSignalEndsTheRunAtTheNextCall) {
  start("abc");
  EXPECT_EQ(console->waitKey(), "A");
  // Without the handler, SIGTERM would end the test process itself. raise returns after the
  // handler has run, so the very next console call sees the request, and the call after it still
  // does.
  stop_signals::install();
  std::raise(SIGTERM);
  EXPECT_EQ(stopStatus([](Console& c) { c.pollKey(); }), 4);
  EXPECT_EQ(stopStatus([](Console& c) { c.writeText("busy", false); }), 4);
  stop_signals::uninstall();
}

// {ENTER} counts as used once it is typed into the queue, although waitKey took only the a. The
// rest comes back in script notation, with the doubled brace still doubled.
TEST_F(HeadlessTest, UnusedScriptListsKeysAndBarriersNotReached) {
  start("{IDLE}a{ENTER}{SNAP:end}{{à{F1}");
  EXPECT_EQ(console->waitKey(), "A");
  EXPECT_EQ(device->unusedScript(), "{SNAP:end}{{à{F1}");
}

}  // namespace
}  // namespace tesorivo
