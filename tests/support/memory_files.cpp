/*
 * Plays a file system in memory and keeps two states of it: what a running program sees, and what
 * would survive a crash. seen_ and disk_ map paths to node ids, and a node holds its bytes as
 * written and as last flushed. The put functions fill both sides at once, while createFile, write,
 * rename and remove change the seen side; flush carries over a file's bytes, flushFolder a
 * folder's names, and crash() falls back to the disk side. Calls that write, flush or claim begin
 * in step(), which records them and can fail them or kill the run.
 */
#include "support/memory_files.hpp"

#include <algorithm>
#include <vector>

#include "machine/drive.hpp"

namespace tesorivo::test {

namespace {

// The path with "." and ".." taken out and no '/' doubled or at the end.
std::string normal(const std::string& path) {
  // "/a/./b//../c/" becomes "/a/c". A ".." with nothing left to drop is ignored, so "/.." is "/",
  // and an empty path becomes ".". The tree keys have this form, so look-ups must pass through
  // here too.
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string name = path.substr(at, slash - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = slash + 1;
  }
  std::string out = path.rfind('/', 0) == 0 ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : "/") + names[i];
  return out.empty() ? "." : out;
}

bool isIn(const std::string& path, const std::string& folder) { return parentOf(path) == folder; }

bool isUnder(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder == "/" ? folder : folder + "/", 0) == 0;
}

}  // namespace

MemoryFiles::MemoryFiles() {
  const int root = newNode(EntryKind::Folder);
  seen_["/"] = root;
  disk_["/"] = root;
}

int MemoryFiles::newNode(EntryKind kind) {
  const int id = nextNode_++;
  nodes_[id].kind = kind;
  if (kind == EntryKind::Folder) nodes_[id].mode = 0755;
  return id;
}

void MemoryFiles::putFolder(const std::string& path) {
  const std::string at = normal(path);
  if (at == "/" || at == ".") return;
  putFolder(parentOf(at));
  if (seen_.count(at) != 0 && nodes_[seen_[at]].kind == EntryKind::Folder) return;
  const int id = newNode(EntryKind::Folder);
  seen_[at] = id;
  disk_[at] = id;
}

void MemoryFiles::putFile(const std::string& path, std::string_view bytes) {
  const std::string at = normal(path);
  putFolder(parentOf(at));
  // A new node even over an existing name, so other hard links to the old node keep the old bytes.
  // Setting diskBytes as well lets the file survive crash() without a flush.
  const int id = newNode(EntryKind::File);
  nodes_[id].bytes = nodes_[id].diskBytes = std::string(bytes);
  seen_[at] = id;
  disk_[at] = id;
}

void MemoryFiles::putLink(const std::string& path, const std::string& target) {
  const std::string at = normal(path);
  putFolder(parentOf(at));
  const int id = newNode(EntryKind::Link);
  nodes_[id].linkTarget = target;
  seen_[at] = id;
  disk_[at] = id;
}

void MemoryFiles::putHardLink(const std::string& path, const std::string& existing) {
  const std::string at = normal(path);
  putFolder(parentOf(at));
  // Both names share one node, so bytes, mode and claims are common to them. at() throws
  // std::out_of_range if existing is missing.
  const int id = seen_.at(normal(existing));
  seen_[at] = id;
  disk_[at] = id;
}

void MemoryFiles::putOther(const std::string& path) {
  const std::string at = normal(path);
  putFolder(parentOf(at));
  const int id = newNode(EntryKind::Other);
  seen_[at] = id;
  disk_[at] = id;
}

void MemoryFiles::erase(const std::string& path) {
  const std::string at = normal(path);
  // Takes the path and what lies below it out of both trees. The nodes stay, so handles already
  // open still work.
  for (Tree* tree : {&seen_, &disk_}) {
    for (auto it = tree->begin(); it != tree->end();) {
      it = isUnder(it->first, at) ? tree->erase(it) : std::next(it);
    }
  }
}

void MemoryFiles::setMode(const std::string& path, unsigned mode) {
  if (const auto it = seen_.find(normal(path)); it != seen_.end()) nodes_[it->second].mode = mode;
}

unsigned MemoryFiles::modeOf(const std::string& path) const {
  const Node* node = nodeAt(path, true);
  return node != nullptr ? node->mode : 0;
}

// The checks compare resolved paths with this set, so name the real file or folder, not a link to
// it.
void MemoryFiles::denyWrites(const std::string& path) { denied_.insert(normal(path)); }

// Kept by node, so the path must exist by now, and the claim follows the file through renames and
// links. crash() leaves it standing, as another process would outlive this one.
void MemoryFiles::claimedBy(const std::string& path, long pid) { otherClaims_[idAt(path)] = pid; }

int MemoryFiles::idAt(const std::string& path) const {
  const auto it = seen_.find(resolved(path));
  return it == seen_.end() ? 0 : it->second;
}

// Follows links at the end of the path, not in its middle. With a link /a/l to "../b", "/a/l"
// turns into "/a/../b" and then "/b".
std::string MemoryFiles::resolved(const std::string& path) const {
  std::string at = normal(path);
  // The bound ends a circle of links: the empty result matches no key, so the path counts as
  // missing.
  for (int hop = 0; hop < 40; ++hop) {
    const auto it = seen_.find(at);
    if (it == seen_.end()) return at;
    const Node& node = nodes_.at(it->second);
    if (node.kind != EntryKind::Link) return at;
    const std::string& to = node.linkTarget;
    at = normal(!to.empty() && to[0] == '/' ? to : joinPath(parentOf(at), to));
  }
  return {};
}

const MemoryFiles::Node* MemoryFiles::nodeAt(const std::string& path, bool followLinks) const {
  const std::string at = followLinks ? resolved(path) : normal(path);
  const auto it = seen_.find(at);
  return it == seen_.end() ? nullptr : &nodes_.at(it->second);
}

std::optional<std::string> MemoryFiles::contents(const std::string& path) const {
  const Node* node = nodeAt(path, true);
  if (node == nullptr || node->kind != EntryKind::File) return std::nullopt;
  return node->bytes;
}

std::vector<std::string> MemoryFiles::namesIn(const std::string& folder) const {
  std::vector<std::string> names;
  const std::string at = resolved(folder);
  for (const auto& [path, id] : seen_) {
    if (path != "/" && isIn(path, at)) names.push_back(fileNameOf(path));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool MemoryFiles::exists(const std::string& path) const { return nodeAt(path, false) != nullptr; }

// nth counts steps of this kind from now on: 1 fails the next one.
void MemoryFiles::failAt(Step step, FileError error, int nth) { faults_.push_back({step, error, nth}); }

void MemoryFiles::limitSpace(std::size_t bytes) { space_ = bytes; }

void MemoryFiles::killAt(int step) { killAt_ = stepCount_ + step; }

void MemoryFiles::crash() {
  // A name not carried over by flushFolder is lost, and one removed or renamed without it comes
  // back. Handles and claims end with the process, while planned faults, the space limit and the
  // recorded steps remain.
  seen_ = disk_;
  for (auto& [id, node] : nodes_) node.bytes = node.diskBytes;
  open_.clear();
  claims_.clear();
  dead_ = false;
  killAt_ = 0;
}

FileError MemoryFiles::step(Step kind, const std::string& what) {
  // Killed unwinds through the code under test, whose clean-up may still call in here; refusing it
  // keeps the files as they stood at the kill.
  if (dead_) return FileError::Other;
  ++stepCount_;
  steps_.push_back(what);
  if (stepCount_ == killAt_) {
    dead_ = true;
    throw Killed{};
  }
  // A fault that fires ends the loop, and later ones do not count that step: with 1 and then 2
  // planned for Write, the first and third writes fail.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->step == kind && --it->countdown == 0) {
      const FileError error = it->error;
      faults_.erase(it);
      return error;
    }
  }
  return FileError::None;
}

// Why a name cannot be made or removed in the folder of path, or None.
FileError MemoryFiles::folderError(const std::string& path) const {
  const std::string folder = parentOf(normal(path));
  const Node* node = nodeAt(folder, true);
  if (node == nullptr) return FileError::NoEntry;
  if (node->kind != EntryKind::Folder) return FileError::NotAFolder;
  if (denied_.count(resolved(folder)) != 0) return FileError::Denied;
  return FileError::None;
}

EntryKind MemoryFiles::entryAt(const std::string& path) {
  const Node* node = nodeAt(path, false);
  return node == nullptr ? EntryKind::Missing : node->kind;
}

// Following links, this never answers Link: a link that leads nowhere or in a circle is Missing.
// entryAt does answer Link.
EntryKind MemoryFiles::kindOf(const std::string& path) {
  const Node* node = nodeAt(path, true);
  return node == nullptr ? EntryKind::Missing : node->kind;
}

bool MemoryFiles::readLink(const std::string& path, std::string& target) {
  const Node* node = nodeAt(path, false);
  if (node == nullptr || node->kind != EntryKind::Link) return false;
  target = node->linkTarget;
  return true;
}

FileError MemoryFiles::listFolder(const std::string& path, std::vector<std::string>& names) {
  const Node* node = nodeAt(path, true);
  if (node == nullptr) return FileError::NoEntry;
  if (node->kind != EntryKind::Folder) return FileError::NotAFolder;
  names = namesIn(path);
  return FileError::None;
}

FileError MemoryFiles::identify(const std::string& path, FileId& id) {
  const int node = idAt(path);
  if (node == 0) return FileError::NoEntry;
  id = {1, static_cast<unsigned long long>(node)};
  return FileError::None;
}

FileError MemoryFiles::readFile(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  const Node* node = nodeAt(path, true);
  if (node == nullptr) {
    // A file on the way stands where a folder should: as the system says, not a folder.
    for (std::string up = parentOf(normal(path)); !up.empty() && up != "/"; up = parentOf(up)) {
      // The nearest existing name decides: for /a/f/x/y with /a/f a file, /a/f/x is missing and
      // /a/f gives NotAFolder.
      const Node* above = nodeAt(up, true);
      if (above != nullptr)
        return above->kind == EntryKind::Folder ? FileError::NoEntry : FileError::NotAFolder;
    }
    return FileError::NoEntry;
  }
  if (node->kind != EntryKind::File) return FileError::NotAFile;
  if (node->bytes.size() > limit) return FileError::TooLarge;
  bytes = node->bytes;
  return FileError::None;
}

FileError MemoryFiles::mayWrite(const std::string& path) {
  return denied_.count(resolved(path)) != 0 ? FileError::Denied : FileError::None;
}

FileError MemoryFiles::createFile(const std::string& path, const std::string& like, int& handle) {
  if (const FileError error = step(Step::Create, "create " + normal(path)); error != FileError::None)
    return error;
  if (const FileError error = folderError(path); error != FileError::None) return error;
  const std::string at = normal(path);
  if (seen_.count(at) != 0) return FileError::Exists;
  const int id = newNode(EntryKind::File);
  if (!like.empty()) nodes_[id].mode = modeOf(like);
  // The name is entered on the seen side alone; flushFolder on its folder makes it last.
  seen_[at] = id;
  handle = nextHandle_++;
  open_[handle] = id;
  return FileError::None;
}

FileError MemoryFiles::write(int handle, std::string_view bytes) {
  if (const FileError error = step(Step::Write, "write " + std::to_string(bytes.size()));
      error != FileError::None)
    return error;
  const auto it = open_.find(handle);
  if (it == open_.end()) return FileError::Other;
  std::string& into = nodes_[it->second].bytes;
  // The part that fits is written before the error: with 10 left, writing 4 leaves 6, and then
  // writing 8 appends 6 and gives NoSpace.
  if (space_ && bytes.size() > *space_) {
    into.append(bytes.substr(0, *space_));
    space_ = 0;
    return FileError::NoSpace;
  }
  if (space_) *space_ -= bytes.size();
  into.append(bytes);
  return FileError::None;
}

FileError MemoryFiles::flush(int handle) {
  if (const FileError error = step(Step::Flush, "flush"); error != FileError::None) return error;
  const auto it = open_.find(handle);
  if (it == open_.end()) return FileError::Other;
  Node& node = nodes_[it->second];
  // Keeps the bytes, not the name: a new file also needs flushFolder, or crash() drops it.
  node.diskBytes = node.bytes;
  return FileError::None;
}

FileError MemoryFiles::close(int handle) {
  if (dead_) return FileError::Other;
  // Claims and files draw on one run of handle numbers. Releasing a claim is no step, so it is
  // neither recorded nor made to fail.
  if (claims_.erase(handle) != 0) return FileError::None;
  if (const FileError error = step(Step::Close, "close"); error != FileError::None) {
    open_.erase(handle);
    return error;
  }
  return open_.erase(handle) != 0 ? FileError::None : FileError::Other;
}

FileError MemoryFiles::rename(const std::string& from, const std::string& to) {
  if (const FileError error = step(Step::Rename, "rename " + normal(from) + " " + normal(to));
      error != FileError::None)
    return error;
  const std::string source = normal(from);
  const std::string target = normal(to);
  const auto it = seen_.find(source);
  if (it == seen_.end()) return FileError::NoEntry;
  if (const FileError error = folderError(target); error != FileError::None) return error;
  if (const auto there = seen_.find(target);
      there != seen_.end() && nodes_[there->second].kind == EntryKind::Folder)
    return FileError::NotAFile;
  // The id is copied before erase makes the iterator invalid. An old file at target just loses
  // this name; until the folder is flushed, a crash undoes the move.
  const int id = it->second;
  seen_.erase(it);
  seen_[target] = id;
  return FileError::None;
}

FileError MemoryFiles::flushFolder(const std::string& path) {
  if (const FileError error = step(Step::FlushFolder, "flush folder " + normal(path));
      error != FileError::None)
    return error;
  const std::string folder = resolved(path);
  // Names gone from seen_ leave disk_ first, then the present ones are copied. Direct entries
  // alone are touched, so a move between two folders needs both flushed.
  for (auto it = disk_.begin(); it != disk_.end();) {
    it = isIn(it->first, folder) && seen_.count(it->first) == 0 ? disk_.erase(it) : std::next(it);
  }
  for (const auto& [name, id] : seen_) {
    if (isIn(name, folder)) disk_[name] = id;
  }
  return FileError::None;
}

FileError MemoryFiles::remove(const std::string& path) {
  if (const FileError error = step(Step::Remove, "remove " + normal(path)); error != FileError::None)
    return error;
  if (const FileError error = folderError(path); error != FileError::None) return error;
  const auto it = seen_.find(normal(path));
  if (it == seen_.end()) return FileError::NoEntry;
  if (nodes_[it->second].kind == EntryKind::Folder) return FileError::NotAFile;
  // Handles still open on the node go on working, and disk_ keeps the name until flushFolder.
  seen_.erase(it);
  return FileError::None;
}

Claim MemoryFiles::claim(const std::string& path) {
  Claim claim;
  if (const FileError error = step(Step::Claim, "claim " + normal(path)); error != FileError::None) {
    claim.error = error;
    return claim;
  }
  const int node = idAt(path);
  if (node == 0) {
    claim.error = FileError::NoEntry;
    return claim;
  }
  const EntryKind kind = nodes_[node].kind;
  if (kind != EntryKind::File && kind != EntryKind::Folder) {
    claim.error = FileError::NotAFile;
    return claim;
  }
  // From here a refusal is an outcome, not an error: HeldByOther comes with error None and the
  // holder's process id.
  claim.error = FileError::None;
  if (const auto other = otherClaims_.find(node); other != otherClaims_.end()) {
    claim.outcome = Claim::Outcome::HeldByOther;
    claim.holder = other->second;
    return claim;
  }
  // As with the system's locks, a second claim of this process is refused as well.
  for (const auto& [handle, claimed] : claims_) {
    if (claimed == node) {
      claim.outcome = Claim::Outcome::HeldByOther;
      claim.holder = static_cast<long>(processId());
      return claim;
    }
  }
  claim.outcome = Claim::Outcome::Held;
  claim.handle = nextHandle_++;
  claims_[claim.handle] = node;
  return claim;
}

}  // namespace tesorivo::test
