// The number texts: the reading rule over arbitrary texts, the free form of arbitrary doubles,
// pictures over arbitrary pictures and values, and one numeric field. The first byte picks which.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.hpp"
#include "text/errors.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"
#include "text/pictures.hpp"

namespace {

using namespace tesorivo;

[[noreturn]] void fault(const char* what, std::string_view text) {
  std::fprintf(stderr, "number text: %s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

using test::sameBits;
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal ("-12.5e3") of at most 18 significant digits, which the standard reading must
// read to the same double.
bool isPlainDecimal(std::string_view text) {
  std::size_t p = 0;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  int significant = 0;
  bool digits = false;
  bool point = false;
  for (; p < text.size(); ++p) {
    if (isDigit(text[p])) {
      digits = true;
      if (significant > 0 || text[p] != '0') ++significant;
    } else if (text[p] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits || significant > 18) return false;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    const std::size_t first = p;
    while (p < text.size() && isDigit(text[p])) ++p;
    if (p == first || p - first > 4) return false;
  }
  return p == text.size();
}

void checkReading(std::string_view text) {
  const NumberReading reading = readNumberChecked(text);
  if (reading.end > text.size()) fault("reading ends past the text", text);
  if (std::isnan(reading.value)) fault("reading gives NaN", text);
  if ((reading.status == NumberStatus::Overflow) != std::isinf(reading.value)) {
    fault("overflow and infinity disagree", text);
  }
  if (reading.value == 0 && std::signbit(reading.value)) fault("reading gives negative zero", text);
  if (!reading.hasDigits && (reading.value != 0 || reading.status != NumberStatus::Ok)) {
    fault("a text without digits reads other than 0", text);
  }
  if (!sameBits(readNumber(text), reading.value)) fault("readNumber and readNumberChecked disagree", text);

  // The rule depends only on what it took.
  const NumberReading taken = readNumberChecked(text.substr(0, reading.end));
  if (!sameBits(taken.value, reading.value) || taken.status != reading.status || taken.end != reading.end ||
      taken.hasDigits != reading.hasDigits) {
    fault("the text it took reads differently", text);
  }

  if (isPlainDecimal(text)) {
    const std::string copy(text);
    const double standard = std::strtod(copy.c_str(), nullptr);
    if (!sameBits(standard, reading.value) && !(standard == 0 && reading.value == 0)) {
      fault("a plain decimal reads other than the standard reading", text);
    }
  }
}

// The digits of a free form from its first significant one, trailing zeros dropped.
std::string significantDigits(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, text.find('D'))) {
    if (isDigit(c) && (!digits.empty() || c != '0')) digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

constexpr int kMaxFieldWidth = 24;

// The longest free form: sign, 16 digits, point, "D", exponent sign and three digits.
constexpr std::size_t kLongestFreeForm = 23;

void checkFreeForm(double value) {
  const std::string text = freeNumberText(value);
  if (std::isnan(value)) {
    if (text != " NaN") fault("NaN is not \" NaN\"", text);
    return;
  }
  if (text.size() < 2 || text.size() > kLongestFreeForm) fault("free form of unexpected length", text);
  if (text[0] != (value < 0 ? '-' : ' ')) fault("free form with the wrong sign position", text);

  const NumberReading back = readNumberChecked(text);
  if (back.end != text.size()) fault("the free form does not read whole", text);
  // A free form reads back finite, except where its 16 digits round past the largest double: that
  // text reads as a number beyond a double, like any other.
  if (!std::isfinite(back.value)) {
    if (text.substr(1) != "1.797693134862316D+308" || back.status != NumberStatus::Overflow) {
      fault("the free form of a finite value reads back infinite", text);
    }
    return;
  }
  if (back.status != NumberStatus::Ok) fault("the free form reads with an error", text);
  if (std::isfinite(value) && (value < 0) != (back.value < 0))
    fault("the free form reads back with another sign", text);
  // The free form is its own fixed point, but for a power of ten that the double nearest to it
  // undershoots into the decade below, where sixteen digits are finer ("1D+23" reads back as
  // 9.99999999999999916e22, whose free form is "9.999999999999999D+22"); that one settles at once.
  const std::string again = freeNumberText(back.value);
  if (again != text) {
    if (significantDigits(text) != "1" || significantDigits(again) != "9999999999999999") {
      fault("the free form of what it reads back is another text", text);
    }
    if (freeNumberText(readNumber(again)) != again) fault("the free form does not settle", text);
  }
}

double rawDouble(FuzzedDataProvider& in) {
  std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void checkPicture(FuzzedDataProvider& in) {
  const std::string picture = in.ConsumeRandomLengthString(120);
  std::vector<PictureValue> values;
  const int count = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < count; ++i) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
      case 0:
        values.emplace_back(rawDouble(in));
        break;
      case 1:
        values.emplace_back(readNumber(in.ConsumeRandomLengthString(30)));
        break;
      default:
        values.emplace_back(in.ConsumeRandomLengthString(40));
        break;
    }
  }
  try {
    const std::string out = applyPicture(picture, values);
    // Each value writes at most one round of the picture, and an overflowing field at most eight
    // characters more than its width (the "%", a carry digit or the exponent).
    if (out.size() > values.size() * (picture.size() + 8)) fault("picture output too long", out);
  } catch (const FatalError& e) {
    if (e.text != "Illegal function call" && e.text != "Type mismatch")
      fault("unexpected picture error", e.text);
  }
}

// One numeric field: a value that fits is written in exactly the field's width and reads back as
// itself rounded to the field's decimals.
void checkNumericField(FuzzedDataProvider& in) {
  const int before = in.ConsumeIntegralInRange(0, kMaxFieldWidth);
  // A field of "#" only, "#" before and after a point, or a point and "#" after it.
  const bool point = before == 0 || (before < kMaxFieldWidth && in.ConsumeBool());
  const int after = point ? in.ConsumeIntegralInRange(before == 0 ? 1 : 0, kMaxFieldWidth - before - 1) : 0;
  const std::string picture = std::string(static_cast<std::size_t>(before), '#') + (point ? "." : "") +
                              std::string(static_cast<std::size_t>(after), '#');
  const double value = in.ConsumeBool() ? rawDouble(in) : readNumber(in.ConsumeRandomLengthString(30));
  const std::vector<PictureValue> values{value};
  std::string out;
  try {
    out = applyPicture(picture, values);
  } catch (const FatalError&) {
    fault("a valid field refused", picture);
  }
  const std::size_t width = picture.size();
  if (std::isnan(value)) {
    if (out != (width >= 3 ? std::string(width - 3, ' ') + "NaN" : "%NaN")) fault("NaN in a field", out);
    return;
  }
  if (out.empty()) fault("an empty field", picture);
  if (out[0] == '%') {
    if (out.size() > width + 8) fault("an overflowing field too long", out);
    return;
  }
  if (out.size() != width) fault("a field that fits is not its width", out);
  const double shown = readNumber(out);
  const double tolerance = 0.5 * std::pow(10.0, -after) * (1 + 1e-9) + std::fabs(value) * 1e-15;
  if (!(std::fabs(shown - value) <= tolerance)) fault("a field shows another value", picture + " " + out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      checkReading(rest);
      const double value = readNumber(rest);
      if (std::isfinite(value)) checkFreeForm(value);
      break;
    }
    case 1: {
      FuzzedDataProvider in(data + 1, size - 1);
      while (in.remaining_bytes() >= sizeof(double)) checkFreeForm(rawDouble(in));
      break;
    }
    case 2: {
      FuzzedDataProvider in(data + 1, size - 1);
      checkPicture(in);
      break;
    }
    default: {
      FuzzedDataProvider in(data + 1, size - 1);
      checkNumericField(in);
      break;
    }
  }
  return 0;
}
