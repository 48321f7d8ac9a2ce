// Reads back what an X window shows, for the window tests under Xvfb:
//   x11_frame grab WINDOW OUT.png                  the window's pixels as an RGB PNG (WINDOW "root":
//                                                  the whole screen)
//   x11_frame expect WINDOW EXPECTED.png SECONDS [LAST.png]
//                                                  waits until the window shows exactly the PNG's
//                                                  pixels (0), or gives up after SECONDS (1)
//   x11_frame note WINDOW EXPECTED.png SECONDS [LAST.png]
//                                                  waits until the window shows the host's note (its
//                                                  blue box) over the PNG's pixels: 0 when the box
//                                                  and its border lie where the PNG is of one colour,
//                                                  3 when they hide some of its picture, 1 when no
//                                                  note shows within SECONDS
//   x11_frame within WINDOW EXPECTED.png X Y TOLERANCE SECONDS [LAST.png]
//                                                  waits until the window shows the PNG at X,Y, each
//                                                  channel within TOLERANCE (a sixel terminal's colours
//                                                  are whole percent) (0), or gives up after SECONDS (1)
//   x11_frame close WINDOW                         asks the window to close, as a title bar's X does
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;  // width * height * 3
};

int shiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool grab(Display* display, Window window, Rgb& out) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out.width = attributes.width;
  out.height = attributes.height;
  out.bytes.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
  const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      unsigned char* o = &out.bytes[(static_cast<std::size_t>(y) * out.width + x) * 3];
      o[0] = static_cast<unsigned char>((p & image->red_mask) >> rs);
      o[1] = static_cast<unsigned char>((p & image->green_mask) >> gs);
      o[2] = static_cast<unsigned char>((p & image->blue_mask) >> bs);
    }
  }
  XDestroyImage(image);
  return true;
}

bool readPng(const char* path, Rgb& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bytes.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

bool writePng(const char* path, const Rgb& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(rgb.width);
  image.height = static_cast<png_uint_32>(rgb.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, rgb.bytes.data(), 0, nullptr) != 0;
}

long differences(const Rgb& a, const Rgb& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (std::size_t i = 0; i < a.bytes.size(); i += 3) {
    count += std::memcmp(&a.bytes[i], &b.bytes[i], 3) != 0;
  }
  return count;
}

// The pixels of the expected picture that the window's part at x, y shows otherwise, -1 when that
// part is not all in the window.
long differencesAt(const Rgb& shown, const Rgb& expected, int x, int y, int tolerance) {
  if (x < 0 || y < 0 || x + expected.width > shown.width || y + expected.height > shown.height) return -1;
  long count = 0;
  for (int row = 0; row < expected.height; ++row) {
    for (int column = 0; column < expected.width; ++column) {
      const unsigned char* e = &expected.bytes[(static_cast<std::size_t>(row) * expected.width + column) * 3];
      const unsigned char* s =
          &shown.bytes[(static_cast<std::size_t>(row + y) * shown.width + column + x) * 3];
      for (int c = 0; c < 3; ++c) {
        if (std::abs(e[c] - s[c]) > tolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

// The rectangle round the pixels that show the note's box colour where the expected frame has
// another; width 0 when there are none.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  int width() const { return x1 - x0 + 1; }
};
Box noteBox(const Rgb& shown, const Rgb& expected) {
  constexpr unsigned char kBoxColour[3] = {0x00, 0x00, 0xAA};
  Box box{shown.width, shown.height, -1, -1};
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * shown.width + x) * 3;
      if (std::memcmp(&shown.bytes[i], kBoxColour, 3) != 0 ||
          std::memcmp(&shown.bytes[i], &expected.bytes[i], 3) == 0)
        continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

// Whether the expected frame is of one colour all over the box.
bool plainUnder(const Rgb& expected, const Box& box) {
  const std::size_t first = (static_cast<std::size_t>(box.y0) * expected.width + box.x0) * 3;
  for (int y = std::max(0, box.y0); y <= std::min(expected.height - 1, box.y1); ++y) {
    for (int x = std::max(0, box.x0); x <= std::min(expected.width - 1, box.x1); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * expected.width + x) * 3;
      if (std::memcmp(&expected.bytes[i], &expected.bytes[first], 3) != 0) return false;
    }
  }
  return true;
}

int usage() {
  std::fputs(
      "usage: x11_frame grab WINDOW OUT.png | expect WINDOW EXPECTED.png SECONDS [LAST.png] |\n"
      "       note WINDOW EXPECTED.png SECONDS [LAST.png] |\n"
      "       within WINDOW EXPECTED.png X Y TOLERANCE SECONDS [LAST.png] | close WINDOW\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("x11_frame: cannot open the display\n", stderr);
    return 2;
  }
  const Window window = std::string(argv[2]) == "root"
                            ? DefaultRootWindow(display)
                            : static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  if (command == "grab" && argc == 4) {
    Rgb rgb;
    if (!grab(display, window, rgb) || !writePng(argv[3], rgb)) return 1;
    return 0;
  }
  if (command == "expect" && (argc == 5 || argc == 6)) {
    Rgb expected;
    if (!readPng(argv[3], expected)) {
      std::fprintf(stderr, "x11_frame: cannot read %s\n", argv[3]);
      return 2;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[4]));
    Rgb shown;
    long lastDifference = -2;
    do {
      if (grab(display, window, shown)) {
        lastDifference = differences(shown, expected);
        if (lastDifference == 0) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    if (lastDifference == -1) {
      std::fprintf(stderr, "x11_frame: the window is %dx%d, the expected frame %dx%d\n", shown.width,
                   shown.height, expected.width, expected.height);
    } else {
      std::fprintf(stderr, "x11_frame: %ld pixels differ\n", lastDifference);
    }
    if (argc == 6 && !shown.bytes.empty()) writePng(argv[5], shown);
    return 1;
  }
  if (command == "within" && (argc == 8 || argc == 9)) {
    Rgb expected;
    if (!readPng(argv[3], expected)) {
      std::fprintf(stderr, "x11_frame: cannot read %s\n", argv[3]);
      return 2;
    }
    const int x = std::atoi(argv[4]), y = std::atoi(argv[5]), tolerance = std::atoi(argv[6]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[7]));
    Rgb shown;
    long lastDifference = -2;
    do {
      if (grab(display, window, shown)) {
        lastDifference = differencesAt(shown, expected, x, y, tolerance);
        if (lastDifference == 0) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    if (lastDifference == -1) {
      std::fprintf(stderr, "x11_frame: the window (%dx%d) does not hold %dx%d at %d,%d\n", shown.width,
                   shown.height, expected.width, expected.height, x, y);
    } else {
      std::fprintf(stderr, "x11_frame: %ld pixels differ\n", lastDifference);
    }
    if (argc == 9 && !shown.bytes.empty()) writePng(argv[8], shown);
    return 1;
  }
  if (command == "note" && (argc == 5 || argc == 6)) {
    Rgb expected;
    if (!readPng(argv[3], expected)) {
      std::fprintf(stderr, "x11_frame: cannot read %s\n", argv[3]);
      return 2;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[4]));
    Rgb shown;
    do {
      if (grab(display, window, shown) && shown.width == expected.width && shown.height == expected.height) {
        Box box = noteBox(shown, expected);
        // A few pixels could be a blue cursor; the note is a box of text.
        if (box.width() >= 16 && box.y1 - box.y0 >= 6) {
          // The box's border, one pixel round its blue.
          box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
          if (plainUnder(expected, box)) return 0;
          std::fprintf(stderr, "x11_frame: the note at %d,%d-%d,%d hides some of the picture\n", box.x0,
                       box.y0, box.x1, box.y1);
          if (argc == 6) writePng(argv[5], shown);
          return 3;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    std::fputs("x11_frame: no note showed\n", stderr);
    if (argc == 6 && !shown.bytes.empty()) writePng(argv[5], shown);
    return 1;
  }
  if (command == "close" && argc == 3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
  }
  return usage();
}
