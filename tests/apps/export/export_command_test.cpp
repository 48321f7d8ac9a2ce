// `tesorivo export FILE` run as a user runs it, and the way back through `tesorivo import`.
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

// The sample book with accented names in CP850: "CITTÀ" and "FORLÌ".
std::string accentedSample() {
  std::string book = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");
  book.replace(book.find("CRED. ADIGE"), 11, "CASSA FORL\xDE");
  book.replace(book.find("MONTE SELVA"), 11, "CITT\xB7");
  return book;
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override { drive.write("QUIRVAL/QUIRVAL.NLS", accentedSample()); }

  test::ProcessResult run(const std::string& command, const fs::path& file,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {command, file.string(), "--drive-c=" + drive.path().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return test::runTesorivo(arguments);
  }
  fs::path book() const { return drive.path() / "QUIRVAL" / "QUIRVAL.NLS"; }

  test::TempDir drive{"export-drive"};
  test::TempDir out{"export-out"};
};

// As it is, byte for byte, or as UTF-8 text; a new file is the user's alone, one that was there
// keeps its mode.
TEST_F(ExportCommand, WritesTheBookAsItIsOrAsUtf8Text) {
  const test::ProcessResult plain = run("export", out.path() / "copia.nls");
  EXPECT_EQ(plain.exitStatus, 0) << plain.standardError;
  EXPECT_EQ(out.read("copia.nls"), accentedSample());
  EXPECT_EQ(test::fileMode(out.path() / "copia.nls"), 0600u);
  EXPECT_EQ(plain.standardError, "tesorivo: exported the account book " + book().string() + " to " +
                                     (out.path() / "copia.nls").string() + "\n");

  const fs::path text = out.write("testo.txt", "old");
  ::chmod(text.c_str(), 0644);
  const test::ProcessResult utf8 = run("export", text, {"--utf8"});
  EXPECT_EQ(utf8.exitStatus, 0) << utf8.standardError;
  std::string expected = accentedSample();
  expected.replace(expected.find("CASSA FORL\xDE"), 11, "CASSA FORL\xC3\x8C");
  expected.replace(expected.find("CITT\xB7"), 5, "CITT\xC3\x80");
  EXPECT_EQ(test::readFile(text), expected);
  EXPECT_EQ(test::fileMode(text), 0644u);
  EXPECT_TRUE(contains(utf8.standardError, "as UTF-8 text")) << utf8.standardError;
  EXPECT_EQ(test::readFile(book()), accentedSample());  // only read
}

// What export writes, import takes back as the very book: as it is, and from UTF-8 text.
TEST_F(ExportCommand, AnExportComesBackThroughImportByteForByte) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "as it is");
    const fs::path file = out.path() / (utf8 ? "libro.txt" : "libro.nls");
    ASSERT_EQ(run("export", file, utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{})
                  .exitStatus,
              0);
    test::writeFile(book(), "someone else's book");  // the book changed since
    const test::ProcessResult back = run("import", file);
    EXPECT_EQ(back.exitStatus, 0) << back.standardError;
    EXPECT_EQ(test::readFile(book()), accentedSample());
    EXPECT_EQ(contains(back.standardError, "it was UTF-8 text"), utf8) << back.standardError;
  }
}

TEST_F(ExportCommand, WhatCannotBeReadOrWrittenIsSaid) {
  fs::create_directory(out.path() / "cartella");
  const test::ProcessResult folder = run("export", out.path() / "cartella");
  EXPECT_EQ(folder.exitStatus, 2);
  EXPECT_EQ(folder.standardError,
            "tesorivo: cannot write " + (out.path() / "cartella").string() + ": it is not a regular file\n");
  // Never over the book itself, which as UTF-8 the program would misread.
  const test::ProcessResult itself = run("export", book(), {"--utf8"});
  EXPECT_EQ(itself.exitStatus, 2);
  EXPECT_TRUE(contains(itself.standardError, "that is the account book")) << itself.standardError;
  EXPECT_EQ(test::readFile(book()), accentedSample());

  test::TempDir empty("export-empty");
  const test::ProcessResult none =
      test::runTesorivo({"export", (out.path() / "x.nls").string(), "--drive-c=" + empty.path().string()});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.standardError, "tesorivo: Path not found in C:\\QUIRVAL\\QUIRVAL.NLS [" +
                                    (empty.path() / "QUIRVAL" / "QUIRVAL.NLS").string() + "]\n");
  EXPECT_FALSE(fs::exists(out.path() / "x.nls"));

  test::TempDir home("export-home");
  const test::ProcessResult fresh = test::runTesorivo({"export", (out.path() / "x.nls").string()},
                                                      {"HOME=" + home.path().string(), "XDG_DATA_HOME"});
  EXPECT_EQ(fresh.exitStatus, 1);
  EXPECT_TRUE(contains(fresh.standardError, "yet: run tesorivo once to make it with the sample book"))
      << fresh.standardError;
  EXPECT_FALSE(fs::exists(home.path() / ".local"));  // an export makes nothing
}

}  // namespace
}  // namespace tesorivo
