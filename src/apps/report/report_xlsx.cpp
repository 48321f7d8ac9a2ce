#include "apps/report/report_xlsx.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "hosts/common/quiet_stderr.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/drive.hpp"
#include "text/money.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The formats of the cells, made once per workbook, and what the workbook had to leave out. Every
// number is the one the text table shows, rounded as it rounds, so that what a spreadsheet sums is
// what the table says.
struct Formats {
  lxw_format* heading;
  lxw_format* money;  // lire or euros, as the report's currency
  lxw_format* share;
  lxw_format* operations;
  lxw_format* askedMoney;  // the profile's balance as asked, which may have decimals
  lxw_format* askedOperations;
  lxw_format* text;
  std::vector<std::string>* cuts;  // a message for each name cut to a cell's limit
  Currency currency;
};

// The most characters a cell of a spreadsheet holds.
constexpr std::size_t kCellCharacters = 32767;

// The text's first `most` characters (UTF-8), and how many it had.
std::size_t cutToCharacters(std::string& utf8, std::size_t most) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
    if (characters++ == most) {
      const std::size_t whole = characters - 1 + lxw_utf8_strlen(utf8.c_str() + at);
      utf8.resize(at);
      return whole;
    }
  }
  return characters;
}

// A number, or a blank cell for one no spreadsheet can hold.
void number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double value, lxw_format* format) {
  if (std::isfinite(value)) {
    worksheet_write_number(sheet, row, column, value, format);
  } else {
    worksheet_write_blank(sheet, row, column, format);
  }
}

// Always a text cell: a name that starts with "=" is a name, never a formula. A name longer than a
// cell holds is cut to what it holds, and the message says so.
void text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string utf8, const Formats& f,
          int record) {
  if (utf8.empty()) {
    worksheet_write_blank(sheet, row, column, f.text);
    return;
  }
  if (const std::size_t characters = cutToCharacters(utf8, kCellCharacters); characters > kCellCharacters) {
    f.cuts->push_back(
        fill(tr("a name of record {1} has {2} characters, more than a cell of the spreadsheet holds: the "
                "workbook has its first {3}"),
             {std::to_string(record), std::to_string(characters), std::to_string(kCellCharacters)}));
  }
  worksheet_write_string(sheet, row, column, utf8.c_str(), f.text);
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
  text(sheet, at, 2, bankOf(row), f, row.bookRecord + 1);
  text(sheet, at, 3, cp850ToUtf8(row.account), f, row.bookRecord + 1);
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

// Why the library could not make the workbook, in the user's language.
std::string workbookError(lxw_error error, int systemError) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return tr("out of memory");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return tr("its work files could not be made");
    default:
      // Writing the file failed: the system says why, where it said.
      return systemError != 0 ? fileErrorText(fileErrorOf(systemError))
                              : std::string(tr("it cannot be written"));
  }
}

// The workbook made at `made`, a file the library writes by name: empty when done, else why not.
std::string makeWorkbook(const Report& report, const std::optional<std::string>& mapPng,
                         const std::string& made, std::string workFolder, std::vector<std::string>& cuts) {
  // The library says its failures on standard error in words of its own: the report says them.
  const QuietStandardError quiet;
  lxw_workbook_options options{};
  options.tmpdir = workFolder.data();
  lxw_workbook* book = workbook_new_opt(made.c_str(), &options);
  if (book == nullptr) return tr("the workbook could not be made");
  Formats f{};
  f.heading = workbook_add_format(book);
  format_set_bold(f.heading);
  f.currency = report.request.currency;
  f.money = workbook_add_format(book);
  format_set_num_format(f.money, f.currency == Currency::Euro ? "\"\xE2\x82\xAC \"#,##0.00" : "\"L. \"#,##0");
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
  f.cuts = &cuts;
  rankingSheet(book, report, f);
  regionSheet(book, report, f);
  profileSheet(book, report, f);
  if (mapPng) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, tr("Map"));
    worksheet_insert_image_buffer(sheet, 0, 0, reinterpret_cast<const unsigned char*>(mapPng->data()),
                                  mapPng->size());
  }
  errno = 0;
  if (const lxw_error error = workbook_close(book); error != LXW_NO_ERROR)
    return fill(tr("the workbook could not be made: {1}"), {workbookError(error, errno)});
  return {};
}

// The library makes its work files by name in its folder and removes each at once, so a kill
// between the two leaves one: they go to a folder of this run's beside the output, named as a copy of
// "<output>.work" is, and the work folders of reports that have ended are swept before one is made.
std::string workFolderBeside(PosixFiles& files, const std::string& made) {
  const std::string folder = parentOf(made);
  const std::string work = fileNameOf(made).substr(0, fileNameOf(made).rfind(".tesorivo-")) + ".work";
  auto removeWhole = [&](const std::string& path) {
    std::vector<std::string> names;
    if (files.listFolder(path, names) == FileError::None) {
      for (const std::string& name : names) files.remove(joinPath(path, name));
    }
    removeFolder(path);
  };
  std::vector<std::string> names;
  if (files.listFolder(folder.empty() ? "." : folder, names) == FileError::None) {
    for (const std::string& name : names) {
      unsigned long process = 0;
      const std::string path = joinPath(folder, name);
      // This process's number on a folder is an ended run's that had it before.
      if (isCopyOf(name, work, &process) && files.kindOf(path) == EntryKind::Folder &&
          (process == files.processId() || !files.processRuns(process)))
        removeWhole(path);
    }
  }
  const std::string path = joinPath(folder, copyNameOf(work, files.processId(), "xlsx"));
  return makeFolder(path) == FileError::None ? path : std::string();
}

}  // namespace

std::string writeReportXlsx(const Report& report, const std::optional<std::string>& mapPng,
                            const fs::path& path) {
  // Refused before anything is made where it would take a book's place.
  if (const FileError refused = refusedOutput(path.string()); refused != FileError::None)
    return fileErrorText(refused);
  // The library writes the workbook to a copy beside the output, which it then replaces in one step,
  // as every output; a copy a kill leaves is swept by the next write of the same file.
  PosixFiles files;
  FileError error = FileError::None;
  const std::string made = makeCopyBeside(files, path.string(), error);
  if (made.empty()) return fileErrorText(error);
  const std::string work = workFolderBeside(files, made);
  if (work.empty()) {
    files.remove(made);
    return fill(tr("the workbook could not be made: {1}"), {tr("its work files could not be made")});
  }
  std::vector<std::string> cuts;
  std::string why = makeWorkbook(report, mapPng, made, work, cuts);
  removeFolder(work);
  std::string bytes;
  constexpr std::size_t kMostWorkbookBytes = 256 << 20;  // far above twelve rows, two names and a map
  if (why.empty() && readHostFile(made, bytes, kMostWorkbookBytes) != nullptr)
    why = tr("the workbook could not be read back");
  files.remove(made);
  if (why.empty()) why = fileErrorText(writeFileInPlace(path.string(), bytes));
  if (why.empty()) {
    // Each name stands on two sheets: said once.
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (std::find(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(i), cuts[i]) ==
          cuts.begin() + static_cast<std::ptrdiff_t>(i))
        complain(cuts[i]);
    }
  }
  return why;
}

}  // namespace tesorivo
