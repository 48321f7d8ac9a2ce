/*
 * Checks how SDL's key presses, typed text and pasted text turn into the keys a PC program reads.
 * A press goes through mapSdlKeyDown, which gives a key to push, an action for the host, or
 * nothing when the text input will bring the character. Text and pastes go into a KeyboardQueue as
 * CP850 bytes, and the helpers typed and pasted empty that queue again to compare its codes. The
 * press and text halves must agree, or a character would arrive twice or not at all.
 */
#include "hosts/window/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_support.hpp"

namespace tesorivo {
namespace {

struct PressCase {
  const char* what;
  SDL_Keycode sym;
  Uint16 modifiers;
  // Left empty where the press gives no key; those cases compare the action alone.
  KeyText expected;
};

// Modifiers matter key by key: Ctrl turns Left from 75 into 115, while Shift leaves Up at 72 and
// gives Tab the code 15. Without Num Lock the keypad stands for the arrows and editing keys, so
// keypad 8 is Up, 72.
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
    // These keys type no character, so the press must not ask for a text to be dropped.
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
    // SDL's key codes for letters are their lower case ASCII values, so the cast is enough. The
    // place in the alphabet is the control code: c gives 99 - 97 + 1 = 3, and z gives 26. These
    // cases hold the right Ctrl, the ones above the left.
    cases.push_back({"Ctrl+letter", static_cast<SDL_Keycode>(letter), KMOD_RCTRL,
                     key::character(static_cast<std::uint8_t>(letter - 'a' + 1))});
  }
  for (const PressCase& c : cases) {
    const SdlKeyPress press = mapSdlKeyDown(c.sym, c.modifiers);
    // The letter cases share one label, so the key code is what tells them apart in a failure.
    EXPECT_EQ(press.action, SdlKeyPress::PushKey) << c.what << " " << c.sym;
    EXPECT_EQ(test::keyCodes(press.key), test::keyCodes(c.expected)) << c.what << " " << c.sym;
  }
}

// The character depends on the keyboard layout, which the text input has already applied; a key
// pushed here as well would type it twice. The right Alt with a letter counts as AltGr for that
// reason, and the keypad types digits once Num Lock is on.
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

// Either Alt turns Enter, which alone gives character 13, into the full screen switch.
TEST(SdlKeys, HostKeysNeverReachTheProgram) {
  EXPECT_EQ(mapSdlKeyDown(SDLK_RETURN, KMOD_LALT).action, SdlKeyPress::ToggleFullscreen);
  EXPECT_EQ(mapSdlKeyDown(SDLK_KP_ENTER, KMOD_RALT).action, SdlKeyPress::ToggleFullscreen);
  EXPECT_EQ(mapSdlKeyDown(SDLK_PRINTSCREEN, 0).action, SdlKeyPress::SaveScreenshot);
  EXPECT_EQ(mapSdlKeyDown(SDLK_PRINTSCREEN, KMOD_LSHIFT).action, SdlKeyPress::SaveScreenshot);
}

TEST(SdlKeys, AltLetterIsThePcAltKeyAndDropsItsText) {
  const SdlKeyPress altX = mapSdlKeyDown(SDLK_x, KMOD_LALT);
  EXPECT_EQ(altX.action, SdlKeyPress::PushKey);
  EXPECT_EQ(test::keyCodes(altX.key), test::keyCodes(key::extended(45)));
  // SDL may still send the letter as text after the press, and the program would then read an x
  // after its Alt+X.
  EXPECT_TRUE(altX.swallowText);
  EXPECT_EQ(test::keyCodes(mapSdlKeyDown(SDLK_1, KMOD_LALT).key), test::keyCodes(key::extended(120)));
  EXPECT_EQ(test::keyCodes(mapSdlKeyDown(SDLK_F4, KMOD_LALT).key), test::keyCodes(key::extended(107)));
}

std::vector<int> typed(std::string_view utf8Text) {
  KeyboardQueue keys;
  pushTextInput(utf8Text, keys);
  std::vector<int> codes;
  while (!keys.empty()) {
    const KeyText key = keys.take();
    // A typed character is one byte; reading key[0] alone would hide a second one.
    EXPECT_EQ(key.size(), 1u);
    // CP850's accented letters lie above 127 and would come out negative where char is signed: 133
    // would read as -123.
    codes.push_back(static_cast<unsigned char>(key[0]));
  }
  return codes;
}

TEST(SdlKeys, TextInputBecomesCp850Characters) {
  EXPECT_EQ(typed("à"), std::vector<int>{133});
  EXPECT_EQ(typed("ù"), std::vector<int>{151});
  EXPECT_EQ(typed("èéìò"), (std::vector<int>{138, 130, 141, 149}));
  // Six bytes of UTF-8 make five keys, as ì takes two bytes but is the single code 141.
  EXPECT_EQ(typed("Sì, 1"), (std::vector<int>{'S', 141, ',', ' ', '1'}));
}

TEST(SdlKeys, TextInputDropsWhatCp850LacksAndWhatWouldBeAControlKey) {
  EXPECT_TRUE(typed("€").empty());                 // CP850 has no euro sign
  EXPECT_TRUE(typed("\xF0\x9F\x98\x80").empty());  // an emoji
  EXPECT_TRUE(typed("☺").empty());                 // the PC's glyph for code 1, which is Ctrl+A
  EXPECT_TRUE(typed("\x7F").empty());
  // The literal is in two parts because a hex escape runs on over hex digits, and b is one.
  EXPECT_EQ(typed("a\xFF"
                  "b"),
            (std::vector<int>{'a', 'b'}));  // a broken byte is skipped
}

std::vector<int> pasted(std::string_view utf8Text) {
  KeyboardQueue keys;
  const int count = pushPastedText(utf8Text, keys);
  std::vector<int> codes;
  while (!keys.empty()) codes.push_back(static_cast<unsigned char>(keys.take()[0]));
  // The count returned must be that of the keys queued, not of the bytes or characters in the
  // text.
  EXPECT_EQ(count, static_cast<int>(codes.size()));
  return codes;
}

TEST(SdlKeys, APasteTypesItsFirstLineAndNeverEnter) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> keys;
  };
  // Dropped characters do not end the paste, but a CR or LF does: "città €5" loses the euro sign
  // and still types its 5, while "12\n34" types 12. The byte C3 opens a two-byte character that b
  // cannot complete, so it is skipped and the b kept.
  const std::vector<Case> cases = {
      {"a number", "1250.5", {'1', '2', '5', '0', '.', '5'}},
      {"stops at the line end", "12\n34", {'1', '2'}},
      {"stops at a CR too", "7\r\n8", {'7'}},
      {"a line end first: nothing", "\nabc", {}},
      {"only CP850 characters", "città €5", {'c', 'i', 't', 't', 133, ' ', '5'}},
      {"no tabs or control keys",
       "a\tb\x1b"
       "c",
       {'a', 'b', 'c'}},
      {"a broken byte is skipped",
       "a\xC3"
       "b",
       {'a', 'b'}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pasted(c.text), c.keys) << c.what;
  // Holds while kMaxPastedKeys is no more than the 10000 characters given.
  EXPECT_EQ(pasted(std::string(10000, '9')).size(), static_cast<std::size_t>(kMaxPastedKeys));
}

TEST(SdlKeys, ShiftInsertPastesAndF12SavesTheScreen) {
  EXPECT_EQ(mapSdlKeyDown(SDLK_INSERT, KMOD_LSHIFT).action, SdlKeyPress::PasteClipboard);
  // Without Num Lock the keypad's 0 is Insert, so it pastes with Shift too.
  EXPECT_EQ(mapSdlKeyDown(SDLK_KP_0, KMOD_RSHIFT).action, SdlKeyPress::PasteClipboard);
  // Ctrl held as well makes it a key for the program again.
  EXPECT_EQ(mapSdlKeyDown(SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT).action, SdlKeyPress::PushKey);
  EXPECT_EQ(mapSdlKeyDown(SDLK_F12, 0).action, SdlKeyPress::SaveScreenshot);
  EXPECT_EQ(mapSdlKeyDown(SDLK_F12, KMOD_LSHIFT).action, SdlKeyPress::SaveScreenshot);
  // F12 is kept by the host, but its neighbour F11 still reaches the program.
  EXPECT_EQ(test::keyCodes(mapSdlKeyDown(SDLK_F11, 0).key), test::keyCodes(key::extended(133)));
}

}  // namespace
}  // namespace tesorivo
