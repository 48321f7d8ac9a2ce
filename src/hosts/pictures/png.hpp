#pragma once
// The pictures the hosts write (PNGs of the screen, put in place like the book) and read (the
// window's icon).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/frame.hpp"

namespace tesorivo {

// An 8-bit indexed PNG with the 16 palette entries and no time or text chunks; nothing for a frame
// that holds no picture.
std::optional<std::string> encodePng(const IndexedFrame& frame);
// An 8-bit RGB PNG of pixels 0x..RRGGBB, rows pitchPixels apart, quickly compressed (for pictures
// sent at once); false when it cannot be made.
bool encodeRgbPng(const std::uint32_t* pixels, int pitchPixels, int width, int height, std::string& out);

// A PNG of the frame put in place of the file at path (writeFileInPlace): empty when done, else why
// not ("it is not a regular file", "the disk is full").
std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame);

// A picture as 8-bit RGBA, row by row, the alpha not premultiplied.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
};
// The pixels of any PNG; nothing for bytes that are no PNG.
std::optional<RgbaPicture> decodePng(std::string_view bytes);

}  // namespace tesorivo
