/*
 * Checks the one-line message drawn over the window. overlayTextOf converts a path to CP850,
 * layoutOverlay shortens the text and computes its box for the output size, and drawOverlay paints
 * that layout into a pixel buffer.
 */
#include "hosts/sdl/window_overlay.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tesorivo {
namespace {

TEST(WindowOverlay, TheLineSitsAtTheFootAndGrowsWithTheOutput) {
  const OverlayLayout small = layoutOverlay("Schermata salvata", {640, 480});
  EXPECT_EQ(small.scale, 1);
  EXPECT_EQ(small.text, "Schermata salvata");
  // At scale 1 a character is 8 pixels wide, the box adds 8 to the text width and the margin is 8;
  // at scale 2 all of these double.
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
  // The dots count towards the 77 characters, leaving the last 74 of the path, enough for the 28
  // of the file name.
  EXPECT_EQ(layout.text.substr(0, 3), "...");
  EXPECT_EQ(layout.text.substr(layout.text.size() - 28), "tesorivo-20260101-120000.png");
  EXPECT_LE(layout.box.x + layout.box.width, 640);
  // No room or no text gives an empty box.
  EXPECT_EQ(layoutOverlay("text", {40, 30}).box, PixelRect{});
  EXPECT_EQ(layoutOverlay("", {640, 480}).box, PixelRect{});
}

TEST(WindowOverlay, PathsBecomeCp850WithAQuestionMarkForTheRest) {
  EXPECT_EQ(overlayTextOf("/home/città/ü"), "/home/citt\x85/\x81");
  // Each unusable character becomes one question mark: the three-byte snowman, the tab and the
  // stray byte give one each.
  EXPECT_EQ(overlayTextOf("a\xe2\x98\x83"
                          "b\tc\xff"),
            "a?b?c?");
}

TEST(WindowOverlay, DrawsInsideItsBoxOnly) {
  const PixelSize output{320, 200};
  // The value 7 marks untouched pixels, so any write outside the box shows.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height, 7u);
  const OverlayLayout layout = layoutOverlay("Ok", {output.width, output.height});
  ASSERT_GT(layout.box.width, 0);
  drawOverlay(layout, pixels.data(), output.width);
  int text = 0;
  for (int y = 0; y < output.height; ++y) {
    for (int x = 0; x < output.width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * output.width + x];
      const bool inside = x >= layout.box.x && x < layout.box.x + layout.box.width && y >= layout.box.y &&
                          y < layout.box.y + layout.box.height;
      if (!inside) {
        // ASSERT stops at the first stray pixel instead of reporting thousands.
        ASSERT_EQ(p, 7u) << x << "," << y;
      }
      text += p == 0xFFFFFFFFu;
    }
  }
  EXPECT_GT(text, 20);  // the glyphs of "Ok"
}

}  // namespace
}  // namespace tesorivo
