#include "hosts/terminal/pixel_picture.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/image_escapes.hpp"
#include "hosts/terminal/sixel_canvas.hpp"

namespace tesorivo {
namespace {

// 80x24 cells of 10x20 pixels: 800x480, where the 640x480 screen fits at 1x from column 9.
const CellGrid kGrid{80, 24, 10, 20};

// A text screen's frame: cells of 8x16 pixels in a few colours, as characters give.
IndexedFrame textFrame(unsigned seed) {
  IndexedFrame frame{640, 400, std::vector<std::uint8_t>(640 * 400)};
  std::mt19937 random(seed);
  const std::uint8_t colours[] = {0, 7, 14, 2, 12};
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const std::uint8_t colour = colours[random() % 5];
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          frame.pixels[static_cast<std::size_t>(row * 16 + y) * 640 + column * 8 + x] = colour;
    }
  }
  return frame;
}

IndexedFrame randomFrame(int width, int height, unsigned seed) {
  IndexedFrame frame{width, height, {}};
  std::mt19937 random(seed);
  for (int i = 0; i < width * height; ++i) frame.pixels.push_back(static_cast<std::uint8_t>(random() % 16));
  return frame;
}

std::int64_t percentOf(std::uint32_t rgb) {
  return std::int64_t{sixelPercent(static_cast<int>(rgb >> 16 & 255))} << 16 |
         sixelPercent(static_cast<int>(rgb >> 8 & 255)) << 8 | sixelPercent(static_cast<int>(rgb & 255));
}

// The terminal's pixels must be the window's for the same frame and area, wherever images went.
void expectTheWindowsPixels(const test::SixelCanvas& canvas, const IndexedFrame& frame, bool pixelScreen,
                            const CellGrid& grid) {
  ASSERT_TRUE(canvas.problems.empty()) << canvas.problems.front();
  FrameScaler scaler;
  const PixelSize size = grid.pixels();
  scaler.configure({frame.width, frame.height}, pixelScreen, size);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(size.width) * size.height);
  scaler.paint(frame, windowColours(), window.data(), size.width, {0, 0, size.width, size.height});
  const PixelRect target = scaler.fit().target;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const bool inside =
          x >= target.x && x < target.x + target.width && y >= target.y && y < target.y + target.height;
      if (!inside) continue;
      ASSERT_EQ(canvas.at(x, y), percentOf(window[static_cast<std::size_t>(y) * size.width + x] & 0xFFFFFF))
          << "at " << x << "," << y;
    }
  }
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PixelPicture, TheFirstPictureIsTheWholeFrameAtWholePixelsInTheMiddle) {
  const IndexedFrame frame = randomFrame(640, 480, 1);
  PixelPicture picture(PixelMode::Sixel);
  std::string out;
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(out.rfind("\x1b[1;9H\x1bP0;1;0q\"1;1;640;480", 0), 0u);
  test::SixelCanvas canvas(800, 480, 10, 20);
  canvas.take(out);
  EXPECT_EQ(canvas.images, 1);
  expectTheWindowsPixels(canvas, frame, true, kGrid);
  for (int y = 0; y < 480; ++y) {
    EXPECT_EQ(canvas.at(79, y), -1);  // nothing drawn beside it
    EXPECT_EQ(canvas.at(720, y), -1);
  }
}

TEST(PixelPicture, OnlyTheRowsOfCellsThatChangedAreSentAgain) {
  IndexedFrame frame = randomFrame(640, 480, 2);
  PixelPicture picture(PixelMode::Sixel);
  std::string out;
  picture.show(frame, true, kGrid, out);
  test::SixelCanvas canvas(800, 480, 10, 20);
  canvas.take(out);

  // A PC cell of row 31 (pixels 240-247) and columns 11-13 (80-103): terminal row 13, x 160-183.
  for (int y = 240; y < 248; ++y)
    for (int x = 80; x < 104; ++x) frame.pixels[static_cast<std::size_t>(y) * 640 + x] ^= 9;
  out.clear();
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(out.rfind("\x1b[13;17H\x1bP0;1;0q\"1;1;30;20", 0), 0u);
  EXPECT_EQ(count(out, "\x1bP"), 1);
  canvas.take(out);
  expectTheWindowsPixels(canvas, frame, true, kGrid);

  out.clear();
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(out, "");  // nothing changed, nothing sent

  picture.forget();
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(out.rfind("\x1b[1;9H\x1bP0;1;0q\"1;1;640;480", 0), 0u);
}

// The text screens as the window shows them: the 640x400 frame smoothly to the 4:3 area.
TEST(PixelPicture, TextScreensAreFittedAsInTheWindow) {
  IndexedFrame frame = textFrame(3);
  PixelPicture picture(PixelMode::Sixel);
  std::string out;
  picture.show(frame, false, kGrid, out);
  test::SixelCanvas canvas(800, 480, 10, 20);
  canvas.take(out);
  expectTheWindowsPixels(canvas, frame, false, kGrid);

  // A changed row of characters reaches a few rows of cells, each drawn as the window draws it.
  for (int y = 192; y < 208; ++y)
    for (int x = 0; x < 640; ++x) frame.pixels[static_cast<std::size_t>(y) * 640 + x] = 14;
  out.clear();
  picture.show(frame, false, kGrid, out);
  EXPECT_EQ(count(out, "\x1bP"), 1);
  EXPECT_LT(out.size(), 64u * 1024);
  canvas.take(out);
  expectTheWindowsPixels(canvas, frame, false, kGrid);

  // Another size of terminal: the whole picture again, fitted anew, its blends across and down in
  // xterm's 1024 registers.
  const CellGrid larger{132, 43, 9, 19};
  picture.setSixelLimits(1024, 0, 0);
  out.clear();
  picture.show(frame, false, larger, out);
  test::SixelCanvas other(1188, 817, 9, 19);
  other.take(out);
  expectTheWindowsPixels(other, frame, false, larger);
}

TEST(PixelPicture, SixelPicturesAreCutToTheLargestImageTheTerminalTakes) {
  const IndexedFrame frame = randomFrame(640, 480, 4);
  PixelPicture picture(PixelMode::Sixel);
  picture.setSixelLimits(256, 400, 200);
  std::string out;
  picture.show(frame, true, kGrid, out);
  test::SixelCanvas canvas(800, 480, 10, 20);
  canvas.take(out);
  EXPECT_EQ(canvas.images, 6);  // 40 + 24 columns across, 10 + 10 + 4 rows down
  EXPECT_EQ(count(out, "\"1;1;400;200"), 2);
  EXPECT_EQ(count(out, "\"1;1;240;80"), 1);
  expectTheWindowsPixels(canvas, frame, true, kGrid);
}

TEST(PixelPicture, KittyStripsAreReplacedByTheirIds) {
  IndexedFrame frame = randomFrame(640, 480, 5);
  PixelPicture picture(PixelMode::Kitty);
  std::string out;
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(count(out, "a=T,f=100,"), 24);
  for (int row = 0; row < 24; ++row) {
    const std::string place = "\x1b[" + std::to_string(row + 1) + ";9H\x1b_Ga=T,f=100,i=" +
                              std::to_string(kFirstKittyImageId + static_cast<std::uint32_t>(row)) +
                              ",p=1,q=2,C=1,";
    EXPECT_NE(out.find(place), std::string::npos) << row;
  }
  EXPECT_EQ(picture.kittyIdsUsed(), 24);
  // Each strip is a PNG 640 pixels wide and 20 high.
  const std::size_t first = out.find(";", out.find("a=T")) + 1;
  std::string png;
  appendBase64(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\0\x14", 24), png);
  EXPECT_EQ(out.substr(first, 32), png);

  frame.pixels[static_cast<std::size_t>(250) * 640 + 300] ^= 1;  // terminal row 13
  out.clear();
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(count(out, "a=T,"), 1);
  EXPECT_EQ(out.rfind("\x1b[13;9H\x1b_Ga=T,f=100,i=" + std::to_string(kFirstKittyImageId + 12) + ",", 0), 0u);

  // After the screen was cleared, the images placed go before they come again.
  picture.forget();
  out.clear();
  picture.show(frame, true, kGrid, out);
  std::string deletes;
  for (std::uint32_t id = 0; id < 24; ++id) appendKittyDelete(kFirstKittyImageId + id, deletes);
  EXPECT_EQ(out.rfind(deletes, 0), 0u);
  EXPECT_EQ(count(out, "a=T,"), 24);
}

TEST(PixelPicture, ItermImagesCoverTheirCells) {
  const IndexedFrame frame = randomFrame(640, 480, 6);
  PixelPicture picture(PixelMode::Iterm);
  std::string out;
  picture.show(frame, true, kGrid, out);
  EXPECT_EQ(out.rfind("\x1b[1;9H\x1b]1337;File=inline=1;size=", 0), 0u);
  EXPECT_NE(out.find(";width=64;height=24;preserveAspectRatio=0;doNotMoveCursor=1:"), std::string::npos);
  EXPECT_EQ(out.back(), '\a');
}

}  // namespace
}  // namespace tesorivo
