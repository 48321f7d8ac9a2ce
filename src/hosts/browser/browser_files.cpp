#include "hosts/browser/browser_files.hpp"

#include <emscripten.h>
#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/browser/page_boundary.hpp"

namespace tesorivo {

namespace {

// 0, else 1 for memory. The store's answer is awaited at most 10 s: some browsers that refuse it
// never answer at all. (clang-format would take JavaScript's arrows apart.)
// clang-format off
EM_ASYNC_JS(int, tesorivo_store_mount, (const char* mount), {
  const at = UTF8ToString(mount);
  FS.mkdir(at);
  let loaded = false;
  if (typeof indexedDB !== "undefined" && indexedDB) {
    FS.mount(IDBFS, {}, at);
    loaded = await new Promise(function(resolve) {
      const timer = setTimeout(function() { resolve(false); }, 10000);
      try {
        FS.syncfs(true, function(error) {
          clearTimeout(timer);
          if (error) console.warn("IndexedDB:", error);
          resolve(!error);
        });
      } catch (error) {
        clearTimeout(timer);
        console.warn("IndexedDB:", error);
        resolve(false);
      }
    });
    if (!loaded) FS.unmount(at);
  }
  if (!loaded) FS.mount(MEMFS, {}, at);
  return loaded ? 0 : 1;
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
EM_JS(void, tesorivo_page_saved, (), { Module.page.saved(); });
EM_JS(int, tesorivo_page_holds_book, (), { return Module.page.holdsBook(); });

}  // namespace

BrowserStore mountBrowserStore(const char* mount) {
  return tesorivo_store_mount(mount) == 0 ? BrowserStore::Kept : BrowserStore::Memory;
}

// A flushed folder is what makes a replaced file last on a disk: here it is what sends the drive to
// the browser's storage.
FileError BrowserFiles::flushFolder(const std::string& path) {
  if (const FileError error = PosixFiles::flushFolder(path); error != FileError::None) return error;
  if (!kept_) return FileError::None;
  switch (tesorivo_store_save()) {
    case 0:
      tesorivo_page_saved();
      return FileError::None;
    case 1:
      return FileError::NoSpace;
    default:
      return FileError::Other;
  }
}

Claim BrowserFiles::claim(const std::string&) {
  Claim claim;
  switch (static_cast<page::BookLock>(tesorivo_page_holds_book())) {
    case page::BookLock::Held: {
      // The drive closes the claim's handle when it ends; the lock itself goes with the page.
      const int handle = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (handle < 0) break;
      claim.outcome = Claim::Outcome::Held;
      claim.handle = handle;
      claim.error = FileError::None;
      break;
    }
    case page::BookLock::HeldByOther:
      claim.outcome = Claim::Outcome::HeldByOther;
      claim.error = FileError::None;
      break;
    case page::BookLock::NoLocks:
      claim.error = FileError::NotSupported;
      break;
  }
  return claim;
}

}  // namespace tesorivo

// The C library's message catalogues are read through __map_file, which this emscripten gives as a
// stub returning -1, a pointer the library then reads from: the catalogue is read into memory
// instead, and kept, as a mapping would be.
extern "C" const unsigned char* __map_file(const char* pathname, std::size_t* size) {
  std::string bytes;
  constexpr std::size_t kCatalogueLimit = 16 << 20;  // a catalogue is some tens of kilobytes
  if (tesorivo::PosixFiles().readFile(pathname, bytes, kCatalogueLimit) != tesorivo::FileError::None ||
      bytes.empty()) {
    return nullptr;
  }
  auto* kept = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (kept == nullptr) return nullptr;
  std::memcpy(kept, bytes.data(), bytes.size());
  *size = bytes.size();
  return kept;
}
