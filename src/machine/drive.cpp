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

// The strict size test keeps the three parts from overlapping and demands at least one character
// between mark and end. For BOOK.DAT, the name BOOK.DAT.tesorivo-12-Z10000.tmp matches; the text
// between is not examined.
bool isCopyOf(std::string_view name, std::string_view file) {
  return name.size() > file.size() + kCopyMark.size() + kCopyEnd.size() &&
         name.substr(0, file.size()) == file && name.substr(file.size(), kCopyMark.size()) == kCopyMark &&
         name.substr(name.size() - kCopyEnd.size()) == kCopyEnd;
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
      // The counter moves on with each attempt, so a retry gets another seed; unsigned overflow
      // merely wraps.
      unsigned seed = static_cast<unsigned>(pid) * 2654435761u + counter.fetch_add(1) * 40503u;
      std::string suffix(6, '0');
      for (char& c : suffix) {
        // Writes the seed in base 36, lowest digit first: a seed of 71 gives Z, then 1, then
        // zeros, so Z10000.
        c = kDigits[seed % 36];
        seed /= 36;
      }
      const std::string candidate =
          target + std::string(kCopyMark) + std::to_string(pid) + "-" + suffix + std::string(kCopyEnd);
      const FileError error = files_.createFile(candidate, like, handle_);
      if (error == FileError::None) {
        path_ = candidate;
        return FileError::None;
      }
      // Whatever a failed createFile left here must not reach the destructor's close.
      handle_ = -1;
      // Only a taken name is worth another attempt; after 100 of them the caller gets Exists.
      if (error != FileError::Exists) return error;
    }
    return FileError::Exists;
  }
  int handle() const { return handle_; }
  const std::string& path() const { return path_; }
  FileError close() {
    // The handle is given up even when closing fails, so the destructor does not close it twice.
    // The error still matters to the caller, which then skips the rename.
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

// None would fall into the default text too, so callers test for success first.
const char* loadErrorText(FileError error) {
  switch (error) {
    case FileError::NoEntry:
      return "File not found";
    case FileError::NotAFolder:
      return "Path not found";
    case FileError::Denied:
      return "Permission denied";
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

const char* DriveC::readFile(std::string_view dosPath, std::string& bytes) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  // Without the claim a copy might belong to a save another process is still making. This comes
  // before the FileMissing answer so that copies are cleared even when the file itself is absent.
  if (claimHandle_ >= 0) removeStaleCopies(resolved.hostPath);
  if (resolved.lookup == Lookup::FileMissing) return "File not found";
  bytes.clear();
  const FileError error = files_->readFile(resolved.hostPath, bytes);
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

const char* DriveC::replaceFile(std::string_view dosPath, std::string_view bytes) const {
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) return "Path not found";
  // FileMissing goes through to here on purpose: the save then creates the file.
  const FileError error = replaceHostFile(*files_, resolved.hostPath, bytes);
  return error == FileError::None ? nullptr : saveErrorText(error);
}

void DriveC::removeStaleCopies(const std::string& file) const {
  // Copies are made beside the real file, so the links are followed as in replaceHostFile.
  const std::string target = followLinks(*files_, file);
  if (target.empty()) return;
  const std::string name = fileNameOf(target);
  const std::string folder = folderOf(target);
  std::vector<std::string> names;
  if (files_->listFolder(folder, names) != FileError::None) return;
  for (const std::string& entry : names) {
    if (!isCopyOf(entry, name)) continue;
    const std::string path = joinPath(folder, entry);
    // A folder or link whose name happens to match is left alone.
    if (files_->entryAt(path) == EntryKind::File) files_->remove(path);
  }
}

DriveC::~DriveC() {
  if (claimHandle_ >= 0) files_->close(claimHandle_);
}

DriveC::Claiming DriveC::claim(std::string_view dosPath) {
  Claiming result;
  const Resolved resolved = resolve(dosPath);
  if (resolved.lookup == Lookup::PathMissing) {
    result.outcome = Claiming::Outcome::NoFolder;
    return result;
  }
  const std::string book = followLinks(*files_, resolved.hostPath);
  // The claim file lies beside the real file, so paths that reach one file through different links
  // meet at the same claim. If the links do not end, the folder of the unresolved path serves.
  result.claimPath = joinPath(folderOf(book.empty() ? resolved.hostPath : book), kClaimFileName);
  // The object holds one handle at most; a repeated call reports Claimed without asking the host
  // again, which would overwrite the stored handle.
  if (claimHandle_ >= 0) {
    result.outcome = Claiming::Outcome::Claimed;
    return result;
  }
  const Claim claim = files_->claim(result.claimPath);
  result.error = claim.error;
  switch (claim.outcome) {
    case Claim::Outcome::Held:
      claimHandle_ = claim.handle;
      result.outcome = Claiming::Outcome::Claimed;
      break;
    case Claim::Outcome::HeldByOther:
      result.outcome = Claiming::Outcome::HeldByOther;
      result.holder = claim.holder;
      break;
    case Claim::Outcome::Unavailable:
      result.outcome = Claiming::Outcome::Impossible;
      break;
  }
  return result;
}

}  // namespace tesorivo
