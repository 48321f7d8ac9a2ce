/*
 * Wraps PNG bytes in terminal image sequences. The appenders add to the caller's string and never
 * clear it, so several sequences can share one buffer. Both picture writers rely on the base64
 * encoder: kitty's encodes into a string of its own, which it then cuts into chunks, while
 * iTerm2's encodes straight into the output.
 */
#include "hosts/terminal/image_escapes.hpp"

#include <algorithm>

namespace tesorivo {

namespace {

constexpr std::size_t kKittyChunk = 4096;  // base64 characters; a multiple of 4

// Rounds up to whole groups of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, padding
// included.
std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace

void appendBase64(std::string_view bytes, std::string& out) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + base64Length(bytes.size()));
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(group >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return;
  // One or two bytes remain, with zero bits filling the group: the single byte 0x4D becomes
  // "TQ==".
  std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
  if (left == 2) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
  out += kDigits[(group >> 18) & 63];
  out += kDigits[(group >> 12) & 63];
  out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
  out += '=';
}

void appendKittyImage(std::string_view png, std::uint32_t id, std::string& out) {
  std::string encoded;
  appendBase64(png, encoded);
  std::size_t at = 0;
  // The body runs at least once, so an empty PNG still sends one closing chunk with m=0.
  do {
    const std::size_t length = std::min(kKittyChunk, encoded.size() - at);
    const bool last = at + length >= encoded.size();
    out += "\x1b_G";
    if (at == 0) out += "a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2,C=1,";
    out += last ? "m=0;" : "m=1;";
    out.append(encoded, at, length);
    out += "\x1b\\";
    at += length;
  } while (at < encoded.size());
}

void appendKittyDelete(std::uint32_t id, std::string& out) {
  out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void appendItermImage(std::string_view png, int columns, int rows, std::string& out) {
  out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(columns) +
         ";height=" + std::to_string(rows) + ";preserveAspectRatio=0;doNotMoveCursor=1:";
  appendBase64(png, out);
  out += '\a';
}

}  // namespace tesorivo
