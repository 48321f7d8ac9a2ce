/*
 * Plays the terminal for the sixel tests and keeps the result as pixels to compare. take() walks
 * the bytes, remembers the last cursor place and hands each sixel body to draw(), which follows
 * the data and lets put() set the pixels. Place and pixels last from one call to the next, so a
 * partial update lands on the picture before it. Each call needs whole sequences, since no
 * unfinished one is carried over. Faults in the images gather in problems, which a test should
 * check before it compares pixels.
 */
#pragma once
// A terminal's screen as the tests read what was sent to it: cursor moves (CUP) and sixel images,
// drawn as DEC's VT340 manual says (raster attributes, colour registers in percent, repeats, the
// graphics carriage return and new line; zero bits left as they are where P2 is 1). Everything
// else is skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesorivo::test {

struct SixelCanvas {
  int width = 0;  // pixels
  int height = 0;
  int cellWidth = 10;
  int cellHeight = 20;
  std::vector<std::int64_t> pixels;  // 0xRRGGBB of the percent colours (0..100 each), -1 never drawn
  int images = 0;
  std::vector<std::string> problems;  // what was sent that a terminal could not take

  SixelCanvas(int w, int h, int cw, int ch) : width(w), height(h), cellWidth(cw), cellHeight(ch) {
    pixels.assign(static_cast<std::size_t>(w) * h, -1);
  }
  // There is no bounds check: x and y must lie on the canvas.
  std::int64_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

  void take(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
        ++i;
        continue;
      }
      if (bytes[i + 1] == '[') {
        // A control sequence runs up to its first byte from 0x40 to 0x7E; those other than H are
        // stepped over whole.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end < bytes.size() && bytes[end] == 'H') {
          const std::string_view params = bytes.substr(i + 2, end - i - 2);
          const std::size_t semicolon = params.find(';');
          // Places count from 1 on the wire and from 0 here: 13;17 becomes row 12, column 16,
          // which is pixel 160,240 with cells of 10x20.
          row_ = std::stoi(std::string(params.substr(0, semicolon))) - 1;
          column_ = std::stoi(std::string(params.substr(semicolon + 1))) - 1;
        }
        i = end + 1;
      } else if (bytes[i + 1] == 'P') {
        const std::size_t end = bytes.find("\x1b\\", i);
        if (end == std::string_view::npos) {
          problems.push_back("an unended DCS");
          return;
        }
        const std::string_view body = bytes.substr(i + 2, end - i - 2);
        const std::size_t q = body.find('q');
        if (q != std::string_view::npos) draw(body.substr(0, q), body.substr(q + 1));
        i = end + 2;
      } else {
        // Only the two bytes of the escape are skipped; the text of a longer sequence then passes
        // as plain bytes.
        i += 2;
      }
    }
  }

 private:
  int row_ = 0;
  int column_ = 0;

  // Numbers separated by ';' from `at` on.
  static std::vector<int> numbers(std::string_view text, std::size_t& at) {
    // Begins with one zero, so a missing number reads as 0 and the result is never empty.
    std::vector<int> values(1, 0);
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == ';')) {
      if (text[at] == ';') {
        values.push_back(0);
      } else {
        values.back() = values.back() * 10 + (text[at] - '0');
      }
      ++at;
    }
    return values;
  }

  void draw(std::string_view parameters, std::string_view data) {
    ++images;
    if (parameters.substr(0, 3) != "0;1") problems.push_back("an image that paints its zero bits");
    // Registers start undefined for each image, so an image has to define the colours it draws
    // with and can't lean on an earlier one.
    std::vector<std::int64_t> registers(1024, -1);
    const int left = column_ * cellWidth;
    int y = row_ * cellHeight;
    int x = left;
    std::size_t reg = 0;
    std::size_t at = 0;
    while (at < data.size()) {
      const char c = data[at++];
      if (c == '"') {
        // The raster attributes are read only to get past them; the size they state is not
        // compared with what is drawn.
        numbers(data, at);
      } else if (c == '#') {
        const std::vector<int> values = numbers(data, at);
        reg = static_cast<std::size_t>(values[0]);
        if (reg >= registers.size()) {
          problems.push_back("a register out of range");
          return;
        }
        // Five numbers define a register and select it; a single one, as in #5, only selects.
        if (values.size() == 5) {
          if (values[1] != 2) problems.push_back("a colour not given in RGB");
          registers[reg] = static_cast<std::int64_t>(values[2]) << 16 | values[3] << 8 | values[4];
        }
      } else if (c == '$') {
        x = left;
      } else if (c == '-') {
        x = left;
        y += 6;
      } else if (c == '!') {
        const int count = numbers(data, at)[0];
        if (at < data.size()) put(data[at++], count, x, y, registers[reg]);
      } else if (c >= '?' && c <= '~') {
        put(c, 1, x, y, registers[reg]);
      } else {
        problems.push_back("a stray byte " + std::to_string(static_cast<int>(c)));
      }
    }
  }

  void put(char sixel, int count, int& x, int y, std::int64_t colour) {
    // '?' is no bits and '~' all six, the lowest bit being the top pixel: 'A' is 2, the second row
    // alone.
    const int bits = sixel - '?';
    for (int n = 0; n < count; ++n, ++x) {
      for (int r = 0; r < 6; ++r) {
        // Zero bits are passed over before the bounds check, so a last band may hang over the
        // bottom edge as long as it draws nothing there.
        if ((bits & (1 << r)) == 0) continue;
        if (x >= width || y + r >= height) {
          problems.push_back("a pixel off the screen");
          return;
        }
        if (colour < 0) problems.push_back("a pixel of a register never defined");
        pixels[static_cast<std::size_t>(y + r) * width + x] = colour;
      }
    }
  }
};

}  // namespace tesorivo::test
