#pragma once
// The host's files on a POSIX system: the calls behind drive C:'s door.
#include <string>

#include "machine/host_files.hpp"

namespace tesorivo {

class PosixFiles : public HostFiles {
 public:
  EntryKind entryAt(const std::string& path) override;
  EntryKind kindOf(const std::string& path) override;
  bool readLink(const std::string& path, std::string& target) override;
  FileError listFolder(const std::string& path, std::vector<std::string>& names) override;
  FileError readFile(const std::string& path, std::string& bytes) override;
  FileError mayWrite(const std::string& path) override;
  FileError createFile(const std::string& path, const std::string& like, int& handle) override;
  FileError write(int handle, std::string_view bytes) override;
  FileError flush(int handle) override;
  FileError close(int handle) override;
  FileError rename(const std::string& from, const std::string& to) override;
  FileError flushFolder(const std::string& path) override;
  FileError remove(const std::string& path) override;
  // An advisory lock on the file, which the system lets go of when the process ends.
  Claim claim(const std::string& path) override;
  unsigned long processId() override;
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

// Reads the whole host file at path into bytes, for a reader outside the emulated PC: nullptr, or
// the DOS error text a read from drive C: gives for the same failure (a missing folder is not a
// missing file).
[[nodiscard]] const char* readHostFile(const std::string& path, std::string& bytes);

}  // namespace tesorivo
