// Whole sessions of the built program, headless, from key scripts kept beside the tests.
#include <gtest/gtest.h>

#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

std::string keyScript(const char* name) {
  return test::readFile(std::string(TESORIVO_TEST_DATA) + "/app/" + name);
}

TEST(HeadlessSession, SampleBookIsListedEditedAndSaved) {
  test::TempDir drive("session");
  const std::string sample = test::readFile(std::string(TESORIVO_SOURCE_DIR) + "/data/QUIRVAL.NLS");
  ASSERT_FALSE(sample.empty());
  drive.write("QUIRVAL/QUIRVAL.NLS", sample);
  const test::HeadlessRun run = test::runHeadless(drive.path(), keyScript("sample_insert.keys"));
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;

  const std::string main = run.snapshotText("main");
  ASSERT_EQ(test::dumpRows(main), 60);
  for (int row = 4; row <= 11; ++row) {
    EXPECT_EQ(test::dumpRow(main, row).substr(0, 5), "0  " + std::to_string(row - 3) + " ") << row;
    EXPECT_EQ(test::dumpColours(main, row), std::string(80, "456789ab"[row - 4])) << row;
  }
  EXPECT_EQ(test::dumpRow(main, 12), "");
  EXPECT_EQ(test::dumpRow(main, 55).substr(0, 23), "Premi: Numeri da 1 a 8 ");
  EXPECT_EQ(test::dumpRow(main, 58), "Inserisci: VIA");

  // The new record, selected, heads the list; the record it displaced is last.
  const std::string inserted = run.snapshotText("inserted");
  EXPECT_EQ(test::dumpRow(inserted, 4),
            "1  1 BANCA NUOVA  CONTO WEB     1.2500 %   11.0000 %  L.      0 L.   500 n.  100");
  EXPECT_EQ(test::dumpRow(inserted, 12).substr(0, 5), "0  9 ");
  EXPECT_EQ(test::dumpRow(main, 4).substr(5), test::dumpRow(inserted, 12).substr(5));
  EXPECT_EQ(test::dumpRow(inserted, 58), "Inserisci: 01I");
  EXPECT_EQ(test::dumpRow(run.snapshotText("fresh"), 58), "Inserisci: VIA");

  // In the file the new record is the last, after the sample's own, which keep their bytes.
  const std::string file = drive.read("QUIRVAL/QUIRVAL.NLS");
  EXPECT_EQ(file.substr(0, 15), " 6 \r\n 8 \r\n 8 \r\n");
  const std::string tail = " 6 \r\n 8 \r\n 1.25 \r\n 11 \r\n 0 \r\n 100 \r\n 500 \r\n";
  ASSERT_GE(file.size(), tail.size());
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  EXPECT_NE(file.find("\r\nBANCA NUOVA\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nCONTO WEB\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tesorivo
