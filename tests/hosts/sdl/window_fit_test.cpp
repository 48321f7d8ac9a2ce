/*
 * Checks how a frame is placed in an output and how large the window opens. fitFrame either keeps
 * a sharp whole scale or, in fit mode, fills the largest 4:3 area smoothly, enlarging the frame by
 * whole factors first. chooseWindowSize picks a size from the requested scale and the usable area,
 * and its result is passed back to fitFrame to prove that the window opens without borders. The
 * expected numbers depend on integer rounding, so a change in rounding shows up here.
 */
#include "hosts/sdl/window_fit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesorivo {
namespace {

// High enough never to limit these cases: the largest pre-scaled width in the tables is 640 * 3 =
// 1920.
constexpr int kNoTextureLimit = 8192;

// One placement: the first four fields are the input and its label, the rest the expected result.
// A target is centred, so 1024 columns in 1366 start at (1366 - 1024) / 2 = 171.
struct FitCase {
  const char* what;
  PixelSize frame;
  bool pixelScreen;
  PixelSize output;
  PixelRect target;
  bool fitMode;
  int preScaleX, preScaleY;
};

// Derives two results instead of listing them: smoothing goes with fit mode, and the intermediate
// step is used exactly when a pre-scale factor exceeds 1.
void expectFit(const FitCase& c) {
  const FrameFit fit = fitFrame(c.frame, c.pixelScreen, c.output, kNoTextureLimit);
  EXPECT_EQ(fit.target, c.target) << c.what;
  EXPECT_EQ(fit.fitMode, c.fitMode) << c.what;
  EXPECT_EQ(fit.smooth, c.fitMode) << c.what;
  EXPECT_EQ(fit.preScaleX, c.preScaleX) << c.what;
  EXPECT_EQ(fit.preScaleY, c.preScaleY) << c.what;
  EXPECT_EQ(fit.viaIntermediate, c.preScaleX > 1 || c.preScaleY > 1) << c.what;
}

TEST(WindowFit, ThePixelScreenFillsCommonScreensInFullScreen) {
  const PixelSize screen{640, 480};
  // The pre-scale is the target size over the frame size, rounded up: 1024 / 640 = 1.6 gives 2,
  // and 320 / 640 gives 1. Widths round down, so 800 rows give 1066 columns. The fill is measured
  // against the 4:3 area, not the whole output: 800x1000 holds an area of 800x600, of which 480
  // rows are 8/10.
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

TEST(WindowFit, TextSetUpsAlwaysFillTheFourByThreeArea) {
  // Text frames are not 4:3, so their rows are stretched and fit mode applies even when the target
  // is as wide as the frame. Each axis has its own factor: 480 / 400 = 1.2 rounds up to 2 while
  // the width stays at 1.
  const std::vector<FitCase> cases = {
      {"80x25 at 1x", {640, 400}, false, {640, 480}, {0, 0, 640, 480}, true, 1, 2},
      {"80x43 at 2x", {640, 344}, false, {1280, 960}, {0, 0, 1280, 960}, true, 2, 3},
      {"80x25 on 1920x1080", {640, 400}, false, {1920, 1080}, {240, 0, 1440, 1080}, true, 3, 3},
      {"80x43 on 1366x768", {640, 344}, false, {1366, 768}, {171, 0, 1024, 768}, true, 2, 3},
  };
  for (const FitCase& c : cases) expectFit(c);
}

TEST(WindowFit, ThePreScaleStaysWithinTheRendererLimitAndNothingFitsNowhere) {
  const FrameFit big = fitFrame({640, 480}, true, {7680, 4320}, 4096);
  EXPECT_FALSE(big.fitMode);  // 9x: a whole scale fills 4320 rows exactly
  // The target is 5760x4320, which would ask for factors of 9 and 13. With a limit of 4096 they
  // may be at most 6 (3840 pixels) and 11 (3784 pixels).
  const FrameFit text = fitFrame({640, 344}, false, {7680, 4320}, 4096);
  EXPECT_LE(640 * text.preScaleX, 4096);
  EXPECT_LE(344 * text.preScaleY, 4096);
  EXPECT_GE(text.preScaleX, 1);
  // An empty output or frame gives an empty target, where a ratio would divide by zero.
  EXPECT_EQ(fitFrame({640, 480}, true, {0, 0}, 4096).target, PixelRect{});
  EXPECT_EQ(fitFrame({0, 0}, true, {640, 480}, 4096).target, PixelRect{});
}

// A requestedScale of 0 asks for the default size, and an expected scale of 0 means fit mode. A
// usable area of 0x0 means its size is unknown.
struct WindowCase {
  const char* what;
  int requestedScale;
  PixelSize usable;
  PixelSize size;
  int scale;
};

TEST(WindowSize, TheDefaultWindowIsTheLargestThatFitsWellWithinNineTenthsOfTheUsableArea) {
  // For 1366x738 the limit is 664 rows; 1x fills 480 of them, over 7/10, and is kept. For 1440x870
  // it is 783 rows, which 1x fills too poorly, so the window becomes 783 * 4 / 3 = 1044 wide.
  const std::vector<WindowCase> cases = {
      {"1366x768 less a panel: 1x fills 480 of 664", 0, {1366, 738}, {640, 480}, 1},
      {"1440x900: 1x would fill 480 of 783", 0, {1440, 870}, {1044, 783}, 0},
      {"1600x900", 0, {1600, 870}, {1044, 783}, 0},
      {"1280x800", 0, {1280, 770}, {924, 693}, 0},
      {"1920x1080: 2x is taller than 945", 0, {1920, 1050}, {1260, 945}, 0},
      {"2560x1440", 0, {2560, 1410}, {1280, 960}, 2},
      {"3840x2160", 0, {3840, 2130}, {1920, 1440}, 3},
      {"a display smaller than the screen", 0, {640, 450}, {540, 405}, 0},
      {"a display that cannot tell its size", 0, {0, 0}, {640, 480}, 1},
  };
  for (const WindowCase& c : cases) {
    const WindowChoice choice = chooseWindowSize(c.requestedScale, c.usable);
    EXPECT_EQ(choice.size, c.size) << c.what;
    EXPECT_EQ(choice.scale, c.scale) << c.what;
    EXPECT_TRUE(choice.note.empty()) << c.what;
    // The window opens filled: a whole scale at exactly that size, or fit mode over all of it.
    const FrameFit fit = fitFrame({640, 480}, true, choice.size, kNoTextureLimit);
    EXPECT_EQ(fit.target, (PixelRect{0, 0, c.size.width, c.size.height})) << c.what;
    EXPECT_EQ(fit.fitMode, c.scale == 0) << c.what;
  }
}

TEST(WindowSize, ARequestedScaleIsKeptWhereItFitsAndCutWithANoteWhereItDoesNot) {
  struct Case {
    WindowCase window;
    const char* note;  // a part of it, or "" for none
  };
  // A requested scale may use the whole usable area, not nine tenths of it. When it is too large,
  // a smaller whole scale is taken if it fills well: 960 of 1050 rows keeps 2x, but 480 of 738
  // does not keep 1x, so fit mode gives 984x738.
  const std::vector<Case> cases = {
      {{"2x on 1920x1080", 2, {1920, 1050}, {1280, 960}, 2}, ""},
      {{"1x on 1366x768", 1, {1366, 738}, {640, 480}, 1}, ""},
      {{"exactly the usable area", 2, {1280, 960}, {1280, 960}, 2}, ""},
      {{"3x on 1920x1080", 3, {1920, 1050}, {1280, 960}, 2},
       "--scale=3 is larger than the display's usable area "
       "(1920x1050): the window opens at 1280x960 (--scale=2)"},
      {{"2x on 1366x768", 2, {1366, 738}, {984, 738}, 0}, "the window opens at 984x738"},
      {{"16x on 2560x1440: 2x would fill 960 of 1410", 16, {2560, 1410}, {1880, 1410}, 0}, "--scale=16"},
      {{"1x on a small display", 1, {640, 450}, {600, 450}, 0}, "opens at 600x450"},
      {{"a display that cannot tell its size", 3, {0, 0}, {1920, 1440}, 3}, ""},
  };
  for (const Case& c : cases) {
    const WindowChoice choice = chooseWindowSize(c.window.requestedScale, c.window.usable);
    EXPECT_EQ(choice.size, c.window.size) << c.window.what;
    EXPECT_EQ(choice.scale, c.window.scale) << c.window.what;
    // The empty string needs its own branch: find would match it in any note, and an unexpected
    // note would pass.
    if (*c.note == '\0') {
      EXPECT_TRUE(choice.note.empty()) << c.window.what << ": " << choice.note;
    } else {
      EXPECT_NE(choice.note.find(c.note), std::string::npos) << c.window.what << ": " << choice.note;
    }
    // With an unknown usable area the size is compared with itself, so the bound applies only to
    // real displays.
    EXPECT_LE(choice.size.width, c.window.usable.width > 0 ? c.window.usable.width : choice.size.width);
    EXPECT_LE(choice.size.height, c.window.usable.height > 0 ? c.window.usable.height : choice.size.height);
  }
}

}  // namespace
}  // namespace tesorivo
