/*
 * Checks the size a window opens at for a 640x480 screen, given the scale asked for and the
 * display's usable area. chooseWindowSize answers with a size, a whole scale or 0 for fit mode,
 * and a note when a request had to be cut. The default cases also pass that size to fitFrame, so
 * that the two agree on filling the window.
 */
#include "hosts/window/window_size.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesorivo {
namespace {

struct WindowCase {
  const char* what;
  // 0 asks for the default size.
  int requestedScale;
  PixelSize usable;
  PixelSize size;
  int scale;
};

// Nine tenths of 1050 is 945, and 945 * 4 / 3 gives the width 1260. A whole scale is taken instead
// when it fills enough of that height: 480 of 664, or 72 percent, will do, but 480 of 693, or 69
// percent, will not.
TEST(WindowSize, TheDefaultWindowIsTheLargestThatFitsWellWithinNineTenthsOfTheUsableArea) {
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
    const FrameFit fit = fitFrame({640, 480}, true, choice.size);
    EXPECT_EQ(fit.target, (PixelRect{0, 0, c.size.width, c.size.height})) << c.what;
    EXPECT_EQ(fit.fitMode, c.scale == 0) << c.what;
  }
}

// A request may use the whole usable area, not nine tenths of it. On 1920x1050, 3x needs 1440
// lines and falls to 2x, whose 960 fill most of the height; on 1366x738, 1x would fill just 480,
// so the window takes all 738 in fit mode.
TEST(WindowSize, ARequestedScaleIsKeptWhereItFitsAndCutWithANoteWhereItDoesNot) {
  struct Case {
    WindowCase window;
    const char* note;  // a part of it, or "" for none
  };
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
    // Searching for an empty string succeeds in any note, so the cases without one need their own
    // check.
    if (*c.note == '\0') {
      EXPECT_TRUE(choice.note.empty()) << c.window.what << ": " << choice.note;
    } else {
      EXPECT_NE(choice.note.find(c.note), std::string::npos) << c.window.what << ": " << choice.note;
    }
    // An unknown side is 0 and sets no limit, so the size is then compared with itself.
    EXPECT_LE(choice.size.width, c.window.usable.width > 0 ? c.window.usable.width : choice.size.width);
    EXPECT_LE(choice.size.height, c.window.usable.height > 0 ? c.window.usable.height : choice.size.height);
  }
}

}  // namespace
}  // namespace tesorivo
