#pragma once
// The PC's glyphs, embedded at build time. Each row of a glyph is one byte, bit 7 leftmost.
#include "machine/cp850.hpp"

namespace tesorivo::font {
extern const unsigned char glyphs8x8[256 * 8];
extern const unsigned char glyphs8x16[256 * 16];
// The same fonts as CP858: the euro sign at 0xD5.
extern const unsigned char cp858Glyphs8x8[256 * 8];
extern const unsigned char cp858Glyphs8x16[256 * 16];

inline const unsigned char* glyphs8x8Of(CodePage page) {
  return page == CodePage::Cp858 ? cp858Glyphs8x8 : glyphs8x8;
}
inline const unsigned char* glyphs8x16Of(CodePage page) {
  return page == CodePage::Cp858 ? cp858Glyphs8x16 : glyphs8x16;
}
}  // namespace tesorivo::font
