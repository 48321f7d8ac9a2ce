#pragma once
// A report without the keyboard: the compared accounts chosen as a keyboard session chooses them,
// their net yields at the declared profile, and where on the chart's finest grid each is the best.
// Computed from the program's own models, and its map drawn by the chart's own drawing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/column_judgement.hpp"
#include "analysis/usage_profile.hpp"
#include "analysis/yield_model.hpp"
#include "book/account_book.hpp"
#include "machine/screen_memory.hpp"

namespace tesorivo {

// How the compared accounts are chosen.
struct CompareChoice {
  enum class Kind {
    Count,      // the comparison menu's choice '2' with the count (3 and 12: choices '3' and '4')
    Records,    // those records selected one after another on the main screen, then choice '1'
    Automatic,  // choice '5' at the accuracy digit
    Leading,    // records 0 to lastComparedIndex of the book as it stands, as a session's chart has them
  };
  Kind kind = Kind::Automatic;
  std::string count;                         // Count: the text, as choice '2' reads it
  std::array<int, kBookCapacity> records{};  // Records: numbers from 1, as the book lists them, in turn
  int recordCount = 0;
  int accuracy = 9;              // Automatic
  double lastComparedIndex = 0;  // Leading: as the session left it, before or after the chart's cap
};

struct ReportRequest {
  UsageProfile profile;  // in lire, as the model takes it
  CompareChoice compare;
  // What the forms and the map show amounts in; the report itself is computed in lire.
  Currency currency = Currency::Lire;
};

// The grid of the chart's last passes: balance factors -200 to 200, operations factors 0 to 250.
inline constexpr int kGridPoints = kGridBalancePoints * kGridOperationsPoints;
inline constexpr int gridPointOf(int balanceFactor, int operationsFactor) {
  return (balanceFactor + 200) * kGridOperationsPoints + operationsFactor;
}

inline constexpr int kMaxComparedRows = 12;

struct ReportRow {
  int record = 0;  // index in the book as compared: the chart's legend row, colour kColourBase + record + 1
  bool inBook = true;   // false: a slot past the book's last record, which the model compares as all zero
  int bookRecord = -1;  // index in the book as read, which --compare numbers from 1; -1 past the book
  std::string bank;     // CP850, empty for a slot past the book
  std::string account;  // CP850, empty for a slot past the book
  double netYield = 0;  // at balance and operations factors 100, in lire (as every amount here)
  double differenceFromBest = 0;
  int pointsWon = 0;  // of the finest grid
  double shareWonPercent = 0;
  // The smallest box around the points won: scenario balances in lire and scenario operations.
  // Only meaningful when pointsWon is above 0.
  double balanceMin = 0;
  double balanceMax = 0;
  double operationsMin = 0;
  double operationsMax = 0;
};

// Large (the winner of every grid point): keep it off the stack.
struct Report {
  ReportRequest request;
  double scenarioBalance = 0;     // at balance factor 100: the declared balance in whole hundreds
  double scenarioOperations = 0;  // at operations factor 100
  int rowCount = 0;               // 3 to 12
  std::array<ReportRow, kMaxComparedRows> rows{};  // by net yield at the profile, best first
  // What the advantage plot draws over the finest grid: the best account's net yield less the mean
  // of the compared ones, at its least and its most (NaN when no point has a finite one).
  double advantageMin = 0;
  double advantageMax = 0;
  // The record (as ReportRow::record) that is best at each grid point, at gridPointOf.
  std::array<std::uint8_t, kGridPoints> winners{};
};

// Computes the report on a copy of the book, whose selection marks start cleared as after loading;
// with map, also the chart screen for it, as it stands when the key wait after its ninth pass
// begins. 0 when it is made; otherwise nothing is made, and the answer is the first record the
// choice lists that the book does not hold (recordNotInBook), for the caller's usage error.
[[nodiscard]] int computeReport(const AccountBook& book, const ReportRequest& request, Report& report,
                                ScreenMemory* map = nullptr);

// The choice made on a book as loaded (no marks): the marks, the order of the records and
// lastComparedIndex as a session leaves them when its chart screen opens, before the chart caps
// the index; placeInBook, when given, gets each record's place in the book before the choice.
// 0 when it is made; otherwise nothing is chosen and the answer is recordNotInBook's.
[[nodiscard]] int chooseComparedAccounts(AccountBook& book, Comparison& comparison,
                                         const UsageProfile& profile, const CompareChoice& choice,
                                         std::array<int, kBookCapacity>* placeInBook = nullptr);

// The number of the first listed record (from 1) that the book does not hold; 0 when it holds them
// all, or the choice lists none.
int recordNotInBook(const AccountBook& book, const CompareChoice& choice);

// What the text calls a compared place past the book's last record.
std::string_view emptySlotName();

// The numbers of a row as the text table shows them, read back as numbers: the net yield and the
// difference from the best in whole lire (in euros: to the cent), the share to four places, the box in
// whole lire (euros to the cent) and whole operations. A spreadsheet that holds these sums what the
// table says.
struct ShownRow {
  double netYield = 0;
  double differenceFromBest = 0;
  double shareWonPercent = 0;
  double balanceMin = 0;
  double balanceMax = 0;
  double operationsMin = 0;
  double operationsMax = 0;
};
ShownRow shownNumbers(const ReportRow& row, Currency currency);
// The profile as the text's first lines show it, asked and counted, in the request's currency.
struct ShownProfile {
  double operations = 0;
  double balance = 0;
  double operationsCounted = 0;
  double balanceCounted = 0;
};
ShownProfile shownProfile(const Report& report);

// The three output formats, in UTF-8, amounts in the request's currency. CSV and JSON name their
// fields in English whatever the language, and write numbers with a dot; in euros they say so in a
// currency field.
std::string reportText(const Report& report);
std::string reportCsv(const Report& report);
std::string reportJson(const Report& report);
// The report for a reader that lays it out itself, as the page's results panel does, in JSON: the
// JSON form ("report"), the text form's sentences around its tables as paragraphs of lines
// ("sentences"), and the CSV's header and cells as texts ("table": "fields", "rows"), names that a
// spreadsheet would run as formulas starting with a quote as the CSV's do.
std::string reportViewJson(const Report& report);
// A JSON string holding UTF-8 text, as the JSON forms write theirs.
std::string jsonString(std::string_view utf8);

}  // namespace tesorivo
