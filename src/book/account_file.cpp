#include "book/account_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "console/errors.hpp"
#include "console/number_text.hpp"

namespace tesorivo {

namespace {

namespace fs = std::filesystem;

constexpr char kEndOfFile = 26;  // Ctrl-Z

// Takes items from the file's bytes the way the account file has always been read: each read
// starts where the previous one stopped, whatever the lines are.
class ItemReader {
 public:
  ItemReader(std::string_view bytes, std::string_view where)
      : bytes_(bytes.substr(0, bytes.find(kEndOfFile))), where_(where) {}

  double number() {
    startItem();
    while (!atEnd() && !isLineEnd(peek()) && peek() != ' ' && peek() != ',') ++pos_;
    const std::string_view text = bytes_.substr(itemStart_, pos_ - itemStart_);
    if (!atEnd()) {
      if (peek() == ',') {
        ++pos_;
      } else if (isLineEnd(peek())) {
        consumeLineEnd();
      } else {
        endAfterBlanks();
      }
    }
    const NumberReading reading = readNumberChecked(text);
    if (reading.status == NumberStatus::Overflow) fail("Overflow", itemStart_);
    if (reading.status == NumberStatus::TypeMismatch) fail("Type mismatch", itemStart_);
    return reading.value;
  }

  // A number that indexes a table: refused when it would fall outside lowest to 50.
  double index(int lowest) {
    const double value = number();
    if (!std::isfinite(value) || std::nearbyint(value) < lowest || std::nearbyint(value) > kLastSlot) {
      fail("Subscript out of range", itemStart_);
    }
    return value;
  }

  std::string name() {
    startItem();
    if (peek() == '"') {
      ++pos_;
      const std::size_t close = bytes_.find('"', pos_);
      if (close == std::string_view::npos) {
        std::string text(bytes_.substr(pos_));
        pos_ = bytes_.size();
        return text;
      }
      std::string text(bytes_.substr(pos_, close - pos_));
      pos_ = close + 1;
      endAfterBlanks();
      return text;
    }
    while (!atEnd() && !isLineEnd(peek()) && peek() != ',') ++pos_;
    std::string_view text = bytes_.substr(itemStart_, pos_ - itemStart_);
    if (!atEnd()) {
      if (peek() == ',') {
        ++pos_;
      } else {
        consumeLineEnd();
      }
    }
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    text.remove_prefix(first);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }

 private:
  // A lone line feed ends a line as a carriage return does, so files from other systems read too.
  static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
  bool atEnd() const { return pos_ >= bytes_.size(); }
  char peek() const { return bytes_[pos_]; }
  void skipBlanks() {
    while (!atEnd() && peek() == ' ') ++pos_;
  }

  void startItem() {
    skipBlanks();
    itemStart_ = pos_;
    if (atEnd()) fail("Input past end of file", pos_);
  }

  void consumeLineEnd() {
    if (peek() == '\r') {
      ++pos_;
      if (!atEnd() && peek() == '\n') ++pos_;
    } else {
      ++pos_;
    }
  }

  // After an item that ended at a blank or a closing quote: its separator belongs to it.
  void endAfterBlanks() {
    skipBlanks();
    if (atEnd()) return;
    if (peek() == ',') {
      ++pos_;
    } else if (isLineEnd(peek())) {
      consumeLineEnd();
    }
  }

  int lineAt(std::size_t at) const {
    int line = 1;
    for (std::size_t i = 0; i < at && i < bytes_.size(); ++i) {
      if (bytes_[i] == '\n' || (bytes_[i] == '\r' && (i + 1 >= bytes_.size() || bytes_[i + 1] != '\n')))
        ++line;
    }
    return line;
  }

  [[noreturn]] void fail(std::string_view text, std::size_t at) const {
    throw FatalError{std::string(text), std::string(where_) + ", line " + std::to_string(lineAt(at))};
  }

  std::string_view bytes_;
  std::string_view where_;
  std::size_t pos_ = 0;
  std::size_t itemStart_ = 0;
};

// The last index a table is written up to; out-of-range values never come from a load.
int writtenLast(double lastIndex) {
  if (!std::isfinite(lastIndex)) return -1;
  const double rounded = std::nearbyint(lastIndex);
  if (rounded < -1) return -1;
  return rounded > kLastSlot ? kLastSlot : static_cast<int>(rounded);
}

// Names the reader would split or trim are written between double quotes; all others as they are.
bool needsQuotes(const std::string& name) {
  if (name.empty()) return false;
  return name.front() == ' ' || name.front() == '\t' || name.back() == ' ' ||
         name.find_first_of(",\r\n") != std::string::npos;
}

void appendNumberLine(std::string& out, double value) {
  out += freeNumberText(value);
  out += " \r\n";
}

// An index must name the same entry once read back. Its 16-digit free form can land on a half that
// rounds the other way (1.4999999999999998 gives "1.5", read as 2); such an index is written as the
// whole number it stands for.
void appendIndexLine(std::string& out, double index) {
  const double back = readNumber(freeNumberText(index));
  const bool moves = std::isfinite(index) && std::nearbyint(back) != std::nearbyint(index);
  appendNumberLine(out, moves ? std::nearbyint(index) : index);
}

void appendNameLines(std::string& out, const NameTable& table, double lastIndex) {
  for (int j = 0; j <= writtenLast(lastIndex); ++j) {
    const std::string& name = table[static_cast<std::size_t>(j)];
    if (needsQuotes(name)) {
      out += '"';
      out += name;
      out += '"';
    } else {
      out += name;
    }
    out += "\r\n";
  }
}

// A number the file could not give back (the reader refuses it as "Overflow").
bool holdsNonFinite(const AccountBook& book) {
  if (!std::isfinite(book.lastBankNameIndex) || !std::isfinite(book.lastAccountNameIndex) ||
      !std::isfinite(book.lastRecordIndex)) {
    return true;
  }
  for (int r = 0; r <= writtenLast(book.lastRecordIndex); ++r) {
    for (double field : book.records[static_cast<std::size_t>(r)].fields) {
      if (!std::isfinite(field)) return true;
    }
  }
  return false;
}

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

// The temporary copy, removed unless it has been renamed into place.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Creates a new file beside target; the error number on failure.
  int create(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + counter.fetch_add(1) * 40503u;
      std::string suffix(6, '0');
      for (char& c : suffix) {
        c = kDigits[seed % 36];
        seed /= 36;
      }
      fs::path candidate = target;
      candidate += "." + suffix;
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

int writeAll(const SaveCalls& calls, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = calls.write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

long hostWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

}  // namespace

std::string accountFileBytes(const AccountBook& book) {
  std::string out;
  appendIndexLine(out, book.lastBankNameIndex);
  appendIndexLine(out, book.lastAccountNameIndex);
  appendIndexLine(out, book.lastRecordIndex);
  appendNameLines(out, book.bankNames, book.lastBankNameIndex);
  appendNameLines(out, book.accountNames, book.lastAccountNameIndex);
  for (int r = 0; r <= writtenLast(book.lastRecordIndex); ++r) {
    const AccountRecord& record = book.records[static_cast<std::size_t>(r)];
    appendIndexLine(out, record[bankNameIndex]);
    appendIndexLine(out, record[accountNameIndex]);
    for (int field = creditRate; field < kFieldCount; ++field) appendNumberLine(out, record[field]);
  }
  return out;
}

void readAccountBytes(std::string_view bytes, AccountBook& book, std::string_view where) {
  ItemReader in(bytes, where);
  AccountBook next = book;
  next.lastBankNameIndex = in.index(-1);
  next.lastAccountNameIndex = in.index(-1);
  next.lastRecordIndex = in.index(-1);
  for (int j = 0; j <= roundedIndex(next.lastBankNameIndex); ++j) {
    next.bankNames[static_cast<std::size_t>(j)] = in.name();
  }
  for (int j = 0; j <= roundedIndex(next.lastAccountNameIndex); ++j) {
    next.accountNames[static_cast<std::size_t>(j)] = in.name();
  }
  for (int r = 0; r <= next.lastRecord(); ++r) {
    AccountRecord& record = next.records[static_cast<std::size_t>(r)];
    record[bankNameIndex] = in.index(0);
    record[accountNameIndex] = in.index(0);
    for (int field = creditRate; field < kFieldCount; ++field) record[field] = in.number();
  }
  book = std::move(next);
}

void loadAccountFile(const DriveC& drive, std::string_view dosPath, AccountBook& book) {
  auto fail = [&](const char* text) { throw FatalError{text, drive.describe(dosPath)}; };
  const DriveC::Resolved resolved = drive.resolve(dosPath);
  if (resolved.lookup == DriveC::Lookup::PathMissing) fail("Path not found");
  if (resolved.lookup == DriveC::Lookup::FileMissing) fail("File not found");

  // Non-blocking, so that a pipe in the file's place cannot hold the program up.
  const int fd = ::open(resolved.hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(loadErrorText(errno));
  std::string bytes;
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
  if (error != 0) fail(error == EISDIR ? "Path/File access error" : loadErrorText(error));
  readAccountBytes(bytes, book, drive.describe(dosPath));
}

const SaveCalls& hostSaveCalls() {
  static const SaveCalls calls{hostWrite, ::fsync, ::rename};
  return calls;
}

void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book) {
  saveAccountFile(drive, dosPath, book, hostSaveCalls());
}

void saveAccountFile(const DriveC& drive, std::string_view dosPath, const AccountBook& book,
                     const SaveCalls& calls) {
  auto fail = [&](const char* text) { throw FatalError{text, drive.describe(dosPath)}; };
  if (holdsNonFinite(book)) fail("Overflow");
  const std::string bytes = accountFileBytes(book);

  const DriveC::Resolved resolved = drive.resolve(dosPath);
  if (resolved.lookup == DriveC::Lookup::PathMissing) fail("Path not found");
  const fs::path target =
      resolved.lookup == DriveC::Lookup::Found ? followLinks(resolved.hostPath) : resolved.hostPath;
  if (target.empty()) fail("Path/File access error");

  struct stat old {};
  const bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) fail("Path/File access error");

  TemporaryFile temporary;
  if (const int error = temporary.create(target)) fail(saveErrorText(error));
  if (hadOld) ::fchmod(temporary.fd(), old.st_mode & 07777);
  if (const int error = writeAll(calls, temporary.fd(), bytes)) fail(saveErrorText(error));
  if (calls.sync(temporary.fd()) != 0) fail(saveErrorText(errno));
  if (const int error = temporary.close()) fail(saveErrorText(error));
  if (calls.rename(temporary.path().c_str(), target.c_str()) != 0) fail(saveErrorText(errno));
  temporary.keep();

  // The rename itself reaches the disk only with its folder.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const int synced = calls.sync(dirFd);
  const int error = errno;
  ::close(dirFd);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) fail(saveErrorText(error));
}

}  // namespace tesorivo
