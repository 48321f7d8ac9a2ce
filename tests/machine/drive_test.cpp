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

// No file written for a person takes the place of the book, by whatever name it is given: refused
// with IsTheBook before any step, the book's bytes as they were. Names that only look alike are
// written.
TEST(OutputFiles, NoneTakesTheBooksPlaceByAnyName) {
  const std::string book = "/home/u/C/QUIRVAL/QUIRVAL.NLS";
  const struct {
    const char* what;
    const char* target;
    bool refused;
  } cases[] = {
      {"the book", "/home/u/C/QUIRVAL/QUIRVAL.NLS", true},
      {"another spelling", "/home/u/C/./QUIRVAL//../QUIRVAL/QUIRVAL.NLS", true},
      {"the same name in another case", "/home/u/C/QUIRVAL/quirval.nls", true},
      {"a symbolic link to it", "/home/u/out/link.csv", true},
      {"a hard link to it", "/home/u/out/hard.csv", true},
      {"a link to its folder", "/home/u/out/folder/QUIRVAL.NLS", true},
      {"a book another run holds", "/home/u/D/QUIRVAL/QUIRVAL.NLS", true},
      {"another file beside it", "/home/u/C/QUIRVAL/REPORT.CSV", false},
      {"its name in another folder", "/home/u/out/QUIRVAL.NLS", false},
      {"a copy's name", "/home/u/C/QUIRVAL/QUIRVAL.NLS.bak", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::MemoryFiles files;
    files.putFile(book, "the book");
    files.putLink("/home/u/out/link.csv", "../C/QUIRVAL/QUIRVAL.NLS");
    files.putHardLink("/home/u/out/hard.csv", book);
    files.putLink("/home/u/out/folder", "/home/u/C/QUIRVAL");
    files.putFile("/home/u/D/QUIRVAL/QUIRVAL.NLS", "another run's book");
    files.claimedBy("/home/u/D/QUIRVAL/QUIRVAL.NLS", 77);
    const std::vector<std::string> books = {book};
    EXPECT_EQ(takesABooksPlace(files, books, c.target), c.refused);
    const std::size_t steps = files.steps().size();
    const FileError replaced = replaceOutputFile(files, books, c.target, "a report");
    const FileError created =
        createOutputFile(files, books, std::string(c.target) + (c.refused ? "" : ".new"), "x");
    EXPECT_EQ(replaced, c.refused ? FileError::IsTheBook : FileError::None);
    EXPECT_EQ(created, c.refused ? FileError::IsTheBook : FileError::None);
    EXPECT_EQ(files.contents(book), "the book");
    EXPECT_EQ(files.contents("/home/u/D/QUIRVAL/QUIRVAL.NLS"), "another run's book");
    if (c.refused) {
      // Looked at, a claim tried and let go, nothing made.
      for (std::size_t i = steps; i < files.steps().size(); ++i)
        EXPECT_EQ(files.steps()[i].rfind("claim ", 0), 0u) << files.steps()[i];
    }
  }
  // A book that is not there yet keeps its place all the same: the program would take the file for it.
  test::MemoryFiles files;
  files.putFolder("/home/u/C/QUIRVAL");
  EXPECT_EQ(replaceOutputFile(files, {book}, "/home/u/C/QUIRVAL/Quirval.Nls", "x"), FileError::IsTheBook);
  EXPECT_TRUE(files.namesIn("/home/u/C/QUIRVAL").empty());
}

// The copy a write makes beside its file never passes the name limit, and the copies that killed
// writes of the same file left are swept at its next write, those of a process still running kept.
TEST(OutputFiles, CopiesKeepToTheNameLimitAndKilledOnesAreSwept) {
  for (const std::size_t length : {1u, 200u, 227u, 228u, 254u, 255u}) {
    SCOPED_TRACE(length);
    std::string name(length, 'a');
    if (length > 3) name.replace(length - 3, 2, "\xc3\xa0");  // a character of two bytes near the cut
    const std::string copy = copyNameOf(name, 4294967295ul, "ABCDEF");
    EXPECT_LE(copy.size(), kNameLimit);
    EXPECT_TRUE(isCopyOf(copy, name));
    EXPECT_NE((static_cast<unsigned char>(copy[copy.find(".tesorivo-") - 1]) & 0xC0),
              0xC0u);  // whole characters
    test::MemoryFiles files;
    files.putFile("/out/" + name, "old");
    EXPECT_EQ(replaceOutputFile(files, {}, "/out/" + name, "new"), FileError::None);
    EXPECT_EQ(files.contents("/out/" + name), "new");
  }
  EXPECT_FALSE(isCopyOf("report.csv.tesorivo-12-ABCDEF.tmp", "report.cs"));
  EXPECT_FALSE(isCopyOf("report.csv.tesorivo-x-ABCDEF.tmp", "report.csv"));

  test::MemoryFiles files;
  files.putFile("/out/report.csv", "old");
  files.putFile("/out/report.csv.tesorivo-12-ABCDEF.tmp", "killed");
  files.putFile("/out/report.csv.tesorivo-13-ABCDEF.tmp", "running");
  files.putFile("/out/other.csv.tesorivo-12-ABCDEF.tmp", "another file's");
  files.processEnded(12);
  EXPECT_EQ(replaceOutputFile(files, {}, "/out/report.csv", "new"), FileError::None);
  EXPECT_EQ(files.namesIn("/out"), (std::vector<std::string>{"other.csv.tesorivo-12-ABCDEF.tmp", "report.csv",
                                                             "report.csv.tesorivo-13-ABCDEF.tmp"}));
}

}  // namespace
}  // namespace tesorivo
