#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Whether a file written at path for a person (a picture, a dump, a report) would take the place of
// an account book: one of `books` (host paths, there or not) by any name that leads to it (a
// symbolic link, a hard link, another spelling of the path, the same name in another case in its
// folder, which the drive's look-up would take for it), or a book that another run holds.
bool takesABooksPlace(HostFiles& files, const std::vector<std::string>& books, const std::string& path);
// replaceHostFile and createHostFile for a person's file: IsTheBook, and nothing written, where it
// would take a book's place; the copies that killed writes of the same file left are swept first.
FileError replaceOutputFile(HostFiles& files, const std::vector<std::string>& books, const std::string& path,
                            std::string_view bytes);
FileError createOutputFile(HostFiles& files, const std::vector<std::string>& books, const std::string& path,
                           std::string_view bytes);

// A new empty file beside the file at path (beside the one a link leads to), named as a write's copy
// of it (copyNameOf), for a writer that can only write by name: its path, or empty and the error.
// It is the writer's to remove.
std::string makeCopyBeside(HostFiles& files, const std::string& path, FileError& error);

// The longest name a folder entry may have, in bytes, on the file systems the host writes to.
inline constexpr std::size_t kNameLimit = 255;
// The name of the copy that a write of the file named `file` makes beside it, by the process
// `process`, with the six characters `tag`: the file's name (cut, on a character's boundary, where the
// whole would pass kNameLimit), ".tesorivo-", the process, "-", the tag and ".tmp".
std::string copyNameOf(std::string_view file, unsigned long process, std::string_view tag);
// Whether `name` is such a copy of `file`, and by which process.
bool isCopyOf(std::string_view name, std::string_view file, unsigned long* process = nullptr);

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

  // Reads the whole file at dosPath into bytes, if it holds at most `limit` bytes ("Out of memory"
  // when more: the PC would have had no room for it).
  [[nodiscard]] const char* readFile(std::string_view dosPath, std::string& bytes, std::size_t limit) const;
  // Puts bytes in place of the file at dosPath, or creates it. The new copy is written beside the
  // old one, flushed, renamed over it and the rename flushed with the folder, so a failure at any
  // point leaves the old file whole. A symbolic link is followed and stays. A drive that holds its
  // claim holds it on the new file too.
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
  // the same book apart. The claim is held on the folder the book is saved in (the one a symbolic
  // link leads to), which nothing can take away from under a run, and on the book's file, which two
  // folders may share through a hard link; the folder must be one this process may write, as a save
  // needs. It makes no file and goes with the process, however it ends. A drive that holds its claim
  // removes the copies that a save killed half-way left beside the book (and the claim file of
  // earlier versions), the next time the book is read.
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
    std::string claimPath;  // the host path of the book's folder
  };
  Claiming claim(std::string_view dosPath);
  // The file that earlier versions claimed the book with.
  static constexpr const char* kOldClaimFileName = ".tesorivo-lock";

  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;

 private:
  void removeStaleCopies(const std::string& file) const;
  // The claim moved to the book's file as it now is (a save puts a new one in its place).
  void holdTheBook(const std::string& hostPath) const;

  std::string root_;
  HostFiles* files_;
  int claimHandle_ = -1;         // the book's folder
  mutable int bookHandle_ = -1;  // the book's file, as the last save left it
};

// Host paths as the drive builds them: '/' between names.
std::string joinPath(const std::string& folder, std::string_view name);
// The folder a path names its entry in: empty for a bare name.
std::string parentOf(const std::string& path);
std::string fileNameOf(const std::string& path);

}  // namespace tesorivo
