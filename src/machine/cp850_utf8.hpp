#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/cp850.hpp"

namespace tesorivo {

// Strict UTF-8 for the key scripts and text dumps.

// Appends the UTF-8 form of a Unicode character.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A PC text in UTF-8: each byte becomes the glyph the PC shows for it, so no byte acts as a control
// character where the text goes.
inline std::string cp850ToUtf8(std::string_view cp850Text) {
  std::string out;
  out.reserve(cp850Text.size());
  for (char c : cp850Text) appendUtf8(out, cp850ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Decodes the character at text[at] into character and its byte length. False for a malformed,
// truncated, overlong or surrogate sequence, or one beyond U+10FFFF.
inline bool decodeUtf8(std::string_view text, std::size_t at, char32_t& character, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t first = byte(at);
  char32_t minimum = 0;
  if (first < 0x80) {
    character = first;
    length = 1;
    return true;
  } else if ((first & 0xE0) == 0xC0) {
    character = first & 0x1F;
    length = 2;
    minimum = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    character = first & 0x0F;
    length = 3;
    minimum = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    character = first & 0x07;
    length = 4;
    minimum = 0x10000;
  } else {
    return false;
  }
  if (at + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    character = (character << 6) | (byte(at + i) & 0x3F);
  }
  return character >= minimum && character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
}

}  // namespace tesorivo
