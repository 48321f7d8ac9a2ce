// The shared helpers themselves: other suites trust what they report.
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include "machine/cp850_utf8.hpp"
#include "machine/text_dump.hpp"

namespace tesorivo {
namespace {

TEST(TestSupport, ReadsScreenRowsAndTextDumpsAlike) {
  test::InProcess pc;
  pc.console().setScreen(ScreenSetup::Text80x25);
  pc.console().placeCursor(4, 3);
  pc.console().setColour(23);
  pc.console().writeText(test::toCp850("Città"), false);
  EXPECT_EQ(pc.row(4), "  Citt\x85");
  EXPECT_EQ(cp850ToUtf8(pc.row(4)), "  Città");
  // The text starts in column 3, so two cells keep colour 0, five take colour 23 ("n") and 73 stay
  // at 0: 80 in all.
  EXPECT_EQ(pc.colours(4), "00nnnnn" + std::string(73, '0'));
  const std::string dump = textDump(pc.screen());
  EXPECT_EQ(test::dumpRow(dump, 4), "  Città");
  EXPECT_EQ(test::dumpColours(dump, 4), pc.colours(4));
  // The dump goes on after its 25 character rows, so row 26 must be refused by the row count, not
  // by the end of the text.
  EXPECT_EQ(test::dumpRow(dump, 26), "");
  EXPECT_EQ(test::dumpColours(dump, 26), "");
}

TEST(TestSupport, DriveFilesAreWrittenByteForByte) {
  test::InProcess pc;
  // The explicit length is needed because the literal holds a zero byte, where a plain conversion
  // would stop.
  const std::string bytes = std::string("1\r\n\x85\0\xFF", 6);
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", bytes);
  EXPECT_EQ(pc.drive.files.contents(pc.driveC.root() + "/QUIRVAL/QUIRVAL.NLS"), bytes);
  EXPECT_EQ(pc.driveC.resolve("C:\\QUIRVAL\\QUIRVAL.NLS").lookup, DriveC::Lookup::Found);
}

}  // namespace
}  // namespace tesorivo
