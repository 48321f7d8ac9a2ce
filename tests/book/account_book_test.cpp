/*
 * Checks how names are looked up in and added to a book's name tables, and what a fresh book
 * holds. The lookup tests build a Table from a list of names, call findOrAddName with its entries
 * and last index, and then compare index, last index and entries, since a call may change both of
 * the latter. The last test sets name indexes in a record by hand and reads the names back through
 * the book.
 */
#include "book/account_book.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tesorivo {
namespace {

// A table whose entries 0 to last are the given names.
struct Table {
  // The last index is one less than the number of names, so an empty list gives -1. More than
  // kBookCapacity names would write past the entries.
  explicit Table(const std::vector<std::string>& names) : last(static_cast<double>(names.size()) - 1) {
    for (std::size_t j = 0; j < names.size(); ++j) entries[j] = names[j];
  }
  NameTable entries;
  double last;
};

TEST(FindOrAddName, FindsTheHighestEqualEntryWithoutChangingTheTable) {
  struct Case {
    std::vector<std::string> names;
    std::string text;
    int index;
  };
  const Case cases[] = {
      {{"ROSSINI", "FERRO", "ADIGE"}, "ROSSINI", 0},
      {{"ROSSINI", "FERRO", "ADIGE"}, "ADIGE", 2},
      {{"ROSSINI", "FERRO", "ROSSINI", "ADIGE"}, "ROSSINI", 2},
      {{"", "FERRO"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Table t(c.names);
    const NameTable before = t.entries;
    EXPECT_EQ(findOrAddName(t.entries, t.last, c.text), c.index);
    EXPECT_EQ(t.last, static_cast<double>(c.names.size()) - 1);
    EXPECT_EQ(t.entries, before);
  }
}

TEST(FindOrAddName, AddsATextEqualToNoEntryAfterTheLast) {
  struct Case {
    std::vector<std::string> names;
    std::string text;
  };
  const Case cases[] = {
      {{"ROSSINI", "FERRO"}, "ADIGE"},
      {{}, "ADIGE"},                         // an empty table, last index -1
      {{"ROSSINI"}, ""},                     // the empty text is a name like any other
      {{"banca rossini"}, "BANCA ROSSINI"},  // a lower-case name from the file never equals a typed one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Table t(c.names);
    const int added = static_cast<int>(c.names.size());
    EXPECT_EQ(findOrAddName(t.entries, t.last, c.text), added);
    EXPECT_EQ(t.last, added);
    EXPECT_EQ(t.entries[added], c.text);
    for (std::size_t j = 0; j < c.names.size(); ++j) EXPECT_EQ(t.entries[j], c.names[j]);
  }
}

TEST(FindOrAddName, IgnoresEntriesAboveTheLastIndex) {
  Table t({"ROSSINI"});
  t.entries[1] = "FERRO";  // left over above the last index
  t.entries[5] = "ADIGE";
  // Entry 5 holds the text but lies above the last index 0, so the name goes to entry 1 and
  // replaces the leftover there.
  EXPECT_EQ(findOrAddName(t.entries, t.last, "ADIGE"), 1);
  EXPECT_EQ(t.last, 1);
  EXPECT_EQ(t.entries[1], "ADIGE");
}

TEST(FindOrAddName, AFullTableStillFindsButAddsNothing) {
  Table t(std::vector<std::string>(kBookCapacity, "ROSSINI"));
  t.entries[kLastSlot] = "FERRO";
  const NameTable before = t.entries;
  // Slots 0 to kLastSlot - 1 all hold this name, and the highest of the equal entries is the
  // answer.
  EXPECT_EQ(findOrAddName(t.entries, t.last, "ROSSINI"), kLastSlot - 1);
  EXPECT_EQ(findOrAddName(t.entries, t.last, "FERRO"), kLastSlot);
  EXPECT_EQ(findOrAddName(t.entries, t.last, "ADIGE"), std::nullopt);
  EXPECT_EQ(t.last, kLastSlot);
  EXPECT_EQ(t.entries, before);
}

TEST(AccountBook, StartsZeroedAndShowsTheEmptyNameOutsideTheTables) {
  AccountBook book;
  EXPECT_EQ(book.lastRecordIndex, 0);
  EXPECT_EQ(book.lastBankNameIndex, 0);
  EXPECT_EQ(book.lastAccountNameIndex, 0);
  for (int r = 0; r <= kLastSlot; ++r) {
    EXPECT_EQ(book.records[r].fields, (std::array<double, kFieldCount>{}));
    EXPECT_EQ(book.selectionFlags[r], 0);
    EXPECT_EQ(book.bankNames[r], "");
  }
  book.bankNames[0] = "ROSSINI";
  book.accountNames[3] = "BASE";
  // None of these rounds to a slot from 0 to 50: -0.6 goes to -1, for instance.
  for (double index : {-1.0, 51.0, 1e300, std::nan(""), -0.6}) {
    book.records[0][bankNameIndex] = index;
    EXPECT_EQ(book.bankNameOf(0), "") << index;
  }
  book.records[0][bankNameIndex] = -0.4;
  // 2.6 rounds to entry 3. The last account index is still 0, so the lookup does not stop at it.
  book.records[0][accountNameIndex] = 2.6;
  EXPECT_EQ(book.bankNameOf(0), "ROSSINI");
  EXPECT_EQ(book.accountNameOf(0), "BASE");
}

}  // namespace
}  // namespace tesorivo
