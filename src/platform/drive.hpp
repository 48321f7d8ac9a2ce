#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tesorivo {

// Drive C: of the emulated PC is a folder of the host. DOS names are looked up with their exact
// case first, else the first case-insensitive match in byte order; a file a save creates gets the
// name as the program spells it. The host never creates the drive folder or any folder on it.
class DriveC {
 public:
  explicit DriveC(std::filesystem::path hostRoot) : root_(std::move(hostRoot)) {}
  const std::filesystem::path& root() const { return root_; }

  enum class Lookup { Found, FileMissing, PathMissing };
  struct Resolved {
    Lookup lookup = Lookup::PathMissing;
    std::filesystem::path hostPath;  // the file (Found), or where a save creates it (FileMissing)
  };
  // dosPath is absolute on C:, such as "C:\QUIRVAL\QUIRVAL.NLS".
  Resolved resolve(std::string_view dosPath) const;

  // The DOS path followed by the host path it maps to in brackets, for error reports. Bytes of the
  // host path that are not plain ASCII show as "?".
  std::string describe(std::string_view dosPath) const;

 private:
  std::filesystem::path root_;
};

}  // namespace tesorivo
