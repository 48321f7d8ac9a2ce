#pragma once
#include <SDL.h>

#include <string_view>

#include "machine/keyboard.hpp"

namespace tesorivo {

// What one SDL key press means. Keys that type a character give Nothing: their character arrives
// through SDL's text input, so the layout decides it and no key is counted twice.
struct SdlKeyPress {
  enum Action { Nothing, PushKey, ToggleFullscreen, SaveScreenshot } action = Nothing;
  KeyText key;               // for PushKey
  bool swallowText = false;  // the text input this press also makes must be dropped (Alt+letter)
};

SdlKeyPress mapSdlKeyDown(SDL_Keycode sym, Uint16 modifiers);

// The characters of one SDL text input event as CP850 key texts. Characters CP850 lacks are dropped,
// and so are those that would arrive as control codes. Returns how many keys were pushed.
int pushTextInput(std::string_view utf8Text, KeyboardQueue& keys);

}  // namespace tesorivo
