#include "hosts/window/sdl_keys.hpp"

#include <optional>

#include "hosts/keys/pc_keys.hpp"

namespace tesorivo {

namespace {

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
  if (sym >= SDLK_F1 && sym <= SDLK_F11)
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
  // Right Alt is AltGr on most layouts, which types characters; only left Alt makes Alt+letter.
  const PressModifiers held{(modifiers & KMOD_SHIFT) != 0, ctrl,
                            (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0,
                            (modifiers & KMOD_LALT) != 0};
  const bool numLock = (modifiers & KMOD_NUM) != 0;

  // Most desktops take PrtSc for themselves: F12 saves too.
  if (sym == SDLK_PRINTSCREEN || sym == SDLK_F12) return {SdlKeyPress::SaveScreenshot, {}, false};
  if ((sym == SDLK_INSERT || (sym == SDLK_KP_0 && !numLock)) && held.shift && !held.ctrl && !held.alt)
    return {SdlKeyPress::PasteClipboard, {}, false};
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && held.alt)
    return {SdlKeyPress::ToggleFullscreen, {}, false};

  PressedKey pressed;
  if (const auto pc = navigationKey(sym, numLock)) {
    pressed = {PressedKey::Pc, *pc, 0};
  } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
    pressed.kind = PressedKey::Enter;
  } else if (sym == SDLK_ESCAPE) {
    pressed.kind = PressedKey::Escape;
  } else if (sym == SDLK_BACKSPACE) {
    pressed.kind = PressedKey::Backspace;
  } else if (sym >= 0x20 && sym < 0x7F) {
    pressed.character = static_cast<char>(sym);
  } else {
    return {};
  }
  KeyText key = pressedKeyText(pressed, held);
  if (key.empty()) return {};
  // Alt+letter also makes a text input of the letter, which must not arrive as a key of its own.
  const bool swallowText = pressed.kind == PressedKey::Character && !ctrl;
  return {SdlKeyPress::PushKey, std::move(key), swallowText};
}

}  // namespace tesorivo
