/*
 * Changes selection flags and sorts the book again after each change, which keeps the selected
 * records in one run at the top for lastLeadingSelected to measure.
 */
#include "book/selection.hpp"

#include <cmath>

namespace tesorivo {

void toggleMark(AccountBook& book, int record) {
  double& flag = book.selectionFlags[static_cast<std::size_t>(record)];
  // Takes 1 to 0 and 0 to 1.
  flag = std::fabs(flag - 1);
  sortBySelection(book);
}

void removeRecord(AccountBook& book, int record) {
  book.selectionFlags[static_cast<std::size_t>(record)] = -1;
  sortBySelection(book);
  const int last = book.lastRecord();
  book.records[static_cast<std::size_t>(last)] = AccountRecord{};
  book.selectionFlags[static_cast<std::size_t>(last)] = 0;
  book.lastRecordIndex = last - 1;
}

int lastLeadingSelected(const AccountBook& book) {
  // Starting at -1 makes n + 1 the next slot to test; flags 1, 1, 0 give 1.
  int n = -1;
  while (n < kLastSlot && book.selectionFlags[static_cast<std::size_t>(n + 1)] > 0) ++n;
  return n;
}

}  // namespace tesorivo
