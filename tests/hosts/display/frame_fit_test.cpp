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

}  // namespace
}  // namespace tesorivo
