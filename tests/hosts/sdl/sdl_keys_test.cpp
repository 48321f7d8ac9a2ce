/*
 * Checks how SDL keyboard events become the keys of a PC, and where a frame is placed in the
 * window. Input arrives by two routes: mapSdlKeyDown handles key presses and pushTextInput handles
 * typed text. A key that types a character must give Nothing on the first route, or it would reach
 * the program twice. The placement tests call placeFrame with frame and output sizes and compare
 * the rectangle, the scale factors and the smoothing.
 */
#include "hosts/sdl/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/window_device.hpp"
#include "support/host_support.hpp"

namespace tesorivo {
namespace {

// The label is for failure messages. Tests that check nothing but the action leave the expected
// key empty.
struct PressCase {
  const char* what;
  SDL_Keycode sym;
  Uint16 modifiers;
  KeyText expected;
};

// Function keys count up from F1 at 59, so F5 is 63 and F10 is 68. Ctrl gives Left, Right and End
// codes of their own, such as 115 in place of 75 for Left, while Shift leaves Up unchanged.
// Without Num Lock a keypad key stands for its arrow or editing key, so keypad 8 is Up.
TEST(SdlKeys, KeysWithoutCharacterGiveCodeZeroAndThePcScanCode) {
  const std::vector<PressCase> cases = {
      {"Up", SDLK_UP, 0, key::extended(72)},
      {"Down", SDLK_DOWN, 0, key::extended(80)},
      {"Left", SDLK_LEFT, 0, key::extended(75)},
      {"Right", SDLK_RIGHT, 0, key::extended(77)},
      {"Home", SDLK_HOME, 0, key::extended(71)},
      {"End", SDLK_END, 0, key::extended(79)},
      {"PgUp", SDLK_PAGEUP, 0, key::extended(73)},
      {"PgDn", SDLK_PAGEDOWN, 0, key::extended(81)},
      {"Ins", SDLK_INSERT, 0, key::extended(82)},
      {"Del", SDLK_DELETE, 0, key::extended(83)},
      {"F1", SDLK_F1, 0, key::extended(59)},
      {"F5", SDLK_F5, 0, key::extended(63)},
      {"F10", SDLK_F10, 0, key::extended(68)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, key::extended(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, key::extended(116)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, key::extended(117)},
      {"Shift+Up stays Up", SDLK_UP, KMOD_LSHIFT, key::extended(72)},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, key::extended(15)},
      {"keypad 8 without Num Lock", SDLK_KP_8, 0, key::extended(72)},
      {"keypad . without Num Lock", SDLK_KP_PERIOD, 0, key::extended(83)},
      {"Num Lock does not change the arrows", SDLK_LEFT, KMOD_NUM, key::extended(75)},
  };
  for (const PressCase& c : cases) {
    const SdlKeyPress press = mapSdlKeyDown(c.sym, c.modifiers);
    EXPECT_EQ(press.action, SdlKeyPress::PushKey) << c.what;
    EXPECT_EQ(test::keyCodes(press.key), test::keyCodes(c.expected)) << c.what;
    EXPECT_FALSE(press.swallowText) << c.what;
  }
}

TEST(SdlKeys, EnterEscBackspaceTabAndCtrlLettersComeFromTheKeyPress) {
  std::vector<PressCase> cases = {
      {"Enter", SDLK_RETURN, 0, key::character(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, key::character(13)},
      {"Esc", SDLK_ESCAPE, 0, key::character(27)},
      {"Backspace", SDLK_BACKSPACE, 0, key::character(8)},
      {"Tab", SDLK_TAB, 0, key::character(9)},
      {"Ctrl+C, the line editor's break", SDLK_c, KMOD_LCTRL, key::character(3)},
      {"Ctrl+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, key::character(3)},
  };
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    cases.push_back({"Ctrl+letter", static_cast<SDL_Keycode>(letter), KMOD_RCTRL,
                     key::character(static_cast<std::uint8_t>(letter - 'a' + 1))});
  }
  for (const PressCase& c : cases) {
    const SdlKeyPress press = mapSdlKeyDown(c.sym, c.modifiers);
    // The key code is printed as well, because the Ctrl+letter cases share one label.
    EXPECT_EQ(press.action, SdlKeyPress::PushKey) << c.what << " " << c.sym;
    EXPECT_EQ(test::keyCodes(press.key), test::keyCodes(c.expected)) << c.what << " " << c.sym;
  }
}

// SDL names a printable key by its Unicode value, so 0xE0 is the key for à. The right Alt is AltGr
// here and must not be taken for Alt, or characters typed with it would be lost. Num Lock turns
// the keypad keys from arrows into characters.
TEST(SdlKeys, KeysThatTypeACharacterLeaveItToTheTextInput) {
  const std::vector<PressCase> cases = {
      {"letter", SDLK_a, 0, {}},
      {"capital", SDLK_s, KMOD_LSHIFT, {}},
      {"digit", SDLK_0, 0, {}},
      {"space", SDLK_SPACE, 0, {}},
      {"Italian a grave key", 0xE0, 0, {}},
      {"AltGr makes characters", SDLK_e, KMOD_RALT, {}},
      {"keypad digit with Num Lock", SDLK_KP_8, KMOD_NUM, {}},
      {"keypad point with Num Lock", SDLK_KP_PERIOD, KMOD_NUM, {}},
      {"a modifier alone", SDLK_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const PressCase& c : cases) {
    EXPECT_EQ(mapSdlKeyDown(c.sym, c.modifiers).action, SdlKeyPress::Nothing) << c.what;
  }
}

// With Enter either Alt key counts, unlike with letters, where the right one is AltGr.
TEST(SdlKeys, HostKeysNeverReachTheProgram) {
  EXPECT_EQ(mapSdlKeyDown(SDLK_RETURN, KMOD_LALT).action, SdlKeyPress::ToggleFullscreen);
  EXPECT_EQ(mapSdlKeyDown(SDLK_KP_ENTER, KMOD_RALT).action, SdlKeyPress::ToggleFullscreen);
  EXPECT_EQ(mapSdlKeyDown(SDLK_PRINTSCREEN, 0).action, SdlKeyPress::SaveScreenshot);
  EXPECT_EQ(mapSdlKeyDown(SDLK_PRINTSCREEN, KMOD_LSHIFT).action, SdlKeyPress::SaveScreenshot);
}

// SDL can still send the text of the letter after the press, so swallowText marks it to be
// dropped; otherwise Alt+X would also type an x. Alt+F4 is passed on as a key like the others.
TEST(SdlKeys, AltLetterIsThePcAltKeyAndDropsItsText) {
  const SdlKeyPress altX = mapSdlKeyDown(SDLK_x, KMOD_LALT);
  EXPECT_EQ(altX.action, SdlKeyPress::PushKey);
  EXPECT_EQ(test::keyCodes(altX.key), test::keyCodes(key::extended(45)));
  EXPECT_TRUE(altX.swallowText);
  EXPECT_EQ(test::keyCodes(mapSdlKeyDown(SDLK_1, KMOD_LALT).key), test::keyCodes(key::extended(120)));
  EXPECT_EQ(test::keyCodes(mapSdlKeyDown(SDLK_F4, KMOD_LALT).key), test::keyCodes(key::extended(107)));
}

// Runs the text through a new queue and drains it. Each key must be one byte, and the cast to
// unsigned char keeps codes above 127 positive, such as 133 for à.
std::vector<int> typed(std::string_view utf8Text) {
  KeyboardQueue keys;
  pushTextInput(utf8Text, keys);
  std::vector<int> codes;
  while (!keys.empty()) {
    const KeyText key = keys.take();
    EXPECT_EQ(key.size(), 1u);
    codes.push_back(static_cast<unsigned char>(key[0]));
  }
  return codes;
}

// Each accented letter is two bytes in UTF-8 and one in CP850, so "Sì, 1" gives five codes from
// six bytes. ASCII characters keep their values.
TEST(SdlKeys, TextInputBecomesCp850Characters) {
  EXPECT_EQ(typed("à"), std::vector<int>{133});
  EXPECT_EQ(typed("ù"), std::vector<int>{151});
  EXPECT_EQ(typed("èéìò"), (std::vector<int>{138, 130, 141, 149}));
  EXPECT_EQ(typed("Sì, 1"), (std::vector<int>{'S', 141, ',', ' ', '1'}));
}

TEST(SdlKeys, TextInputDropsWhatCp850LacksAndWhatWouldBeAControlKey) {
  EXPECT_TRUE(typed("€").empty());                 // CP850 has no euro sign
  EXPECT_TRUE(typed("\xF0\x9F\x98\x80").empty());  // an emoji
  EXPECT_TRUE(typed("☺").empty());                 // the PC's glyph for code 1, which is Ctrl+A
  EXPECT_TRUE(typed("\x7F").empty());
  // The literal is split because a hex escape takes in all the hex digits after it, and b is one.
  EXPECT_EQ(typed("a\xFF"
                  "b"),
            (std::vector<int>{'a', 'b'}));  // a broken byte is skipped
}

struct PlacementCase {
  const char* what;
  int frameWidth, frameHeight;
  bool pixelScreen;
  int outWidth, outHeight;
  SDL_Rect target;
  int preScaleX, preScaleY;
  bool smooth;
};

// A pixel screen takes the largest whole scale that fits: 1920x1080 allows 2.25, so 2 gives
// 1280x960 with margins of 320 and 60. Below 1x it shrinks by a fraction and is smoothed. Text
// fills the largest 4:3 area, here 1440x1080 with a margin of 240. Its pre-scale is the ratio
// rounded up: 1440 / 640 = 2.25 and 1080 / 400 = 2.7 both give 3.
TEST(WindowPlacement, PixelScreenIsIntegerScaledAndTextFillsTheFourByThreeArea) {
  const std::vector<PlacementCase> cases = {
      {"pixel screen at 1x", 640, 480, true, 640, 480, {0, 0, 640, 480}, 1, 1, false},
      {"pixel screen letterboxed", 640, 480, true, 1920, 1080, {320, 60, 1280, 960}, 1, 1, false},
      {"pixel screen on a HiDPI output", 640, 480, true, 1280, 960, {0, 0, 1280, 960}, 1, 1, false},
      {"pixel screen below 1x", 640, 480, true, 320, 300, {0, 30, 320, 240}, 1, 1, true},
      {"80x25 at 1x", 640, 400, false, 640, 480, {0, 0, 640, 480}, 1, 2, true},
      {"80x43 at 2x", 640, 344, false, 1280, 960, {0, 0, 1280, 960}, 2, 3, true},
      {"80x25 in a wide window", 640, 400, false, 1920, 1080, {240, 0, 1440, 1080}, 3, 3, true},
  };
  for (const PlacementCase& c : cases) {
    const FramePlacement p =
        placeFrame(c.frameWidth, c.frameHeight, c.pixelScreen, c.outWidth, c.outHeight, 8192);
    EXPECT_EQ(p.target.x, c.target.x) << c.what;
    EXPECT_EQ(p.target.y, c.target.y) << c.what;
    EXPECT_EQ(p.target.w, c.target.w) << c.what;
    EXPECT_EQ(p.target.h, c.target.h) << c.what;
    EXPECT_EQ(p.preScaleX, c.preScaleX) << c.what;
    EXPECT_EQ(p.preScaleY, c.preScaleY) << c.what;
    EXPECT_EQ(p.smooth, c.smooth) << c.what;
  }
}

// The 4:3 area is 5760x4320, which would need factors of 9 and 13, or 5760 by 4472 pixels. Both
// pass 4096, so the factors must stay at or below 6 and 11, and never fall to 0.
TEST(WindowPlacement, IntermediateNeverExceedsTheRendererLimit) {
  const FramePlacement p = placeFrame(640, 344, false, 7680, 4320, 4096);
  EXPECT_LE(640 * p.preScaleX, 4096);
  EXPECT_LE(344 * p.preScaleY, 4096);
  EXPECT_GE(p.preScaleX, 1);
  // An output of no size must give an empty target.
  const FramePlacement none = placeFrame(640, 480, true, 0, 0, 4096);
  EXPECT_EQ(none.target.w, 0);
}

}  // namespace
}  // namespace tesorivo
