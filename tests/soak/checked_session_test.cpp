// The session fuzz target's seeds, among them the reproducers of its findings, replayed as ordinary
// tests: each holds every check of the session model, and ends as its name says.
#include "soak/checked_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "book/account_file.hpp"
#include "support/test_support.hpp"
#include "text/errors.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;
using soak::Outcome;
using soak::Session;

std::vector<fs::path> sessionSeeds() {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(TESORIVO_SOURCE_DIR "/fuzz/corpus/session")) {
    seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

TEST(CheckedSession, EverySessionSeedHoldsTheModel) {
  const std::vector<fs::path> seeds = sessionSeeds();
  ASSERT_GE(seeds.size(), 10u);
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::string bytes = test::readFile(seed);
    const std::optional<Session> session =
        soak::sessionOfFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(session);
    const Outcome outcome = soak::runSession(*session);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_TRUE(outcome.status == 0 || outcome.status == 1 || outcome.status == 3) << outcome.status;
  }
}

// What the model reports for sessions whose end is known: the saves, how the run ended, the file.
TEST(CheckedSession, AnInsertionSavesOnceAndAFailedSaveLeavesTheOldFile) {
  const std::string start = "  150{ENTER}5000000{ENTER}";
  const std::string insert = "01I{ENTER}nuova{ENTER}conto{ENTER}1{ENTER}2{ENTER}3{ENTER}4{ENTER}5{ENTER}";
  const std::string exit = "{ESC}S";

  Session session;
  session.keys = test::scriptKeys(start + insert + exit);
  Outcome outcome = soak::runSession(session);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.commands, 1);
  ASSERT_EQ(outcome.savedFiles.size(), 1u);
  EXPECT_EQ(outcome.finalFile, outcome.savedFiles[0]);
  AccountBook book;
  readAccountBytes(outcome.finalFile, book, "saved");
  EXPECT_EQ(book.bankNameOf(book.lastRecord()), "NUOVA");
  EXPECT_EQ(book.records[static_cast<std::size_t>(book.lastRecord())][freeOperations], 5);

  // The disk fills while the copy is written: reported, and the file on disk is the old book.
  session.fault = {soak::SaveFault::Call::Write, 1, FileError::NoSpace};
  outcome = soak::runSession(session);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.fatalReport);
  EXPECT_EQ(outcome.fatalLine.rfind("Disk full in C:\\QUIRVAL\\QUIRVAL.NLS", 0), 0u) << outcome.fatalLine;
  EXPECT_TRUE(outcome.savedFiles.empty());
  EXPECT_EQ(outcome.finalFile, soak::fixtureBytes(soak::Fixture::Sample));

  // The last answer fills its row to the 80th column, right above the report: the row is not the
  // report's, which begins on a row of its own.
  Session full = session;
  full.keys = test::scriptKeys(start + "01I{ENTER}nuova{ENTER}conto{ENTER}1{ENTER}2{ENTER}3{ENTER}4{ENTER}" +
                               std::string(80 - 30, '7') + "{ENTER}" + exit);
  full.fault = {soak::SaveFault::Call::Write, 1, FileError::NoSpace};
  outcome = soak::runSession(full);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.fatalReport);
  EXPECT_EQ(outcome.fatalLine.rfind("Disk full in C:\\QUIRVAL\\QUIRVAL.NLS", 0), 0u) << outcome.fatalLine;
  ASSERT_GE(outcome.endScreen.size(), 3u);

  // Ctrl+C in the middle of the dialogue: "*Break*", nothing saved.
  session.fault = {};
  session.keys = test::scriptKeys(start + "01I{ENTER}nuova{ENTER}co{CTRL+C}");
  outcome = soak::runSession(session);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.broke);
  EXPECT_TRUE(outcome.savedFiles.empty());
  EXPECT_EQ(outcome.finalFile, soak::fixtureBytes(soak::Fixture::Sample));
}

}  // namespace
}  // namespace tesorivo
