/*
 * Encodes pictures as PNG bytes in memory and decodes PNG bytes to RGBA, both through libpng. The
 * two encoders describe their picture as a PngPicture, whose row function yields one row at a
 * time, and hand it to encodeInto, which runs libpng and appends the output to a string. Strings
 * and buffers belong to the encoders, outside the frame that libpng's errors jump back to.
 * Decoding uses libpng's simplified interface instead, which reports failure by return value.
 */
#include "hosts/pictures/png.hpp"

#include <png.h>

#include <cstdint>
#include <vector>

#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"

namespace tesorivo {

namespace {

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// encodeInto. The message is dropped, so callers learn only that encoding failed.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}
// The io pointer is the string given to png_set_write_fn. Bytes go on at its end, so an encoder
// has to start with an empty one.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
// There is nothing to flush in a string, but with a null function libpng would use its default,
// which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// What a PNG holds: its size, colour type and palette, and each row's bytes.
struct PngPicture {
  int width = 0;
  int height = 0;
  int colourType = PNG_COLOR_TYPE_PALETTE;
  int compressionLevel = -1;  // zlib's: -1 its default
  const png_color* palette = nullptr;
  int paletteSize = 0;
  // Gives row y, either as a pointer into the source or as scratch filled for it; a row in scratch
  // lasts only until the next call.
  const std::uint8_t* (*row)(const void* source, int y, std::uint8_t* scratch) = nullptr;
  const void* source = nullptr;
  std::uint8_t* scratch = nullptr;  // a row's worth, for rows made on the way
};

// libpng reports errors by longjmp, so this frame holds nothing that needs destroying.
bool encodeInto(std::string& out, const PngPicture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // Reached with png null or with png made and info not; png_destroy_write_struct accepts both.
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must come before the calls below, whose errors return here. png and info are not changed after
  // it, so their values still hold after the jump. Bytes already appended to out stay there.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  if (picture.compressionLevel >= 0) png_set_compression_level(png, picture.compressionLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, picture.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (picture.palette != nullptr) png_set_PLTE(png, info, picture.palette, picture.paletteSize);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.row(picture.source, y, picture.scratch));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> encodePng(const IndexedFrame& frame) {
  // Row pointers are worked out from width alone, so fewer pixels than width * height would mean
  // reading past the end of the vector.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
    return std::nullopt;
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    // An entry is 0xRRGGBB and the casts keep the low 8 bits: 0xAA5500 gives 170, 85 and 0.
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  PngPicture picture;
  picture.width = frame.width;
  picture.height = frame.height;
  picture.palette = palette;
  picture.paletteSize = 16;
  picture.source = &frame;
  // The frame already holds one byte for each pixel, so libpng gets pointers straight into it and
  // scratch stays null.
  picture.row = [](const void* source, int y, std::uint8_t*) -> const std::uint8_t* {
    const auto& indexed = *static_cast<const IndexedFrame*>(source);
    return &indexed.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(indexed.width)];
  };
  std::string bytes;
  if (!encodeInto(bytes, picture)) return std::nullopt;
  return bytes;
}

bool encodeRgbPng(const std::uint32_t* pixels, int pitchPixels, int width, int height, std::string& out) {
  if (width <= 0 || height <= 0) return false;
  // The row function is a plain pointer and cannot capture, so these values reach it through
  // source.
  struct Rows {
    const std::uint32_t* pixels;
    int pitchPixels;
    int width;
  } rows{pixels, pitchPixels, width};
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(width) * 3);
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colourType = PNG_COLOR_TYPE_RGB;
  picture.compressionLevel = 1;  // sent at once over a terminal's line: quick beats small
  picture.source = &rows;
  picture.scratch = scratch.data();
  picture.row = [](const void* source, int y, std::uint8_t* row) -> const std::uint8_t* {
    const auto& from = *static_cast<const Rows*>(source);
    // The pitch counts pixels, not bytes, and may exceed the width: with pitch 100 and width 80,
    // row 2 starts at pixel 200 and the last 20 of each line are passed over.
    const std::uint32_t* in = from.pixels + static_cast<std::ptrdiff_t>(y) * from.pitchPixels;
    for (int x = 0; x < from.width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(in[x] >> 16);
      row[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(in[x]);
    }
    return row;
  };
  // Cleared only after the size check, so a refused size leaves out as it was, while a later
  // failure can leave part of a PNG in it.
  out.clear();
  return encodeInto(out, picture);
}

std::optional<RgbaPicture> decodePng(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  // libpng converts whatever the file holds to this format. It has to be set before
  // PNG_IMAGE_SIZE, which depends on it: a 32 by 32 picture takes 4096 bytes.
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, the top one first.
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame) {
  const std::optional<std::string> bytes = encodePng(frame);
  // The whole PNG is in memory before the file is touched, so a failed encoding leaves the file at
  // path alone.
  if (!bytes) return tr("the picture could not be made");
  return fileErrorText(writeFileInPlace(path.string(), *bytes));
}

}  // namespace tesorivo
