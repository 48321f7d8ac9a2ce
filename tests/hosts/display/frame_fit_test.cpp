#include "hosts/display/frame_fit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tesorivo {
namespace {

struct FitCase {
  const char* what;
  PixelSize frame;
  bool pixelScreen;
  PixelSize output;
  PixelRect target;
  bool fitMode;
  int preScaleX, preScaleY;
};

void expectFit(const FitCase& c) {
  const FrameFit fit = fitFrame(c.frame, c.pixelScreen, c.output);
  EXPECT_EQ(fit.target, c.target) << c.what;
  EXPECT_EQ(fit.fitMode, c.fitMode) << c.what;
  EXPECT_EQ(fit.preScaleX, c.preScaleX) << c.what;
  EXPECT_EQ(fit.preScaleY, c.preScaleY) << c.what;
}

TEST(FrameFit, ThePixelScreenFillsCommonScreensInFullScreen) {
  const PixelSize screen{640, 480};
  const std::vector<FitCase> cases = {
      // Under 960 pixels high a whole scale is 1x: fit mode takes the whole height instead.
      {"1366x768", screen, true, {1366, 768}, {171, 0, 1024, 768}, true, 2, 2},
      {"1440x900", screen, true, {1440, 900}, {120, 0, 1200, 900}, true, 2, 2},
      {"1600x900", screen, true, {1600, 900}, {200, 0, 1200, 900}, true, 2, 2},
      {"1280x800", screen, true, {1280, 800}, {107, 0, 1066, 800}, true, 2, 2},
      {"1280x720", screen, true, {1280, 720}, {160, 0, 960, 720}, true, 2, 2},
      {"1024x768", screen, true, {1024, 768}, {0, 0, 1024, 768}, true, 2, 2},
      {"a maximised window on 1366x768", screen, true, {1366, 705}, {213, 0, 940, 705}, true, 2, 2},
      // Where a whole scale fills well it stays, sharp.
      {"640x480", screen, true, {640, 480}, {0, 0, 640, 480}, false, 1, 1},
      {"1920x1080", screen, true, {1920, 1080}, {320, 60, 1280, 960}, false, 1, 1},
      {"1280x1024", screen, true, {1280, 1024}, {0, 32, 1280, 960}, false, 1, 1},
      {"a HiDPI output of 1280x960", screen, true, {1280, 960}, {0, 0, 1280, 960}, false, 1, 1},
      {"2560x1440", screen, true, {2560, 1440}, {320, 0, 1920, 1440}, false, 1, 1},
      {"3840x2160", screen, true, {3840, 2160}, {640, 120, 2560, 1920}, false, 1, 1},
      // A tall window: the 4:3 area is as wide as the window, and 1x fills most of it.
      {"800x1000", screen, true, {800, 1000}, {80, 260, 640, 480}, false, 1, 1},
      // 1x fills 480 of 685 rows (just over 7/10): kept; of 686: fit mode.
      {"just filled well", screen, true, {915, 685}, {137, 102, 640, 480}, false, 1, 1},
      {"just too empty", screen, true, {915, 686}, {0, 0, 914, 686}, true, 2, 2},
      {"below 1x", screen, true, {320, 300}, {0, 30, 320, 240}, true, 1, 1},
  };
  for (const FitCase& c : cases) expectFit(c);
}

TEST(FrameFit, TextSetUpsAlwaysFillTheFourByThreeArea) {
  const std::vector<FitCase> cases = {
      {"80x25 at 1x", {640, 400}, false, {640, 480}, {0, 0, 640, 480}, true, 1, 2},
      {"80x43 at 2x", {640, 344}, false, {1280, 960}, {0, 0, 1280, 960}, true, 2, 3},
      {"80x25 on 1920x1080", {640, 400}, false, {1920, 1080}, {240, 0, 1440, 1080}, true, 3, 3},
      {"80x43 on 1366x768", {640, 344}, false, {1366, 768}, {171, 0, 1024, 768}, true, 2, 3},
      // The pre-scale reaches the whole target however large: 13 x 344 rows cover 4320, 12 do not.
      {"80x43 on 7680x4320", {640, 344}, false, {7680, 4320}, {960, 0, 5760, 4320}, true, 9, 13},
  };
  for (const FitCase& c : cases) expectFit(c);
}

TEST(FrameFit, AnEightKOutputTakesTheWholeNineTimesScaleAndNothingFitsNowhere) {
  const FrameFit big = fitFrame({640, 480}, true, {7680, 4320});
  EXPECT_FALSE(big.fitMode);  // 9x: a whole scale fills 4320 rows exactly
  EXPECT_EQ(big.target, (PixelRect{960, 0, 5760, 4320}));
  EXPECT_EQ(fitFrame({640, 480}, true, {0, 0}).target, PixelRect{});
  EXPECT_EQ(fitFrame({0, 0}, true, {640, 480}).target, PixelRect{});
}

struct BoxCase {
  const char* what;
  PixelSize frame;
  BoxScale scale;
  PixelSize output;
  PixelRect target;
  bool fitMode;
  int preScaleX, preScaleY;
};

// Each case's placement, and the frame's pre-scaled copy within the page's limit.
void expectBoxFits(const std::vector<BoxCase>& cases) {
  for (const BoxCase& c : cases) {
    const FrameFit fit = fitFrameInBox(c.frame, c.scale, c.output);
    EXPECT_EQ(fit.target, c.target) << c.what;
    EXPECT_EQ(fit.fitMode, c.fitMode) << c.what;
    EXPECT_EQ(fit.preScaleX, c.preScaleX) << c.what;
    EXPECT_EQ(fit.preScaleY, c.preScaleY) << c.what;
    EXPECT_LE(c.frame.width * fit.preScaleX, kMaxPreScaledSide) << c.what;
    EXPECT_LE(c.frame.height * fit.preScaleY, kMaxPreScaledSide) << c.what;
  }
}

TEST(FrameFitInBox, FillPutsEverySetUpInTheSameFourByThreeBox) {
  // The page's screen area of a 1366x657 laptop page under a 32-pixel bar, of a phone held upright
  // (390 CSS pixels at 3 device pixels each) and of a 4K page at 2 device pixels to a CSS pixel.
  const std::vector<BoxCase> cases = {
      {"640x480 on 1366x625", {640, 480}, BoxScale::Fill, {1366, 625}, {266, 0, 833, 625}, true, 2, 2},
      {"80x25 on 1366x625", {640, 400}, BoxScale::Fill, {1366, 625}, {266, 0, 833, 625}, true, 2, 2},
      {"80x43 on 1366x625", {640, 344}, BoxScale::Fill, {1366, 625}, {266, 0, 833, 625}, true, 2, 2},
      {"640x480 on a phone", {640, 480}, BoxScale::Fill, {1170, 1000}, {0, 61, 1170, 877}, true, 2, 2},
      {"80x25 on 3840x2160", {640, 400}, BoxScale::Fill, {3840, 2160}, {480, 0, 2880, 2160}, true, 5, 6},
      // 9 x 13 would be a canvas of 5760 x 4472, 26 million pixels: the pre-scale stops within 4096.
      {"80x43 on 7680x4320", {640, 344}, BoxScale::Fill, {7680, 4320}, {960, 0, 5760, 4320}, true, 6, 11},
      {"640x480 on 7680x4320", {640, 480}, BoxScale::Fill, {7680, 4320}, {960, 0, 5760, 4320}, true, 6, 8},
  };
  expectBoxFits(cases);
}

TEST(FrameFitInBox, WholePixelsCentreEachSetUpInTheWholeScaleOfThePixelScreen) {
  const std::vector<BoxCase> cases = {
      // 1366x625 holds 640x480 once: each set-up at 1x, centred in the same 640x480 box.
      {"640x480 on 1366x625",
       {640, 480},
       BoxScale::WholePixels,
       {1366, 625},
       {363, 72, 640, 480},
       false,
       1,
       1},
      {"80x25 on 1366x625",
       {640, 400},
       BoxScale::WholePixels,
       {1366, 625},
       {363, 112, 640, 400},
       false,
       1,
       1},
      // 1920x1080 holds it twice; 80x43 at 2 down is 688 of the box's 960 rows.
      {"80x43 on 1920x1080",
       {640, 344},
       BoxScale::WholePixels,
       {1920, 1080},
       {320, 196, 1280, 688},
       false,
       2,
       2},
      // 3x: 80x25 goes 3 across and 3 down (1200 of 1440 rows), 80x43 3 across and 4 down (1376).
      {"80x25 on 2560x1440",
       {640, 400},
       BoxScale::WholePixels,
       {2560, 1440},
       {320, 120, 1920, 1200},
       false,
       3,
       3},
      {"80x43 on 2560x1440",
       {640, 344},
       BoxScale::WholePixels,
       {2560, 1440},
       {320, 32, 1920, 1376},
       false,
       3,
       4},
      // 5x: 80x25 fills the box exactly, 6 rows to each of its own.
      {"80x25 on 3200x2400",
       {640, 400},
       BoxScale::WholePixels,
       {3200, 2400},
       {0, 0, 3200, 2400},
       false,
       5,
       6},
      // Narrower than 640: fill instead.
      {"640x480 on 600x800", {640, 480}, BoxScale::WholePixels, {600, 800}, {0, 175, 600, 450}, true, 1, 1},
  };
  expectBoxFits(cases);
  EXPECT_EQ(fitFrameInBox({640, 480}, BoxScale::WholePixels, {0, 0}).target, PixelRect{});
  EXPECT_EQ(fitFrameInBox({0, 0}, BoxScale::Fill, {640, 480}).target, PixelRect{});
}

}  // namespace
}  // namespace tesorivo
