/*
 * Compares what a FrameScaler paints with pixels worked out from the frame itself, at whole
 * scales, in fit mode, for text set-ups and for an empty output. A test configures the scaler with
 * a frame size, a screen kind and an output size, lets it paint into an Output, and reads the
 * pixels back. Configuring comes first, because the placement, the mapped areas and the plain rows
 * all follow from it. Noise frames make a pixel taken from the wrong place likely to show.
 */
#include "hosts/display/frame_scaler.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "hosts/display/frame_change.hpp"
#include "support/host_support.hpp"

namespace tesorivo {
namespace {

using test::blankFrame;

// The fixed seed gives the same picture on every run, and the remainder by 16 keeps each pixel a
// valid palette index.
IndexedFrame noiseFrame(int width, int height, unsigned seed) {
  IndexedFrame frame = blankFrame(width, height);
  std::mt19937 random(seed);
  for (auto& pixel : frame.pixels) pixel = static_cast<std::uint8_t>(random() % 16);
  return frame;
}

struct Output {
  PixelSize size;
  std::vector<std::uint32_t> pixels;
  // The filler's top byte is 0x12 where painted pixels have 0xFF, so a pixel the scaler skipped
  // cannot pass for a painted one.
  explicit Output(PixelSize s) : size(s), pixels(static_cast<std::size_t>(s.width) * s.height, 0x12345678u) {}
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * size.width + x]; }
};

void paintAll(const FrameScaler& scaler, const IndexedFrame& frame, Output& out) {
  scaler.paint(frame, windowColours(), out.pixels.data(), out.size.width,
               {0, 0, out.size.width, out.size.height});
}

TEST(FrameScaler, IntegerModeRepeatsEachPixelAndBlacksTheRest) {
  IndexedFrame frame = noiseFrame(640, 480, 1);
  FrameScaler scaler;
  ASSERT_TRUE(scaler.configure({640, 480}, true, {1920, 1080}));
  // The same arguments again change nothing, which configure reports as false.
  EXPECT_FALSE(scaler.configure({640, 480}, true, {1920, 1080}));
  ASSERT_FALSE(scaler.fit().fitMode);  // 2x, letterboxed at (320, 60)
  Output out({1920, 1080});
  paintAll(scaler, frame, out);
  const auto colours = windowColours();
  // Odd steps land on both copies of a doubled pixel, across and down.
  for (int y = 0; y < 1080; y += 7) {
    for (int x = 0; x < 1920; x += 5) {
      // 640 x 2 = 1280 columns from 320 and 480 x 2 = 960 rows from 60. Output pixel (325, 70),
      // for one, shows frame column 2, row 5.
      const bool inside = x >= 320 && x < 1600 && y >= 60 && y < 1020;
      const std::uint32_t expected =
          inside ? colours[frame.pixels[static_cast<std::size_t>((y - 60) / 2) * 640 + (x - 320) / 2]]
                 : 0xFF000000u;
      ASSERT_EQ(out.at(x, y), expected) << x << "," << y;
    }
  }
}

TEST(FrameScaler, FitModeIsSharpWithOneBlendedPixelAtAnEdge) {
  // Left half blue, right half white, on 1366x768: fit mode, 1024x768 at x 171.
  IndexedFrame frame = blankFrame(640, 480);
  // At 1024 / 640 = 1.6 the edge at frame column 320 falls 512 columns into the target, at output
  // column 683.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame.pixels[static_cast<std::size_t>(y) * 640 + x] = x < 320 ? 1 : 15;
  FrameScaler scaler;
  scaler.configure({640, 480}, true, {1366, 768});
  ASSERT_TRUE(scaler.fit().fitMode);
  ASSERT_EQ(scaler.fit().target, (PixelRect{171, 0, 1024, 768}));
  Output out({1366, 768});
  paintAll(scaler, frame, out);
  const std::uint32_t blue = 0xFF000000u | kPalette[1];
  const std::uint32_t white = 0xFF000000u | kPalette[15];
  for (int y = 0; y < 768; ++y) {
    int blended = 0;
    for (int x = 171; x < 171 + 1024; ++x) {
      const std::uint32_t p = out.at(x, y);
      if (p == blue || p == white) continue;
      ++blended;
      // Between the two: red and green rise from 0x00 to 0xFF, blue stays full.
      EXPECT_EQ(p & 0xFF, 0xFFu);
      EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);
    }
    ASSERT_LE(blended, 1) << y;
    // The target's first and last columns keep their pure colours, and the bars beside them are
    // black right up to the picture.
    ASSERT_EQ(out.at(171, y), blue);
    ASSERT_EQ(out.at(171 + 1023, y), white);
    ASSERT_EQ(out.at(170, y), 0xFF000000u);
    ASSERT_EQ(out.at(171 + 1024, y), 0xFF000000u);
  }
}

TEST(FrameScaler, TextAtOneTimesKeepsEveryColumnAndSamplesRowsFromTheDoubledFrame) {
  IndexedFrame frame = noiseFrame(640, 400, 2);
  FrameScaler scaler;
  // Columns map one to one. The 400 rows are doubled to 800 and sampled 480 times, 5/3 of a
  // doubled row apart.
  scaler.configure({640, 400}, false, {640, 480});
  Output out({640, 480});
  paintAll(scaler, frame, out);
  const auto colours = windowColours();
  // The first output row samples the doubled frame at 5/6 of its first pixel: frame row 0 alone.
  for (int x = 0; x < 640; ++x) EXPECT_EQ(out.at(x, 0), colours[frame.pixels[static_cast<std::size_t>(x)]]);
}

// Painting only where the frame changed leaves exactly what painting everything would.
TEST(FrameScaler, RepaintingTheChangedAreasEqualsRepaintingAll) {
  struct Case {
    PixelSize frame;
    bool pixelScreen;
    PixelSize output;
  };
  const std::vector<Case> cases = {
      {{640, 480}, true, {640, 480}},   {{640, 480}, true, {1280, 960}},  {{640, 480}, true, {1366, 768}},
      {{640, 480}, true, {320, 300}},   {{640, 400}, false, {640, 480}},  {{640, 344}, false, {1366, 768}},
      {{640, 400}, false, {1001, 703}}, {{640, 480}, true, {1920, 1080}},
  };
  for (const Case& c : cases) {
    FrameScaler scaler;
    scaler.configure(c.frame, c.pixelScreen, c.output);
    const IndexedFrame before = noiseFrame(c.frame.width, c.frame.height, 3);
    // XOR with a value other than zero changes every pixel of the word and, with 7 or 1, keeps it
    // below 16. The three changes share no row and do not touch, so they come as three bands.
    IndexedFrame after = before;
    // A blinking word, a cursor, and a lone pixel at the far corner.
    for (int x = 248; x < 368; ++x)
      for (int y = 40; y < 56; ++y) after.pixels[static_cast<std::size_t>(y) * c.frame.width + x] ^= 7;
    for (int x = 80; x < 88; ++x)
      for (int y = 13; y < 15; ++y) after.pixels[static_cast<std::size_t>(y) * c.frame.width + x] = 14;
    after.pixels.back() ^= 1;

    Output full(c.output);
    paintAll(scaler, after, full);
    Output partial(c.output);
    // The partial output starts as the old picture, so any pixel that outputOf leaves out of a
    // changed area stays stale and fails the comparison, blended edges included.
    paintAll(scaler, before, partial);
    const ChangedAreas changed = changedAreas(before, after);
    ASSERT_EQ(changed.count, 3);
    for (int i = 0; i < changed.count; ++i) {
      scaler.paint(after, windowColours(), partial.pixels.data(), c.output.width,
                   scaler.outputOf(changed.areas[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(partial.pixels, full.pixels) << c.output.width << "x" << c.output.height;
  }
}

TEST(FrameScaler, NothingToPaintIntoNothing) {
  FrameScaler scaler;
  scaler.configure({640, 480}, true, {0, 0});
  EXPECT_EQ(scaler.outputOf({0, 0, 640, 480}), PixelRect{});
  Output out({1, 1});
  scaler.paint(blankFrame(640, 480), windowColours(), out.pixels.data(), 1, {0, 0, 1, 1});
  EXPECT_EQ(out.at(0, 0), 0x12345678u);  // outside the (empty) output: untouched
}

TEST(FrameScaler, PlainRowsAreTheRowsPaintedInOneColour) {
  // A blue screen with two bands of noise (text, in effect) at the left.
  struct Case {
    PixelSize frame;
    bool pixelScreen;
    PixelSize output;
    // The columns asked about, counted in output pixels, not in frame pixels.
    int x, width;
  };
  const Case cases[] = {
      {{640, 480}, true, {640, 480}, 0, 300},     // 1x
      {{640, 480}, true, {1920, 1080}, 300, 60},  // 2x, the columns reaching into the black beside
      {{640, 480}, true, {1366, 768}, 180, 400},  // fit mode, blended rows
      {{640, 400}, false, {800, 600}, 0, 800},    // a text set-up, every column
  };
  const auto colours = windowColours();
  for (const Case& c : cases) {
    IndexedFrame frame = blankFrame(c.frame.width, c.frame.height);
    std::fill(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{1});
    const IndexedFrame noise = noiseFrame(c.frame.width, c.frame.height, 7);
    for (int y = 0; y < c.frame.height; ++y) {
      // The noise fills frame rows 100 to 115 and 300 to 307, columns 16 to 199; everything else
      // stays blue.
      const bool busy = (y >= 100 && y < 116) || (y >= 300 && y < 308);
      for (int x = 16; busy && x < 200; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * c.frame.width + x;
        frame.pixels[at] = noise.pixels[at];
      }
    }
    FrameScaler scaler;
    scaler.configure(c.frame, c.pixelScreen, c.output);
    Output out(c.output);
    paintAll(scaler, frame, out);
    std::vector<int> plain;
    scaler.plainRows(frame, c.x, c.width, plain);
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(c.output.height));
    const PixelRect target = scaler.fit().target;
    for (int y = 0; y < c.output.height; ++y) {
      // One entry for each output row: a palette index if the row is plain, a negative number if
      // not.
      const int colour = plain[static_cast<std::size_t>(y)];
      bool alike = true;
      for (int x = c.x; x < c.x + c.width; ++x) alike = alike && out.at(x, y) == out.at(c.x, y);
      // A row called plain must be so in the painted output, in that very colour. The reverse is
      // asked only further down, where noise cannot reach the row.
      if (colour >= 0) {
        ASSERT_TRUE(alike) << y;
        ASSERT_EQ(out.at(c.x, y), colours[static_cast<std::size_t>(colour)]) << y;
      }
      // Rows painted from frame rows well away from the noise, or off the frame, are found plain.
      const int frameRow = (y - target.y) * c.frame.height / std::max(1, target.height);
      const bool offFrame = y < target.y || y >= target.y + target.height;
      // Two rows of margin on each side of a band, 98 to 117 and 298 to 309, leave room for
      // rounding and for rows blended with a noisy neighbour.
      const bool farFromNoise = (frameRow < 98 || frameRow > 117) && (frameRow < 298 || frameRow > 309);
      if (alike && (offFrame || farFromNoise)) {
        ASSERT_GE(colour, 0) << y;
      }
    }
  }
}

}  // namespace
}  // namespace tesorivo
