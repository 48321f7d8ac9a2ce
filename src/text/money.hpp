#pragma once
// The currency amounts are shown and asked in. The book and every computation stay in lire; euros
// are a face: an amount typed in euros becomes lire at the fixed rate, and a lire amount is shown in
// euros by the same rate, rounded to the cent only as it is shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/cp850.hpp"

namespace tesorivo {

enum class Currency : std::uint8_t { Lire, Euro };

// Lire to the euro, fixed for good when the lira was converted.
inline constexpr double kLirePerEuro = 1936.27;

// Lire to the currency's unit: 1 for the lira.
constexpr double lirePerUnit(Currency currency) { return currency == Currency::Euro ? kLirePerEuro : 1; }
// An amount given in the currency, in lire (beyond a double for the largest euro amounts).
constexpr double lireOf(double amount, Currency currency) { return amount * lirePerUnit(currency); }
// A lire amount in the currency, not rounded: the pictures' fields round it as they show it.
constexpr double amountIn(double lire, Currency currency) {
  return currency == Currency::Euro ? lire / kLirePerEuro : lire;
}

// The code page a screen showing the currency needs.
constexpr CodePage codePageOf(Currency currency) {
  return currency == Currency::Euro ? CodePage::Cp858 : CodePage::Cp850;
}

// The sign written before an amount: "L." or the euro sign (0xD5, which needs the CP858 screen).
std::string_view currencySign(Currency currency);

// An amount rounded half up to the cent as a picture's "#.##" field rounds it (its 16 significant
// digits, then the first dropped digit), without a negative zero; nothing for one that is not finite.
struct Cents {
  bool negative = false;
  std::string whole;  // "0" below one
  char cents[2] = {'0', '0'};
};
std::optional<Cents> centsOf(double amount);
// "-1234.56": for scripts.
std::string plainText(const Cents& cents);
// "-1.234,56": grouped in thousands with dots, the decimals after a comma, as Italian writes money.
std::string italianText(const Cents& cents);
// The amount rounded to the cent as centsOf rounds it, as a number; one that is not finite, or so
// large that a double holds no cents, as it is.
double roundedToCents(double amount);

// A lire amount shown on its own in the currency, with a sign position as the free number text has:
// lire as freeNumberText writes them, euros with two decimals (" 4.00", "-0.90"), or as the free
// number text of the euros when that many digits would not be read in full.
std::string amountText(double lire, Currency currency);

}  // namespace tesorivo
