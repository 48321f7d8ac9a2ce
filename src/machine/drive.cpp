#include "machine/drive.hpp"

#include <atomic>
#include <optional>
#include <vector>

namespace tesorivo {

namespace {

// Bytes above 127 pass unchanged, so accented letters in host names match only byte for byte,
// whatever the locale.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

// A name that could leave the folder it is looked up in, or that the host cannot hold.
bool unsafeName(std::string_view name) {
  // An empty name comes from a doubled or trailing backslash in the DOS path, as in C:\A\\B.
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
         name.find('\0') != std::string_view::npos;
}

// The folder a path's entry is in, "." for a bare name.
std::string folderOf(const std::string& path) {
  const std::string parent = parentOf(path);
  return parent.empty() ? std::string(".") : parent;
}

// A save's copy of FILE is FILE.tesorivo-PID-XXXXXX.tmp until it is renamed into place.
constexpr std::string_view kCopyMark = ".tesorivo-";
constexpr std::string_view kCopyEnd = ".tmp";
constexpr std::size_t kCopyTag = 6;

// The first bytes of a name, at most `most`, cut before a UTF-8 character's continuation bytes.
std::string_view cutName(std::string_view name, std::size_t most) {
  if (name.size() <= most) return name;
  std::size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// The new copy of a save, removed unless it has been renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(HostFiles& files) : files_(files) {}
  // Serves every early return of replaceHostFile: a handle still open is closed first, then a path
  // that keep has not cleared is removed.
  ~TemporaryFile() {
    if (handle_ >= 0) files_.close(handle_);
    if (!path_.empty()) files_.remove(path_);
  }
  // A second owner would close the same handle and remove the same path again.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates a new file beside target, named after it, the program and the process, with the owner
  // and mode of `like` when given.
  FileError create(const std::string& target, const std::string& like) {
    static std::atomic<unsigned> counter{0};
    constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const unsigned long pid = files_.processId();
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned seed = static_cast<unsigned>(pid) * 2654435761u + counter.fetch_add(1) * 40503u;
      std::string suffix(6, '0');
      for (char& c : suffix) {
        c = kDigits[seed % 36];
        seed /= 36;
      }
      const std::string candidate = joinPath(parentOf(target), copyNameOf(fileNameOf(target), pid, suffix));
      const FileError error = files_.createFile(candidate, like, handle_);
      if (error == FileError::None) {
        path_ = candidate;
        return FileError::None;
      }
      handle_ = -1;
      if (error != FileError::Exists) return error;
    }
    return FileError::Exists;
  }
  int handle() const { return handle_; }
  const std::string& path() const { return path_; }
  FileError close() {
    const FileError error = files_.close(handle_);
    handle_ = -1;
    return error;
  }
  void keep() { path_.clear(); }

 private:
  HostFiles& files_;
  int handle_ = -1;
  std::string path_;
};

// The real file behind a chain of symbolic links, so that a save replaces the file and keeps the
// link. Empty when the chain does not end.
std::string followLinks(HostFiles& files, std::string path) {
  // The limit ends a cycle such as A to B to A. A path that is not a link is returned even if
  // nothing exists there, so a save through a dangling link creates the link's target.
  for (int hop = 0; hop < 40; ++hop) {
    if (files.entryAt(path) != EntryKind::Link) return path;
    std::string to;
    if (!files.readLink(path, to)) return {};
    // A relative link counts from the folder of the link itself: /data/BOOK pointing to old/B
    // gives /data/old/B.
    path = !to.empty() && to[0] == '/' ? to : joinPath(parentOf(path), to);
  }
  return {};
}

}  // namespace

std::string joinPath(const std::string& folder, std::string_view name) {
  // No slash is put before a bare name, which would turn a relative path into one from the root.
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Gives "/data" for "/data/BOOK", "/" for "/BOOK" and an empty string for "BOOK"; folderOf turns
// the last into ".".
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string copyNameOf(std::string_view file, unsigned long process, std::string_view tag) {
  std::string end(kCopyMark);
  end += std::to_string(process);
  end += '-';
  end += tag;
  end += kCopyEnd;
  std::string name(cutName(file, kNameLimit > end.size() ? kNameLimit - end.size() : 0));
  return name + end;
}

bool isCopyOf(std::string_view name, std::string_view file, unsigned long* process) {
  if (name.size() < kCopyEnd.size() || name.substr(name.size() - kCopyEnd.size()) != kCopyEnd) return false;
  const std::size_t mark = name.rfind(kCopyMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view middle =
      name.substr(mark + kCopyMark.size(), name.size() - kCopyEnd.size() - mark - kCopyMark.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos) return false;
  // Six letters or digits as a write makes it; a shorter or longer one is taken as earlier sweeps took it.
  const std::string_view tag = middle.substr(dash + 1);
  if (tag.empty() || tag.size() > 2 * kCopyTag) return false;
  for (const char c : tag) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  unsigned long pid = 0;
  for (const char c : middle.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 999999999ul) return false;
    pid = pid * 10 + static_cast<unsigned long>(c - '0');
  }
  if (copyNameOf(file, pid, tag) != name) return false;
  if (process != nullptr) *process = pid;
  return true;
}

const char* loadErrorText(FileError error) {
  switch (error) {
    case FileError::NoEntry:
      return "File not found";
    case FileError::NotAFolder:
      return "Path not found";
    case FileError::Denied:
      return "Permission denied";
    case FileError::TooLarge:
      return "Out of memory";
    default:
      return "Path/File access error";
  }
}

// NoEntry speaks of the path here, unlike in loadErrorText, because a save may create a file that
// does not exist yet.
const char* saveErrorText(FileError error) {
  switch (error) {
    case FileError::NoSpace:
      return "Disk full";
    case FileError::Denied:
    case FileError::ReadOnly:
      return "Permission denied";
    case FileError::NoEntry:
    case FileError::NotAFolder:
      return "Path not found";
    default:
      return "Path/File access error";
  }
}

namespace {

// The entry of `dir` that the DOS name `name` stands for. A folder must be a directory; a file may
// be anything, so that opening it reports what is wrong with it.
std::optional<std::string> findEntry(HostFiles& files, const std::string& dir, std::string_view name,
                                     bool folder) {
  // An exact spelling wins without listing the folder, even if other entries differ from it only
  // in case.
  const std::string exact = joinPath(dir, name);
  if (folder ? files.kindOf(exact) == EntryKind::Folder : files.entryAt(exact) != EntryKind::Missing) {
    return exact;
  }
  // Of several matches the lowest in byte order is taken, so the choice does not depend on the
  // listing's order: Book.dat comes before book.dat.
  std::optional<std::string> best;
  std::vector<std::string> names;
  files.listFolder(dir, names);
  for (const std::string& candidate : names) {
    if (!equalIgnoringAsciiCase(candidate, name)) continue;
    if (folder && files.kindOf(joinPath(dir, candidate)) != EntryKind::Folder) continue;
    // std::string orders like memcmp, that is by unsigned bytes.
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return joinPath(dir, *best);
}

}  // namespace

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

  std::string dir = root_;
  bool dirFound = files_->kindOf(root_) == EntryKind::Folder;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<std::string> next;
    // Once a folder is missing no later name is looked up, since dir is then only text for
    // reports.
    if (dirFound && !unsafeName(names[i])) next = findEntry(*files_, dir, names[i], true);
    if (next) {
      dir = *next;
    } else {
      // Kept only for reports: the rest of the path as the program spells it.
      dirFound = false;
      dir = joinPath(dir, names[i]);
    }
  }
  const std::string_view file = names.back();
  if (!dirFound || unsafeName(file)) {
    result.hostPath = joinPath(dir, file);
    return result;
  }
  if (std::optional<std::string> found = findEntry(*files_, dir, file, false)) {
    result = {Lookup::Found, *found};
  } else {
    // The missing file keeps the program's spelling, and that is the name replaceFile creates.
    result = {Lookup::FileMissing, joinPath(dir, file)};
  }
  return result;
}

std::string DriveC::describe(std::string_view dosPath) const {
  std::string host = resolve(dosPath).hostPath;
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

const char* DriveC::readFile(std::string_view dosPath, std::string& bytes, std::size_t limit) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  if (claimHandle_ >= 0) removeStaleCopies(resolved.hostPath);
  if (resolved.lookup == Lookup::FileMissing) return "File not found";
  bytes.clear();
  const FileError error = files_->readFile(resolved.hostPath, bytes, limit);
  return error == FileError::None ? nullptr : loadErrorText(error);
}

// Until the rename the old file is not touched, so a failure in any step before it leaves the old
// contents in place and the temporary's destructor removes the copy.
FileError replaceHostFile(HostFiles& files, const std::string& path, std::string_view bytes) {
  const std::string target = followLinks(files, path);
  if (target.empty()) return FileError::Other;
  const EntryKind old = files.kindOf(target);
  const bool hadOld = old != EntryKind::Missing;
  if (hadOld && old != EntryKind::File) return FileError::NotAFile;
  // The copy is renamed over the file, which only needs the folder to be writable: the file must be
  // one this process may write, as writing it in place would need.
  if (hadOld) {
    if (const FileError error = files.mayWrite(target); error != FileError::None) return error;
  }

  TemporaryFile temporary(files);
  FileError error = temporary.create(target, hadOld ? target : std::string());
  if (error == FileError::None) error = files.write(temporary.handle(), bytes);
  // Flushed before the rename, or a crash could leave the file's name on data that never reached
  // the disk.
  if (error == FileError::None) error = files.flush(temporary.handle());
  if (error == FileError::None) error = temporary.close();
  if (error == FileError::None) error = files.rename(temporary.path(), target);
  if (error != FileError::None) return error;
  // After the rename the copy's name is no longer ours to remove; before it, every failure must
  // still remove it.
  temporary.keep();

  // The rename itself reaches the disk only with its folder.
  error = files.flushFolder(folderOf(target));
  // A file system that cannot flush a folder does not make the save fail. Any other error is
  // returned although the new contents are already in place under the target name.
  return error == FileError::NotSupported ? FileError::None : error;
}

FileError createHostFile(HostFiles& files, const std::string& path, std::string_view bytes) {
  int handle = -1;
  // Returns before the clean-up below, so a file that already had this name is not removed.
  if (const FileError error = files.createFile(path, std::string(), handle); error != FileError::None)
    return error;
  FileError error = files.write(handle, bytes);
  if (error == FileError::None) error = files.flush(handle);
  // Closes whatever happened before; the first error is the one reported, and a close that fails
  // counts as a failed write, so the file is removed.
  const FileError closed = files.close(handle);
  if (error == FileError::None) error = closed;
  if (error != FileError::None) files.remove(path);
  return error;
}

std::string makeCopyBeside(HostFiles& files, const std::string& path, FileError& error) {
  const std::string target = followLinks(files, path);
  if (target.empty()) {
    error = FileError::Other;
    return {};
  }
  TemporaryFile copy(files);
  error = copy.create(target, std::string());
  if (error == FileError::None) error = copy.close();
  if (error != FileError::None) return {};
  std::string made = copy.path();
  copy.keep();
  return made;
}

const char* DriveC::replaceFile(std::string_view dosPath, std::string_view bytes) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  const FileError error = replaceHostFile(*files_, resolved.hostPath, bytes);
  if (error != FileError::None) return saveErrorText(error);
  if (claimHandle_ >= 0) holdTheBook(resolved.hostPath);
  return nullptr;
}

namespace {

// Removes the copies of the file at path that writes killed half-way left beside it: all of them,
// or only those of processes that have ended.
void removeCopies(HostFiles& files, const std::string& file, bool onlyOfEndedProcesses) {
  const std::string target = followLinks(files, file);
  if (target.empty()) return;
  const std::string name = fileNameOf(target);
  const std::string folder = folderOf(target);
  std::vector<std::string> names;
  if (files.listFolder(folder, names) != FileError::None) return;
  for (const std::string& entry : names) {
    unsigned long process = 0;
    if (!isCopyOf(entry, name, &process)) continue;
    if (onlyOfEndedProcesses && (process == files.processId() || files.processRuns(process))) continue;
    const std::string path = joinPath(folder, entry);
    if (files.entryAt(path) == EntryKind::File) files.remove(path);
  }
}

}  // namespace

void DriveC::removeStaleCopies(const std::string& file) const {
  removeCopies(*files_, file, false);
  const std::string target = followLinks(*files_, file);
  const std::string oldClaim = joinPath(folderOf(target.empty() ? file : target), kOldClaimFileName);
  if (files_->entryAt(oldClaim) == EntryKind::File) files_->remove(oldClaim);
}

void DriveC::holdTheBook(const std::string& hostPath) const {
  const std::string book = followLinks(*files_, hostPath);
  if (book.empty() || files_->kindOf(book) != EntryKind::File) return;
  const Claim claim = files_->claim(book);
  if (claim.outcome != Claim::Outcome::Held) return;
  if (bookHandle_ >= 0) files_->close(bookHandle_);
  bookHandle_ = claim.handle;
}

DriveC::~DriveC() {
  if (bookHandle_ >= 0) files_->close(bookHandle_);
  if (claimHandle_ >= 0) files_->close(claimHandle_);
}

namespace {

// A claim that is not this process's, as the drive tells it.
DriveC::Claiming refusedClaim(const Claim& claim, DriveC::Claiming result) {
  result.error = claim.error;
  if (claim.outcome == Claim::Outcome::HeldByOther) {
    result.outcome = DriveC::Claiming::Outcome::HeldByOther;
    result.holder = claim.holder;
  } else {
    result.outcome = DriveC::Claiming::Outcome::Impossible;
  }
  return result;
}

}  // namespace

DriveC::Claiming DriveC::claim(std::string_view dosPath) {
  Claiming result;
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) {
    result.outcome = Claiming::Outcome::NoFolder;
    return result;
  }
  const std::string linked = followLinks(*files_, resolved.hostPath);
  const std::string book = linked.empty() ? resolved.hostPath : linked;
  result.claimPath = folderOf(book);
  if (claimHandle_ >= 0) {
    result.outcome = Claiming::Outcome::Claimed;
    return result;
  }
  const Claim folder = files_->claim(result.claimPath);
  // A file system that cannot lock a folder (a network one) leaves the book's file alone to hold.
  const bool folderLess =
      folder.outcome == Claim::Outcome::Unavailable && folder.error == FileError::NotSupported;
  if (folder.outcome != Claim::Outcome::Held && !folderLess) return refusedClaim(folder, result);
  auto letFolderGo = [&] {
    if (folder.outcome == Claim::Outcome::Held) files_->close(folder.handle);
  };
  // A book shared with another folder through a hard link is held there too. A book that cannot be
  // opened is the load's to report.
  Claim file;
  if (files_->kindOf(book) == EntryKind::File) {
    file = files_->claim(book);
    if (file.outcome == Claim::Outcome::HeldByOther) {
      letFolderGo();
      return refusedClaim(file, result);
    }
  }
  if (folderLess && file.outcome != Claim::Outcome::Held) return refusedClaim(folder, result);
  // Never held where no save could be made.
  if (const FileError error = files_->mayWrite(result.claimPath); error != FileError::None) {
    if (file.outcome == Claim::Outcome::Held) files_->close(file.handle);
    letFolderGo();
    result.outcome = Claiming::Outcome::Impossible;
    result.error = error;
    return result;
  }
  if (folder.outcome == Claim::Outcome::Held) {
    claimHandle_ = folder.handle;
    if (file.outcome == Claim::Outcome::Held) bookHandle_ = file.handle;
  } else {
    claimHandle_ = file.handle;  // the book's file alone; each save's new file is held beside it
  }
  result.outcome = Claiming::Outcome::Claimed;
  result.error = FileError::None;
  return result;
}

bool takesABooksPlace(HostFiles& files, const std::vector<std::string>& books, const std::string& path) {
  const std::string target = followLinks(files, path);
  if (target.empty()) return false;  // links without an end: the write fails on its own
  FileId targetId;
  const bool there = files.identify(target, targetId) == FileError::None;
  FileId folderId;
  const bool inAFolder = files.identify(folderOf(target), folderId) == FileError::None;
  for (const std::string& named : books) {
    const std::string book = followLinks(files, named);
    if (book.empty()) continue;
    FileId bookId;
    if (there && files.identify(book, bookId) == FileError::None && bookId == targetId) return true;
    FileId bookFolderId;
    if (inAFolder && equalIgnoringAsciiCase(fileNameOf(book), fileNameOf(target)) &&
        files.identify(folderOf(book), bookFolderId) == FileError::None && bookFolderId == folderId)
      return true;
  }
  // Another run's book: a file that run holds its claim on.
  if (!there || files.kindOf(target) != EntryKind::File) return false;
  const Claim claim = files.claim(target);
  if (claim.outcome == Claim::Outcome::Held) files.close(claim.handle);
  return claim.outcome == Claim::Outcome::HeldByOther;
}

FileError replaceOutputFile(HostFiles& files, const std::vector<std::string>& books, const std::string& path,
                            std::string_view bytes) {
  if (takesABooksPlace(files, books, path)) return FileError::IsTheBook;
  removeCopies(files, path, true);
  return replaceHostFile(files, path, bytes);
}

FileError createOutputFile(HostFiles& files, const std::vector<std::string>& books, const std::string& path,
                           std::string_view bytes) {
  if (takesABooksPlace(files, books, path)) return FileError::IsTheBook;
  return createHostFile(files, path, bytes);
}

}  // namespace tesorivo
