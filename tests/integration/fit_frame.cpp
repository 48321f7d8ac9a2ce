// The picture a display of pixels shows for a headless PNG, for the terminal tests under Xvfb:
//   fit_frame IN.png WIDTH HEIGHT OUT.png
// fits the screen's frame (an indexed PNG of the PC's colours) into WIDTH x HEIGHT pixels as the
// window fits it, black round it, and writes that as an RGB PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/display/frame_scaler.hpp"
#include "machine/frame.hpp"

int main(int argc, char** argv) {
  using namespace tesorivo;
  if (argc != 5) {
    std::fputs("usage: fit_frame IN.png WIDTH HEIGHT OUT.png\n", stderr);
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&in, argv[1]) == 0) {
    std::fprintf(stderr, "fit_frame: cannot read %s\n", argv[1]);
    return 2;
  }
  in.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(in));
  if (png_image_finish_read(&in, nullptr, rgb.data(), 0, nullptr) == 0) return 2;
  IndexedFrame frame{static_cast<int>(in.width), static_cast<int>(in.height), {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::uint32_t colour = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    std::uint8_t index = 0;
    while (index < 16 && kPalette[index] != colour) ++index;
    if (index == 16) {
      std::fprintf(stderr, "fit_frame: %s holds a colour that is no PC colour\n", argv[1]);
      return 2;
    }
    frame.pixels.push_back(index);
  }
  const PixelSize output{std::atoi(argv[2]), std::atoi(argv[3])};
  FrameScaler scaler;
  scaler.configure({frame.width, frame.height}, frame.height == kPixelHeight, output);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output.width) * output.height);
  scaler.paint(frame, windowColours(), pixels.data(), output.width, {0, 0, output.width, output.height});
  std::vector<unsigned char> bytes;
  for (const std::uint32_t p : pixels) {
    bytes.push_back(static_cast<unsigned char>(p >> 16));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
    bytes.push_back(static_cast<unsigned char>(p));
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(output.width);
  out.height = static_cast<png_uint_32>(output.height);
  out.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&out, argv[4], 0, bytes.data(), 0, nullptr) != 0 ? 0 : 1;
}
