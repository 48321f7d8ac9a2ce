/*
 * Turns keys and edited lines into the answers the program works with. Both kinds of prompt loop
 * over promptEntry, which writes the prompt and runs the line editor, then convert the entry and
 * ask again until it is accepted. Ctrl+C, the program's end and a fatal error leave by exception,
 * so their callers get no return value to check. The machine's hint flags are shared state, set
 * before the wait they describe.
 */
#include "console/console.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "console/line_editor.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {

namespace {

// The promptText conversion; empty when the entry is refused.
std::optional<std::string> convertTextEntry(const std::string& entry) {
  std::size_t at = 0;
  while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\t' || entry[at] == '\n')) ++at;
  // Quotes let an entry hold commas and outer spaces: "a, b " gives a, b with its last space.
  // Without a closing quote the rest of the entry is taken whole.
  if (at < entry.size() && entry[at] == '"') {
    const std::size_t close = entry.find('"', at + 1);
    if (close == std::string::npos) return entry.substr(at + 1);
    for (std::size_t rest = close + 1; rest < entry.size(); ++rest) {
      if (!isBlank(entry[rest])) return std::nullopt;
    }
    return entry.substr(at + 1, close - at - 1);
  }
  const std::size_t comma = entry.find(',', at);
  if (comma != std::string::npos) return std::nullopt;
  std::size_t end = entry.size();
  while (end > at && entry[end - 1] == ' ') --end;
  std::string value = entry.substr(at, end - at);
  // Catches characters that isBlank accepts but the leading skip above does not.
  if (std::all_of(value.begin(), value.end(), isBlank)) value.clear();
  return value;
}

}  // namespace

// Changes a to z alone; other bytes, accented letters included, stay as they are.
std::string Console::toUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Unlike waitKey, this hands the key on without changing its case.
KeyText Console::pollKey() { return machine_.pollKey(); }

KeyText Console::waitKey() { return toUpper(machine_.waitForKey(WaitKind::Key)); }

KeyText Console::waitAnyKey() {
  // The destructor clears the flag even when the wait ends by an exception.
  struct Hint {
    bool& anyKey;
    explicit Hint(bool& flag) : anyKey(flag) { anyKey = true; }
    ~Hint() { anyKey = false; }
  } hint(machine_.hints().anyKey);
  return waitKey();
}

void Console::pause(int seconds) { machine_.pauseTicks(ticksForSeconds(seconds)); }

void Console::endProgram() { throw ProgramEnd{ExitStatus::Done}; }

// The prompt itself takes no fit rule: it runs on where the cursor stands.
std::string Console::promptEntry(std::string_view prompt) {
  for (char c : prompt) putCharacter(static_cast<std::uint8_t>(c));
  std::optional<std::string> entry = editLine(*this, machine_);
  if (!entry) {
    showBreak();
    throw BreakStop{};
  }
  return std::move(*entry);
}

std::string Console::promptText(std::string_view prompt) {
  for (;;) {
    const std::string entry = promptEntry(prompt);
    if (std::optional<std::string> value = convertTextEntry(entry)) return *value;
    lineFeed();
    writeText("Redo from start", true);
  }
}

double Console::promptNumber(std::string_view prompt) { return promptNumber(prompt, 1); }

double Console::promptNumber(std::string_view prompt, double factor) {
  for (;;) {
    const std::string entry = promptEntry(prompt);
    NumberReading reading = readNumberChecked(entry);
    // The end of the reading is held to the entry's size, so the search can't start past its last
    // character.
    const bool onlyBlanksAfter =
        std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(std::min(reading.end, entry.size())),
                    entry.end(), isBlank);
    const double value = reading.value * factor;
    // The product needs its own test: 1e308 is a valid double, but times 10 it is infinite. A
    // reading already refused keeps its status.
    if (reading.status == NumberStatus::Ok && !std::isfinite(value)) reading.status = NumberStatus::Overflow;
    if (onlyBlanksAfter && reading.status == NumberStatus::Ok) return value;
    lineFeed();
    // Text left after the number, as in 12 abc, gets no reason, only the request to start again.
    if (onlyBlanksAfter)
      writeText(reading.status == NumberStatus::Overflow ? "Overflow" : "Type mismatch", true);
    writeText("Redo from start", true);
  }
}

void Console::showBreak() {
  if (cursorColumn() != 1) lineFeed();
  writeText("*Break*", true);
}

void Console::showFatalReport(const FatalError& error) {
  machine_.hints().editing = false;
  // The flag stays set, since this function leaves by throwing once a key is pressed.
  machine_.hints().anyKey = true;
  if (cursorColumn() != 1) lineFeed();
  writeText(fatalErrorLine(error), true);
  writeText("Hit any key to return to system", true);
  machine_.waitForKey(WaitKind::ReportKey);
  throw ProgramEnd{ExitStatus::Fatal};
}

}  // namespace tesorivo
