#include "apps/program/first_run.hpp"

#include <cstdlib>
#include <system_error>

#include "book/account_file.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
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

// The first sample book that can be read; nothing when none can.
std::optional<std::string> readSampleBook(const std::vector<fs::path>& places) {
  std::string book;
  for (const fs::path& place : places) {
    if (readHostFile(place.string(), book, kMaxAccountFileBytes) == nullptr) return book;
  }
  return std::nullopt;
}

// The work folders of first runs beside target are named ".NAME.first-run-PID" or
// ".NAME.first-run-PID-N", NAME the target's.
std::string workFolderStem(const fs::path& target) {
  std::string stem = ".";
  stem += target.filename().string();
  stem += ".first-run-";
  return stem;
}

// The process that made the work folder of that name for target; 0 when it is not one.
unsigned long workFolderMaker(const std::string& name, const fs::path& target) {
  const std::string stem = workFolderStem(target);
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return 0;
  unsigned long pid = 0;
  bool attempt = false;
  for (std::size_t at = stem.size(); at < name.size(); ++at) {
    const char c = name[at];
    if (c == '-' && !attempt && at > stem.size()) {
      attempt = true;
    } else if (c < '0' || c > '9' || pid > 999999999ul) {
      return 0;
    } else if (!attempt) {
      pid = pid * 10 + static_cast<unsigned long>(c - '0');
    }
  }
  return pid;
}

// The work folder and what it holds removed again.
void discard(const std::string& work) {
  const std::string folder = joinPath(work, kBookFolder);
  PosixFiles().remove(joinPath(folder, kBookName));
  removeFolder(folder);
  removeFolder(work);
}

// Removes what first runs killed while they made the folder left beside it: the work folders of
// processes that have ended, as far as they hold what a first run puts there (anything else in one
// stays, with the folder).
void sweepKilledFirstRuns(const fs::path& target) {
  PosixFiles files;
  std::vector<std::string> names;
  const std::string parent = target.parent_path().string();
  if (files.listFolder(parent.empty() ? "." : parent, names) != FileError::None) return;
  for (const std::string& name : names) {
    const unsigned long maker = workFolderMaker(name, target);
    if (maker == 0 || files.processRuns(maker)) continue;
    const std::string work = (target.parent_path() / name).string();
    if (files.entryAt(work) == EntryKind::Folder) discard(work);
  }
}

// A fresh folder beside the target, named after it; empty (and the error) when none can be made.
std::string makeWorkFolder(const fs::path& target, FileError& error) {
  std::string stem = workFolderStem(target);
  stem += std::to_string(PosixFiles().processId());
  for (int n = 0; n < 100; ++n) {
    std::string name = stem;
    if (n > 0) {
      name += '-';
      name += std::to_string(n);
    }
    const std::string candidate = (target.parent_path() / name).string();
    error = makeFolder(candidate);
    if (error == FileError::None) return candidate;
    if (error != FileError::Exists) return {};
  }
  return {};
}

// The drive's book folder with the book in it, assembled in the work folder and flushed.
FileError assemble(const std::string& work, const std::string& book) {
  PosixFiles files(NewFiles::Private);
  const std::string folder = joinPath(work, kBookFolder);
  if (const FileError error = makeFolder(folder); error != FileError::None) return error;
  if (const FileError error = createHostFile(files, joinPath(folder, kBookName), book);
      error != FileError::None)
    return error;
  // Not every file system can flush a folder; the move is still made, only less surely kept.
  files.flushFolder(folder);
  files.flushFolder(work);
  return FileError::None;
}

// Moves the finished folder to its name unless something took that name meanwhile: None, or the
// error (Exists when the name is taken).
FileError claimName(const std::string& finished, const std::string& target) {
  const FileError moved = renameToFreeName(finished, target);
  if (moved != FileError::NotSupported) return moved;
  // A file system without the no-replace move: making the folder claims the name (it fails on
  // anything there), then the finished book folder moves into it.
  if (const FileError error = makeFolder(target); error != FileError::None) return error;
  if (const FileError error =
          PosixFiles().rename(joinPath(finished, kBookFolder), joinPath(target, kBookFolder));
      error != FileError::None) {
    removeFolder(target);
    return error;
  }
  removeFolder(finished);
  return FileError::None;
}

// The drive folder made with the book in it, all at once: None; Exists when another run made it
// meanwhile (it is theirs); else why not, with nothing left behind.
struct Made {
  FileError error = FileError::None;
  bool theirs = false;
};
Made makeDriveFolder(const fs::path& drive, const std::string& book) {
  FileError error = makeFolders(drive.parent_path().string());
  if (error != FileError::None) return {error};
  const std::string work = makeWorkFolder(drive, error);
  if (work.empty()) return {error};
  error = assemble(work, book);
  if (error == FileError::None) error = claimName(work, drive.string());
  if (error != FileError::None) {
    discard(work);
    return {error, error == FileError::Exists};
  }
  PosixFiles().flushFolder(drive.parent_path().string());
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

std::optional<fs::path> defaultDriveC() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) return fs::path(data) / "tesorivo" / "C";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "tesorivo" / "C";
  return std::nullopt;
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
  sweepKilledFirstRuns(defaultDrive);
  // Anything by that name, a dangling link included, is the user's; so is a name that cannot be
  // looked at (file_type::none).
  std::error_code ec;
  if (fs::symlink_status(defaultDrive, ec).type() != fs::file_type::not_found) return {};

  const std::optional<std::string> book = readSampleBook(samplePlaces);
  const std::string folder = defaultDrive.string();
  if (!book) {
    std::string looked;
    for (const fs::path& place : samplePlaces) looked += (looked.empty() ? "" : ", ") + place.string();
    if (looked.empty()) looked = tr("none");
    return {Outcome::NoSampleBook,
            fill(tr("no sample book found (looked for {1}), so the drive C: folder {2} was not made"),
                 {looked, folder})};
  }
  const Made made = makeDriveFolder(defaultDrive, *book);
  if (made.theirs) return {};
  if (made.error != FileError::None) {
    return {Outcome::Failed,
            fill(tr("cannot make the drive C: folder {1}: {2}"), {folder, fileErrorText(made.error)})};
  }
  return {Outcome::Seeded,
          fill(tr("first run: made the drive C: folder {1} with the sample book C:\\QUIRVAL\\QUIRVAL.NLS"),
               {folder})};
}

}  // namespace tesorivo
