// The scripted device: other suites trust how it types and counts.
#include "machine/scripted_device.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace tesorivo {
namespace {

TEST(ScriptedDevice, AtWaitsAKeyEndsAPauseEarlyAndStaysQueued) {
  test::InProcess pc(test::scriptKeys("ab"));
  // The pause brings the next scripted key, which ends it after 1 tick.
  pc.console().pause(3);
  EXPECT_EQ(pc.device.now(), 1);
  EXPECT_EQ(pc.console().waitKey(), "A");
  pc.device.barriersAtPauses = false;
  pc.console().pause(3);
  // 1 + 55: with barriers at pauses off no key is typed, so the pause runs in full and b comes at
  // the key wait.
  EXPECT_EQ(pc.device.now(), 56);
  EXPECT_EQ(pc.console().waitKey(), "B");
  EXPECT_THROW(pc.console().waitKey(), HostStop);
  EXPECT_EQ(pc.device.pauses(), 2);
}

TEST(ScriptedDevice, TypeAheadKeysAreQueuedBeforeTheProgramStarts) {
  test::InProcess pc(test::scriptKeys("{UP}z"), test::Delivery::typeAhead);
  EXPECT_EQ(pc.machine.keys().size(), 2u);
  pc.console().pause(3);
  EXPECT_EQ(pc.device.now(), 55);  // a key already waiting does not end a pause
  EXPECT_EQ(pc.console().waitKey(), key::extended(key::kUp));
  // pollKey gives the letter as typed, whereas waitKey turned a into A in the test before.
  EXPECT_EQ(pc.console().pollKey(), "z");
  try {
    pc.console().waitKey();
    FAIL() << "no key was left";
  } catch (const HostStop& stop) {
    EXPECT_EQ(stop.exitStatus, ExitStatus::KeysRanOut);
  }
}

TEST(ScriptedDevice, CountsBells) {
  test::InProcess pc(test::scriptKeys("{UP}{DOWN}{ENTER}"));
  pc.console().promptText("? ");
  // Up and down ring once each; Enter ends the prompt without a bell.
  EXPECT_EQ(pc.device.bells(), 2);
}

}  // namespace
}  // namespace tesorivo
