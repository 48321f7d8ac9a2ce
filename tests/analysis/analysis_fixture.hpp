#pragma once
// An in-process Program on the 640x480 screen for the comparison screens, with a book built from
// the terms the yield model reads.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "screens/program.hpp"
#include "screens/screens.hpp"
#include "support/test_support.hpp"

namespace tesorivo::analysis_test {

inline const KeyText kEscKey(1, key::kEsc);
inline const KeyText kEnterKey(1, key::kEnter);

struct Terms {
  double credit = 0;
  double debit = 0;
  double fixed = 0;
  double free = 0;
  double cost = 0;
};

// The net yield of an account for scenario balance B and operations O, term by term in the model's
// order with the sweeps' parameters: interest net of the withholding of 0.27 (at single precision),
// or debit interest, less the operations past the free ones and the fixed charges.
inline double netYieldOf(const Terms& t, double B, double O) {
  double interest = 0;
  if (B > 0) interest = ((B * (t.credit / 100)) * 1) * (1 - 0.27000001072883606);
  if (B < 0) interest = (B * (t.debit / 100)) * 1;
  const double charge = O > t.free ? (O - t.free) * t.cost : 0;
  return ((((-charge) - t.fixed) - 0) - 0) + interest;
}

// An empty book, as a fresh program holds it.
inline void clearBook(AccountBook& book) {
  book.lastBankNameIndex = -1;
  book.lastAccountNameIndex = -1;
  book.lastRecordIndex = -1;
}

// Appends a record with these names, terms and selection mark.
inline void appendAccount(AccountBook& book, const std::string& bank, const std::string& account,
                          const Terms& t, double flag = 0) {
  const int i = book.lastRecord() + 1;
  AccountRecord& r = book.records[static_cast<std::size_t>(i)];
  r[bankNameIndex] = *findOrAddName(book.bankNames, book.lastBankNameIndex, bank);
  r[accountNameIndex] = *findOrAddName(book.accountNames, book.lastAccountNameIndex, account);
  r[creditRate] = t.credit;
  r[debitRate] = t.debit;
  r[fixedCharges] = t.fixed;
  r[freeOperations] = t.free;
  r[costPerOperation] = t.cost;
  book.selectionFlags[static_cast<std::size_t>(i)] = flag;
  book.lastRecordIndex = i;
}

template <class DeviceType = ScriptedDevice>
struct ScreenRig {
  explicit ScreenRig(std::vector<KeyText> keys, test::Delivery delivery = test::Delivery::atWaits)
      : device(test::keyScriptOf(std::move(keys), delivery)) {
    device.typeAhead(machine.keys());
    program.console.setScreen(ScreenSetup::Graphics640x480);
    clearBook(program.book);
  }

  // Appends a record named "Banca <n>", "Conto <n>" with n its number in the book.
  void add(const Terms& t, double flag = 0) {
    const std::string number = std::to_string(program.book.lastRecord() + 2);
    appendAccount(program.book, "Banca " + number, "Conto " + number, t, flag);
  }
  void addRecords(int count) {
    for (int i = 0; i < count; ++i) add({1, 10, 1000.0 * i, 10, 100});
  }
  void setProfile(double declaredOperations, double averageBalance) {
    program.profile = {declaredOperations, averageBalance, std::floor(declaredOperations / 100),
                       std::floor(averageBalance / 100)};
  }

  std::string row(int r) const { return test::screenRow(machine.screen(), r); }
  std::string colours(int r) const { return test::screenColours(machine.screen(), r); }

  DeviceType device;
  Machine machine{device};
  NoHostFiles files;  // nothing here reads or writes the book
  DriveC drive{"/nonexistent-drive", files};
  Program program{machine, drive};
};

// The screen memory is large: keep rigs off the stack.
template <class DeviceType = ScriptedDevice>
std::unique_ptr<ScreenRig<DeviceType>> makeRig(std::vector<KeyText> keys,
                                               test::Delivery delivery = test::Delivery::atWaits) {
  return std::make_unique<ScreenRig<DeviceType>>(std::move(keys), delivery);
}

}  // namespace tesorivo::analysis_test
