/*
 * Lays out and draws a one-line text box over a picture of 32-bit pixels. overlayTextOf turns
 * UTF-8 into CP850, where one byte is one glyph, so layoutOverlay can measure text by its size.
 * placeOverlay starts from that layout and moves the box to rows of a single colour, and
 * drawOverlay paints the result. An empty box means there is nothing to show, and drawOverlay
 * returns at once for it.
 */
#include "hosts/display/window_overlay.hpp"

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
    // A byte that does not decode becomes one '?', and reading resumes at the very next byte.
    if (!decodeUtf8(utf8, at, character, length)) {
      text += '?';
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
  // One step for each full 480 rows of output, from 1 to 4: 1080 rows give 2. Glyphs, padding and
  // margin all grow with it.
  layout.scale = std::clamp(output.height / kPixelHeight, 1, 4);
  const int glyphWidth = 8 * layout.scale;
  const int padding = 4 * layout.scale;
  const int margin = 8 * layout.scale;
  const int roomInGlyphs = (output.width - 2 * margin - 2 * padding) / glyphWidth;
  const int height = 16 * layout.scale + 2 * padding;
  // Asks for room for the cut mark and eight more glyphs; with less, the box stays empty.
  if (roomInGlyphs < static_cast<int>(kCut.size()) + 8 || output.height < height + 2 * margin ||
      cp850Text.empty()) {
    return layout;
  }
  if (static_cast<int>(cp850Text.size()) <= roomInGlyphs) {
    layout.text = std::string(cp850Text);
  } else {
    // The end of a path names the file: keep that.
    layout.text = std::string(kCut);
    // With room for 20 and a text of 50, the copy starts at 33: 17 characters after the three dots
    // make 20.
    layout.text += cp850Text.substr(cp850Text.size() - static_cast<std::size_t>(roomInGlyphs) + kCut.size());
  }
  const int width = static_cast<int>(layout.text.size()) * glyphWidth + 2 * padding;
  layout.box = {margin, output.height - margin - height, width, height};
  return layout;
}

PixelRect overlayColumns(std::string_view cp850Text, PixelSize output) {
  const OverlayLayout foot = layoutOverlay(cp850Text, output);
  if (foot.box.width <= 0) return {};
  // One scaled pixel wider on each side than the box, the same clearance that placeOverlay asks
  // for above and below.
  return {foot.box.x - foot.scale, 0, foot.box.width + 2 * foot.scale, output.height};
}

OverlayLayout placeOverlay(std::string_view cp850Text, PixelSize output, const std::vector<int>& plainRows) {
  OverlayLayout layout = layoutOverlay(cp850Text, output);
  const int height = output.height;
  // Without exactly one entry per output row the rows cannot be judged, and the usual place
  // stands.
  if (layout.box.width <= 0 || static_cast<int>(plainRows.size()) != height) return layout;
  const int scale = layout.scale;
  const PixelRect tall = layout.box;
  auto plain = [&](int y) { return plainRows[static_cast<std::size_t>(y)]; };
  const PixelRect low = {tall.x, 0, tall.width - 4 * scale, 12 * scale};  // 8x8 glyphs, half the padding
  // Emptied until a place is found, so a picture with no free rows gets no box.
  layout.box = {};

  // plainFrom[y]: how many rows from y down show the colour of row y.
  std::vector<int> plainFrom(static_cast<std::size_t>(height) + 1, 0);
  // Goes upwards because each count builds on the row below: colours 5, 5, 3 give 2, 1, 1. A
  // negative entry is a row that is not plain; its count stays 0 and no box can cover it.
  for (int y = height - 1; y >= 0; --y) {
    const int colour = plain(y);
    if (colour < 0) continue;
    const bool same = y + 1 < height && plain(y + 1) == colour;
    plainFrom[static_cast<std::size_t>(y)] = same ? plainFrom[static_cast<std::size_t>(y) + 1] + 1 : 1;
  }
  // A box from row top, `rows` high, with a pixel clear round it (the output's edge will do).
  auto free = [&](int top, int rows) {
    const int first = std::max(0, top - scale);
    const int end = std::min(height, top + rows + scale);
    return plainFrom[static_cast<std::size_t>(first)] >= end - first;
  };
  // The foot's usual place first, then the lowest one free.
  if (free(tall.y, tall.height)) {
    layout.box = tall;
    return layout;
  }
  // The bottom edge climbs a pixel at a time. The tall box is preferred only at the same bottom
  // edge, so a low box further down wins over a tall one higher up.
  for (int bottom = height - scale; bottom > 0; --bottom) {
    if (bottom >= tall.height && free(bottom - tall.height, tall.height)) {
      layout.box = {tall.x, bottom - tall.height, tall.width, tall.height};
      return layout;
    }
    if (bottom >= low.height && free(bottom - low.height, low.height)) {
      layout.box = {low.x, bottom - low.height, low.width, low.height};
      // drawOverlay picks its font and its padding by this value, so it must change together with
      // the low box.
      layout.glyphHeight = 8;
      return layout;
    }
  }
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
  // Gives 4 for the 16-line font and 2 for the 8-line one, matching the padding counted into the
  // tall and low boxes.
  const int padding = layout.glyphHeight / 4 * scale;
  const int left = box.x + padding;
  const int top = box.y + padding;
  const unsigned char* glyphs = layout.glyphHeight == 8 ? font::glyphs8x8 : font::glyphs8x16;
  for (std::size_t i = 0; i < layout.text.size(); ++i) {
    // The cast keeps CP850 codes above 127 from becoming negative indexes where char is signed.
    const unsigned char* glyph =
        &glyphs[static_cast<unsigned char>(layout.text[i]) * static_cast<unsigned>(layout.glyphHeight)];
    for (int line = 0; line < layout.glyphHeight * scale; ++line) {
      const unsigned bits = glyph[line / scale];
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(top + line) * pitchPixels + left +
                           static_cast<int>(i) * 8 * scale;
      for (int x = 0; x < 8 * scale; ++x) {
        // The top bit is the leftmost pixel, and each bit covers scale pixels; clear bits leave
        // the box's colour showing.
        if ((bits & (0x80u >> (x / scale))) != 0) row[x] = kTextColour;
      }
    }
  }
}

}  // namespace tesorivo
