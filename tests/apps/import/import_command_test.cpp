// `tesorivo import FILE` run as a user runs it: the drive's book after every kind of file.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

const std::string kSample = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");

// The sample with its second bank renamed, in the bytes a file would hold.
std::string sampleWithBank(const std::string& name) {
  std::string book = kSample;
  const std::size_t at = book.find("CRED. ADIGE");
  return book.replace(at, 11, name);
}

class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override { drive.write("QUIRVAL/QUIRVAL.NLS", kSample); }

  test::ProcessResult import(const fs::path& file, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"import", file.string(), "--drive-c=" + drive.path().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return test::runTesorivo(arguments);
  }
  fs::path book() const { return drive.path() / "QUIRVAL" / "QUIRVAL.NLS"; }
  // The copies of replaced books beside the book.
  std::vector<std::string> copies() const { return copies(drive.path()); }
  static std::vector<std::string> copies(const fs::path& root) {
    std::vector<std::string> found;
    for (const std::string& name : test::folderNames(root / "QUIRVAL")) {
      if (name.rfind("QUIRVAL-", 0) == 0) found.push_back(name);
    }
    return found;
  }

  test::TempDir drive{"import-drive"};
  test::TempDir files{"import-files"};
};

// A book that goes in replaces the drive's, which stays beside it whole, the user's alone; the book
// itself keeps the mode the user gave it.
TEST_F(ImportCommand, ACp850OrUtf8BookGoesInAndTheOldOneIsKept) {
  const struct {
    const char* what;
    std::string file;  // the bytes of the file imported
    std::string book;  // the drive's book afterwards
    bool converted;
  } cases[] = {
      {"CP850, as the program writes it", sampleWithBank("CASSA FORL\xDE"), sampleWithBank("CASSA FORL\xDE"),
       false},
      {"UTF-8, as an editor saves it", sampleWithBank("CASSA CANT\xC3\x99"), sampleWithBank("CASSA CANT\xEB"),
       true},
      {"UTF-8 with the byte order mark", "\xEF\xBB\xBF" + sampleWithBank("CITT\xC3\x80"),
       sampleWithBank("CITT\xB7"), true},
  };
  ::chmod(book().c_str(), 0644);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = test::readFile(book());
    const test::ProcessResult run = import(files.write("new.nls", c.file));
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(test::readFile(book()), c.book);
    EXPECT_EQ(test::fileMode(book()), 0644u);
    EXPECT_TRUE(contains(run.standardError, "imported " + (files.path() / "new.nls").string() +
                                                " as the account book " + book().string()))
        << run.standardError;
    EXPECT_EQ(contains(run.standardError, "it was UTF-8 text: it is converted to the PC's CP850"),
              c.converted);
    const std::vector<std::string> kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    const fs::path copy = drive.path() / "QUIRVAL" / kept[0];
    EXPECT_EQ(test::readFile(copy), before);
    EXPECT_EQ(test::fileMode(copy), 0600u);
    EXPECT_TRUE(contains(run.standardError, "the book it replaced is kept as " + copy.string()));
    fs::remove(copy);
    EXPECT_EQ(
        test::runTesorivo({"report", "--operations=150", "--balance=5000000", "--book=" + book().string()})
            .exitStatus,
        0);
  }
  // The book it holds already: nothing changes, no copy.
  const test::ProcessResult again = import(files.path() / "new.nls");
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_TRUE(contains(again.standardError, "already holds")) << again.standardError;
  EXPECT_TRUE(copies().empty());
}

// What cannot go in changes nothing: the book stays, no copy is made, and the reason is said.
TEST_F(ImportCommand, WhatIsNoBookOrLacksACp850CodeIsRefusedAndNothingChanges) {
  fs::create_directory(files.path() / "folder");
  const struct {
    const char* what;
    fs::path file;
    int status;
    std::string said;
  } cases[] = {
      {"a character CP850 lacks", files.write("euro.nls", sampleWithBank("CONTO 5 \xE2\x82\xAC")), 1,
       "euro.nls is not imported, the account book is unchanged: the character \xC2\xAB\xE2\x82\xAC\xC2\xBB "
       "(U+20AC, line 8) has no code in the PC's code page (CP850)"},
      {"a file that does not read as a book", files.write("lettera.txt", "Cara Anna,\r\nti scrivo\r\n"), 1,
       "Input past end of file in " + (files.path() / "lettera.txt").string() + ", line 3"},
      {"a number out of its type", files.write("tipo.nls", " 1.5% \r\n"), 1,
       "Type mismatch in " + (files.path() / "tipo.nls").string() + ", line 1"},
      {"a folder", files.path() / "folder", 1, "folder: it is not a regular file"},
      {"a file that is not there", files.path() / "none.nls", 1, "none.nls: no such file or folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ProcessResult run = import(c.file);
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_TRUE(contains(run.standardError, c.said)) << run.standardError;
    EXPECT_EQ(test::readFile(book()), kSample);
    EXPECT_EQ(test::folderNames(drive.path() / "QUIRVAL"), std::vector<std::string>{"QUIRVAL.NLS"});
  }
  const test::ProcessResult notABook = import(files.path() / "lettera.txt");
  EXPECT_TRUE(contains(notABook.standardError, "the program does not read it as a book"))
      << notABook.standardError;
}

// The book of a running program is never replaced under it; nor one on a drive without its folder.
TEST_F(ImportCommand, ABookHeldByARunOrWithoutItsFolderIsLeftAlone) {
  const fs::path file = files.write("new.nls", sampleWithBank("CASSA RURALE"));
  {
    test::DriveHolder running(drive.path());
    ASSERT_TRUE(running.claimed());
    const test::ProcessResult held = import(file);
    EXPECT_EQ(held.exitStatus, 2);
    EXPECT_TRUE(contains(held.standardError, "is open in another Tesorivo")) << held.standardError;
    EXPECT_EQ(test::readFile(book()), kSample);
    EXPECT_TRUE(copies().empty());
  }
  test::TempDir bare("import-bare");
  const test::ProcessResult noFolder =
      test::runTesorivo({"import", file.string(), "--drive-c=" + bare.path().string()});
  EXPECT_EQ(noFolder.exitStatus, 2);
  EXPECT_TRUE(contains(noFolder.standardError, "has no folder QUIRVAL")) << noFolder.standardError;
  EXPECT_TRUE(test::folderNames(bare.path()).empty());
}

// Where there is no book yet, the one imported is made the user's alone; on a fresh home the first
// run's folder is made for it, private too, and the sample book it held needs no copy.
TEST_F(ImportCommand, ANewBookIsPrivate) {
  const fs::path file = files.write("new.nls", sampleWithBank("CASSA RURALE"));
  ::chmod(file.c_str(), 0644);
  fs::remove(book());
  EXPECT_EQ(import(file).exitStatus, 0);
  EXPECT_EQ(test::readFile(book()), test::readFile(file));
  EXPECT_EQ(test::fileMode(book()), 0600u);

  test::TempDir home("import-home");
  const test::ProcessResult fresh =
      test::runTesorivo({"import", file.string()}, {"HOME=" + home.path().string(), "XDG_DATA_HOME"});
  EXPECT_EQ(fresh.exitStatus, 0) << fresh.standardError;
  const fs::path made = home.path() / ".local" / "share" / "tesorivo" / "C";
  EXPECT_TRUE(contains(fresh.standardError, "first run: made the drive C: folder")) << fresh.standardError;
  EXPECT_EQ(test::readFile(made / "QUIRVAL" / "QUIRVAL.NLS"), test::readFile(file));
  EXPECT_TRUE(copies(made).empty()) << "a copy of the sample book";
  for (const fs::path& folder : {made.parent_path(), made, made / "QUIRVAL"})
    EXPECT_EQ(test::fileMode(folder), 0700u) << folder;
  EXPECT_EQ(test::fileMode(made / "QUIRVAL" / "QUIRVAL.NLS"), 0600u);
}

TEST_F(ImportCommand, ItsCommandLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"import"}, "tesorivo: import needs the FILE of the book to bring in\n"},
      {{"import", "a.nls", "b.nls"}, "tesorivo: import takes one FILE, not also b.nls\n"},
      {{"import", "a.nls", "--utf8"}, "tesorivo: unknown option --utf8 of import\n"},
      {{"import", "a.nls", "--drive-c"}, "tesorivo: --drive-c needs a value\n"},
  };
  for (const auto& c : cases) {
    const test::ProcessResult run = test::runTesorivo(c.arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardError, c.said + "Try 'tesorivo import --help'.\n");
  }
  const test::ProcessResult help = test::runTesorivo({"import", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.standardOutput.rfind("Usage: tesorivo import FILE [--drive-c=DIR]\n", 0), 0u);
}

}  // namespace
}  // namespace tesorivo
