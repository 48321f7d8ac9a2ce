#pragma once
#include <gtest/gtest.h>

// Small account files for the screen tests, written in the file's own layout.
#include <array>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace tesorivo::test {

// The keys from the program's start to its main screen: any key at "Premi un tasto.", then 1000
// operations and a balance of 5000000.
inline constexpr const char* kStartUpKeys = "x1000{ENTER}5000000{ENTER}";

// Runs start-up and the screens until the scripted keys run out at a key wait.
inline void runUntilKeysRunOut(InProcess& pc) {
  bool stopped = false;
  try {
    runProgram(pc.program);
  } catch (const HostStop& stop) {
    stopped = true;
    EXPECT_EQ(stop.exitStatus, ExitStatus::KeysRanOut);
  }
  EXPECT_TRUE(stopped);
}

struct FixtureRecord {
  int bank;
  int account;
  double credit, debit, charges, freeOperations, cost;  // file order: fields 2 to 6
};

// A number line: sign position, digits, one blank (whole numbers and the simple decimals used here).
inline std::string numberLine(double value) {
  std::string digits = std::to_string(value);
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.back() == '.') digits.pop_back();
  if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  if (value < 0) {
    digits.erase(0, 1);
    if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    return "-" + digits + " \r\n";
  }
  return " " + digits + " \r\n";
}

inline std::string bookFile(const std::vector<std::string>& banks, const std::vector<std::string>& accounts,
                            const std::vector<FixtureRecord>& records) {
  std::string bytes = numberLine(double(banks.size()) - 1) + numberLine(double(accounts.size()) - 1) +
                      numberLine(double(records.size()) - 1);
  for (const std::string& name : banks) bytes += name + "\r\n";
  for (const std::string& name : accounts) bytes += name + "\r\n";
  for (const FixtureRecord& r : records) {
    for (double v :
         {double(r.bank), double(r.account), r.credit, r.debit, r.charges, r.freeOperations, r.cost}) {
      bytes += numberLine(v);
    }
  }
  return bytes;
}

// Three accounts A, B, C: the book of most screen tests.
inline std::string threeAccounts() {
  return bookFile(
      {"", "BANCA UNO", "BANCA DUE"}, {"", "CONTO A"},
      {{1, 1, 1.5, 12, 500, 100, 2}, {2, 1, 0.5, 10, 0, 50, 1000}, {1, 1, 2, 14, 30000, 0, 1500}});
}

}  // namespace tesorivo::test
