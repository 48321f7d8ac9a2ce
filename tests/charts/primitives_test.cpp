/*
 * Draws on a real ScreenMemory with the pixel, box and circle primitives and reads the pixels
 * back, so rounding, clipping and colour are judged by what ends up lit. The fixture gives a test
 * its own screen, and litPixels turns it into a set that can be compared with one written out by
 * hand or built by box or mirrored. Drawings add up on the screen, so loops over tables of
 * expected pixels clear it before the next case. The last two tests turn to text screens and to
 * the marks on character cells.
 */
#include "charts/primitives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace tesorivo {
namespace {

using Pixel = std::pair<int, int>;

// A pixel screen of its own per test: ScreenMemory is too big for the stack.
class PrimitivesTest : public ::testing::Test {
 protected:
  // The member initializer below has already made the screen when this body runs. Without the
  // pixel setup the primitives would draw nothing.
  PrimitivesTest() { screen->reset(ScreenSetup::Graphics640x480); }

  // Scans all 307,200 pixels. Colour 0 counts as unlit, so a test that uses this must draw in
  // another colour to see its own drawing.
  std::set<Pixel> litPixels() const {
    std::set<Pixel> lit;
    for (int y = 0; y < kPixelHeight; ++y) {
      for (int x = 0; x < kPixelWidth; ++x) {
        if (screen->pixel(x, y) != 0) lit.insert({x, y});
      }
    }
    return lit;
  }

  std::unique_ptr<ScreenMemory> screen = std::make_unique<ScreenMemory>();
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(PrimitivesTest, SetPixelRoundsToNearestWithHalvesToEven) {
  struct Case {
    float x, y;
    Pixel expected;
  };
  // A half goes to the even neighbour: 2.5 down to 2, 3.5 up to 4. So -0.5 becomes 0 and is still
  // on the screen.
  const Case cases[] = {
      {639.4f, 479.4f, {639, 479}},
      {-0.5f, 10, {0, 10}},
      {0.5f, 3, {0, 3}},
      {1.5f, 3, {2, 3}},
      {2.5f, 3, {2, 3}},
      {3.5f, 3.5f, {4, 4}},
      {100.49f, 7, {100, 7}},
      {-0.4f, -0.4f, {0, 0}},
  };
  for (const Case& c : cases) {
    screen->clear();
    setPixel(*screen, c.x, c.y, 9);
    EXPECT_EQ(litPixels(), std::set<Pixel>{c.expected}) << c.x << ", " << c.y;
    EXPECT_EQ(screen->pixel(c.expected.first, c.expected.second), 9);
  }
}

// Every coordinate lands where nearbyint puts it, for setPixel and for the corners of a box.
TEST_F(PrimitivesTest, RoundingAgreesWithNearbyintAcrossTheScreen) {
  // Quarter steps from -2 to 642 hit each half exactly, where rounding rules differ; the random
  // values fill in between. The fixed seed repeats the same sequence of random bits on each run.
  std::vector<float> values;
  for (int k = -8; k <= 4 * 642; ++k) values.push_back(static_cast<float>(k) / 4);
  std::mt19937 random(2001);
  std::uniform_real_distribution<float> anywhere(-3.0f, 643.0f);
  for (int i = 0; i < 3000; ++i) values.push_back(anywhere(random));
  for (float v : values) {
    const int expected = static_cast<int>(std::nearbyint(v));
    // Here v is a row, so from 479.5 on nothing may be lit. The five positions around the expected
    // one are checked, cut to the screen, and darkened again so that the next value starts clean.
    setPixel(*screen, 5, v, 9);
    for (int p = std::max(expected - 2, 0); p <= std::min(expected + 2, 479); ++p) {
      ASSERT_EQ(screen->pixel(5, p), p == expected ? 9 : 0) << v;
      screen->setPixel(5, p, 0);
    }
    // Both corners have the same x, so the box is one pixel wide and two rows high, and a corner
    // rounded differently would widen it.
    fillBox(*screen, v, 7, v, 8, 9);
    for (int p = std::max(expected - 2, 0); p <= std::min(expected + 2, 639); ++p) {
      ASSERT_EQ(screen->pixel(p, 7), p == expected ? 9 : 0) << v;
      ASSERT_EQ(screen->pixel(p, 8), p == expected ? 9 : 0) << v;
      screen->setPixel(p, 7, 0);
      screen->setPixel(p, 8, 0);
    }
  }
}

TEST_F(PrimitivesTest, SetPixelSkipsPositionsOffTheScreenOrNotANumber) {
  // 639.5 and 479.5 round to the even 640 and 480, one past the edge, and -0.51 to -1. Values such
  // as 3e9 do not fit an int, so they have to be ruled out before any conversion.
  const float offScreen[][2] = {
      {639.5f, 0}, {640, 0},       {-0.51f, 0}, {0, 479.5f},   {0, -1},     {kNaN, 5}, {5, kNaN},  {kInf, 5},
      {5, -kInf},  {1e30f, 1e30f}, {-1e30f, 3}, {32767.5f, 0}, {-40000, 0}, {3e9f, 2}, {2, -3e9f},
  };
  for (const auto& p : offScreen) {
    setPixel(*screen, p[0], p[1], 15);
    EXPECT_TRUE(litPixels().empty()) << p[0] << ", " << p[1];
  }
}

TEST_F(PrimitivesTest, ColoursKeepTheirLowEightBitsAndPastFifteenDrawWhite) {
  const std::pair<int, int> cases[] = {
      {0, 0},   {7, 7},    {15, 15}, {16, 15}, {23, 15},  {-1, 15},
      {-4, 15}, {255, 15}, {256, 0}, {263, 7}, {-256, 0},
  };
  // The background is colour 3, which no case expects, so a pixel drawn in 0 can be told from one
  // not drawn. As for the low eight bits: -1 gives 255 and so white, 263 gives 7, 256 gives 0.
  screen->fillRectangle(0, 0, 639, 479, 3);
  for (const auto& [colour, drawn] : cases) {
    setPixel(*screen, 10, 10, colour);
    EXPECT_EQ(screen->pixel(10, 10), drawn) << colour;
    fillBox(*screen, 20, 20, 21, 21, colour);
    EXPECT_EQ(screen->pixel(21, 21), drawn) << colour;
    drawCircle(*screen, 40, 40, 0, colour);
    EXPECT_EQ(screen->pixel(40, 40), drawn) << colour;
  }
}

TEST_F(PrimitivesTest, FillBoxTakesCornersInAnyOrderAndClipsToTheScreen) {
  auto box = [](int left, int top, int right, int bottom) {
    std::set<Pixel> pixels;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) pixels.insert({x, y});
    }
    return pixels;
  };
  struct Case {
    float x1, y1, x2, y2;
    std::set<Pixel> expected;
  };
  // Corners are inclusive and round like pixels: 80.5 to 98.4 covers columns 80 to 98, 199.5 to
  // 218.5 rows 200 to 218. A box reaching from -100 to 900 is clipped, but a corner at -1e9, an
  // infinity or a NaN drops the whole box.
  const Case cases[] = {
      {5, 15, 10, 20, box(5, 15, 10, 20)},
      {10, 20, 5, 15, box(5, 15, 10, 20)},
      {10, 15, 5, 20, box(5, 15, 10, 20)},
      {-5, -5, 3, 3, box(0, 0, 3, 3)},
      {630, 470, 700, 500, box(630, 470, 639, 479)},
      {-100, 200, 900, 200, box(0, 200, 639, 200)},
      {80.5f, 199.5f, 98.4f, 218.5f, box(80, 200, 98, 218)},
      {42, 42, 42, 42, {{42, 42}}},
      {700, 10, 710, 20, {}},
      {-10, 0, -1, 479, {}},
      {0, 480, 639, 500, {}},
      {0, -20, 639, -1, {}},
      {kNaN, 0, 10, 10, {}},
      {0, 0, kInf, 10, {}},
      {0, 0, 10, -kInf, {}},
      {-1e9f, 0, 10, 10, {}},
  };
  for (const Case& c : cases) {
    screen->clear();
    fillBox(*screen, c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(litPixels(), c.expected) << c.x1 << ", " << c.y1 << " - " << c.x2 << ", " << c.y2;
  }
}

// One quarter of the circle, as offsets from the centre with x, y >= 0.
std::set<Pixel> mirrored(const std::vector<Pixel>& quarter, int cx, int cy) {
  // A zero offset yields the same pixel for both signs and the set keeps it once: {0, 3} stands
  // for two pixels, {1, 3} for four.
  std::set<Pixel> all;
  for (const auto& [dx, dy] : quarter) {
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) all.insert({cx + sx * dx, cy + sy * dy});
    }
  }
  return all;
}

TEST_F(PrimitivesTest, CircleOutlinesOfTheSmallRadii) {
  struct Case {
    float radius;
    std::vector<Pixel> quarter;
  };
  const Case cases[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}, {1, 0}}},
      {2, {{0, 2}, {1, 2}, {2, 1}, {2, 0}}},
      {3, {{0, 3}, {1, 3}, {2, 2}, {3, 1}, {3, 0}}},
      // The radius rounds like a coordinate.
      {2.5f, {{0, 2}, {1, 2}, {2, 1}, {2, 0}}},
      {0.4f, {{0, 0}}},
  };
  for (const Case& c : cases) {
    screen->clear();
    drawCircle(*screen, 100, 50, c.radius, 14);
    EXPECT_EQ(litPixels(), mirrored(c.quarter, 100, 50)) << c.radius;
  }
}

TEST_F(PrimitivesTest, TheTargetsOuterRingLiesWhollyOnTheScreenAndIsSymmetric) {
  drawCircle(*screen, 380, 325, 30, 1);
  const std::set<Pixel> lit = litPixels();
  for (const auto& [x, y] : lit) {
    const int dx = x - 380, dy = y - 325;
    // Every pixel within half a pixel or so of the ideal circle, and its mirror images drawn too.
    EXPECT_NEAR(std::hypot(dx, dy), 30.0, 0.75) << dx << ", " << dy;
    // The mirror images across the vertical and the horizontal axis, and across the diagonal by
    // swapping dx and dy.
    EXPECT_TRUE(lit.count({380 - dx, y}) && lit.count({x, 325 - dy}) && lit.count({380 + dy, 325 + dx}));
  }
  EXPECT_TRUE(lit.count({410, 325}) && lit.count({350, 325}) && lit.count({380, 295}) &&
              lit.count({380, 355}));
}

TEST_F(PrimitivesTest, CirclesSkipTheirPixelsOffTheScreenOneByOne) {
  // With the centre in the corner one quarter remains, the same offsets as for radius 3 above. A
  // circle is thus cut pixel by pixel, not dropped like a box with a far corner.
  drawCircle(*screen, 0, 0, 3, 14);
  EXPECT_EQ(litPixels(), (std::set<Pixel>{{0, 3}, {1, 3}, {2, 2}, {3, 1}, {3, 0}}));
  screen->clear();
  drawCircle(*screen, 639, 479, 1, 14);
  EXPECT_EQ(litPixels(), (std::set<Pixel>{{638, 479}, {639, 478}}));
  // Nothing on the screen, and no overflow with the centre at the end of the integer range.
  screen->clear();
  // Adding 30 to the largest int would overflow, which is undefined for signed numbers. A
  // negative, infinite or NaN radius draws nothing either.
  drawCircle(*screen, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 30, 14);
  drawCircle(*screen, 2000, -2000, 100, 14);
  drawCircle(*screen, 5, 5, -3, 14);
  drawCircle(*screen, 5, 5, kNaN, 14);
  drawCircle(*screen, 5, 5, kInf, 14);
  EXPECT_TRUE(litPixels().empty());
}

TEST_F(PrimitivesTest, TheTextScreensHaveNoPixelsToDrawOn) {
  screen->reset(ScreenSetup::Text80x25);
  setPixel(*screen, 3, 3, 15);
  fillBox(*screen, 0, 0, 639, 479, 15);
  drawCircle(*screen, 50, 50, 5, 15);
  EXPECT_TRUE(litPixels().empty());
  EXPECT_FALSE(screen->cellDrawnOver(1, 1));
}

TEST_F(PrimitivesTest, DrawingMarksTheCellsItCovers) {
  // Cells are 8 by 8 pixels and count from 1, so x = 8 is already column 2. The box from 80, 200
  // to 98, 218 touches columns 11 to 13 and rows 26 to 28, the last ones only in part.
  setPixel(*screen, 8, 0, 4);
  fillBox(*screen, 80, 200, 98, 218, 4);
  EXPECT_TRUE(screen->cellDrawnOver(1, 2));
  EXPECT_FALSE(screen->cellDrawnOver(1, 1));
  EXPECT_TRUE(screen->cellDrawnOver(26, 11) && screen->cellDrawnOver(28, 13));
  EXPECT_FALSE(screen->cellDrawnOver(26, 14) || screen->cellDrawnOver(29, 11));
}

}  // namespace
}  // namespace tesorivo
