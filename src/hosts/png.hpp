#pragma once
#include <filesystem>

#include "machine/frame.hpp"

namespace tesorivo {

// An 8-bit indexed PNG with the 16 palette entries and no time or text chunks. False on failure.
bool writePng(const std::filesystem::path& path, const IndexedFrame& frame);

}  // namespace tesorivo
