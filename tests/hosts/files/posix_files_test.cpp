// Drive C: on a real disk, through the POSIX host files: whose the files it replaces are, who may
// replace them, what a killed save leaves, and one run per drive between processes.
#include "hosts/files/posix_files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/drive.hpp"
#include "support/host_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "C:\\QUIRVAL\\QUIRVAL.NLS";
using Outcome = DriveC::Claiming::Outcome;
constexpr uid_t kNobody = 65534;

// Runs `action` in a child process with the identity of the unprivileged user `nobody`; its
// result is the child's exit status. -1 when this process cannot change identity (not root).
int asNobody(const std::function<int()>& action) {
  if (::geteuid() != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(120);
    _exit(action());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 121;
}

// Whether a save is refused with "Permission denied" and leaves "old": as the user `nobody` when
// this process is root (root may write any file), else as this process.
bool refusedAsAUser(const DriveC& drive) {
  auto refused = [&] {
    const char* error = drive.replaceFile(kFile, "new");
    return error != nullptr && std::string(error) == "Permission denied" ? 0 : 1;
  };
  return (::geteuid() == 0 ? asNobody(refused) : refused()) == 0;
}

class DriveFiles : public ::testing::Test {
 protected:
  DriveFiles() {
    fs::create_directories(folder());
    ::chmod(dir_.path().c_str(), 0777);
    ::chmod(folder().c_str(), 0777);
  }
  fs::path root() const { return dir_.path() / "C"; }
  fs::path folder() const { return root() / "QUIRVAL"; }
  fs::path file() const { return folder() / "QUIRVAL.NLS"; }

  test::TempDir dir_;
  PosixFiles files_;
};

TEST_F(DriveFiles, AFileThisProcessMayNotWriteIsNotReplaced) {
  const bool privileged = ::geteuid() == 0;
  const uid_t user = privileged ? kNobody : ::geteuid();
  const gid_t group = privileged ? kNobody : ::getegid();
  test::writeFile(file(), "old");
  ASSERT_EQ(::chown(file().c_str(), user, group), 0);
  const DriveC drive(root().string(), files_);

  // Read-only for its owner, however writable the folder is.
  ::chmod(file().c_str(), 0444);
  EXPECT_TRUE(refusedAsAUser(drive));
  EXPECT_EQ(test::readFile(file()), "old");
  EXPECT_EQ(test::folderNames(folder()), std::vector<std::string>{"QUIRVAL.NLS"});

  // Another user's file.
  if (privileged) {
    ::chown(file().c_str(), 0, 0);
    ::chmod(file().c_str(), 0644);
    EXPECT_TRUE(refusedAsAUser(drive));
    EXPECT_EQ(test::readFile(file()), "old");
    EXPECT_EQ(test::folderNames(folder()), std::vector<std::string>{"QUIRVAL.NLS"});
    ::chown(file().c_str(), user, group);
  }

  // A writable file in a folder this process may not write: the copy cannot be made beside it.
  ::chmod(file().c_str(), 0644);
  ::chmod(folder().c_str(), privileged ? 0755 : 0555);
  EXPECT_TRUE(refusedAsAUser(drive));
  ::chmod(folder().c_str(), 0777);
  EXPECT_EQ(test::readFile(file()), "old");
  EXPECT_EQ(test::folderNames(folder()), std::vector<std::string>{"QUIRVAL.NLS"});
}

TEST_F(DriveFiles, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  test::writeFile(file(), "old");
  ASSERT_EQ(::chown(file().c_str(), kNobody, kNobody), 0);
  ::chmod(file().c_str(), 0640);
  const DriveC drive(root().string(), files_);
  ASSERT_EQ(drive.replaceFile(kFile, "new"), nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(test::readFile(file()), "new");
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A drive that makes its books private: a book it creates is the user's alone, whatever the umask
// lets, and one that was there keeps its mode through every save.
TEST_F(DriveFiles, ABookMadeAfreshIsPrivateAndAnExistingOneKeepsItsMode) {
  PosixFiles privateFiles(NewFiles::Private);
  const DriveC drive(root().string(), privateFiles);
  const mode_t umask = ::umask(0);
  ASSERT_EQ(drive.replaceFile(kFile, "new"), nullptr);
  EXPECT_EQ(test::fileMode(file()), 0600u);
  for (const mode_t mode : {0644u, 0640u, 0600u}) {
    ::chmod(file().c_str(), mode);
    ASSERT_EQ(drive.replaceFile(kFile, "again"), nullptr);
    EXPECT_EQ(test::fileMode(file()), mode);
  }
  // A picture or a report is for whoever the umask lets read it.
  ASSERT_EQ(writeFileInPlace((folder() / "picture.png").string(), "png"), FileError::None);
  EXPECT_EQ(test::fileMode(folder() / "picture.png"), 0666u);
  ::umask(umask);
}

TEST_F(DriveFiles, TheCopiesOfKilledSavesGoWhenAClaimedDriveReadsTheFileAgain) {
  test::writeFile(file(), "old");
  // A save killed half-way: its copy stays, named after the file, the program and the process.
  const pid_t child = ::fork();
  if (child == 0) {
    struct KilledMidWrite final : PosixFiles {
      FileError write(int, std::string_view) override {
        ::raise(SIGKILL);
        return FileError::Other;
      }
    } killedMidWrite;
    const DriveC drive(root().string(), killedMidWrite);
    [[maybe_unused]] const char* error = drive.replaceFile(kFile, "new");
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string copy = "QUIRVAL.NLS.tesorivo-" + std::to_string(child) + "-";
  std::vector<std::string> names = test::folderNames(folder());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].substr(0, copy.size()), copy);
  EXPECT_EQ(test::readFile(file()), "old");
  // Files that only look alike are never touched.
  test::writeFile(folder() / "QUIRVAL.NLS.bak", "keep");
  test::writeFile(folder() / "OTHER.NLS.tesorivo-1-AAAAAA.tmp", "keep");
  test::writeFile(folder() / "QUIRVAL.NLS.tesorivo-1-AAAAAA.tmp.orig", "keep");

  std::string bytes;
  {
    const DriveC unclaimed(root().string(), files_);
    ASSERT_EQ(unclaimed.readFile(kFile, bytes, 1 << 20), nullptr);
    EXPECT_EQ(test::folderNames(folder()).size(), 5u);  // another run may be saving
  }
  DriveC claimed(root().string(), files_);
  ASSERT_EQ(claimed.claim(kFile).outcome, Outcome::Claimed);
  ASSERT_EQ(claimed.readFile(kFile, bytes, 1 << 20), nullptr);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(test::folderNames(folder()),
            (std::vector<std::string>{"OTHER.NLS.tesorivo-1-AAAAAA.tmp", "QUIRVAL.NLS", "QUIRVAL.NLS.bak",
                                      "QUIRVAL.NLS.tesorivo-1-AAAAAA.tmp.orig"}));
}

// One run per book, held on the book's folder and file: nothing a second run could remove or write
// (the old claim file's name removed, replaced, written) lets it in, a book hard-linked into a second
// drive folder is held there too, nothing of the claim is left in the folder, and it dies with its
// process.
TEST_F(DriveFiles, OneRunClaimsABookThatNothingButItsEndLetsGo) {
  test::writeFile(file(), "old");
  const fs::path otherFolder = dir_.path() / "D" / "QUIRVAL";
  fs::create_directories(otherFolder);
  fs::create_hard_link(file(), otherFolder / "QUIRVAL.NLS");
  test::DriveHolder holder(root());
  ASSERT_TRUE(holder.claimed());
  EXPECT_EQ(test::folderNames(folder()), std::vector<std::string>{"QUIRVAL.NLS"});
  const std::function<void()> tries[] = {
      [] {},
      [&] { test::writeFile(folder() / ".tesorivo-lock", "1\n"); },
      [&] { fs::remove(folder() / ".tesorivo-lock"); },
      [&] { fs::create_directory(folder() / ".tesorivo-lock"); },
  };
  for (const auto& meddle : tries) {
    meddle();
    for (const fs::path& drive : {root(), dir_.path() / "D"}) {
      SCOPED_TRACE(drive.string());
      DriveC second(drive.string(), files_);
      const DriveC::Claiming refused = second.claim(kFile);
      EXPECT_EQ(refused.outcome, Outcome::HeldByOther);
      EXPECT_EQ(refused.holder, holder.pid());
    }
  }
  holder.stop();
  DriveC after(root().string(), files_);
  EXPECT_EQ(after.claim(kFile).outcome, Outcome::Claimed);
  EXPECT_EQ(after.claim(kFile).outcome, Outcome::Claimed);  // claiming again changes nothing
}

// Where no save could be made, the claim is refused with its reason and never skipped: a book folder
// this user may not write. A drive folder this user may not write, around a book folder the user
// may, is claimed, and a second run is refused.
TEST_F(DriveFiles, AClaimThatCannotBeMadeIsRefusedWithItsReason) {
  test::writeFile(file(), "old");
  const bool privileged = ::geteuid() == 0;
  auto claimOutcome = [&] {
    PosixFiles files;
    DriveC drive(root().string(), files);
    const DriveC::Claiming claim = drive.claim(kFile);
    return claim.outcome == Outcome::Impossible && claim.error == FileError::Denied &&
                   claim.claimPath == folder().string()
               ? 0
               : 1;
  };
  ::chmod(folder().c_str(), 0555);
  EXPECT_EQ(privileged ? asNobody(claimOutcome) : claimOutcome(), 0);
  ::chmod(folder().c_str(), 0777);

  ::chmod(root().c_str(), 0555);
  auto claimsAsAUser = [&] {
    PosixFiles files;
    DriveC first(root().string(), files);
    if (first.claim(kFile).outcome != Outcome::Claimed) return 1;
    if (::fork() == 0) {
      PosixFiles otherFiles;
      DriveC second(root().string(), otherFiles);
      _exit(second.claim(kFile).outcome == Outcome::HeldByOther ? 0 : 1);
    }
    int status = 0;
    ::wait(&status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  };
  EXPECT_EQ(privileged ? asNobody(claimsAsAUser) : claimsAsAUser(), 0);
  ::chmod(root().c_str(), 0777);
}

}  // namespace
}  // namespace tesorivo

namespace tesorivo {
namespace {

// The host's own folders, beside the drive: made down to the last one, never over something else,
// and a rename that never replaces what stands at its target.
TEST(HostFolders, MadeWholeNeverOverAFileAndRenamedOnlyToAFreeName) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string deep = (dir.path() / "a" / "b" / "c").string();
  EXPECT_EQ(makeFolders(deep), FileError::None);
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(makeFolders(deep), FileError::None);  // already there
  EXPECT_EQ(makeFolder(deep), FileError::Exists);
  const std::string file = dir.write("file", "x").string();
  EXPECT_EQ(makeFolders(file + "/inside"), FileError::Exists);  // a file stands where a folder would
  EXPECT_EQ(makeFolders(file), FileError::Exists);
  EXPECT_EQ(test::readFile(file), "x");

  EXPECT_NE(removeFolder((dir.path() / "a").string()), FileError::None);  // not empty
  EXPECT_TRUE(fs::is_directory(deep));
  const std::string free = (dir.path() / "moved").string();
  EXPECT_EQ(renameToFreeName(deep, free), FileError::None);
  EXPECT_TRUE(fs::is_directory(free));
  EXPECT_EQ(makeFolder(deep), FileError::None);
  EXPECT_EQ(renameToFreeName(deep, free), FileError::Exists);
  EXPECT_EQ(renameToFreeName(deep, file), FileError::Exists);
  EXPECT_EQ(test::readFile(file), "x");
  EXPECT_EQ(removeFolder(deep), FileError::None);
  EXPECT_FALSE(fs::exists(deep));
}

}  // namespace
}  // namespace tesorivo
