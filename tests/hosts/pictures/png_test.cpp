/*
 * Writes rendered screens as PNG files and reads them back to check size, palette, chunk order and
 * pixels. The path is ScreenMemory to renderFrame to an IndexedFrame, then writePng to a file in a
 * temporary folder, and readPng back from it. Further tests check what writePng does when its
 * target is missing, special or already there, by comparing messages and looking at what is left
 * on disk.
 */
#include "hosts/pictures/png.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "hosts/files/posix_files.hpp"
#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

struct FrameSize {
  ScreenSetup setup;
  int width;
  int height;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameSize. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FrameSize& size, std::ostream* os) { *os << size.width << "x" << size.height; }

class SnapshotPng : public ::testing::TestWithParam<FrameSize> {};

TEST_P(SnapshotPng, IsIndexedWithTheSixteenColoursAndNoOtherChunks) {
  ScreenMemory screen;
  screen.reset(GetParam().setup);
  // A character on the screen keeps the pixel comparison at the end from being one of blank
  // pictures.
  screen.putCharacter(1, 1, 'A', 9);
  IndexedFrame frame;
  renderFrame(screen, frame);
  test::TempDir dir;
  const auto path = dir.path() / "shot.png";
  ASSERT_EQ(writePng(path, frame), "");

  const test::PngImage png = test::readPng(path);
  ASSERT_TRUE(png.ok) << png.error;
  EXPECT_EQ(png.width, GetParam().width);
  EXPECT_EQ(png.height, GetParam().height);
  const std::vector<std::uint32_t> palette = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  EXPECT_EQ(png.palette, palette);
  // IHDR, PLTE, at least one IDAT and IEND make four. The assertion stops the test before the
  // chunks are indexed, and the loop below then covers everything between PLTE and IEND.
  ASSERT_GE(png.chunks.size(), 4u);
  EXPECT_EQ(png.chunks.front(), "IHDR");
  EXPECT_EQ(png.chunks[1], "PLTE");
  EXPECT_EQ(png.chunks.back(), "IEND");
  for (std::size_t i = 2; i + 1 < png.chunks.size(); ++i) EXPECT_EQ(png.chunks[i], "IDAT");
  EXPECT_EQ(png.indices, frame.pixels);
}

// The text heights are rows times character height: 25 x 16 = 400 and 43 x 8 = 344. The prefix
// Setups makes this suite Setups/SnapshotPng, so it does not clash with the plain SnapshotPng
// tests below, which use no fixture.
INSTANTIATE_TEST_SUITE_P(Setups, SnapshotPng,
                         ::testing::Values(FrameSize{ScreenSetup::Text80x25, 640, 400},
                                           FrameSize{ScreenSetup::Text80x43, 640, 344},
                                           FrameSize{ScreenSetup::Graphics640x480, 640, 480}),
                         [](const auto& info) { return std::to_string(info.index); });

// writePng does not create missing folders. A frame without pixels fails with a message of its
// own, and no file of that name appears.
TEST(SnapshotPng, AFolderThatIsNotThereFailsWithoutLeavingAFile) {
  ScreenMemory screen;
  IndexedFrame frame;
  renderFrame(screen, frame);
  test::TempDir dir;
  EXPECT_EQ(writePng(dir.path() / "missing" / "shot.png", frame), "no such file or folder");
  EXPECT_EQ(writePng(dir.path() / "empty.png", IndexedFrame{}), "the picture could not be made");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.png"));
}

// A picture is put in place like the book: what stands at its path is replaced only by a whole new
// file, and anything but a regular file is refused without being opened, so a pipe cannot hold the
// program up and a device or a folder is never removed.
TEST(SnapshotPng, WhatStandsAtThePathIsReplacedWholeOrLeftAsItWas) {
  namespace fs = std::filesystem;
  ScreenMemory screen;
  screen.putCharacter(1, 1, 'A', 9);
  IndexedFrame frame;
  renderFrame(screen, frame);
  // The comparisons below rely on the same frame giving the same bytes each time it is encoded.
  const std::string picture = *encodePng(frame);
  test::TempDir dir;

  const fs::path fifo = dir.path() / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(writePng(fifo, frame), "it is not a regular file");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The folder has something in it, so the check on "inside" would show if it had been emptied or
  // replaced.
  fs::create_directories(dir.path() / "folder.png" / "inside");
  EXPECT_EQ(writePng(dir.path() / "folder.png", frame), "it is not a regular file");
  EXPECT_TRUE(fs::exists(dir.path() / "folder.png" / "inside"));
  EXPECT_EQ(writePng("/dev/null", frame), "it is not a regular file");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A link is followed: its target gets the picture, in one step, and the link stays.
  const fs::path target = dir.write("elsewhere/old.png", "old");
  fs::create_symlink(target, dir.path() / "link.png");
  EXPECT_EQ(writePng(dir.path() / "link.png", frame), "");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.png"));
  EXPECT_EQ(test::readFile(target), picture);
  // One name in the target's folder means that no temporary file stays behind after the
  // replacement.
  EXPECT_EQ(test::folderNames(dir.path() / "elsewhere"), std::vector<std::string>{"old.png"});

  // A new file never takes a name that is taken.
  EXPECT_EQ(writeNewFile(target.string(), "new"), FileError::Exists);
  EXPECT_EQ(test::readFile(target), picture);
  EXPECT_EQ(writeNewFile((dir.path() / "fresh.png").string(), picture), FileError::None);
  EXPECT_EQ(test::readFile(dir.path() / "fresh.png"), picture);
}

TEST(TestSupport, ReadPngRefusesWhatIsNotAnIndexedPng) {
  test::TempDir dir;
  EXPECT_FALSE(test::readPng(dir.write("text.png", "not a picture")).ok);
  EXPECT_FALSE(test::readPng(dir.path() / "missing.png").ok);
}

}  // namespace
}  // namespace tesorivo
