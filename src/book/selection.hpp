#pragma once
// The selection marks and the reordering every account command ends in.
#include "book/account_book.hpp"

namespace tesorivo {

// The exchange sort by selection flag, highest first, exactly as the reordering does it (not
// stable). afterOuter(i) runs once the pass of outer index i is done; the automatic selection
// polls the keyboard there.
template <class AfterOuter>
void sortBySelection(AccountBook& book, AfterOuter&& afterOuter) {
  const int last = book.lastRecord();
  for (int i = 0; i <= last; ++i) {
    for (int j = i + 1; j <= last; ++j) {
      if (book.selectionFlags[static_cast<std::size_t>(i)] <
          book.selectionFlags[static_cast<std::size_t>(j)]) {
        book.exchange(i, j);
      }
    }
    afterOuter(i);
  }
}

inline void sortBySelection(AccountBook& book) {
  sortBySelection(book, [](int) {});
}

// Command S on record index `record`: its mark flips between 0 and 1, then the book is reordered.
void toggleMark(AccountBook& book, int record);

// Command E on record index `record`: marked -1 it sinks to the end of the book, whose last record
// is then cleared and dropped.
void removeRecord(AccountBook& book, int record);

// The last index of the run of selected records at the top of the book, -1 when the first is not
// selected. With every slot flagged the run ends at the last slot.
int lastLeadingSelected(const AccountBook& book);

}  // namespace tesorivo
