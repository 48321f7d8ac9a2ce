/*
 * Runs the program once, headless, with a key script that takes one snapshot of the logo and one
 * of the title screen, then checks both against fixed rows, columns and colours. The suite's
 * set-up makes the drive and the run, and the tests only read the shared result, so their order
 * does not matter. Each test goes through the text dump, whose rows and columns count from 1, and
 * then checks the size of the PNG taken at the same moment.
 */
#include <gtest/gtest.h>

#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

using test::dumpColours;
using test::dumpRow;

class OpeningScreens : public ::testing::Test {
 protected:
  // gtest calls this once before the suite's first test, so one process run serves both tests. The
  // drive must be written before the run starts, as the run reads its book from there.
  static void SetUpTestSuite() {
    drive = new test::TempDir("opening");
    drive->write("QUIRVAL/QUIRVAL.NLS", " 0 \r\n 0 \r\n-1 \r\n\r\n\r\n");
    run = new test::HeadlessRun(test::runHeadless(drive->path(), "{SNAP:logo}{SNAP:title}"));
  }
  static void TearDownTestSuite() {
    delete run;
    delete drive;
  }
  static test::TempDir* drive;
  static test::HeadlessRun* run;
};
test::TempDir* OpeningScreens::drive = nullptr;
test::HeadlessRun* OpeningScreens::run = nullptr;

TEST_F(OpeningScreens, LogoFillsRows10To25FromColumn24InItsTwoReds) {
  EXPECT_EQ(run->exitStatus, 3);  // the keys run out at "Premi un tasto."
  const std::string logo = run->snapshotText("logo");
  ASSERT_EQ(test::dumpRows(logo), 43);
  for (int row = 1; row <= 43; ++row) {
    const std::string text = dumpRow(logo, row);
    const std::string colours = dumpColours(logo, row);
    if (row < 10 || row > 25) {
      EXPECT_EQ(text, "") << "row " << row;
      continue;
    }
    // The dump drops trailing blanks, so this length shows that something visible stands at or
    // after column 24. Shorter rows read as spaces below.
    ASSERT_GE(text.size(), 24u) << "row " << row;
    EXPECT_EQ(text.substr(0, 23), std::string(23, ' ')) << "row " << row;
    // Every cell of columns 24 to 54 was written: "/" in red, everything else, spaces included, light red.
    for (int column = 24; column <= 54; ++column) {
      const char c =
          column <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(column - 1)] : ' ';
      const char colour = colours[static_cast<std::size_t>(column - 1)];
      EXPECT_EQ(colour, c == '/' ? '4' : 'c') << "row " << row << " column " << column;
      // Row 25 is left out because it also carries the text looked for after the loop.
      if (row < 25) {
        EXPECT_TRUE(c == '/' || c == '\\' || c == ' ') << "row " << row;
      }
    }
    // The colour row keeps its full 80 characters: 80 - 54 leaves 26 cells, in colour 0.
    EXPECT_EQ(colours.substr(54), std::string(26, '0'));
  }
  EXPECT_NE(dumpRow(logo, 25).find(".example"), std::string::npos);
  const test::PngImage png = test::readPng(run->snapshotPng("logo"));
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, 640);
  // 43 rows of 8 pixels make 344.
  EXPECT_EQ(png.height, 344);
}

TEST_F(OpeningScreens, TitleScreenPlacesItsLinesAndColours) {
  const std::string title = run->snapshotText("title");
  ASSERT_EQ(test::dumpRows(title), 25);
  // Both ends are 1-based and included: piece(20, 36, 70) becomes substr(35, 35). A row shorter
  // than from - 1 characters makes substr throw, which fails the test.
  const auto piece = [&](int row, int from, int to) {
    return dumpRow(title, row)
        .substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  };
  const auto colours = [&](int row, int from, int to) {
    return dumpColours(title, row)
        .substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  };
  EXPECT_EQ(dumpRow(title, 1), "");
  EXPECT_EQ(dumpRow(title, 2), "");
  // The publishers and their web addresses: 48 characters from column 16.
  EXPECT_EQ(dumpRow(title, 3).size(), 63u);
  EXPECT_EQ(colours(3, 16, 63), std::string(48, 'a'));
  EXPECT_EQ(dumpRow(title, 4).size(), 63u);
  EXPECT_EQ(colours(4, 16, 63), std::string(48, '2'));
  EXPECT_NE(dumpRow(title, 4).find(".example"), std::string::npos);
  EXPECT_EQ(dumpRow(title, 5), std::string(33, ' ') + "PRESENTANO:");
  EXPECT_EQ(colours(5, 34, 44), std::string(11, 'a'));
  EXPECT_EQ(dumpRow(title, 6), "");
  EXPECT_EQ(dumpRow(title, 7), "");
  // Two blocks of box-drawing letters from column 8, in light red, rows 8-12 and 14-18.
  for (int row : {8, 9, 10, 11, 12, 14, 15, 16, 17, 18}) {
    const std::string text = dumpRow(title, row);
    EXPECT_EQ(text.substr(0, 7), std::string(7, ' ')) << row;
    EXPECT_LE(text.size(), 71u) << row;
    // E2 is the lead byte of the UTF-8 forms of U+2000 to U+2FFF; U+2500, for one, is E2 94 80.
    EXPECT_NE(text.find_first_of("\xe2"), std::string::npos) << row;  // box drawing, U+25xx
    EXPECT_EQ(colours(row, 8, 8), "c") << row;
  }
  EXPECT_EQ(dumpRow(title, 13), "");
  EXPECT_EQ(dumpRow(title, 19), "");
  EXPECT_EQ(piece(20, 1, 35), "        Versione 2.0 - Luglio 2001 ");
  EXPECT_EQ(colours(20, 9, 35), std::string(27, '2'));
  EXPECT_EQ(dumpRow(title, 20).size(), 70u);
  EXPECT_EQ(colours(20, 36, 70), std::string(35, 'a'));
  EXPECT_NE(piece(20, 36, 70).find(".example"), std::string::npos);
  // "Premi un tasto." in blinking light grey, columns 32 to 46 of row 23.
  EXPECT_EQ(dumpRow(title, 23), std::string(31, ' ') + "Premi un tasto.");
  EXPECT_EQ(colours(23, 32, 46), std::string(15, 'n'));
  const test::PngImage png = test::readPng(run->snapshotPng("title"));
  ASSERT_TRUE(png.ok) << png.error;
  // 25 rows of 16 pixels make 400.
  EXPECT_EQ(png.height, 400);
}

}  // namespace
}  // namespace tesorivo
