// The account table's columns as a reader that lays it out takes them: every word of the header and
// every field of a row written through the table's pictures stands within one column.
#include "book/account_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "analysis/analysis_fixture.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

// The column holding a 1-based screen column, or -1 when it falls between columns.
int columnOf(const TableLayout& layout, int at) {
  for (std::size_t i = 0; i < layout.columns.size(); ++i) {
    if (at >= layout.columns[i].first && at <= layout.columns[i].last) return static_cast<int>(i);
  }
  return -1;
}

// Every non-blank character of the text lies within a column; which columns it reaches.
std::string columnsReached(const TableLayout& layout, const std::string& text) {
  std::string reached(layout.columns.size(), '.');
  for (std::size_t c = 0; c < text.size(); ++c) {
    if (text[c] == ' ') continue;
    const int column = columnOf(layout, static_cast<int>(c) + 1);
    if (column < 0) return "outside at " + std::to_string(c + 1);
    reached[static_cast<std::size_t>(column)] = 'x';
  }
  return reached;
}

AccountBook bookOfExtremes() {
  AccountBook book;
  analysis_test::clearBook(book);
  analysis_test::appendAccount(book, "B", "C", {0, 0, 0, 0, 0});
  // Names of twelve characters and more, the widest numbers the fields take.
  analysis_test::appendAccount(book, "BANCA LUNGHISSIMA", "CONTO DI TUTTI",
                               {99.9999, 99.9999, 999999, 9999, 99999});
  // Too wide for its field in either currency: the row leaves the columns.
  analysis_test::appendAccount(book, "X", "Y", {1, 100, 0, 0, 0});
  return book;
}

TEST(AccountTableLayout, HeaderWordsAndRowFieldsStandWithinTheColumns) {
  const AccountBook book = bookOfExtremes();
  struct Layout {
    TableLayout layout;
    bool longRows;
    std::string everyColumn;
  };
  const Layout layouts[] = {{longTableLayout(), true, "xxxxxxxxx"}, {legendTableLayout(), false, "xxxxxxx"}};
  for (const auto& [l, currency] :
       {std::pair{layouts[0], Currency::Lire}, std::pair{layouts[0], Currency::Euro},
        std::pair{layouts[1], Currency::Lire}, std::pair{layouts[1], Currency::Euro}}) {
    SCOPED_TRACE(std::string(l.longRows ? "long" : "legend") +
                 (currency == Currency::Euro ? " in euros" : " in lire"));
    auto screen = std::make_unique<ScreenMemory>();
    TextWriter text(*screen);
    text.setScreen(ScreenSetup::Graphics640x480);
    if (l.longRows) {
      writeAccountTableHeader(text);
    } else {
      text.placeCursor(1, 1);
      writeLegendHeader(text);
    }
    for (int r = 0; r <= book.lastRecord(); ++r) {
      if (l.longRows) {
        writeAccountRowLong(text, book, r, currency);
      } else {
        writeAccountRowShort(text, book, r, currency);
      }
    }
    EXPECT_EQ(test::screenRow(*screen, 1), std::string(l.layout.header1));
    EXPECT_EQ(test::screenRow(*screen, 2), std::string(l.layout.header2));
    // Each header word within a single column, the second line naming every column.
    for (const std::string_view line : {l.layout.header1, l.layout.header2}) {
      std::size_t at = 0;
      while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        EXPECT_EQ(columnOf(l.layout, int(at) + 1), columnOf(l.layout, int(end))) << line.substr(at, end - at);
        at = end;
      }
    }
    EXPECT_EQ(columnsReached(l.layout, std::string(l.layout.header2)), l.everyColumn);
    EXPECT_EQ(columnsReached(l.layout, test::screenRow(*screen, 4)), l.everyColumn);
    EXPECT_EQ(columnsReached(l.layout, test::screenRow(*screen, 5)), l.everyColumn);
    EXPECT_EQ(columnsReached(l.layout, test::screenRow(*screen, 6)).substr(0, 8), "outside ");
  }
}

}  // namespace
}  // namespace tesorivo
