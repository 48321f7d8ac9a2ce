#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace tesorivo {

inline constexpr int kBookCapacity = 51;  // records and names per table, indexes 0 to 50
inline constexpr int kLastSlot = kBookCapacity - 1;

// The seven fields of an account, in file order.
enum AccountField : int {
  bankNameIndex = 0,
  accountNameIndex = 1,
  creditRate = 2,
  debitRate = 3,
  fixedCharges = 4,
  freeOperations = 5,
  costPerOperation = 6,
};
inline constexpr int kFieldCount = 7;

struct AccountRecord {
  std::array<double, kFieldCount> fields{};
  double& operator[](int field) { return fields[static_cast<std::size_t>(field)]; }
  double operator[](int field) const { return fields[static_cast<std::size_t>(field)]; }
};

using NameTable = std::array<std::string, kBookCapacity>;

// Whole numbers held in doubles index the tables after rounding to the nearest. Far outside the
// tables every index is as far out as any other: held at a billion either way (a NaN below), so that
// the whole number and what is added to it stay numbers.
inline int roundedIndex(double value) {
  constexpr double kFarOut = 1e9;
  if (!(value > -kFarOut)) return -static_cast<int>(kFarOut);
  if (value > kFarOut) return static_cast<int>(kFarOut);
  return static_cast<int>(std::nearbyint(value));
}

struct AccountBook {
  NameTable bankNames;
  double lastBankNameIndex = 0;
  NameTable accountNames;
  double lastAccountNameIndex = 0;
  std::array<AccountRecord, kBookCapacity> records{};
  double lastRecordIndex = 0;
  std::array<double, kBookCapacity> selectionFlags{};

  int lastRecord() const { return roundedIndex(lastRecordIndex); }
  // The names of a record for display; an index outside the table shows the empty name.
  const std::string& bankNameOf(int record) const;
  const std::string& accountNameOf(int record) const;
  // Exchanges two records whole, fields then flags.
  void exchange(int a, int b);
};

// The index of the entry equal to text, the highest when several are; when none is, text is added
// at the next index. Empty when the table is full and text must be added.
std::optional<int> findOrAddName(NameTable& table, double& lastIndex, const std::string& text);

}  // namespace tesorivo
