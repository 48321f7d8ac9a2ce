/*
 * Picks the host folder for drive C: from the environment alone; it neither makes the folder nor
 * checks that one is there.
 */
#include "hosts/drive_folder.hpp"

#include <cstdlib>

namespace tesorivo {

namespace fs = std::filesystem;

std::optional<fs::path> defaultDriveC() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) return fs::path(data) / "tesorivo" / "C";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "tesorivo" / "C";
  return std::nullopt;
}

}  // namespace tesorivo
