// Turns the two CP850 PSF1 console fonts into a C++ source holding their glyph bitmaps.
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

// PSF1: magic 0x36 0x04, mode, bytes per glyph; then at least 256 glyphs in code order.
void writeFont(std::FILE* out, const char* path, const char* name, unsigned height) {
  std::vector<unsigned char> psf = readGzip(path);
  // The length test comes first so that the header bytes exist before they are indexed. For height
  // 16 the file needs 4 + 4096 = 4100 bytes.
  if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04 || psf[3] != height ||
      psf.size() < 4 + 256u * height) {
    std::fprintf(stderr, "%s is not a PSF1 font of 8x%u glyphs\n", path, height);
    std::exit(1);
  }
  // A const array at namespace scope has internal linkage in C++, so without extern other sources
  // couldn't link to it.
  std::fprintf(out, "extern const unsigned char %s[256 * %u] = {", name, height);
  for (unsigned i = 0; i < 256u * height; ++i) {
    // Skips the 4-byte header; at height 16, glyph 65 starts at array index 1040. Glyphs past the
    // first 256 are dropped.
    std::fprintf(out, "%s0x%02x,", i % 16 == 0 ? "\n  " : " ", psf[4 + i]);
  }
  std::fprintf(out, "\n};\n");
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
  writeFont(out, argv[1], "glyphs8x8", 8);
  writeFont(out, argv[2], "glyphs8x16", 16);
  std::fprintf(out, "}  // namespace tesorivo::font\n");
  // Closing flushes buffered output, so a failed write may show only here.
  return std::fclose(out) == 0 ? 0 : 1;
}
