/*
 * Turns a UTF-8 line into CP850, works out a box for it at the bottom left of the output, and
 * paints both into the pixels. The steps run in that order: layoutOverlay counts one glyph per
 * byte, which holds only for the text overlayTextOf returns, and drawOverlay trusts the layout's
 * box without checking it against the buffer.
 */
#include "hosts/sdl/window_overlay.hpp"

#include <algorithm>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/font.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

namespace {

constexpr std::uint32_t kBoxColour = 0xFF000000u | 0x0000AA;     // the PC's blue
constexpr std::uint32_t kBorderColour = 0xFF000000u | 0x55FFFF;  // light cyan
constexpr std::uint32_t kTextColour = 0xFF000000u | 0xFFFFFF;
constexpr std::string_view kCut = "...";

}  // namespace

std::string overlayTextOf(std::string_view utf8) {
  std::string text;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t character = 0;
    std::size_t length = 1;
    if (!decodeUtf8(utf8, at, character, length)) {
      text += '?';
      // Skipping a single byte after a failed decode keeps the loop moving and lets it pick up
      // again at the next valid character.
      ++at;
      continue;
    }
    at += length;
    const auto code = character >= 0x20 && character != 0x7F ? unicodeToCp850(character) : std::nullopt;
    text += code && *code >= 0x20 ? static_cast<char>(*code) : '?';
  }
  return text;
}

OverlayLayout layoutOverlay(std::string_view cp850Text, PixelSize output) {
  OverlayLayout layout;
  layout.scale = std::clamp(output.height / kPixelHeight, 1, 4);
  const int glyphWidth = 8 * layout.scale;
  const int padding = 4 * layout.scale;
  const int margin = 8 * layout.scale;
  const int roomInGlyphs = (output.width - 2 * margin - 2 * padding) / glyphWidth;
  const int height = 16 * layout.scale + 2 * padding;
  // Needs room for the dots and at least 8 more characters; otherwise the box stays empty and
  // drawOverlay paints nothing.
  if (roomInGlyphs < static_cast<int>(kCut.size()) + 8 || output.height < height + 2 * margin ||
      cp850Text.empty()) {
    return layout;
  }
  if (static_cast<int>(cp850Text.size()) <= roomInGlyphs) {
    layout.text = std::string(cp850Text);
  } else {
    // The end of a path names the file: keep that.
    layout.text = std::string(kCut);
    // The dots take the place of the characters they push out: with room for 117, a text of 200
    // starts at 200 - 117 + 3 = 86, so 114 characters and 3 dots fill the line.
    layout.text += cp850Text.substr(cp850Text.size() - static_cast<std::size_t>(roomInGlyphs) + kCut.size());
  }
  const int width = static_cast<int>(layout.text.size()) * glyphWidth + 2 * padding;
  layout.box = {margin, output.height - margin - height, width, height};
  return layout;
}

void drawOverlay(const OverlayLayout& layout, std::uint32_t* pixels, int pitchPixels) {
  const PixelRect& box = layout.box;
  if (box.width <= 0 || box.height <= 0) return;
  const int scale = layout.scale;
  for (int y = box.y; y < box.y + box.height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitchPixels;
    const bool edge = y < box.y + scale || y >= box.y + box.height - scale;
    for (int x = box.x; x < box.x + box.width; ++x) {
      row[x] = edge || x < box.x + scale || x >= box.x + box.width - scale ? kBorderColour : kBoxColour;
    }
  }
  // This inset must match the padding in layoutOverlay, or the text would sit off centre in the
  // box.
  const int left = box.x + 4 * scale;
  const int top = box.y + 4 * scale;
  for (std::size_t i = 0; i < layout.text.size(); ++i) {
    // The cast to unsigned char matters: where char is signed, CP850 codes from 0x80 up would
    // index before the table.
    const unsigned char* glyph = &font::glyphs8x16[static_cast<unsigned char>(layout.text[i]) * 16u];
    for (int line = 0; line < 16 * scale; ++line) {
      const unsigned bits = glyph[line / scale];
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(top + line) * pitchPixels + left +
                           static_cast<int>(i) * 8 * scale;
      for (int x = 0; x < 8 * scale; ++x) {
        // The top bit is the leftmost pixel, and dividing by scale repeats each bit; clear bits
        // leave the box colour in place.
        if ((bits & (0x80u >> (x / scale))) != 0) row[x] = kTextColour;
      }
    }
  }
}

}  // namespace tesorivo
