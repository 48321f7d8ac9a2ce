#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "machine/write_all.hpp"

namespace tesorivo {

// The calls a file replacement makes to the host, replaceable so that a test can fail or fill the disk.
struct FileCalls {
  WriteCall write;
  int (*sync)(int fd);
  int (*rename)(const char* from, const char* to);
};
const FileCalls& hostFileCalls();

// The DOS error text a failed save reports for the host's error number.
const char* saveErrorText(int error);

// Reads the whole host file at path into bytes, for a reader outside the emulated PC: nullptr, or
// the DOS error text a read from drive C: gives for the same failure.
[[nodiscard]] const char* readHostFile(const std::filesystem::path& path, std::string& bytes);

// Drive C: of the emulated PC is a folder of the host, and every file of the program is read and
// written here. DOS names are looked up with their exact case first, else the first
// case-insensitive match in byte order; a file a save creates gets the name as the program spells
// it. The drive never creates its folder or any folder on it.
class DriveC {
 public:
  explicit DriveC(std::filesystem::path hostRoot, const FileCalls& calls = hostFileCalls())
      : root_(std::move(hostRoot)), calls_(&calls) {}
  const std::filesystem::path& root() const { return root_; }

  // The failures below are nullptr for none, else the DOS error text: "File not found",
  // "Path not found", "Permission denied", "Disk full" or "Path/File access error".

  // Reads the whole file at dosPath into bytes.
  [[nodiscard]] const char* readFile(std::string_view dosPath, std::string& bytes) const;
  // Puts bytes in place of the file at dosPath, or creates it. The new copy is written beside the
  // old one, flushed, renamed over it and the rename flushed with the folder, so a failure at any
  // point leaves the old file whole. A symbolic link is followed and stays.
  [[nodiscard]] const char* replaceFile(std::string_view dosPath, std::string_view bytes) const;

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

  // Claims the drive folder for this process while the drive lives, so that two runs never keep
  // the same book apart: 0 when claimed (also when the folder cannot hold a claim at all), else the
  // process id of the run that holds it (-1 when it cannot be told). The claim is an advisory lock
  // on kClaimFileName in the folder, which the system lets go of when the process ends, however it
  // ends. A claimed drive removes the copies that a save killed half-way left beside a file, the
  // next time that file is read.
  long claim();
  static constexpr const char* kClaimFileName = ".tesorivo-lock";

  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;

 private:
  void removeStaleCopies(const std::filesystem::path& file) const;

  std::filesystem::path root_;
  const FileCalls* calls_;
  int claimFd_ = -1;
};

}  // namespace tesorivo
