// The host on a web page: drive C: in the browser's storage, the program run on the page's canvas,
// and the calls the page makes (keys, the account file's export and import, the report, the
// screen's size). Every call that reaches the book goes through the drive's claim, which is the
// page's Web Lock: a page that does not hold it can neither run the program nor touch the book.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "book/account_book.hpp"
#include "book/account_file.hpp"
#include "hosts/browser/browser_device.hpp"
#include "hosts/browser/browser_files.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/display/frame_fit.hpp"
#include "hosts/files/book_text.hpp"
#include "hosts/options/currency.hpp"
#include "hosts/options/report_request.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/drive.hpp"
#include "machine/machine.hpp"
#include "report/report.hpp"
#include "screens/program.hpp"
#include "text/errors.hpp"

namespace {

using namespace tesorivo;
namespace fs = std::filesystem;

// The browser's storage for this site is mounted here; drive C: is a folder in it, so the first
// visit can tell a drive that was never made from one the user emptied.
constexpr const char* kStoreMount = "/tesorivo";
constexpr const char* kDriveRoot = "/tesorivo/C";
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

// The page is Italian, whatever language the browser prefers: so are the host's messages.
void speakItalian() {
  static const bool spoken = (useLanguage("it_IT.UTF-8", "/locale"), true);
  (void)spoken;
}

BrowserDevice* device = nullptr;
const Program* program = nullptr;
bool mounted = false;
bool inMemory = false;
std::string reply;  // what the last call hands back to the page
// The last report the page asked for, kept for its forms.
std::unique_ptr<Report> lastReport;

// The first visit gets the sample book, as an installed program's first run does; a drive the
// browser already holds, even an empty one, is never touched.
const char* seedDrive() {
  std::error_code ec;
  if (fs::exists(kDriveRoot, ec)) return nullptr;
  std::ifstream in(kSampleBook, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::create_directories(fs::path(kDriveRoot) / "QUIRVAL", ec);
  if (ec) return "Path/File access error";
  return drive().replaceFile(kDataPath, bytes);
}

}  // namespace

extern "C" {

// Loads drive C: from the browser's storage, or makes it in memory where the browser keeps nothing.
// The empty text; "memory" for a drive in memory; "busy" when the page does not hold the book; or
// why the sample book could not be copied.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_open_drive() {
  speakItalian();
  reply.clear();
  if (!claimed()) return reply.assign("busy").c_str();
  if (!mounted) {
    inMemory = mountBrowserStore(kStoreMount) == BrowserStore::Memory;
    files().keepInStore(!inMemory);
    mounted = true;
  }
  if (const char* error = seedDrive()) return reply.assign(error).c_str();
  if (inMemory) reply = "memory";
  return reply.c_str();
}

// Runs the program from its start to its end, its amounts in euros when `euro` is not 0 (the page
// keeps the choice; without the argument, lire); the exit status as the native host gives it, and 2
// without the book's claim.
EMSCRIPTEN_KEEPALIVE int tesorivo_run(int euro) {
  if (!claimed()) {
    emscripten_log(EM_LOG_ERROR, "%s", kNotClaimed);
    return exitCode(ExitStatus::HostError);
  }
  BrowserDevice theDevice;
  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(theDevice);
  auto theProgram = std::make_unique<Program>(*machine, drive(), euro != 0 ? Currency::Euro : Currency::Lire);
  device = &theDevice;
  program = theProgram.get();
  int status = 2;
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
  if (drive().readFile(kDataPath, bytes) != nullptr) return 0;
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
  event.shift = (modifiers & 1) != 0;
  event.ctrl = (modifiers & 2) != 0;
  event.alt = (modifiers & 4) != 0;
  event.altGraph = (modifiers & 8) != 0;
  event.meta = (modifiers & 16) != 0;
  event.composing = (modifiers & 32) != 0;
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

// An account file saved as UTF-8 text in the PC's CP850: 0 as it is, 1 converted (the bytes and
// their size in *size), 2 refused (the character, and its code point and line in "U+20AC 3").
EMSCRIPTEN_KEEPALIVE int tesorivo_convert_book(const char* bytes, int size, int* outSize, const char** out) {
  BookText text = cp850FromUtf8Book(std::string_view(bytes, static_cast<std::size_t>(size)));
  switch (text.kind) {
    case BookText::Kind::AsIs:
      return 0;
    case BookText::Kind::Converted:
      reply = std::move(text.bytes);
      *outSize = static_cast<int>(reply.size());
      *out = reply.data();
      return 1;
    case BookText::Kind::Refused:
      reply.clear();
      appendUtf8(reply, text.refused);
      reply += '\t' + codePointName(text.refused) + '\t' + std::to_string(text.line);
      *out = reply.c_str();
      return 2;
  }
  return 0;
}

// Reads an account file as the program would: the empty text, or the reader's error and where.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_check_book(const char* bytes, int size, const char* name) {
  auto book = std::make_unique<AccountBook>();
  try {
    readAccountBytes(std::string_view(bytes, static_cast<std::size_t>(size)), *book, name);
    reply.clear();
  } catch (const FatalError& error) {
    reply = error.text + " (" + error.where + ")";
  }
  return reply.c_str();
}

// The account file's bytes as stored; its size in *size, or -1 and the error text.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_export_book(int* size) {
  std::string bytes;
  if (!claimed()) {
    reply = tr(kNotClaimed);
    *size = -1;
  } else if (const char* error = drive().readFile(kDataPath, bytes)) {
    reply = error;
    *size = -1;
  } else {
    reply = std::move(bytes);
    *size = static_cast<int>(reply.size());
  }
  return reply.data();
}

// Replaces the account file with bytes the reader took (never while the program runs: it keeps its
// own book and would save it over them). The empty text, or the save's error.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_import_book(const char* bytes, int size) {
  reply.clear();
  if (device != nullptr) return reply.assign("the program is running").c_str();
  if (!claimed()) return reply.assign(tr(kNotClaimed)).c_str();
  std::error_code ec;
  fs::create_directories(fs::path(kDriveRoot) / "QUIRVAL", ec);
  if (const char* error =
          drive().replaceFile(kDataPath, std::string_view(bytes, static_cast<std::size_t>(size))))
    reply = error;
  return reply.c_str();
}

// The report of the book in the browser at a usage profile, as `tesorivo report --operations=N
// --balance=L --valuta=C` makes it with its other options left out (currency "euro" or "lire"; none
// for lire): the empty text, or why not (the profile's usage error, naming the option; the book's
// error; the claim).
EMSCRIPTEN_KEEPALIVE const char* tesorivo_report(const char* operations, const char* balance,
                                                 const char* currency) {
  speakItalian();
  reply.clear();
  lastReport.reset();
  ReportRequest request;
  const Currency shown =
      currency != nullptr ? currencyNamed(currency).value_or(Currency::Lire) : Currency::Lire;
  if (std::string error = readReportRequest(operations, balance, "", shown, request); !error.empty()) {
    return reply.assign(error).c_str();
  }
  if (!claimed()) return reply.assign(tr(kNotClaimed)).c_str();
  auto book = std::make_unique<AccountBook>();
  try {
    loadAccountFile(drive(), kDataPath, *book);
  } catch (const FatalError& fatal) {
    return reply.assign(fatalErrorLine(fatal)).c_str();
  }
  auto report = std::make_unique<Report>();
  if (const int missing = computeReport(*book, request, *report); missing != 0) {
    return reply.assign(recordNotInBookError(*book, missing)).c_str();
  }
  lastReport = std::move(report);
  return reply.c_str();
}

// The last report in one of its forms, UTF-8: 0 the text, 1 CSV, 2 JSON; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_report_form(int form) {
  reply.clear();
  if (lastReport) {
    reply = form == 1   ? reportCsv(*lastReport)
            : form == 2 ? reportJson(*lastReport)
                        : reportText(*lastReport);
  }
  return reply.c_str();
}

// Where the frame goes in the page's screen area, by the page's rule (fitFrameInBox): x, y, width,
// height, whether the last scale is smooth, and the whole scale (or pre-scale) across and down, in
// out[0..6].
EMSCRIPTEN_KEEPALIVE void tesorivo_fit(int frameWidth, int frameHeight, int wholePixels, int width,
                                       int height, int* out) {
  const FrameFit fit = fitFrameInBox(
      {frameWidth, frameHeight}, wholePixels != 0 ? BoxScale::WholePixels : BoxScale::Fill, {width, height});
  out[0] = fit.target.x;
  out[1] = fit.target.y;
  out[2] = fit.target.width;
  out[3] = fit.target.height;
  out[4] = fit.fitMode ? 1 : 0;
  out[5] = fit.preScaleX;
  out[6] = fit.preScaleY;
}

}  // extern "C"
