/*
 * Turns an account file's bytes from UTF-8 into CP850 and back, one character at a time. The way
 * to CP850 reads the text twice: the first pass only settles whether it is UTF-8 beyond plain
 * ASCII, the second converts and stops at the first character CP850 lacks. looksLikeUtf8Text runs
 * that same conversion, so test and conversion cannot disagree.
 */
#include "hosts/files/book_text.hpp"

#include <optional>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

BookText cp850FromUtf8Book(std::string_view bytes) {
  BookText result;
  std::string_view text = bytes;
  const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (marked) text.remove_prefix(kByteOrderMark.size());
  bool beyondAscii = marked;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    std::size_t length = 0;
    // One bad sequence returns the default result, AsIs with empty bytes, so the caller has to go
    // on with its own input.
    if (!decodeUtf8(text, at, character, length)) return result;
    beyondAscii = beyondAscii || character >= 0x80;
    at += length;
  }
  if (!beyondAscii) return result;

  std::string out;
  out.reserve(text.size());
  std::size_t line = 1;
  for (std::size_t at = 0; at < text.size();) {
    char32_t character = 0;
    std::size_t length = 0;
    // The result needs no check: the first pass has decoded this same text to its end.
    decodeUtf8(text, at, character, length);
    at += length;
    if (character == '\n') ++line;
    // ASCII is the same in both, line ends and all.
    if (character < 0x80) {
      out += static_cast<char>(character);
      continue;
    }
    const std::optional<std::uint8_t> code = unicodeToCp850(character);
    if (!code) {
      result.kind = BookText::Kind::Refused;
      result.refused = character;
      result.line = line;
      return result;
    }
    out += static_cast<char>(*code);
  }
  result.kind = BookText::Kind::Converted;
  result.bytes = std::move(out);
  return result;
}

bool looksLikeUtf8Text(std::string_view bytes) {
  return cp850FromUtf8Book(bytes).kind != BookText::Kind::AsIs;
}

std::string utf8FromCp850Book(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80) {
      out += c;
    } else {
      appendUtf8(out, cp850ToUnicode(code));
    }
  }
  return out;
}

std::string codePointName(char32_t character) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Takes the lowest four bits first and puts each digit in front, to at least four: 0xE9 gives 9,
  // E, 0, 0, so U+00E9.
  for (char32_t rest = character; rest != 0 || digits.size() < 4; rest >>= 4) {
    digits.insert(digits.begin(), kHex[rest & 15]);
  }
  return "U+" + digits;
}

}  // namespace tesorivo
