#pragma once
// The PC's CP850 glyphs, embedded at build time. Each row of a glyph is one byte, bit 7 leftmost.
namespace tesorivo::font {
extern const unsigned char glyphs8x8[256 * 8];
extern const unsigned char glyphs8x16[256 * 16];
}  // namespace tesorivo::font
