#include "hosts/first_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "hosts/files/posix_files.hpp"
#include "hosts/files/write_all.hpp"
#include "hosts/texts.hpp"
#include "machine/drive.hpp"

// From the build: the share folder as seen from the bin folder, the one of the install prefix, and the
// source tree's data folder (left out of packaged builds).
#ifndef TESORIVO_DATA_FROM_BIN
#define TESORIVO_DATA_FROM_BIN "../share/tesorivo"
#endif

namespace tesorivo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBookFolder = "QUIRVAL";
constexpr const char* kBookName = "QUIRVAL.NLS";

std::string reason(int error) { return std::strerror(error); }

// Creates the file (it must not exist), writes all of it and flushes it to the disk.
int writeNewFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (const int error = writeAll(fd, bytes)) {
    ::close(fd);
    return error;
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  return ::close(fd) == 0 ? 0 : errno;
}

// Not every file system can flush a folder; the move is still made, only less surely kept.
void syncFolder(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Moves the finished folder to its name unless something took that name meanwhile: 0, or the error
// (EEXIST when the name is taken).
int claimName(const fs::path& finished, const fs::path& target) {
  if (::renameat2(AT_FDCWD, finished.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno == ENOTEMPTY ? EEXIST : errno;
  // A file system without the no-replace move: mkdir claims the name (it fails on anything there),
  // then the finished book folder moves into it.
  if (::mkdir(target.c_str(), 0777) != 0) return errno;
  if (::rename((finished / kBookFolder).c_str(), (target / kBookFolder).c_str()) != 0) {
    const int error = errno;
    ::rmdir(target.c_str());
    return error;
  }
  ::rmdir(finished.c_str());
  return 0;
}

// A fresh folder beside the target, named after it; empty path (and the error) when none can be made.
fs::path makeWorkFolder(const fs::path& target, int& error) {
  std::string stem = ".";
  stem += target.filename().string();
  stem += ".first-run-";
  stem += std::to_string(::getpid());
  for (int n = 0; n < 100; ++n) {
    std::string name = stem;
    if (n > 0) {
      name += '-';
      name += std::to_string(n);
    }
    const fs::path candidate = target.parent_path() / name;
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    if (errno != EEXIST) {
      error = errno;
      return {};
    }
  }
  error = EEXIST;
  return {};
}

}  // namespace

std::vector<fs::path> sampleBookPlaces(const fs::path& executable) {
  std::vector<fs::path> places;
  auto add = [&](const fs::path& place) {
    const fs::path normal = place.lexically_normal();
    for (const fs::path& known : places) {
      if (known == normal) return;
    }
    places.push_back(normal);
  };
  if (!executable.empty()) add(executable.parent_path() / TESORIVO_DATA_FROM_BIN / kBookName);
#ifdef TESORIVO_DATA_DIR
  add(fs::path(TESORIVO_DATA_DIR) / kBookName);
#endif
#ifdef TESORIVO_UNINSTALLED_DATA_DIR
  add(fs::path(TESORIVO_UNINSTALLED_DATA_DIR) / kBookName);
#endif
  return places;
}

fs::path runningExecutable() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
}

FirstRunSeed seedFirstRun(const std::optional<fs::path>& givenDrive, const fs::path& defaultDriveAsGiven,
                          const std::vector<fs::path>& samplePlaces) {
  using Outcome = FirstRunSeed::Outcome;
  if (givenDrive || defaultDriveAsGiven.empty()) return {};
  // The work folder goes beside the drive folder, so its name must be the last part.
  fs::path defaultDrive = defaultDriveAsGiven.lexically_normal();
  if (!defaultDrive.has_filename()) defaultDrive = defaultDrive.parent_path();
  // Anything by that name, a dangling link included, is the user's.
  struct stat info {};
  if (::lstat(defaultDrive.c_str(), &info) == 0 || errno != ENOENT) return {};

  std::string book;
  const fs::path* sample = nullptr;
  for (const fs::path& place : samplePlaces) {
    if (readHostFile(place.string(), book) == nullptr) {
      sample = &place;
      break;
    }
  }
  const std::string folder = defaultDrive.string();
  if (sample == nullptr) {
    std::string looked;
    for (const fs::path& place : samplePlaces) looked += (looked.empty() ? "" : ", ") + place.string();
    if (looked.empty()) looked = tr("none");
    return {Outcome::NoSampleBook,
            fill(tr("no sample book found (looked for {1}), so the drive C: folder {2} was not made"),
                 {looked, folder})};
  }

  auto failed = [&](int error) {
    return FirstRunSeed{Outcome::Failed,
                        fill(tr("cannot make the drive C: folder {1}: {2}"), {folder, reason(error)})};
  };
  std::error_code ec;
  fs::create_directories(defaultDrive.parent_path(), ec);
  if (ec) return failed(ec.value());
  int error = 0;
  const fs::path work = makeWorkFolder(defaultDrive, error);
  if (work.empty()) return failed(error);
  auto discard = [&] {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  };
  if (::mkdir((work / kBookFolder).c_str(), 0777) != 0) {
    error = errno;
    discard();
    return failed(error);
  }
  error = writeNewFile(work / kBookFolder / kBookName, book);
  if (error != 0) {
    discard();
    return failed(error);
  }
  syncFolder(work / kBookFolder);
  syncFolder(work);
  error = claimName(work, defaultDrive);
  if (error != 0) {
    discard();
    if (error == EEXIST) return {};  // another run made it first: it is theirs now
    return failed(error);
  }
  syncFolder(defaultDrive.parent_path());
  return {Outcome::Seeded,
          fill(tr("first run: made the drive C: folder {1} with the sample book C:\\QUIRVAL\\QUIRVAL.NLS"),
               {folder})};
}

}  // namespace tesorivo
