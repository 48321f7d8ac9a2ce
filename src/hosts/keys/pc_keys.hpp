#pragma once
#include "machine/keyboard.hpp"

namespace tesorivo {

// The PC keys that make no character of their own (Tab aside), named apart from any host's codes,
// so the window and the terminal give the same key texts.
enum class PcKey {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Tab,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key text the PC BIOS gives for the key with the modifiers held (Alt wins over Ctrl, Ctrl over
// Shift, as in the BIOS): plain Tab is the character 9, everything else code 0 and a scan code.
KeyText pcKeyText(PcKey key, KeyModifiers modifiers);

// Alt with a letter (either case) or a digit: code 0 and the scan code of that key on the PC.
// The empty text for any other character.
KeyText altCharacterKey(char character);

// A key press as every host names it before the PC turns it into a key text: a PcKey, Enter, Esc,
// Backspace, or a key that types a character, named by the unshifted ASCII character on it ('a' to
// 'z', '0' to '9', '[', '\\', ']', '-').
struct PressedKey {
  enum Kind { Pc, Enter, Escape, Backspace, Character } kind = Character;
  PcKey pc = PcKey::Tab;  // for Pc
  char character = 0;     // for Character
};

struct PressModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;      // any Alt that is not AltGr
  bool leftAlt = false;  // the Alt that makes Alt+letter (right Alt is AltGr on most layouts)
};

// The key text of a press, as the window and the page give it. The empty text for a key that types a
// character (its character comes as the host's text input, so the layout decides it) and for one
// that means nothing to the PC.
KeyText pressedKeyText(PressedKey key, PressModifiers modifiers);

}  // namespace tesorivo
