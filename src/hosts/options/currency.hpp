#pragma once
// The currency as both commands' --valuta and the page name it: "euro" or "lire".
#include <optional>
#include <string>
#include <string_view>

#include "text/money.hpp"

namespace tesorivo {

inline std::optional<Currency> currencyNamed(std::string_view name) {
  if (name == "euro") return Currency::Euro;
  if (name == "lire") return Currency::Lire;
  return std::nullopt;
}

inline std::string_view currencyName(Currency currency) {
  return currency == Currency::Euro ? "euro" : "lire";
}

// Takes the value of --valuta: the usage error, or nothing.
std::string readCurrencyOption(const std::string& value, std::optional<Currency>& currency);

}  // namespace tesorivo
