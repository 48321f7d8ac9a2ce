#include "hosts/display/contrast_palette.hpp"

#include <algorithm>
#include <cmath>

namespace tesorivo {

// Each darker colour lifted until it reads on black, and its bright partner lifted with it so that
// the two stay apart.
const std::array<std::uint32_t, 16> kHighContrastPalette = {
    0x000000, 0x7878FF, 0x3DBE3D, 0x2CB8B8, 0xF04B4B, 0xD24DD2, 0xC88A2E, 0xB4B4B4,
    0x8C8C8C, 0xAAAAFF, 0x7CFF7C, 0x8CFFFF, 0xFF9A9A, 0xFF9AFF, 0xFFFF6E, 0xFFFFFF,
};

namespace {

double channel(std::uint32_t value) {
  const double c = static_cast<double>(value & 0xFF) / 255;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

}  // namespace

double contrastRatio(std::uint32_t a, std::uint32_t b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace tesorivo
