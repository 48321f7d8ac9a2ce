/*
 * Writes an indexed frame to a file as a PNG with a 16-entry palette. writePng checks the frame,
 * owns the FILE and judges the outcome, while encodePng streams the rows through libpng and frees
 * its structs on success and failure alike. A libpng error jumps from pngError to encodePng's
 * setjmp and comes out as false, upon which writePng removes the file.
 */
#include "hosts/png.hpp"

#include <png.h>

#include <cstdio>
#include <system_error>

namespace tesorivo {

namespace {

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so this frame holds nothing that needs destroying.
bool encodePng(std::FILE* file, const IndexedFrame& frame) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Errors in the calls below come back here; the FILE is left open, as writePng closes it in
  // either case.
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
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    png_write_row(png, &frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::filesystem::path& path, const IndexedFrame& frame) {
  // Checked before fopen, since "wb" empties an existing file: a frame that holds no picture
  // leaves it untouched.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool encoded = encodePng(file, frame);
  // fclose writes out what is still buffered, so a full disk may show only here; the file counts
  // as written only if this succeeds too.
  const bool closed = std::fclose(file) == 0;
  if (encoded && closed) return true;
  // With an error_code, remove does not throw; the result is false whether or not the removal
  // works.
  std::error_code ec;
  std::filesystem::remove(path, ec);  // no half-written image left behind
  return false;
}

}  // namespace tesorivo
