// The executable run headless: options, key files, snapshots and the exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.hpp"
#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;
using test::dumpColours;
using test::dumpRow;

// Keys from the title screen's key to the exit question's answer.
constexpr const char* kToTheEnd = "x100{ENTER}1000000{ENTER}{ESC}S";

class HeadlessHost : public ::testing::Test {
 protected:
  // Drive C: holding the sample account book.
  void withSampleBook() {
    drive.write("QUIRVAL/QUIRVAL.NLS", test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"));
  }
  test::TempDir drive{"drive"};
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(HeadlessHost, HelpAndVersionNeedNoDisplay) {
  const test::ProcessResult help = test::runTesorivo({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(contains(help.standardOutput, "--display=headless|window|terminal"));
  EXPECT_TRUE(contains(help.standardOutput, "--keys=FILE"));
  const test::ProcessResult version = test::runTesorivo({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput.rfind("tesorivo ", 0), 0u) << version.standardOutput;
}

TEST_F(HeadlessHost, BadOptionsAreHostErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus=1"},
      {"C:\\QUIRVAL"},
      {"--display=vga"},
      {"--display"},
      {"--display=headless", "--scale=0"},
      {"--display=headless", "--drive-c="},
      {"--keys=keys.txt"},  // keys are for headless runs only
  };
  for (const auto& arguments : cases) {
    const test::ProcessResult run = test::runTesorivo(arguments);
    EXPECT_EQ(run.exitStatus, 2) << arguments.front();
    EXPECT_TRUE(contains(run.standardError, "tesorivo: ")) << arguments.front();
  }
}

TEST_F(HeadlessHost, WithoutADisplayItSaysToUseHeadless) {
  const test::ProcessResult run =
      test::runTesorivo({"--drive-c=" + drive.path().string()}, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(contains(run.standardError, "--display=headless")) << run.standardError;
}

TEST_F(HeadlessHost, KeyFileErrorsNameLineAndColumn) {
  struct Case {
    const char* keys;
    const char* where;
  };
  for (const Case& c : {Case{"ab\n{ENTRE}", "line 2, column 1"}, Case{"x\xFF", "line 1, column 2"},
                        Case{"\n\nà€", "line 3, column 2"}, Case{"{SNAP:a.b}", "line 1, column 1"}}) {
    const test::HeadlessRun run = test::runHeadless(drive.path(), c.keys);
    EXPECT_EQ(run.exitStatus, 2) << c.keys;
    EXPECT_TRUE(contains(run.standardError, c.where)) << run.standardError;
  }
  const test::ProcessResult missing =
      test::runTesorivo({"--display=headless", "--keys=" + (drive.path() / "none.txt").string()});
  EXPECT_EQ(missing.exitStatus, 2);
}

// Whatever the key file is, it is read in bounded memory: one that never ends is refused at the
// limit, one just over it too; a pipe no one writes to gives no keys rather than a wait.
TEST_F(HeadlessHost, AKeyFileIsReadInBoundedMemory) {
  withSampleBook();
  const std::string drives = "--drive-c=" + drive.path().string();
  const test::ProcessResult endless =
      test::runTesorivo({"--display=headless", drives, "--keys=/dev/zero"}, {}, 60);
  EXPECT_EQ(endless.exitStatus, 2);
  EXPECT_EQ(endless.standardError,
            "tesorivo: cannot read the key file /dev/zero: longer than 1048576 bytes\n");

  const fs::path large = drive.path() / "large.keys";
  test::writeFile(large, std::string(kKeyFileLimitBytes + 1, 'x'));
  const test::ProcessResult tooLong =
      test::runTesorivo({"--display=headless", drives, "--keys=" + large.string()});
  EXPECT_EQ(tooLong.exitStatus, 2);
  EXPECT_TRUE(contains(tooLong.standardError, "longer than 1048576 bytes")) << tooLong.standardError;
  test::writeFile(large, std::string(kKeyFileLimitBytes, ' '));  // at the limit: read, then the keys run out
  EXPECT_EQ(test::runTesorivo({"--display=headless", drives, "--keys=" + large.string()}).exitStatus, 3);

  const fs::path fifo = drive.path() / "keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const test::ProcessResult unwritten =
      test::runTesorivo({"--display=headless", drives, "--keys=" + fifo.string()}, {}, 60);
  EXPECT_EQ(unwritten.exitStatus, 3) << unwritten.standardError;
}

TEST_F(HeadlessHost, SnapshotsTheLogoAtItsPauseAndTheTitleAtTheFirstKeyWait) {
  withSampleBook();
  const test::HeadlessRun run = test::runHeadless(drive.path(), "{SNAP:logo}{SNAP:title}");
  EXPECT_EQ(run.exitStatus, 3) << run.standardError;

  const std::string logo = run.snapshotText("logo");
  EXPECT_EQ(test::dumpRows(logo), 43);
  const test::PngImage logoPng = test::readPng(run.snapshotPng("logo"));
  ASSERT_TRUE(logoPng.ok) << logoPng.error;
  EXPECT_EQ(logoPng.width, 640);
  EXPECT_EQ(logoPng.height, 344);

  const std::string title = run.snapshotText("title");
  EXPECT_EQ(test::dumpRows(title), 25);
  EXPECT_EQ(dumpRow(title, 23), std::string(31, ' ') + "Premi un tasto.");
  EXPECT_EQ(dumpColours(title, 23).substr(31, 15), std::string(15, 'n'));  // 23: blinking light grey
  const test::PngImage titlePng = test::readPng(run.snapshotPng("title"));
  ASSERT_TRUE(titlePng.ok) << titlePng.error;
  EXPECT_EQ(titlePng.height, 400);

  // The run ended at that key wait: the final dump and screenshot show the same screen.
  EXPECT_EQ(run.textDump, title);
  const test::PngImage end = test::readPng(run.screenshot);
  ASSERT_TRUE(end.ok) << end.error;
  EXPECT_EQ(end.indices, titlePng.indices);
}

TEST_F(HeadlessHost, TheProgramEndingItselfIsStatusZeroAndUnusedKeysAreListed) {
  withSampleBook();
  const test::HeadlessRun run = test::runHeadless(drive.path(), std::string(kToTheEnd) + "zz{IDLE}{{q");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(dumpRow(run.textDump, 2), "       Tesorivo. Vuoi davvero terminare? (S/N)");
  EXPECT_TRUE(contains(run.standardError, "zz{IDLE}{{q")) << run.standardError;
  const test::PngImage end = test::readPng(run.screenshot);
  ASSERT_TRUE(end.ok) << end.error;
  EXPECT_EQ(end.height, 480);
}

// The report's line is said on standard error too, where a script looks, its place in the user's
// language.
TEST_F(HeadlessHost, TheFatalErrorReportIsStatusOneWithOrWithoutItsKeyAndSaysItsLine) {
  const std::string where =
      "C:\\QUIRVAL\\QUIRVAL.NLS [" + (drive.path() / "QUIRVAL" / "QUIRVAL.NLS").string() + "]";
  // No QUIRVAL folder on the drive.
  for (const char* keys : {"", "{IDLE}{IDLE}x"}) {
    const test::HeadlessRun run = test::runHeadless(drive.path(), keys);
    EXPECT_EQ(run.exitStatus, 1) << keys << run.standardError;
    EXPECT_TRUE(contains(run.textDump, "Path not found")) << run.textDump;
    EXPECT_TRUE(contains(run.textDump, "\nHit any key to return to system")) << run.textDump;
    EXPECT_EQ(run.standardError, "tesorivo: Path not found in " + where + "\n");
  }
  drive.write("QUIRVAL/QUIRVAL.NLS", " 1 \r\n 1.5% \r\n");
  EXPECT_EQ(test::runHeadless(drive.path(), "").standardError,
            "tesorivo: Type mismatch in " + where + ", line 2\n");
  const fs::path keys = drive.write("keys", "");
  const test::ProcessResult italian = test::runTesorivo(
      {"--display=headless", "--drive-c=" + drive.path().string(), "--keys=" + keys.string()},
      {"LANG=it_IT.UTF-8"});
  EXPECT_EQ(italian.exitStatus, 1);
  EXPECT_EQ(italian.standardError, "tesorivo: Type mismatch in " + where + ", riga 2\n");
}

// A book an editor saved as UTF-8 is read as the PC reads it, its bytes as they are, with a word on
// standard error of how to bring it in converted.
TEST_F(HeadlessHost, AUtf8BookIsReadAsItIsWithAWordOfHowToImportIt) {
  std::string book = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");
  book.replace(book.find("CRED. ADIGE"), 11, "CASSA FORL\xC3\x8C");
  drive.write("QUIRVAL/QUIRVAL.NLS", book);
  const test::HeadlessRun run = test::runHeadless(drive.path(), "x150{ENTER}5000000{ENTER}{SNAP:main}{ESC}S");
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const fs::path file = drive.path() / "QUIRVAL" / "QUIRVAL.NLS";
  EXPECT_EQ(run.standardError,
            "tesorivo: the account book " + file.string() +
                " looks like UTF-8 text, as editors save it today, not like the PC's CP850: "
                "its accented letters show as other characters. To bring it in converted, "
                "run: tesorivo import " +
                file.string() + " --drive-c=" + drive.path().string() + "\n");
  // The two bytes of Ì are the PC's ├ and î.
  EXPECT_TRUE(contains(run.snapshotText("main"), "CASSA FORL\xE2\x94\x9C\xC3\xAE"))
      << run.snapshotText("main");
  EXPECT_EQ(drive.read("QUIRVAL/QUIRVAL.NLS"), book);
  // A book in CP850 says nothing.
  withSampleBook();
  EXPECT_EQ(test::runHeadless(drive.path(), kToTheEnd).standardError, "");
}

TEST_F(HeadlessHost, BreakIsStatusOne) {
  withSampleBook();
  const test::HeadlessRun run = test::runHeadless(drive.path(), "x12{CTRL+C}");
  EXPECT_EQ(run.exitStatus, 1) << run.standardError;
  EXPECT_TRUE(contains(run.textDump, "*Break*"));
}

TEST_F(HeadlessHost, ASnapshotThatCannotBeWrittenIsAHostError) {
  withSampleBook();
  test::TempDir snapshots;
  fs::create_directory(snapshots.path() / "logo.png");
  const test::HeadlessRun run =
      test::runHeadless(drive.path(), "{SNAP:logo}x", {"--snapshot-dir=" + snapshots.path().string()});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(contains(run.standardError, "logo.png")) << run.standardError;
  EXPECT_FALSE(run.textDump.empty());  // the final dump is written all the same

  const test::HeadlessRun noFolder =
      test::runHeadless(drive.path(), "", {"--snapshot-dir=" + (snapshots.path() / "none").string()});
  EXPECT_EQ(noFolder.exitStatus, 2);
  EXPECT_EQ(noFolder.standardError,
            "tesorivo: the snapshot folder " + (snapshots.path() / "none").string() + " does not exist\n");
  const fs::path file = snapshots.write("file", "");
  const test::HeadlessRun notAFolder =
      test::runHeadless(drive.path(), "", {"--snapshot-dir=" + file.string()});
  EXPECT_EQ(notAFolder.standardError,
            "tesorivo: the snapshot folder " + file.string() + " is not a folder\n");
}

TEST_F(HeadlessHost, DriveCDefaultsToTheDataHome) {
  test::TempDir home("home");
  const fs::path keys = home.write("keys.txt", kToTheEnd);
  home.write("data/tesorivo/C/QUIRVAL/QUIRVAL.NLS", test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"));
  home.write(".local/share/tesorivo/C/QUIRVAL/QUIRVAL.NLS",
             test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"));
  const std::vector<std::string> arguments = {"--display=headless", "--keys=" + keys.string()};
  const std::string homeVariable = "HOME=" + home.path().string();

  EXPECT_EQ(test::runTesorivo(arguments, {homeVariable, "XDG_DATA_HOME=" + (home.path() / "data").string()})
                .exitStatus,
            0);
  EXPECT_EQ(test::runTesorivo(arguments, {homeVariable, "XDG_DATA_HOME"}).exitStatus, 0);
  // A drive folder that exists without a book is left as it is: the start-up reports the missing folder.
  fs::create_directories(home.path() / "empty" / "tesorivo" / "C");
  EXPECT_EQ(test::runTesorivo(arguments, {homeVariable, "XDG_DATA_HOME=" + (home.path() / "empty").string()})
                .exitStatus,
            1);
  // One that does not exist yet is made with the sample book, once.
  const test::ProcessResult first =
      test::runTesorivo(arguments, {homeVariable, "XDG_DATA_HOME=" + (home.path() / "new").string()});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_TRUE(contains(first.standardError, "first run")) << first.standardError;
  // A new user learns how to have the amounts in euros.
  EXPECT_TRUE(
      contains(first.standardError, "in lire; to have them in euros, start Tesorivo once with --valuta=euro"))
      << first.standardError;
  EXPECT_EQ(home.read("new/tesorivo/C/QUIRVAL/QUIRVAL.NLS"),
            test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"));
  const test::ProcessResult second =
      test::runTesorivo(arguments, {homeVariable, "XDG_DATA_HOME=" + (home.path() / "new").string()});
  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(second.standardError, "");
}

// A book folder where no save could be made is never run unclaimed (as an unprivileged user, for
// whom the folder's mode counts).
TEST_F(HeadlessHost, ABookThatCannotBeClaimedIsNotRunUnclaimed) {
  withSampleBook();
  ::chmod(drive.path().c_str(), 0755);
  ::chmod((drive.path() / "QUIRVAL" / "QUIRVAL.NLS").c_str(), 0644);
  ::chmod((drive.path() / "QUIRVAL").c_str(), 0555);
  const std::string asAUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const test::ShellResult refused =
      test::runShell("env -u LANGUAGE LC_ALL=C.UTF-8 " + asAUser +
                     "'" TESORIVO_EXE "' --display=headless '--drive-c=" + drive.path().string() +
                     "' --keys=/dev/null 2>&1");
  ::chmod((drive.path() / "QUIRVAL").c_str(), 0755);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.output, "tesorivo: cannot claim the account book in " + drive.path().string() +
                                " for this run (" + (drive.path() / "QUIRVAL").string() +
                                ": permission denied); the book's folder must be one this user may write\n");
}

TEST_F(HeadlessHost, ASecondRunOnTheSameDriveIsRefusedBeforeItShowsAnything) {
  withSampleBook();
  const std::string bookBefore = drive.read("QUIRVAL/QUIRVAL.NLS");
  test::DriveHolder first(drive.path());
  ASSERT_TRUE(first.claimed());
  const test::HeadlessRun refused = test::runHeadless(drive.path(), kToTheEnd);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(contains(refused.standardError,
                       "is open in another Tesorivo (process " + std::to_string(first.pid()) + ")"))
      << refused.standardError;
  EXPECT_TRUE(refused.textDump.empty());  // nothing was shown, so nothing was dumped

  // A claim of a run that died never blocks.
  first.stop();
  EXPECT_EQ(test::runHeadless(drive.path(), kToTheEnd).exitStatus, 0);
  EXPECT_EQ(drive.read("QUIRVAL/QUIRVAL.NLS"), bookBefore);
}

// The copy a save killed half-way left beside the book goes when the next run starts; files that
// only look like one stay, and a run refused because the drive is held touches nothing.
TEST_F(HeadlessHost, AStartUpRemovesTheCopiesThatKilledSavesLeft) {
  withSampleBook();
  const std::string copy = "QUIRVAL/QUIRVAL.NLS.tesorivo-4242-K1LLED.tmp";
  drive.write(copy, "half a book");
  drive.write("QUIRVAL/QUIRVAL.NLS.bak", "keep");
  drive.write("QUIRVAL/OTHER.NLS.tesorivo-4242-K1LLED.tmp", "keep");
  {
    test::DriveHolder other(drive.path());
    ASSERT_TRUE(other.claimed());
    EXPECT_EQ(test::runHeadless(drive.path(), kToTheEnd).exitStatus, 2);
    EXPECT_TRUE(fs::exists(drive.path() / copy));
  }
  EXPECT_EQ(test::runHeadless(drive.path(), kToTheEnd).exitStatus, 0);
  EXPECT_FALSE(fs::exists(drive.path() / copy));
  EXPECT_EQ(drive.read("QUIRVAL/QUIRVAL.NLS.bak"), "keep");
  EXPECT_EQ(drive.read("QUIRVAL/OTHER.NLS.tesorivo-4242-K1LLED.tmp"), "keep");
}

}  // namespace
}  // namespace tesorivo
