#pragma once
// A note the host has for the user before the program starts (what the first run made), shown on
// a text screen of its own until a key: in a window or a terminal standard error is seen late or not
// at all.
#include <string_view>

#include "machine/device.hpp"
#include "machine/keyboard.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// The note on an 80x25 text screen: a heading, the note in lines broken at spaces (a word longer
// than a line is cut), then the line that asks for a key. The note is UTF-8; a character the PC's
// code page lacks shows as '?'.
void writeNoteScreen(ScreenMemory& screen, std::string_view utf8Note);

// Shows the note on the device, in `screen`, until a key is pressed. Keys the device had before
// (typed before the program started) go on to `typedAhead` for the program; the key that ends the
// note is dropped, and those that came with it go on too; Ctrl+C as that key ends the run
// (Stopped) as it does at the terminal's size notice.
// The screen is then blank again, as a new machine's.
void showNoteUntilKey(Device& device, ScreenMemory& screen, KeyboardQueue& typedAhead,
                      std::string_view utf8Note);

}  // namespace tesorivo
