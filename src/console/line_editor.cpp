#include "console/line_editor.hpp"

#include <algorithm>

namespace tesorivo {

namespace {

constexpr std::size_t kMaxEntry = 255;

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isPrintable(unsigned char c) { return c >= 32 && c != 127; }

struct CellPosition {
  int row;
  int column;
};

// Where offset `offset` of an entry started at (row, column) stands on the screen.
CellPosition entryCell(int startRow, int startColumn, std::size_t offset) {
  const std::size_t linear = static_cast<std::size_t>(startColumn - 1) + offset;
  return {startRow + static_cast<int>(linear / kColumns), static_cast<int>(linear % kColumns) + 1};
}

// One entry being edited: the text, the editing position and where the text stands on the screen.
class LineEditor {
 public:
  LineEditor(TextWriter& text, Machine& machine);
  std::optional<std::string> run();

 private:
  CellPosition reach(std::size_t offset);
  CellPosition cursorAt(std::size_t offset);
  void redraw(std::size_t from, std::size_t oldLength);
  void moveTextCursorTo(std::size_t offset);
  enum class Outcome { Editing, Entered, Broken };
  Outcome act(EditAction action, char c);

  void type(char c);
  void typeTab();
  void backspace();
  void eraseRange(std::size_t from, std::size_t count);
  void clearEntry();
  void moveRight();
  void wordLeft();
  void wordRight();

  TextWriter& text_;
  Machine& machine_;
  ScreenMemory& screen_;
  const int lastRow_;
  const int viewBottom_;
  std::string entry_;
  std::size_t position_ = 0;
  bool insert_ = false;
  // The entry's first cell (column 81 after a prompt that filled its row); its row moves up when a
  // long entry scrolls the view.
  int startRow_;
  int startColumn_;
  // An entry that starts on the last row, outside the view, keeps its first cells there up to
  // column 80; the rest starts from the pending wrap there, so it continues as written text does,
  // on the view's bottom row after one scroll. Offsets below `head_` are on the last row.
  std::size_t head_ = 0;
  int headColumn_;
};

LineEditor::LineEditor(TextWriter& text, Machine& machine)
    : text_(text),
      machine_(machine),
      screen_(text.screen()),
      lastRow_(screen_.rows()),
      viewBottom_(lastRow_ - 1),
      startRow_(text.cursorRow()),
      startColumn_(text.cursorColumn()),
      headColumn_(startColumn_) {
  if (startRow_ == lastRow_ && startColumn_ <= kColumns) {
    head_ = static_cast<std::size_t>(kColumns + 1 - startColumn_);
    startColumn_ = kColumns + 1;
  }
}

// Makes sure the cell of the given offset lies on the screen, scrolling the view if it must.
CellPosition LineEditor::reach(std::size_t offset) {
  if (offset < head_) return CellPosition{lastRow_, headColumn_ + static_cast<int>(offset)};
  offset -= head_;
  // A prompt that filled its row left a pending wrap: the first cell written wraps, as any
  // character written does.
  if (startColumn_ > kColumns) {
    text_.moveCursor(startRow_, startColumn_);
    text_.lineFeed();
    startRow_ = text_.cursorRow();
    startColumn_ = 1;
  }
  for (;;) {
    const CellPosition cell = entryCell(startRow_, startColumn_, offset);
    if (cell.row <= screen_.rows() && (cell.row <= viewBottom_ || startRow_ > viewBottom_)) return cell;
    if (startRow_ <= 1) return cell;
    screen_.scrollUp(1, viewBottom_);
    --startRow_;
  }
}

// Where the cursor stands for an editing position. At the end of an entry that fills its row to
// column 80 it is a pending wrap, as after any character written there: the cursor stays on that
// row (column 81, shown in column 80), so nothing scrolls and Enter moves down one row only; the
// next row is reached when a character is written on it.
CellPosition LineEditor::cursorAt(std::size_t offset) {
  if (offset == entry_.size() && head_ > 0 && offset == head_) return CellPosition{lastRow_, kColumns + 1};
  if (offset == entry_.size() && offset >= head_) {
    const std::size_t linear = static_cast<std::size_t>(startColumn_ - 1) + (offset - head_);
    if (linear > 0 && linear % kColumns == 0) {
      return CellPosition{startRow_ + static_cast<int>(linear / kColumns) - 1, kColumns + 1};
    }
  }
  return reach(offset);
}

void LineEditor::redraw(std::size_t from, std::size_t oldLength) {
  const std::size_t to = std::max(oldLength, entry_.size());
  for (std::size_t k = from; k < to; ++k) {
    const CellPosition cell = reach(k);
    if (cell.row > screen_.rows()) break;
    const std::uint8_t c = k < entry_.size() ? static_cast<std::uint8_t>(entry_[k]) : ' ';
    screen_.putCharacter(cell.row, cell.column, c, static_cast<std::uint8_t>(text_.textColour()));
  }
}

void LineEditor::moveTextCursorTo(std::size_t offset) {
  const CellPosition end = cursorAt(offset);
  text_.moveCursor(std::min(end.row, screen_.rows()), end.column);
}

void LineEditor::type(char c) {
  if (!insert_ && position_ < entry_.size()) {
    entry_[position_] = c;
    redraw(position_, entry_.size());
    ++position_;
    return;
  }
  if (entry_.size() >= kMaxEntry) {
    machine_.bell();
    return;
  }
  const std::size_t oldLength = entry_.size();
  entry_.insert(entry_.begin() + static_cast<std::ptrdiff_t>(position_), c);
  redraw(position_, oldLength);
  ++position_;
}

void LineEditor::typeTab() {
  do {
    const std::size_t before = position_;
    type(' ');
    if (position_ == before) break;  // full: the bell has sounded
  } while (position_ % 8 != 0);
}

void LineEditor::eraseRange(std::size_t from, std::size_t count) {
  if (from >= entry_.size() || count == 0) return;
  const std::size_t oldLength = entry_.size();
  entry_.erase(from, count);
  redraw(from, oldLength);
}

void LineEditor::backspace() {
  if (position_ > 0) --position_;
  eraseRange(position_, 1);
}

void LineEditor::clearEntry() {
  const std::size_t oldLength = entry_.size();
  entry_.clear();
  position_ = 0;
  redraw(0, oldLength);
}

void LineEditor::moveRight() {
  if (position_ < entry_.size()) {
    ++position_;
  } else if (entry_.size() >= kMaxEntry) {
    machine_.bell();
  } else {
    entry_.push_back(' ');
    redraw(position_, position_);
    ++position_;
  }
}

void LineEditor::wordLeft() {
  while (position_ > 0 && !isWordCharacter(entry_[position_ - 1])) --position_;
  while (position_ > 0 && isWordCharacter(entry_[position_ - 1])) --position_;
}

void LineEditor::wordRight() {
  while (position_ < entry_.size() && isWordCharacter(entry_[position_])) ++position_;
  while (position_ < entry_.size() && !isWordCharacter(entry_[position_])) ++position_;
}

LineEditor::Outcome LineEditor::act(EditAction action, char c) {
  switch (action) {
    case EditAction::Ignore:
      break;
    case EditAction::Type:
      type(c);
      break;
    case EditAction::Tab:
      typeTab();
      break;
    case EditAction::Backspace:
      backspace();
      break;
    case EditAction::DeleteAtCursor:
      eraseRange(position_, 1);
      break;
    case EditAction::ClearEntry:
      insert_ = false;
      clearEntry();
      break;
    case EditAction::ClearToEnd:
      insert_ = false;
      eraseRange(position_, entry_.size() - position_);
      break;
    case EditAction::Left:
      insert_ = false;
      if (position_ > 0) --position_;
      break;
    case EditAction::Right:
      insert_ = false;
      moveRight();
      break;
    case EditAction::WordLeft:
      insert_ = false;
      wordLeft();
      break;
    case EditAction::WordRight:
      insert_ = false;
      wordRight();
      break;
    case EditAction::Home:
      insert_ = false;
      position_ = 0;
      break;
    case EditAction::End:
      insert_ = false;
      position_ = entry_.size();
      break;
    case EditAction::ToggleInsert:
      insert_ = !insert_;
      break;
    case EditAction::Refuse:
      machine_.bell();
      break;
    case EditAction::Enter:
      machine_.hints().editing = false;
      moveTextCursorTo(position_);
      text_.lineFeed();
      return Outcome::Entered;
    case EditAction::Break:
      machine_.hints().editing = false;
      moveTextCursorTo(position_);
      return Outcome::Broken;
  }
  return Outcome::Editing;
}

std::optional<std::string> LineEditor::run() {
  DisplayHints& hints = machine_.hints();
  for (;;) {
    const CellPosition cursor = cursorAt(position_);
    hints.editing = true;
    hints.cursorRow = std::min(cursor.row, screen_.rows());
    hints.cursorColumn = std::min(cursor.column, kColumns);
    hints.entryRow = head_ > 0 ? lastRow_ : startRow_;
    hints.entryColumn = head_ > 0 ? headColumn_ : startColumn_;
    const KeyText key = machine_.waitForKey(WaitKind::Key);
    switch (act(editActionOf(key), key.empty() ? '\0' : key[0])) {
      case Outcome::Editing:
        break;
      case Outcome::Entered:
        return entry_;
      case Outcome::Broken:
        return std::nullopt;
    }
  }
}

}  // namespace

EditAction editActionOf(const KeyText& key) {
  if (key.empty()) return EditAction::Ignore;
  if (key.size() == 2 && key[0] == '\0') {
    switch (static_cast<std::uint8_t>(key[1])) {
      case key::kDel:
        return EditAction::DeleteAtCursor;
      case key::kLeft:
        return EditAction::Left;
      case key::kRight:
        return EditAction::Right;
      case key::kCtrlLeft:
        return EditAction::WordLeft;
      case key::kCtrlRight:
        return EditAction::WordRight;
      case key::kHome:
        return EditAction::Home;
      case key::kEnd:
        return EditAction::End;
      case key::kCtrlEnd:
        return EditAction::ClearToEnd;
      case key::kIns:
        return EditAction::ToggleInsert;
      case key::kUp:
      case key::kDown:
        return EditAction::Refuse;
      default:
        return EditAction::Ignore;
    }
  }
  switch (key[0]) {
    case key::kEnter:
      return EditAction::Enter;
    case key::kBackspace:
      return EditAction::Backspace;
    case key::kCtrlB:
      return EditAction::WordLeft;
    case key::kCtrlF:
      return EditAction::WordRight;
    case key::kCtrlK:
      return EditAction::Home;
    case key::kCtrlE:
      return EditAction::ClearToEnd;
    case key::kEsc:
    case key::kCtrlU:
      return EditAction::ClearEntry;
    case key::kCtrlR:
      return EditAction::ToggleInsert;
    case key::kTab:
      return EditAction::Tab;
    case key::kCtrlC:
      return EditAction::Break;
    default:
      return isPrintable(static_cast<unsigned char>(key[0])) ? EditAction::Type : EditAction::Ignore;
  }
}

std::optional<std::string> editLine(TextWriter& text, Machine& machine) {
  return LineEditor(text, machine).run();
}

}  // namespace tesorivo
