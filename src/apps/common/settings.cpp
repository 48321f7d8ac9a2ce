/*
 * Finds, reads and rewrites the small name=value file that remembers the currency between runs.
 * chooseCurrency reads it and settles the currency of this run; rememberChoice takes that result
 * and writes only when the option differs from what was read. A damaged file travels as Settings
 * with problem set and neither currency nor text, which means lire when reading and a fresh file
 * when writing. A sound one carries its whole text along, so that a rewrite can keep the other
 * lines.
 */
#include "apps/common/settings.hpp"

#include <cstdlib>
#include <system_error>

#include "apps/common/currency.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCurrencyName = "valuta";
constexpr std::string_view kHeading =
    "# Tesorivo's settings. valuta: euro or lire, the currency amounts are shown and asked in\n"
    "# (the account book stays in lire); the option --valuta of both commands changes it.\n";

std::string_view trimmed(std::string_view text) {
  // The carriage return counts as blank, so a file with CRLF line ends reads the same.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The setting's name on a line of name=value, else nothing.
std::optional<std::string_view> nameOf(std::string_view line) {
  // The first = splits the line: "valuta = euro" gives the name "valuta". A line that starts with
  // = gives an empty name rather than nothing, and parseSettings turns down both.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(0, equals));
}

bool isNote(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.empty() || text.front() == '#';
}

// The lines of a text, each without its line end.
template <class Each>
void forEachLine(std::string_view text, Each&& each) {
  // A line end closes its line and opens no further one: "a\nb\n" gives a and b, without an empty
  // third. Blank lines in between are handed over, which keeps the line numbers right.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    each(text.substr(0, end));
    // On a last line without a line end, end + 1 would wrap round to 0, nothing would be removed
    // and the loop would not finish.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<fs::path> settingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path is passed over, and so is an empty one, which is not absolute; HOME is then
  // tried.
  if (config && fs::path(config).is_absolute()) return fs::path(config) / "tesorivo" / "settings";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "tesorivo" / "settings";
  return std::nullopt;
}

Settings parseSettings(std::string_view text, const fs::path& file) {
  Settings settings;
  int number = 0;
  forEachLine(text, [&](std::string_view line) {
    ++number;
    // The first problem stands and later lines are only counted. Counting comes before this test
    // so that notes and blank lines have their numbers too.
    if (!settings.problem.empty() || isNote(line)) return;
    const std::optional<std::string_view> name = nameOf(line);
    if (!name || name->empty()) {
      settings.problem = fill(tr("the settings file {1} is damaged: line {2} is not name=value"),
                              {file.string(), std::to_string(number)});
      return;
    }
    // Settings of a later version are left to it.
    if (*name != kCurrencyName) return;
    const std::string_view value = trimmed(line.substr(line.find('=') + 1));
    // When valuta is given twice the later line wins here, whereas rememberCurrency writes the new
    // value at the first and drops the others.
    settings.currency = currencyNamed(value);
    if (!settings.currency) {
      // Built up in place: GCC 12 misreads a literal plus a temporary string as overlapping.
      std::string quoted(1, '"');
      quoted += value;
      quoted += '"';
      settings.problem = fill(tr("the settings file {1} is damaged: line {2} gives valuta {3}, which is "
                                 "neither euro nor lire"),
                              {file.string(), std::to_string(number), quoted});
    }
  });
  if (settings.problem.empty()) {
    settings.text = std::string(text);
  } else {
    // A good valuta line above the damaged one must not count, so a problem and a currency are not
    // returned together.
    settings.currency.reset();
  }
  return settings;
}

Settings readSettings(const fs::path& file) {
  std::string text;
  const BoundedRead read = readBoundedFile(file.string(), kSettingsLimitBytes, text);
  // A file that does not exist is no problem, only a currency not yet remembered.
  if (read.error == FileError::NoEntry) return {};
  Settings settings;
  if (read.tooLong) {
    settings.problem = fill(tr("the settings file {1} is longer than {2} bytes, far more than settings take: "
                               "it is not read"),
                            {file.string(), std::to_string(kSettingsLimitBytes)});
  } else if (read.error != FileError::None) {
    settings.problem =
        fill(tr("cannot read the settings file {1}: {2}"), {file.string(), fileErrorText(read.error)});
  } else {
    settings = parseSettings(text, file);
  }
  return settings;
}

std::string rememberCurrency(const fs::path& file, const Settings& read, Currency currency) {
  const std::string setting = std::string(kCurrencyName) + "=" + std::string(currencyName(currency));
  std::string text;
  bool set = false;
  // Only a sound text that is not empty is edited line by line. Otherwise the file starts again
  // from the heading, and whatever a damaged one held is dropped.
  if (read.problem.empty() && !read.text.empty()) {
    forEachLine(read.text, [&](std::string_view line) {
      const std::optional<std::string_view> name = isNote(line) ? std::nullopt : nameOf(line);
      if (name && *name == kCurrencyName) {
        if (set) return;  // one line says it
        text += setting;
        set = true;
      } else {
        // Notes and settings of other names go back untrimmed, just as they were read.
        text += line;
      }
      text += '\n';
    });
  } else {
    text = kHeading;
  }
  // Reached without a valuta line, so the setting goes last. The loop has ended each kept line
  // with a line end, even a last one that lacked it, so the setting cannot run on from it.
  if (!set) text += setting + "\n";
  // Its folders, where missing, only for this user, as settings folders should be.
  if (const FileError error = makeFolders(file.parent_path().string()); error != FileError::None)
    return fileErrorText(error);
  // The text for no error has to be empty, as rememberChoice takes any other text for a failure.
  return fileErrorText(writeFileInPlace(file.string(), text));
}

CurrencyChoice chooseCurrency(const std::optional<Currency>& option) {
  CurrencyChoice choice;
  choice.option = option;
  choice.file = settingsFile();
  // Read even when the option decides, because rememberChoice compares with it and needs its text.
  if (choice.file) choice.settings = readSettings(*choice.file);
  if (option) {
    choice.currency = *option;
  } else {
    // Said only without an option; with one, rememberChoice tells of the problem as it replaces
    // the file.
    if (!choice.settings.problem.empty())
      complain(fill(tr("{1}; the amounts are in lire"), {choice.settings.problem}));
    choice.currency = choice.settings.currency.value_or(Currency::Lire);
  }
  return choice;
}

Currency rememberedCurrency() {
  const std::optional<fs::path> file = settingsFile();
  // Unlike chooseCurrency, this says nothing of a damaged file and just gives lire.
  return file ? readSettings(*file).currency.value_or(Currency::Lire) : Currency::Lire;
}

std::string currencyNote(Currency current) {
  return current == Currency::Euro
             ? tr("Amounts are shown and asked in euros, the book kept in lire; --valuta=lire shows them "
                  "in lire from then on")
             : tr("Amounts are shown and asked in lire; to have them in euros, start Tesorivo once with "
                  "--valuta=euro, which is remembered (the book stays in lire)");
}

void rememberChoice(const CurrencyChoice& choice) {
  // Both sides are optionals: a setting that is absent or damaged holds nothing, differs from the
  // option and so leads to a write.
  if (!choice.option || choice.settings.currency == choice.option) return;
  if (!choice.file) {
    complain(tr("no home folder to keep the settings in: the currency is not remembered"));
    return;
  }
  const Settings& settings = choice.settings;
  if (!settings.problem.empty()) {
    complain(
        fill(tr("{1}; it is made anew with valuta={2}"), {settings.problem, currencyName(*choice.option)}));
  }
  if (const std::string why = rememberCurrency(*choice.file, settings, *choice.option); !why.empty()) {
    complain(fill(tr("cannot remember the currency in {1}: {2}"), {choice.file->string(), why}));
  }
}

}  // namespace tesorivo
