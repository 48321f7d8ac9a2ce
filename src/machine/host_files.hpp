#pragma once
// The door to the host's files. Drive C: reaches the real computer's file system only through these
// calls, as a storage engine reaches its disk through a file-system layer: the hosts put the POSIX
// calls behind it (hosts/files/), the page its own, and the tests an in-memory twin that fails on
// demand. Paths are the host's, '/' between names.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesorivo {

// What a failed call met, as the drive's error texts tell them apart.
enum class FileError {
  None,
  NoEntry,       // no such file or folder
  NotAFolder,    // a name on the way is not a folder
  Denied,        // the process may not
  ReadOnly,      // the file system takes no changes
  NoSpace,       // the disk or the user's quota is full
  Exists,        // the name is taken
  NotSupported,  // the file system cannot do it (a folder it cannot flush)
  NotAFile,      // a folder, a device, a pipe where a file was wanted
  TooLarge,      // more bytes than the reader takes
  IsTheBook,     // a file written for a person would take the place of an account book
  Other,
};

enum class EntryKind { Missing, File, Folder, Link, Other };

// What tells one file from another on the host, whatever the names and links that lead to it.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// The claim of a book against other runs.
struct Claim {
  enum class Outcome {
    Held,         // this process holds it until the handle is closed or the process ends
    HeldByOther,  // holder: its process id, -1 when it cannot be told
    Unavailable,  // the place cannot hold a claim (error says why)
  };
  Outcome outcome = Outcome::Unavailable;
  int handle = -1;
  long holder = -1;
  FileError error = FileError::Other;
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // What stands at path, a symbolic link not followed.
  virtual EntryKind entryAt(const std::string& path) = 0;
  // What path leads to, links followed: Missing for a link that leads nowhere.
  virtual EntryKind kindOf(const std::string& path) = 0;
  // What a symbolic link holds, as written in it; false for anything else.
  virtual bool readLink(const std::string& path, std::string& target) = 0;
  // The names in a folder, in no particular order.
  virtual FileError listFolder(const std::string& path, std::vector<std::string>& names) = 0;

  // What path leads to, links followed (NoEntry when nothing).
  virtual FileError identify(const std::string& path, FileId& id) = 0;

  // The whole of a regular file (NotAFile for anything else), without waiting on a pipe, in
  // bounded memory: TooLarge, and no bytes, when it holds more than `limit`.
  virtual FileError readFile(const std::string& path, std::string& bytes, std::size_t limit) = 0;
  // Whether this process may write the file.
  virtual FileError mayWrite(const std::string& path) = 0;

  // A new file at path (Exists when the name is taken), open for writing; `like`, when not empty,
  // names a file whose owner, group and mode it takes where it may.
  virtual FileError createFile(const std::string& path, const std::string& like, int& handle) = 0;
  // Every byte, or the error.
  virtual FileError write(int handle, std::string_view bytes) = 0;
  // The file's bytes on the disk.
  virtual FileError flush(int handle) = 0;
  virtual FileError close(int handle) = 0;
  // Puts `from` in place of `to` in one step.
  virtual FileError rename(const std::string& from, const std::string& to) = 0;
  // The folder's names on the disk, so a rename in it lasts.
  virtual FileError flushFolder(const std::string& path) = 0;
  virtual FileError remove(const std::string& path) = 0;

  // Claims the file or folder at path (links followed; nothing is made) against every other claim
  // of it, by this process or another, until the handle is closed. A claim goes with the process,
  // however it ends, and nothing stays of it.
  virtual Claim claim(const std::string& path) = 0;
  // A number that tells this process from the others of the moment, which a save's copy is named with.
  virtual unsigned long processId() = 0;
  // Whether the process of that number still runs (true when it cannot be told).
  virtual bool processRuns(unsigned long id) = 0;
};

// No files at all: every path is missing and nothing can be made. For runs that never touch a book
// file, and for clients that bring none.
class NoHostFiles final : public HostFiles {
 public:
  EntryKind entryAt(const std::string&) override { return EntryKind::Missing; }
  EntryKind kindOf(const std::string&) override { return EntryKind::Missing; }
  bool readLink(const std::string&, std::string&) override { return false; }
  FileError listFolder(const std::string&, std::vector<std::string>&) override { return FileError::NoEntry; }
  FileError identify(const std::string&, FileId&) override { return FileError::NoEntry; }
  FileError readFile(const std::string&, std::string&, std::size_t) override { return FileError::NoEntry; }
  FileError mayWrite(const std::string&) override { return FileError::NoEntry; }
  FileError createFile(const std::string&, const std::string&, int&) override { return FileError::NoEntry; }
  FileError write(int, std::string_view) override { return FileError::Other; }
  FileError flush(int) override { return FileError::Other; }
  FileError close(int) override { return FileError::Other; }
  FileError rename(const std::string&, const std::string&) override { return FileError::NoEntry; }
  FileError flushFolder(const std::string&) override { return FileError::NoEntry; }
  FileError remove(const std::string&) override { return FileError::NoEntry; }
  Claim claim(const std::string&) override { return {}; }
  unsigned long processId() override { return 0; }
  bool processRuns(unsigned long) override { return true; }
};

}  // namespace tesorivo
