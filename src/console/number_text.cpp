#include "console/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "console/errors.hpp"

namespace tesorivo {
namespace {

constexpr int kFormDigits = 16;
constexpr int kMaxFieldWidth = 24;
constexpr int kReadDigits = 18;
constexpr const char* kWhere = "applyPicture";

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

// A value rounded to 16 significant digits: digits[0..count) times ten to the power exponent,
// trailing zeros removed. Zero is "0" with exponent 0.
struct DecimalForm {
  std::array<char, kFormDigits> digits{};
  int count = 0;
  int exponent = 0;
  bool negative = false;

  // Power of ten of the first digit.
  int top() const { return exponent + count - 1; }
  bool isZero() const { return count == 1 && digits[0] == '0'; }
};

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

// Appends |exponent| with at least two digits.
void appendExponentDigits(std::string& out, int exponent) {
  const int magnitude = std::abs(exponent);
  std::array<char, 12> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude);
  if (magnitude < 10) out += '0';
  out.append(text.data(), result.ptr);
}

}  // namespace

std::string freeNumberText(double value) {
  if (std::isnan(value)) return " NaN";
  if (value == 0) return " 0";
  const DecimalForm form = decimalForm(value);
  const int n = form.count;
  const int e = form.exponent;
  const char* d = form.digits.data();

  std::string out;
  out += form.negative ? '-' : ' ';
  if (std::abs(e) <= kFormDigits && n + e <= kFormDigits) {
    const int before = n + e;
    if (before <= 0) {
      out += '.';
      out.append(static_cast<std::size_t>(-before), '0');
      out.append(d, static_cast<std::size_t>(n));
    } else if (n <= before) {
      out.append(d, static_cast<std::size_t>(n));
      out.append(static_cast<std::size_t>(before - n), '0');
    } else {
      out.append(d, static_cast<std::size_t>(before));
      out += '.';
      out.append(d + before, static_cast<std::size_t>(n - before));
    }
    return out;
  }
  out += d[0];
  if (n > 1) {
    out += '.';
    out.append(d + 1, static_cast<std::size_t>(n - 1));
  }
  const int power = form.top();
  out += 'D';
  out += power < 0 ? '-' : '+';
  appendExponentDigits(out, power);
  return out;
}

namespace {

enum class PieceKind { Literal, Numeric, Text, End };

struct Piece {
  PieceKind kind = PieceKind::End;
  std::size_t end = 0;  // just past the piece
  int before = 0;       // numeric: digits before the point
  int after = 0;        // numeric: digits after the point
  bool point = false;
  int width = 0;
};

Piece pieceAt(std::string_view picture, std::size_t pos) {
  Piece piece;
  const std::size_t size = picture.size();
  if (pos >= size) {
    piece.end = size;
    return piece;
  }
  const char c = picture[pos];
  if (c == '#' || (c == '.' && pos + 1 < size && picture[pos + 1] == '#')) {
    piece.kind = PieceKind::Numeric;
    std::size_t j = pos;
    for (; j < size; ++j) {
      if (picture[j] == '#') {
        ++(piece.point ? piece.after : piece.before);
      } else if (picture[j] == '.' && !piece.point) {
        piece.point = true;
      } else {
        break;
      }
    }
    piece.end = j;
    piece.width = static_cast<int>(j - pos);
    return piece;
  }
  if (c == '\\') {
    std::size_t j = pos + 1;
    while (j < size && picture[j] == ' ') ++j;
    if (j < size && picture[j] == '\\') {
      piece.kind = PieceKind::Text;
      piece.end = j + 1;
      piece.width = static_cast<int>(j + 1 - pos);
      return piece;
    }
  }
  piece.kind = PieceKind::Literal;
  piece.end = pos + 1;
  return piece;
}

void checkPicture(std::string_view picture) {
  bool anyField = false;
  for (std::size_t pos = 0; pos < picture.size();) {
    const Piece piece = pieceAt(picture, pos);
    if (piece.kind == PieceKind::Numeric && piece.width > kMaxFieldWidth) illegalFunctionCall(kWhere);
    if (piece.kind != PieceKind::Literal) anyField = true;
    pos = piece.end;
  }
  if (!anyField) illegalFunctionCall(kWhere);
}

// Adds one to the last of `count` decimal digits; true when it carries out of the first.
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

// Room for the integer digits of the largest double, one carry digit and the decimals.
constexpr int kFixedCapacity = 320 + kMaxFieldWidth;

// The magnitude of a decimal form rounded half up to `decimals` places: integerCount digits
// (none below 1), then exactly `decimals` digits.
struct FixedDigits {
  std::array<char, kFixedCapacity> digits{};
  int integerCount = 0;
  int decimals = 0;
};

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

// "%", then the sign position, the leading significant digits, the decimals and a "D" exponent.
void appendExponentField(std::string& out, const DecimalForm& form, const Piece& field) {
  int leading = std::max(field.before - 1, 0);
  if (leading + field.after == 0) leading = 1;  // a field too narrow for any digit still shows one
  const int shown = leading + field.after;

  std::array<char, kMaxFieldWidth + 1> digits{};
  std::fill(digits.begin(), digits.begin() + shown, '0');
  std::copy_n(form.digits.begin(), std::min(form.count, shown), digits.begin());
  int top = form.top();
  const bool roundUp = form.count > shown && form.digits[shown] >= '5';
  if (roundUp && addOneToLast(digits.data(), shown)) {
    digits[0] = '1';
    ++top;
  }
  const int exponent = top - (leading - 1);

  out += '%';
  out += form.negative ? '-' : ' ';
  out.append(digits.data(), static_cast<std::size_t>(leading));
  if (field.point) {
    out += '.';
    out.append(digits.data() + leading, static_cast<std::size_t>(field.after));
  }
  out += 'D';
  out += exponent < 0 ? '-' : '+';
  appendExponentDigits(out, exponent);
}

void appendNumberField(std::string& out, double value, const Piece& field) {
  if (std::isnan(value)) {
    if (field.width >= 3) {
      out.append(static_cast<std::size_t>(field.width - 3), ' ');
    } else {
      out += '%';
    }
    out += "NaN";
    return;
  }
  const DecimalForm form = decimalForm(value);
  const FixedDigits fixed = roundToPlaces(form, field.point ? field.after : 0);
  const int k = fixed.integerCount;
  const int needed = k + (form.negative ? 1 : 0);

  int spaces = 0;
  bool zero = false;
  if (needed <= field.before) {
    spaces = field.before - needed;
    if (k == 0 && spaces >= 1) {
      --spaces;
      zero = true;
    }
  } else if (needed - field.before <= 4) {
    out += '%';
  } else {
    appendExponentField(out, form, field);
    return;
  }
  out.append(static_cast<std::size_t>(spaces), ' ');
  if (form.negative) out += '-';
  if (zero) out += '0';
  out.append(fixed.digits.data(), static_cast<std::size_t>(k));
  if (field.point) {
    out += '.';
    out.append(fixed.digits.data() + k, static_cast<std::size_t>(fixed.decimals));
  }
}

void appendTextField(std::string& out, std::string_view text, const Piece& field) {
  const std::size_t width = static_cast<std::size_t>(field.width);
  const std::size_t taken = std::min(text.size(), width);
  out.append(text.substr(0, taken));
  out.append(width - taken, ' ');
}

}  // namespace

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string applyPicture(std::string_view picture, std::span<const PictureValue> values) {
  checkPicture(picture);
  std::string out;
  if (values.empty()) return out;
  out.reserve(picture.size() + 16);

  std::size_t pos = 0;
  auto writeLiterals = [&]() {
    for (;;) {
      const Piece piece = pieceAt(picture, pos);
      if (piece.kind != PieceKind::Literal) return piece;
      out += picture[pos];
      pos = piece.end;
    }
  };

  Piece field = writeLiterals();
  for (const PictureValue& value : values) {
    if (field.kind == PieceKind::End) {
      pos = 0;
      field = writeLiterals();
    }
    if (field.kind == PieceKind::Numeric) {
      const double* number = std::get_if<double>(&value);
      if (number == nullptr) throw FatalError{"Type mismatch", kWhere};
      appendNumberField(out, *number, field);
    } else {
      const std::string* text = std::get_if<std::string>(&value);
      if (text == nullptr) throw FatalError{"Type mismatch", kWhere};
      appendTextField(out, *text, field);
    }
    pos = field.end;
    field = writeLiterals();
  }
  return out;
}

namespace {

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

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
        --scale;
      } else if (count < kReadDigits) {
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
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[p] - '0');
      reading.end = p + 1;
    }
    if (exponentNegative) exponent = -exponent;
  }

  double value = 0;
  if (count > 0) {
    const long long power = std::clamp(scale + exponent, -kExponentLimit, kExponentLimit);
    const long long magnitude = power + count;  // digits before the point
    if (magnitude > 400) {
      value = std::numeric_limits<double>::infinity();
    } else if (magnitude >= -400) {
      // Hand the 18 digits to the standard reading, which rounds correctly.
      std::array<char, kReadDigits + 16> buffer{};
      char* out = std::copy_n(digits.data(), count, buffer.data());
      *out++ = 'e';
      out = std::to_chars(out, buffer.data() + buffer.size(), power).ptr;
      if (!readScientific(buffer.data(), out, value)) {
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      }
    }
  }
  reading.value = negative ? -value : value;
  if (reading.value == 0) reading.value = 0;  // no negative zero
  if (std::isinf(value)) reading.status = NumberStatus::Overflow;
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
