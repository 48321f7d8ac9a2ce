#pragma once
// What a key press on the page means to the PC, from the KeyboardEvent's fields alone, so that the
// page gives the same key texts as the window on any keyboard layout.
#include <string_view>

#include "machine/keyboard.hpp"

namespace tesorivo {

struct BrowserKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "a", "à", "Enter", "ArrowUp", "Dead", ...
  std::string_view code;  // KeyboardEvent.code: the physical key, "KeyA", "Digit2", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;   // getModifierState("AltGraph")
  bool meta = false;       // the system's own shortcuts
  bool composing = false;  // KeyboardEvent.isComposing: a dead key or an input method is at work
};

struct BrowserKeyPress {
  enum Action {
    Pass,              // the browser keeps the key: composition, its own shortcuts, keys the PC lacks
    PushKey,           // `key` goes to the program (it may be empty: a character CP850 lacks)
    ToggleFullscreen,  // Alt+Enter, as in the window
  } action = Pass;
  KeyText key;
};

BrowserKeyPress mapBrowserKeyDown(const BrowserKeyEvent& event);

}  // namespace tesorivo
