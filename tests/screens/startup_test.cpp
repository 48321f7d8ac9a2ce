/*
 * Drives the start-up from the first key to the main screen, and the two usage-profile questions
 * by themselves, with scripted keys, then checks rows, colours and stored numbers. The tests of
 * the whole run write the book before they start the program, because it is read during start-up.
 * The profile tests skip that run: they choose the 80 by 25 text screen themselves and then call
 * the questions directly. A script that runs out at a key wait throws HostStop, so leaving out the
 * last answer is how a test halts on the screen it wants to inspect.
 */
#include <gtest/gtest.h>

#include "machine/text_dump.hpp"
#include "screens/book_fixture.hpp"
#include "screens/screens.hpp"
#include "support/test_support.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {
namespace {

using test::InProcess;
using test::runUntilKeysRunOut;
using test::scriptKeys;

// Both heading lines fill exactly 80 columns, so a change in the width of one column has to be
// made up for in its neighbours.
constexpr const char* kHeader1 =
    "                                Tasso       Tasso       Spese    Costo   Operaz.";
constexpr const char* kHeader2 =
    "S N. Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";
const std::string kHelp2 = "       'I' per inserire, 'M' per modificare; 'INVIO', 'ESC', 'OK', 'VIA', 'VAI'.";

TEST(StartUp, EmptyBookReachesAMainScreenWithoutRows) {
  InProcess pc(scriptKeys(test::kStartUpKeys));
  // The counts in the file are last indexes: one blank bank and one blank account give 0 and 0, no
  // record gives -1. The help line shows that index plus one, hence "da 1 a 0".
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::bookFile({""}, {""}, {}));
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.screen().setup(), ScreenSetup::Graphics640x480);
  EXPECT_EQ(pc.row(1), kHeader1);
  EXPECT_EQ(pc.row(2), kHeader2);
  EXPECT_EQ(pc.row(3), "");
  EXPECT_EQ(pc.row(4), "");
  EXPECT_EQ(pc.row(55), "Premi: Numeri da 1 a 0 pi\x97: 'S' per (de)selezionare, 'E' per eliminare,");
  EXPECT_EQ(pc.row(56), kHelp2);
  EXPECT_EQ(pc.row(58), "Inserisci: VIA");
  EXPECT_EQ(pc.colours(1), std::string(80, '2'));
  // "Inserisci: " takes 11 columns in colour 3, and the command offered at the start, VIA, follows
  // in colour b.
  EXPECT_EQ(pc.colours(58).substr(0, 14), std::string(11, '3') + "bbb");
  EXPECT_EQ(pc.program.profile.declaredOperations, 1000);
  EXPECT_EQ(pc.program.profile.operationsHundreds, 10);
  EXPECT_EQ(pc.program.profile.averageBalance, 5000000);
  EXPECT_EQ(pc.program.profile.balanceHundreds, 50000);
  EXPECT_EQ(pc.program.book.lastRecordIndex, -1);
}

TEST(StartUp, RecordsAreListedInTheLongLayoutWithTheirColours) {
  InProcess pc(scriptKeys(test::kStartUpKeys));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  runUntilKeysRunOut(pc);
  // The file keeps the free operations before the cost (100, then 2), while the row shows the cost
  // first.
  EXPECT_EQ(pc.row(4), "0  1 BANCA UNO    CONTO A       1.5000 %   12.0000 %  L.    500 L.     2 n.  100");
  EXPECT_EQ(pc.row(5), "0  2 BANCA DUE    CONTO A       0.5000 %   10.0000 %  L.      0 L.  1000 n.   50");
  EXPECT_EQ(pc.row(6), "0  3 BANCA UNO    CONTO A       2.0000 %   14.0000 %  L.  30000 L.  1500 n.    0");
  // A record with index i, counted from 0, stands on row 4 + i, and its colour is the same number
  // in hexadecimal: index 0 is '4' on row 4, index 2 is '6' on row 6.
  EXPECT_EQ(pc.colours(4), std::string(80, '4'));
  EXPECT_EQ(pc.colours(6), std::string(80, '6'));
  EXPECT_EQ(pc.row(55), "Premi: Numeri da 1 a 3 pi\x97: 'S' per (de)selezionare, 'E' per eliminare,");
}

TEST(StartUp, FullBookFillsRowsUpToTheHelpLines) {
  // With 51 records the indexes run from 0 to 50, so the last row is 4 + 50 = 54, directly above
  // the help on row 55.
  std::vector<test::FixtureRecord> records;
  for (int i = 0; i < 51; ++i) records.push_back({1, 1, 1, 10, double(i), 0, 0});
  InProcess pc(scriptKeys(test::kStartUpKeys));
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::bookFile({"", "B"}, {"", "C"}, records));
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(54).substr(0, 5), "0 51 ");
  // Index 11 is the record numbered 12 on the screen: 4 + 11 = 15, the highest colour. From index
  // 12 on the rows fall back to colour 3.
  EXPECT_EQ(pc.colours(15), std::string(80, 'f'));  // record 11, the last with a colour of its own
  EXPECT_EQ(pc.colours(16), std::string(80, '3'));
  EXPECT_EQ(pc.colours(54), std::string(80, '3'));
  EXPECT_EQ(pc.row(55).substr(0, 24), "Premi: Numeri da 1 a 51 ");
}

TEST(StartUp, WideFixedChargesRunIntoTheNextRow) {
  InProcess pc(scriptKeys(test::kStartUpKeys));
  pc.drive.write(
      "QUIRVAL/QUIRVAL.NLS",
      test::bookFile({"", "B"}, {"", "C"}, {{1, 1, 1, 10, 1500000, 20, 3}, {1, 1, 1, 10, 0, 0, 0}}));
  runUntilKeysRunOut(pc);
  // "%1500000" takes eight positions of a six-wide field; the next record's row overwrites the tail.
  EXPECT_EQ(pc.row(4).substr(56), " %1500000 L.     3 n.");
  // The row grows from 80 to 82 characters, so the digits of the 20 free operations land in
  // columns 1 and 2 of row 5. The book needs its second record to show that they are overwritten.
  EXPECT_EQ(pc.row(5).substr(0, 5), "0  2 ");
}

TEST(StartUp, MissingFileEndsWithTheFatalReportAfterTheTitle) {
  // Gives the text of the fatal error, or "no error" if the program returns normally. An exception
  // of another type escapes and fails the test.
  const auto errorOf = [](InProcess& pc) -> std::string {
    try {
      runProgram(pc.program);
    } catch (const FatalError& error) {
      // The title is up and "Premi un tasto." is not.
      EXPECT_EQ(pc.row(20).substr(8, 10), "Versione 2");
      EXPECT_EQ(pc.row(23), "");
      return error.text;
    }
    return "no error";
  };
  InProcess noFile(scriptKeys("x"));
  // Writing another file creates the folder, so just the book is missing; in the next case nothing
  // is written and the path itself fails.
  noFile.drive.write("QUIRVAL/other.txt", "");
  EXPECT_EQ(errorOf(noFile), "File not found");
  InProcess noFolder(scriptKeys("x"));
  EXPECT_EQ(errorOf(noFolder), "Path not found");
  InProcess short_(scriptKeys("x"));
  // Three counts of 0 announce one bank, one account and one record, but a single empty line
  // follows: it serves as the bank's name and the file ends before the account's.
  short_.drive.write("QUIRVAL/QUIRVAL.NLS", " 0 \r\n 0 \r\n 0 \r\n\r\n");
  EXPECT_EQ(errorOf(short_), "Input past end of file");
}

TEST(StartUp, AKeyDuringTheLogoEndsThePauseAndTheWaitForAKey) {
  // One x must serve both the pause and the wait. If the wait took a second key, it would swallow
  // the 1, and the remaining 000 would be an answer of 0 operations, which is asked again.
  InProcess pc(scriptKeys("x1000{ENTER}0{ENTER}"), test::Delivery::typeAhead);
  pc.drive.write("QUIRVAL/QUIRVAL.NLS", test::threeAccounts());
  runUntilKeysRunOut(pc);
  EXPECT_EQ(pc.row(58), "Inserisci: VIA");
  EXPECT_EQ(pc.program.profile.averageBalance, 0);
}

// Answers to the usage profile and what they give.
TEST(UsageProfile, AnswersAndTheQuestionsAskedAgain) {
  struct Case {
    const char* keys;
    double operations, operationsHundreds, balance, balanceHundreds;
  };
  // Operations lose their sign and must not be 0, so 0, a word and an empty answer are asked
  // again. A balance may be 0 or negative: a word counts as 0, but an empty answer is asked again.
  // Hundreds round downwards, not towards zero: -99 gives -1 and -150 gives -2. Numbers too large
  // and "2.5%" are refused by both questions.
  const Case cases[] = {
      {"-250{ENTER}-99{ENTER}", 250, 2, -99, -1},
      {"0{ENTER}abc{ENTER}{ENTER}40{ENTER}99{ENTER}", 40, 0, 99, 0},
      {"250{ENTER}-100{ENTER}", 250, 2, -100, -1},
      {"250{ENTER}-150{ENTER}", 250, 2, -150, -2},
      {"250{ENTER}{ENTER}parola{ENTER}", 250, 2, 0, 0},
      {"1D400{ENTER}2.5%{ENTER}300{ENTER}2.5%{ENTER}1D999{ENTER}1000{ENTER}", 300, 3, 1000, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    InProcess pc(scriptKeys(c.keys));
    pc.console().setScreen(ScreenSetup::Text80x25);
    askUsageProfile(pc.console(), pc.program.profile, Currency::Lire);
    EXPECT_EQ(pc.program.profile.declaredOperations, c.operations);
    EXPECT_EQ(pc.program.profile.operationsHundreds, c.operationsHundreds);
    EXPECT_EQ(pc.program.profile.averageBalance, c.balance);
    EXPECT_EQ(pc.program.profile.balanceHundreds, c.balanceHundreds);
  }
}

// The question stands on row 23 from column 15 and its answer from column 59: 102 digits fill row 24
// to column 80, and the view scrolls once, at Enter.
TEST(UsageProfile, AnAnswerFillingTheBottomRowScrollsOnceAtEnter) {
  // 22 digits fit in columns 59 to 80 of row 23 and 80 more fill row 24, which makes 102.
  const std::string digits(102, '1');
  const std::string question = std::string(14, ' ') + "Quante operazioni farai mediamente sul c/c? ";
  InProcess typing(scriptKeys(digits));
  typing.console().setScreen(ScreenSetup::Text80x25);
  EXPECT_THROW(askUsageProfile(typing.console(), typing.program.profile, Currency::Lire), HostStop);
  EXPECT_EQ(typing.row(22), "");
  EXPECT_EQ(typing.row(23), question + digits.substr(0, 22));
  EXPECT_EQ(typing.row(24), digits.substr(22));

  InProcess pc(scriptKeys(digits + "{ENTER}"));
  pc.console().setScreen(ScreenSetup::Text80x25);
  EXPECT_THROW(askUsageProfile(pc.console(), pc.program.profile, Currency::Lire), HostStop);
  EXPECT_EQ(pc.row(21), "");
  EXPECT_EQ(pc.row(22), question + digits.substr(0, 22));
  // After the scroll this row held the last 80 digits; finding the balance question alone shows
  // that the row is cleared before it is asked.
  EXPECT_EQ(pc.row(23), std::string(19, ' ') + "Quale sar\x85 la giacenza media probabile?");
  EXPECT_EQ(pc.row(24), "");
  // 102 ones have no exact double, so the expected value comes from the same number reading.
  EXPECT_EQ(pc.program.profile.declaredOperations, readNumber(digits));
}

// A balance asked in euros is kept in lire and counted in whole hundreds of lire, so it keeps the
// precision of five cents: 8,550 euros count 50 more than 8,500, and 50 euros are not 0.
TEST(UsageProfile, EuroBalancesAreCountedInHundredsOfLire) {
  struct Case {
    const char* keys;
    double balance, balanceHundreds;
  };
  // Each expected balance is written as the product with 1936.27 lire per euro, so the exact
  // comparison holds. 8550 euros are 16555108.5 lire, or 165551 whole hundreds; -50 euros are
  // -96813.5 lire and round down to -969. 1D306 euros would be about 1.9E309 lire, above the
  // largest double.
  const Case cases[] = {
      {"150{ENTER}8550{ENTER}", 8550 * 1936.27, 165551},
      {"150{ENTER}8500{ENTER}", 8500 * 1936.27, 164582},
      {"150{ENTER}850{ENTER}", 850 * 1936.27, 16458},
      {"150{ENTER}50{ENTER}", 50 * 1936.27, 968},
      {"150{ENTER}-50{ENTER}", -50 * 1936.27, -969},
      {"150{ENTER}0.04{ENTER}", 0.04 * 1936.27, 0},
      // Euros whose lire lie beyond a double are asked again, as such a number is.
      {"150{ENTER}1D306{ENTER}50{ENTER}", 50 * 1936.27, 968},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    InProcess pc(scriptKeys(c.keys), test::Delivery::atWaits, Currency::Euro);
    pc.console().setScreen(ScreenSetup::Text80x25);
    askUsageProfile(pc.console(), pc.program.profile, Currency::Euro);
    EXPECT_EQ(pc.program.profile.averageBalance, c.balance);
    EXPECT_EQ(pc.program.profile.balanceHundreds, c.balanceHundreds);
    EXPECT_EQ(pc.program.profile.operationsHundreds, 1);
  }
  // The question says the unit after it, in the euro sign of the screen's code page.
  InProcess pc(scriptKeys("300{ENTER}"), test::Delivery::atWaits, Currency::Euro);
  pc.console().setScreen(ScreenSetup::Text80x25);
  EXPECT_THROW(askUsageProfile(pc.console(), pc.program.profile, Currency::Euro), HostStop);
  EXPECT_EQ(pc.row(23), std::string(19, ' ') + "Quale sar\x85 la giacenza media probabile? \xD5");
  // The screen row holds code page bytes, which the dump turns into UTF-8: \x85 becomes à and \xD5
  // becomes €.
  EXPECT_EQ(test::dumpRow(textDump(pc.screen()), 23),
            std::string(19, ' ') + "Quale sarà la giacenza media probabile? €");
}

TEST(UsageProfile, PromptsStandOnRow23) {
  InProcess pc(scriptKeys("0{ENTER}"));
  pc.console().setScreen(ScreenSetup::Text80x25);
  EXPECT_THROW(askUsageProfile(pc.console(), pc.program.profile, Currency::Lire), HostStop);
  // Asked again in the same place, the row not cleared first.
  EXPECT_EQ(pc.row(23), std::string(14, ' ') + "Quante operazioni farai mediamente sul c/c? 0");
  EXPECT_EQ(pc.colours(23).substr(14, 10), std::string(10, 'b'));

  // The empty balance is refused and the question returns, so the keys run out there instead of
  // the call returning.
  InProcess balance(scriptKeys("300{ENTER}{ENTER}"));
  balance.console().setScreen(ScreenSetup::Text80x25);
  EXPECT_THROW(askUsageProfile(balance.console(), balance.program.profile, Currency::Lire), HostStop);
  EXPECT_EQ(balance.row(23), std::string(19, ' ') + "Quale sar\x85 la giacenza media probabile?");
  EXPECT_EQ(balance.colours(23).substr(19, 5), std::string(5, 'a'));
}

}  // namespace
}  // namespace tesorivo
