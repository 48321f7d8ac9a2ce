/*
 * Turns the value of --valuta into a currency; a name that currencyNamed does not know leaves
 * `currency` empty and gives the usage error.
 */
#include "hosts/options/currency.hpp"

#include "hosts/common/texts.hpp"

namespace tesorivo {

std::string readCurrencyOption(const std::string& value, std::optional<Currency>& currency) {
  currency = currencyNamed(value);
  return currency ? std::string() : fill(tr("--valuta takes euro or lire, not {1}"), {value});
}

}  // namespace tesorivo
