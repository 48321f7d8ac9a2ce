#pragma once
// The pictures the hosts write: PNGs of the screen and the text dumps, put in place like the book.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "machine/frame.hpp"

namespace tesorivo {

// An 8-bit indexed PNG with the 16 palette entries and no time or text chunks; nothing for a frame
// that holds no picture.
std::optional<std::string> encodePng(const IndexedFrame& frame);
// An 8-bit RGB PNG of pixels 0x..RRGGBB, rows pitchPixels apart, quickly compressed (for pictures
// sent at once); false when it cannot be made.
bool encodeRgbPng(const std::uint32_t* pixels, int pitchPixels, int width, int height, std::string& out);

// Puts the bytes in place of the file at path, or creates it, as drive C: saves the book: a copy
// beside it renamed over it, so that a failure leaves whatever was there as it was. Anything but a
// regular file at the path (a device, a pipe, a folder) is refused without being opened; a link is
// followed. Empty when done, else why not ("it is not a regular file", "the disk is full").
std::string writeFileInPlace(const std::filesystem::path& path, std::string_view bytes);
// The same for a new file that must not replace anything: "the name is taken" when it would.
std::string writeNewFile(const std::filesystem::path& path, std::string_view bytes);

// A PNG of the frame by writeFileInPlace: empty when done, else why not.
std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame);

}  // namespace tesorivo
