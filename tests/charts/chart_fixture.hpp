#pragma once
// An in-process chart screen: a Program on a scripted device that hands out keys at chosen polls and
// waits.
#include <cmath>
#include <string>

#include "analysis/analysis_fixture.hpp"
#include "machine/scripted_device.hpp"
#include "screens/program.hpp"
#include "screens/screens.hpp"

namespace tesorivo::chart_test {

inline const KeyText kEscKey(1, key::kEsc);

struct ChartRun {
  ScriptedDevice device;
  Machine machine{device};
  NoHostFiles files;  // nothing here reads or writes the book
  DriveC drive{"/nonexistent-drive", files};
  Program program{machine, drive};

  ChartRun() {
    emptyBook();
    program.console.setScreen(ScreenSetup::Graphics640x480);
  }

  void setProfile(double declaredOperations, double averageBalance) {
    UsageProfile& p = program.profile;
    p.declaredOperations = declaredOperations;
    p.averageBalance = averageBalance;
    p.operationsHundreds = std::floor(declaredOperations / 100);
    p.balanceHundreds = std::floor(averageBalance / 100);
  }

  // Appends a record; the fields in screen order (cost per operation before free operations).
  void addAccount(const std::string& bank, const std::string& account, double credit, double debit,
                  double fixed, double cost, double free) {
    analysis_test::appendAccount(program.book, bank, account, {credit, debit, fixed, free, cost});
  }

  void emptyBook() { analysis_test::clearBook(program.book); }

  NextScreen run() { return showChartScreen(program); }

  const ScreenMemory& screen() const { return machine.screen(); }
  int pixel(int x, int y) const { return screen().pixel(x, y); }

  // Characters of columns from..to of a row, as CP850 bytes.
  std::string text(int row, int from = 1, int to = kColumns) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(screen().cell(row, c).character);
    return out;
  }
  int colour(int row, int column) const { return screen().cell(row, column).colour; }
};

}  // namespace tesorivo::chart_test
