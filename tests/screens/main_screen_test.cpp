#include <gtest/gtest.h>

#include "book/selection.hpp"
#include "screens/book_fixture.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

using test::InProcess;
using test::scriptKeys;

constexpr const char* kStart = test::kStartUpKeys;

struct Outcome {
  std::string buffer;  // row 58 from column 12
  bool menu = false;   // the comparison menu is up
  std::string order;   // the book's records by their credit rate, with their flags
};

// Starts up with three accounts A, B, C (credit rates 1.5, 0.5, 2) and types the keys.
Outcome run(const std::string& keys) {
  InProcess pc(scriptKeys(kStart + keys));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  try {
    runProgram(pc.program);
  } catch (const HostStop&) {
  } catch (const FatalError& error) {
    ADD_FAILURE() << error.text << " in " << error.where;
  }
  Outcome outcome;
  // With three records the menu's first choice stands on row 9.
  outcome.menu = pc.row(9).rfind(" Scegli: '1'", 0) == 0;
  if (!outcome.menu) outcome.buffer = pc.row(58).substr(std::min<std::size_t>(11, pc.row(58).size()));
  const AccountBook& book = pc.program.book;
  for (int i = 0; i <= book.lastRecord(); ++i) {
    const double credit = book.records[static_cast<std::size_t>(i)][creditRate];
    outcome.order += credit == 1.5 ? 'A' : credit == 0.5 ? 'B' : 'C';
    outcome.order += book.selectionFlags[static_cast<std::size_t>(i)] == 1 ? '1' : '0';
  }
  return outcome;
}

TEST(CommandBuffer, KeysAndWhatEnterDoesWithThem) {
  struct Case {
    const char* keys;
    bool menu;
    const char* buffer;  // when the menu is not up
    const char* order;
  };
  const Case cases[] = {
      {"{ENTER}", true, "", "A0B0C0"},
      {"1S{ENTER}", false, "A1S", "A0B0C0"},  // letters "AS": first letter A
      {"01S{ENTER}", false, "01S", "A1B0C0"},
      {"S01{ENTER}", false, "S01", "A1B0C0"},
      {"1SS{ENTER}", false, "1SS", "A1B0C0"},
      {"01s{ENTER}", false, "01S", "A1B0C0"},
      {"02S{ENTER}", false, "02S", "B1A0C0"},
      {"5S3{ENTER}", false, "5S3", "A0B0C0"},  // record 53 is out of range
      {"04S{ENTER}", false, "04S", "A0B0C0"},
      {"00S{ENTER}", false, "00S", "A0B0C0"},
      {"123{ENTER}", false, "123", "A0B0C0"},  // no letters
      {"01X{ENTER}", false, "01X", "A0B0C0"},
      {"O5K{ENTER}", true, "", "A0B0C0"},
      {"AVI{ENTER}", false, "AVI", "A0B0C0"},
      {"VAI{ENTER}", true, "", "A0B0C0"},
      {"XOK{ENTER}", true, "", "A0B0C0"},
      {"OKS{ENTER}", true, "", "A0B0C0"},
      {"01S{ENTER}{ENTER}", false, "01S", "A0B0C0"},           // Enter never clears the buffer
      {"0-1 S.{BS}{F1}{UP}à{ENTER}", false, "01S", "A1B0C0"},  // other keys change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Outcome outcome = run(c.keys);
    EXPECT_EQ(outcome.menu, c.menu);
    if (!c.menu) {
      EXPECT_EQ(outcome.buffer, c.buffer);
    }
    EXPECT_EQ(outcome.order, c.order);
  }
}

// A last record index of -1, or one below it (the file's own, taken as it is), announces no record:
// the book is empty, and every record command leads nowhere; the help line counts from 1 to the last
// index plus one. The comparison still opens, over the chart's empty slots.
TEST(CommandBuffer, EmptyBookIgnoresRecordCommands) {
  const struct {
    std::string file;
    double lastRecordIndex;
    const char* help;
  } books[] = {
      {test::bookFile({""}, {""}, {}), -1, "Premi: Numeri da 1 a 0 pi\x97"},
      {"-2\r\n-2\r\n-2\r\n", -2, "Premi: Numeri da 1 a-1 pi\x97"},
      // The rest of the line no longer fits its row: it goes to the next.
      {"-1\r\n-7\r\n-1000000000000\r\n", -1e12, "Premi: Numeri da 1 a-999999999999"},
  };
  for (const auto& book : books) {
    for (const char* keys : {"01S{ENTER}", "01I{ENTER}", "01M{ENTER}", "01E{ENTER}", "OK{ENTER}3{ESC}"}) {
      SCOPED_TRACE(book.file + keys);
      InProcess pc(scriptKeys(std::string(kStart) + keys));
      pc.drive.write("QUIRVAL/QUIRVAL.NLS", book.file);
      EXPECT_THROW(runProgram(pc.program), HostStop);
      EXPECT_EQ(pc.program.book.lastRecordIndex, book.lastRecordIndex);
      EXPECT_EQ(pc.row(2).substr(0, 4), "S N.");
      EXPECT_EQ(pc.row(55).substr(0, std::string(book.help).size()), book.help);
      EXPECT_EQ(pc.drive.read("QUIRVAL/QUIRVAL.NLS"), book.file);
    }
  }
}

TEST(CommandBuffer, ToggleRedrawsWithoutClearingAndKeepsTheCommand) {
  InProcess pc(scriptKeys(std::string(kStart) + "02S{ENTER}"));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  EXPECT_THROW(runProgram(pc.program), HostStop);
  EXPECT_EQ(pc.row(4), "1  1 BANCA DUE    CONTO A       0.5000 %   10.0000 %  L.      0 L.  1000 n.   50");
  EXPECT_EQ(pc.row(5), "0  2 BANCA UNO    CONTO A       1.5000 %   12.0000 %  L.    500 L.     2 n.  100");
  EXPECT_EQ(pc.row(58), "Inserisci: 02S");
}

// The exchange sort by flag: the cases of the reordering.
TEST(Reordering, SelectedRecordsComeFirstByTheExchangeSort) {
  struct Case {
    std::vector<double> flags;
    const char* order;  // records named by their first position, after the sort
  };
  const Case cases[] = {
      {{0, 1, 0, 0}, "BACD"},  // selecting at p: it moves to q, q's record to p
      {{1, 0, 0, 1}, "ADCB"},
      {{0, 1, 1, 0}, "BCAD"},  // deselecting the first selected: to the block's end
      {{1, 1, 0, 0}, "ABCD"},  // deselecting the last selected moves nothing
      {{1, 1, 1, 1}, "ABCD"},
      {{0, 0, 0, 0}, "ABCD"},
      {{1, -1, 1, 0}, "ACDB"},     // a deletion mark ends last, the rest keep their order
      {{1, 0, 0, 0, 1}, "AECDB"},  // insertion: the new record takes q, q's goes last
      {{1}, "A"},
  };
  for (const Case& c : cases) {
    AccountBook book;
    book.lastRecordIndex = double(c.flags.size()) - 1;
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
      book.records[i][creditRate] = double(i);
      book.selectionFlags[i] = c.flags[i];
    }
    sortBySelection(book);
    std::string order;
    for (std::size_t i = 0; i < c.flags.size(); ++i) {
      order += static_cast<char>('A' + int(book.records[i][creditRate]));
      EXPECT_EQ(book.selectionFlags[i], c.flags[static_cast<std::size_t>(book.records[i][creditRate])]);
    }
    EXPECT_EQ(order, c.order);
  }
}

TEST(Reordering, TogglingTwiceRestoresTheFlagButNotTheOrder) {
  // A, B, C selected A and B: S on A, then S on A again (now at position 2).
  EXPECT_EQ(run("01S{ENTER}02S{ENTER}01S{ENTER}02S{ENTER}").order, "B1A1C0");
}

TEST(ExitQuestion, NoReturnsToAFreshMainScreen) {
  InProcess pc(scriptKeys(std::string(kStart) + "01S{ENTER}{ESC}n"));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  EXPECT_THROW(runProgram(pc.program), HostStop);
  EXPECT_EQ(pc.row(58), "Inserisci: VIA");
  EXPECT_EQ(pc.row(1).substr(32, 5), "Tasso");
}

TEST(ExitQuestion, OtherKeysAskAgainAndSEnds) {
  InProcess pc(scriptKeys(std::string(kStart) + "{ESC}x{ENTER}{ESC}"));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  EXPECT_THROW(runProgram(pc.program), HostStop);
  EXPECT_EQ(pc.row(1), "");
  EXPECT_EQ(pc.row(2), "       Tesorivo. Vuoi davvero terminare? (S/N)");
  EXPECT_EQ(pc.row(3), "");
  EXPECT_EQ(pc.colours(2).substr(7, 8), std::string(8, 'c'));

  InProcess ends(scriptKeys(std::string(kStart) + "{ESC}xs"));
  ends.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  EXPECT_THROW(runProgram(ends.program), ProgramEnd);
  EXPECT_EQ(ends.device.keysLeft(), 0u);
}

}  // namespace
}  // namespace tesorivo
