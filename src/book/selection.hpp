#pragma once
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

}  // namespace tesorivo
