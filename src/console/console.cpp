#include "console/console.hpp"

#include <algorithm>
#include <optional>

namespace tesorivo {

namespace {

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isPrintable(unsigned char c) { return c >= 32 && c != 127; }

constexpr std::size_t kMaxEntry = 255;

// The promptText conversion; empty when the entry is refused.
std::optional<std::string> convertTextEntry(const std::string& entry) {
  std::size_t at = 0;
  while (at < entry.size() && (entry[at] == ' ' || entry[at] == '\t' || entry[at] == '\n')) ++at;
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
  if (std::all_of(value.begin(), value.end(), isBlank)) value.clear();
  return value;
}

}  // namespace

void Console::setScreen(ScreenSetup setup) {
  screen().reset(setup);
  row_ = 1;
  column_ = 1;
}

void Console::clearScreen() {
  screen().clear();
  row_ = 1;
  column_ = 1;
}

void Console::setColour(int colour) {
  if (colour < 0 || colour > maxColourOf(screen().setup())) illegalFunctionCall("setColour");
  colour_ = colour;
}

void Console::placeCursor(int row, int column) {
  if (row < 1 || row > screen().rows() || column < 1 || column > kColumns) illegalFunctionCall("placeCursor");
  row_ = row;
  column_ = column;
}

void Console::putCharacter(std::uint8_t character) {
  if (column_ > kColumns) lineFeed();
  screen().putCharacter(row_, column_, character, static_cast<std::uint8_t>(colour_));
  ++column_;
}

void Console::lineFeed() {
  column_ = 1;
  const int last = screen().rows();
  const int viewBottom = last - 1;
  if (row_ == last) {
    row_ = viewBottom;
  } else if (row_ < viewBottom) {
    ++row_;
    return;
  }
  screen().scrollUp(1, viewBottom);
}

void Console::writeText(std::string_view text, bool lineEnd) {
  const auto room = static_cast<std::size_t>(kColumns + 1 - column_);
  if (text.size() > room && column_ != 1) lineFeed();
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) lineFeed();
  machine_.progress();
}

void Console::writeNumber(double value, bool lineEnd) { writeText(freeNumberText(value) + " ", lineEnd); }

void Console::writeTab(int column) {
  const int target = column < 1 ? 1 : (column - 1) % kColumns + 1;
  if (column_ > target) lineFeed();
  while (column_ < target) putCharacter(' ');
  machine_.progress();
}

void Console::writeWithPicture(std::string_view picture, std::span<const PictureValue> values, bool lineEnd) {
  writePictureText(applyPicture(picture, values), lineEnd);
}

void Console::writePictureText(std::string_view text, bool lineEnd) {
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
  if (lineEnd) lineFeed();
  machine_.progress();
}

std::string Console::toUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

KeyText Console::pollKey() { return machine_.pollKey(); }

KeyText Console::waitKey() { return toUpper(machine_.waitForKey(WaitKind::Key)); }

void Console::pause(int seconds) { machine_.pauseTicks(ticksForSeconds(seconds)); }

void Console::endProgram() { throw ProgramEnd{0}; }

std::string Console::promptText(std::string_view prompt) {
  for (;;) {
    for (char c : prompt) putCharacter(static_cast<std::uint8_t>(c));
    const std::string entry = editLine();
    if (std::optional<std::string> value = convertTextEntry(entry)) return *value;
    lineFeed();
    writeText("Redo from start", true);
  }
}

double Console::promptNumber(std::string_view prompt) {
  for (;;) {
    for (char c : prompt) putCharacter(static_cast<std::uint8_t>(c));
    const std::string entry = editLine();
    const NumberReading reading = readNumberChecked(entry);
    const bool onlyBlanksAfter =
        std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(std::min(reading.end, entry.size())),
                    entry.end(), isBlank);
    if (onlyBlanksAfter && reading.status == NumberStatus::Ok) return reading.value;
    lineFeed();
    if (onlyBlanksAfter)
      writeText(reading.status == NumberStatus::Overflow ? "Overflow" : "Type mismatch", true);
    writeText("Redo from start", true);
  }
}

// Where offset `offset` of an entry started at (row, column) stands on the screen.
namespace {
struct CellPosition {
  int row;
  int column;
};
CellPosition entryCell(int startRow, int startColumn, std::size_t offset) {
  const std::size_t linear = static_cast<std::size_t>(startColumn - 1) + offset;
  return {startRow + static_cast<int>(linear / kColumns), static_cast<int>(linear % kColumns) + 1};
}
}  // namespace

std::string Console::editLine() {
  // The entry's first cell (column 81 after a prompt that filled its row); its row moves up when a
  // long entry scrolls the view.
  int startRow = row_;
  int startColumn = column_;
  std::string entry;
  std::size_t position = 0;
  bool insert = false;
  const int lastRow = screen().rows();
  const int viewBottom = lastRow - 1;
  // An entry that starts on the last row, outside the view, keeps its first cells there up to
  // column 80; the rest starts from the pending wrap there, so it continues as written text does,
  // on the view's bottom row after one scroll. Offsets below `head` are on the last row.
  std::size_t head = 0;
  const int headColumn = startColumn;
  if (startRow == lastRow && startColumn <= kColumns) {
    head = static_cast<std::size_t>(kColumns + 1 - startColumn);
    startColumn = kColumns + 1;
  }

  // Makes sure the cell of the given offset lies on the screen, scrolling the view if it must.
  auto reach = [&](std::size_t offset) {
    if (offset < head) return CellPosition{lastRow, headColumn + static_cast<int>(offset)};
    offset -= head;
    // A prompt that filled its row left a pending wrap: the first cell written wraps, as any
    // character written does.
    if (startColumn > kColumns) {
      row_ = startRow;
      column_ = startColumn;
      lineFeed();
      startRow = row_;
      startColumn = 1;
    }
    for (;;) {
      const CellPosition cell = entryCell(startRow, startColumn, offset);
      if (cell.row <= screen().rows() && (cell.row <= viewBottom || startRow > viewBottom)) return cell;
      if (startRow <= 1) return cell;
      screen().scrollUp(1, viewBottom);
      --startRow;
    }
  };
  // Where the cursor stands for an editing position. At the end of an entry that fills its row to
  // column 80 it is a pending wrap, as after any character written there: the cursor stays on
  // that row (column 81, shown in column 80), so nothing scrolls and Enter moves down one row
  // only; the next row is reached when a character is written on it.
  auto cursorAt = [&](std::size_t offset) {
    if (offset == entry.size() && head > 0 && offset == head) return CellPosition{lastRow, kColumns + 1};
    if (offset == entry.size() && offset >= head) {
      const std::size_t linear = static_cast<std::size_t>(startColumn - 1) + (offset - head);
      if (linear > 0 && linear % kColumns == 0) {
        return CellPosition{startRow + static_cast<int>(linear / kColumns) - 1, kColumns + 1};
      }
    }
    return reach(offset);
  };
  auto redraw = [&](std::size_t from, std::size_t oldLength) {
    const std::size_t to = std::max(oldLength, entry.size());
    for (std::size_t k = from; k < to; ++k) {
      const CellPosition cell = reach(k);
      if (cell.row > screen().rows()) break;
      const std::uint8_t c = k < entry.size() ? static_cast<std::uint8_t>(entry[k]) : ' ';
      screen().putCharacter(cell.row, cell.column, c, static_cast<std::uint8_t>(colour_));
    }
  };
  auto type = [&](char c) {
    if (!insert && position < entry.size()) {
      entry[position] = c;
      redraw(position, entry.size());
      ++position;
      return;
    }
    if (entry.size() >= kMaxEntry) {
      machine_.bell();
      return;
    }
    const std::size_t oldLength = entry.size();
    entry.insert(entry.begin() + static_cast<std::ptrdiff_t>(position), c);
    redraw(position, oldLength);
    ++position;
  };
  auto previousWord = [&] {
    while (position > 0 && !isWordCharacter(entry[position - 1])) --position;
    while (position > 0 && isWordCharacter(entry[position - 1])) --position;
  };
  auto nextWord = [&] {
    while (position < entry.size() && isWordCharacter(entry[position])) ++position;
    while (position < entry.size() && !isWordCharacter(entry[position])) ++position;
  };
  auto eraseRange = [&](std::size_t from, std::size_t count) {
    if (from >= entry.size() || count == 0) return;
    const std::size_t oldLength = entry.size();
    entry.erase(from, count);
    redraw(from, oldLength);
  };

  DisplayHints& hints = machine_.hints();
  for (;;) {
    const CellPosition cursor = cursorAt(position);
    hints.editing = true;
    hints.cursorRow = std::min(cursor.row, screen().rows());
    hints.cursorColumn = std::min(cursor.column, kColumns);
    const KeyText key = machine_.waitForKey(WaitKind::Key);
    if (key.empty()) continue;
    if (key.size() == 2 && key[0] == '\0') {
      const auto scan = static_cast<std::uint8_t>(key[1]);
      switch (scan) {
        case key::kDel:
          eraseRange(position, 1);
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
            machine_.bell();
          } else {
            entry.push_back(' ');
            redraw(position, position);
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
          eraseRange(position, entry.size() - position);
          break;
        case key::kIns:
          insert = !insert;
          break;
        case key::kUp:
        case key::kDown:
          machine_.bell();
          break;
        default:
          break;
      }
      continue;
    }
    const char c = key[0];
    switch (c) {
      case key::kEnter: {
        const CellPosition end = cursorAt(position);
        hints.editing = false;
        row_ = std::min(end.row, screen().rows());
        column_ = end.column;
        lineFeed();
        return entry;
      }
      case key::kBackspace:
        if (position > 0) {
          --position;
          eraseRange(position, 1);
        } else {
          eraseRange(0, 1);
        }
        continue;
      case key::kCtrlB:
        insert = false;
        previousWord();
        continue;
      case key::kCtrlF:
        insert = false;
        nextWord();
        continue;
      case key::kCtrlK:
        insert = false;
        position = 0;
        continue;
      case key::kCtrlE:
        insert = false;
        eraseRange(position, entry.size() - position);
        continue;
      case key::kEsc:
      case key::kCtrlU: {
        insert = false;
        const std::size_t oldLength = entry.size();
        entry.clear();
        position = 0;
        redraw(0, oldLength);
        continue;
      }
      case key::kCtrlR:
        insert = !insert;
        continue;
      case key::kTab:
        do {
          const std::size_t before = position;
          type(' ');
          if (position == before) break;  // full: the bell has sounded
        } while (position % 8 != 0);
        continue;
      case key::kCtrlC: {
        hints.editing = false;
        const CellPosition end = cursorAt(position);
        row_ = std::min(end.row, screen().rows());
        column_ = end.column;
        showBreak();
        throw BreakStop{};
      }
      default:
        if (isPrintable(static_cast<unsigned char>(c))) type(c);
        continue;
    }
  }
}

void Console::showBreak() {
  if (column_ != 1) lineFeed();
  writeText("*Break*", true);
}

void Console::showFatalReport(const FatalError& error) {
  machine_.hints().editing = false;
  if (column_ != 1) lineFeed();
  writeText(fatalErrorLine(error), true);
  writeText("Hit any key to return to system", true);
  machine_.waitForKey(WaitKind::ReportKey);
  throw ProgramEnd{1};
}

}  // namespace tesorivo
