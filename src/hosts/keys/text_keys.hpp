#pragma once
#include <string_view>

#include "machine/keyboard.hpp"

namespace tesorivo {

// The characters of one text input of the host (the window's, the page's) as CP850 key texts.
// Characters CP850 lacks are dropped, and so are those that would arrive as control codes. Returns
// how many keys were pushed.
int pushTextInput(std::string_view utf8Text, KeyboardQueue& keys);

// A paste typed as keys: the text up to its first line end (so a paste never presses Enter), at most
// kMaxPastedKeys of it, the characters CP850 has. Returns how many keys were pushed.
inline constexpr int kMaxPastedKeys = 256;
int pushPastedText(std::string_view utf8Text, KeyboardQueue& keys);

}  // namespace tesorivo
