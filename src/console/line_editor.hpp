#pragma once
// The PC's line editor, as the prompts run it: the entry is edited in place on the screen until
// Enter, with the editing keys of the PC and a 255-character limit.
#include <optional>
#include <string>

#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "text/text_writer.hpp"

namespace tesorivo {

// What a key does to the entry.
enum class EditAction {
  Ignore,
  Type,            // a printable character, written over or inserted
  Tab,             // spaces up to the next multiple of 8
  Backspace,       // the character before the cursor (at the start: the one under it)
  DeleteAtCursor,  // Del
  ClearEntry,      // Esc, Ctrl+U
  ClearToEnd,      // Ctrl+End, Ctrl+E
  Left,            // these movements also end insert mode
  Right,           // past the end, a space is added
  WordLeft,        // Ctrl+Left, Ctrl+B
  WordRight,       // Ctrl+Right, Ctrl+F
  Home,            // Home, Ctrl+K
  End,
  ToggleInsert,  // Ins, Ctrl+R
  Refuse,        // Up, Down: the bell
  Enter,
  Break,  // Ctrl+C: the run stops
};
EditAction editActionOf(const KeyText& key);

// Edits an entry from the writer's cursor, with the machine's keys, and returns it once Enter is
// pressed, the cursor on the line after it. After Ctrl+C: nothing, the cursor where the entry ends.
std::optional<std::string> editLine(TextWriter& text, Machine& machine);

}  // namespace tesorivo
