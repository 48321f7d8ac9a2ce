#include "apps/report/report_xlsx.hpp"

#include <stdlib.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/cp850_utf8.hpp"
#include "text/money.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The formats of the cells, made once per workbook. Every number is the one the text table shows,
// rounded as it rounds, so that what a spreadsheet sums is what the table says.
struct Formats {
  lxw_format* heading;
  lxw_format* money;  // lire or euros, as the report's currency
  lxw_format* share;
  lxw_format* operations;
  lxw_format* askedMoney;  // the profile's balance as asked, which may have decimals
  lxw_format* askedOperations;
  lxw_format* text;
  Currency currency;
};

// A number, or a blank cell for one no spreadsheet can hold.
void number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
  if (std::isfinite(value)) {
    worksheet_write_number(sheet, row, column, value, format);
  } else {
    worksheet_write_blank(sheet, row, column, format);
  }
}

// Always a text cell: a name that starts with "=" is a name, never a formula.
void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const std::string& utf8,
          lxw_format* format) {
  if (utf8.empty()) {
    worksheet_write_blank(sheet, row, column, format);
  } else {
    worksheet_write_string(sheet, row, column, utf8.c_str(), format);
  }
}

void headings(lxw_worksheet* sheet, std::initializer_list<const char*> names, const Formats& f) {
  lxw_col_t column = 0;
  for (const char* name : names) worksheet_write_string(sheet, 0, column++, tr(name), f.heading);
  worksheet_freeze_panes(sheet, 1, 0);
}

std::string bankOf(const ReportRow& row) {
  return row.inBook ? cp850ToUtf8(row.bank) : cp850ToUtf8(emptySlotName());
}

// The rank, the record's number and the names that open a row of both tables.
void rowStart(lxw_worksheet* sheet, lxw_row_t at, int rank, const ReportRow& row, const Formats& f) {
  worksheet_write_number(sheet, at, 0, rank, nullptr);
  if (row.inBook) {
    worksheet_write_number(sheet, at, 1, row.bookRecord + 1, nullptr);
  } else {
    worksheet_write_blank(sheet, at, 1, nullptr);
  }
  text(sheet, at, 2, bankOf(row), f.text);
  text(sheet, at, 3, cp850ToUtf8(row.account), f.text);
}

void rankingSheet(lxw_workbook* book, const Report& report, const Formats& f) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Ranking"));
  headings(sheet,
           {marked("Rank"), marked("Record"), marked("Bank"), marked("Account"), marked("Net yield"),
            marked("Difference from the best"), marked("Scenarios won %")},
           f);
  worksheet_set_column(sheet, 2, 3, 16, nullptr);
  worksheet_set_column(sheet, 4, 6, 20, nullptr);
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    const auto at = static_cast<lxw_row_t>(rank + 1);
    rowStart(sheet, at, rank + 1, row, f);
    const ShownRow shown = shownNumbers(row, f.currency);
    number(sheet, at, 4, shown.netYield, f.money);
    number(sheet, at, 5, shown.differenceFromBest, f.money);
    number(sheet, at, 6, shown.shareWonPercent, f.share);
  }
}

void regionSheet(lxw_workbook* book, const Report& report, const Formats& f) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Regions"));
  headings(sheet,
           {marked("Rank"), marked("Record"), marked("Bank"), marked("Account"), marked("Balance from"),
            marked("Balance to"), marked("Operations from"), marked("Operations to")},
           f);
  worksheet_set_column(sheet, 2, 3, 16, nullptr);
  worksheet_set_column(sheet, 4, 7, 18, nullptr);
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    const auto at = static_cast<lxw_row_t>(rank + 1);
    rowStart(sheet, at, rank + 1, row, f);
    // An account that wins nowhere has no region: blank cells.
    if (row.pointsWon == 0) continue;
    const ShownRow shown = shownNumbers(row, f.currency);
    number(sheet, at, 4, shown.balanceMin, f.money);
    number(sheet, at, 5, shown.balanceMax, f.money);
    number(sheet, at, 6, shown.operationsMin, f.operations);
    number(sheet, at, 7, shown.operationsMax, f.operations);
  }
}

void profileSheet(lxw_workbook* book, const Report& report, const Formats& f) {
  lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Profile"));
  worksheet_set_column(sheet, 0, 0, 34, nullptr);
  worksheet_set_column(sheet, 1, 2, 18, nullptr);
  worksheet_write_string(sheet, 0, 1, tr("asked"), f.heading);
  worksheet_write_string(sheet, 0, 2, tr("counted (whole hundreds)"), f.heading);
  const ShownProfile profile = shownProfile(report);
  worksheet_write_string(sheet, 1, 0, tr("Operations"), nullptr);
  number(sheet, 1, 1, profile.operations, f.askedOperations);
  number(sheet, 1, 2, profile.operationsCounted, f.operations);
  worksheet_write_string(sheet, 2, 0, tr("Average balance"), nullptr);
  number(sheet, 2, 1, profile.balance, f.askedMoney);
  number(sheet, 2, 2, profile.balanceCounted, f.money);
  worksheet_write_string(sheet, 4, 0,
                         tr("The net yield covers one period of the book's terms: the rates applied once to "
                            "the balance, the fixed charges and the operations beyond the free ones counted "
                            "once (a year, for yearly rates and charges)."),
                         nullptr);
  const char* grid =
      tr("Where each account wins: a grid of {1} x {2} scenarios, the balance from -200 to 200 "
         "percent and the operations from 0 to 250 percent of the profile.");
  worksheet_write_string(
      sheet, 5, 0,
      fill(grid, {std::to_string(kGridBalancePoints), std::to_string(kGridOperationsPoints)}).c_str(),
      nullptr);
  bool anyEmptySlot = false;
  for (int rank = 0; rank < report.rowCount; ++rank)
    anyEmptySlot |= !report.rows[static_cast<std::size_t>(rank)].inBook;
  if (anyEmptySlot) {
    worksheet_write_string(sheet, 6, 0,
                           fill(tr("{1}: a place past the book's last account, compared as an account whose "
                                   "terms are all zero. Its net yield is always 0, so it wins wherever every "
                                   "compared account costs more than it earns."),
                                {cp850ToUtf8(emptySlotName())})
                               .c_str(),
                           nullptr);
  }
}

// A fresh private folder for the workbook while it is made.
fs::path makeWorkFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string name = (base / "tesorivo-xlsx-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) return {};
  return name;
}

}  // namespace

std::string writeReportXlsx(const Report& report, const std::optional<std::string>& mapPng,
                            const fs::path& path) {
  const fs::path work = makeWorkFolder();
  if (work.empty()) return tr("no temporary folder could be made for the workbook");
  const fs::path made = work / "report.xlsx";
  std::string workFolder = work.string();
  lxw_workbook_options options{};
  options.tmpdir = workFolder.data();
  lxw_workbook* book = workbook_new_opt(made.c_str(), &options);
  std::string why;
  if (book == nullptr) {
    why = tr("the workbook could not be made");
  } else {
    Formats f{};
    f.heading = workbook_add_format(book);
    format_set_bold(f.heading);
    f.currency = report.request.currency;
    f.money = workbook_add_format(book);
    format_set_num_format(f.money,
                          f.currency == Currency::Euro ? "\"\xE2\x82\xAC \"#,##0.00" : "\"L. \"#,##0");
    f.share = workbook_add_format(book);
    format_set_num_format(f.share, "0.0000");
    f.operations = workbook_add_format(book);
    format_set_num_format(f.operations, "#,##0");
    f.askedMoney = workbook_add_format(book);
    // Euros as asked are shown to the cent, as the text shows them.
    format_set_num_format(f.askedMoney,
                          f.currency == Currency::Euro ? "\"\xE2\x82\xAC \"#,##0.00" : "\"L. \"General");
    f.askedOperations = workbook_add_format(book);
    format_set_num_format(f.askedOperations, "General");
    f.text = workbook_add_format(book);
    format_set_num_format(f.text, "@");
    rankingSheet(book, report, f);
    regionSheet(book, report, f);
    profileSheet(book, report, f);
    if (mapPng) {
      lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Map"));
      worksheet_insert_image_buffer(sheet, 0, 0, reinterpret_cast<const unsigned char*>(mapPng->data()),
                                    mapPng->size());
    }
    if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR) {
      why = fill(tr("the workbook could not be made: {1}"), {lxw_strerror(error)});
    }
  }
  std::string bytes;
  if (why.empty() && readHostFile(made.string(), bytes) != nullptr)
    why = tr("the workbook could not be read back");
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!why.empty()) return why;
  return fileErrorText(writeFileInPlace(path.string(), bytes));
}

}  // namespace tesorivo
