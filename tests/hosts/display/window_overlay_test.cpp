/*
 * Tests the separate steps that put a line of text over the output picture: converting it to
 * CP850, laying it out at the foot as a scale, a possibly shortened text and a box, moving it to
 * rows where it covers nothing, and drawing it into a 32-bit pixel buffer. A text that finds no
 * room gets an empty box instead of an error. Margins, padding and glyphs all grow with the scale,
 * so the expected boxes are written as sums of these parts.
 */
#include "hosts/display/window_overlay.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tesorivo {
namespace {

TEST(WindowOverlay, TheLineSitsAtTheFootAndGrowsWithTheOutput) {
  const OverlayLayout small = layoutOverlay("Schermata salvata", {640, 480});
  EXPECT_EQ(small.scale, 1);
  EXPECT_EQ(small.text, "Schermata salvata");
  // The text has 17 characters, so the width is 17 * 8 plus 8 of padding, 144. Glyphs 16 pixels
  // high plus 8 make the height 24, and the box ends 8 pixels above the foot.
  EXPECT_EQ(small.box, (PixelRect{8, 480 - 8 - 24, 17 * 8 + 8, 24}));
  const OverlayLayout big = layoutOverlay("Schermata salvata", {1920, 1080});
  EXPECT_EQ(big.scale, 2);
  EXPECT_EQ(big.box, (PixelRect{16, 1080 - 16 - 48, 17 * 16 + 16, 48}));
}

TEST(WindowOverlay, ALongPathKeepsItsEnd) {
  const std::string path = "/home/someone/" + std::string(200, 'x') + "/tesorivo-20260101-120000.png";
  const OverlayLayout layout = layoutOverlay(path, {640, 480});
  // (640 - 16 - 8) / 8 = 77 characters.
  ASSERT_EQ(layout.text.size(), 77u);
  EXPECT_EQ(layout.text.substr(0, 3), "...");
  EXPECT_EQ(layout.text.substr(layout.text.size() - 28), "tesorivo-20260101-120000.png");
  EXPECT_LE(layout.box.x + layout.box.width, 640);
  // Margins and padding leave (40 - 16 - 8) / 8 = 2 columns, and the box with its foot margin
  // needs 32 rows of the 30.
  EXPECT_EQ(layoutOverlay("text", {40, 30}).box, PixelRect{});
  EXPECT_EQ(layoutOverlay("", {640, 480}).box, PixelRect{});
}

TEST(WindowOverlay, PathsBecomeCp850WithAQuestionMarkForTheRest) {
  EXPECT_EQ(overlayTextOf("/home/città/ü"), "/home/citt\x85/\x81");
  // The three UTF-8 bytes of one character give a single question mark; the tab and the invalid
  // byte give one each. The literal is split because b is a hex digit and would join the escape
  // before it.
  EXPECT_EQ(overlayTextOf("a\xe2\x98\x83"
                          "b\tc\xff"),
            "a?b?c?");
}

// Rows of one colour but where the picture shows something; the output is 640x480 (scale 1).
std::vector<int> plainBut(std::initializer_list<std::pair<int, int>> busy, int colour = 0) {
  // One entry for each pixel row, -1 where the row is busy. The ranges exclude their end.
  std::vector<int> rows(480, colour);
  for (auto [first, end] : busy)
    for (int y = first; y < end; ++y) rows[static_cast<std::size_t>(y)] = -1;
  return rows;
}

TEST(WindowOverlay, TheLineGoesWhereItHidesNothing) {
  const std::string text = "schermata salvata";
  const OverlayLayout foot = layoutOverlay(text, {640, 480});
  const int width = foot.box.width;
  struct Case {
    const char* what;
    std::vector<int> plainRows;
    PixelRect box;
    int glyphHeight;
  };
  // Below row 400: colour 1 down to y 469, colour 2 under it, too few rows for the line.
  std::vector<int> twoColours = plainBut({{0, 400}}, 1);
  // The box must fill rows 445 to 468 and keep row 469 clear, the last one of colour 1.
  for (int y = 470; y < 480; ++y) twoColours[static_cast<std::size_t>(y)] = 2;
  const Case cases[] = {
      {"a blank foot: the usual place", plainBut({{0, 100}}), foot.box, 16},
      // The main screen: its command line on row 58 (y 456-463), the two rows below it blank.
      {"two blank 8-pixel rows under text",
       plainBut({{0, 448}, {456, 464}}),
       {8, 479 - 12, width - 4, 12},
       8},
      {"a free band higher up", plainBut({{0, 200}, {241, 480}}), {8, 216, width, 24}, 16},
      {"never across two colours", twoColours, {8, 469 - 24, width, 24}, 16},
      {"no room", plainBut({{0, 480}}), {}, 16},
      {"a band one pixel too short for the 8x8 glyphs", plainBut({{0, 467}}), {}, 16},
  };
  for (const Case& c : cases) {
    const OverlayLayout placed = placeOverlay(text, {640, 480}, c.plainRows);
    EXPECT_EQ(placed.box, c.box) << c.what;
    EXPECT_EQ(placed.glyphHeight, c.glyphHeight) << c.what;
    EXPECT_EQ(placed.text, text) << c.what;
  }
  // On a larger output the glyphs, the box and the pixel kept clear round it grow alike.
  std::vector<int> large(960, 0);
  for (int y = 0; y < 928; ++y) large[static_cast<std::size_t>(y)] = -1;  // 32 free rows at 2x
  const OverlayLayout twice = placeOverlay(text, {1280, 960}, large);
  EXPECT_EQ(twice.box, (PixelRect{16, 958 - 24, 17 * 16 + 8, 24}));
  EXPECT_EQ(twice.glyphHeight, 8);
  // At 2x the low box needs 24 rows and 2 clear ones on each side, 28 in all. With row 932 busy
  // only 933 to 959 are left, 27 rows.
  large[932] = -1;
  EXPECT_EQ(placeOverlay(text, {1280, 960}, large).box, PixelRect{});
  EXPECT_EQ(overlayColumns(text, {640, 480}), (PixelRect{7, 0, width + 2, 480}));
}

TEST(WindowOverlay, DrawsInsideItsBoxOnly) {
  const PixelSize output{320, 200};
  OverlayLayout low = layoutOverlay("Ok", {output.width, output.height});
  low.glyphHeight = 8;
  low.box.height = 12;
  low.box.width -= 4;
  for (const OverlayLayout& layout : {layoutOverlay("Ok", {output.width, output.height}), low}) {
    // The fill value 7 marks untouched pixels, so a write outside the box shows up.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height, 7u);
    ASSERT_GT(layout.box.width, 0);
    drawOverlay(layout, pixels.data(), output.width);
    int text = 0;
    for (int y = 0; y < output.height; ++y) {
      for (int x = 0; x < output.width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * output.width + x];
        const bool inside = x >= layout.box.x && x < layout.box.x + layout.box.width && y >= layout.box.y &&
                            y < layout.box.y + layout.box.height;
        if (!inside) {
          ASSERT_EQ(p, 7u) << x << "," << y;
        }
        text += p == 0xFFFFFFFFu;
      }
    }
    EXPECT_GT(text, 20) << layout.glyphHeight;  // the glyphs of "Ok"
  }
}

}  // namespace
}  // namespace tesorivo
