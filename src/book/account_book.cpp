/*
 * Turns the name indexes stored in account records into text, swaps records along with their
 * selection marks, and adds a name to a table only when no entry up to its last index matches.
 */
#include "book/account_book.hpp"

#include <utility>

namespace tesorivo {

namespace {
// Lookups return references, so the fallback needs to outlive each call.
const std::string kNoName;

const std::string& nameAt(const NameTable& table, double index) {
  if (!std::isfinite(index)) return kNoName;
  // An index of 2.4 reads slot 2, while 50.6 rounds to 51 and yields the empty name.
  const int at = roundedIndex(index);
  return at >= 0 && at <= kLastSlot ? table[static_cast<std::size_t>(at)] : kNoName;
}
}  // namespace

const std::string& AccountBook::bankNameOf(int record) const {
  return nameAt(bankNames, records[static_cast<std::size_t>(record)][bankNameIndex]);
}

const std::string& AccountBook::accountNameOf(int record) const {
  return nameAt(accountNames, records[static_cast<std::size_t>(record)][accountNameIndex]);
}

void AccountBook::exchange(int a, int b) {
  std::swap(records[static_cast<std::size_t>(a)], records[static_cast<std::size_t>(b)]);
  std::swap(selectionFlags[static_cast<std::size_t>(a)], selectionFlags[static_cast<std::size_t>(b)]);
}

std::optional<int> findOrAddName(NameTable& table, double& lastIndex, const std::string& text) {
  const int last = roundedIndex(lastIndex);
  int found = -1;
  for (int j = 0; j <= last && j <= kLastSlot; ++j) {
    if (table[static_cast<std::size_t>(j)] == text) found = j;
  }
  if (found >= 0) return found;
  // With last at 50 no slot is left; at -1 the loop above ran zero times and the text goes into
  // slot 0.
  if (last >= kLastSlot) return std::nullopt;
  lastIndex = last + 1;
  table[static_cast<std::size_t>(last + 1)] = text;
  return last + 1;
}

}  // namespace tesorivo
