// The commands that change the book: selection, insertion, modification, deletion, and the
// reordering they all end in.
#include <cmath>
#include <string>
#include <string_view>

#include "book/account_file.hpp"
#include "book/selection.hpp"
#include "screens/screens.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {

namespace {

constexpr std::string_view kBankLabel = "Banca: ";
constexpr std::string_view kAccountLabel = "Conto: ";
constexpr std::string_view kCreditLabel = "Tasso  Attivo %: ";
constexpr std::string_view kDebitLabel = "Tasso Passivo %: ";
constexpr std::string_view kChargesLabel = "Spese Fisse: L. ";
constexpr std::string_view kCostLabel = "Costo singola operazione: L. ";
// The euro sign where the lire's "L." stands.
constexpr std::string_view kChargesLabelEuro = "Spese Fisse: \xD5 ";
constexpr std::string_view kCostLabelEuro = "Costo singola operazione: \xD5 ";
constexpr std::string_view kFreeLabel = "Numero operazioni franche: n. ";

// Said when a name table has no room for a new name; the name is asked again.
constexpr std::string_view kBankTableFull = "Elenco delle banche pieno: scegli una banca gi\x85 presente.";
constexpr std::string_view kAccountTableFull = "Elenco dei conti pieno: scegli un conto gi\x85 presente.";

// Pointers to members let one routine handle bank and account names: `table` and `lastIndex` pick
// the name list in whichever book is passed, and `field` picks the record's slot for the index.
struct NameKind {
  std::string_view label;
  std::string_view fullMessage;
  NameTable AccountBook::*table;
  double AccountBook::*lastIndex;
  AccountField field;
};
// modifyRecord compares addresses with &kBank to tell the two kinds apart, so pass these objects
// by reference or pointer and not as copies.
constexpr NameKind kBank{kBankLabel, kBankTableFull, &AccountBook::bankNames, &AccountBook::lastBankNameIndex,
                         bankNameIndex};
constexpr NameKind kAccount{kAccountLabel, kAccountTableFull, &AccountBook::accountNames,
                            &AccountBook::lastAccountNameIndex, accountNameIndex};

// Stores the upper-cased name's index in the record; false when its table is full.
bool storeName(Program& program, const NameKind& kind, int record, const std::string& answer) {
  AccountBook& book = program.book;
  // Upper-casing comes before the search, so "Roma" and "ROMA" lead to the same entry.
  const std::optional<int> index =
      findOrAddName(book.*kind.table, book.*kind.lastIndex, Console::toUpper(answer));
  if (!index) {
    // The caller asks again straight after a refusal, so the dialogue's colour is put back for
    // that question.
    const int colour = program.console.textColour();
    program.console.setColour(12);
    program.console.writeLine(kind.fullMessage);
    program.console.setColour(colour);
    return false;
  }
  // The record holds the name's index, not its text. It is written only after a successful search
  // or addition, so a refused name leaves the old index in place.
  book.records[static_cast<std::size_t>(record)][kind.field] = *index;
  return true;
}

// Repeats the question until the name is stored. An empty answer goes to storeName like any other,
// whereas modifyRecord takes it as "keep the old name".
void askNewName(Program& program, const NameKind& kind, int record) {
  while (!storeName(program, kind, record, program.console.promptText(kind.label))) {
  }
}

// Both dialogues open the same way: a cleared screen in colour 11, the title on row 2 from column 20.
AccountRecord& openDialog(Program& program, int record, std::string_view title) {
  Console& console = program.console;
  // Opening a dialogue also selects its record, even if every question is then answered with an
  // empty line; the reordering at the end sees this mark.
  program.book.selectionFlags[static_cast<std::size_t>(record)] = 1;
  console.setColour(11);
  console.clearScreen();
  console.writeLine("");
  console.writeTab(20);
  console.writeLine(title);
  console.writeLine("");
  // The caller writes its numbers through this reference while storeName reaches the same record
  // by index, so both must mean the same slot until the dialogue ends.
  return program.book.records[static_cast<std::size_t>(record)];
}

// Writes to the path startUp loads from. The dialogues call it after their last question, so a run
// that ends halfway through one has not reached this save.
void save(Program& program) { saveAccountFile(program.drive, kDataPath, program.book); }

std::string_view chargesLabel(const Program& program) {
  return program.currency == Currency::Euro ? kChargesLabelEuro : kChargesLabel;
}
std::string_view costLabel(const Program& program) {
  return program.currency == Currency::Euro ? kCostLabelEuro : kCostLabel;
}

}  // namespace

// Commands carry the record number as shown on screen, counted from 1, while the book counts from
// 0: record 1 is index 0.
NextScreen toggleSelection(Program& program, int recordNumber) {
  toggleMark(program.book, recordNumber - 1);
  return {ScreenId::MainScreenRedraw};
}

NextScreen reorderBySelection(Program& program) {
  sortBySelection(program.book);
  return {ScreenId::MainScreenRedraw};
}

NextScreen insertRecord(Program& program) {
  Console& console = program.console;
  AccountBook& book = program.book;
  book.lastRecordIndex = book.lastRecord() + 1;
  const int r = book.lastRecord();
  AccountRecord& record = openDialog(program, r, "INSERIMENTO DATI");
  console.writeLine("");
  askNewName(program, kBank, r);
  console.writeLine("");
  askNewName(program, kAccount, r);
  console.writeLine("");
  record[creditRate] = console.promptNumber(kCreditLabel);
  console.writeLine("");
  record[debitRate] = console.promptNumber(kDebitLabel);
  console.writeLine("");
  // Amounts typed in euros are kept in lire.
  const double lirePerUnit = tesorivo::lirePerUnit(program.currency);
  record[fixedCharges] = console.promptNumber(chargesLabel(program), lirePerUnit);
  console.writeLine("");
  record[costPerOperation] = console.promptNumber(costLabel(program), lirePerUnit);
  console.writeLine("");
  record[freeOperations] = console.promptNumber(kFreeLabel);
  save(program);
  console.clearScreen();
  return reorderBySelection(program);
}

NextScreen modifyRecord(Program& program, int recordNumber) {
  Console& console = program.console;
  AccountBook& book = program.book;
  const int r = recordNumber - 1;
  AccountRecord& record = openDialog(program, r, "MODIFICA DATI");

  auto showCurrent = [&](std::string_view label) {
    console.setColour(3);
    console.writeLine("");
    console.writeText(label, false);
  };
  for (const NameKind* kind : {&kBank, &kAccount}) {
    showCurrent(kind->label);
    console.writeLine(kind == &kBank ? book.bankNameOf(r) : book.accountNameOf(r));
    console.setColour(11);
    for (;;) {
      const std::string answer = console.promptText(kind->label);
      if (answer.empty() || storeName(program, *kind, r, answer)) break;
    }
  }
  struct NumberItem {
    std::string_view label;
    AccountField field;
    bool amount;  // shown and asked in the currency
  };
  const NumberItem numbers[] = {{kCreditLabel, creditRate, false},
                                {kDebitLabel, debitRate, false},
                                {chargesLabel(program), fixedCharges, true},
                                {costLabel(program), costPerOperation, true},
                                {kFreeLabel, freeOperations, false}};
  for (const auto& [label, field, amount] : numbers) {
    showCurrent(label);
    if (amount) {
      // An empty answer keeps the lire as they are: the euros shown are rounded to the cent.
      console.writeText(amountText(record[field], program.currency) + " ", true);
    } else {
      console.writeNumber(record[field], true);
    }
    console.setColour(11);
    const std::string answer = console.promptText(label);
    if (answer.empty()) continue;
    // An answer the reading rule cannot take (too large, a type mark that does not fit, euros whose
    // lire lie beyond a double) keeps the old value, like an empty one.
    const NumberReading reading = readNumberChecked(answer);
    const double value = amount ? lireOf(reading.value, program.currency) : reading.value;
    if (reading.status == NumberStatus::Ok && std::isfinite(value)) record[field] = value;
  }
  save(program);
  console.clearScreen();
  return reorderBySelection(program);
}

NextScreen deleteRecord(Program& program, int recordNumber) {
  removeRecord(program.book, recordNumber - 1);
  // The table is now one row shorter, and a redraw without this clearing would leave the old last
  // row visible.
  program.console.clearScreen();
  return reorderBySelection(program);
}

}  // namespace tesorivo
