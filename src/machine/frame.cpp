/*
 * Turns the screen memory into one colour number per pixel, which kPalette maps to RGB. On the
 * pixel screen the stored pixels are copied row by row. On the text set-ups each cell is drawn
 * from its character, its colour and the font of the current code page.
 */
#include "machine/frame.hpp"

#include "machine/font.hpp"

namespace tesorivo {

const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void renderFrame(const ScreenMemory& screen, IndexedFrame& frame, bool blinkHidden) {
  frame.width = kPixelWidth;
  if (screen.isGraphics()) {
    frame.height = kPixelHeight;
    // The caller's frame can be used again: whatever it held before, the copy below overwrites all
    // of it.
    frame.pixels.resize(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
    for (int y = 0; y < kPixelHeight; ++y) {
      const std::uint8_t* row = screen.pixelRow(y);
      std::copy(row, row + kPixelWidth, &frame.pixels[static_cast<std::size_t>(y) * kPixelWidth]);
    }
    return;
  }
  const bool tall = screen.setup() == ScreenSetup::Text80x25;
  const int glyphHeight = tall ? 16 : 8;
  const unsigned char* glyphs =
      tall ? font::glyphs8x16Of(screen.codePage()) : font::glyphs8x8Of(screen.codePage());
  frame.height = screen.rows() * glyphHeight;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      const std::uint8_t colour = cell.colour & 15;
      // Bit 16 marks a blinking cell and the low four bits its colour: 20 is colour 4, blinking.
      const bool hidden = blinkHidden && (cell.colour & 16) != 0;
      const unsigned char* glyph = &glyphs[static_cast<std::size_t>(cell.character) * glyphHeight];
      for (int line = 0; line < glyphHeight; ++line) {
        std::uint8_t* out =
            &frame.pixels[static_cast<std::size_t>((row - 1) * glyphHeight + line) * kPixelWidth +
                          static_cast<std::size_t>((column - 1) * 8)];
        // In the hidden phase no bit is set, so the whole cell comes out as colour 0.
        const unsigned bits = hidden ? 0u : glyph[line];
        for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80u >> bit)) ? colour : 0;
      }
    }
  }
}

}  // namespace tesorivo
