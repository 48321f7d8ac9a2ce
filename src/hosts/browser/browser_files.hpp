#pragma once
// The host's files in the browser: the POSIX calls of the page's file system, whose folder flush
// also sends the drive to the browser's storage (IndexedDB), so a save has reached it when the
// program goes on. Where the browser keeps nothing, the drive lives in the page's memory alone.
#include "hosts/files/posix_files.hpp"

namespace tesorivo {

class BrowserFiles final : public PosixFiles {
 public:
  FileError flushFolder(const std::string& path) override;
  // The book's claim is the page's Web Lock, which one page of a site holds at a time: held once
  // the page holds it, held by another while the page waits for it. Without Web Locks there is no
  // claim to be had.
  Claim claim(const std::string& path) override;

  // Whether a flushed folder is sent to the browser's storage.
  void keepInStore(bool kept) { kept_ = kept; }

 private:
  bool kept_ = true;
};

enum class BrowserStore {
  Kept,    // the browser's storage, loaded
  Memory,  // no IndexedDB (missing, refused, or no answer in time): a folder in memory
};

// Mounts the browser's storage at mount and loads it, or an in-memory folder there without it.
BrowserStore mountBrowserStore(const char* mount);

}  // namespace tesorivo
