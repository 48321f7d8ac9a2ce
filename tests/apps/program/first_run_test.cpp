/*
 * Exercises seedFirstRun, which makes the default drive folder with a copy of the sample book when
 * no folder was given and nothing exists by that name. Each test builds a Home in a temporary
 * folder, calls the function with the given folder, the default one and the places to look for a
 * sample, then checks the outcome, the note for the user and what is on disk. Later runs and
 * existing folders must come out as LeftAlone with an empty note. The last test covers where the
 * sample book is looked for.
 */
#include "apps/program/first_run.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;
using Outcome = FirstRunSeed::Outcome;

// Read once for all tests; the first test asserts that it is not empty, since comparing a copy
// with nothing would prove little.
const std::string kSample = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");

// The members are initialised in the order declared, and drive and samples both use the path of
// dir, so dir must stay first.
struct Home {
  test::TempDir dir{"first-run"};
  // Neither this folder nor its two parents inside the temporary folder exist yet, so seeding has
  // to make all three.
  fs::path drive = dir.path() / "data" / "tesorivo" / "C";
  // The first place has no book, so every successful seeding also shows that the search goes on to
  // the next one.
  std::vector<fs::path> samples = {dir.path() / "missing" / "QUIRVAL.NLS",
                                   dir.write("share/QUIRVAL.NLS", kSample)};
};

TEST(FirstRun, MakesTheMissingDriveFolderWithTheSampleBookAndSaysSoOnce) {
  ASSERT_FALSE(kSample.empty());
  Home home;
  const FirstRunSeed first = seedFirstRun(std::nullopt, home.drive, home.samples);
  EXPECT_EQ(first.outcome, Outcome::Seeded);
  EXPECT_NE(first.note.find(home.drive.string()), std::string::npos) << first.note;
  EXPECT_EQ(test::readFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS"), kSample);
  // Exact listings, so any extra file or folder in the new drive would fail.
  EXPECT_EQ(test::folderNames(home.drive), std::vector<std::string>{"QUIRVAL"});
  EXPECT_EQ(test::folderNames(home.drive / "QUIRVAL"), std::vector<std::string>{"QUIRVAL.NLS"});
  // Nothing of the work is left beside it.
  EXPECT_EQ(test::folderNames(home.drive.parent_path()), std::vector<std::string>{"C"});

  // The user's edits survive every later run, which says nothing.
  test::writeFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS", "edited");
  // The drive folder exists now, so this run must leave the edited book alone rather than put the
  // sample back.
  const FirstRunSeed second = seedFirstRun(std::nullopt, home.drive, home.samples);
  EXPECT_EQ(second.outcome, Outcome::LeftAlone);
  EXPECT_TRUE(second.note.empty());
  EXPECT_EQ(test::readFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS"), "edited");
}

// The folders it makes are the user's alone and so is the book, whatever the umask lets; the folder
// that was there before is left as it was.
TEST(FirstRun, MakesItsFoldersAndTheBookPrivate) {
  Home home;
  fs::create_directories(home.dir.path() / "data");
  ::chmod((home.dir.path() / "data").c_str(), 0755);
  // With no umask the modes on disk are those the code itself asks for. Under a common umask of
  // 022, a folder requested as 0777 would end up as 0755 and hide part of the mistake. The umask
  // belongs to the whole process, so it is put back before the first assertion that could leave
  // the test.
  const mode_t umask = ::umask(0);
  const FirstRunSeed seed = seedFirstRun(std::nullopt, home.drive, home.samples);
  ::umask(umask);
  ASSERT_EQ(seed.outcome, Outcome::Seeded) << seed.note;
  EXPECT_EQ(test::fileMode(home.dir.path() / "data"), 0755u);
  // The three folders seeding had to make, from the parent of the drive down to the book's own.
  for (const fs::path& folder : {home.drive.parent_path(), home.drive, home.drive / "QUIRVAL"}) {
    EXPECT_EQ(test::fileMode(folder), 0700u) << folder;
  }
  EXPECT_EQ(test::fileMode(home.drive / "QUIRVAL" / "QUIRVAL.NLS"), 0600u);
}

TEST(FirstRun, NeverEntersAnythingThatExistsByTheFolderName) {
  // The lambdas below capture nothing, which lets them convert to this plain function pointer.
  struct Case {
    const char* what;
    void (*make)(const fs::path& drive);
  };
  const std::vector<Case> cases = {
      {"an empty folder", [](const fs::path& drive) { fs::create_directories(drive); }},
      {"a folder whose book was removed",
       [](const fs::path& drive) { fs::create_directories(drive / "QUIRVAL"); }},
      {"a file", [](const fs::path& drive) { test::writeFile(drive, "not a folder"); }},
      {"a dangling link",
       [](const fs::path& drive) { fs::create_directory_symlink(drive.parent_path() / "gone", drive); }},
  };
  for (const Case& c : cases) {
    Home home;
    // Only the parent is made here, so that each case decides what stands at the drive's name.
    fs::create_directories(home.drive.parent_path());
    c.make(home.drive);
    // is_directory follows links, so the file and the dangling link both give an empty list and
    // skip the comparison below.
    const auto before =
        fs::is_directory(home.drive) ? test::folderNames(home.drive) : std::vector<std::string>{};
    const FirstRunSeed seed = seedFirstRun(std::nullopt, home.drive, home.samples);
    EXPECT_EQ(seed.outcome, Outcome::LeftAlone) << c.what;
    EXPECT_TRUE(seed.note.empty()) << c.what;
    if (fs::is_directory(home.drive)) {
      EXPECT_EQ(test::folderNames(home.drive), before) << c.what;
    }
    // Matters for the dangling link: making the drive through it would create its target.
    EXPECT_FALSE(fs::exists(home.drive.parent_path() / "gone")) << c.what;
  }
}

// What killed first runs left beside the drive folder goes at the next start, once their process is
// gone, whether the folder was made then or long before; a running one's work, and anything a first
// run does not put there, stays.
TEST(FirstRun, TheWorkOfKilledFirstRunsIsSweptAtTheNextStart) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "the drive folder made before" : "no drive folder yet");
    Home home;
    if (made) test::writeFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS", "the user's");
    const fs::path beside = home.drive.parent_path();
    // A work folder is named after the drive folder and a process id, with an optional further
    // number. The ids used here exceed the largest Linux gives out, so no such process can be
    // running. The full, the half-written and the empty folder must go; the one holding notes.txt
    // stays because of its foreign content.
    test::writeFile(beside / ".C.first-run-99999999" / "QUIRVAL" / "QUIRVAL.NLS", kSample);
    test::writeFile(beside / ".C.first-run-99999998-3" / "QUIRVAL" / "QUIRVAL.NLS", "half");
    fs::create_directories(beside / ".C.first-run-99999997");
    test::writeFile(beside / ".C.first-run-99999996" / "notes.txt", "someone's");
    // This test's own process id stands for a first run still at work.
    const std::string running = ".C.first-run-" + std::to_string(::getpid());
    test::writeFile(beside / running / "QUIRVAL" / "QUIRVAL.NLS", kSample);
    test::writeFile(beside / ".C.first-run-x" / "QUIRVAL" / "QUIRVAL.NLS", kSample);
    seedFirstRun(std::nullopt, home.drive, home.samples);
    // The drive folder is expected in both rounds, made beforehand or by this very call. The list
    // is sorted because the place of the running one's name depends on the process id.
    std::vector<std::string> left = {".C.first-run-99999996", running, ".C.first-run-x", "C"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(test::folderNames(beside), left);
    EXPECT_EQ(test::readFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS"), made ? "the user's" : kSample);
  }
}

TEST(FirstRun, ATrailingSlashNamesTheSameFolder) {
  Home home;
  // Appending an empty path adds a trailing separator. The path then has an empty filename, and
  // its parent_path is the drive folder itself, so a name or neighbour taken from it directly
  // would be wrong.
  EXPECT_EQ(seedFirstRun(std::nullopt, home.drive / "", home.samples).outcome, Outcome::Seeded);
  EXPECT_EQ(test::readFile(home.drive / "QUIRVAL" / "QUIRVAL.NLS"), kSample);
  EXPECT_EQ(test::folderNames(home.drive.parent_path()), std::vector<std::string>{"C"});
}

TEST(FirstRun, LeavesAGivenDriveFolderAndTheDefaultOneAlone) {
  Home home;
  const fs::path given = home.dir.path() / "elsewhere";
  // A folder the user gave is not created even when it is missing, and giving one also keeps the
  // default from being made.
  const FirstRunSeed seed = seedFirstRun(given, home.drive, home.samples);
  EXPECT_EQ(seed.outcome, Outcome::LeftAlone);
  EXPECT_TRUE(seed.note.empty());
  EXPECT_FALSE(fs::exists(given));
  EXPECT_FALSE(fs::exists(home.drive.parent_path()));
}

TEST(FirstRun, MakesNothingWithoutASampleBookSoALaterRunStillCan) {
  Home home;
  fs::create_directories(home.dir.path() / "folder" / "QUIRVAL.NLS");  // a folder is no book
  const std::vector<fs::path> none = {home.dir.path() / "missing" / "QUIRVAL.NLS",
                                      home.dir.path() / "folder" / "QUIRVAL.NLS"};
  // Neither place holds a regular file, so the drive folder must not be made: once there, it would
  // turn every later run into LeftAlone. The last call shows that the way is still free.
  const FirstRunSeed seed = seedFirstRun(std::nullopt, home.drive, none);
  EXPECT_EQ(seed.outcome, Outcome::NoSampleBook);
  EXPECT_NE(seed.note.find(none[0].string()), std::string::npos) << seed.note;
  EXPECT_FALSE(fs::exists(home.drive));
  EXPECT_EQ(seedFirstRun(std::nullopt, home.drive, home.samples).outcome, Outcome::Seeded);
}

TEST(FirstRun, AFolderThatCannotBeMadeIsReportedAndLeavesNothing) {
  Home home;
  // A dangling link on the way: the drive folder's name is free, but its parent cannot be made.
  fs::create_directory_symlink(home.dir.path() / "gone", home.dir.path() / "data");
  // The sample book is available here, so the failure comes from the folders alone; the link's
  // target must not appear as a side effect.
  const FirstRunSeed seed = seedFirstRun(std::nullopt, home.drive, home.samples);
  EXPECT_EQ(seed.outcome, Outcome::Failed);
  EXPECT_NE(seed.note.find("cannot make"), std::string::npos) << seed.note;
  EXPECT_FALSE(fs::exists(home.dir.path() / "gone"));
}

TEST(FirstRun, TheSampleBookIsLookedForBesideTheExecutableFirst) {
  // The first place is found from the executable's path: up from bin to the prefix, then down into
  // share/tesorivo.
  const std::vector<fs::path> places = sampleBookPlaces("/opt/tesorivo/bin/tesorivo");
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places.front(), fs::path("/opt/tesorivo/share/tesorivo/QUIRVAL.NLS"));
  // An uninstalled build falls back on the source tree's sample.
  EXPECT_EQ(places.back(), fs::path(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS").lexically_normal());
  // An empty executable path still leaves places to search.
  EXPECT_FALSE(sampleBookPlaces("").empty());
  EXPECT_FALSE(runningExecutable().empty());
}

}  // namespace
}  // namespace tesorivo
