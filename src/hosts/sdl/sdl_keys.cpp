/*
 * Turns SDL's keyboard events into the keys the program's queue takes, by two ways that must not
 * overlap, or a key would be entered twice. mapSdlKeyDown takes the presses that make no text:
 * navigation and function keys, Enter, Esc, Backspace, and Ctrl or left Alt with a character.
 * Plain characters get an empty result there and come through pushTextInput instead, which turns
 * UTF-8 into code page 850.
 */
#include "hosts/sdl/sdl_keys.hpp"

#include <optional>

#include "hosts/pc_keys.hpp"
#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

SdlKeyPress push(KeyText key) { return {SdlKeyPress::PushKey, std::move(key), false}; }

std::optional<PcKey> navigationKey(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_UP:
      return PcKey::Up;
    case SDLK_DOWN:
      return PcKey::Down;
    case SDLK_LEFT:
      return PcKey::Left;
    case SDLK_RIGHT:
      return PcKey::Right;
    case SDLK_HOME:
      return PcKey::Home;
    case SDLK_END:
      return PcKey::End;
    case SDLK_PAGEUP:
      return PcKey::PageUp;
    case SDLK_PAGEDOWN:
      return PcKey::PageDown;
    case SDLK_INSERT:
      return PcKey::Insert;
    case SDLK_DELETE:
      return PcKey::Delete;
    case SDLK_TAB:
      return PcKey::Tab;
    default:
      break;
  }
  // SDL numbers F1 to F12 in a row and PcKey has to do the same: F3 becomes PcKey::F1 + 2.
  if (sym >= SDLK_F1 && sym <= SDLK_F12)
    return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (sym - SDLK_F1));
  // With Num Lock on the keypad types digits, which come as text.
  if (numLock) return std::nullopt;
  switch (sym) {
    case SDLK_KP_8:
      return PcKey::Up;
    case SDLK_KP_2:
      return PcKey::Down;
    case SDLK_KP_4:
      return PcKey::Left;
    case SDLK_KP_6:
      return PcKey::Right;
    case SDLK_KP_7:
      return PcKey::Home;
    case SDLK_KP_1:
      return PcKey::End;
    case SDLK_KP_9:
      return PcKey::PageUp;
    case SDLK_KP_3:
      return PcKey::PageDown;
    case SDLK_KP_0:
      return PcKey::Insert;
    case SDLK_KP_PERIOD:
      return PcKey::Delete;
    default:
      return std::nullopt;
  }
}

}  // namespace

SdlKeyPress mapSdlKeyDown(SDL_Keycode sym, Uint16 modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // Right Alt is AltGr on most layouts, which types characters; only left Alt makes Alt+letter.
  const bool leftAlt = (modifiers & KMOD_LALT) != 0;
  // Either Alt counts, unless KMOD_MODE is set, which is SDL's mark for AltGr.
  const bool anyAlt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;

  if (sym == SDLK_PRINTSCREEN) return {SdlKeyPress::SaveScreenshot, {}, false};
  // Tested ahead of the switch below, which would push Alt+Enter as an ordinary Enter.
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && anyAlt)
    return {SdlKeyPress::ToggleFullscreen, {}, false};

  // Comes before the Ctrl and Alt branches, so that a press such as Ctrl+Left reaches pcKeyText
  // with its modifiers.
  if (const auto pc = navigationKey(sym, numLock)) return push(pcKeyText(*pc, {shift, ctrl, anyAlt}));

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return push(key::character(ctrl ? 10 : key::kEnter));
    case SDLK_ESCAPE:
      return push(key::character(key::kEsc));
    case SDLK_BACKSPACE:
      if (anyAlt) return push(key::extended(14));
      return push(key::character(ctrl ? 127 : key::kBackspace));
    default:
      break;
  }

  if (ctrl && !anyAlt) {
    // Ctrl+A to Ctrl+Z are the codes 1 to 26: for C, SDLK_c - SDLK_a + 1 is 3.
    if (sym >= SDLK_a && sym <= SDLK_z)
      return push(key::character(static_cast<std::uint8_t>(sym - SDLK_a + 1)));
    switch (sym) {
      case SDLK_LEFTBRACKET:
        return push(key::character(27));
      case SDLK_BACKSLASH:
        return push(key::character(28));
      case SDLK_RIGHTBRACKET:
        return push(key::character(29));
      case SDLK_6:
        return push(key::character(30));
      case SDLK_MINUS:
        return push(key::character(31));
      case SDLK_2:
        return push(key::extended(3));  // Ctrl+@, the NUL key
      default:
        return {};
    }
  }

  // Ctrl with Alt is left out because on Windows that pair acts as AltGr, whose character comes as
  // text.
  if (leftAlt && !ctrl) {
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) {
      // In these ranges sym is the character's ASCII code, so the cast keeps its value. This is
      // the one press built with true as its last field.
      return {SdlKeyPress::PushKey, altCharacterKey(static_cast<char>(sym)), true};
    }
  }
  return {};
}

// Returns the number of keys pushed, which may be less than the number of characters, as those
// without a usable code are dropped. For "è" two bytes are decoded and one key, code 138, is
// pushed.
int pushTextInput(std::string_view utf8Text, KeyboardQueue& keys) {
  int pushed = 0;
  std::size_t at = 0;
  while (at < utf8Text.size()) {
    char32_t character = 0;
    std::size_t length = 1;
    if (!decodeUtf8(utf8Text, at, character, length)) {
      // SDL hands whole characters; a broken byte is skipped rather than guessed at.
      ++at;
      continue;
    }
    at += length;
    // This tests the Unicode value. A character that passes may still have a code under 32 in
    // CP850, where signs such as a smiling face sit, so the code is tested again below.
    if (character < 0x20 || character == 0x7F) continue;
    const std::optional<std::uint8_t> code = unicodeToCp850(character);
    // Codes below 32 and 127 are keys of their own (Ctrl+letters, Esc); text never makes them.
    if (!code || *code < 32 || *code == 127) continue;
    keys.push(key::character(*code));
    ++pushed;
  }
  return pushed;
}

}  // namespace tesorivo
