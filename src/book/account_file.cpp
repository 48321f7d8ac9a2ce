#include "book/account_file.hpp"

#include <cmath>

#include "text/errors.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"

namespace tesorivo {

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z

// Takes items from the file's bytes the way the account file has always been read: each read
// starts where the previous one stopped, whatever the lines are.
class ItemReader {
 public:
  ItemReader(std::string_view bytes, std::string_view where)
      : bytes_(bytes.substr(0, bytes.find(kEndOfFile))), where_(where) {}

  double number() {
    startItem();
    while (!atEnd() && !isLineEnd(peek()) && peek() != ' ' && peek() != ',') ++pos_;
    const std::string_view text = bytes_.substr(itemStart_, pos_ - itemStart_);
    if (!atEnd()) {
      if (peek() == ',') {
        ++pos_;
      } else if (isLineEnd(peek())) {
        consumeLineEnd();
      } else {
        endAfterBlanks();
      }
    }
    const NumberReading reading = readNumberChecked(text);
    if (reading.status == NumberStatus::Overflow) fail("Overflow", itemStart_);
    if (reading.status == NumberStatus::TypeMismatch) fail("Type mismatch", itemStart_);
    return reading.value;
  }

  // A number that indexes a table: refused when it would fall outside 0 to 50.
  double index() {
    const double value = number();
    if (!std::isfinite(value) || std::nearbyint(value) < 0 || std::nearbyint(value) > kLastSlot) {
      fail("Subscript out of range", itemStart_);
    }
    return value;
  }

  // A last index: one past the table is refused; any below -1 announces no lines, as -1 does, and is
  // taken as it is.
  double lastIndex() {
    const double value = number();
    if (!(std::nearbyint(value) <= kLastSlot)) fail("Subscript out of range", itemStart_);
    return value;
  }

  std::string name() {
    startItem();
    if (peek() == '"') {
      ++pos_;
      const std::size_t close = bytes_.find('"', pos_);
      if (close == std::string_view::npos) {
        std::string text(bytes_.substr(pos_));
        pos_ = bytes_.size();
        return text;
      }
      std::string text(bytes_.substr(pos_, close - pos_));
      pos_ = close + 1;
      endAfterBlanks();
      return text;
    }
    while (!atEnd() && !isLineEnd(peek()) && peek() != ',') ++pos_;
    std::string_view text = bytes_.substr(itemStart_, pos_ - itemStart_);
    if (!atEnd()) {
      if (peek() == ',') {
        ++pos_;
      } else {
        consumeLineEnd();
      }
    }
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }

 private:
  // A lone line feed ends a line as a carriage return does, so files from other systems read too.
  static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  char peek() const { return bytes_[pos_]; }
  void skipBlanks() {
    while (!atEnd() && peek() == ' ') ++pos_;
  }

  void startItem() {
    skipBlanks();
    itemStart_ = pos_;
    if (atEnd()) fail("Input past end of file", pos_);
  }

  void consumeLineEnd() {
    if (peek() == '\r') {
      ++pos_;
      if (!atEnd() && peek() == '\n') ++pos_;
    } else {
      ++pos_;
    }
  }

  // After an item that ended at a blank or a closing quote: its separator belongs to it.
  void endAfterBlanks() {
    skipBlanks();
    if (atEnd()) return;
    if (peek() == ',') {
      ++pos_;
    } else if (isLineEnd(peek())) {
      consumeLineEnd();
    }
  }

  int lineAt(std::size_t at) const {
    int line = 1;
    for (std::size_t i = 0; i < at && i < bytes_.size(); ++i) {
      if (bytes_[i] == '\n' || (bytes_[i] == '\r' && (i + 1 >= bytes_.size() || bytes_[i + 1] != '\n')))
        ++line;
    }
    return line;
  }

  [[noreturn]] void fail(std::string_view text, std::size_t at) const {
    throw FatalError{std::string(text), std::string(where_), lineAt(at)};
  }

  std::string_view bytes_;
  std::string_view where_;
  std::size_t pos_ = 0;
  std::size_t itemStart_ = 0;
};

// The last index a table is written up to; out-of-range values never come from a load.
int writtenLast(double lastIndex) {
  if (!std::isfinite(lastIndex)) return -1;
  const double rounded = std::nearbyint(lastIndex);
  if (rounded < -1) return -1;
  return rounded > kLastSlot ? kLastSlot : static_cast<int>(rounded);
}

// Names the reader would split or trim are written between double quotes; all others as they are.
bool needsQuotes(const std::string& name) {
  if (name.empty()) return false;
  return name.front() == ' ' || name.front() == '\t' || name.back() == ' ' ||
         name.find_first_of(",\r\n") != std::string::npos;
}

// The free number text, which must read back finite for every finite value. Rounded to nearest at
// the 16th digit, the two doubles of either sign next to the largest give 1.797693134862316D+308,
// beyond every double; their 16 digits are cut instead.
std::string fileNumberText(double value) {
  std::string text = freeNumberText(value);
  if (!std::isfinite(value) || std::isfinite(readNumber(text))) return text;
  // Rounding went up at the 16th digit of the scientific form: one unit less there is the cut.
  const std::size_t exponent = text.find('D');
  std::string digits;
  for (std::size_t i = 1; i < exponent; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  digits.resize(16, '0');
  std::size_t at = digits.size();
  while (digits[--at] == '0') digits[at] = '9';
  --digits[at];
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string cut = text.substr(0, 1) + digits.front();
  if (digits.size() > 1) cut += '.' + digits.substr(1);
  return cut + text.substr(exponent);
}

void appendNumberLine(std::string& out, double value) {
  out += fileNumberText(value);
  out += " \r\n";
}

// An index must name the same entry once read back. Its 16-digit free form can land on a half that
// rounds the other way (1.4999999999999998 gives "1.5", read as 2); such an index is written as the
// whole number it stands for.
void appendIndexLine(std::string& out, double index) {
  const double back = readNumber(freeNumberText(index));
  const bool moves = std::isfinite(index) && std::nearbyint(back) != std::nearbyint(index);
  appendNumberLine(out, moves ? std::nearbyint(index) : index);
}

void appendNameLines(std::string& out, const NameTable& table, double lastIndex) {
  for (int j = 0; j <= writtenLast(lastIndex); ++j) {
    const std::string& name = table[static_cast<std::size_t>(j)];
    if (!name.empty() && name.front() == '"') {
      // Quotes cannot hold it; the tab keeps the reader from taking the quote as the opening one.
      out += '\t';
      out += name;
    } else if (needsQuotes(name)) {
      out += '"';
      out += name;
      out += '"';
    } else {
      out += name;
    }
    out += "\r\n";
  }
}

// A number the file could not give back (the reader refuses it as "Overflow").
bool holdsNonFinite(const AccountBook& book) {
  if (!std::isfinite(book.lastBankNameIndex) || !std::isfinite(book.lastAccountNameIndex) ||
      !std::isfinite(book.lastRecordIndex)) {
    return true;
  }
  for (int r = 0; r <= writtenLast(book.lastRecordIndex); ++r) {
    for (double field : book.records[static_cast<std::size_t>(r)].fields) {
      if (!std::isfinite(field)) return true;
    }
  }
  return false;
}

}  // namespace

std::string accountFileBytes(const AccountBook& book) {
  std::string out;
  appendIndexLine(out, book.lastBankNameIndex);
  appendIndexLine(out, book.lastAccountNameIndex);
  appendIndexLine(out, book.lastRecordIndex);
  appendNameLines(out, book.bankNames, book.lastBankNameIndex);
  appendNameLines(out, book.accountNames, book.lastAccountNameIndex);
  for (int r = 0; r <= writtenLast(book.lastRecordIndex); ++r) {
    const AccountRecord& record = book.records[static_cast<std::size_t>(r)];
    appendIndexLine(out, record[bankNameIndex]);
    appendIndexLine(out, record[accountNameIndex]);
    for (int field = creditRate; field < kFieldCount; ++field) appendNumberLine(out, record[field]);
  }
  return out;
}

void readAccountBytes(std::string_view bytes, AccountBook& book, std::string_view where) {
  ItemReader in(bytes, where);
  AccountBook next = book;
  // Held as the whole numbers they are used as (no negative zero), so that screens and saves agree
  // with what was read.
  next.lastBankNameIndex = std::nearbyint(in.lastIndex()) + 0.0;
  next.lastAccountNameIndex = std::nearbyint(in.lastIndex()) + 0.0;
  next.lastRecordIndex = std::nearbyint(in.lastIndex()) + 0.0;
  const int lastBankName = roundedIndex(next.lastBankNameIndex);
  const int lastAccountName = roundedIndex(next.lastAccountNameIndex);
  for (int j = 0; j <= lastBankName; ++j) {
    next.bankNames[static_cast<std::size_t>(j)] = in.name();
  }
  for (int j = 0; j <= lastAccountName; ++j) {
    next.accountNames[static_cast<std::size_t>(j)] = in.name();
  }
  for (int r = 0; r <= next.lastRecord(); ++r) {
    AccountRecord& record = next.records[static_cast<std::size_t>(r)];
    record[bankNameIndex] = in.index();
    record[accountNameIndex] = in.index();
    for (int field = creditRate; field < kFieldCount; ++field) record[field] = in.number();
  }
  book = std::move(next);
}

void loadAccountFile(const DriveC& drive, std::string_view dosPath, AccountBook& book) {
  std::string bytes;
  if (const char* error = drive.readFile(dosPath, bytes, kMaxAccountFileBytes))
    throw FatalError{error, drive.describe(dosPath)};
  readAccountBytes(bytes, book, drive.describe(dosPath));
}

void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book) {
  if (holdsNonFinite(book)) throw FatalError{"Overflow", drive.describe(dosPath)};
  if (const char* error = drive.replaceFile(dosPath, accountFileBytes(book))) {
    throw FatalError{error, drive.describe(dosPath)};
  }
}

}  // namespace tesorivo
