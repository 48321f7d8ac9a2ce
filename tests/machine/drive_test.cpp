// The drive's way of putting a file in place, which the book and every picture take: on the
// in-memory host files, so that each failure can be made to happen at each step.
#include "machine/drive.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_files.hpp"

namespace tesorivo {
namespace {

using Step = test::MemoryFiles::Step;

TEST(HostFileReplacement, AFailureAtAnyStepLeavesWhatWasThereAsItWas) {
  // The cases follow the order of the work: make a copy, write, flush and close it, rename it over
  // the old file, flush the folder. Up to the rename the old file is untouched.
  const struct {
    const char* what;
    Step step;
    FileError error;
  } cases[] = {
      {"the copy cannot be made", Step::Create, FileError::Denied},
      {"the disk is full", Step::Write, FileError::NoSpace},
      {"the flush fails", Step::Flush, FileError::Other},
      {"the close fails", Step::Close, FileError::Other},
      {"the rename fails", Step::Rename, FileError::ReadOnly},
      {"the folder cannot be flushed", Step::FlushFolder, FileError::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::MemoryFiles files;
    files.putFile("/shots/old.png", "old picture");
    files.failAt(c.step, c.error);
    EXPECT_EQ(replaceHostFile(files, "/shots/old.png", "new picture"), c.error);
    // A failed flush of the folder comes after the rename: the new file is in place, whole.
    const char* left = c.step == Step::FlushFolder ? "new picture" : "old picture";
    EXPECT_EQ(files.contents("/shots/old.png"), left);
    // A copy left behind after a failure would show here as a second name.
    EXPECT_EQ(files.namesIn("/shots"), std::vector<std::string>{"old.png"});
  }
}

TEST(HostFileReplacement, OnlyARegularFileIsReplacedAndALinkStays) {
  test::MemoryFiles files;
  files.putOther("/dev/full");
  EXPECT_EQ(replaceHostFile(files, "/dev/full", "picture"), FileError::NotAFile);
  // A rename over the entry would have turned it into a regular file.
  EXPECT_EQ(files.entryAt("/dev/full"), EntryKind::Other);
  EXPECT_TRUE(files.steps().empty());  // not even opened

  files.putFolder("/shots/a folder");
  EXPECT_EQ(replaceHostFile(files, "/shots/a folder", "picture"), FileError::NotAFile);
  EXPECT_EQ(files.kindOf("/shots/a folder"), EntryKind::Folder);

  files.putFile("/real/map.png", "old");
  files.putLink("/shots/map.png", "../real/map.png");
  // The link's target is replaced, not the link. Renaming onto the link's own path would make it a
  // file and leave /real/map.png old.
  EXPECT_EQ(replaceHostFile(files, "/shots/map.png", "new"), FileError::None);
  EXPECT_EQ(files.entryAt("/shots/map.png"), EntryKind::Link);
  EXPECT_EQ(files.contents("/real/map.png"), "new");
  EXPECT_EQ(files.namesIn("/real"), std::vector<std::string>{"map.png"});

  files.putFile("/shots/mine.png", "kept");
  // On POSIX systems a rename asks for rights on the folder, not on the file it replaces, so a
  // protected file stays only if its own permission is looked at.
  files.denyWrites("/shots/mine.png");
  EXPECT_EQ(replaceHostFile(files, "/shots/mine.png", "new"), FileError::Denied);
  EXPECT_EQ(files.contents("/shots/mine.png"), "kept");
}

TEST(HostFileCreation, NeverReplacesAndRemovesWhatItBeganWhenAWriteFails) {
  test::MemoryFiles files;
  files.putFile("/shots/taken.png", "someone's");
  EXPECT_EQ(createHostFile(files, "/shots/taken.png", "mine"), FileError::Exists);
  EXPECT_EQ(files.contents("/shots/taken.png"), "someone's");

  files.limitSpace(3);
  // The text has 15 bytes and only 3 fit, so the write fails once the file is begun. If the file
  // stayed, the second attempt below would answer Exists instead of None.
  EXPECT_EQ(createHostFile(files, "/shots/new.png", "a whole picture"), FileError::NoSpace);
  EXPECT_FALSE(files.exists("/shots/new.png"));
  files.limitSpace(1000);
  EXPECT_EQ(createHostFile(files, "/shots/new.png", "a whole picture"), FileError::None);
  EXPECT_EQ(files.contents("/shots/new.png"), "a whole picture");
}

}  // namespace
}  // namespace tesorivo
