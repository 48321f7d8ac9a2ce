#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/keyboard.hpp"

namespace tesorivo {

// A point in a headless run where the script waits for the program to wait with no key queued;
// then it may take a snapshot, and the keys after it are typed.
struct KeyBarrier {
  std::string snapshotName;   // NAME of {SNAP:NAME}; empty for {IDLE}
  std::vector<KeyText> keys;  // typed when the barrier fires
};

// The keys of a headless run: those typed before the program starts, then one group per barrier.
struct KeyScript {
  std::vector<KeyText> typeAhead;
  std::vector<KeyBarrier> barriers;
};

struct KeyScriptError {
  enum class Problem { None, UnclosedBrace, UnknownKeyName, BadSnapshotName, InvalidUtf8, NotInCp850 };
  int line = 0;  // 1-based; columns count characters, not bytes
  int column = 0;
  Problem problem = Problem::None;
  std::string detail;   // the braces' name (ASCII, "?" for any other byte), or the character ("U+20AC")
  std::string message;  // in English: "unknown key name {ENTRE}"
};

// The script text is UTF-8: each character types its CP850 key, line ends are skipped, named keys
// and barriers stand in braces ({ENTER}, {F1}, {CTRL+A}, {IDLE}, {SNAP:NAME}) and "{{" types "{".
std::optional<KeyScript> parseKeyScript(std::string_view text, KeyScriptError& error);

// "line 3, column 7: unknown key name {ENTRE}"
std::string describe(const KeyScriptError& error);

// A key as the script would write it: "a", "à" (in UTF-8), "{{", "{ENTER}", "{CTRL+C}".
std::string keyScriptText(const KeyText& key);

}  // namespace tesorivo
