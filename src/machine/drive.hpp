#pragma once
#include <string>
#include <string_view>

#include "machine/host_files.hpp"

namespace tesorivo {

// The DOS error texts of a failed read and a failed save.
const char* loadErrorText(FileError error);
const char* saveErrorText(FileError error);

// Puts bytes in place of the host file at path, or creates it: a new copy is written beside the file
// (beside the one a symbolic link leads to, and the link stays), flushed, renamed over it and the
// rename flushed with the folder, so a failure at any point leaves whatever was at the path as it
// was. Anything but a regular file there is refused untouched (NotAFile), as is a file this process
// may not write.
FileError replaceHostFile(HostFiles& files, const std::string& path, std::string_view bytes);
// Writes bytes as a new file at path, which must be free: Exists when the name is taken, and
// nothing there is touched. A failed write removes the file it began.
FileError createHostFile(HostFiles& files, const std::string& path, std::string_view bytes);

// Drive C: of the emulated PC is a folder of the host, and every file of the program is read and
// written here, through the host's files. DOS names are looked up with their exact case first, else
// the first case-insensitive match in byte order; a file a save creates gets the name as the
// program spells it. The drive never creates its folder or any folder on it.
class DriveC {
 public:
  DriveC(std::string hostRoot, HostFiles& files) : root_(std::move(hostRoot)), files_(&files) {}
  const std::string& root() const { return root_; }
  HostFiles& files() const { return *files_; }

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
    std::string hostPath;  // the file (Found), or where a save creates it (FileMissing)
  };
  // dosPath is absolute on C:, such as "C:\QUIRVAL\QUIRVAL.NLS".
  Resolved resolve(std::string_view dosPath) const;

  // The DOS path followed by the host path it maps to in brackets, for error reports. Bytes of the
  // host path that are not plain ASCII show as "?".
  std::string describe(std::string_view dosPath) const;

  // Claims the book at dosPath for this process while the drive lives, so that two runs never keep
  // the same book apart. The claim is kClaimFileName in the folder the book is saved in (the one a
  // symbolic link leads to), where a save needs to write anyway; it goes with the process, however
  // it ends. A drive that holds its claim removes the copies that a save killed half-way left beside
  // the book, the next time the book is read.
  struct Claiming {
    enum class Outcome {
      Claimed,
      HeldByOther,  // holder: its process id, -1 when it cannot be told
      NoFolder,     // the book's folder is not there: nothing can be saved, nothing to claim
      Impossible,   // the folder cannot hold the claim: error says why
    };
    Outcome outcome = Outcome::Impossible;
    long holder = -1;
    FileError error = FileError::Other;
    std::string claimPath;  // the host path of the claim
  };
  Claiming claim(std::string_view dosPath);
  static constexpr const char* kClaimFileName = ".tesorivo-lock";

  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;

 private:
  void removeStaleCopies(const std::string& file) const;

  std::string root_;
  HostFiles* files_;
  int claimHandle_ = -1;
};

// Host paths as the drive builds them: '/' between names.
std::string joinPath(const std::string& folder, std::string_view name);
// The folder a path names its entry in: empty for a bare name.
std::string parentOf(const std::string& path);
std::string fileNameOf(const std::string& path);

}  // namespace tesorivo
