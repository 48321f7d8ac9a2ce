/*
 * Rounds amounts to the cent and writes them as text. The rounding works on decimal digits instead
 * of binary fractions: centsOf produces sign, whole part and two cents, and the other functions
 * format that result or read it back as a number.
 */
#include "text/money.hpp"

#include <cmath>

#include "text/decimal_form.hpp"
#include "text/number_writing.hpp"

namespace tesorivo {

std::string_view currencySign(Currency currency) { return currency == Currency::Euro ? "\xD5" : "L."; }

std::optional<Cents> centsOf(double amount) {
  // Tested first because decimalForm would turn an infinity into the largest double and a NaN into
  // zero.
  if (!std::isfinite(amount)) return std::nullopt;
  const decimal::DecimalForm form = decimal::decimalForm(amount);
  // 1234.565 has the digits 1234565; six are kept and the dropped 5 rounds up, giving 1234.57.
  const decimal::FixedDigits fixed = decimal::roundToPlaces(form, 2);
  Cents cents;
  const auto whole = static_cast<std::size_t>(fixed.integerCount);
  cents.whole = whole == 0 ? std::string("0") : std::string(fixed.digits.data(), whole);
  cents.cents[0] = fixed.digits[whole];
  cents.cents[1] = fixed.digits[whole + 1];
  // The sign survives only if a digit does: -0.004 becomes 0.00, while -0.005 becomes -0.01.
  cents.negative = form.negative && (whole > 0 || cents.cents[0] != '0' || cents.cents[1] != '0');
  return cents;
}

std::string plainText(const Cents& cents) {
  std::string out = cents.negative ? "-" : "";
  out += cents.whole;
  out += '.';
  out.append(cents.cents, 2);
  return out;
}

std::string italianText(const Cents& cents) {
  std::string out = cents.negative ? "-" : "";
  const std::size_t size = cents.whole.size();
  for (std::size_t i = 0; i < size; ++i) {
    // A dot goes in wherever a multiple of three digits remains: 1234567 gives 1.234.567.
    if (i > 0 && (size - i) % 3 == 0) out += '.';
    out += cents.whole[i];
  }
  out += ',';
  out.append(cents.cents, 2);
  return out;
}

double roundedToCents(double amount) {
  const std::optional<Cents> cents = centsOf(amount);
  if (!cents || cents->whole.size() > 15) return amount;
  std::string digits = cents->whole;
  digits.append(cents->cents, 2);
  digits += "e-2";
  double value = 0;
  // The strtod variant of readScientific refuses a zero result, so "000e-2" gets its value here.
  if (!decimal::readScientific(digits.data(), digits.data() + digits.size(), value)) value = 0;
  return cents->negative ? -value : value + 0.0;
}

std::string amountText(double lire, Currency currency) {
  if (currency == Currency::Lire) return freeNumberText(lire);
  const double euros = amountIn(lire, currency);
  const std::optional<Cents> cents = centsOf(euros);
  // Beyond 16 digits the number reading rule would not take the text back as it reads.
  if (!cents || cents->whole.size() + 2 > static_cast<std::size_t>(decimal::kFormDigits)) {
    return freeNumberText(euros);
  }
  // The sign position, then the digits (built up in place: GCC 12 takes a literal plus a temporary
  // string for an overlap).
  Cents magnitude = *cents;
  // The text carries its own sign position, so plainText must not add a second minus. 7745.08 lire
  // give " 4.00".
  magnitude.negative = false;
  std::string text(1, cents->negative ? '-' : ' ');
  text += plainText(magnitude);
  return text;
}

}  // namespace tesorivo
