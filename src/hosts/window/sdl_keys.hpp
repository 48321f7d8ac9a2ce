#pragma once
#include <SDL.h>

#include "hosts/keys/text_keys.hpp"
#include "machine/keyboard.hpp"

namespace tesorivo {

// What one SDL key press means. Keys that type a character give Nothing: their character arrives
// through SDL's text input, so the layout decides it and no key is counted twice.
struct SdlKeyPress {
  enum Action { Nothing, PushKey, ToggleFullscreen, SaveScreenshot, PasteClipboard } action = Nothing;
  KeyText key;               // for PushKey
  bool swallowText = false;  // the text input this press also makes must be dropped (Alt+letter)
};

SdlKeyPress mapSdlKeyDown(SDL_Keycode sym, Uint16 modifiers);

}  // namespace tesorivo
