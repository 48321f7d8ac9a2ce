/*
 * Reads a number at the start of a text, either decimal or, after '&', hexadecimal or octal. The
 * entry function skips leading blanks and picks one of two readers; both fill a NumberReading with
 * value, status and end position, and finish by looking for a type mark. A character that does not
 * fit is no error: reading stops and `end` tells where. The short form keeps the value alone, so
 * its callers see an overflow only as an infinity.
 */
#include "text/number_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/decimal_form.hpp"

namespace tesorivo {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace {

constexpr int kReadDigits = 18;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a character that is no digit in this base, which ends the number: '8' is 8 in base
// 16 but -1 in base 8.
int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isBlank(text[pos])) ++pos;
  return pos;
}

// The optional type mark after a number: refused when the value cannot take it.
void readTypeMark(std::string_view text, NumberReading& reading, bool pointOrExponent) {
  // `end` moves only once a mark is found, so blanks after an unmarked number stay unread.
  const std::size_t pos = skipBlanks(text, reading.end);
  if (!reading.hasDigits || pos >= text.size()) return;
  const double v = reading.value;
  bool fits = true;
  switch (text[pos]) {
    case '#':
    case '!':
      break;
    case '%':
      fits = !pointOrExponent && v >= -32768 && v <= 32767;
      break;
    case '&':
      fits = !pointOrExponent && v >= -2147483648.0 && v <= 2147483647.0;
      break;
    default:
      return;
  }
  // The mark is consumed even when it does not fit: "40000%" keeps the value 40000, ends after the
  // '%' and reports TypeMismatch. An overflow found earlier keeps its own status.
  reading.end = pos + 1;
  if (!fits && reading.status == NumberStatus::Ok) reading.status = NumberStatus::TypeMismatch;
}

// "&H1F", "&O17", "&17": an unsigned whole number of up to 32 bits, no blanks inside.
NumberReading readBased(std::string_view text, std::size_t pos) {
  NumberReading reading;
  std::size_t p = pos + 1;
  int base = 8;
  if (p < text.size() && (text[p] == 'H' || text[p] == 'h')) {
    base = 16;
    ++p;
  } else if (p < text.size() && (text[p] == 'O' || text[p] == 'o')) {
    ++p;
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (int d; p < text.size() && (d = digitValue(text[p], base)) >= 0; ++p) {
    reading.hasDigits = true;
    // Digits after an overflow are still consumed, so `end` lies past the whole number, but no
    // longer added, so the 64-bit value cannot wrap.
    if (overflow) continue;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    overflow = value > 0xFFFFFFFFu;
  }
  reading.end = p;
  reading.value = overflow ? std::numeric_limits<double>::infinity() : static_cast<double>(value);
  if (overflow) reading.status = NumberStatus::Overflow;
  readTypeMark(text, reading, false);
  return reading;
}

// Exponents beyond this lie far outside a double whatever the digits.
constexpr long long kExponentLimit = 100000;

// Works in three steps: digits, exponent, conversion. Blanks are skipped between characters, so "1
// 234" reads as 1234, and `end` advances only past accepted characters, leaving trailing blanks
// out.
NumberReading readDecimal(std::string_view text, std::size_t pos) {
  NumberReading reading;
  reading.end = pos;
  const std::size_t size = text.size();

  bool negative = false;
  std::size_t p = skipBlanks(text, reading.end);
  if (p < size && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    reading.end = p + 1;
  }

  std::array<char, kReadDigits> digits{};
  int count = 0;
  // The number is the kept digits, taken as a whole number, times ten to this power: "1.50" keeps
  // 150 with scale -2.
  long long scale = 0;  // power of ten of the digit after the last one kept
  bool point = false;
  for (;;) {
    p = skipBlanks(text, reading.end);
    if (p >= size) break;
    const char c = text[p];
    if (isDecimalDigit(c)) {
      reading.hasDigits = true;
      const bool leadingZero = count == 0 && c == '0';
      if (!point) {
        if (leadingZero) {
        } else if (count < kReadDigits) {
          digits[count++] = c;
        } else {
          ++scale;  // integer digits past the eighteenth keep the magnitude
        }
      } else if (leadingZero) {
        // A zero before the first kept digit takes no room but still moves the point: "0.05" keeps
        // 5 with scale -2.
        --scale;
      } else if (count < kReadDigits) {
        // A fraction digit past the eighteenth enters no branch; dropping it leaves the power of
        // ten unchanged.
        digits[count++] = c;
        --scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    reading.end = p + 1;
  }

  bool exponentWritten = false;
  long long exponent = 0;
  p = skipBlanks(text, reading.end);
  // Without digits before it, an E or D is not an exponent. With them the letter is consumed even
  // if no digits follow: "1E" reads as 1.
  if (reading.hasDigits && p < size &&
      (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
    exponentWritten = true;
    reading.end = p + 1;
    bool exponentNegative = false;
    p = skipBlanks(text, reading.end);
    if (p < size && (text[p] == '+' || text[p] == '-')) {
      exponentNegative = text[p] == '-';
      reading.end = p + 1;
    }
    for (;;) {
      p = skipBlanks(text, reading.end);
      if (p >= size || !isDecimalDigit(text[p])) break;
      // Growth stops once the limit is reached, so a long row of exponent digits cannot overflow;
      // the digits are still consumed.
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[p] - '0');
      reading.end = p + 1;
    }
    if (exponentNegative) exponent = -exponent;
  }

  double value = 0;
  if (count > 0) {
    // The clamp also bounds the exponent's text to seven characters, which with 18 digits and the
    // 'e' fits the buffer below.
    const long long power = std::clamp(scale + exponent, -kExponentLimit, kExponentLimit);
    const long long magnitude = power + count;  // digits before the point
    // A double ends near 1e308 and 5e-324, so beyond 400 either way the result is known without
    // converting: infinity here, the initial 0 at the small end.
    if (magnitude > 400) {
      value = std::numeric_limits<double>::infinity();
    } else if (magnitude >= -400) {
      // Hand the 18 digits to the standard reading, which rounds correctly.
      std::array<char, kReadDigits + 16> buffer{};
      char* out = std::copy_n(digits.data(), count, buffer.data());
      *out++ = 'e';
      out = std::to_chars(out, buffer.data() + buffer.size(), power).ptr;
      if (!decimal::readScientific(buffer.data(), out, value)) {
        // A failed conversion does not say which end was passed; the magnitude does. "1E350" has
        // 351 and becomes infinity, "1E-350" has -349 and becomes 0.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      }
    }
  }
  reading.value = negative ? -value : value;
  if (reading.value == 0) reading.value = 0;  // no negative zero
  // Only the large end is reported; a value too small for a double becomes 0 and leaves the status
  // alone.
  if (std::isinf(value)) reading.status = NumberStatus::Overflow;
  // A written point or exponent rules out '%' and '&' even for a whole value, as in "1E2%".
  readTypeMark(text, reading, point || exponentWritten);
  return reading;
}

}  // namespace

NumberReading readNumberChecked(std::string_view text) {
  const std::size_t start = skipBlanks(text, 0);
  if (start < text.size() && text[start] == '&') return readBased(text, start);
  return readDecimal(text, start);
}

double readNumber(std::string_view text) { return readNumberChecked(text).value; }

}  // namespace tesorivo
