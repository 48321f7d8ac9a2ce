// Turns the two CP850 PSF1 console fonts into a C++ source holding their glyph bitmaps, and the
// same fonts as CP858, which has the euro sign at 0xD5 where CP850 has the dotless i: the console
// fonts have no euro sign, so it is drawn here in each size, in the fonts' own strokes (the two-dot
// bowl of their "C", the bars across it).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Collects the decompressed contents in 4096-byte pieces, as the size isn't known beforehand; zlib
// also passes a file that isn't gzip through unchanged.
std::vector<unsigned char> readGzip(const char* path) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    std::exit(1);
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  int count = 0;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
  gzclose(file);
  return bytes;
}

constexpr unsigned kEuroCode = 0xD5;

// clang-format off
constexpr unsigned char kEuro8x8[8] = {
    0b00111100,
    0b01100110,
    0b11111000,
    0b01100000,
    0b11111000,
    0b01100110,
    0b00111100,
    0b00000000,
};
constexpr unsigned char kEuro8x16[16] = {
    0b00000000,
    0b00000000,
    0b00111100,
    0b01100110,
    0b01100000,
    0b11111000,
    0b01100000,
    0b01100000,
    0b11111000,
    0b01100000,
    0b01100110,
    0b00111100,
    0b00000000,
    0b00000000,
    0b00000000,
    0b00000000,
};
// clang-format on

void writeTable(std::FILE* out, const char* name, unsigned height, const std::vector<unsigned char>& glyphs) {
  std::fprintf(out, "extern const unsigned char %s[256 * %u] = {", name, height);
  for (unsigned i = 0; i < 256u * height; ++i) {
    std::fprintf(out, "%s0x%02x,", i % 16 == 0 ? "\n  " : " ", glyphs[i]);
  }
  std::fprintf(out, "\n};\n");
}

// PSF1: magic 0x36 0x04, mode, bytes per glyph; then at least 256 glyphs in code order. Writes the
// font as CP850 under `name` and as CP858 under `cp858Name`.
void writeFont(std::FILE* out, const char* path, const char* name, const char* cp858Name, unsigned height,
               const unsigned char* euro) {
  std::vector<unsigned char> psf = readGzip(path);
  if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04 || psf[3] != height ||
      psf.size() < 4 + 256u * height) {
    std::fprintf(stderr, "%s is not a PSF1 font of 8x%u glyphs\n", path, height);
    std::exit(1);
  }
  std::vector<unsigned char> glyphs(psf.begin() + 4, psf.begin() + 4 + 256 * height);
  writeTable(out, name, height, glyphs);
  for (unsigned line = 0; line < height; ++line) glyphs[kEuroCode * height + line] = euro[line];
  writeTable(out, cp858Name, height, glyphs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s cp850-8x8.psf.gz cp850-8x16.psf.gz out.cpp\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  std::fprintf(out, "// Generated at build time from the CP850 console fonts.\nnamespace tesorivo::font {\n");
  writeFont(out, argv[1], "glyphs8x8", "cp858Glyphs8x8", 8, kEuro8x8);
  writeFont(out, argv[2], "glyphs8x16", "cp858Glyphs8x16", 16, kEuro8x16);
  std::fprintf(out, "}  // namespace tesorivo::font\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
