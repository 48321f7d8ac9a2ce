#include "hosts/browser/browser_files.hpp"

#include <emscripten.h>

namespace tesorivo {

namespace {

// 0, else 1 for a full store and 2 for any other failure. (clang-format would take JavaScript's
// arrows apart.)
// clang-format off
EM_ASYNC_JS(int, tesorivo_store_load, (const char* mount), {
  const at = UTF8ToString(mount);
  FS.mkdir(at);
  FS.mount(IDBFS, {}, at);
  return await new Promise(function(resolve) {
    FS.syncfs(true, function(error) { resolve(error ? 2 : 0); });
  });
});
EM_ASYNC_JS(int, tesorivo_store_save, (), {
  return await new Promise(function(resolve) {
    FS.syncfs(false, function(error) {
      const cause = error && (error.name || (error.target && error.target.error && error.target.error.name));
      resolve(!error ? 0 : cause === "QuotaExceededError" ? 1 : 2);
    });
  });
});
// clang-format on

}  // namespace

int loadBrowserStore(const char* mount) { return tesorivo_store_load(mount); }

// A flushed folder is what makes a replaced file last on a disk: here it is what sends the drive to
// the browser's storage.
FileError BrowserFiles::flushFolder(const std::string& path) {
  if (const FileError error = PosixFiles::flushFolder(path); error != FileError::None) return error;
  switch (tesorivo_store_save()) {
    case 0:
      return FileError::None;
    case 1:
      return FileError::NoSpace;
    default:
      return FileError::Other;
  }
}

}  // namespace tesorivo
