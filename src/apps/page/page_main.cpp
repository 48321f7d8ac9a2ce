// The host on a web page: drive C: in the browser's storage, the program run on the page's canvas,
// and the calls the page makes (keys, the account file's export and import, the report, the
// screen's size). Every call that reaches the book goes through the drive's claim, which is the
// page's Web Lock: a page that does not hold it can neither run the program nor touch the book.
#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "apps/common/currency.hpp"
#include "apps/common/report_request.hpp"
#include "book/account_book.hpp"
#include "book/account_file.hpp"
#include "book/account_table.hpp"
#include "hosts/browser/browser_device.hpp"
#include "hosts/browser/browser_files.hpp"
#include "hosts/browser/page_boundary.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/display/contrast_palette.hpp"
#include "hosts/display/frame_fit.hpp"
#include "hosts/files/book_text.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/drive.hpp"
#include "machine/frame.hpp"
#include "machine/machine.hpp"
#include "report/report.hpp"
#include "screens/program.hpp"
#include "text/errors.hpp"
#include "text/money.hpp"

namespace {

using namespace tesorivo;
using namespace tesorivo::page;

// The browser's storage for this site is mounted here; drive C: is a folder in it, so the first
// visit can tell a drive that was never made from one the user emptied.
constexpr const char* kStoreMount = "/tesorivo";
constexpr const char* kDriveRoot = "/tesorivo/C";
constexpr const char* kBookFolder = "/tesorivo/C/QUIRVAL";
// The sample book, embedded at build time.
constexpr const char* kSampleBook = "/sample/QUIRVAL.NLS";

BrowserFiles& files() {
  static BrowserFiles theFiles;
  return theFiles;
}

DriveC& drive() {
  static DriveC theDrive(kDriveRoot, files());
  return theDrive;
}

// The page's lock on the book, through the drive's claim once the book's folder is there; before
// the drive is made (or should its folder be gone) the lock alone says.
bool claimed() {
  const DriveC::Claiming claim = drive().claim(kDataPath);
  if (claim.outcome != DriveC::Claiming::Outcome::NoFolder) {
    return claim.outcome == DriveC::Claiming::Outcome::Claimed;
  }
  const Claim lock = files().claim({});
  if (lock.handle >= 0) files().close(lock.handle);
  return lock.outcome == Claim::Outcome::Held;
}
constexpr const char* kNotClaimed = marked("the book is held by another page of this site");
constexpr const char* kNotRunning = marked("the program is not running");

// The page is Italian, whatever language the browser prefers: so are the host's messages.
void speakItalian() {
  static const bool spoken = (useLanguage("it_IT.UTF-8", "/locale"), true);
  (void)spoken;
}

BrowserDevice* device = nullptr;
const Program* program = nullptr;
bool mounted = false;
bool inMemory = false;
std::string reply;  // what the last call hands back to the page, until its next call
// The last report the page asked for, kept for its forms.
std::unique_ptr<Report> lastReport;

// The book's folder on the drive, made as the first run makes it.
const char* makeBookFolder() {
  const FileError error = makeFolders(kBookFolder);
  return error == FileError::None ? nullptr : saveErrorText(error);
}

// The first visit gets the sample book, as an installed program's first run does; a drive the
// browser already holds, even an empty one, is never touched.
const char* seedDrive() {
  if (files().entryAt(kDriveRoot) != EntryKind::Missing) return nullptr;
  std::string bytes;
  if (const FileError error = files().readFile(kSampleBook, bytes, kMaxAccountFileBytes);
      error != FileError::None) {
    return loadErrorText(error);
  }
  if (const char* error = makeBookFolder()) return error;
  return drive().replaceFile(kDataPath, bytes);
}

// The answers that are more than a number, as JSON.
std::string jsonField(std::string_view name, std::string_view json) {
  return jsonString(name) + ": " + std::string(json);
}
std::string jsonObject(std::initializer_list<std::string> fields) {
  std::string out = "{";
  for (const std::string& field : fields) {
    if (out.size() > 1) out += ", ";
    out += field;
  }
  return out + "}";
}
std::string jsonBool(bool value) { return value ? "true" : "false"; }
template <class Item, class Write>
std::string jsonArray(std::span<const Item> items, Write write) {
  std::string out = "[";
  for (const Item& item : items) {
    if (out.size() > 1) out += ", ";
    out += write(item);
  }
  return out + "]";
}
// A lire amount in the currency with two decimals as a text, as the report's CSV writes it (euros
// rounded to the cent as the screens round them), or null for one beyond the range of a number.
std::string jsonMoney(double lire, Currency currency) {
  const std::optional<Cents> cents = centsOf(amountIn(lire, currency));
  return cents ? jsonString(plainText(*cents)) : "null";
}

// A value of the usage profile as a person would type it, read back the same by the profile's rules:
// whole numbers as they are, any other in the fewest digits that give it back.
std::string profileText(double value) {
  std::array<char, 64> text{};
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text.data(), text.size(), "%.0f", value + 0.0);
    return text.data();
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text.data(), text.size(), "%.*g", digits, value);
    if (std::strtod(text.data(), nullptr) == value) break;
  }
  return text.data();
}

std::string refusalJson(const RequestRefusal& refusal) {
  const char* value = "null";
  switch (refusal.value) {
    case RequestRefusal::Value::Operations:
      value = "\"operations\"";
      break;
    case RequestRefusal::Value::Balance:
      value = "\"balance\"";
      break;
    case RequestRefusal::Value::Compare:
      value = "\"compare\"";
      break;
    case RequestRefusal::Value::None:
      break;
  }
  return jsonObject({jsonField(
      "error", jsonObject({jsonField("value", value), jsonField("message", jsonString(refusal.text))}))});
}

// The page's side of the session (web/page/main.js gives Module.page).
EM_JS(void, tesorivo_page_session, (const char* json), { Module.page.session(UTF8ToString(json)); });

// What the page follows of the session, told as it happens: the page looks when the program next
// waits, and asks for the report then (tesorivo_session_report).
class PageWatcher final : public SessionWatcher {
 public:
  void profileTaken(const Program& program) override {
    tell(jsonObject({event(kProfileEvent),
                     jsonField(kOperationsName, jsonString(profileText(program.profile.declaredOperations))),
                     jsonField(kBalanceName, jsonString(balanceText(program)))}));
  }
  void chartOpens(const Program&) override { tell(jsonObject({event(kChartOpensEvent)})); }
  void chartEnds(const Program&, bool finished) override {
    tell(jsonObject({event(kChartEndsEvent), jsonField("finished", jsonBool(finished))}));
  }

 private:
  static std::string event(std::string_view name) { return jsonField("event", jsonString(name)); }
  // The balance as it was asked: in lire, or in euros to the cent (the profile holds lire).
  static std::string balanceText(const Program& program) {
    const double balance = program.profile.averageBalance;
    if (program.currency == Currency::Lire) return profileText(balance);
    return profileText(roundedToCents(amountIn(balance, program.currency)));
  }
  static void tell(const std::string& json) { tesorivo_page_session(json.c_str()); }
};

// The book the page's reports read: the running program's own, once it has read it (the accounts
// the person works with, selections and deletions not yet saved included), else the stored one.
// Nullptr and the error's text when neither can be had.
const AccountBook* bookToReport(std::unique_ptr<AccountBook>& stored, RequestRefusal& failure) {
  if (program != nullptr && device != nullptr && device->keyWaitBegun()) return &program->book;
  if (!claimed()) {
    failure.text = tr(kNotClaimed);
    return nullptr;
  }
  stored = std::make_unique<AccountBook>();
  try {
    loadAccountFile(drive(), kDataPath, *stored);
  } catch (const FatalError& fatal) {
    failure.text = fatalErrorText(fatal.text, fatal.where, fatal.line);
    return nullptr;
  }
  return stored.get();
}

// The report of a request on the page's book, kept for its forms: the view, or the refusal.
std::string reportReply(ReportRequest& request, const AccountBook* book, const RequestRefusal& failure) {
  if (book == nullptr) return refusalJson(failure);
  auto report = std::make_unique<Report>();
  if (const int missing = computeReport(*book, request, *report); missing != 0) {
    RequestRefusal refused;
    refused.value = RequestRefusal::Value::Compare;
    refused.text = recordNotInBookError(*book, missing);
    return refusalJson(refused);
  }
  std::string view = reportViewJson(*report);
  lastReport = std::move(report);
  return view;
}

}  // namespace

extern "C" {

// Loads drive C: from the browser's storage, or makes it in memory where the browser keeps nothing,
// as JSON: "held", false when another page holds the book (and nothing more); "inMemory"; and
// "seedError", why the sample book could not be copied, or null.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_open_drive() {
  speakItalian();
  if (!claimed()) return reply.assign(jsonObject({jsonField("held", "false")})).c_str();
  if (!mounted) {
    inMemory = mountBrowserStore(kStoreMount) == BrowserStore::Memory;
    files().keepInStore(!inMemory);
    mounted = true;
  }
  const char* seedError = seedDrive();
  reply = jsonObject({jsonField("held", "true"), jsonField("inMemory", jsonBool(inMemory)),
                      jsonField("seedError", seedError != nullptr ? jsonString(seedError) : "null")});
  return reply.c_str();
}

// Runs the program from its start to its end, its amounts in euros when `euro` is not 0 (the page
// keeps the choice; without the argument, lire); the exit status as the native host gives it, a host
// error without the book's claim.
EMSCRIPTEN_KEEPALIVE int tesorivo_run(int euro) {
  if (!claimed()) {
    emscripten_log(EM_LOG_ERROR, "%s", kNotClaimed);
    return exitCode(ExitStatus::HostError);
  }
  BrowserDevice theDevice;
  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(theDevice);
  auto theProgram = std::make_unique<Program>(*machine, drive(), euro != 0 ? Currency::Euro : Currency::Lire);
  PageWatcher watcher;
  theProgram->watcher = &watcher;
  device = &theDevice;
  program = theProgram.get();
  int status = exitCode(ExitStatus::HostError);
  try {
    std::string internalError;
    status = exitCode(runToEnd(*theProgram, internalError));
    if (!internalError.empty()) emscripten_log(EM_LOG_ERROR, "%s", internalError.c_str());
  } catch (const std::exception& error) {
    emscripten_log(EM_LOG_ERROR, "internal error: %s", error.what());
  }
  device = nullptr;
  program = nullptr;
  return status;
}

// Whether the running program has deleted records the file still holds: a deletion is saved only
// with the next insertion or change, so leaving the page now would lose it.
EMSCRIPTEN_KEEPALIVE int tesorivo_deletion_unsaved() {
  if (program == nullptr || device == nullptr || !device->keyWaitBegun()) return 0;
  std::string bytes;
  if (drive().readFile(kDataPath, bytes, kMaxAccountFileBytes) != nullptr) return 0;
  auto stored = std::make_unique<AccountBook>();
  try {
    readAccountBytes(bytes, *stored, "");
  } catch (const FatalError&) {
    return 0;
  }
  return program->book.lastRecord() < stored->lastRecord() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int tesorivo_key_down(const char* key, const char* code, int modifiers) {
  if (device == nullptr) return BrowserKeyPress::Pass;
  BrowserKeyEvent event{key, code};
  event.shift = (modifiers & kShift) != 0;
  event.ctrl = (modifiers & kCtrl) != 0;
  event.alt = (modifiers & kAlt) != 0;
  event.altGraph = (modifiers & kAltGraph) != 0;
  event.meta = (modifiers & kMeta) != 0;
  event.composing = (modifiers & kComposing) != 0;
  return device->keyDown(event);
}

EMSCRIPTEN_KEEPALIVE void tesorivo_text(const char* utf8) {
  if (device != nullptr) device->text(utf8);
}

// Ends the running program at its next wait, as a closed window does.
EMSCRIPTEN_KEEPALIVE void tesorivo_stop() {
  if (device != nullptr) device->requestStop();
}

// The running program's screen as the window saves it, RGBA, its size in size[0..1]; nullptr when no
// program runs (the canvas then holds the last screen, drawn without the cursor).
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tesorivo_picture(int* size) {
  return device != nullptr ? device->picture(size[0], size[1]) : nullptr;
}

// An account file saved as UTF-8 text in the PC's CP850, as a BookBytes: converted, the bytes and
// their size in *out and *outSize; refused, JSON in *out: the "character", its "code" ("U+20AC")
// and its "line".
EMSCRIPTEN_KEEPALIVE int tesorivo_convert_book(const char* bytes, int size, int* outSize, const char** out) {
  BookText text = cp850FromUtf8Book(std::string_view(bytes, static_cast<std::size_t>(size)));
  switch (text.kind) {
    case BookText::Kind::AsIs:
      break;
    case BookText::Kind::Converted:
      reply = std::move(text.bytes);
      *outSize = static_cast<int>(reply.size());
      *out = reply.data();
      return static_cast<int>(BookBytes::Converted);
    case BookText::Kind::Refused: {
      std::string character;
      appendUtf8(character, text.refused);
      reply = jsonObject({jsonField("character", jsonString(character)),
                          jsonField("code", jsonString(codePointName(text.refused))),
                          jsonField("line", std::to_string(text.line))});
      *out = reply.c_str();
      return static_cast<int>(BookBytes::Refused);
    }
  }
  return static_cast<int>(BookBytes::AsIs);
}

// Reads an account file as the program would: the empty text, or the reader's error and where.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_check_book(const char* bytes, int size, const char* name) {
  auto book = std::make_unique<AccountBook>();
  try {
    readAccountBytes(std::string_view(bytes, static_cast<std::size_t>(size)), *book, name);
    reply.clear();
  } catch (const FatalError& error) {
    reply = error.text + " (" + placeOfError(error.where, error.line) + ")";
  }
  return reply.c_str();
}

// The account file's bytes as stored; its size in *size, or -1 and the error text.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_export_book(int* size) {
  std::string bytes;
  if (!claimed()) {
    reply = tr(kNotClaimed);
    *size = -1;
  } else if (const char* error = drive().readFile(kDataPath, bytes, kMaxAccountFileBytes)) {
    reply = error;
    *size = -1;
  } else {
    reply = std::move(bytes);
    *size = static_cast<int>(reply.size());
  }
  return reply.data();
}

// Replaces the account file with bytes the reader took (never while the program runs: it keeps its
// own book and would save it over them). The empty text, or the save's error. The save hands the
// page back while the browser stores the drive, and the page's other calls answer in `reply`
// meanwhile: the answer is put there once the save is done.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_import_book(const char* bytes, int size) {
  reply.clear();
  if (device != nullptr) return reply.assign(tr("the program is running")).c_str();
  if (!claimed()) return reply.assign(tr(kNotClaimed)).c_str();
  const char* error = makeBookFolder();
  if (error == nullptr)
    error = drive().replaceFile(kDataPath, std::string_view(bytes, static_cast<std::size_t>(size)));
  return reply.assign(error != nullptr ? error : "").c_str();
}

// The report at a usage profile and a choice of accounts, as `tesorivo report --operations=N
// --balance=L --compare=WHICH --valuta=C` makes it (compare empty: auto:9; currency "euro" or
// "lire", none: lire), of the running program's book once it has read it, else of the book in the
// browser; as JSON: the report for the panel (reportViewJson), or "error": the "value" refused
// ("operations", "balance", "compare", or null for the book's error or the claim) and the "message",
// which names the profile's values as the page's address does.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_report(const char* operations, const char* balance,
                                                 const char* compare, const char* currency) {
  speakItalian();
  lastReport.reset();
  ReportRequest request;
  const Currency shown =
      currency != nullptr ? currencyNamed(currency).value_or(Currency::Lire) : Currency::Lire;
  const RequestRefusal refusal = readReportRequest(operations, balance, compare, shown,
                                                   ProfileNames{kOperationsName, kBalanceName}, request);
  if (!refusal.text.empty()) return reply.assign(refusalJson(refusal)).c_str();
  RequestRefusal failure;
  std::unique_ptr<AccountBook> stored;
  const AccountBook* book = bookToReport(stored, failure);
  return reply.assign(reportReply(request, book, failure)).c_str();
}

// The report of what the running program is doing, at its profile and on its book: the automatic
// selection, as the report's default, or (chart) the records its last chart compared. As JSON:
// "view", as tesorivo_report's, and "chart": the "colours" of the ranked accounts on the chart's
// map and legend, and the advantage plot's range, "advantageMin" and "advantageMax"; or "error".
EMSCRIPTEN_KEEPALIVE const char* tesorivo_session_report(int chart) {
  speakItalian();
  lastReport.reset();
  RequestRefusal failure;
  if (program == nullptr || device == nullptr || !device->keyWaitBegun()) {
    failure.text = tr(kNotRunning);
    return reply.assign(refusalJson(failure)).c_str();
  }
  ReportRequest request;
  request.profile = program->profile;
  request.currency = program->currency;
  if (chart != 0) {
    request.compare.kind = CompareChoice::Kind::Leading;
    request.compare.lastComparedIndex = program->comparison.lastComparedIndex;
  }
  const std::string view = reportReply(request, &program->book, failure);
  if (!lastReport) return reply.assign(view).c_str();
  const Report& report = *lastReport;
  const auto rows = std::span(report.rows).first(static_cast<std::size_t>(report.rowCount));
  reply = jsonObject(
      {jsonField("view", view),
       jsonField("chart",
                 jsonObject({jsonField("colours", jsonArray(rows,
                                                            [](const ReportRow& row) {
                                                              return std::to_string(rowColour(row.record));
                                                            })),
                             jsonField("advantageMin", jsonMoney(report.advantageMin, request.currency)),
                             jsonField("advantageMax", jsonMoney(report.advantageMax, request.currency))}))});
  return reply.c_str();
}

// The last report in one of its forms (a ReportForm), UTF-8; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_report_form(int form) {
  reply.clear();
  if (lastReport) {
    switch (static_cast<ReportForm>(form)) {
      case ReportForm::Text:
        reply = reportText(*lastReport);
        break;
      case ReportForm::Csv:
        reply = reportCsv(*lastReport);
        break;
      case ReportForm::Json:
        reply = reportJson(*lastReport);
        break;
    }
  }
  return reply.c_str();
}

// Where the frame goes in the page's screen area, by the page's rule (fitFrameInBox), as JSON: "x",
// "y", "width", "height", whether the last scale is "smooth", and the whole scale (or pre-scale)
// across and down, "scaleX" and "scaleY".
EMSCRIPTEN_KEEPALIVE const char* tesorivo_fit(int frameWidth, int frameHeight, int wholePixels, int width,
                                              int height) {
  const FrameFit fit = fitFrameInBox(
      {frameWidth, frameHeight}, wholePixels != 0 ? BoxScale::WholePixels : BoxScale::Fill, {width, height});
  reply = jsonObject(
      {jsonField("x", std::to_string(fit.target.x)), jsonField("y", std::to_string(fit.target.y)),
       jsonField("width", std::to_string(fit.target.width)),
       jsonField("height", std::to_string(fit.target.height)), jsonField("smooth", jsonBool(fit.fitMode)),
       jsonField("scaleX", std::to_string(fit.preScaleX)),
       jsonField("scaleY", std::to_string(fit.preScaleY))});
  return reply.c_str();
}

// What the page's screen readers' mirror reads as tables: the account table's layouts (its two
// header lines, its columns), "legend" for the chart's, whose rows are the map's colours; and the
// colours a display may show: the PC's and those for more contrast, 0xRRGGBB. As JSON.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_screen_facts() {
  const auto layout = [](const TableLayout& table, bool legend) {
    return jsonObject(
        {jsonField("header", "[" + jsonString(table.header1) + ", " + jsonString(table.header2) + "]"),
         jsonField("columns", jsonArray(table.columns,
                                        [](const TableColumn& column) {
                                          return "[" + std::to_string(column.first) + ", " +
                                                 std::to_string(column.last) + "]";
                                        })),
         jsonField("legend", jsonBool(legend))});
  };
  const auto colours = [](const std::array<std::uint32_t, 16>& palette) {
    return jsonArray(std::span<const std::uint32_t>(palette),
                     [](std::uint32_t rgb) { return std::to_string(rgb); });
  };
  reply = jsonObject({jsonField("tables", "[" + layout(longTableLayout(), false) + ", " +
                                              layout(legendTableLayout(), true) + "]"),
                      jsonField("colours", colours(kPalette)),
                      jsonField("highContrast", colours(kHighContrastPalette))});
  return reply.c_str();
}

}  // extern "C"
