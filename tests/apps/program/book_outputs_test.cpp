// No file the program or the report writes for a person takes the place of the book: every writer,
// pointed at the book by every name that leads to it, is refused with status 2 and a message, and
// the book's bytes stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class BookOutputs : public ::testing::Test {
 protected:
  BookOutputs() {
    dir.write("C/QUIRVAL/QUIRVAL.NLS", sample);
    fs::create_symlink(book(), dir.path() / "link.nls");
    fs::create_hard_link(book(), dir.path() / "hard.nls");
    dir.write("keys", "x100{ENTER}1000000{ENTER}{ESC}S");
  }
  fs::path drive() const { return dir.path() / "C"; }
  fs::path book() const { return drive() / "QUIRVAL" / "QUIRVAL.NLS"; }
  // The book as it was, alone in its folder.
  void expectTheBookUntouched() const {
    EXPECT_EQ(test::readFile(book()), sample);
    EXPECT_EQ(test::folderNames(book().parent_path()), std::vector<std::string>{"QUIRVAL.NLS"});
  }

  const std::string sample = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");
  test::TempDir dir{"book-outputs"};
};

TEST_F(BookOutputs, NoWriterReplacesTheBookByAnyName) {
  const std::string report = "report --operations=150 --balance=5000000 ";
  const std::string onDrive = "--drive-c='" + drive().string() + "' ";
  const std::string program =
      "--display=headless " + onDrive + "--keys='" + (dir.path() / "keys").string() + "' ";
  // Each writer, given the target where a file is asked for.
  const std::vector<std::string> writers = {
      report + onDrive + "--output=",
      report + onDrive + "--format=json --output=",
      report + onDrive + "--format=xlsx --output=",
      report + onDrive + "--map=",
      report + "--book='" + book().string() + "' --output=",
      report + "--book=- --output=",
      program + "--screenshot=",
      program + "--text-dump=",
  };
  const std::vector<fs::path> targets = {
      book(),
      drive() / "QUIRVAL" / ".." / "QUIRVAL" / "." / "QUIRVAL.NLS",
      drive() / "QUIRVAL" / "quirval.nls",
      dir.path() / "link.nls",
      dir.path() / "hard.nls",
  };
  for (const std::string& writer : writers) {
    for (const fs::path& target : targets) {
      const std::string command = "env -u LANGUAGE LC_ALL=C.UTF-8 '" TESORIVO_EXE "' " + writer + "'" +
                                  target.string() + "' <'" + book().string() + "' 2>&1 >/dev/null";
      SCOPED_TRACE(command);
      const test::ShellResult run = test::runShell(command);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(contains(run.output, target.string() +
                                           ": that is the account book, which only the program writes: "
                                           "nothing was written\n"))
          << run.output;
      expectTheBookUntouched();
    }
  }
}

// A snapshot's name that leads to the book, by a link or a hard link, is refused when the barrier
// fires: the run ends with status 2 and the book stays.
TEST_F(BookOutputs, ASnapshotThatLeadsToTheBookIsRefused) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    test::TempDir snaps("snaps");
    if (hard) {
      fs::create_hard_link(book(), snaps.path() / "shot.png");
    } else {
      fs::create_symlink(book(), snaps.path() / "shot.png");
    }
    const fs::path keys = snaps.write("keys", "{SNAP:shot}x100{ENTER}1000000{ENTER}{ESC}S");
    const test::ProcessResult run =
        test::runTesorivo({"--display=headless", "--drive-c=" + drive().string(), "--keys=" + keys.string(),
                           "--snapshot-dir=" + snaps.path().string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(contains(
        run.standardError,
        "cannot write the snapshot " + (snaps.path() / "shot.png").string() + ": that is the account book"))
        << run.standardError;
    expectTheBookUntouched();
  }
}

// The book that another run holds is kept from a report that reads another book; nothing is written
// while the report is refused, the map included.
TEST_F(BookOutputs, TheBookAnotherRunHoldsIsKeptFromAReportOnAnotherBook) {
  test::DriveHolder holder(drive());
  ASSERT_TRUE(holder.claimed());
  const fs::path map = dir.path() / "map.png";
  const test::ProcessResult run = test::runTesorivo({"report", "--operations=150", "--balance=5000000",
                                                     "--book=" TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS",
                                                     "--map=" + map.string(), "--output=" + book().string()});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(contains(run.standardError, "that is the account book")) << run.standardError;
  EXPECT_FALSE(fs::exists(map));
  expectTheBookUntouched();
  holder.stop();
  // Once that run has ended, the file is only a file the report may write.
  EXPECT_EQ(
      test::runTesorivo({"report", "--operations=150", "--balance=5000000",
                         "--book=" TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS", "--output=" + book().string()})
          .exitStatus,
      0);
}

}  // namespace
}  // namespace tesorivo
