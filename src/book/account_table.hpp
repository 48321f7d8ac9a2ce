#pragma once
// The account table as the main screen, the comparison menu and the chart's legend show it.
#include <span>
#include <string_view>

#include "book/account_book.hpp"
#include "text/money.hpp"
#include "text/text_writer.hpp"

namespace tesorivo {

// The table's colours start above this one; the chart's map paints the best account in its row's
// colour, so the legend is the map's key.
inline constexpr int kColourBase = 3;

// Colour of the table row of record i: one colour each for the first twelve.
constexpr int rowColour(int record) { return record < 12 ? kColourBase + record + 1 : kColourBase; }

// The two header lines of the long table, in colour 2 from row 1.
void writeAccountTableHeader(TextWriter& text);
// Places the cursor at row 4 + i, sets the row colour and writes record i in the long layout, its
// amounts in the currency: whole lire, or euros with cents in the same columns.
void writeAccountRowLong(TextWriter& text, const AccountBook& book, int record, Currency currency);

// The header of the chart's legend at the cursor, in colour 2, and record i's short row at row 4 + i.
void writeLegendHeader(TextWriter& text);
void writeAccountRowShort(TextWriter& text, const AccountBook& book, int record, Currency currency);

// The table as a reader that lays it out in columns takes it (a screen reader's table): its two
// header lines as written, and where each column stands, 1-based and inclusive. Every word of the
// header and every field of a row (with its "L.", "%" or "n.") lies within one column; a field
// that overflows its width pushes the rest of its row out of them.
struct TableColumn {
  int first;
  int last;
};
struct TableLayout {
  std::string_view header1;
  std::string_view header2;
  std::span<const TableColumn> columns;
};
TableLayout longTableLayout();    // the main screen's and the comparison menu's
TableLayout legendTableLayout();  // the chart's legend: no mark, no number

}  // namespace tesorivo
