// The machine's one wait loop, over the scripted device.
#include "machine/machine.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "machine/scripted_device.hpp"

namespace tesorivo {
namespace {

int stopStatus(auto&& action) {
  try {
    action();
  } catch (const HostStop& stop) {
    return exitCode(stop.exitStatus);
  }
  return -1;
}

TEST(MachineWaits, KeysTheHostHadBeforeAPauseBeganDoNotShortenIt) {
  // Nothing is typed ahead by hand: the key comes with the device's first input, as a terminal's
  // first read brings what was typed before the program started.
  ScriptedDevice device(KeyScript{{"k"}, {}});
  auto machine = std::make_unique<Machine>(device);
  machine->pauseTicks(55);
  EXPECT_EQ(device.now(), 55);
  EXPECT_EQ(device.pauses(), 0);  // the queue was not empty: no barrier fired
  EXPECT_EQ(machine->pollKey(), "k");
}

TEST(MachineWaits, AKeyPressedDuringAPauseEndsItAndStaysQueued) {
  ScriptedDevice device;
  device.typeAtWaits({"p"});
  auto machine = std::make_unique<Machine>(device);
  machine->pauseTicks(55);
  EXPECT_EQ(device.now(), 1);
  EXPECT_EQ(machine->waitForKey(), "p");
}

TEST(MachineWaits, AKeyWaitWithNothingComingStopsTheRunAndTheReportSaysSo) {
  ScriptedDevice device;
  auto machine = std::make_unique<Machine>(device);
  EXPECT_EQ(stopStatus([&] { machine->waitForKey(WaitKind::Key); }), 3);
  EXPECT_EQ(stopStatus([&] { machine->waitForKey(WaitKind::ReportKey); }), 1);
}

TEST(MachineWaits, PollsTakeWhatArrivedAndNeverFireABarrier) {
  ScriptedDevice device;
  device.typeAtWaits({"w"});
  device.typeAtPoll(2, "q");
  auto machine = std::make_unique<Machine>(device);
  EXPECT_EQ(machine->pollKey(), "");
  EXPECT_EQ(machine->pollKey(), "q");
  EXPECT_EQ(machine->pollKey(), "");
  EXPECT_EQ(device.polls(), 3);
  EXPECT_EQ(device.keyWaits(), 0);
  EXPECT_EQ(machine->waitForKey(), "w");
}

// A display that goes away with the run, as a window does.
class VanishingDevice : public ScriptedDevice {
 public:
  using ScriptedDevice::ScriptedDevice;
  bool screenVanishesAtTheEnd() const override { return true; }
};

TEST(MachineWaits, AfterABreakAVanishingScreenStaysUntilAKeyTypedAfterIt) {
  VanishingDevice device(KeyScript{{"a"}, {KeyBarrier{{}, {"b"}}}});
  auto machine = std::make_unique<Machine>(device);
  machine->finishAfterBreak();
  EXPECT_EQ(device.keyWaits(), 1);  // "a" was typed before: it does not end the wait
  EXPECT_EQ(device.keysLeft(), 0u);
  EXPECT_EQ(device.finishes(), 1);

  // With no key coming, the host's stop ends the wait and the run ends all the same.
  VanishingDevice closed;
  auto other = std::make_unique<Machine>(closed);
  other->finishAfterBreak();
  EXPECT_EQ(closed.finishes(), 1);

  // A screen that stays by itself (headless, a page) does not wait.
  ScriptedDevice staying(KeyScript{{}, {KeyBarrier{{}, {"c"}}}});
  auto third = std::make_unique<Machine>(staying);
  third->finishAfterBreak();
  EXPECT_EQ(staying.keyWaits(), 0);
  EXPECT_EQ(staying.finishes(), 1);
}

}  // namespace
}  // namespace tesorivo
