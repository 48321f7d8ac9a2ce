#pragma once
// The decimal digits the number texts rest on: one correctly rounded conversion each way, and a
// value held as its 16 significant digits. Shared by number writing, pictures and number reading.
#include <array>
#include <string>

namespace tesorivo::decimal {

inline constexpr int kFormDigits = 16;

// A finite positive value as "d.ddddddddddddddde[+-]xx" into [first, last); the end written.
char* writeScientific(char* first, char* last, double magnitude);
// Decimal digits with an exponent, read as the nearest double: false when that lies beyond a
// double or below its least subnormal.
bool readScientific(const char* first, const char* last, double& value);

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

// An infinity takes the largest double's digits, whose text reads back as an infinity again; a NaN
// is zero's.
DecimalForm decimalForm(double value);

// Adds one to the last of `count` decimal digits; true when it carries out of the first.
bool addOneToLast(char* digits, int count);

// Room for the integer digits of the largest double, one carry digit and up to kMaxPlaces decimals.
inline constexpr int kMaxPlaces = 24;
inline constexpr int kFixedCapacity = 320 + kMaxPlaces;

// The magnitude of a decimal form rounded half up to `decimals` places (at most kMaxPlaces), as the
// pictures' fields round: integerCount digits (none below 1), then exactly `decimals` digits.
struct FixedDigits {
  std::array<char, kFixedCapacity> digits{};
  int integerCount = 0;
  int decimals = 0;
};
FixedDigits roundToPlaces(const DecimalForm& form, int decimals);

// Appends |exponent| with at least two digits.
void appendExponentDigits(std::string& out, int exponent);

}  // namespace tesorivo::decimal
