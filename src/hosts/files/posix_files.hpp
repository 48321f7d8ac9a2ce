#pragma once
// The host's files on a POSIX system: the calls behind drive C:'s door.
#include <cstddef>
#include <string>
#include <string_view>

#include "machine/host_files.hpp"

namespace tesorivo {

// Who may read a file made afresh (one that replaces a file takes that file's mode): everyone the
// umask lets, as for a picture or a report, or the user alone, as for a book, which holds a person's
// banks and balances.
enum class NewFiles { Shared, Private };

class PosixFiles : public HostFiles {
 public:
  explicit PosixFiles(NewFiles newFiles = NewFiles::Shared) : newFiles_(newFiles) {}
  EntryKind entryAt(const std::string& path) override;
  EntryKind kindOf(const std::string& path) override;
  bool readLink(const std::string& path, std::string& target) override;
  FileError listFolder(const std::string& path, std::vector<std::string>& names) override;
  FileError identify(const std::string& path, FileId& id) override;
  FileError readFile(const std::string& path, std::string& bytes, std::size_t limit) override;
  FileError mayWrite(const std::string& path) override;
  FileError createFile(const std::string& path, const std::string& like, int& handle) override;
  FileError write(int handle, std::string_view bytes) override;
  FileError flush(int handle) override;
  FileError close(int handle) override;
  FileError rename(const std::string& from, const std::string& to) override;
  FileError flushFolder(const std::string& path) override;
  FileError remove(const std::string& path) override;
  // An advisory lock (flock) on the open file or folder, which the system lets go of when the
  // process ends; its holder read from the system's table of locks.
  Claim claim(const std::string& path) override;
  unsigned long processId() override;
  bool processRuns(unsigned long id) override;

 private:
  NewFiles newFiles_;
};

// The error of an error number.
FileError fileErrorOf(int errorNumber);

// Reads the whole of what path gives, whatever it is (a file, a pipe, a device), in bounded memory:
// error None when done; NotAFile for a folder; tooLong for one that gives more than `limit` bytes.
// A pipe without a writer gives nothing rather than waiting for one.
struct BoundedRead {
  FileError error = FileError::None;
  bool tooLong = false;
};
BoundedRead readBoundedFile(const std::string& path, std::size_t limit, std::string& bytes);
// The same from a file already open (standard input, say), read from where it stands to its end.
BoundedRead readBoundedFrom(int fd, std::size_t limit, std::string& bytes);

// The account book this process reads or holds (a host path, there or not): no file written below
// for a person may take its place, by any name.
void keepFromOutputs(const std::string& bookPath);
// IsTheBook when a file written at path would take the place of a kept book or of one that another
// run holds (takesABooksPlace), else None: what the writers below refuse, for a command to ask of
// all its outputs before it writes any.
FileError refusedOutput(const std::string& path);

// A host file written for a person outside the emulated PC (a picture, a dump, a report), as drive C:
// saves the book (replaceHostFile): a copy beside it, flushed and renamed over it, so a failure
// leaves whatever was at the path as it was. Anything but a regular file there (a device, a pipe, a
// folder) is refused untouched; a link is followed; a book's place is refused (IsTheBook); the
// copies that killed writes of the same file left are swept first.
FileError writeFileInPlace(const std::string& path, std::string_view bytes,
                           NewFiles newFiles = NewFiles::Shared);
// A new host file that must not replace anything (Exists when the name is taken), written whole and
// flushed (createHostFile): a failed write leaves no file behind.
FileError writeNewFile(const std::string& path, std::string_view bytes, NewFiles newFiles = NewFiles::Shared);

// The name of a new file's attempt at a name: the stem, then -2, -3... from the second attempt on
// (`attempt` 1, 2, 3...), then the extension.
std::string numberedFileName(std::string_view stem, int attempt, std::string_view extension);
// Writes bytes as a new file in folder (writeNewFile) under the first free numbered name of at most
// `attempts`: the path written, or the error, Exists when every name was taken.
struct NewFileWritten {
  FileError error = FileError::None;
  std::string path;
};
NewFileWritten writeUnderFreeName(const std::string& folder, std::string_view stem,
                                  std::string_view extension, std::string_view bytes, NewFiles newFiles,
                                  int attempts);

// Folders beyond drive C:'s door, for the host's own files: a new folder (Exists when the name is
// taken), every missing folder down to path (None when it is a folder already), an empty folder
// removed, and a rename that never replaces: Exists when something stands at `to`, NotSupported on a
// file system that cannot rename so. A folder made here is the user's alone (0700), as the XDG base
// directories ask of the folders a program makes: what it holds is a person's own.
FileError makeFolder(const std::string& path);
FileError makeFolders(const std::string& path);
FileError removeFolder(const std::string& path);
FileError renameToFreeName(const std::string& from, const std::string& to);

// Reads the whole host file at path into bytes, for a reader outside the emulated PC, if it holds
// at most `limit` bytes: nullptr, or the DOS error text a read from drive C: gives for the same
// failure (a missing folder is not a missing file).
[[nodiscard]] const char* readHostFile(const std::string& path, std::string& bytes, std::size_t limit);

}  // namespace tesorivo
