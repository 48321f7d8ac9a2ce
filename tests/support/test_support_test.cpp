// The shared helpers themselves: other suites trust what they report.
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include "platform/snapshot.hpp"

namespace tesorivo {
namespace {

TEST(ScriptedBackend, AtWaitsAKeyEndsAPauseEarlyAndStaysQueued) {
  test::InProcess pc(test::scriptKeys("ab"));
  pc.console().pause(3);
  EXPECT_EQ(pc.backend.now(), 1);
  EXPECT_EQ(pc.console().waitKey(), "A");
  pc.backend.keysEndPauses = false;
  pc.console().pause(3);
  EXPECT_EQ(pc.backend.now(), 56);
  EXPECT_EQ(pc.console().waitKey(), "B");
  EXPECT_THROW(pc.console().waitKey(), HostStop);
  EXPECT_EQ(pc.backend.pauses, 2);
}

TEST(ScriptedBackend, TypeAheadKeysAreQueuedBeforeTheProgramStarts) {
  test::InProcess pc(test::scriptKeys("{UP}z"), test::ScriptedBackend::Delivery::typeAhead);
  EXPECT_EQ(pc.machine.keys().size(), 2u);
  pc.console().pause(3);
  EXPECT_EQ(pc.backend.now(), 55);  // a key already waiting does not end a pause
  EXPECT_EQ(pc.console().waitKey(), key::extended(key::kUp));
  EXPECT_EQ(pc.console().pollKey(), "z");
  try {
    pc.console().waitKey();
    FAIL() << "no key was left";
  } catch (const HostStop& stop) {
    EXPECT_EQ(stop.exitStatus, 3);
  }
}

TEST(ScriptedBackend, CountsBells) {
  test::InProcess pc(test::scriptKeys("{UP}{DOWN}{ENTER}"));
  pc.console().promptText("? ");
  EXPECT_EQ(pc.backend.bells, 2);
}

TEST(TestSupport, ReadsScreenRowsAndTextDumpsAlike) {
  test::InProcess pc;
  pc.console().setScreen(ScreenSetup::Text80x25);
  pc.console().placeCursor(4, 3);
  pc.console().setColour(23);
  pc.console().writeText(test::toCp850("Città"), false);
  EXPECT_EQ(pc.row(4), "  Citt\x85");
  EXPECT_EQ(test::toUtf8(pc.row(4)), "  Città");
  EXPECT_EQ(pc.colours(4), "00nnnnn" + std::string(73, '0'));
  const std::string dump = textDump(pc.screen());
  EXPECT_EQ(test::dumpRow(dump, 4), "  Città");
  EXPECT_EQ(test::dumpColours(dump, 4), pc.colours(4));
  EXPECT_EQ(test::dumpRow(dump, 26), "");
  EXPECT_EQ(test::dumpColours(dump, 26), "");
}

TEST(TestSupport, DriveFilesAreWrittenByteForByte) {
  test::InProcess pc;
  const std::string bytes = std::string("1\r\n\x85\0\xFF", 6);
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", bytes);
  EXPECT_EQ(test::readFile(pc.driveC.root() / "QUIRVAL" / "QUIRVAL.NLS"), bytes);
  EXPECT_EQ(pc.driveC.resolve("C:\\QUIRVAL\\QUIRVAL.NLS").lookup, DriveC::Lookup::Found);
}

TEST(TestSupport, ReadPngRefusesWhatIsNotAnIndexedPng) {
  test::TempDir dir;
  EXPECT_FALSE(test::readPng(dir.write("text.png", "not a picture")).ok);
  EXPECT_FALSE(test::readPng(dir.path() / "missing.png").ok);
}

}  // namespace
}  // namespace tesorivo
