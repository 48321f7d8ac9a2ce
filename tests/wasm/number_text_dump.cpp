// Writes the number texts of a fixed sample, one line each, so that the native and the WebAssembly
// builds can be compared byte for byte: their conversions come from different libraries
// (to_chars/from_chars natively, the C library's printf/strtod under libc++ 13).
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "text/number_reading.hpp"
#include "text/number_writing.hpp"
#include "text/pictures.hpp"

namespace {

using tesorivo::PictureValue;

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double fromBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Pictures that reach each way a numeric field is written: fixed, "%" and the exponent form.
constexpr std::array<const char*, 4> kPictures = {"##.####", "######", "#", "###.##"};

// Powers of ten by multiplication, exact up to 1e22 (a C library's pow need not be exact).
double tenTo(int power) {
  double value = 1;
  for (int i = 0; i < power; ++i) value *= 10;
  return value;
}

void writeValue(double value) {
  const std::string text = tesorivo::freeNumberText(value);
  std::printf("W %016" PRIx64 " [%s] %016" PRIx64, bitsOf(value), text.c_str(),
              bitsOf(tesorivo::readNumber(text)));
  for (const char* picture : kPictures) {
    const PictureValue field = value;
    std::printf(" [%s]", tesorivo::applyPicture(picture, {&field, 1}).c_str());
  }
  std::printf("\n");
}

void writeReading(const std::string& text) {
  const tesorivo::NumberReading reading = tesorivo::readNumberChecked(text);
  std::printf("R [%s] %016" PRIx64 " %d %zu\n", text.c_str(), bitsOf(reading.value),
              static_cast<int>(reading.status), reading.end);
}

}  // namespace

int main() {
  std::mt19937_64 random(850);  // the engine's output is fixed by the standard, on every library
  auto below = [&](std::uint64_t n) { return random() % n; };

  // Any bit pattern: every exponent, subnormals, infinities and NaNs.
  for (int i = 0; i < 40000; ++i) writeValue(fromBits(random()));

  // Amounts and rates as typed: whole numbers of up to nine digits over a power of ten.
  for (int i = 0; i < 40000; ++i) {
    const double value = static_cast<double>(below(1000000000)) / tenTo(static_cast<int>(below(10)));
    writeValue(below(2) ? -value : value);
  }

  // Exact ties at the sixteenth digit: an odd number of 2^-n after 17 - n integer digits.
  for (int i = 0; i < 20000; ++i) {
    const int n = 1 + static_cast<int>(below(8));
    const double low = tenTo(16 - n);
    const double whole = low + static_cast<double>(below(static_cast<std::uint64_t>(low)));
    const double fraction =
        static_cast<double>(2 * below(std::uint64_t{1} << (n - 1)) + 1) / std::ldexp(1.0, n);
    writeValue(whole + fraction);
  }

  // Texts as a person might type them: digits, a point, an exponent in E or D.
  for (int i = 0; i < 40000; ++i) {
    std::string text = below(4) == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(below(25));
    const int point = static_cast<int>(below(static_cast<std::uint64_t>(digits) + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + below(10));
    }
    if (below(2)) {
      text += "EeDd"[below(4)];
      if (below(2)) text += below(2) ? '-' : '+';
      text += std::to_string(below(331));
    }
    writeReading(text);
  }

  // Texts next to the midpoint between two neighbouring doubles, where a reading rounds either way.
  for (int i = 0; i < 20000; ++i) {
    const double x = fromBits(random() & 0x7FEFFFFFFFFFFFFFu);
    std::array<char, 40> a{};
    std::array<char, 40> b{};
    std::snprintf(a.data(), a.size(), "%.17e", x);
    std::snprintf(b.data(), b.size(), "%.17e", std::nextafter(x, INFINITY));
    const char* ea = std::strchr(a.data(), 'e');
    const char* eb = std::strchr(b.data(), 'e');
    if (std::strcmp(ea, eb) != 0) continue;
    auto mantissa = [](const char* text, const char* end) {
      std::uint64_t m = 0;
      for (const char* p = text; p < end; ++p)
        if (*p != '.') m = m * 10 + static_cast<std::uint64_t>(*p - '0');
      return m;
    };
    const std::uint64_t mid = (mantissa(a.data(), ea) + mantissa(b.data(), eb)) / 2;
    for (std::uint64_t m = mid - 1; m <= mid + 1; ++m) {
      const std::string digits = std::to_string(m);
      writeReading(digits.substr(0, 1) + "." + digits.substr(1) + ea);
    }
  }
  return 0;
}
