/*
 * Turns the screen memory into pictures and text. renderFrame reduces either kind of screen to one
 * palette index per pixel, and writePng checks that frame and stores it through encodePng with
 * kPalette as its colour table. textDump goes straight from the cells and needs no frame.
 */
#include "platform/snapshot.hpp"

#include <png.h>

#include <cstdio>
#include <system_error>

#include "platform/cp850.hpp"
#include "platform/cp850_utf8.hpp"
#include "platform/font.hpp"

namespace tesorivo {

// Indexed by colour number, each entry 0xRRGGBB; encodePng splits it into bytes in that order.
const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void renderFrame(const ScreenMemory& screen, IndexedFrame& frame, bool blinkHidden) {
  frame.width = kPixelWidth;
  if (screen.isGraphics()) {
    frame.height = kPixelHeight;
    // Every pixel is overwritten below, so a frame can be passed in again without clearing, even
    // after a change of set-up.
    frame.pixels.resize(static_cast<std::size_t>(kPixelWidth) * kPixelHeight);
    for (int y = 0; y < kPixelHeight; ++y) {
      const std::uint8_t* row = screen.pixelRow(y);
      std::copy(row, row + kPixelWidth, &frame.pixels[static_cast<std::size_t>(y) * kPixelWidth]);
    }
    return;
  }
  // The 25-row screen gives 25 * 16 = 400 lines and the 43-row one 43 * 8 = 344.
  const bool tall = screen.setup() == ScreenSetup::Text80x25;
  const int glyphHeight = tall ? 16 : 8;
  const unsigned char* glyphs = tall ? font::glyphs8x16 : font::glyphs8x8;
  frame.height = screen.rows() * glyphHeight;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      // The low four bits pick the colour and bit 16 means blinking: colour 20 is colour 4,
      // blinking. With blinkHidden set such a cell is drawn as all background.
      const std::uint8_t colour = cell.colour & 15;
      const bool hidden = blinkHidden && (cell.colour & 16) != 0;
      const unsigned char* glyph = &glyphs[static_cast<std::size_t>(cell.character) * glyphHeight];
      for (int line = 0; line < glyphHeight; ++line) {
        std::uint8_t* out =
            &frame.pixels[static_cast<std::size_t>((row - 1) * glyphHeight + line) * kPixelWidth +
                          static_cast<std::size_t>((column - 1) * 8)];
        const unsigned bits = hidden ? 0u : glyph[line];
        // The top bit is the leftmost pixel, so a glyph byte of 0xC0 colours the first two of the
        // eight. Clear bits are written as 0, which makes the background colour 0 in every text
        // cell.
        for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80u >> bit)) ? colour : 0;
      }
    }
  }
}

namespace {

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// encodePng.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so this frame holds nothing that needs destroying.
bool encodePng(std::FILE* file, const IndexedFrame& frame) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers both failed allocations, and the destroy call accepts a png that is itself
  // null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must come before the first libpng call that can fail while writing, since the jump needs a
  // live target. It returns 0 when set and nonzero after an error, which frees both structs.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // The casts keep the low byte: 0xAA5500 gives red 0xAA, green 0x55 and blue 0.
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    // At bit depth 8 a palette image takes one index byte per pixel, so a row of the frame is
    // passed as it stands.
    png_write_row(png, &frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::filesystem::path& path, const IndexedFrame& frame) {
  // encodePng indexes rows by width and height alone, so a pixel buffer of another size is refused
  // before the file is created.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool encoded = encodePng(file, frame);
  // Closing flushes the last buffered bytes, so a write error may show only here. The file is
  // closed even when encoding failed, before it is removed.
  const bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  std::error_code ec;
  std::filesystem::remove(path, ec);  // no half-written image left behind
  return false;
}

std::string textDump(const ScreenMemory& screen) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  const bool graphics = screen.isGraphics();
  std::string out;
  out.reserve(static_cast<std::size_t>(screen.rows()) * (kColumns * 3 + kColumns + 2) + 1);
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The flag counts only on the pixel screen; in text set-ups the cell itself is what shows.
      if (graphics && screen.cellDrawnOver(row, column)) {
        appendUtf8(out, U'\u2591');
      } else {
        appendUtf8(out, cp850ToUnicode(screen.cell(row, column).character));
      }
    }
    out += '\n';
  }
  out += '\n';
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // The mask keeps the index within the 32 digits: colour 20 prints as "k".
      out += (graphics && screen.cellDrawnOver(row, column)) ? '.'
                                                             : kDigits[screen.cell(row, column).colour & 31];
    }
    out += '\n';
  }
  return out;
}

}  // namespace tesorivo
