/*
 * Runs the whole program in-process on scripted keys to test how accounts are inserted, modified
 * and deleted. Each test writes an account file to the drive, lets the start-up keys and commands
 * such as 01I run until the script ends, then checks the screen, the book in memory or the file's
 * bytes. A script may stop halfway through a dialog, which leaves its rows on the screen to be
 * compared. Insertion and modification save the records in their order before the exchange by
 * selection, so file and screen can differ; deletion saves nothing.
 */
#include <gtest/gtest.h>

#include "screens/book_fixture.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

using test::InProcess;
using test::scriptKeys;

constexpr const char* kStart = test::kStartUpKeys;
constexpr const char* kFile = "QUIRVAL/QUIRVAL.NLS";

using test::runUntilKeysRunOut;

TEST(Insertion, NewRecordIsSavedLastAndTakesThePlaceOfTheFirstUnselected) {
  // A selected; then I inserts N: the book reads A, N, C, B; the file A, B, C, N.
  InProcess pc(scriptKeys(std::string(kStart) +
                          "01S{ENTER}01I{ENTER}banca nuova{ENTER}conto a{ENTER}1.5{ENTER}12{ENTER}500{ENTER}"
                          "2{ENTER}100{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  // The first three numbers are the last indexes of banks, accounts and records. A record's seven
  // lines are bank index, account index, credit rate, debit rate, fixed charges, free operations
  // and cost, so the last two stand in the opposite order to the dialog, which asked for the cost
  // 2 before the 100 operations. The typed "conto a" matches entry 1 and adds no name.
  const std::string expected =
      " 3 \r\n 1 \r\n 3 \r\n\r\nBANCA UNO\r\nBANCA DUE\r\nBANCA NUOVA\r\n\r\nCONTO A\r\n"
      " 1 \r\n 1 \r\n 1.5 \r\n 12 \r\n 500 \r\n 100 \r\n 2 \r\n"
      " 2 \r\n 1 \r\n .5 \r\n 10 \r\n 0 \r\n 50 \r\n 1000 \r\n"
      " 1 \r\n 1 \r\n 2 \r\n 14 \r\n 30000 \r\n 0 \r\n 1500 \r\n"
      " 3 \r\n 1 \r\n 1.5 \r\n 12 \r\n 500 \r\n 100 \r\n 2 \r\n";
  EXPECT_EQ(pc.drive.read(kFile), expected);
  EXPECT_EQ(pc.row(4).substr(0, 17), "1  1 BANCA UNO   ");
  EXPECT_EQ(pc.row(5).substr(0, 17), "1  2 BANCA NUOVA ");
  EXPECT_EQ(pc.row(6).substr(0, 17), "0  3 BANCA UNO   ");
  EXPECT_EQ(pc.row(7).substr(0, 17), "0  4 BANCA DUE   ");
  EXPECT_EQ(pc.row(58), "Inserisci: 01I");
}

TEST(Insertion, DialogRowsAndRefusedNumbers) {
  InProcess pc(scriptKeys(std::string(kStart) + "01I{ENTER}{ENTER}x{ENTER}abc{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(2), std::string(19, ' ') + "INSERIMENTO DATI");
  EXPECT_EQ(pc.row(5), "Banca:");
  EXPECT_EQ(pc.row(7), "Conto: x");
  // Insertion refuses an answer that is not a number and repeats the question; modification takes
  // the same letters as 0.
  EXPECT_EQ(pc.row(9), "Tasso  Attivo %: abc");
  EXPECT_EQ(pc.row(10), "");
  EXPECT_EQ(pc.row(11), "Redo from start");
  EXPECT_EQ(pc.row(12), "Tasso  Attivo %:");
  EXPECT_EQ(pc.colours(2).substr(19, 16), std::string(16, 'b'));
  // The empty bank name uses the empty entry 0; the new account name is added upper-cased.
  EXPECT_EQ(pc.program.book.records[3][bankNameIndex], 0);
  // The names enter the book as each is answered: the script ends at the credit rate, with the
  // insertion still open.
  EXPECT_EQ(pc.program.book.accountNames[2], "X");
}

// "Banca: " and 73 characters fill row 5 to column 80: Enter moves down one row, as after a shorter
// answer, and "Conto: " follows on row 7.
TEST(Insertion, ABankNameFillingItsRowKeepsTheDialogRows) {
  const std::string name(73, 'n');
  InProcess pc(scriptKeys(std::string(kStart) + "01I{ENTER}" + name + "{ENTER}x{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(5), "Banca: " + name);
  EXPECT_EQ(pc.row(6), "");
  EXPECT_EQ(pc.row(7), "Conto: x");
  EXPECT_EQ(pc.row(9), "Tasso  Attivo %:");
}

TEST(Insertion, FullBookIgnoresTheCommand) {
  std::vector<test::FixtureRecord> records(51, {1, 1, 1, 10, 0, 0, 0});
  InProcess pc(scriptKeys(std::string(kStart) + "01I{ENTER}"));
  const std::string bytes = test::bookFile({"", "B"}, {"", "C"}, records);
  pc.drive.write(kFile, bytes);
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.program.book.lastRecordIndex, 50);
  EXPECT_EQ(pc.row(58), "Inserisci: 01I");
  EXPECT_EQ(pc.drive.read(kFile), bytes);
}

TEST(Insertion, FullNameTableSaysSoAndAsksAgain) {
  std::vector<std::string> banks;
  for (int i = 0; i < 51; ++i) banks.push_back("B" + std::to_string(i));
  InProcess pc(scriptKeys(std::string(kStart) + "01I{ENTER}nuova{ENTER}"));
  // One record leaves room in the book, so only the 51 bank names, with no empty entry among them,
  // stand in the way.
  pc.drive.write(kFile, test::bookFile(banks, {"", "C"}, {{1, 1, 1, 10, 0, 0, 0}}));
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(5), "Banca: nuova");
  EXPECT_EQ(pc.row(6), "Elenco delle banche pieno: scegli una banca gi\x85 presente.");
  EXPECT_EQ(pc.colours(6).substr(0, 6), "cccccc");
  EXPECT_EQ(pc.row(7), "Banca:");
  EXPECT_EQ(pc.program.book.lastBankNameIndex, 50);

  // After the refusal a name already in the table is accepted: b7 matches B7 at index 7 without
  // regard to case and needs no new entry.
  InProcess again(scriptKeys(std::string(kStart) + "01I{ENTER}nuova{ENTER}b7{ENTER}c{ENTER}"));
  again.drive.write(kFile, test::bookFile(banks, {"", "C"}, {{1, 1, 1, 10, 0, 0, 0}}));
  runUntilKeysRunOut(again);
  EXPECT_EQ(again.program.book.records[1][bankNameIndex], 7);
  EXPECT_EQ(again.program.book.records[1][accountNameIndex], 1);
}

TEST(Modification, RowsOfTheDialog) {
  // The first Enter ends the command and six more answer all but the last question. Each old
  // value, in colour 3, has its prompt in colour b on the row below, and a question starts every
  // three rows.
  InProcess pc(scriptKeys(std::string(kStart) + "02M{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(2), std::string(19, ' ') + "MODIFICA DATI");
  EXPECT_EQ(pc.row(4), "");
  EXPECT_EQ(pc.row(5), "Banca: BANCA DUE");
  EXPECT_EQ(pc.row(6), "Banca:");
  EXPECT_EQ(pc.row(8), "Conto: CONTO A");
  EXPECT_EQ(pc.row(11), "Tasso  Attivo %:  .5");
  EXPECT_EQ(pc.row(14), "Tasso Passivo %:  10");
  EXPECT_EQ(pc.row(17), "Spese Fisse: L.  0");
  EXPECT_EQ(pc.row(20), "Costo singola operazione: L.  1000");
  EXPECT_EQ(pc.row(23), "Numero operazioni franche: n.  50");
  EXPECT_EQ(pc.row(24), "Numero operazioni franche: n.");
  EXPECT_EQ(pc.colours(23).substr(0, 5), "33333");
  EXPECT_EQ(pc.colours(24).substr(0, 5), "bbbbb");
}

TEST(Modification, AnswersChangeKeepOrZeroTheValues) {
  // Record 2 (B): keep the bank, a new account, letters for the credit rate, digits and letters for
  // the debit rate, keep the charges, a number beyond a double for the cost, keep the free operations.
  InProcess pc(scriptKeys(std::string(kStart) +
                          "02M{ENTER}{ENTER}conto b{ENTER}abc{ENTER}12xyz{ENTER}{ENTER}1D400{ENTER}{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  // Here letters are not refused: abc gives 0, 12xyz gives 12, and 1D400, too large for a double,
  // leaves the old cost of 1000. The new account name becomes entry 2, and the record keeps its
  // second place in the file.
  const std::string expected =
      " 2 \r\n 2 \r\n 2 \r\n\r\nBANCA UNO\r\nBANCA DUE\r\n\r\nCONTO A\r\nCONTO B\r\n"
      " 1 \r\n 1 \r\n 1.5 \r\n 12 \r\n 500 \r\n 100 \r\n 2 \r\n"
      " 2 \r\n 2 \r\n 0 \r\n 12 \r\n 0 \r\n 50 \r\n 1000 \r\n"
      " 1 \r\n 1 \r\n 2 \r\n 14 \r\n 30000 \r\n 0 \r\n 1500 \r\n";
  EXPECT_EQ(pc.drive.read(kFile), expected);
  // Selected, it changes places with the first unselected record.
  EXPECT_EQ(pc.row(4).substr(0, 31), "1  1 BANCA DUE    CONTO B      ");
  EXPECT_EQ(pc.row(5).substr(0, 17), "0  2 BANCA UNO   ");
}

TEST(Modification, SevenEmptyAnswersStillRewriteTheFile) {
  InProcess pc(
      scriptKeys(std::string(kStart) + "03M{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"));
  // The file as another program may have written it: LF line ends, extra blanks.
  std::string loose = test::threeAccounts();
  // Each pass searches again from the start; the replacement contains no CR LF, so the loop ends
  // once the last pair is gone.
  for (std::size_t at; (at = loose.find("\r\n")) != std::string::npos;) loose.replace(at, 2, "\n");
  pc.drive.write(kFile, loose);
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.drive.read(kFile), test::threeAccounts());
  EXPECT_EQ(pc.row(4).substr(0, 4), "1  1");
  EXPECT_EQ(pc.program.book.records[0][creditRate], 2);
}

// A hand-made file with a fractional last record index and a bank name that starts with a quote,
// a modification to the largest doubles, and the next start-up: the saved file loads back whole.
TEST(Modification, SavesAFileTheNextStartUpLoadsWhole) {
  std::string handMade = test::bookFile(
      {"", "\t\"AB\"", "BANCA DUE"}, {"", "CONTO A"},
      {{1, 1, 1.5, 12, 500, 100, 2}, {2, 1, 0.5, 10, 0, 50, 1000}, {1, 1, 2, 14, 30000, 0, 1500}});
  // Three header numbers of five bytes each put the last record index at offset 10; the check
  // stops the test if that layout changes, before the replacement could damage another field. The
  // 1.6 is saved as 2.
  ASSERT_EQ(handMade.substr(10, 5), " 2 \r\n");
  handMade.replace(10, 5, " 1.6 \r\n");
  InProcess pc(scriptKeys(std::string(kStart) +
                          "01M{ENTER}{ENTER}{ENTER}1.7976931348623157D+308{ENTER}{ENTER}{ENTER}"
                          "-1.7976931348623157D+308{ENTER}{ENTER}"));
  pc.drive.write(kFile, handMade);
  runUntilKeysRunOut(pc);
  // The seventeenth digit of the rate is cut off, not rounded: 1.797693134862316D+308 would lie
  // beyond the largest double and could not be loaded back. A minus sign takes the place of the
  // leading blank.
  const std::string saved =
      " 2 \r\n 1 \r\n 2 \r\n\r\n\t\"AB\"\r\nBANCA DUE\r\n\r\nCONTO A\r\n"
      " 1 \r\n 1 \r\n 1.797693134862315D+308 \r\n 12 \r\n 500 \r\n 100 \r\n-1.797693134862315D+308 \r\n"
      " 2 \r\n 1 \r\n .5 \r\n 10 \r\n 0 \r\n 50 \r\n 1000 \r\n"
      " 1 \r\n 1 \r\n 2 \r\n 14 \r\n 30000 \r\n 0 \r\n 1500 \r\n";
  EXPECT_EQ(pc.drive.read(kFile), saved);

  InProcess again(scriptKeys(kStart));
  again.drive.write(kFile, pc.drive.read(kFile));
  runUntilKeysRunOut(again);
  EXPECT_EQ(again.row(58), "Inserisci: VIA");
  EXPECT_EQ(again.row(4).substr(0, 17), "0  1 \"AB\"        ");
  EXPECT_EQ(again.row(55).substr(0, 23), "Premi: Numeri da 1 a 3 ");
  const AccountBook& book = again.program.book;
  EXPECT_EQ(book.lastRecordIndex, 2);
  // The tab belongs to the file alone: it stands before a name that begins with a quote and is
  // gone once the name is loaded.
  EXPECT_EQ(book.bankNames[1], "\"AB\"");
  EXPECT_EQ(book.records[0][creditRate], 1.797693134862315e308);
  EXPECT_EQ(book.records[0][costPerOperation], -1.797693134862315e308);
}

TEST(Deletion, RemovesTheRecordWithoutSaving) {
  // 01S selects A where it stands; 03S swaps C with B, the first unselected, giving A, C, B; 01E
  // then removes A and leaves C, B.
  InProcess pc(scriptKeys(std::string(kStart) + "01S{ENTER}03S{ENTER}01E{ENTER}"));
  pc.drive.write(kFile, test::threeAccounts());
  runUntilKeysRunOut(pc);
  const AccountBook& book = pc.program.book;
  EXPECT_EQ(book.lastRecordIndex, 1);
  EXPECT_EQ(book.records[0][creditRate], 2);  // C, still selected, now first
  EXPECT_EQ(book.selectionFlags[0], 1);
  EXPECT_EQ(book.records[1][creditRate], 0.5);
  EXPECT_EQ(book.records[2][creditRate], 0);  // the freed slot is zero
  EXPECT_EQ(book.selectionFlags[2], 0);
  // The file still holds all three accounts, so the deleted one is back at the next start unless a
  // later insertion or modification saves the book.
  EXPECT_EQ(pc.drive.read(kFile), test::threeAccounts());
  EXPECT_EQ(pc.row(6), "");
  EXPECT_EQ(pc.row(55).substr(0, 23), "Premi: Numeri da 1 a 2 ");
}

TEST(Deletion, OfTheOnlyRecordLeavesAnEmptyBook) {
  // With the book empty, 01S finds no record 1, so the flag of slot 0 stays 0.
  InProcess pc(scriptKeys(std::string(kStart) + "01E{ENTER}01S{ENTER}"));
  pc.drive.write(kFile, test::bookFile({"", "B"}, {"", "C"}, {{1, 1, 1, 10, 0, 0, 0}}));
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.program.book.lastRecordIndex, -1);
  EXPECT_EQ(pc.program.book.records[0][bankNameIndex], 0);
  EXPECT_EQ(pc.program.book.selectionFlags[0], 0);
  EXPECT_EQ(pc.row(4), "");
}

}  // namespace
}  // namespace tesorivo
