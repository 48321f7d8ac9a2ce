#pragma once
// The escape sequences of the two image protocols that take a compressed picture: kitty's graphics
// protocol and iTerm2's inline images, each with a PNG.
#include <cstdint>
#include <string>
#include <string_view>

namespace tesorivo {

// Appends the bytes as base64 (RFC 4648, with padding).
void appendBase64(std::string_view bytes, std::string& out);

// Shows the PNG at the cursor as kitty image `id` (placement 1): a new one, or in place of that
// image wherever it was. In chunks of 4096 base64 characters, as the protocol asks; the cursor stays
// where it is, and the terminal answers nothing.
void appendKittyImage(std::string_view png, std::uint32_t id, std::string& out);
// Deletes kitty image `id`, its placements and its data.
void appendKittyDelete(std::uint32_t id, std::string& out);

// Shows the PNG at the cursor as an iTerm2 inline image covering `columns` x `rows` cells (its
// pixels as they are where the terminal's cells are the picture's), the cursor left where it is.
void appendItermImage(std::string_view png, int columns, int rows, std::string& out);

}  // namespace tesorivo
