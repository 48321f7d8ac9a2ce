#pragma once
#include <cstddef>
#include <string_view>

namespace tesorivo {

// The blanks the number reading rule and the prompts skip: space, tab, line feed, carriage return.
bool isBlank(char c);

// The number reading rule: text to double. A type mark the number does not fit is ignored
// ("2.5%" reads 2.5); a number beyond a double reads as plus or minus infinity.
double readNumber(std::string_view text);

// The same rule for callers that must refuse what it cannot take.
enum class NumberStatus { Ok, TypeMismatch, Overflow };
struct NumberReading {
  double value = 0;
  NumberStatus status = NumberStatus::Ok;
  // Index just past what the rule took: leading blanks, sign, digits, point, exponent and a type
  // mark, accepted or refused (0 for a text starting with none of these).
  std::size_t end = 0;
  bool hasDigits = false;  // whether the number had any digit
};
NumberReading readNumberChecked(std::string_view text);

}  // namespace tesorivo
