#include "text/decimal_form.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace tesorivo::decimal {

// The two correctly rounded conversions the number texts rest on: a finite positive value as
// "d.ddddddddddddddde[+-]xx", and decimal digits with an exponent read as the nearest double (false
// when that lies beyond a double or below its least subnormal). A standard library without the
// floating-point to_chars/from_chars (libc++ 13, in the WebAssembly build) gets the C library's
// printf and strtod, which round correctly as well and so give the same bits.
#if defined(__cpp_lib_to_chars)
char* writeScientific(char* first, char* last, double magnitude) {
  return std::to_chars(first, last, magnitude, std::chars_format::scientific, kFormDigits - 1).ptr;
}

bool readScientific(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value).ec != std::errc::result_out_of_range;
}
#else
char* writeScientific(char* first, char* last, double magnitude) {
  const int length =
      std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", kFormDigits - 1, magnitude);
  return first + std::clamp(length, 0, static_cast<int>(last - first) - 1);
}

bool readScientific(const char* first, const char* last, double& value) {
  std::array<char, 64> text{};
  if (last - first >= static_cast<std::ptrdiff_t>(text.size())) return false;
  std::copy(first, last, text.data());
  const double read = std::strtod(text.data(), nullptr);
  if (std::isinf(read) || read == 0) return false;  // the digits are never all zeros
  value = read;
  return true;
}
#endif

DecimalForm decimalForm(double value) {
  DecimalForm form;
  form.negative = value < 0;
  double magnitude = std::fabs(value);
  if (magnitude == 0 || std::isnan(magnitude)) {
    form.digits[0] = '0';
    form.count = 1;
    return form;
  }
  // An infinity shows as the largest double, whose text reads back as an infinity again.
  if (std::isinf(magnitude)) magnitude = std::numeric_limits<double>::max();

  std::array<char, 40> text{};
  const char* end = writeScientific(text.data(), text.data() + text.size(), magnitude);
  const char* p = text.data();
  form.digits[form.count++] = *p++;
  if (*p == '.') ++p;
  while (p < end && *p != 'e') form.digits[form.count++] = *p++;
  int power = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, power);
  while (form.count > 1 && form.digits[form.count - 1] == '0') --form.count;
  form.exponent = power - (form.count - 1);
  return form;
}

bool addOneToLast(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

FixedDigits roundToPlaces(const DecimalForm& form, int decimals) {
  FixedDigits fixed;
  fixed.decimals = decimals;
  const int top = form.top();
  // Zero's lone digit stands for no digit before the point: it is below 1.
  int integers = form.isZero() ? 0 : std::max(top + 1, 0);
  const int length = integers + decimals;
  // Slot 0 is kept free for a carry digit.
  char* slots = fixed.digits.data() + 1;
  std::fill(slots, slots + length, '0');
  const int keep = form.isZero() ? 0 : std::min(form.count, form.count + form.exponent + decimals);
  for (int j = 0; j < keep; ++j) slots[integers - 1 - (top - j)] = form.digits[j];
  const bool roundUp = keep >= 0 && keep < form.count && form.digits[keep] >= '5';
  if (roundUp && addOneToLast(slots, length)) {
    fixed.digits[0] = '1';
    ++integers;
  } else {
    std::memmove(fixed.digits.data(), slots, static_cast<std::size_t>(length));
  }
  fixed.integerCount = integers;
  return fixed;
}

void appendExponentDigits(std::string& out, int exponent) {
  const int magnitude = std::abs(exponent);
  std::array<char, 12> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude);
  if (magnitude < 10) out += '0';
  out.append(text.data(), result.ptr);
}

}  // namespace tesorivo::decimal
