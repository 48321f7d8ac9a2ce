/*
 * Checks the bytes that carry images to a terminal. Sixel output is mostly drawn on a SixelCanvas
 * and compared pixel by pixel, in percent colours, so the encoder may order its colours and runs
 * as it likes; exact text is asked for only where register numbers, the header or repeats matter.
 * Base64 and the kitty and iTerm2 sequences are compared byte for byte.
 */
#include "hosts/terminal/sixel_image.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/image_escapes.hpp"
#include "hosts/terminal/sixel_canvas.hpp"
#include "machine/frame.hpp"

namespace tesorivo {
namespace {

// The PC colours in sixel's whole percent: 0x55 is 33 %, 0xAA 67 %, 0xFF 100 %.
std::int64_t percentColour(std::uint32_t rgb) {
  auto channel = [](std::uint32_t c) -> std::int64_t {
    switch (c) {
      case 0x00:
        return 0;
      case 0x55:
        return 33;
      case 0xAA:
        return 67;
      case 0xFF:
        return 100;
      default:
        // Fails the test instead of guessing a percentage, so a colour outside the palette can't
        // pass unnoticed.
        ADD_FAILURE() << "not a PC colour's channel: " << c;
        return -1;
    }
  };
  return channel(rgb >> 16 & 255) << 16 | channel(rgb >> 8 & 255) << 8 | channel(rgb & 255);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture pcPicture(int width, int height, unsigned seed) {
  Picture picture{width, height, {}};
  std::mt19937 random(seed);
  // The remainder is taken straight from mt19937, whose sequence the standard fixes, so a seed
  // gives the same picture with every library. The top byte is set here and masked off again
  // before colours are compared.
  for (int i = 0; i < width * height; ++i) picture.pixels.push_back(0xFF000000u | kPalette[random() % 16]);
  return picture;
}

TEST(SixelImage, EveryPixelInItsPcColourAndNothingBelow) {
  // The heights try the bands of six rows: 29 leaves five rows in the last band, 7 leaves one, 12
  // leaves none.
  for (const auto& [width, height] :
       {std::pair{37, 29}, std::pair{1, 1}, std::pair{16, 7}, std::pair{64, 12}}) {
    Picture picture = pcPicture(width, height, 7);
    std::string out;
    SixelImage().append(picture.pixels.data(), width, width, height, 256, out);
    test::SixelCanvas canvas(64, 40, 10, 20);
    canvas.take(out);
    EXPECT_EQ(canvas.images, 1);
    EXPECT_TRUE(canvas.problems.empty()) << canvas.problems.front();
    // Goes over the whole canvas, not just the picture, so that rows filled up to a full band,
    // such as row 29 of the 37x29 picture, would show.
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::int64_t expected =
            x < width && y < height ? percentColour(picture.at(x, y) & 0xFFFFFF) : -1;
        ASSERT_EQ(canvas.at(x, y), expected) << width << "x" << height << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(out.rfind("\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height), 0), 0u);
  }
}

TEST(SixelImage, ThePcColoursKeepTheirOwnRegisters) {
  // The colours come in reverse, white first, so registers handed out in order of appearance would
  // fail the checks below.
  Picture picture{16, 6, {}};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 16; ++x) picture.pixels.push_back(kPalette[static_cast<std::size_t>(15 - x)]);
  std::string out;
  SixelImage().append(picture.pixels.data(), 16, 16, 6, 256, out);
  EXPECT_NE(out.find("#0;2;0;0;0"), std::string::npos);
  EXPECT_NE(out.find("#5;2;67;0;67"), std::string::npos);
  EXPECT_NE(out.find("#6;2;67;33;0"), std::string::npos);
  EXPECT_NE(out.find("#15;2;100;100;100"), std::string::npos);
}

TEST(SixelImage, RunsOfOneSixelAreRepeated) {
  const std::vector<std::uint32_t> black(640 * 6, 0xFF000000u);
  std::string out;
  SixelImage().append(black.data(), 640, 640, 6, 256, out);
  // One band of one colour: '~' sets all six rows, 640 times, and neither '$' nor '-' follows the
  // last band.
  EXPECT_EQ(out, "\x1bP0;1;0q\"1;1;640;6#0;2;0;0;0#0!640~\x1b\\");
}

// Twenty greys, each used less than the one before: with 16 registers the 16 most used keep theirs
// and the four least used are drawn in the nearest of those, the lightest kept.
TEST(SixelImage, MoreColoursThanRegistersKeepTheMostUsed) {
  Picture picture{0, 1, {}};
  for (int k = 0; k < 20; ++k) {
    // Levels run from 0 to 228 in steps of 12, on 40 pixels down to 21, 610 in all.
    const std::uint32_t level = static_cast<std::uint32_t>(k * 12);
    for (int n = 0; n < 40 - k; ++n) picture.pixels.push_back(level << 16 | level << 8 | level);
  }
  picture.width = static_cast<int>(picture.pixels.size());
  std::string out;
  SixelImage().append(picture.pixels.data(), picture.width, picture.width, 1, 16, out);
  test::SixelCanvas canvas(picture.width, 6, 1, 6);
  canvas.take(out);
  ASSERT_TRUE(canvas.problems.empty()) << canvas.problems.front();
  const auto grey = [](int level) {
    // Rounds to the nearest percent: level 180 gives 18127 / 255 = 71.
    const std::int64_t p = (level * 100 + 127) / 255;
    return p << 16 | p << 8 | p;
  };
  int x = 0;
  for (int k = 0; k < 20; ++k) {
    // Levels 192 to 228 have no register of their own and must come out as 180, the nearest one
    // kept.
    for (int n = 0; n < 40 - k; ++n, ++x) EXPECT_EQ(canvas.at(x, 0), grey(std::min(k, 15) * 12)) << k;
  }
  for (int reg = 16; reg < 20; ++reg) EXPECT_EQ(out.find("#" + std::to_string(reg) + ";"), std::string::npos);
}

TEST(ImageEscapes, Base64AsRfc4648Gives) {
  // The lengths cover all three remainders by 3, hence both paddings and none; the last entry has
  // bytes above 0x7F, which a signed char would spoil if it were not masked.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [bytes, encoded] : vectors) {
    std::string out;
    appendBase64(bytes, out);
    EXPECT_EQ(out, encoded) << bytes;
  }
}

TEST(ImageEscapes, KittyImagesGoInChunksOf4096UnderTheirIds) {
  // 7500 / 3 * 4 = 10000, which makes chunks of 4096, 4096 and 1808. Only the first carries the
  // image's keys, and m=1 says that more follow.
  const std::string png(7500, 'x');  // 10000 base64 characters
  std::string out;
  appendKittyImage(png, 7, out);
  std::string encoded;
  appendBase64(png, encoded);
  const std::string expected = "\x1b_Ga=T,f=100,i=7,p=1,q=2,C=1,m=1;" + encoded.substr(0, 4096) + "\x1b\\" +
                               "\x1b_Gm=1;" + encoded.substr(4096, 4096) + "\x1b\\" + "\x1b_Gm=0;" +
                               encoded.substr(8192) + "\x1b\\";
  EXPECT_EQ(out, expected);
  out.clear();
  appendKittyImage("abc", 9, out);
  EXPECT_EQ(out, "\x1b_Ga=T,f=100,i=9,p=1,q=2,C=1,m=0;YWJj\x1b\\");
  out.clear();
  appendKittyDelete(9, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=9,q=2\x1b\\");
}

TEST(ImageEscapes, ItermImagesCoverTheirCells) {
  std::string out;
  // The size is that of the raw bytes, 3, not of the four base64 characters.
  appendItermImage("abc", 64, 24, out);
  EXPECT_EQ(
      out,
      "\x1b]1337;File=inline=1;size=3;width=64;height=24;preserveAspectRatio=0;doNotMoveCursor=1:YWJj\a");
}

}  // namespace
}  // namespace tesorivo
