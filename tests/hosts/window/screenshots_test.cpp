/*
 * Checks where screenshots are kept, how the xdg-user-dir command's answer is read, and how a save
 * picks its file name. The folder cases hand over the home folder and the command's answer as
 * plain values, so just one test runs a command, from a PATH it sets and puts back. The last test
 * saves a real frame at a fixed time into a temporary folder and reads the PNG again.
 */
#include "hosts/window/screenshots.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "support/host_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

// An absolute answer other than the home folder wins, and then no home is needed. Otherwise
// Pictures under the home folder serves, and an empty or null home with no answer gives no folder.
// A slash at the end of the home must not hide that both are the same folder.
TEST(Screenshots, TheDefaultFolderIsTesorivoInThePicturesFolder) {
  struct Case {
    const char* home;
    std::optional<std::string> xdg;
    std::optional<fs::path> folder;
  };
  const std::vector<Case> cases = {
      {"/home/u", std::string("/home/u/Immagini"), fs::path("/home/u/Immagini/tesorivo")},
      {"/home/u", std::string("/data/foto"), fs::path("/data/foto/tesorivo")},
      // PICTURES unset: the command answers the home folder, which is no pictures folder.
      {"/home/u", std::string("/home/u"), fs::path("/home/u/Pictures/tesorivo")},
      {"/home/u/", std::string("/home/u"), fs::path("/home/u/Pictures/tesorivo")},
      {"/home/u", std::nullopt, fs::path("/home/u/Pictures/tesorivo")},
      {"/home/u", std::string("relative/path"), fs::path("/home/u/Pictures/tesorivo")},
      {nullptr, std::string("/srv/pics"), fs::path("/srv/pics/tesorivo")},
      {"", std::nullopt, std::nullopt},
      {nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultScreenshotFolder(c.home, c.xdg), c.folder)
        << (c.home ? c.home : "(no home)") << " / " << c.xdg.value_or("(none)");
  }
}

TEST(Screenshots, TheCommandsAnswerIsReadWithoutItsLineEnd) {
  test::TempDir bin("xdg");
  const fs::path script = bin.write("xdg-user-dir", "#!/bin/sh\n[ \"$1\" = PICTURES ] && echo /srv/foto\n");
  ::chmod(script.c_str(), 0755);
  const char* before = std::getenv("PATH");
  // A copy, as the pointer from getenv may no longer hold once setenv changes PATH.
  const std::string saved = before ? before : "";
  ::setenv("PATH", bin.path().c_str(), 1);
  const std::optional<std::string> answer = askXdgPicturesFolder();
  bin.write("xdg-user-dir", "#!/bin/sh\nexit 1\n");
  const std::optional<std::string> failed = askXdgPicturesFolder();
  ::setenv("PATH", (bin.path() / "nothing").c_str(), 1);
  const std::optional<std::string> missing = askXdgPicturesFolder();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(answer, std::string("/srv/foto"));
  EXPECT_EQ(failed, std::nullopt);
  EXPECT_EQ(missing, std::nullopt);
}

TEST(Screenshots, ASaveMakesTheFolderAndNeverReplacesAFile) {
  test::TempDir folder("shots");
  IndexedFrame frame;
  frame.width = 640;
  frame.height = 400;
  frame.pixels.assign(640u * 400u, 3);
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  EXPECT_EQ(screenshotName(local, 1), "tesorivo-20260102-090507.png");
  EXPECT_EQ(screenshotName(local, 3), "tesorivo-20260102-090507-3.png");

  const std::time_t when = std::mktime(&local);
  const fs::path into = folder.path() / "new" / "tesorivo";
  // Takes the plain name for that second, so the save must go on to number 2 and leave these bytes
  // alone.
  folder.write("new/tesorivo/tesorivo-20260102-090507.png", "the user's");
  const SavedScreenshot shot = saveScreenshot(frame, into, when);
  ASSERT_TRUE(shot.saved) << shot.error;
  EXPECT_EQ(shot.path, into / "tesorivo-20260102-090507-2.png");
  EXPECT_EQ(folder.read("new/tesorivo/tesorivo-20260102-090507.png"), "the user's");
  const test::PngImage png = test::readPng(shot.path);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);

  // A regular file stands where a folder is needed, so the folder cannot be made and the save must
  // say so in error.
  folder.write("file", "x");
  const SavedScreenshot refused = saveScreenshot(frame, folder.path() / "file" / "below", when);
  EXPECT_FALSE(refused.saved);
  EXPECT_FALSE(refused.error.empty());
}

}  // namespace
}  // namespace tesorivo
