/*
 * Carries out file work with POSIX calls and turns errno into FileError. PosixFiles supplies the
 * single steps (create, write, flush, close, rename); the free functions further down hand such an
 * object, with the process-wide list of kept books, to the routines that write outputs. A book
 * therefore has to be registered through keepFromOutputs before an output is written, or the list
 * does not hold it yet. Claims are locks that last as long as their handle stays open, and
 * whole-file reads share one loop with an upper limit.
 */
#include "hosts/files/posix_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "hosts/files/write_all.hpp"
#include "machine/drive.hpp"

namespace tesorivo {

namespace {

// Call this straight after the failed call: another one in between, a close for example, may
// overwrite errno. That is why the functions here store the error before they close.
FileError lastError() { return fileErrorOf(errno); }

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISLNK(mode)) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace

// Zero maps to None, so write() can pass on what writeAll returns without a test of its own. A
// number not listed, such as EIO, becomes Other.
FileError fileErrorOf(int errorNumber) {
  switch (errorNumber) {
    case 0:
      return FileError::None;
    case ENOENT:
      return FileError::NoEntry;
    case ENOTDIR:
      return FileError::NotAFolder;
    case EACCES:
    case EPERM:
      return FileError::Denied;
    case EROFS:
      return FileError::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FileError::NoSpace;
    case EEXIST:
      return FileError::Exists;
    case EINVAL:
    case ENOTSUP:
      return FileError::NotSupported;
    case EISDIR:
      return FileError::NotAFile;
    default:
      return FileError::Other;
  }
}

// lstat looks at the link itself, where kindOf follows it: a dangling link is Link here and
// Missing there. A failure of another sort, such as a folder that may not be searched, reads as
// Missing too.
EntryKind PosixFiles::entryAt(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

EntryKind PosixFiles::kindOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : EntryKind::Missing;
}

bool PosixFiles::readLink(const std::string& path, std::string& target) {
  char buffer[4096];
  const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  // readlink cuts a long target without saying so, so a full buffer may hold only part of one. The
  // longest target accepted is 4095 bytes.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
  target.assign(buffer, static_cast<std::size_t>(length));
  return true;
}

FileError PosixFiles::listFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return lastError();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return FileError::None;
}

FileError PosixFiles::identify(const std::string& path, FileId& id) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return lastError();
  // Device and inode together name the file whatever path led to it: a symbolic link and its
  // target, or two hard links, give the same id.
  id = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
  return FileError::None;
}

FileError PosixFiles::readFile(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  // Non-blocking, so that a pipe in the file's place cannot hold the program up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError();
  FileError error = FileError::None;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = lastError();
  } else if (!S_ISREG(info.st_mode)) {
    error = FileError::NotAFile;
  } else if (static_cast<unsigned long long>(info.st_size) > limit) {
    error = FileError::TooLarge;  // said at once, however large (a file of /proc tells no size)
  } else {
    // The size above is only a first check, since the file may grow meanwhile; the read counts the
    // bytes itself.
    const BoundedRead read = readBoundedFrom(fd, limit, bytes);
    error = read.tooLong ? FileError::TooLarge : read.error;
  }
  ::close(fd);
  return error;
}

FileError PosixFiles::mayWrite(const std::string& path) {
  // AT_EACCESS asks for the effective user and group, the ones an open goes by; without it the
  // real ones would be tested.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? FileError::None : lastError();
}

FileError PosixFiles::createFile(const std::string& path, const std::string& like, int& handle) {
  // O_EXCL makes a taken name fail with Exists, even a dangling link, so no existing file is
  // opened or cut short here. The umask still narrows the mode given, but not the one fchmod
  // copies from `like`.
  handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  newFiles_ == NewFiles::Private ? 0600 : 0666);
  if (handle < 0) return lastError();
  struct stat old {};
  if (!like.empty() && ::stat(like.c_str(), &old) == 0) {
    // The owner and group where this process may give them, then the mode (a change of owner may
    // clear set-id bits).
    [[maybe_unused]] const int owned = ::fchown(handle, old.st_uid, old.st_gid);
    ::fchmod(handle, old.st_mode & 07777);
  }
  return FileError::None;
}

FileError PosixFiles::write(int handle, std::string_view bytes) {
  return fileErrorOf(writeAll(handle, bytes));
}

FileError PosixFiles::flush(int handle) { return ::fsync(handle) == 0 ? FileError::None : lastError(); }

// A close can be the first to report a failed write, on a network file system for instance, so its
// result counts.
FileError PosixFiles::close(int handle) { return ::close(handle) == 0 ? FileError::None : lastError(); }

FileError PosixFiles::rename(const std::string& from, const std::string& to) {
  // An existing file at `to` is replaced in one step; renameToFreeName is the one that refuses a
  // taken name.
  return ::rename(from.c_str(), to.c_str()) == 0 ? FileError::None : lastError();
}

FileError PosixFiles::flushFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileError::NotSupported;  // what cannot be opened cannot be flushed either
  // A new or renamed entry belongs to the folder's own data, which flushing the file alone need
  // not bring to the disk.
  const FileError error = flush(fd);
  ::close(fd);
  return error;
}

FileError PosixFiles::remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? FileError::None : lastError();
}

namespace {

// The process that holds a lock on the file open at fd, from the system's table of locks; -1 when
// it cannot be told.
long lockHolder(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return -1;
  std::string table;
  // A table over 4 << 20 bytes (4 MiB) comes back empty and without an error; the loop then finds
  // no line and the answer is still -1.
  if (readBoundedFile("/proc/locks", 4 << 20, table).error != FileError::None) return -1;
  char wanted[64];
  // major and minor may be macros (the page's C library).
  std::snprintf(wanted, sizeof wanted, " %02x:%02x:%llu ", static_cast<unsigned>(major(info.st_dev)),
                static_cast<unsigned>(minor(info.st_dev)), static_cast<unsigned long long>(info.st_ino));
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:01:5678 0 EOF"
  for (std::size_t at = 0; at < table.size();) {
    // A last line without '\n' gives npos, which min turns into the table's size; at then passes
    // the end and the loop stops.
    const std::size_t end = std::min(table.find('\n', at), table.size());
    const std::string line = table.substr(at, end - at);
    at = end + 1;
    const std::size_t device = line.find(wanted);
    // The table also lists record locks on the same file, which are not the kind claim() asks for.
    if (line.find(" FLOCK ") == std::string::npos || device == std::string::npos) continue;
    // The wanted text starts with a blank, so device is the blank after the process number. In the
    // line above it is 30, pidEnd is 29 and pidStart 25, and characters 26 to 29 give 1234.
    const std::size_t pidEnd = line.find_last_not_of(' ', device);
    const std::size_t pidStart = line.find_last_of(' ', pidEnd);
    if (pidEnd == std::string::npos || pidStart == std::string::npos) continue;
    long pid = 0;
    for (std::size_t i = pidStart + 1; i <= pidEnd; ++i) {
      if (line[i] < '0' || line[i] > '9') return -1;
      pid = pid * 10 + (line[i] - '0');
    }
    return pid;
  }
  return -1;
}

}  // namespace

// On Held the caller owns the handle, and closing it lets the lock go; on the other outcomes the
// file is closed here. The lock belongs to this one opening, so a second claim of the same path
// within this process is refused as well.
Claim PosixFiles::claim(const std::string& path) {
  Claim claim;
  // Never waiting on a pipe someone left there. A lock on the open file itself, not a file of its
  // own: nothing to remove, replace or leave behind. A file is opened for writing where it may be,
  // which a network file system's locks need; a folder cannot be, and there they fail.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    claim.error = lastError();
    return claim;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
    ::close(fd);
    claim.error = FileError::NotAFile;
    return claim;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    claim.outcome = Claim::Outcome::Held;
    claim.handle = fd;
    claim.error = FileError::None;
    return claim;
  }
  if (errno != EWOULDBLOCK) {
    // errno is read before the close below, which could change it. These four mean that the lock
    // cannot be had on this file at all, not that someone holds it.
    claim.error = errno == EBADF || errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP
                      ? FileError::NotSupported
                      : lastError();
    ::close(fd);
    return claim;
  }
  claim.outcome = Claim::Outcome::HeldByOther;
  // Needs fd still open. The holder may have let go since the refusal, and then it is -1.
  claim.holder = lockHolder(fd);
  claim.error = FileError::None;
  ::close(fd);
  return claim;
}

unsigned long PosixFiles::processId() { return static_cast<unsigned long>(::getpid()); }

bool PosixFiles::processRuns(unsigned long id) {
  // kill takes 0 for the caller's own process group, and a number beyond pid_t could turn negative
  // and name a group, so neither reaches it.
  if (id == 0 || id > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 sends nothing and only checks. A refusal for lack of rights still proves that the
  // process exists.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

BoundedRead readBoundedFrom(int fd, std::size_t limit, std::string& bytes) {
  bytes.clear();
  BoundedRead result;
  char buffer[65536];
  for (;;) {
    // Asks for one byte more than the limit, to tell a file that just fits from one too long. With
    // a limit of 10 and 10 bytes read, room is 1: end of file means it fits, an eleventh byte sets
    // tooLong. The limit must stay below the largest size_t, or the sum wraps.
    const std::size_t room = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, buffer, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result.error = lastError();
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) {
      result.tooLong = true;
      break;
    }
  }
  // The caller gets the whole content or none of it, never a part that could pass for the file.
  if (result.error != FileError::None || result.tooLong) bytes.clear();
  return result;
}

// Unlike readFile, this accepts pipes and devices and refuses only folders. Too long a content is
// told by tooLong alone, with error left at None, so callers have to look at both.
BoundedRead readBoundedFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  BoundedRead result;
  // Not blocking at the open, so a pipe nobody writes to cannot hold the program up there.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = lastError();
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = lastError();
  } else if (S_ISDIR(info.st_mode)) {
    result.error = FileError::NotAFile;
  } else {
    // A pipe's writer may take its time: from here on, reads wait for it.
    if (!S_ISREG(info.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = readBoundedFrom(fd, limit, bytes);
  }
  ::close(fd);
  return result;
}

namespace {

std::vector<std::string>& keptBooks() {
  // Made at the first call, so a book can be registered however early in the program's start.
  static std::vector<std::string> books;
  return books;
}

}  // namespace

void keepFromOutputs(const std::string& bookPath) { keptBooks().push_back(bookPath); }

FileError refusedOutput(const std::string& path) {
  PosixFiles files;
  return takesABooksPlace(files, keptBooks(), path) ? FileError::IsTheBook : FileError::None;
}

FileError writeFileInPlace(const std::string& path, std::string_view bytes, NewFiles newFiles) {
  PosixFiles files(newFiles);
  return replaceOutputFile(files, keptBooks(), path, bytes);
}

FileError writeNewFile(const std::string& path, std::string_view bytes, NewFiles newFiles) {
  PosixFiles files(newFiles);
  return createOutputFile(files, keptBooks(), path, bytes);
}

// The first attempt has no number: "shot" and ".png" give shot.png, then shot-2.png, shot-3.png.
std::string numberedFileName(std::string_view stem, int attempt, std::string_view extension) {
  std::string name(stem);
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += extension;
  return name;
}

NewFileWritten writeUnderFreeName(const std::string& folder, std::string_view stem,
                                  std::string_view extension, std::string_view bytes, NewFiles newFiles,
                                  int attempts) {
  // Starting from Exists lets the loop run a first time; after that only a taken name leads to
  // another attempt, and other errors end it. With attempts below 1 nothing is written and the
  // result is Exists.
  NewFileWritten written{FileError::Exists, {}};
  for (int attempt = 1; attempt <= attempts && written.error == FileError::Exists; ++attempt) {
    written.path = joinPath(folder, numberedFileName(stem, attempt, extension));
    written.error = writeNewFile(written.path, bytes, newFiles);
  }
  if (written.error != FileError::None) written.path.clear();
  return written;
}

FileError makeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 ? FileError::None : lastError();
}

// Works from the top down: each call first sees to its parent, then makes its own folder. With
// only /a there, /a/b/c makes /a/b and then /a/b/c. Folders already made stay when a later one
// fails.
FileError makeFolders(const std::string& path) {
  PosixFiles files;
  if (path.empty() || files.kindOf(path) == EntryKind::Folder) return FileError::None;
  const std::string parent = parentOf(path);
  if (parent != path && !parent.empty()) {
    if (const FileError error = makeFolders(parent); error != FileError::None) return error;
  }
  const FileError error = makeFolder(path);
  // Made meanwhile by another process, or a name that only ends in a slash: a folder all the same.
  return error == FileError::Exists && files.kindOf(path) == EntryKind::Folder ? FileError::None : error;
}

FileError removeFolder(const std::string& path) {
  // rmdir takes only an empty folder; one with entries stays and, as ENOTEMPTY is not in
  // fileErrorOf's list, gives Other.
  return ::rmdir(path.c_str()) == 0 ? FileError::None : lastError();
}

FileError renameToFreeName(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // The kernel checks the name and renames in one step, so no other process can take the name in
  // between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return FileError::None;
  // The file system does not know the flag, or the kernel does not know the call.
  if (errno == EINVAL || errno == ENOSYS) return FileError::NotSupported;
  return errno == ENOTEMPTY ? FileError::Exists : lastError();
#else
  (void)from, (void)to;
  return FileError::NotSupported;  // a C library without the call (the page's)
#endif
}

// Returns null on success, else the message to show.
const char* readHostFile(const std::string& path, std::string& bytes, std::size_t limit) {
  PosixFiles files;
  const FileError error = files.readFile(path, bytes, limit);
  if (error == FileError::None) return nullptr;
  // As on the drive, a missing folder is not a missing file.
  const std::string parent = parentOf(path);
  // A bare file name has an empty parent, which stands for the working folder.
  if (error == FileError::NoEntry && files.kindOf(parent.empty() ? "." : parent) != EntryKind::Folder) {
    return "Path not found";
  }
  return error == FileError::NotAFile ? "Path/File access error" : loadErrorText(error);
}

}  // namespace tesorivo
