#pragma once
// What the user chose once and the program remembers: the file `settings` in the user's settings
// folder, $XDG_CONFIG_HOME/tesorivo (else ~/.config/tesorivo), lines of name=value that the
// programs write and a person may edit (blank lines and lines starting with # are left alone).
// Today it holds one setting, valuta=euro or valuta=lire, the currency amounts are shown and
// asked in; the book and the model stay in lire whatever it says.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/money.hpp"

namespace tesorivo {

// Far more than any settings file holds: a longer one is not read.
inline constexpr std::size_t kSettingsLimitBytes = 64 * 1024;

// The settings file of the environment's user; none without an absolute XDG_CONFIG_HOME or a HOME.
std::optional<std::filesystem::path> settingsFile();

struct Settings {
  std::optional<Currency> currency;  // none: not set, or the file cannot be taken
  // Why the file cannot be taken (unreadable, too long, a line that is not name=value, a value the
  // setting does not take), naming the file and the line; empty when it can, or is not there.
  std::string problem;
  std::string text;  // the file as read, when it could be taken
};
Settings readSettings(const std::filesystem::path& file);
// The settings of a file's text; `file` names it in the problem.
Settings parseSettings(std::string_view text, const std::filesystem::path& file);

// The file with valuta set to the currency: the other lines of a file that could be taken kept as
// they are, else a new file. Put in place as the book is saved (a copy beside it renamed over it,
// the folders made where missing), so a failure leaves what was there. Empty when done, else why not.
std::string rememberCurrency(const std::filesystem::path& file, const Settings& read, Currency currency);

// The currency of a run: the option's when given, else the file's, else lire. A file that cannot be
// taken is said on standard error (when no option overrides it) and the run goes on in lire.
struct CurrencyChoice {
  Currency currency = Currency::Lire;
  std::optional<Currency> option;
  std::optional<std::filesystem::path> file;
  Settings settings;
};
CurrencyChoice chooseCurrency(const std::optional<Currency>& option);
// The currency the settings say, lire when they say none or cannot be taken, said nothing of: for a
// command that takes no currency of its own.
Currency rememberedCurrency();

// What a new user is told of the currency: the one of the run and how to choose the other.
std::string currencyNote(Currency current);

// Remembers the option's currency in the file for the next runs, when it says otherwise; what
// cannot be done is said on standard error and the run goes on.
void rememberChoice(const CurrencyChoice& choice);

}  // namespace tesorivo
