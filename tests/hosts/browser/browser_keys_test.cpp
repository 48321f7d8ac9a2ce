/*
 * Checks how mapBrowserKeyDown answers a browser key event: with a key text for the program, with
 * a switch of full screen, or by passing the event to the browser. Events are built from the
 * browser's key and code strings, and small helpers add the modifiers. Each case is one call on
 * one event, so the rows of the tables do not depend on their order.
 */
#include "hosts/browser/browser_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_support.hpp"

namespace tesorivo {
namespace {

BrowserKeyEvent plain(std::string_view key, std::string_view code = "") { return {key, code}; }
// Takes and returns the event by value, as the two helpers below do, so modifiers can be nested
// around one plain event without changing it.
BrowserKeyEvent withCtrl(BrowserKeyEvent event) {
  event.ctrl = true;
  return event;
}
BrowserKeyEvent withShift(BrowserKeyEvent event) {
  event.shift = true;
  return event;
}
BrowserKeyEvent withAlt(BrowserKeyEvent event) {
  event.alt = true;
  return event;
}

struct KeyCase {
  const char* what;
  BrowserKeyEvent event;
  KeyText expected;
};

TEST(BrowserKeys, KeysTheProgramUsesGiveTheWindowsKeyTexts) {
  BrowserKeyEvent altGraph = plain("[", "BracketLeft");
  altGraph.altGraph = true;
  // For Ctrl the letter the layout gives comes first, so z on the key KeyY yields 26; only when
  // key is no plain letter, as with ç, does the code KeyC decide. Ctrl and Alt held together type
  // the character itself, not a Ctrl or Alt combination. Accented letters arrive as UTF-8 and
  // leave as one CP850 byte: C3 A0 becomes 133.
  const std::vector<KeyCase> cases = {
      {"Up", plain("ArrowUp"), key::extended(72)},
      {"Ctrl+Left", withCtrl(plain("ArrowLeft")), key::extended(115)},
      {"Ctrl+End", withCtrl(plain("End")), key::extended(117)},
      {"Shift+Up stays Up", withShift(plain("ArrowUp")), key::extended(72)},
      {"Del", plain("Delete"), key::extended(83)},
      {"Ins", plain("Insert"), key::extended(82)},
      {"F1", plain("F1"), key::extended(59)},
      {"F10", plain("F10"), key::extended(68)},
      {"Tab", plain("Tab"), key::character(9)},
      {"Shift+Tab", withShift(plain("Tab")), key::extended(15)},
      {"Enter", plain("Enter"), key::character(13)},
      {"Ctrl+Enter", withCtrl(plain("Enter")), key::character(10)},
      {"Esc", plain("Escape"), key::character(27)},
      {"Backspace", plain("Backspace"), key::character(8)},
      {"Ctrl+C", withCtrl(plain("c", "KeyC")), key::character(3)},
      {"Ctrl+Shift+C", withCtrl(withShift(plain("C", "KeyC"))), key::character(3)},
      {"Ctrl with the layout's letter", withCtrl(plain("z", "KeyY")), key::character(26)},
      {"Ctrl with a key that is no letter here", withCtrl(plain("ç", "KeyC")), key::character(3)},
      {"Ctrl+2 is the NUL key", withCtrl(plain("2", "Digit2")), key::extended(3)},
      {"Alt+X", withAlt(plain("x", "KeyX")), key::extended(45)},
      {"Alt+1", withAlt(plain("1", "Digit1")), key::extended(120)},
      {"a", plain("a", "KeyA"), key::character('a')},
      {"Shift+a", withShift(plain("A", "KeyA")), key::character('A')},
      {"space", plain(" ", "Space"), key::character(' ')},
      {"a grave", plain("\xC3\xA0", "Quote"), key::character(133)},
      {"u grave", plain("\xC3\xB9", "Backslash"), key::character(151)},
      {"e acute", withShift(plain("\xC3\xA9", "BracketLeft")), key::character(130)},
      {"AltGr as Ctrl and Alt types its character", withAlt(withCtrl(plain("@", "Semicolon"))),
       key::character('@')},
      {"AltGr", altGraph, key::character('[')},
      {"a character CP850 lacks is taken and gives nothing", plain("\xE2\x82\xAC", "KeyE"), KeyText{}},
  };
  for (const KeyCase& c : cases) {
    const BrowserKeyPress press = mapBrowserKeyDown(c.event);
    // Asked of the euro sign too: its key text is empty, but the event still counts as taken and
    // is not passed on.
    EXPECT_EQ(press.action, BrowserKeyPress::PushKey) << c.what;
    EXPECT_EQ(press.key, c.expected) << c.what << ": got " << test::keyCodes(press.key);
  }
}

TEST(BrowserKeys, TheBrowserKeepsCompositionItsShortcutsAndKeysThePcLacks) {
  // The same key without the flag gives "a" in the test above, so here the flag alone decides.
  BrowserKeyEvent composing = plain("a", "KeyA");
  composing.composing = true;
  BrowserKeyEvent meta = plain("c", "KeyC");
  meta.meta = true;
  const std::vector<std::pair<const char*, BrowserKeyEvent>> cases = {
      {"dead key", plain("Dead", "BracketLeft")},
      {"input method", plain("Process", "KeyA")},
      {"while composing", composing},
      {"system shortcut", meta},
      {"Shift alone", withShift(plain("Shift", "ShiftLeft"))},
      {"F11 stays the browser's full screen", plain("F11")},
      {"F12", plain("F12")},
      {"Ctrl with a key the PC gives nothing for", withCtrl(plain("+", "Equal"))},
      {"Alt with punctuation", withAlt(plain(",", "Comma"))},
  };
  for (const auto& [what, event] : cases) {
    EXPECT_EQ(mapBrowserKeyDown(event).action, BrowserKeyPress::Pass) << what;
  }
}

TEST(BrowserKeys, AltEnterTogglesFullScreenAsInTheWindow) {
  // With Alt, Enter yields no key text for the program, unlike Enter alone (13) or with Ctrl (10).
  EXPECT_EQ(mapBrowserKeyDown(withAlt(plain("Enter"))).action, BrowserKeyPress::ToggleFullscreen);
}

}  // namespace
}  // namespace tesorivo
