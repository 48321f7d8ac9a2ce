#pragma once
// The PC's sixteen colours for a person who needs more contrast: what a display may show instead of
// the program's own colours, never what the program's pictures hold.
#include <array>
#include <cstdint>

namespace tesorivo {

// The same sixteen colours, each of the same family as the PC's and told apart from the others,
// every one but black at least 4.5:1 against black, the screen's only background; 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kHighContrastPalette;

// The contrast ratio of two 0xRRGGBB colours as WCAG 2 defines it: 1 to 21.
double contrastRatio(std::uint32_t a, std::uint32_t b);

}  // namespace tesorivo
