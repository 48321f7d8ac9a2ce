#include "report/report.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.hpp"
#include "book/account_file.hpp"
#include "charts/chart.hpp"
#include "charts/chart_fixture.hpp"
#include "charts/chart_passes.hpp"
#include "machine/cp850_utf8.hpp"
#include "screens/book_fixture.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

using analysis_test::Terms;

// ---------------------------------------------------------------------------------------------
// Books and the model's definitions

struct Account {
  std::string bank;
  std::string account;
  Terms terms;
};

AccountBook bookOf(const std::vector<Account>& accounts) {
  AccountBook book;
  analysis_test::clearBook(book);
  for (const Account& a : accounts) analysis_test::appendAccount(book, a.bank, a.account, a.terms);
  return book;
}

AccountBook sampleBook() {
  AccountBook book;
  readAccountBytes(test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"), book, "sample");
  return book;
}

// A request as the command's options make it, for the simple texts these tests give: the profile
// by the usage profile's rules, and --compare's "auto[:D]", a count or records such as "2,7,5,".
ReportRequest request(const char* operations, const char* balance, std::string compare) {
  ReportRequest r;
  EXPECT_TRUE(takeOperationsAnswer(operations, r.profile));
  EXPECT_TRUE(takeBalanceAnswer(balance, r.profile, Currency::Lire));
  setWholeHundreds(r.profile);
  CompareChoice& choice = r.compare;
  if (compare.empty() || compare.substr(0, 4) == "auto") {
    if (compare.size() == 6) choice.accuracy = compare[5] - '0';
  } else if (compare.find(',') == std::string::npos) {
    choice.kind = CompareChoice::Kind::Count;
    choice.count = compare;
  } else {
    choice.kind = CompareChoice::Kind::Records;
    std::istringstream list(compare);
    for (std::string item; std::getline(list, item, ',');)
      choice.records[choice.recordCount++] = std::stoi(item);
  }
  return r;
}

std::unique_ptr<Report> reportOf(const AccountBook& book, const ReportRequest& r) {
  auto report = std::make_unique<Report>();
  EXPECT_EQ(computeReport(book, r, *report), 0);
  return report;
}

using analysis_test::netYieldOf;

// The best of the accounts at every point of the finest grid, the first of equals winning; a slot
// past the accounts counts as all zero.
std::vector<int> expectedWinners(const std::vector<Terms>& compared, const UsageProfile& profile) {
  std::vector<int> winners(kGridPoints);
  for (int bf = -200; bf <= 200; ++bf) {
    for (int of = 0; of <= 250; ++of) {
      int best = 0;
      double bestYield = 0;
      for (std::size_t i = 0; i < compared.size(); ++i) {
        const double y =
            netYieldOf(compared[i], bf * profile.balanceHundreds, of * profile.operationsHundreds);
        if (i == 0 || y > bestYield) {
          best = static_cast<int>(i);
          bestYield = y;
        }
      }
      winners[static_cast<std::size_t>(gridPointOf(bf, of))] = best;
    }
  }
  return winners;
}

// The report's rows against the winners: counts, shares and boxes.
void expectRegionsOf(const Report& report, const std::vector<int>& winners) {
  int total = 0;
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    SCOPED_TRACE("record " + std::to_string(row.record));
    int points = 0;
    int bfMin = 999, bfMax = -999, ofMin = 999, ofMax = -999;
    for (int bf = -200; bf <= 200; ++bf) {
      for (int of = 0; of <= 250; ++of) {
        if (winners[static_cast<std::size_t>(gridPointOf(bf, of))] != row.record) continue;
        ++points;
        bfMin = std::min(bfMin, bf), bfMax = std::max(bfMax, bf);
        ofMin = std::min(ofMin, of), ofMax = std::max(ofMax, of);
      }
    }
    EXPECT_EQ(row.pointsWon, points);
    EXPECT_DOUBLE_EQ(row.shareWonPercent, points * 100.0 / kGridPoints);
    if (points > 0) {
      const UsageProfile& p = report.request.profile;
      EXPECT_EQ(row.balanceMin, std::min(bfMin * p.balanceHundreds, bfMax * p.balanceHundreds));
      EXPECT_EQ(row.balanceMax, std::max(bfMin * p.balanceHundreds, bfMax * p.balanceHundreds));
      EXPECT_EQ(row.operationsMin, ofMin * p.operationsHundreds);
      EXPECT_EQ(row.operationsMax, ofMax * p.operationsHundreds);
    }
    total += row.pointsWon;
  }
  EXPECT_EQ(total, kGridPoints);
  for (int point = 0; point < kGridPoints; ++point) {
    ASSERT_EQ(report.winners[static_cast<std::size_t>(point)], winners[static_cast<std::size_t>(point)])
        << "grid point " << point;
  }
}

struct ExpectedRow {
  int record;
  double netYield;
  double differenceFromBest;
  bool inBook = true;
};

void expectRanking(const Report& report, const std::vector<ExpectedRow>& expected) {
  ASSERT_EQ(report.rowCount, static_cast<int>(expected.size()));
  for (std::size_t rank = 0; rank < expected.size(); ++rank) {
    SCOPED_TRACE("rank " + std::to_string(rank + 1));
    const ReportRow& row = report.rows[rank];
    EXPECT_EQ(row.record, expected[rank].record);
    EXPECT_EQ(row.netYield, expected[rank].netYield);
    EXPECT_EQ(row.differenceFromBest, expected[rank].differenceFromBest);
    EXPECT_EQ(row.inBook, expected[rank].inBook);
  }
}

// ---------------------------------------------------------------------------------------------
// The choice

TEST(ReportRequest, ARecordTheBookDoesNotHoldIsAUsageError) {
  const AccountBook book = sampleBook();  // 8 records
  auto report = std::make_unique<Report>();
  EXPECT_EQ(computeReport(book, request("150", "1000", "1,9"), *report), 9);
  auto screen = std::make_unique<ScreenMemory>();
  EXPECT_EQ(computeReport(book, request("150", "1000", "9,"), *report, screen.get()), 9);
  EXPECT_EQ(computeReport(bookOf({}), request("150", "1000", "1,"), *report), 1);
  AccountBook belowEmpty;
  readAccountBytes("-2\r\n-2\r\n-2\r\n", belowEmpty, "F");
  EXPECT_EQ(computeReport(belowEmpty, request("150", "1000", "1,"), *report), 1);
  EXPECT_EQ(computeReport(belowEmpty, request("150", "1000", "auto"), *report), 0);
  EXPECT_EQ(report->rowCount, 3);  // the chart's three empty slots
}

// ---------------------------------------------------------------------------------------------
// Net yields and winners on small books

// 100 operations and a balance of 10000: scenario balance 100 bf, scenario operations of.
//   A: fixed charges 1000, so -1000 everywhere;
//   B: 10 lire an operation, -10 of; at the profile -1000 too, so A ranks first by book order;
//   C: 10% credit less the withholding, less 2000: about 7.3 bf - 2000 above balance 0, -2000 below.
// B wins below 100 operations (and beside C's corner), A from 100 operations (the tie at 100 is
// A's) up to balance factor 136, C from 137 where its interest beats 10 of.
const Terms kA{0, 0, 1000, 0, 0};
const Terms kB{0, 0, 0, 0, 10};
const Terms kC{10, 0, 2000, 0, 0};

TEST(ReportModel, ThreeAccountsWithATieAtTheProfile) {
  const AccountBook book =
      bookOf({{"BANCA A", "FISSO", kA}, {"BANCA B", "OPERAZIONI", kB}, {"BANCA C", "CREDITO", kC}});
  const ReportRequest r = request("100", "10000", "3");
  const auto report = reportOf(book, r);
  EXPECT_EQ(report->scenarioBalance, 10000);
  EXPECT_EQ(report->scenarioOperations, 100);
  const double c = netYieldOf(kC, 10000, 100);
  EXPECT_NEAR(c, -1270.00001073, 1e-8);
  expectRanking(*report, {{0, -1000, 0}, {1, -1000, 0}, {2, c, c + 1000}});
  EXPECT_EQ(report->rows[0].bank, "BANCA A");
  EXPECT_EQ(report->rows[2].account, "CREDITO");

  expectRegionsOf(*report, expectedWinners({kA, kB, kC}, r.profile));
  // The boxes worked by hand.
  const ReportRow& a = report->rows[0];
  EXPECT_EQ(a.pointsWon, 337 * 151);  // balance factors -200 to 136, operations factors 100 to 250
  EXPECT_EQ(a.balanceMin, -20000);
  EXPECT_EQ(a.balanceMax, 13600);
  EXPECT_EQ(a.operationsMin, 100);
  EXPECT_EQ(a.operationsMax, 250);
  const ReportRow& b = report->rows[1];
  EXPECT_EQ(b.balanceMin, -20000);
  EXPECT_EQ(b.balanceMax, 20000);
  EXPECT_EQ(b.operationsMin, 0);
  EXPECT_EQ(b.operationsMax, 99);
  const ReportRow& cRow = report->rows[2];
  EXPECT_EQ(cRow.balanceMin, 13700);
  EXPECT_EQ(cRow.balanceMax, 20000);
  EXPECT_EQ(cRow.operationsMin, 55);  // at balance factor 200: 7.3 x 200 - 2000 beats -550, not -540
  EXPECT_EQ(cRow.operationsMax, 250);
}

TEST(ReportModel, TwoAccountsAreComparedWithAnEmptySlot) {
  // The chart compares three records at least: the third is the slot past the book, all zero, whose
  // net yield of 0 beats both accounts except where B pays nothing (no operations), and there B
  // comes first by book order.
  const AccountBook book = bookOf({{"BANCA A", "FISSO", kA}, {"BANCA B", "OPERAZIONI", kB}});
  const ReportRequest r = request("100", "10000", "auto");
  const auto report = reportOf(book, r);
  expectRanking(*report, {{2, 0, 0, false}, {0, -1000, -1000}, {1, -1000, -1000}});
  EXPECT_EQ(report->rows[0].bank, "");
  EXPECT_EQ(report->rows[0].account, "");
  expectRegionsOf(*report, expectedWinners({kA, kB, Terms{}}, r.profile));
  EXPECT_EQ(report->rows[1].pointsWon, 0);  // A wins nowhere
  EXPECT_EQ(report->rows[2].pointsWon, 401);
  EXPECT_EQ(report->rows[2].operationsMax, 0);
  EXPECT_EQ(report->rows[0].pointsWon, 401 * 250);
}

TEST(ReportModel, IdenticalAccountsGoToTheOneNearerTheTop) {
  const Terms same{1.5, 12, 500, 100, 2};
  const AccountBook book = bookOf({{"PRIMA", "X", same}, {"SECONDA", "X", same}, {"TERZA", "Y", kA}});
  const ReportRequest r = request("250", "300000", "3");
  const auto report = reportOf(book, r);
  // Balance 300000 and 200 operations: 4500 x 0.73 of interest, 100 operations charged at 2.
  const double y = netYieldOf(same, 300000, 200);
  EXPECT_NEAR(y, 2584.99995172, 1e-7);
  expectRanking(*report, {{0, y, 0}, {1, y, 0}, {2, -1000, -1000 - y}});
  expectRegionsOf(*report, expectedWinners({same, same, kA}, r.profile));
  EXPECT_EQ(report->rows[1].pointsWon, 0);
}

TEST(ReportModel, ANegativeDeclaredBalance) {
  // The worked example's account at a balance of -150: whole hundreds -2, so at the profile the
  // scenario balance is -200, charged at the debit rate: -24 - 30. Positive balance factors give
  // negative balances, so the balance box is turned over.
  const Terms example{5, 12, 30, 120, 2};
  const Terms fifty{0, 0, 50, 0, 0};
  const Terms sixty{0, 0, 60, 0, 0};
  const AccountBook book =
      bookOf({{"ESEMPIO", "A", example}, {"CINQUANTA", "B", fifty}, {"SESSANTA", "C", sixty}});
  const ReportRequest r = request("150", "-150", "3");
  const auto report = reportOf(book, r);
  EXPECT_EQ(report->scenarioBalance, -200);
  EXPECT_EQ(netYieldOf(example, -200, 100), -54);
  expectRanking(*report, {{1, -50, 0}, {0, -54, -4}, {2, -60, -10}});
  expectRegionsOf(*report, expectedWinners({example, fifty, sixty}, r.profile));
  // The example account wins at balance factor -200, a balance of +400 earning credit interest.
  const ReportRow& ex = report->rows[1];
  EXPECT_EQ(ex.balanceMax, 400);
  EXPECT_LT(ex.balanceMin, ex.balanceMax);
  EXPECT_EQ(report->rows[2].pointsWon, 0);
}

TEST(ReportModel, FewerThanAHundredOperationsCountNone) {
  // 40 operations have no whole hundred: every scenario has 0 operations, so the cost per operation
  // never counts and every box's operations are 0 to 0.
  const Terms costly{0, 0, 0, 0, 1000};
  const Terms fixed{0, 0, 10, 0, 0};
  const Terms credit{2, 20, 15, 0, 0};
  const AccountBook book =
      bookOf({{"COSTOSO", "A", costly}, {"FISSO", "B", fixed}, {"CREDITO", "C", credit}});
  const ReportRequest r = request("40", "100000", "3");
  const auto report = reportOf(book, r);
  EXPECT_EQ(report->scenarioOperations, 0);
  const double c = netYieldOf(credit, 100000, 0);
  expectRanking(*report, {{2, c, 0}, {0, 0, -c}, {1, -10, -10 - c}});
  expectRegionsOf(*report, expectedWinners({costly, fixed, credit}, r.profile));
  for (int rank = 0; rank < report->rowCount; ++rank) {
    const ReportRow& row = report->rows[static_cast<std::size_t>(rank)];
    if (row.pointsWon == 0) continue;
    EXPECT_EQ(row.operationsMin, 0);
    EXPECT_EQ(row.operationsMax, 0);
    EXPECT_FALSE(std::signbit(row.operationsMin));
  }
}

// ---------------------------------------------------------------------------------------------
// The same choice as a keyboard session, and the same chart

struct SessionCase {
  const char* compare;
  const char* keys;  // typed on the main screen after start-up
};

// Start-up with 150 operations and a balance of 5000000, then the keys: the chart after its ninth
// pass, waiting for the key that ends it.
std::unique_ptr<test::InProcess> session(const std::string& bookBytes, const std::string& keys) {
  auto pc = std::make_unique<test::InProcess>(test::scriptKeys("x150{ENTER}5000000{ENTER}" + keys));
  pc->drive.write("QUIRVAL/QUIRVAL.NLS", bookBytes);
  test::runUntilKeysRunOut(*pc);
  return pc;
}

TEST(ReportChoice, ChoosesAndDrawsAsAKeyboardSession) {
  const std::string bytes = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");
  AccountBook book;
  readAccountBytes(bytes, book, "sample");
  const SessionCase cases[] = {
      {"auto", "OK{ENTER}59"},
      {"auto:0", "OK{ENTER}50"},
      {"5", "OK{ENTER}25{ENTER}"},
      {"4.5", "OK{ENTER}24.5{ENTER}"},
      {"1", "OK{ENTER}21{ENTER}"},
      {"3", "OK{ENTER}3"},
      {"12", "OK{ENTER}4"},
      {"1,4,6", "01S{ENTER}04S{ENTER}06S{ENTER}OK{ENTER}1"},
      // Record 1 stands fourth once 04S has brought record 4 to the top.
      {"4,1", "04S{ENTER}04S{ENTER}OK{ENTER}1"},
      {"8,2,5", "08S{ENTER}02S{ENTER}05S{ENTER}OK{ENTER}1"},
      {"8,1", "08S{ENTER}08S{ENTER}OK{ENTER}1"},
  };
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.compare);
    const auto pc = session(bytes, c.keys);
    const ReportRequest r = request("150", "5000000", c.compare);
    auto screen = std::make_unique<ScreenMemory>();
    auto mapped = std::make_unique<Report>();
    ASSERT_EQ(computeReport(book, r, *mapped, screen.get()), 0);
    const ScreenMemory& expected = pc->screen();
    int differentPixels = 0;
    for (int y = 0; y < kPixelHeight; ++y) {
      for (int x = 0; x < kPixelWidth; ++x) differentPixels += screen->pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differentPixels, 0);
    for (int row = 1; row <= kMaxRows; ++row) EXPECT_EQ(test::screenRow(*screen, row), pc->row(row)) << row;

    // The report compares the same records, in the same places, and numbers each as the book
    // listed it before the choice; listed records are the ones compared.
    const auto report = reportOf(book, r);
    const AccountBook& compared = pc->program.book;
    EXPECT_EQ(report->rowCount, static_cast<int>(pc->program.comparison.lastComparedIndex) + 1);
    std::set<int> numbers;
    for (int rank = 0; rank < report->rowCount; ++rank) {
      const ReportRow& row = report->rows[static_cast<std::size_t>(rank)];
      EXPECT_EQ(row.inBook, row.record <= compared.lastRecord());
      if (!row.inBook) {
        EXPECT_EQ(row.bookRecord, -1);
        continue;
      }
      EXPECT_EQ(row.bank, compared.bankNameOf(row.record));
      EXPECT_EQ(row.account, compared.accountNameOf(row.record));
      ASSERT_GE(row.bookRecord, 0);
      EXPECT_EQ(book.records[static_cast<std::size_t>(row.bookRecord)].fields,
                compared.records[static_cast<std::size_t>(row.record)].fields);
      numbers.insert(row.bookRecord + 1);
    }
    EXPECT_EQ(static_cast<int>(numbers.size()), std::min(report->rowCount, book.lastRecord() + 1));
    for (int i = 0; i < r.compare.recordCount; ++i) EXPECT_EQ(numbers.count(r.compare.records[i]), 1u);

    // A host following the session asks for its book and index as the chart left them: the same
    // accounts, ranked and judged alike, each numbered as that book lists it now.
    ReportRequest followed = r;
    followed.compare = CompareChoice{};
    followed.compare.kind = CompareChoice::Kind::Leading;
    followed.compare.lastComparedIndex = pc->program.comparison.lastComparedIndex;
    const auto asFollowed = reportOf(compared, followed);
    EXPECT_TRUE(asFollowed->winners == report->winners);
    ASSERT_EQ(asFollowed->rowCount, report->rowCount);
    for (int rank = 0; rank < report->rowCount; ++rank) {
      const ReportRow& mine = asFollowed->rows[static_cast<std::size_t>(rank)];
      const ReportRow& theirs = report->rows[static_cast<std::size_t>(rank)];
      EXPECT_EQ(mine.record, theirs.record);
      EXPECT_EQ(mine.bank, theirs.bank);
      EXPECT_EQ(mine.netYield, theirs.netYield);
      EXPECT_EQ(mine.pointsWon, theirs.pointsWon);
      EXPECT_EQ(mine.bookRecord, mine.inBook ? mine.record : -1);
    }
    EXPECT_EQ(asFollowed->advantageMin, report->advantageMin);
  }
}

// ---------------------------------------------------------------------------------------------
// The grid against the chart

// Twelve accounts of the kind the program compares, the book of the chart and report benchmarks.
AccountBook twelveAccounts() {
  AccountBook book;
  readAccountBytes(test::readFile(TESORIVO_TEST_DATA "/books/twelve_accounts.nls"), book, "twelve");
  return book;
}

// Six accounts made for different customers, so that each wins somewhere.
AccountBook specialists() {
  return bookOf({
      {"ALTO CREDITO", "DEPOSITO", {4, 20, 60000, 250, 0}},
      {"BASSO DEBITO", "FIDO", {0, 5, 40000, 250, 0}},
      {"ZERO SPESE", "BASE", {0.5, 15, 0, 0, 800}},
      {"FORFAIT", "TUTTO", {1, 14, 30000, 250, 0}},
      {"MISTO", "FAMIGLIA", {2, 12, 20000, 100, 500}},
      {"POCHE OP", "GIOVANI", {1.5, 13, 10000, 50, 1500}},
  });
}

// Every finest-grid point's winner is the colour the chart paints its pixel, wherever the advantage
// plot, the 3-D view and the target have not drawn over the map since.
void expectTheChartPaintsTheWinners(const AccountBook& book, const ReportRequest& r) {
  const auto report = reportOf(book, r);
  auto compared = std::make_unique<AccountBook>(book);
  compared->selectionFlags.fill(0);
  Comparison comparison;
  ASSERT_EQ(chooseComparedAccounts(*compared, comparison, r.profile, r.compare), 0);
  auto screen = std::make_unique<ScreenMemory>();
  auto drawings = std::make_unique<ChartDrawings>();
  TextWriter text(*screen);
  text.setScreen(ScreenSetup::Graphics640x480);
  UnstoppedPasses gate;
  ASSERT_TRUE(drawChart(text, *drawings, comparison, *compared, r.profile, Currency::Lire, gate));

  std::vector<bool> drawnOver(kPixelWidth * kPixelHeight);
  auto mark = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < kPixelWidth && y < kPixelHeight) {
      drawnOver[static_cast<std::size_t>(y * kPixelWidth + x)] = true;
    }
  };
  for (int bf = -200; bf <= 200; ++bf) {
    for (int of = 0; of <= 250; ++of) {
      const PointDrawing& point = drawings->at(bf, of);
      if (point.plotY >= 0) mark(bf + 280, point.plotY);
      if (point.viewX >= 0 && point.viewY >= 0) mark(point.viewX, point.viewY);
    }
  }
  for (int y = kTargetY - 31; y <= kTargetY + 31; ++y) {
    for (int x = kTargetX - 31; x <= kTargetX + 31; ++x) mark(x, y);
  }
  int checked = 0;
  int wrong = 0;
  for (int bf = -200; bf <= 200; ++bf) {
    for (int of = 0; of <= 250; ++of) {
      if (drawnOver[static_cast<std::size_t>((of + 200) * kPixelWidth + bf + 280)]) continue;
      ++checked;
      const int winner = report->winners[static_cast<std::size_t>(gridPointOf(bf, of))];
      wrong += screen->pixel(bf + 280, of + 200) != 3 + winner + 1;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(checked, kGridPoints * 8 / 10);

  int points = 0;
  double shares = 0;
  for (int rank = 0; rank < report->rowCount; ++rank) {
    points += report->rows[static_cast<std::size_t>(rank)].pointsWon;
    shares += report->rows[static_cast<std::size_t>(rank)].shareWonPercent;
  }
  EXPECT_EQ(points, kGridPoints);
  EXPECT_NEAR(shares, 100, 1e-9);
}

TEST(ReportGrid, TheChartPaintsEachPointInItsWinnersColour) {
  expectTheChartPaintsTheWinners(sampleBook(), request("150", "5000000", "auto:9"));
  expectTheChartPaintsTheWinners(sampleBook(), request("150", "5000000", "12"));
  expectTheChartPaintsTheWinners(twelveAccounts(), request("120", "8500000", "12"));
  expectTheChartPaintsTheWinners(twelveAccounts(), request("300", "-2000000", "2,7,5,"));
  expectTheChartPaintsTheWinners(specialists(), request("100", "1000000", "auto"));
}

// Drawing the map changes nothing in the report, to the bit.
TEST(ReportGrid, TheReportWithTheMapIsTheReportWithout) {
  const AccountBook huge = bookOf({{"ENORME", "X", {0, 0, 0, 0, 1e308}}, {"BANCA", "Y", {1, 10, 100, 0, 1}}});
  const struct {
    AccountBook book;
    ReportRequest request;
  } cases[] = {
      {sampleBook(), request("150", "5000000", "auto:9")},
      {twelveAccounts(), request("300", "-2000000", "2,7,5,")},
      {specialists(), request("100", "1000000", "12")},
      {huge, request("200", "1000000", "3")},  // no finite relative yield over much of the grid
  };
  for (const auto& c : cases) {
    const auto without = reportOf(c.book, c.request);
    auto with = std::make_unique<Report>();
    auto map = std::make_unique<ScreenMemory>();
    ASSERT_EQ(computeReport(c.book, c.request, *with, map.get()), 0);
    EXPECT_TRUE(with->winners == without->winners);
    EXPECT_EQ(reportJson(*with), reportJson(*without));
    EXPECT_EQ(reportText(*with), reportText(*without));
  }
}

// The advantage plot's range: the best account's net yield less the mean, at each point of the
// finest grid as the model ranks it, at its least and its most.
TEST(ReportGrid, TheAdvantageRangeIsTheModelsOverTheFinestGrid) {
  for (const ReportRequest& r : {request("150", "5000000", "3"), request("300", "-2000000", "12")}) {
    const AccountBook book = twelveAccounts();
    const auto report = reportOf(book, r);
    auto compared = std::make_unique<AccountBook>(book);
    Comparison comparison;
    ASSERT_EQ(chooseComparedAccounts(*compared, comparison, r.profile, r.compare), 0);
    comparison.lastComparedIndex = cappedComparedIndex(comparison.lastComparedIndex);
    comparison.parameters = YieldParameters::forSweep();
    double least = INFINITY;
    double most = -INFINITY;
    for (int bf = -200; bf <= 200; ++bf) {
      for (int of = 0; of <= 250; ++of) {
        rankScenario(comparison, *compared, r.profile, bf, of);
        least = std::min(least, comparison.ranking[0].relativeYield);
        most = std::max(most, comparison.ranking[0].relativeYield);
      }
    }
    EXPECT_EQ(report->advantageMin, least);
    EXPECT_EQ(report->advantageMax, most);
    EXPECT_LT(least, most);
  }
}

// A euro user's report is the lire user's: the same profile in lire, the same ranking, winners and
// regions, and the same map but for the text that shows amounts (the legend and the balance scale).
TEST(ReportCurrency, OneBookRanksAndWinsAlikeInBothCurrencies) {
  const struct {
    AccountBook book;
    ReportRequest request;
  } cases[] = {
      {sampleBook(), request("150", "5000000", "auto:9")},
      {twelveAccounts(), request("300", "-2000000", "2,7,5,")},
      {specialists(), request("100", "1000000", "12")},
  };
  for (const auto& c : cases) {
    ReportRequest inEuros = c.request;
    inEuros.currency = Currency::Euro;
    auto lire = std::make_unique<Report>();
    auto euro = std::make_unique<Report>();
    auto lireMap = std::make_unique<ScreenMemory>();
    auto euroMap = std::make_unique<ScreenMemory>();
    ASSERT_EQ(computeReport(c.book, c.request, *lire, lireMap.get()), 0);
    ASSERT_EQ(computeReport(c.book, inEuros, *euro, euroMap.get()), 0);
    EXPECT_TRUE(lire->winners == euro->winners);
    ASSERT_EQ(lire->rowCount, euro->rowCount);
    for (int rank = 0; rank < lire->rowCount; ++rank) {
      const ReportRow& l = lire->rows[static_cast<std::size_t>(rank)];
      const ReportRow& e = euro->rows[static_cast<std::size_t>(rank)];
      EXPECT_EQ(l.record, e.record);
      EXPECT_TRUE(test::sameBits(l.netYield, e.netYield));
      EXPECT_EQ(l.pointsWon, e.pointsWon);
      EXPECT_TRUE(test::sameBits(l.balanceMin, e.balanceMin) && test::sameBits(l.balanceMax, e.balanceMax));
    }
    // Rows 4 to 15 (the legend) and 23 and 24 (the balance scale) show amounts; nothing else differs.
    int differences = 0;
    for (int y = 0; y < kPixelHeight; ++y) {
      const int row = y / 8 + 1;
      const bool amounts = (row >= 4 && row <= 15) || row == 23 || row == 24;
      for (int x = 0; x < kPixelWidth; ++x) {
        if (!amounts && lireMap->pixel(x, y) != euroMap->pixel(x, y)) ++differences;
      }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(euroMap->codePage(), CodePage::Cp858);
    EXPECT_EQ(test::screenRow(*euroMap, 24).back(), 'k');
    EXPECT_EQ(test::screenRow(*lireMap, 24).back(), 'M');
  }
  // A balance given in euros is the same profile as its lire, to the bit, when they are the same.
  ReportRequest euros = request("150", "1", "auto:9");
  ASSERT_TRUE(takeBalanceAnswer("1000", euros.profile, Currency::Euro));
  setWholeHundreds(euros.profile);
  const ReportRequest lire = request("150", "1936270", "auto:9");
  EXPECT_TRUE(test::sameBits(euros.profile.averageBalance, lire.profile.averageBalance));
  EXPECT_EQ(euros.profile.balanceHundreds, lire.profile.balanceHundreds);
}

// The accounts that win somewhere on the finest grid are those the automatic selection marks at
// accuracy 9, as a session's sweep marks them.
void expectWinnersAreTheMarked(const AccountBook& book, const char* operations, const char* balance) {
  SCOPED_TRACE(std::string(operations) + " / " + balance);
  const ReportRequest r = request(operations, balance, "auto:9");
  const auto report = reportOf(book, r);

  auto rig = analysis_test::makeRig({"9"});
  rig->program.book = book;
  rig->program.profile = r.profile;
  runAutomaticSelection(rig->program);
  const AccountBook& marked = rig->program.book;
  const int markedCount = static_cast<int>(rig->program.comparison.lastComparedIndex) + 1;
  ASSERT_GE(markedCount, 3);
  ASSERT_LE(markedCount, 12);

  std::set<std::string> winning;
  for (int rank = 0; rank < report->rowCount; ++rank) {
    const ReportRow& row = report->rows[static_cast<std::size_t>(rank)];
    if (row.shareWonPercent > 0) winning.insert(row.bank + "/" + row.account);
  }
  std::set<std::string> selected;
  for (int i = 0; i < markedCount; ++i) selected.insert(marked.bankNameOf(i) + "/" + marked.accountNameOf(i));
  EXPECT_EQ(winning, selected);
}

TEST(ReportGrid, TheAccountsThatWinSomewhereAreThoseTheAutomaticSelectionMarks) {
  expectWinnersAreTheMarked(sampleBook(), "150", "5000000");
  expectWinnersAreTheMarked(sampleBook(), "150", "-200000");
  expectWinnersAreTheMarked(sampleBook(), "80", "1000000");
  expectWinnersAreTheMarked(specialists(), "100", "1000000");  // all six
  expectWinnersAreTheMarked(specialists(), "100", "500000");   // five
}

// ---------------------------------------------------------------------------------------------
// The three forms

// A row as the formats write it: no negative zero, nothing for what is not a finite number.
TEST(ReportFormats, NumbersAndEmptyRangesInCsvAndJson) {
  auto report = std::make_unique<Report>();
  report->request = request("150.5", "-2500.126", "3");
  // Counted in whole hundreds, rounded down.
  report->scenarioOperations = 100;
  report->scenarioBalance = -2600;
  report->rowCount = 3;
  report->rows[0] = {0, true, 0, "BANCA", "CONTO", 1234.5678, 0, 3, 75.12344, -400, 0.004, 0, 250};
  report->rows[1] = {1, true, 1, "ALTRA", "", -0.001, -1234.566, 0, 0, 0, 0, 0, 0};
  report->rows[2] = {2, false, -1, "", "", -INFINITY, NAN, 1, 24.87656, -1e21, 1e21, 3, 3};
  EXPECT_EQ(reportCsv(*report),
            "rank,bank,account,net_yield,difference_from_best,share_won_percent,balance_min,balance_max,"
            "operations_min,operations_max,record,empty_slot,operations_asked,operations_counted,"
            "balance_asked,balance_counted\n"
            "1,BANCA,CONTO,1234.57,0.00,75.1234,-400.00,0.00,0,250,1,false,150.5,100,-2500.13,-2600.00\n"
            "2,ALTRA,,0.00,-1234.57,0.0000,,,,,2,false,150.5,100,-2500.13,-2600.00\n"
            "3,,,,,24.8766,-1000000000000000000000.00,1000000000000000000000.00,3,3,,true,150.5,100,-2500.13,"
            "-2600.00\n");
  EXPECT_EQ(
      reportJson(*report),
      "{\"profile\": {\"operations\": 150.5, \"balance\": -2500.13, \"operations_counted\": 100, "
      "\"balance_counted\": -2600.00}, \"net_yield_period\": \"one period of the book's terms: the rates "
      "applied once to the balance, the fixed charges and the operations beyond the free ones counted "
      "once (a year, for yearly rates and charges)\", "
      "\"grid\": {\"balance_points\": 401, \"operations_points\": 251}, \"accounts\": [\n"
      "  {\"rank\": 1, \"bank\": \"BANCA\", \"account\": \"CONTO\", \"net_yield\": 1234.57, "
      "\"difference_from_best\": 0.00, \"share_won_percent\": 75.1234, \"balance_min\": -400.00, "
      "\"balance_max\": 0.00, \"operations_min\": 0, \"operations_max\": 250, \"record\": 1, "
      "\"empty_slot\": false},\n"
      "  {\"rank\": 2, \"bank\": \"ALTRA\", \"account\": \"\", \"net_yield\": 0.00, "
      "\"difference_from_best\": -1234.57, \"share_won_percent\": 0.0000, \"balance_min\": null, "
      "\"balance_max\": null, \"operations_min\": null, \"operations_max\": null, \"record\": 2, "
      "\"empty_slot\": false},\n"
      "  {\"rank\": 3, \"bank\": \"\", \"account\": \"\", \"net_yield\": null, "
      "\"difference_from_best\": null, \"share_won_percent\": 24.8766, "
      "\"balance_min\": -1000000000000000000000.00, \"balance_max\": 1000000000000000000000.00, "
      "\"operations_min\": 3, \"operations_max\": 3, \"record\": null, \"empty_slot\": true}\n"
      "]}\n");
}

// In euros: every amount to the cent (rounded as the screens round, half a cent up), and a currency
// field; names, shares and operations as in lire.
TEST(ReportFormats, EurosInCsvAndJson) {
  auto report = std::make_unique<Report>();
  report->request = request("150", "5000000", "3");
  report->request.currency = Currency::Euro;
  report->scenarioOperations = 100;
  report->scenarioBalance = 5000000;  // 2582.2844... euros
  report->rowCount = 2;
  // 73500 lire, 37.959... euros; half a cent (9.68135 lire) up, 37.9646... down; 10 million lire,
  // 5164.5689... euros.
  report->rows[0] = {0, true, 0, "BANCA", "CONTO", 73500, 0, 3, 75.12344, -10000000, 10000000, 0, 250};
  report->rows[1] = {1, true, 1, "ALTRA", "X", -9.68135, -73509.68135, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reportCsv(*report),
            "rank,bank,account,net_yield,difference_from_best,share_won_percent,balance_min,balance_max,"
            "operations_min,operations_max,record,empty_slot,operations_asked,operations_counted,"
            "balance_asked,balance_counted,currency\n"
            "1,BANCA,CONTO,37.96,0.00,75.1234,-5164.57,5164.57,0,250,1,false,150,100,2582.28,2582.28,EUR\n"
            "2,ALTRA,X,-0.01,-37.96,0.0000,,,,,2,false,150,100,2582.28,2582.28,EUR\n");
  const std::string json = reportJson(*report);
  EXPECT_TRUE(
      json.starts_with("{\"currency\": \"EUR\", \"profile\": {\"operations\": 150, \"balance\": 2582.28, "
                       "\"operations_counted\": 100, \"balance_counted\": 2582.28}, \"net_yield_period\": "))
      << json;
  EXPECT_NE(json.find("\"net_yield\": 37.96, \"difference_from_best\": 0.00, \"share_won_percent\": 75.1234, "
                      "\"balance_min\": -5164.57, \"balance_max\": 5164.57"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"net_yield\": -0.01, \"difference_from_best\": -37.96"), std::string::npos) << json;
  // The page's view of the same: the JSON, the CSV's cells with their currency, the sentences in euros.
  const std::string view = reportViewJson(*report);
  EXPECT_NE(view.find("{\"report\": {\"currency\": \"EUR\", "), std::string::npos) << view;
  EXPECT_NE(view.find("\"balance_counted\", \"currency\"]"), std::string::npos) << view;
  EXPECT_NE(view.find("\"2582.28\", \"2582.28\", \"EUR\"]"), std::string::npos) << view;
  EXPECT_NE(view.find("\"Il migliore: BANCA CONTO, resa netta € 37,96.\""), std::string::npos) << view;
}

TEST(ReportFormats, AYieldBeyondTheRangeOfANumberHasNoNumber) {
  // 200 operations at 1e308 lire overflow to minus infinity; JSON has no such number.
  const AccountBook book = bookOf({{"ENORME", "X", {0, 0, 0, 0, 1e308}}, {"BANCA", "Y", {1, 10, 100, 0, 1}}});
  const auto report = reportOf(book, request("200", "1000000", "3"));
  int found = 0;
  for (int rank = 0; rank < report->rowCount; ++rank) {
    const ReportRow& row = report->rows[static_cast<std::size_t>(rank)];
    if (row.bank != "ENORME") continue;
    ++found;
    EXPECT_EQ(row.netYield, -INFINITY);
    const std::string csv = reportCsv(*report);
    EXPECT_NE(csv.find("\n" + std::to_string(rank + 1) + ",ENORME,X,,"), std::string::npos) << csv;
    const std::string json = reportJson(*report);
    EXPECT_NE(
        json.find(
            "\"bank\": \"ENORME\", \"account\": \"X\", \"net_yield\": null, \"difference_from_best\": null"),
        std::string::npos)
        << json;
    EXPECT_NE(reportText(*report).find("ENORME"), std::string::npos);
  }
  EXPECT_EQ(found, 1);
}

// The three forms read back by Python's csv and json modules and by the text's columns: they agree
// with one another, and the CSV's numbers are the report's. The view for a reader that lays the
// report out holds the JSON form, the CSV's cells and the text's sentences.
void expectFormsReadBack(const Report& report,
                         const std::vector<std::pair<std::string, std::string>>& names) {
  test::TempDir folder("report");
  const std::string text = folder.write("report.txt", reportText(report)).string();
  const std::string csv = folder.write("report.csv", reportCsv(report)).string();
  const std::string json = folder.write("report.json", reportJson(report)).string();
  const std::string view = folder.write("view.json", reportViewJson(report)).string();
  const test::ShellResult read =
      test::runShell("python3 '" TESORIVO_SOURCE_DIR "/tests/report/report_formats.py' '" + text + "' '" +
                     csv + "' '" + json + "' '" + view + "' 2>&1");
  ASSERT_EQ(read.status, 0) << read.output;

  std::stringstream lines(read.output);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> profile = test::splitFields(line, '\t');
  ASSERT_EQ(profile.size(), 5u);
  EXPECT_EQ(std::stod(profile[1]), report.request.profile.declaredOperations);
  EXPECT_NEAR(std::stod(profile[2]), report.request.profile.averageBalance, 0.005);
  EXPECT_EQ(std::stod(profile[3]), report.request.profile.operationsHundreds * 100);
  EXPECT_EQ(std::stod(profile[4]), report.request.profile.balanceHundreds * 100);
  for (int rank = 0; rank < report.rowCount; ++rank) {
    SCOPED_TRACE("rank " + std::to_string(rank + 1));
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<std::string> f = test::splitFields(line, '\t');
    ASSERT_EQ(f.size(), 16u) << line;
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    EXPECT_EQ(f[0], std::to_string(rank + 1));
    EXPECT_EQ(f[10], row.inBook ? std::to_string(row.bookRecord + 1) : "");
    EXPECT_EQ(f[11], row.inBook ? "false" : "true");
    // The CSV's own text: a name that would run as a formula starts with a quote.
    auto guarded = [](const std::string& name) {
      return !name.empty() && std::string("=+-@\t\r").find(name[0]) != std::string::npos ? "'" + name : name;
    };
    EXPECT_EQ(f[1], guarded(names[static_cast<std::size_t>(row.record)].first));
    EXPECT_EQ(f[2], guarded(names[static_cast<std::size_t>(row.record)].second));
    EXPECT_NEAR(std::stod(f[3]), row.netYield, 0.005);
    EXPECT_NEAR(std::stod(f[4]), row.differenceFromBest, 0.005);
    EXPECT_NEAR(std::stod(f[5]), row.shareWonPercent, 0.00005);
    if (row.pointsWon == 0) {
      for (int k = 6; k < 10; ++k) EXPECT_EQ(f[static_cast<std::size_t>(k)], "");
    } else {
      EXPECT_EQ(std::stod(f[6]), row.balanceMin);
      EXPECT_EQ(std::stod(f[7]), row.balanceMax);
      EXPECT_EQ(std::stod(f[8]), row.operationsMin);
      EXPECT_EQ(std::stod(f[9]), row.operationsMax);
    }
  }
  EXPECT_FALSE(std::getline(lines, line)) << line;
}

TEST(ReportFormats, StandardReadersTakeTheCsvAndTheJsonAndFindTheTextsNumbers) {
  // Names with a comma, quotes, a letter outside ASCII and a control character, which shows as
  // the PC's glyph for it, and names a spreadsheet would run as formulas; an account that wins
  // nowhere, and a slot past the book.
  const AccountBook book = bookOf({
      {"CASSA, RISPARMIO", "CONTO \"UNO\"", {2.5, 9.5, 24000, 0, 0}},
      {"BANCA PI\xEB", "PRIMA\x1bVOLTA", {1, 13.5, 36000, 60, 1000}},
      {"CARA", "CARISSIMA", {0, 20, 900000, 0, 5000}},
      {"=1+1", "-2,+3", {0, 20, 900000, 0, 6000}},
      {"@SOMMA", "\tTAB", {0, 20, 900000, 0, 7000}},
  });
  const std::vector<std::pair<std::string, std::string>> names = {{"CASSA, RISPARMIO", "CONTO \"UNO\""},
                                                                  {"BANCA PIÙ", "PRIMA←VOLTA"},
                                                                  {"CARA", "CARISSIMA"},
                                                                  {"=1+1", "-2,+3"},
                                                                  {"@SOMMA", "○TAB"},
                                                                  {"", ""}};
  const auto report = reportOf(book, request("150", "5000000", "6"));
  ASSERT_EQ(report->rowCount, 6);
  expectFormsReadBack(*report, names);
  const std::string csv = reportCsv(*report);
  EXPECT_NE(csv.find(",\"CASSA, RISPARMIO\",\"CONTO \"\"UNO\"\"\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",'=1+1,\"'-2,+3\","), std::string::npos) << csv;
  // The JSON keeps the names as they are.
  EXPECT_NE(reportJson(*report).find("\"bank\": \"=1+1\", \"account\": \"-2,+3\""), std::string::npos);

  // The sample book, the default choice, the profile of a negative balance.
  const AccountBook sample = sampleBook();
  std::vector<std::pair<std::string, std::string>> sampleNames;
  const auto automatic = reportOf(sample, request("150", "5000000", ""));
  const auto negative = reportOf(sample, request("-1200", "-3000000", "12"));
  for (const Report* r : {automatic.get(), negative.get()}) {
    std::vector<std::pair<std::string, std::string>> n(12);
    for (int rank = 0; rank < r->rowCount; ++rank) {
      const ReportRow& row = r->rows[static_cast<std::size_t>(rank)];
      n[static_cast<std::size_t>(row.record)] = {cp850ToUtf8(row.bank), cp850ToUtf8(row.account)};
    }
    expectFormsReadBack(*r, n);
  }
}

// Two accounts that lose money everywhere against the chart's third place, past the book: an
// all-zero account, whose net yield of 0 beats both in every scenario.
TEST(ReportFormats, AnEmptySlotIsNamedAndWhyItWinsIsSaid) {
  const AccountBook book = bookOf({{"A", "X", {0, 0, 1000, 0, 0}}, {"B", "Y", {0, 0, 2000, 0, 0}}});
  const auto report = reportOf(book, request("150", "5000000", "3"));
  ASSERT_EQ(report->rowCount, 3);
  ASSERT_FALSE(report->rows[0].inBook);
  const std::string text = reportText(*report);
  EXPECT_NE(text.find("\n   1    (vuoto)                                0              0 100.0000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "La sua resa netta è sempre 0: vince dove ogni conto confrontato ha una resa netta negativa,\n"
          "cioè costa più di quanto rende.\n"),
      std::string::npos)
      << text;
  const std::string csv = reportCsv(*report);
  EXPECT_NE(csv.find("\n1,,,0.00,0.00,100.0000,-10000000.00,10000000.00,0,250,,true,"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\n2,A,X,-1000.00,-1000.00,0.0000,,,,,1,false,"), std::string::npos) << csv;
  const std::string json = reportJson(*report);
  EXPECT_NE(json.find("\"operations_max\": 250, \"record\": null, \"empty_slot\": true}"), std::string::npos)
      << json;
}

TEST(ReportFormats, TheTextTable) {
  // The sample book at 100 operations and L. 5000000, worked by hand:
  //   BANCA FERRO ON LINE: 3% of 5000000 less the withholding, less 36000: 73500 (rounded);
  //   CRED. ADIGE PENSIONATI: 1.25%, less 24000, its 100 operations free: 21625;
  //   POP. LIVENZA GIOVANI: 0.75%, less 70 operations at 2000: -112625.
  // PENSIONATI beats ON LINE while its 12000 lire of lower charges outweigh the lower interest: up
  // to 114 operations at balance 0, and balance factors -19 to 18 (L. 50000 each). GIOVANI beats
  // both at few operations: at balance 0 up to 42 (the tie with PENSIONATI at 42 is GIOVANI's, first
  // in the book), and at no operations from balance factor -12 (a tie again) to 43.
  const auto report = reportOf(sampleBook(), request("150", "5000000", "auto:9"));
  auto share = [&](int rank) {
    char text[16];
    std::snprintf(text, sizeof text, " %8.4f", report->rows[static_cast<std::size_t>(rank)].shareWonPercent);
    return std::string(text);
  };
  EXPECT_EQ(reportText(*report),
            "Quante operazioni farai mediamente sul c/c? 150\n"
            "Quale sarà la giacenza media probabile? 5000000\n"
            "Il confronto conta le centinaia intere: 100 operazioni, giacenza L. 5000000.\n"
            "La resa netta è quella di un periodo dei termini del libro: i tassi applicati una volta alla\n"
            "giacenza, le spese fisse e le operazioni oltre le franche contate una volta (con tassi e spese\n"
            "annui, un anno).\n"
            "Confronto: selezione automatica di accuratezza 9 (3 conti).\n"
            "\n"
            "Il migliore: BANCA FERRO ON LINE, resa netta L. 73500.\n"
            "\n"
            "Pos. N. Banca        Conto         Resa netta L.  Differenza L.  Vince %\n"
            "   1  5 BANCA FERRO  ON LINE               73500              0" +
                share(0) +
                "\n"
                "   2  6 CRED. ADIGE  PENSIONATI            21625         -51875" +
                share(1) +
                "\n"
                "   3  4 POP. LIVENZA GIOVANI             -112625        -186125" +
                share(2) +
                "\n"
                "\n"
                "Dove vince ciascuno: il riquadro dei suoi scenari su una griglia di 401 x 251 scenari\n"
                "(giacenza dal -200% al 200%, operazioni dallo 0% al 250% del profilo).\n"
                "                                   Giacenza L.               Operaz.\n"
                "N. Banca        Conto                   da            a       da       a\n"
                " 5 BANCA FERRO  ON LINE          -10000000      10000000        0      250\n"
                " 6 CRED. ADIGE  PENSIONATI         -950000        900000        0      114\n"
                " 4 POP. LIVENZA GIOVANI            -600000       2150000        0       42\n");
}

// The same report in euros: the amounts of the text worked out above, divided by 1936.27 and
// rounded to the cent; Italian grouping, the euro sign where the lire have "L.".
TEST(ReportFormats, TheTextTableInEuros) {
  ReportRequest r = request("150", "5000000", "auto:9");
  r.currency = Currency::Euro;
  const auto report = reportOf(sampleBook(), r);
  auto share = [&](int rank) {
    char text[16];
    std::snprintf(text, sizeof text, " %8.4f", report->rows[static_cast<std::size_t>(rank)].shareWonPercent);
    return std::string(text);
  };
  EXPECT_EQ(
      reportText(*report),
      "Quante operazioni farai mediamente sul c/c? 150\n"
      "Quale sarà la giacenza media probabile? € 2.582,28\n"
      "Il confronto conta le centinaia intere di operazioni e di lire: 100 operazioni, giacenza € 2.582,28.\n"
      "La resa netta è quella di un periodo dei termini del libro: i tassi applicati una volta alla\n"
      "giacenza, le spese fisse e le operazioni oltre le franche contate una volta (con tassi e spese\n"
      "annui, un anno).\n"
      "Confronto: selezione automatica di accuratezza 9 (3 conti).\n"
      "\n"
      "Il migliore: BANCA FERRO ON LINE, resa netta € 37,96.\n"
      "\n"
      "Pos. N. Banca        Conto         Resa netta €   Differenza €   Vince %\n"
      "   1  5 BANCA FERRO  ON LINE               37,96           0,00" +
          share(0) +
          "\n"
          "   2  6 CRED. ADIGE  PENSIONATI            11,17         -26,79" +
          share(1) +
          "\n"
          "   3  4 POP. LIVENZA GIOVANI              -58,17         -96,13" +
          share(2) +
          "\n"
          "\n"
          "Dove vince ciascuno: il riquadro dei suoi scenari su una griglia di 401 x 251 scenari\n"
          "(giacenza dal -200% al 200%, operazioni dallo 0% al 250% del profilo).\n"
          "                                   Giacenza €                Operaz.\n"
          "N. Banca        Conto                   da            a       da       a\n"
          " 5 BANCA FERRO  ON LINE          -5.164,57      5.164,57        0      250\n"
          " 6 CRED. ADIGE  PENSIONATI         -490,63        464,81        0      114\n"
          " 4 POP. LIVENZA GIOVANI            -309,87      1.110,38        0       42\n");
}

}  // namespace
}  // namespace tesorivo
