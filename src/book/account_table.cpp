#include "book/account_table.hpp"

#include <string_view>

namespace tesorivo {

namespace {

constexpr std::string_view kLongHeader1 =
    "                                Tasso       Tasso       Spese    Costo   Operaz.";
constexpr std::string_view kLongHeader2 =
    "S N. Banca        Conto         Attivo     Passivo      Fisse    Operaz. Franche";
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
constexpr std::string_view kShortRowEuro =
    "\\          \\ \\          \\ ##.#### %   ##.#### %  \xD5 ####.## \xD5 ###.## n. ####";

// Both layouts show the same fields; the long one starts with the selection mark and the number.
void writeAccountRow(TextWriter& text, const AccountBook& book, int record, std::string_view picture,
                     bool markAndNumber, Currency currency) {
  const AccountRecord& r = book.records[static_cast<std::size_t>(record)];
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

void writeLegendHeader(TextWriter& text) {
  text.setColour(2);
  text.writeLine(kShortHeader1);
  text.writeLine(kShortHeader2);
}

void writeAccountRowShort(TextWriter& text, const AccountBook& book, int record, Currency currency) {
  writeAccountRow(text, book, record, currency == Currency::Euro ? kShortRowEuro : kShortRow, false,
                  currency);
}

}  // namespace tesorivo
