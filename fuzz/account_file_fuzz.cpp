// Arbitrary bytes as the account file. A refused file leaves the book as it was; an accepted one is
// written, read again and must come back as the same book (its numbers as the written text gives
// them back, its indexes naming the same entries), and writing that again gives the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "book/account_file.hpp"
#include "soak/checked_session.hpp"
#include "support/test_support.hpp"
#include "text/errors.hpp"
#include "text/number_writing.hpp"

namespace {

using namespace tesorivo;

constexpr std::string_view kWhere = "F";

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "account file: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

using soak::fileValueOf;
using soak::sameBook;
using test::sameBits;

// The book an accepted file must come back as once written: every number through its free form,
// except that an index may come back as the whole number it stands for.
AccountBook expectedAfterWriting(const AccountBook& read, const AccountBook& reread) {
  auto index = [](double value, double back) {
    return sameBits(back, std::nearbyint(value)) ? back : fileValueOf(value);
  };
  AccountBook book = read;
  book.lastBankNameIndex = index(read.lastBankNameIndex, reread.lastBankNameIndex);
  book.lastAccountNameIndex = index(read.lastAccountNameIndex, reread.lastAccountNameIndex);
  book.lastRecordIndex = index(read.lastRecordIndex, reread.lastRecordIndex);
  for (int r = 0; r <= read.lastRecord(); ++r) {
    const AccountRecord& back = reread.records[static_cast<std::size_t>(r)];
    AccountRecord& record = book.records[static_cast<std::size_t>(r)];
    record[bankNameIndex] = index(record[bankNameIndex], back[bankNameIndex]);
    record[accountNameIndex] = index(record[accountNameIndex], back[accountNameIndex]);
    for (int field = creditRate; field < kFieldCount; ++field) record[field] = fileValueOf(record[field]);
  }
  return book;
}

// The entries a book's indexes name, which the free form's rounding must not move.
bool sameIndexes(const AccountBook& a, const AccountBook& b) {
  if (roundedIndex(a.lastBankNameIndex) != roundedIndex(b.lastBankNameIndex) ||
      roundedIndex(a.lastAccountNameIndex) != roundedIndex(b.lastAccountNameIndex) ||
      a.lastRecord() != b.lastRecord()) {
    return false;
  }
  for (int r = 0; r <= a.lastRecord(); ++r) {
    const AccountRecord& x = a.records[static_cast<std::size_t>(r)];
    const AccountRecord& y = b.records[static_cast<std::size_t>(r)];
    if (roundedIndex(x[bankNameIndex]) != roundedIndex(y[bankNameIndex]) ||
        roundedIndex(x[accountNameIndex]) != roundedIndex(y[accountNameIndex])) {
      return false;
    }
  }
  return true;
}

bool unsettled(double value) { return freeNumberText(fileValueOf(value)) != freeNumberText(value); }

bool holdsAnUnsettledNumber(const AccountBook& book) {
  if (unsettled(book.lastBankNameIndex) || unsettled(book.lastAccountNameIndex) ||
      unsettled(book.lastRecordIndex)) {
    return true;
  }
  for (int r = 0; r <= book.lastRecord(); ++r) {
    for (double field : book.records[static_cast<std::size_t>(r)].fields) {
      if (unsettled(field)) return true;
    }
  }
  return false;
}

bool isReaderError(const std::string& text) {
  return text == "Input past end of file" || text == "Overflow" || text == "Type mismatch" ||
         text == "Subscript out of range";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const AccountBook fresh;
  AccountBook read;
  try {
    readAccountBytes(bytes, read, kWhere);
  } catch (const FatalError& e) {
    if (!isReaderError(e.text)) fault("unexpected error", e.text);
    if (e.where != kWhere || e.line < 1) fault("error without its line", fatalErrorLine(e));
    if (!sameBook(read, fresh)) fault("a refused file changed the book");
    return 0;
  }
  const std::string written = accountFileBytes(read);
  AccountBook reread;
  try {
    readAccountBytes(written, reread, kWhere);
  } catch (const FatalError& e) {
    fault("the written file does not read", e.text + " at " + e.where);
  }
  if (!sameIndexes(read, reread)) fault("an index names another entry after writing");
  if (!sameBook(reread, expectedAfterWriting(read, reread))) fault("the book came back different");
  const std::string again = accountFileBytes(reread);
  if (again != written) {
    // Only a number whose free form is not its own fixed point (a power of ten whose nearest double
    // lies below it) may change its text, once.
    if (!holdsAnUnsettledNumber(read)) fault("writing the book again gave other bytes");
    AccountBook third;
    try {
      readAccountBytes(again, third, kWhere);
    } catch (const FatalError& e) {
      fault("the file written again does not read", e.text + " at " + e.where);
    }
    if (accountFileBytes(third) != again) fault("writing the book a third time gave other bytes");
  }
  return 0;
}
