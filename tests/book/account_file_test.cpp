/*
 * Checks how an account book turns into text and back, and how that text is loaded from and saved
 * to a folder that stands for drive C. The first tests work on bytes alone: a Contents value
 * becomes a book, accountFileBytes writes it, readAccountBytes reads it, and the result is
 * compared as Contents again. The fixture tests run the same two directions through DriveC over an
 * in-memory file system, where a test can make a step fail, kill a save or lose unflushed data.
 * They look at the error a caller gets as well as at what is left in the folder. The last test
 * reads the sample book from the real disk and holds it to the same format.
 */
#include "book/account_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/memory_files.hpp"
#include "text/errors.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;
using Fields = std::array<double, kFieldCount>;

// The part of a book a file holds: names and records up to the last indexes.
struct Contents {
  std::vector<std::string> banks;
  std::vector<std::string> accounts;
  // The order of these three members is the order of the braces in the tests: banks, accounts,
  // records. Each record lists its numbers in field order, the bank and account name indexes
  // first.
  std::vector<Fields> records;
  // Numbers are compared exactly, without tolerance. Because 0 equals -0 here, a test that cares
  // about the sign of zero must ask std::signbit.
  bool operator==(const Contents&) const = default;
  // GoogleTest finds this by argument-dependent lookup when a comparison fails. Without it a
  // failure would show the raw bytes of the object instead of names and numbers.
  friend void PrintTo(const Contents& c, std::ostream* os) {
    *os << "banks " << ::testing::PrintToString(c.banks) << " accounts "
        << ::testing::PrintToString(c.accounts) << " records " << ::testing::PrintToString(c.records);
  }
};

// Entries past the last indexes are left out, so two books that differ only in leftovers compare
// equal here. A last index of -1 makes its loop run zero times and gives an empty vector.
Contents contentsOf(const AccountBook& book) {
  Contents c;
  for (int j = 0; j <= roundedIndex(book.lastBankNameIndex); ++j) c.banks.push_back(book.bankNames[j]);
  for (int j = 0; j <= roundedIndex(book.lastAccountNameIndex); ++j)
    c.accounts.push_back(book.accountNames[j]);
  for (int r = 0; r <= book.lastRecord(); ++r) c.records.push_back(book.records[r].fields);
  return c;
}

// The inverse of contentsOf. The vectors must fit the tables of the book, since std::copy and the
// record loop do not check the room.
AccountBook bookOf(const Contents& c) {
  AccountBook book;
  // The size is converted to double before 1 is taken off, so an empty vector gives -1.
  // Subtracting first would wrap the unsigned size round to a huge number.
  book.lastBankNameIndex = static_cast<double>(c.banks.size()) - 1;
  book.lastAccountNameIndex = static_cast<double>(c.accounts.size()) - 1;
  book.lastRecordIndex = static_cast<double>(c.records.size()) - 1;
  std::copy(c.banks.begin(), c.banks.end(), book.bankNames.begin());
  std::copy(c.accounts.begin(), c.accounts.end(), book.accountNames.begin());
  for (std::size_t r = 0; r < c.records.size(); ++r) book.records[r].fields = c.records[r];
  return book;
}

// For input that should load. An error is recorded as a test failure and the contents of the book
// are still returned, so the caller's own comparison runs too and the remaining cases of a loop
// are not lost.
Contents readContents(std::string_view bytes) {
  AccountBook book;
  try {
    // "F" is only the name that an error reports as its place; no file is opened.
    readAccountBytes(bytes, book, "F");
  } catch (const FatalError& e) {
    ADD_FAILURE() << e.text << " at " << e.where;
  }
  return contentsOf(book);
}

// The book of the fourteen-line example: an empty entry 0 and one name in each table, one record.
const Contents kExample{{"", "BANCA ROSSINI"}, {"", "CONTO BASE"}, {{1, 1, 1.5, 12, 500, 100, 2}}};
// The layout is three last indexes, the bank names, the account names, then seven numbers per
// record: 3 + 2 + 2 + 7 = 14 lines. The bare line ends in front of both names are the empty
// entries 0.
constexpr std::string_view kExampleBytes =
    " 1 \r\n 1 \r\n 0 \r\n\r\nBANCA ROSSINI\r\n\r\nCONTO BASE\r\n"
    " 1 \r\n 1 \r\n 1.5 \r\n 12 \r\n 500 \r\n 100 \r\n 2 \r\n";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty text matches at every
// position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Writer

TEST(AccountFileWriter, WritesTheFourteenLineExampleExactly) {
  EXPECT_EQ(accountFileBytes(bookOf(kExample)), kExampleBytes);
}

TEST(AccountFileWriter, NumberLinesUseTheFreeFormWithSignPositionAndTrailingBlank) {
  // With every last index at -1 the file consists of the three index lines and nothing else.
  EXPECT_EQ(accountFileBytes(bookOf(Contents{})), "-1 \r\n-1 \r\n-1 \r\n");
  // One record covers the number forms: .27 has no zero before the point, -3 puts its sign where
  // positive numbers have a blank, 1234567.891 stays in plain digits, and 1e16 needs 17 digits and
  // so goes over to the D exponent.
  const Contents c{{}, {}, {{0, 0, .27, -3, 1234567.891, 1e16, 0}}};
  EXPECT_EQ(accountFileBytes(bookOf(c)),
            "-1 \r\n-1 \r\n 0 \r\n 0 \r\n 0 \r\n .27 \r\n-3 \r\n 1234567.891 \r\n 1D+16 \r\n 0 \r\n");
}

TEST(AccountFileWriter, QuotesOnlyTheNamesTheReaderWouldSplitOrTrim) {
  // The line member is the name as it stands in the file, without its line end.
  struct Case {
    std::string name;
    std::string line;
  };
  // A comma, a line end, a leading blank or tab, or a trailing blank calls for quotes. A trailing
  // tab does not, because the reader keeps it, and neither does a quote inside the name or a byte
  // above ASCII.
  const Case cases[] = {
      {"BANCA, FILIALE 3", "\"BANCA, FILIALE 3\""},
      {"  ROSSINI", "\"  ROSSINI\""},
      {"\tROSSINI", "\"\tROSSINI\""},
      {"ROSSINI  ", "\"ROSSINI  \""},
      {"   ", "\"   \""},
      {"DUE\r\nRIGHE", "\"DUE\r\nRIGHE\""},
      // Written exactly as before.
      {"BANCA ROSSINI", "BANCA ROSSINI"},
      {"ROSSINI\t", "ROSSINI\t"},
      {"D\"ORO", "D\"ORO"},
      {"CITT\x85", "CITT\x85"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    const Contents book{{c.name}, {"CONTO"}, {{0, 0, 1, 2, 3, 4, 5}}};
    const std::string bytes = accountFileBytes(bookOf(book));
    // The name is bank entry 0 and a complete record follows it, so a name split in two would push
    // every later item out of place and show up in the read below as well.
    EXPECT_EQ(bytes, " 0 \r\n 0 \r\n 0 \r\n" + c.line +
                         "\r\nCONTO\r\n 0 \r\n 0 \r\n 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n");
    EXPECT_EQ(readContents(bytes), book);
  }
}

// A quote at the start would open a quoted name, and a name cannot hold its own closing quote: a
// leading tab, which the reader strips, keeps the quote part of the name.
TEST(AccountFileWriter, WritesANameStartingWithAQuoteAfterATab) {
  // These cover a closed pair, a lone quote, an unclosed one, an empty pair and a quote doubled in
  // the middle. All begin with a quote, which is what calls for the tab.
  const std::string names[] = {"\"AB\"", "\"", "\"A B", "\"\"", "\"A\"\"B"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The name goes into both tables, since bank and account names must be written by the same
    // rule.
    const Contents book{{"", name}, {name}, {}};
    const std::string bytes = accountFileBytes(bookOf(book));
    EXPECT_EQ(bytes, " 1 \r\n 0 \r\n-1 \r\n\r\n\t" + name + "\r\n\t" + name + "\r\n");
    EXPECT_EQ(readContents(bytes), book);
  }
  // As a hand-made file gives it, and back.
  const std::string handMade = "0\r\n-1\r\n-1\r\n\t\"AB\"\r\n";
  const Contents loaded = readContents(handMade);
  EXPECT_EQ(loaded, (Contents{{"\"AB\""}, {}, {}}));
  EXPECT_EQ(readContents(accountFileBytes(bookOf(loaded))), loaded);
}

TEST(AccountFileWriter, WritesAnIndexSoThatItNamesTheSameEntry) {
  // Sixteen digits of these land on a half that rounds the other way (1.4999999999999998 as "1.5",
  // read as 2), so the whole number is written; an index that keeps its entry is written as it is.
  AccountBook book;
  // Rounded as it stands, this is index 1, so banks 0 and 1 both belong to the file and two names
  // must be written.
  book.lastBankNameIndex = 1.4999999999999998;
  book.bankNames[0] = "A";
  book.bankNames[1] = "B";
  // This rounds to -1, an empty account table. Sixteen digits would give -1.5, which reads as -2,
  // so -1 is written.
  book.lastAccountNameIndex = -1.4999999999999998;
  // 0.4 and its text both round to 0, so this one keeps its fraction in the file.
  book.lastRecordIndex = 0.4;
  // The first two fields are indexes and the third is a plain number. 2.5000000000000004 means
  // entry 3, but its sixteen-digit text 2.5 would round to the even 2, so 3 is written;
  // 11.499999999999998 likewise becomes 11 and not 11.5, which would read as 12. The third is no
  // index and may be written as 1.5.
  book.records[0].fields = {2.5000000000000004, 11.499999999999998, 1.4999999999999998, 0, 0, 0, 0};
  const std::string bytes = accountFileBytes(book);
  EXPECT_EQ(bytes, " 1 \r\n-1 \r\n .4 \r\nA\r\nB\r\n 3 \r\n 11 \r\n 1.5 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n");
  EXPECT_EQ(readContents(bytes), (Contents{{"A", "B"}, {}, {{3, 11, 1.5, 0, 0, 0, 0}}}));
}

// Fills each slot from 0 to kLastSlot in all three tables, so an off-by-one at the top of the
// capacity shows here.
TEST(AccountFileWriter, RoundTripsAWholeBook) {
  Contents c;
  for (int j = 0; j <= kLastSlot; ++j) {
    c.banks.push_back("BANCA " + std::to_string(j));
    // Odd entries begin with a blank and hold a comma, so they need quotes; even ones are written
    // bare. Both forms alternate in one table.
    c.accounts.push_back(j % 2 ? " CONTO, " + std::to_string(j) : "conto " + std::to_string(j));
  }
  for (int r = 0; r <= kLastSlot; ++r) {
    // The steps of a quarter are exact in binary and short in decimal, which lets the comparison
    // demand equal doubles. The second index counts down so that swapped index fields would be
    // noticed.
    c.records.push_back({double(r), double(kLastSlot - r), 0.5 + r / 4.0, -12.25, 150000.0 * r, 100, 2500});
  }
  EXPECT_EQ(readContents(accountFileBytes(bookOf(c))), c);
}

// ---------------------------------------------------------------------------------------------
// Reader

TEST(AccountFileReader, TakesItemsNotLines) {
  struct Case {
    const char* what;
    // Where a hex escape is followed by a letter or digit that is itself a hex digit, the literal
    // is split in two; otherwise the escape would swallow that character.
    std::string bytes;
    Contents expected;
  };
  const Contents one{{"B"}, {"C"}, {{0, 0, 1.5, 12, 500, 100, 2}}};
  // A number is read as far as its text goes: 12abc gives 12, abc gives 0, and 2% gives 2. A
  // closing quote ends a name even without a comma, so the line "A, B"C yields two names. Reading
  // stops once the announced items are complete, which is why the 1D400 behind the last item
  // raises no overflow.
  const Case cases[] = {
      {"commas on a line", "0,0,0\r\nB\r\nC\r\n0,0,1.5,12\r\n500\r\n100,2\r\n", one},
      {"blanks around items, last line without line end",
       "0  0 , 0\r\n  B\r\nC\r\n 0 \r\n0\r\n 1.5   \r\n12 ,500\r\n100\r\n2", one},
      {"line feeds alone", replaceAll(std::string(kExampleBytes), "\r\n", "\n"), kExample},
      {"carriage returns alone", replaceAll(std::string(kExampleBytes), "\r\n", "\r"), kExample},
      {"mixed line ends", "1\n1\r\n0\r\n\nBANCA ROSSINI\n\r\nCONTO BASE\r\n1\n1\n1.5\r\n12\n500\n100\n2\n",
       kExample},
      {"lines after the last item", std::string(kExampleBytes) + "GARBAGE\r\n1D400\r\n2.5%\r\n", kExample},
      {"empty book", "-1 \r\n-1 \r\n-1 \r\n", {}},
      {"empty tables, one record",
       "-1\r\n-1\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
       {{}, {}, {{1, 2, 3, 4, 5, 6, 7}}}},
      {"letters and empty lines read as 0",
       "-1\r\n-1\r\n0\r\nabc\r\n\r\n12abc\r\n  \r\n-.5\r\n1e3\r\n2%\r\n",
       {{}, {}, {{0, 0, 12, 0, -0.5, 1000, 2}}}},
      {"a comma splits a name", "1\r\n0\r\n-1\r\nA,B\r\nC\r\n", {{"A", "B"}, {"C"}, {}}},
      {"name trimmed of leading blanks and tabs, trailing blanks",
       "1\r\n-1\r\n-1\r\n \t X Y  \r\nZ\t\r\n",
       {{"X Y", "Z\t"}, {}, {}}},
      {"quoted names across line ends and with commas",
       "0\r\n2\r\n-1\r\n\"BANCA\r\nNORD\"  \r\n\"\"\r\n \"A, B\"C\r\n",
       {{"BANCA\r\nNORD"}, {"", "A, B", "C"}, {}}},
      {"quoted name in a line-feed file", "0\n1\n-1\n\"X, Y\"\n\nZ\n", {{"X, Y"}, {"", "Z"}, {}}},
      {"quote never closed", "0\r\n-1\r\n-1\r\n\"AB\r\nCD\r\n", {{"AB\r\nCD\r\n"}, {}, {}}},
      {"Ctrl-Z ends a name",
       "0\r\n0\r\n-1\r\nB\r\nC\x1a"
       "D\r\n",
       {{"B"}, {"C"}, {}}},
      {"Ctrl-Z ends a quoted name", "0\r\n-1\r\n-1\r\n\"AB\x1a\"\r\n", {{"AB"}, {}, {}}},
      {"Ctrl-Z after the items", std::string(kExampleBytes) + "\x1a", kExample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readContents(c.bytes), c.expected);
  }
}

// The book holds the last indexes as the reader used them, so the screens and the next save agree
// with the tables that were read.
TEST(AccountFileReader, RoundsTheLastIndexesOnceAsItUsesThem) {
  // One record of seven items, with both name indexes at 1. It is appended as often as the rounded
  // last record index asks for.
  const std::string record = "1\r\n1\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
  AccountBook book;
  // 1.4 becomes 1, so two bank names follow; -.6 becomes -1, so no account names follow; 1.6
  // becomes 2, so three records follow. Rounding the counts in any other way would misplace the
  // items.
  readAccountBytes("1.4\r\n-.6\r\n1.6\r\n\r\nB\r\n" + record + record + record, book, "F");
  EXPECT_EQ(book.lastBankNameIndex, 1);
  EXPECT_EQ(book.lastAccountNameIndex, -1);
  EXPECT_EQ(book.lastRecordIndex, 2);
  // Each of the three index lines is five bytes long, so fifteen bytes cover them all. The saved
  // text shows the rounded indexes, not the 1.4 and 1.6 that were read.
  EXPECT_EQ(accountFileBytes(book).substr(0, 15), " 1 \r\n-1 \r\n 2 \r\n");

  // Half-way values go to the even neighbour, as everywhere an index is rounded; zero has no sign.
  readAccountBytes("-.4\r\n.5\r\n-.5\r\n\r\n\r\n" + record, book, "F");
  EXPECT_EQ(book.lastBankNameIndex, 0);
  // -.4 rounds to negative zero, which the comparison above takes for 0. Only the sign bit tells
  // them apart.
  EXPECT_FALSE(std::signbit(book.lastBankNameIndex));
  EXPECT_EQ(book.lastAccountNameIndex, 0);
  EXPECT_EQ(book.lastRecordIndex, 0);
  EXPECT_FALSE(std::signbit(book.lastRecordIndex));

  // Below -1 a last index announces no lines, as -1 does, and is taken as it is, however far down.
  readAccountBytes("-1.6\r\n-2\r\n-1D300\r\n", book, "F");
  EXPECT_EQ(book.lastBankNameIndex, -2);
  EXPECT_EQ(book.lastAccountNameIndex, -2);
  // This value is far outside the range of int, so it must be kept as a double and not pass
  // through an integer conversion.
  EXPECT_EQ(book.lastRecordIndex, -1e300);
  EXPECT_EQ(accountFileBytes(book), "-2 \r\n-2 \r\n-1D+300 \r\n");
}

TEST(AccountFileReader, KeepsANameIndexAboveItsTableWithinCapacity) {
  AccountBook book;
  // Both tables hold only entry 0, yet the record points to 7 and 50. An index is checked against
  // the capacity, where 50 is still allowed and 51 is refused, and not against the last index of
  // the file.
  readAccountBytes("0\r\n0\r\n0\r\nB\r\nC\r\n7\r\n50\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", book, "F");
  EXPECT_EQ(book.records[0][bankNameIndex], 7);
  EXPECT_EQ(book.records[0][accountNameIndex], 50);
  // The argument is a record number, not a name index. A record whose index points past the loaded
  // names shows an empty name.
  EXPECT_EQ(book.bankNameOf(0), "");
  EXPECT_EQ(book.accountNameOf(0), "");
}

TEST(AccountFileReader, ReplacesOnlyWhatTheFileHolds) {
  AccountBook book;
  // Slot 2 lies beyond the last index 1 of the example, record 1 beyond its last record 0, and the
  // selection flags are not in the file. All of them must outlive the load.
  book.bankNames[2] = "OLD BANK";
  book.accountNames[2] = "OLD ACCOUNT";
  book.records[1].fields = {9, 9, 9, 9, 9, 9, 9};
  book.selectionFlags[0] = 1;
  readAccountBytes(kExampleBytes, book, "F");
  EXPECT_EQ(contentsOf(book), kExample);
  EXPECT_EQ(book.bankNames[2], "OLD BANK");
  EXPECT_EQ(book.accountNames[2], "OLD ACCOUNT");
  EXPECT_EQ(book.records[1].fields, (Fields{9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(book.selectionFlags[0], 1);
}

TEST(AccountFileReader, RefusesWhatItCannotTakeNamingTheLine) {
  struct Case {
    std::string bytes;
    const char* text;
    // The line on which the item at fault stands, counted from 1. For missing input it is the line
    // where the next item would have begun.
    int line;
  };
  const std::string example(kExampleBytes);
  const std::string head = "0\r\n0\r\n0\r\nB\r\nC\r\n";  // the record starts on line 6
  // Last indexes may be -1 but the name indexes of a record may not. Checks come after rounding,
  // so 50.6 is refused as 51 and -.6 as -1. A last index is refused at its own line, before the
  // entries it announces are looked for. A number with % or & must be written without a decimal
  // point: 0% passes, while 2.5% and even 1.0& do not.
  const Case cases[] = {
      {"", "Input past end of file", 1},
      {"0\r\n0\r\n", "Input past end of file", 3},
      {"0\r\n0\r\n0", "Input past end of file", 3},
      {example.substr(0, example.rfind(" 2 ")), "Input past end of file", 14},
      {"0\r\n0\r\n0\r\nB\r\n   ", "Input past end of file", 5},
      {"0\r\n\x1a"
       "0\r\n0\r\n",
       "Input past end of file", 2},
      {"51\r\n0\r\n0\r\n", "Subscript out of range", 1},
      {"0\r\n0\r\n50.6\r\n", "Subscript out of range", 3},
      {"0\r\n0\r\n1D300\r\n", "Subscript out of range", 3},
      {head + "-1\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", "Subscript out of range", 6},
      {head + "0\r\n51\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", "Subscript out of range", 7},
      {head + "-.6\r\n0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", "Subscript out of range", 6},
      {"0\n0\n0\nB\nC\n0\n-1\n", "Subscript out of range", 7},
      {"1D400\r\n0\r\n0\r\n", "Overflow", 1},
      {head + "0\r\n0\r\n1\r\n-1D400\r\n3\r\n4\r\n5\r\n", "Overflow", 9},
      {head + "0\r\n0\r\n1\r\n2\r\n3\r\n4\r\n2.5%\r\n", "Type mismatch", 12},
      {"0\r\n0%\r\n1.0&\r\n", "Type mismatch", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    AccountBook book;
    // In many cases the name B has been read before the error comes. The old name must still be
    // there, so the reader may change the book only after the whole input has proved good.
    book.bankNames[0] = "KEPT";
    try {
      readAccountBytes(c.bytes, book, "C:\\F");
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text, c.text);
      EXPECT_EQ(e.where, "C:\\F");
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(fatalErrorLine(e), c.text + std::string(" in C:\\F, line ") + std::to_string(c.line));
    }
    EXPECT_EQ(book.bankNames[0], "KEPT");
    // 0 is the value the new book had before the call, so the 51 of the first refused index was
    // not stored either.
    EXPECT_EQ(book.lastBankNameIndex, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Drive C: and the file on it

class AccountFileOnDrive : public ::testing::Test {
 protected:
  // Paths under the folder that holds the drive's folder C.
  static std::string outside(std::string_view relative) { return "/tmp/book/" + std::string(relative); }
  static std::string on(std::string_view relative) { return outside("C/" + std::string(relative)); }

  void put(const std::string& file, std::string_view bytes) { files_.putFile(file, bytes); }
  // A missing file gives the same empty string as an empty one. Tests that must tell them apart
  // use listing or files_.exists as well.
  std::string contents(const std::string& file) const { return files_.contents(file).value_or(""); }
  std::vector<std::string> listing(const std::string& dir) const { return files_.namesIn(dir); }
  // Other exception types pass through and fail the test. If nothing is thrown, a failure is
  // recorded and an empty error returned, so the caller's comparisons still run.
  static FatalError errorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const FatalError& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  // Must stay declared before drive_, which is built from root_ and files_; members are
  // constructed in the order of their declaration. Files put here later are seen by drive_.
  test::MemoryFiles files_;
  const std::string root_ = outside("C");
  // This drive never takes a claim. Tests about claims build drives of their own.
  const DriveC drive_{root_, files_};
  static constexpr const char* kPath = "C:\\QUIRVAL\\QUIRVAL.NLS";
};

TEST_F(AccountFileOnDrive, LooksUpExactCaseFirstThenFirstCaseInsensitiveInByteOrder) {
  put(on("QUIRVAL/quirval.nls"), "a");
  put(on("QUIRVAL/QUIRVAL.NLS"), "b");
  put(on("quirval/QUIRVAL.NLS"), "c");
  // All three files match without regard to case. The exact spelling wins at each level, first for
  // the folder and then for the file in it.
  EXPECT_EQ(drive_.resolve(kPath).hostPath, on("QUIRVAL/QUIRVAL.NLS"));
  EXPECT_EQ(drive_.resolve(kPath).lookup, DriveC::Lookup::Found);
  // Byte order alone would pick the upper-case names here.
  EXPECT_EQ(drive_.resolve("C:\\quirval\\quirval.nls").hostPath, on("quirval/QUIRVAL.NLS"));
  EXPECT_EQ(drive_.resolve("C:\\QUIRVAL\\quirval.nls").hostPath, on("QUIRVAL/quirval.nls"));

  // With the exact folder gone and no exact file name left, the choice falls to byte order.
  // QUIRVAL.nls comes first because its U is a smaller byte than the u of the other two.
  files_.erase(on("QUIRVAL"));
  put(on("Quirval/quirval.NLS"), "");
  put(on("Quirval/QUIRVAL.nls"), "");
  put(on("Quirval/Quirval.Nls"), "");
  // This name sorts before QUIRVAL.nls but is longer than the one asked for. A match on the
  // beginning alone would pick it.
  files_.putFolder(on("Quirval/QUIRVAL.NLS.d"));
  EXPECT_EQ(drive_.resolve(kPath).hostPath, on("Quirval/QUIRVAL.nls"));

  // Only the ASCII letters are matched without case.
  put(on("Quirval/\xc0.NLS"), "");
  // The two bytes differ by 0x20, as an ASCII capital and its small letter do, so a lookup that
  // folded case by that bit alone would match them.
  EXPECT_EQ(drive_.resolve("C:\\QUIRVAL\\\xe0.NLS").lookup, DriveC::Lookup::FileMissing);
}

TEST_F(AccountFileOnDrive, AFolderMustBeADirectoryInsideTheDrive) {
  EXPECT_EQ(drive_.resolve(kPath).lookup, DriveC::Lookup::PathMissing);  // no drive folder
  put(on("QUIRVAL"), "a file, not a folder");
  EXPECT_EQ(drive_.resolve(kPath).lookup, DriveC::Lookup::PathMissing);
  // The file exists one level above the drive folder, so the refusal below comes from the step out
  // of the drive and not from a missing file.
  put(outside("OUTSIDE.NLS"), "");
  EXPECT_EQ(drive_.resolve("C:\\..\\OUTSIDE.NLS").lookup, DriveC::Lookup::PathMissing);
  EXPECT_EQ(drive_.resolve("D:\\QUIRVAL").lookup, DriveC::Lookup::PathMissing);

  files_.erase(on("QUIRVAL"));
  files_.putFolder(on("qUiRvAl"));
  // With the folder found and the file missing, the path joins the folder's real spelling to the
  // file name as asked for. A save creates the file there.
  const DriveC::Resolved missing = drive_.resolve(kPath);
  EXPECT_EQ(missing.lookup, DriveC::Lookup::FileMissing);
  EXPECT_EQ(missing.hostPath, on("qUiRvAl/QUIRVAL.NLS"));
}

TEST_F(AccountFileOnDrive, DescribesTheDosPathAndTheHostPathInPlainAscii) {
  const std::string root = outside("d\xc3\xa0ta");
  files_.putFolder(root + "/QUIRVAL");
  EXPECT_EQ(DriveC(root, files_).describe(kPath),
            std::string(kPath) + " [/tmp/book/d??ta/QUIRVAL/QUIRVAL.NLS]");
}

TEST_F(AccountFileOnDrive, LoadReportsAMissingFolderOrFile) {
  AccountBook book;
  FatalError e = errorOf([&] { loadAccountFile(drive_, kPath, book); });
  EXPECT_EQ(e.text, "Path not found");
  EXPECT_EQ(e.where, drive_.describe(kPath));
  // A failed load must not create the drive folder it looked for.
  EXPECT_FALSE(files_.exists(root_));

  files_.putFolder(on("QUIRVAL"));
  e = errorOf([&] { loadAccountFile(drive_, kPath, book); });
  EXPECT_EQ(e.text, "File not found");
  EXPECT_EQ(e.where, std::string(kPath) + " [" + on("QUIRVAL/QUIRVAL.NLS") + "]");

  // A folder has the file's name, so the lookup has something to find but there is nothing to
  // read. That is an access error, not a missing file.
  files_.putFolder(on("QUIRVAL/QUIRVAL.NLS"));
  EXPECT_EQ(errorOf([&] { loadAccountFile(drive_, kPath, book); }).text, "Path/File access error");
  files_.erase(on("QUIRVAL/QUIRVAL.NLS"));
  files_.putOther(on("QUIRVAL/QUIRVAL.NLS"));  // a pipe or a device
  EXPECT_EQ(errorOf([&] { loadAccountFile(drive_, kPath, book); }).text, "Path/File access error");
}

TEST_F(AccountFileOnDrive, LoadReadsTheFileAndNamesTheLineOfAnError) {
  // The spelling on disk differs from kPath in both folder and file, so the load goes through the
  // lookup without case.
  put(on("quirval/Quirval.Nls"), kExampleBytes);
  AccountBook book;
  loadAccountFile(drive_, kPath, book);
  EXPECT_EQ(contentsOf(book), kExample);

  put(on("quirval/Quirval.Nls"), "0\r\n0\r\n99\r\n");
  const FatalError e = errorOf([&] { loadAccountFile(drive_, kPath, book); });
  EXPECT_EQ(e.text, "Subscript out of range");
  EXPECT_EQ(e.where, drive_.describe(kPath));
  EXPECT_EQ(e.line, 3);
  // A load that fails leaves the file on disk as it was.
  EXPECT_EQ(contents(on("quirval/Quirval.Nls")), "0\r\n0\r\n99\r\n");
}

TEST_F(AccountFileOnDrive, SaveCreatesTheFileButNeverAFolder) {
  const AccountBook book = bookOf(kExample);
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Path not found");
  EXPECT_FALSE(files_.exists(root_));
  // Now the drive folder exists but the book's folder does not. The error is the same, and the
  // listing shows that no folder was made.
  files_.putFolder(root_);
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Path not found");
  EXPECT_EQ(listing(root_), std::vector<std::string>{});

  files_.putFolder(on("quirval"));
  saveAccountFile(drive_, kPath, book);
  // The existing folder keeps its small letters, while the new file takes its name from the DOS
  // path.
  EXPECT_EQ(listing(on("quirval")), std::vector<std::string>{"QUIRVAL.NLS"});
  EXPECT_EQ(contents(on("quirval/QUIRVAL.NLS")), kExampleBytes);

  AccountBook back;
  loadAccountFile(drive_, kPath, back);
  EXPECT_EQ(contentsOf(back), kExample);
}

TEST_F(AccountFileOnDrive, SaveReplacesTheFileItFindsKeepingItsPermissions) {
  const std::string file = on("QUIRVAL/quirval.nls");
  put(file, "old");
  // A save writes a new file and renames it over the old one, so the mode survives only if it is
  // carried over to the new file.
  files_.setMode(file, 0640);
  saveAccountFile(drive_, kPath, bookOf(kExample));
  // The file keeps the spelling it was found under. Saving under the name asked for would leave
  // two books that differ only in case.
  EXPECT_EQ(listing(on("QUIRVAL")), std::vector<std::string>{"quirval.nls"});
  EXPECT_EQ(contents(file), kExampleBytes);
  EXPECT_EQ(files_.modeOf(file), 0640u);
}

TEST_F(AccountFileOnDrive, SaveFollowsASymbolicLinkToTheRealFile) {
  const std::string real = outside("elsewhere/book.nls");
  put(real, "old");
  // The target is relative to the folder of the link, and two levels up from C/QUIRVAL is the
  // folder that holds C.
  files_.putLink(on("QUIRVAL/QUIRVAL.NLS"), "../../elsewhere/book.nls");
  saveAccountFile(drive_, kPath, bookOf(kExample));
  // Renaming the copy over the link would turn it into a plain file and leave the real book with
  // its old text.
  EXPECT_EQ(files_.entryAt(on("QUIRVAL/QUIRVAL.NLS")), EntryKind::Link);
  EXPECT_EQ(contents(real), kExampleBytes);
  EXPECT_EQ(listing(outside("elsewhere")), std::vector<std::string>{"book.nls"});
}

// Every finite value is saved as a text the load takes back: where rounding to 16 digits would pass
// the largest double, the digits are cut instead.
TEST_F(AccountFileOnDrive, SavesTheExtremeDoublesSoThatTheyLoadBack) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kMinNormal = std::numeric_limits<double>::min();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  // The largest double is about 1.7976931348623157e308. Sixteen digits round it up to
  // 1.797693134862316e308, which is past the range and would overflow when loaded. The double just
  // below it rounds up in the same way.
  const double belowMax = std::nextafter(kMax, 0.0);
  const double largestSubnormal = std::nextafter(kMinNormal, 0.0);
  struct Case {
    double value;
    const char* text;
    // The value the sixteen digits stand for, which may differ from the one saved. The smallest
    // normal double, for one, comes back as the largest subnormal.
    double loaded;
  };
  const Case cases[] = {
      {kMax, " 1.797693134862315D+308", 1.797693134862315e308},
      {-kMax, "-1.797693134862315D+308", -1.797693134862315e308},
      {belowMax, " 1.797693134862315D+308", 1.797693134862315e308},
      {-belowMax, "-1.797693134862315D+308", -1.797693134862315e308},
      // Rounding already goes down here: the text is as it always was.
      {std::nextafter(belowMax, 0.0), " 1.797693134862315D+308", 1.797693134862315e308},
      {1e308, " 1D+308", 1e308},
      {kMinNormal, " 2.225073858507201D-308", largestSubnormal},
      {-kMinNormal, "-2.225073858507201D-308", -largestSubnormal},
      {largestSubnormal, " 2.225073858507201D-308", largestSubnormal},
      {kTiny, " 4.940656458412465D-324", kTiny},
      {-kTiny, "-4.940656458412465D-324", -kTiny},
      {1e-310, " 9.999999999999969D-311", 1e-310},
  };
  // Starts without records; the loop below fills one for each case, and lastRecordIndex must then
  // be set by hand.
  AccountBook book = bookOf({{"", "B"}, {"", "C"}, {}});
  std::string expected = " 1 \r\n 1 \r\n " + std::to_string(std::size(cases) - 1) + " \r\n\r\nB\r\n\r\nC\r\n";
  for (std::size_t r = 0; r < std::size(cases); ++r) {
    const Case& c = cases[r];
    AccountRecord& record = book.records[r];
    // Both name indexes need a valid entry or the load would refuse the record. The extreme value
    // goes into the fields from creditRate on.
    record[bankNameIndex] = 1;
    record[accountNameIndex] = 1;
    for (int field = creditRate; field < kFieldCount; ++field) record[field] = c.value;
    expected += " 1 \r\n 1 \r\n";
    for (int field = creditRate; field < kFieldCount; ++field) expected += std::string(c.text) + " \r\n";
  }
  book.lastRecordIndex = static_cast<double>(std::size(cases)) - 1;

  files_.putFolder(on("QUIRVAL"));
  saveAccountFile(drive_, kPath, book);
  EXPECT_EQ(contents(on("QUIRVAL/QUIRVAL.NLS")), expected);
  AccountBook back;
  try {
    loadAccountFile(drive_, kPath, back);
  } catch (const FatalError& e) {
    FAIL() << e.text << " in " << e.where;
  }
  // Stops the test if the number of records is wrong, since the loop below would otherwise compare
  // records that were never loaded.
  ASSERT_EQ(back.lastRecord(), static_cast<int>(std::size(cases)) - 1);
  for (std::size_t r = 0; r < std::size(cases); ++r) {
    for (int field = creditRate; field < kFieldCount; ++field)
      EXPECT_EQ(back.records[r][field], cases[r].loaded) << cases[r].text;
  }
}

// A failure at any step of a save: the error's text, the old file whole and no copy left behind.
TEST_F(AccountFileOnDrive, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryBehind) {
  using Step = test::MemoryFiles::Step;
  const std::string file = on("QUIRVAL/QUIRVAL.NLS");
  AccountBook book = bookOf(kExample);
  // Makes the new book differ from the one on disk. With equal bytes, an old file that had been
  // overwritten would look untouched.
  book.bankNames[1] = "BANCA NUOVA";

  const struct {
    const char* what;
    Step step;
    FileError error;
    const char* text;
  } cases[] = {
      {"the copy cannot be made", Step::Create, FileError::Denied, "Permission denied"},
      {"disk full while writing", Step::Write, FileError::NoSpace, "Disk full"},
      {"the flush fails", Step::Flush, FileError::Other, "Path/File access error"},
      {"the close fails", Step::Close, FileError::NoSpace, "Disk full"},
      {"read-only disk at the rename", Step::Rename, FileError::ReadOnly, "Permission denied"},
      {"access denied at the rename", Step::Rename, FileError::Denied, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the old book, so one failed save cannot affect the next.
    put(file, kExampleBytes);
    files_.failAt(c.step, c.error);
    const FatalError e = errorOf([&] { saveAccountFile(drive_, kPath, book); });
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.where, drive_.describe(kPath));
    // Holds even for the failures at the rename, the last point at which the old file is still in
    // place.
    EXPECT_EQ(contents(file), kExampleBytes);
    EXPECT_EQ(listing(on("QUIRVAL")), std::vector<std::string>{"QUIRVAL.NLS"});
  }

  // The disk fills half-way through the copy.
  files_.limitSpace(20);
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Disk full");
  EXPECT_EQ(contents(file), kExampleBytes);
  EXPECT_EQ(listing(on("QUIRVAL")), std::vector<std::string>{"QUIRVAL.NLS"});
  files_.limitSpace(1 << 20);

  // A file this process may not write is not replaced, however writable its folder.
  files_.denyWrites(file);
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Permission denied");
  EXPECT_EQ(contents(file), kExampleBytes);

  // A number the file could not give back is refused before the disk is touched.
  put(file, kExampleBytes);
  book.records[0][creditRate] = std::numeric_limits<double>::infinity();
  // The recorded steps are counted before and after. An equal number means that the book was
  // turned into text, and refused, before the first file operation.
  const std::size_t steps = files_.steps().size();
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Overflow");
  EXPECT_EQ(files_.steps().size(), steps);

  // A folder in the file's place stays as it is.
  files_.erase(file);
  // Puts a folder that is not empty where the file belongs.
  files_.putFolder(file + "/inside");
  // The infinity must go first, or the save would stop at Overflow and never reach the folder.
  book.records[0][creditRate] = 1;
  EXPECT_EQ(errorOf([&] { saveAccountFile(drive_, kPath, book); }).text, "Path/File access error");
  EXPECT_EQ(listing(on("QUIRVAL")), std::vector<std::string>{"QUIRVAL.NLS"});
  EXPECT_TRUE(files_.exists(file + "/inside"));
}

// A save killed between any two of its steps, the disk then losing whatever had not reached it: the
// file is the old book or the new one, whole, and the next claimed read sweeps the copy away.
TEST_F(AccountFileOnDrive, ASaveKilledAtAnyStepLeavesTheOldBookOrTheNewOneWhole) {
  AccountBook book = bookOf(kExample);
  book.bankNames[1] = "BANCA NUOVA";
  const std::string newBytes = accountFileBytes(book);
  const std::string file = on("QUIRVAL/QUIRVAL.NLS");
  put(file, kExampleBytes);
  saveAccountFile(drive_, kPath, book);
  // One complete save gives the number of steps, which sets the range of the loop. A change to the
  // steps of a save therefore needs no change here.
  const std::size_t saveSteps = files_.steps().size();
  ASSERT_GE(saveSteps, 5u);  // make the copy, write, flush, close, rename, flush the folder

  bool sawOld = false;
  bool sawNew = false;
  // The round past the last step lets the save finish, so the loss of unflushed data is also tried
  // right after a complete save.
  for (std::size_t kill = 1; kill <= saveSteps + 1; ++kill) {
    SCOPED_TRACE("killed at step " + std::to_string(kill));
    // Each round needs a fresh file system, since the one before has been killed and has crashed.
    test::MemoryFiles files;
    files.putFile(file, kExampleBytes);
    files.killAt(static_cast<int>(kill));
    bool killed = false;
    try {
      saveAccountFile(DriveC(root_, files), kPath, book);
    } catch (const test::MemoryFiles::Killed&) {
      killed = true;
    }
    EXPECT_EQ(killed, kill <= saveSteps);
    files.crash();
    const std::string after = files.contents(file).value_or("(none)");
    EXPECT_TRUE(after == kExampleBytes || after == newBytes) << after;
    // Both outcomes must occur over the rounds. A save that never replaced the file, or a kill
    // that never came early enough, would otherwise pass unnoticed.
    sawOld |= after == kExampleBytes;
    sawNew |= after == newBytes;

    // Plays the next run of the program. The claim has to come before the read, because only a
    // drive with its claim removes leftover copies.
    DriveC next(root_, files);
    ASSERT_EQ(next.claim(kPath).outcome, DriveC::Claiming::Outcome::Claimed);
    std::string bytes;
    // readFile returns a null pointer on success.
    ASSERT_EQ(next.readFile(kPath, bytes, kMaxAccountFileBytes), nullptr);
    EXPECT_EQ(files.namesIn(on("QUIRVAL")), std::vector<std::string>{"QUIRVAL.NLS"});
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// The copies of saves killed half-way, and the claim file of earlier versions, are swept only by a
// drive that holds its claim: an unclaimed one may be reading while another run saves. Look-alikes
// stay.
TEST_F(AccountFileOnDrive, TheCopiesOfKilledSavesGoWhenAClaimedDriveReadsTheFile) {
  put(on("QUIRVAL/QUIRVAL.NLS"), "old");
  // The look-alikes miss the pattern in one point each: another book's name, no copy suffix at
  // all, text after .tmp, or a letter where the number belongs. They stand in the order in which
  // the listing returns them, as the last check compares the two directly.
  const std::vector<std::string> kept = {"OTHER.NLS.tesorivo-1-AAAAAA.tmp", "QUIRVAL.NLS", "QUIRVAL.NLS.bak",
                                         "QUIRVAL.NLS.tesorivo-1-AAAAAA.tmp.orig",
                                         "QUIRVAL.NLS.tesorivo-x-AAAAAA.tmp"};
  for (const std::string& name : kept) put(on("QUIRVAL/" + name), "keep");
  // The loop above wrote "keep" into the book as well, so its text is put back.
  put(on("QUIRVAL/QUIRVAL.NLS"), "old");
  put(on("QUIRVAL/QUIRVAL.NLS.tesorivo-77-ABCDEF.tmp"), "half a book");
  put(on("QUIRVAL/.tesorivo-lock"), "123\n");
  std::string bytes;
  ASSERT_EQ(drive_.readFile(kPath, bytes, kMaxAccountFileBytes), nullptr);
  // The two extra entries are the leftover copy and the old claim file. The unclaimed read has
  // removed neither.
  EXPECT_EQ(listing(on("QUIRVAL")).size(), kept.size() + 2);

  DriveC claimed(root_, files_);
  ASSERT_EQ(claimed.claim(kPath).outcome, DriveC::Claiming::Outcome::Claimed);
  ASSERT_EQ(claimed.readFile(kPath, bytes, kMaxAccountFileBytes), nullptr);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(listing(on("QUIRVAL")), kept);
}

// A book is read in bounded memory: one longer than the limit is refused, whatever its length.
TEST_F(AccountFileOnDrive, ABookLongerThanTheLimitIsNotRead) {
  AccountBook book = bookOf(kExample);
  const std::string head(kExampleBytes);
  // Blanks fill the file up to exactly the limit. They stand behind the last item, so they change
  // the length and not the book.
  put(on("QUIRVAL/QUIRVAL.NLS"), head + std::string(kMaxAccountFileBytes - head.size(), ' '));
  loadAccountFile(drive_, kPath, book);  // at the limit: read, the rest ignored as the reader does
  // A single byte more is enough for the refusal, which fixes the limit as inclusive.
  put(on("QUIRVAL/QUIRVAL.NLS"), head + std::string(kMaxAccountFileBytes + 1 - head.size(), ' '));
  const FatalError error = errorOf([&] { loadAccountFile(drive_, kPath, book); });
  EXPECT_EQ(error.text, "Out of memory");
  EXPECT_EQ(error.where, drive_.describe(kPath));
}

// The claim is held on the book's own folder (the one a link leads to) and on the book's file: no
// file of its own that could be removed or replaced, and a book shared by two folders through a
// hard link is held in both. It is refused, never skipped, where no save could be made.
TEST_F(AccountFileOnDrive, OneRunClaimsTheBookInItsFolderAndItsFile) {
  using Outcome = DriveC::Claiming::Outcome;
  EXPECT_EQ(DriveC(root_, files_).claim(kPath).outcome, Outcome::NoFolder);  // nothing there to keep apart

  files_.putFolder(on("quirval"));
  // This object must live on while the second drive tries: the claim belongs to it, and the
  // refusal below depends on it.
  DriveC first(root_, files_);
  const DriveC::Claiming claimed = first.claim(kPath);
  EXPECT_EQ(claimed.outcome, Outcome::Claimed);
  // The claim is reported under the folder's real spelling, not the one in the DOS path.
  EXPECT_EQ(claimed.claimPath, on("quirval"));
  EXPECT_EQ(first.claim(kPath).outcome, Outcome::Claimed);  // claiming again changes nothing
  EXPECT_TRUE(listing(on("quirval")).empty());              // and nothing was made
  EXPECT_EQ(DriveC(root_, files_).claim(kPath).outcome, Outcome::HeldByOther);

  struct Case {
    const char* what;
    // Prepares the fresh file system of the case before the claim is tried.
    std::function<void(test::MemoryFiles&)> setUp;
    Outcome outcome;
  };
  const std::string book = on("QUIRVAL/QUIRVAL.NLS");
  // Claiming has two halves, folder and file, and either one held elsewhere is enough for a
  // refusal. If the file system cannot lock folders, the file alone will do; without a file
  // nothing is left to hold and the claim is impossible. Write permission counts for the book's
  // folder, not for the drive folder above it.
  const Case cases[] = {
      {"a link to a book whose folder another run holds",
       [&](test::MemoryFiles& f) {
         f.putFile(outside("elsewhere/book.nls"), kExampleBytes);
         f.putLink(book, "../../elsewhere/book.nls");
         f.claimedBy(outside("elsewhere"), 1234);
       },
       Outcome::HeldByOther},
      {"a hard link to a book another run holds in its own folder",
       [&](test::MemoryFiles& f) {
         f.putFile(outside("D/QUIRVAL/QUIRVAL.NLS"), kExampleBytes);
         f.putHardLink(book, outside("D/QUIRVAL/QUIRVAL.NLS"));
         f.claimedBy(outside("D/QUIRVAL/QUIRVAL.NLS"), 1234);
       },
       Outcome::HeldByOther},
      {"the old claim file another run held, removed or in the way",
       [&](test::MemoryFiles& f) {
         f.putFile(book, kExampleBytes);
         f.putFolder(on("QUIRVAL/.tesorivo-lock"));
       },
       Outcome::Claimed},
      {"a drive folder no one may write, around a book folder one may",
       [&](test::MemoryFiles& f) {
         f.putFile(book, kExampleBytes);
         f.denyWrites(root_);
       },
       Outcome::Claimed},
      {"a file system that cannot lock a folder, the book's file held alone",
       [&](test::MemoryFiles& f) {
         f.putFile(book, kExampleBytes);
         f.failAt(test::MemoryFiles::Step::Claim, FileError::NotSupported);
       },
       Outcome::Claimed},
      {"a file system that cannot lock a folder, and no book to hold",
       [&](test::MemoryFiles& f) {
         f.putFolder(on("QUIRVAL"));
         f.failAt(test::MemoryFiles::Step::Claim, FileError::NotSupported);
       },
       Outcome::Impossible},
      {"a book folder that takes no new file",
       [&](test::MemoryFiles& f) {
         f.putFile(book, kExampleBytes);
         f.denyWrites(on("QUIRVAL"));
       },
       Outcome::Impossible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MemoryFiles files;
    c.setUp(files);
    const DriveC::Claiming claim = DriveC(root_, files).claim(kPath);
    EXPECT_EQ(claim.outcome, c.outcome);
    if (c.outcome == Outcome::HeldByOther) {
      // 1234 is the number that the setups gave to claimedBy, so the refusal names the run that
      // holds the book.
      EXPECT_EQ(claim.holder, 1234);
    }
    if (c.outcome == Outcome::Impossible) {
      EXPECT_NE(claim.error, FileError::None);
    }
  }
}

// The claim follows the book from save to save: a save puts a new file in the book's place, which a
// hard link made to it afterwards shares with the run that holds it.
TEST_F(AccountFileOnDrive, TheClaimHoldsTheFileEachSaveLeaves) {
  put(on("QUIRVAL/QUIRVAL.NLS"), kExampleBytes);
  DriveC first(root_, files_);
  ASSERT_EQ(first.claim(kPath).outcome, DriveC::Claiming::Outcome::Claimed);
  saveAccountFile(first, kPath, bookOf(kExample));
  // The link is made after the save and so leads to the new file. A claim left on the replaced
  // file would not cover it.
  files_.putHardLink(outside("D/QUIRVAL/QUIRVAL.NLS"), on("QUIRVAL/QUIRVAL.NLS"));
  // This drive has another root and another folder, so only the claim on the shared file can stop
  // it.
  EXPECT_EQ(DriveC(outside("D"), files_).claim(kPath).outcome, DriveC::Claiming::Outcome::HeldByOther);
}

// ---------------------------------------------------------------------------------------------
// The sample book shipped with the program

TEST(SampleAccountFile, IsInTheExactFormatWithTypicalLireAccounts) {
  const fs::path path = fs::path(TESORIVO_SOURCE_DIR) / "data" / "QUIRVAL.NLS";
  // Binary mode keeps the carriage returns on platforms that translate line ends, and the
  // comparison of bytes below depends on them.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  AccountBook book;
  readAccountBytes(bytes, book, path.string());
  // Stricter than comparing contents: a needless quote, a missing blank or a different line end in
  // the sample fails here, though the reader would accept it.
  EXPECT_EQ(accountFileBytes(book), bytes);

  // A last record from 5 to 9 means six to ten records.
  EXPECT_GE(book.lastRecord(), 5);
  EXPECT_LE(book.lastRecord(), 9);
  for (int r = 0; r <= book.lastRecord(); ++r) {
    SCOPED_TRACE(r);
    const AccountRecord& a = book.records[r];
    // The reader would accept an index above the table, up to the capacity. The sample must also
    // name entries that it really holds.
    EXPECT_LE(a[bankNameIndex], book.lastBankNameIndex);
    EXPECT_LE(a[accountNameIndex], book.lastAccountNameIndex);
    // Catches a record that points to an empty entry, which the check of the index alone lets
    // through.
    EXPECT_FALSE(book.bankNameOf(r).empty());
    EXPECT_FALSE(book.accountNameOf(r).empty());
    EXPECT_GE(a[creditRate], 0.5);
    EXPECT_LE(a[creditRate], 3);
    EXPECT_GE(a[debitRate], 9);
    EXPECT_LE(a[debitRate], 16);
    EXPECT_GE(a[fixedCharges], 0);
    EXPECT_LE(a[fixedCharges], 300000);
    EXPECT_GE(a[costPerOperation], 0);
    EXPECT_LE(a[costPerOperation], 2500);
    EXPECT_GE(a[freeOperations], 0);
    EXPECT_LE(a[freeOperations], 150);
  }
}

}  // namespace
}  // namespace tesorivo
