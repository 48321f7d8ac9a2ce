/*
 * Turns a double into its free text by taking its digits and power of ten from decimalForm and
 * placing the point among them, or by writing an exponent when the plain form would run too long.
 */
#include "text/number_writing.hpp"

#include <cmath>
#include <cstdlib>

#include "text/decimal_form.hpp"

namespace tesorivo {

using decimal::DecimalForm;
using decimal::kFormDigits;

std::string freeNumberText(double value) {
  if (std::isnan(value)) return " NaN";
  // Minus zero compares equal too, so it reads without a minus.
  if (value == 0) return " 0";
  const DecimalForm form = decimal::decimalForm(value);
  const int n = form.count;
  const int e = form.exponent;
  const char* d = form.digits.data();

  std::string out;
  out += form.negative ? '-' : ' ';
  if (std::abs(e) <= kFormDigits && n + e <= kFormDigits) {
    // Digits before the point: 27 with exponent -3 gives -1, so one zero follows the point
    // (".027"); 15 with exponent 2 gives 4, so two zeros are added ("1500").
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
  decimal::appendExponentDigits(out, power);
  return out;
}

}  // namespace tesorivo
