// The host on a web page: drive C: in the browser's storage, the program run on the page's canvas,
// and the calls the page makes (keys, the account file's export and import, the screen's size).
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
#include "hosts/display/frame_fit.hpp"
#include "machine/drive.hpp"
#include "machine/machine.hpp"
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

DriveC& drive() {
  static BrowserFiles files;
  static DriveC theDrive(kDriveRoot, files);
  return theDrive;
}

BrowserDevice* device = nullptr;
bool stored = false;
std::string reply;  // what the last call hands back to the page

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

// Loads drive C: from the browser's storage; the empty text, or why the book will not be kept.
EMSCRIPTEN_KEEPALIVE const char* tesorivo_open_drive() {
  reply.clear();
  if (!stored) {
    if (loadBrowserStore(kStoreMount) != 0) reply = "store";
    stored = true;
  }
  // Without the storage the seed fails at its sync too; the page says the storage is the cause.
  if (const char* error = seedDrive(); error != nullptr && reply.empty()) reply = error;
  return reply.c_str();
}

// Runs the program from its start to its end; the exit status as the native host gives it.
EMSCRIPTEN_KEEPALIVE int tesorivo_run() {
  BrowserDevice theDevice;
  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(theDevice);
  auto program = std::make_unique<Program>(*machine, drive());
  device = &theDevice;
  int status = 2;
  try {
    std::string internalError;
    status = runToEnd(*program, internalError);
    if (!internalError.empty()) emscripten_log(EM_LOG_ERROR, "%s", internalError.c_str());
  } catch (const std::exception& error) {
    emscripten_log(EM_LOG_ERROR, "internal error: %s", error.what());
  }
  device = nullptr;
  return status;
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
  if (const char* error = drive().readFile(kDataPath, bytes)) {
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
  std::error_code ec;
  fs::create_directories(fs::path(kDriveRoot) / "QUIRVAL", ec);
  if (const char* error =
          drive().replaceFile(kDataPath, std::string_view(bytes, static_cast<std::size_t>(size))))
    reply = error;
  return reply.c_str();
}

// Where the frame goes in the page's screen area, as the window places it: x, y, width, height,
// whether it is fit mode (the last scale smooth) and the whole pre-scale across and down, in
// out[0..6]. The pre-scale sizes the page's view canvas, kept within kViewSidePixels a side:
// browsers refuse a canvas beyond some size.
EMSCRIPTEN_KEEPALIVE void tesorivo_fit(int frameWidth, int frameHeight, int pixelScreen, int width,
                                       int height, int* out) {
  constexpr int kViewSidePixels = 1 << 14;
  const FrameFit fit = fitFrame({frameWidth, frameHeight}, pixelScreen != 0, {width, height});
  out[0] = fit.target.x;
  out[1] = fit.target.y;
  out[2] = fit.target.width;
  out[3] = fit.target.height;
  out[4] = fit.fitMode ? 1 : 0;
  out[5] = frameWidth > 0 ? std::min(fit.preScaleX, std::max(1, kViewSidePixels / frameWidth)) : 1;
  out[6] = frameHeight > 0 ? std::min(fit.preScaleY, std::max(1, kViewSidePixels / frameHeight)) : 1;
}

}  // extern "C"
