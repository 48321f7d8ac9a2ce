#pragma once
// The host's files in the browser: the POSIX calls of the page's file system, whose folder flush
// also sends the drive to the browser's storage (IndexedDB), so a save has reached it when the
// program goes on.
#include "hosts/files/posix_files.hpp"

namespace tesorivo {

class BrowserFiles final : public PosixFiles {
 public:
  FileError flushFolder(const std::string& path) override;
};

// Mounts the browser's storage at mount and loads it: 0, else 1 for a full store and 2 for any other
// failure.
int loadBrowserStore(const char* mount);

}  // namespace tesorivo
