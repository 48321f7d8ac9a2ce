// The line editor and both prompts over arbitrary keys, on every set-up, from any place on the
// screen. A model of the editor's key table follows the keys: at every key wait the screen must show
// the model's entry from the entry's first cell in the text colour and the cursor where its editing
// position is; the bell must sound exactly when the model's does; an entry is taken exactly when
// the model's conversion takes it, with the same value, and a refused one leaves "Redo from start"
// (and its message) above the prompt asked again; Ctrl+C ends with "*Break*".
//
// Input: set-up, promptNumber or promptText, colour, start row and column, prompt length, then the
// keys: each byte one key, 0 followed by a scan code for a key without a character.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "machine/machine.hpp"
#include "machine/scripted_device.hpp"
#include "soak/checked_session.hpp"
#include "support/test_support.hpp"
#include "text/errors.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"

namespace {

using namespace tesorivo;
using test::sameBits;
using test::screenRow;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "line editor: %s\n", what.c_str());
  std::abort();
}

constexpr std::size_t kMaxEntry = 255;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The editor's key table, kept apart from the console's code.
struct EntryModel {
  std::string entry;
  std::size_t position = 0;
  bool insert = false;
  int bells = 0;

  enum class Result { Editing, Enter, Break };

  bool typeCharacter(char c) {
    if (!insert && position < entry.size()) {
      entry[position++] = c;
      return true;
    }
    if (entry.size() >= kMaxEntry) {
      ++bells;
      return false;
    }
    entry.insert(entry.begin() + static_cast<std::ptrdiff_t>(position), c);
    ++position;
    return true;
  }
  void previousWord() {
    while (position > 0 && !isWordCharacter(entry[position - 1])) --position;
    while (position > 0 && isWordCharacter(entry[position - 1])) --position;
  }
  void nextWord() {
    while (position < entry.size() && isWordCharacter(entry[position])) ++position;
    while (position < entry.size() && !isWordCharacter(entry[position])) ++position;
  }

  Result press(const KeyText& key) {
    if (key.size() == 2 && key[0] == '\0') {
      switch (static_cast<std::uint8_t>(key[1])) {
        case key::kDel:
          if (position < entry.size()) entry.erase(position, 1);
          break;
        case key::kLeft:
          insert = false;
          if (position > 0) --position;
          break;
        case key::kRight:
          insert = false;
          if (position < entry.size()) {
            ++position;
          } else if (entry.size() >= kMaxEntry) {
            ++bells;
          } else {
            entry += ' ';
            ++position;
          }
          break;
        case key::kCtrlLeft:
          insert = false;
          previousWord();
          break;
        case key::kCtrlRight:
          insert = false;
          nextWord();
          break;
        case key::kHome:
          insert = false;
          position = 0;
          break;
        case key::kEnd:
          insert = false;
          position = entry.size();
          break;
        case key::kCtrlEnd:
          insert = false;
          entry.erase(position);
          break;
        case key::kIns:
          insert = !insert;
          break;
        case key::kUp:
        case key::kDown:
          ++bells;
          break;
        default:
          break;
      }
      return Result::Editing;
    }
    const char c = key[0];
    switch (c) {
      case key::kEnter:
        insert = false;
        return Result::Enter;
      case key::kBackspace:
        if (position > 0) {
          entry.erase(--position, 1);
        } else if (!entry.empty()) {
          entry.erase(0, 1);
        }
        break;
      case key::kCtrlB:
        insert = false;
        previousWord();
        break;
      case key::kCtrlF:
        insert = false;
        nextWord();
        break;
      case key::kCtrlK:
        insert = false;
        position = 0;
        break;
      case key::kCtrlE:
        insert = false;
        entry.erase(position);
        break;
      case key::kEsc:
      case key::kCtrlU:
        insert = false;
        entry.clear();
        position = 0;
        break;
      case key::kCtrlR:
        insert = !insert;
        break;
      case key::kTab:
        do {
          if (!typeCharacter(' ')) break;
        } while (position % 8 != 0);
        break;
      case key::kCtrlC:
        return Result::Break;
      default:
        if (static_cast<unsigned char>(c) >= 32 && c != 127) typeCharacter(c);
        break;
    }
    return Result::Editing;
  }
};

// promptText's conversion: the value, or nothing when the entry is refused.
std::optional<std::string> convertText(const std::string& entry) {
  std::size_t at = 0;
  while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\t' || entry[at] == '\n')) ++at;
  if (at < entry.size() && entry[at] == '"') {
    const std::size_t close = entry.find('"', at + 1);
    if (close == std::string::npos) return entry.substr(at + 1);
    if (!std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(close + 1), entry.end(), isBlank))
      return std::nullopt;
    return entry.substr(at + 1, close - at - 1);
  }
  const std::size_t comma = entry.find(',', at);
  if (comma != std::string::npos) return std::nullopt;
  std::string value = entry.substr(at);
  value.erase(value.find_last_not_of(' ') + 1);
  if (std::all_of(value.begin(), value.end(), isBlank)) value.clear();
  return value;
}

struct NumberAnswer {
  bool taken = false;
  double value = 0;
  const char* message = nullptr;  // "Overflow" or "Type mismatch" before "Redo from start"
};

NumberAnswer convertNumber(const std::string& entry) {
  const NumberReading reading = readNumberChecked(entry);
  const bool onlyBlanksAfter = std::all_of(
      entry.begin() + static_cast<std::ptrdiff_t>(std::min(reading.end, entry.size())), entry.end(), isBlank);
  if (!onlyBlanksAfter) return {};
  if (reading.status == NumberStatus::Ok) return {true, reading.value, nullptr};
  return {false, 0, reading.status == NumberStatus::Overflow ? "Overflow" : "Type mismatch"};
}

bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

struct Run {
  bool number = false;
  std::size_t promptLength = 0;
  int colour = 0;
  std::size_t head = 0;  // cells of the entry on the last row, where the first entry starts there
  int headColumn = 0;
  std::vector<KeyText> keys;

  Machine* machine = nullptr;
  EntryModel model;
  std::size_t typed = 0;  // keys the editor has been given
  bool taken = false;     // the model's conversion took the last entry
  std::optional<std::string> text;
  NumberAnswer answer;
  const char* refusalMessage = nullptr;
  bool refused = false;  // the last Enter was refused: "Redo from start" must stand above the prompt
};

// The screen at a key wait of the editor: the model's entry from its first cell, the cursor at the
// editing position (in column 80 when the entry ends at a pending wrap). An entry that starts on the
// last row, outside the view, has its first cells there (the head) and continues from column 1 of
// the view's bottom row, as written text does.
void checkEcho(const Run& run, const ScreenMemory& screen, const DisplayHints& hints) {
  const EntryModel& m = run.model;
  if (!hints.editing) fault("a key wait of the editor without the editing cursor");
  const int rows = screen.rows();
  if (hints.cursorRow < 1 || hints.cursorRow > rows || hints.cursorColumn < 1 ||
      hints.cursorColumn > kColumns)
    fault("the cursor is off the screen");
  auto shown = [&](int row, int column, std::size_t k) {
    const Cell& c = screen.cell(row, column);
    return c.character == static_cast<std::uint8_t>(m.entry[k]) && c.colour == run.colour;
  };
  auto where = [&] {
    if (std::getenv("TESORIVO_FUZZ_SHOW")) {
      for (int r = 1; r <= rows; ++r) std::fprintf(stderr, "%2d|%s\n", r, screenRow(screen, r).c_str());
    }
    return "the entry \"" + m.entry + "\" at position " + std::to_string(m.position) + ", cursor " +
           std::to_string(hints.cursorRow) + "," + std::to_string(hints.cursorColumn);
  };
  const std::size_t head = run.head;
  for (std::size_t k = 0; k < std::min(head, m.entry.size()); ++k) {
    if (!shown(rows, run.headColumn + static_cast<int>(k), k)) fault("the last row does not show " + where());
  }
  if (m.position < head || (m.position == head && m.position == m.entry.size() && head > 0)) {
    const int column = std::min(run.headColumn + static_cast<int>(m.position), kColumns);
    if (hints.cursorRow != rows || hints.cursorColumn != column) fault("the cursor is not at " + where());
    return;
  }
  // The rest, placed from the cursor.
  const long cursor = static_cast<long>(hints.cursorRow - 1) * kColumns + (hints.cursorColumn - 1);
  const std::size_t tail = m.position - head;
  auto shows = [&](long start) {
    for (std::size_t k = head; k < m.entry.size(); ++k) {
      const long cell = start + static_cast<long>(k - head);
      if (cell < 0) return false;
      const int row = static_cast<int>(cell / kColumns) + 1;
      if (row > rows) break;
      if (!shown(row, static_cast<int>(cell % kColumns) + 1, k)) return false;
    }
    return true;
  };
  const long start = cursor - static_cast<long>(tail);
  // At the end of an entry that ends in column 80 the cursor is a pending wrap, shown in column 80.
  const bool pendingWrap = m.position == m.entry.size() && hints.cursorColumn == kColumns && tail > 0 &&
                           (start + 1 + static_cast<long>(tail)) % kColumns == 0;
  if (!shows(start) && !(pendingWrap && shows(start + 1))) fault("the screen does not show " + where());
}

class EditorDevice final : public ScriptedDevice {
 public:
  explicit EditorDevice(Run& run) : run_(run) {}

  void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) override {
    if (kind != WaitKind::Key) fault("the editor waited otherwise than for a key");
    if (run_.taken) fault("an entry the conversion takes was asked again");
    const DisplayHints& hints = run_.machine->hints();
    if (run_.refused && run_.promptLength < static_cast<std::size_t>(kColumns) && run_.model.entry.empty()) {
      // A refusal: an empty row, the message if any, "Redo from start", the prompt again.
      const int row = hints.cursorRow;
      if (row < 2 || !startsWith(screenRow(screen, row - 1), "Redo from start"))
        fault("a refused entry without \"Redo from start\"");
      if (run_.refusalMessage && (row < 3 || !startsWith(screenRow(screen, row - 2), run_.refusalMessage)))
        fault(std::string("a refused entry without \"") + run_.refusalMessage + "\"");
    }
    run_.refused = false;
    checkEcho(run_, screen, hints);
    if (run_.typed < run_.keys.size()) {
      const KeyText& key = run_.keys[run_.typed++];
      keys.push(key);
      switch (run_.model.press(key)) {
        case EntryModel::Result::Editing:
          break;
        case EntryModel::Result::Break:
          break;
        case EntryModel::Result::Enter:
          if (run_.number) {
            run_.answer = convertNumber(run_.model.entry);
            run_.taken = run_.answer.taken;
            run_.refusalMessage = run_.answer.message;
          } else {
            run_.text = convertText(run_.model.entry);
            run_.taken = run_.text.has_value();
            run_.refusalMessage = nullptr;
          }
          run_.refused = !run_.taken;
          if (!run_.taken) {
            // The prompt is asked again below "Redo from start", inside the view.
            run_.model = EntryModel{{}, 0, false, run_.model.bells};
            run_.head = 0;
          }
          break;
      }
      return;
    }
    throw HostStop{ExitStatus::KeysRanOut};
  }

 private:
  Run& run_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  constexpr ScreenSetup kSetups[] = {ScreenSetup::Text80x25, ScreenSetup::Text80x43,
                                     ScreenSetup::Graphics640x480};
  const ScreenSetup setup = kSetups[in.ConsumeIntegralInRange<int>(0, 2)];
  Run run;
  run.number = in.ConsumeBool();
  run.colour = in.ConsumeIntegralInRange<int>(0, maxColourOf(setup));
  const int row = in.ConsumeIntegralInRange<int>(1, rowsOf(setup));
  const int column = in.ConsumeIntegralInRange<int>(1, kColumns);
  run.promptLength = in.ConsumeIntegralInRange<std::size_t>(0, 170);
  const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
  run.keys = soak::keysOfFuzzBytes(bytes.data(), bytes.size());

  EditorDevice device(run);
  auto machine = std::make_unique<Machine>(device);
  run.machine = machine.get();
  Console console(*machine);
  console.setScreen(setup);
  // A screen full of something else, so that an echo in the wrong place shows.
  for (int r = 1; r <= rowsOf(setup); ++r) {
    for (int c = 1; c <= kColumns; ++c)
      machine->screen().putCharacter(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), 1);
  }
  console.setColour(run.colour);
  console.placeCursor(row, column);
  std::string prompt;
  for (std::size_t i = 0; i < run.promptLength; ++i) prompt += static_cast<char>('A' + i % 26);
  // Where the prompt leaves the entry: written text wraps after column 80, and a line feed on the
  // last row goes to the view's bottom row.
  {
    const int last = rowsOf(setup);
    int r = row;
    int c = column;
    for (std::size_t i = 0; i < run.promptLength; ++i) {
      if (c > kColumns) {
        c = 1;
        if (r == last) {
          r = last - 1;
        } else if (r < last - 1) {
          ++r;
        }
      }
      ++c;
    }
    if (r == last && c <= kColumns) {
      run.head = static_cast<std::size_t>(kColumns + 1 - c);
      run.headColumn = c;
    }
  }

  bool broke = false;
  bool ranOut = false;
  double value = 0;
  std::string text;
  try {
    if (run.number) {
      value = console.promptNumber(prompt);
    } else {
      text = console.promptText(prompt);
    }
  } catch (const BreakStop&) {
    broke = true;
  } catch (const HostStop& stop) {
    if (stop.exitStatus != ExitStatus::KeysRanOut)
      fault("a host stop of " + std::to_string(exitCode(stop.exitStatus)));
    ranOut = true;
  } catch (const FatalError& e) {
    fault("fatal error " + e.text + " " + e.where);
  }

  if (device.bells() != run.model.bells) {
    fault("the bell sounded " + std::to_string(device.bells()) + " times, not " +
          std::to_string(run.model.bells));
  }
  const ScreenMemory& screen = machine->screen();
  const bool lastWasBreak =
      !run.keys.empty() && run.typed > 0 && run.keys[run.typed - 1] == KeyText(1, key::kCtrlC);
  if (broke) {
    if (!lastWasBreak) fault("\"*Break*\" without Ctrl+C");
    // "*Break*" is written over the row, whose rest stays as it was.
    // On the row above the cursor, or on the last row, from which the line end went to the view.
    const int below = console.cursorRow() == screen.rows() - 1 ? screen.rows() : 0;
    if ((console.cursorRow() < 2 || !startsWith(screenRow(screen, console.cursorRow() - 1), "*Break*")) &&
        (below == 0 || !startsWith(screenRow(screen, below), "*Break*"))) {
      if (std::getenv("TESORIVO_FUZZ_SHOW")) {
        for (int r = 1; r <= screen.rows(); ++r)
          std::fprintf(stderr, "%2d|%s\n", r, screenRow(screen, r).c_str());
      }
      fault("Ctrl+C without \"*Break*\" above the cursor at " + std::to_string(console.cursorRow()) + "," +
            std::to_string(console.cursorColumn()));
    }
    return 0;
  }
  if (lastWasBreak) fault("Ctrl+C did not stop the program");
  if (ranOut) {
    if (run.typed != run.keys.size()) fault("the keys ran out early");
    if (run.taken) fault("an entry the conversion takes was not returned");
    return 0;
  }
  if (!run.taken) fault("an entry the conversion refuses was returned");
  if (machine->hints().editing) fault("the editing cursor stays after the entry");
  if (console.cursorColumn() != 1 || console.cursorRow() < 1 || console.cursorRow() > screen.rows())
    fault("the cursor after Enter is not at the start of a row");
  if (run.number && !sameBits(value, run.answer.value)) {
    fault("promptNumber gave " + freeNumberText(value) + " for \"" + run.model.entry + "\", not " +
          freeNumberText(run.answer.value));
  }
  if (!run.number && text != *run.text)
    fault("promptText gave \"" + text + "\" for \"" + run.model.entry + "\"");
  return 0;
}
