#include "hosts/keys/text_keys.hpp"

#include <limits>
#include <optional>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

int pushCharacters(std::string_view utf8Text, KeyboardQueue& keys, int limit) {
  int pushed = 0;
  std::size_t at = 0;
  while (at < utf8Text.size() && pushed < limit) {
    char32_t character = 0;
    std::size_t length = 1;
    if (!decodeUtf8(utf8Text, at, character, length)) {
      // A host hands whole characters; a broken byte is skipped rather than guessed at.
      ++at;
      continue;
    }
    at += length;
    if (character < 0x20 || character == 0x7F) continue;
    const std::optional<std::uint8_t> code = unicodeToCp850(character);
    // Codes below 32 and 127 are keys of their own (Ctrl+letters, Esc); text never makes them.
    if (!code || *code < 32 || *code == 127) continue;
    keys.push(key::character(*code));
    ++pushed;
  }
  return pushed;
}

}  // namespace

int pushTextInput(std::string_view utf8Text, KeyboardQueue& keys) {
  return pushCharacters(utf8Text, keys, std::numeric_limits<int>::max());
}

int pushPastedText(std::string_view utf8Text, KeyboardQueue& keys) {
  return pushCharacters(utf8Text.substr(0, utf8Text.find_first_of("\r\n")), keys, kMaxPastedKeys);
}

}  // namespace tesorivo
