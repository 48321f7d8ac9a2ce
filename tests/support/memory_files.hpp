#pragma once
// The host's files kept in memory, for the core's tests: a second implementation of drive C:'s door
// that fails on demand and can be killed between any two steps, so that what a save promises is
// tested on every step without a real disk.
//
// What reaches the disk is kept apart from what the process sees: a file's bytes reach it with
// flush, a folder's names (a new file, a rename, a removal) with flushFolder of that folder. crash()
// forgets everything else, as a power cut would.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host_files.hpp"

namespace tesorivo::test {

class MemoryFiles : public HostFiles {
 public:
  // The calls that change something, which faults and kills count.
  enum class Step { Create, Write, Flush, Close, Rename, FlushFolder, Remove, Claim };

  // Thrown by the step a kill stands before: the process died there.
  struct Killed {};

  MemoryFiles();

  // ---- Setting up, all of it on the disk at once.
  void putFolder(const std::string& path);                        // and the folders above it
  void putFile(const std::string& path, std::string_view bytes);  // and the folders above it
  void putLink(const std::string& path, const std::string& target);
  void putHardLink(const std::string& path, const std::string& existing);  // one file, two names
  void putOther(const std::string& path);                                  // a device or a pipe
  void erase(const std::string& path);                                     // and everything under it
  // Mode bits of a file or folder, as a copy made `like` it takes them.
  void setMode(const std::string& path, unsigned mode);
  unsigned modeOf(const std::string& path) const;
  // This process may not write the file, or make or remove names in the folder.
  void denyWrites(const std::string& path);
  // Another process holds the claim on the file or folder at this path (whatever its name).
  void claimedBy(const std::string& path, long pid);
  // The process of that number runs no more.
  void processEnded(unsigned long pid) { ended_.insert(pid); }

  // ---- Looking, as the process sees it now.
  std::optional<std::string> contents(const std::string& path) const;  // links followed
  std::vector<std::string> namesIn(const std::string& folder) const;   // sorted
  bool exists(const std::string& path) const;

  // ---- Faults.
  // The nth call of the step from now fails with error, once. A failing Write writes nothing.
  void failAt(Step step, FileError error, int nth = 1);
  // Writes take at most this many bytes more, then fail with NoSpace.
  void limitSpace(std::size_t bytes);
  // The step numbered `step` (1-based, counting every step of every kind from now) throws Killed
  // before it does anything.
  void killAt(int step);
  // What the process sees becomes what reached the disk; open handles and a kill to come are gone.
  void crash();
  // The steps made so far, as names ("create /C/QUIRVAL/QUIRVAL.NLS.tesorivo-1-ABCDEF.tmp").
  const std::vector<std::string>& steps() const { return steps_; }

  // ---- The door.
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
  Claim claim(const std::string& path) override;
  unsigned long processId() override { return 4242; }
  bool processRuns(unsigned long pid) override { return ended_.count(pid) == 0; }

 private:
  struct Node {
    EntryKind kind = EntryKind::File;
    std::string bytes;      // as the process sees them
    std::string diskBytes;  // as they reached the disk
    std::string linkTarget;
    unsigned mode = 0644;
  };
  using Tree = std::map<std::string, int>;  // path to node

  // Counts a step; throws Killed or gives the injected failure.
  FileError step(Step step, const std::string& what);
  const Node* nodeAt(const std::string& path, bool followLinks) const;
  int idAt(const std::string& path) const;               // links followed; 0 when nothing is there
  std::string resolved(const std::string& path) const;   // links followed, "" when they lead nowhere
  FileError folderError(const std::string& path) const;  // for a new name in path's folder
  int newNode(EntryKind kind);

  std::map<int, Node> nodes_;
  Tree seen_;                        // what the process sees
  Tree disk_;                        // what reached the disk
  std::map<int, int> open_;          // handle to node
  std::map<int, int> claims_;        // handle to the node claimed
  std::map<int, long> otherClaims_;  // node to the process that holds it
  std::set<unsigned long> ended_;
  std::set<std::string> denied_;
  int nextNode_ = 1;
  int nextHandle_ = 3;
  struct Fault {
    Step step;
    FileError error;
    int countdown;
  };
  std::vector<Fault> faults_;
  std::optional<std::size_t> space_;
  int killAt_ = 0;
  bool dead_ = false;  // killed: nothing happens any more until crash()
  int stepCount_ = 0;
  std::vector<std::string> steps_;
};

}  // namespace tesorivo::test
