/*
 * Lays out the account table in two widths, a long one with selection mark and number and a short
 * one for the legend. Both row writers go through one helper, which gathers a record's values once
 * and lets a picture string place them. The header texts, the pictures and the column ranges
 * describe the same positions separately, so a change to one has to be carried into the others.
 */
#include "book/account_table.hpp"

#include <array>
#include <iterator>
#include <string_view>

namespace tesorivo {

namespace {

constexpr std::string_view kLongHeader1 =
    "                                Tasso       Tasso       Spese    Costo   Operaz.";
constexpr std::string_view kLongHeader2 =
    "S N. Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";
// A text field's width counts both backslashes: the bank name takes 12 columns, 6 to 17, as in
// kLongColumns.
constexpr std::string_view kLongRow =
    "# ## \\          \\ \\          \\ ##.#### %   ##.#### %  L. ###### L. ##### n. ####";
// The amounts' columns of the lire, in euros with cents.
constexpr std::string_view kLongRowEuro =
    "# ## \\          \\ \\          \\ ##.#### %   ##.#### %  \xD5 ####.## \xD5 ###.## n. ####";

constexpr std::string_view kShortHeader1 =
    "                           Tasso       Tasso       Spese    Costo   Operaz.";
constexpr std::string_view kShortHeader2 =
    "Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";
constexpr std::string_view kShortRow =
    "\\          \\ \\          \\ ##.#### %   ##.#### %  L. ###### L. ##### n. ####";
// The euro fields keep the lire widths: "L. ######" and "\xD5 ####.##" both take nine columns, so
// one set of column ranges serves both currencies.
constexpr std::string_view kShortRowEuro =
    "\\          \\ \\          \\ ##.#### %   ##.#### %  \xD5 ####.## \xD5 ###.## n. ####";

// The long row's columns; the short row's are the same less the mark and the number, five columns
// to the left.
constexpr TableColumn kLongColumns[] = {{1, 1},   {3, 4},   {6, 17},  {19, 30}, {32, 40},
                                        {44, 52}, {55, 63}, {65, 72}, {74, 80}};
constexpr int kShortShift = 5;
// Skips the first two long columns and shifts the other seven: {6, 17} becomes {1, 12} and {74,
// 80} becomes {69, 75}.
constexpr auto kShortColumns = [] {
  std::array<TableColumn, std::size(kLongColumns) - 2> columns{};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i] = {kLongColumns[i + 2].first - kShortShift, kLongColumns[i + 2].last - kShortShift};
  }
  return columns;
}();

// Both layouts show the same fields; the long one starts with the selection mark and the number.
void writeAccountRow(TextWriter& text, const AccountBook& book, int record, std::string_view picture,
                     bool markAndNumber, Currency currency) {
  const AccountRecord& r = book.records[static_cast<std::size_t>(record)];
  // The order is that of the picture's fields, not of AccountField: the cost per operation comes
  // before the free operations. The record must be within 0 to 50, as the arrays are indexed
  // unchecked.
  const PictureValue values[] = {book.selectionFlags[static_cast<std::size_t>(record)],
                                 double(record + 1),
                                 book.bankNameOf(record),
                                 book.accountNameOf(record),
                                 r[creditRate],
                                 r[debitRate],
                                 amountIn(r[fixedCharges], currency),
                                 amountIn(r[costPerOperation], currency),
                                 r[freeOperations]};
  text.placeCursor(4 + record, 1);
  text.setColour(rowColour(record));
  // The short pictures have no fields for the mark and the number, so those two values are left
  // out.
  text.writeWithPicture(picture, std::span<const PictureValue>(values).subspan(markAndNumber ? 0 : 2), true);
}

}  // namespace

void writeAccountTableHeader(TextWriter& text) {
  text.setColour(2);
  text.placeCursor(1, 1);
  text.writeLine(kLongHeader1);
  text.writeLine(kLongHeader2);
}

void writeAccountRowLong(TextWriter& text, const AccountBook& book, int record, Currency currency) {
  writeAccountRow(text, book, record, currency == Currency::Euro ? kLongRowEuro : kLongRow, true, currency);
}

// Unlike the long header, this leaves the cursor's place to the caller, while the rows below still
// start at row 4.
void writeLegendHeader(TextWriter& text) {
  text.setColour(2);
  text.writeLine(kShortHeader1);
  text.writeLine(kShortHeader2);
}

void writeAccountRowShort(TextWriter& text, const AccountBook& book, int record, Currency currency) {
  writeAccountRow(text, book, record, currency == Currency::Euro ? kShortRowEuro : kShortRow, false,
                  currency);
}

// The views and the span point at constants of static storage, so the layout may be kept for any
// length of time.
TableLayout longTableLayout() { return {kLongHeader1, kLongHeader2, kLongColumns}; }

TableLayout legendTableLayout() { return {kShortHeader1, kShortHeader2, kShortColumns}; }

}  // namespace tesorivo
