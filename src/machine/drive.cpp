#include "machine/drive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "machine/write_all.hpp"

namespace tesorivo {

namespace {

namespace fs = std::filesystem;

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

bool isDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool entryExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A name that could leave the folder it is looked up in, or that the host cannot hold.
bool unsafeName(std::string_view name) {
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
         name.find('\0') != std::string_view::npos;
}

// The entry of `dir` that the DOS name `name` stands for. A folder must be a directory; a file may
// be anything, so that opening it reports what is wrong with it.
std::optional<fs::path> findEntry(const fs::path& dir, std::string_view name, bool folder) {
  const fs::path exact = dir / fs::path(std::string(name));
  if (folder ? isDirectory(exact) : entryExists(exact)) return exact;

  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (!equalIgnoringAsciiCase(candidate, name)) continue;
    if (folder && !isDirectory(it->path())) continue;
    // std::string orders like memcmp, that is by unsigned bytes.
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return dir / fs::path(*best);
}

const char* loadErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
      return "Permission denied";
    default:
      return "Path/File access error";
  }
}

// The real file behind a chain of symbolic links, so that a save replaces the file and keeps the
// link. Empty when the chain does not end.
fs::path followLinks(fs::path p) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return {};
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return {};
}

// A save's copy of FILE is FILE.tesorivo-PID-XXXXXX.tmp until it is renamed into place.
constexpr std::string_view kCopyMark = ".tesorivo-";
constexpr std::string_view kCopyEnd = ".tmp";

bool isCopyOf(std::string_view name, std::string_view file) {
  return name.size() > file.size() + kCopyMark.size() + kCopyEnd.size() &&
         name.substr(0, file.size()) == file && name.substr(file.size(), kCopyMark.size()) == kCopyMark &&
         name.substr(name.size() - kCopyEnd.size()) == kCopyEnd;
}

// The temporary copy, removed unless it has been renamed into place.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Creates a new file beside target, named after it, the program and the process; the error
  // number on failure.
  int create(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const unsigned pid = static_cast<unsigned>(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned seed = pid * 2654435761u + counter.fetch_add(1) * 40503u;
      std::string suffix(6, '0');
      for (char& c : suffix) {
        c = kDigits[seed % 36];
        seed /= 36;
      }
      fs::path candidate = target;
      candidate += std::string(kCopyMark) + std::to_string(pid) + "-" + suffix + std::string(kCopyEnd);
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  int close() {
    const int status = ::close(fd_);
    fd_ = -1;
    return status == 0 ? 0 : errno;
  }
  void keep() { path_.clear(); }

 private:
  int fd_ = -1;
  fs::path path_;
};

}  // namespace

const char* saveErrorText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case ENOENT:
    case ENOTDIR:
      return "Path not found";
    default:
      return "Path/File access error";
  }
}

DriveC::Resolved DriveC::resolve(std::string_view dosPath) const {
  Resolved result{Lookup::PathMissing, root_};
  if (dosPath.size() < 3 || upperAscii(dosPath[0]) != 'C' || dosPath[1] != ':' || dosPath[2] != '\\') {
    return result;
  }
  std::vector<std::string_view> names;
  for (std::string_view rest = dosPath.substr(3);;) {
    const std::size_t cut = rest.find('\\');
    names.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }

  fs::path dir = root_;
  bool dirFound = isDirectory(root_);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<fs::path> next;
    if (dirFound && !unsafeName(names[i])) next = findEntry(dir, names[i], true);
    if (next) {
      dir = *next;
    } else {
      // Kept only for reports: the rest of the path as the program spells it.
      dirFound = false;
      dir /= fs::path(std::string(names[i]));
    }
  }
  const std::string_view file = names.back();
  if (!dirFound || unsafeName(file)) {
    result.hostPath = dir / fs::path(std::string(file));
    return result;
  }
  if (std::optional<fs::path> found = findEntry(dir, file, false)) {
    result = {Lookup::Found, *found};
  } else {
    result = {Lookup::FileMissing, dir / fs::path(std::string(file))};
  }
  return result;
}

std::string DriveC::describe(std::string_view dosPath) const {
  std::string host = resolve(dosPath).hostPath.string();
  for (char& c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '?';
  }
  std::string text(dosPath);
  text += " [";
  text += host;
  text += ']';
  return text;
}

const FileCalls& hostFileCalls() {
  static const FileCalls calls{hostWrite, ::fsync, ::rename};
  return calls;
}

const char* DriveC::readFile(std::string_view dosPath, std::string& bytes) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  if (claimFd_ >= 0) removeStaleCopies(resolved.hostPath);
  if (resolved.lookup == Lookup::FileMissing) return "File not found";
  return readHostFile(resolved.hostPath, bytes);
}

const char* readHostFile(const std::filesystem::path& path, std::string& bytes) {
  // Non-blocking, so that a pipe in the file's place cannot hold the program up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // As on the drive, a missing folder is not a missing file.
    const int error = errno;
    if (error == ENOENT && !isDirectory(path.parent_path().empty() ? fs::path(".") : path.parent_path())) {
      return "Path not found";
    }
    return loadErrorText(error);
  }
  bytes.clear();
  int error = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EISDIR;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  if (error != 0) return error == EISDIR ? "Path/File access error" : loadErrorText(error);
  return nullptr;
}

const char* DriveC::replaceFile(std::string_view dosPath, std::string_view bytes) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  const fs::path target =
      resolved.lookup == Lookup::Found ? followLinks(resolved.hostPath) : resolved.hostPath;
  if (target.empty()) return "Path/File access error";

  struct stat old {};
  const bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) return "Path/File access error";
  // The copy is renamed over the file, which only needs the folder to be writable: the file must be
  // one this process may write, as writing it in place would need.
  if (hadOld && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return saveErrorText(errno);

  TemporaryFile temporary;
  if (const int error = temporary.create(target)) return saveErrorText(error);
  if (hadOld) {
    // The file keeps its owner and group where this process may give them, then its mode (a change
    // of owner may clear set-id bits).
    [[maybe_unused]] const int owned = ::fchown(temporary.fd(), old.st_uid, old.st_gid);
    ::fchmod(temporary.fd(), old.st_mode & 07777);
  }
  if (const int error = writeAll(temporary.fd(), bytes, calls_->write)) return saveErrorText(error);
  if (calls_->sync(temporary.fd()) != 0) return saveErrorText(errno);
  if (const int error = temporary.close()) return saveErrorText(error);
  if (calls_->rename(temporary.path().c_str(), target.c_str()) != 0) return saveErrorText(errno);
  temporary.keep();

  // The rename itself reaches the disk only with its folder.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return nullptr;
  const int synced = calls_->sync(dirFd);
  const int error = errno;
  ::close(dirFd);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) return saveErrorText(error);
  return nullptr;
}

void DriveC::removeStaleCopies(const fs::path& file) const {
  const fs::path target = followLinks(file);
  if (target.empty()) return;
  const std::string name = target.filename().string();
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isCopyOf(it->path().filename().string(), name)) continue;
    std::error_code removed;
    if (fs::is_regular_file(fs::symlink_status(it->path(), removed))) fs::remove(it->path(), removed);
  }
}

DriveC::~DriveC() {
  if (claimFd_ >= 0) ::close(claimFd_);
}

long DriveC::claim() {
  if (claimFd_ >= 0) return 0;
  const fs::path lockPath = root_ / kClaimFileName;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return 0;  // a folder that cannot hold the claim cannot hold a save either
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_SETLK, &lock) == 0) {
    claimFd_ = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
      const int done = writeAll(fd, pid);
    return 0;
  }
  struct flock holder {};
  holder.l_type = F_WRLCK;
  holder.l_whence = SEEK_SET;
  const bool known = ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
  ::close(fd);
  return known ? static_cast<long>(holder.l_pid) : -1;
}

}  // namespace tesorivo
