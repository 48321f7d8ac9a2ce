/*
 * Picks the folder for screenshots and writes a frame there as a PNG. The user's pictures folder
 * comes from a helper command run as a child process, its output read through a pipe; that answer,
 * or nothing, is then weighed against the home folder. Saving makes the folder, encodes the frame
 * and writes it under a name built from the local time.
 */
#include "hosts/window/screenshots.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "hosts/common/texts.hpp"
#include "hosts/files/posix_files.hpp"
#include "hosts/pictures/png.hpp"
#include "machine/drive.hpp"

extern char** environ;

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The same folder whatever its spelling: no "." or "..", no slash at the end.
fs::path plain(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  // A path such as /data/pics/ keeps its last slash when normalised and so has no file name; its
  // parent is /data/pics. The root has no relative part and stays as it is.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

std::optional<fs::path> defaultScreenshotFolder(const char* home,
                                                const std::optional<std::string>& xdgPictures) {
  const fs::path homePath = home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
  if (xdgPictures && fs::path(*xdgPictures).is_absolute()) {
    // Where PICTURES is not set the command answers the home folder itself.
    const fs::path pictures = plain(*xdgPictures);
    if (homePath.empty() || pictures != plain(homePath)) return pictures / "tesorivo";
  }
  if (homePath.empty()) return std::nullopt;
  return homePath / "Pictures" / "tesorivo";
}

std::optional<std::string> askXdgPicturesFolder() {
  // A helper that hangs must not hold the window for long; a path is far shorter than the cap.
  constexpr int kAnswerWaitMillis = 2000;
  constexpr std::size_t kMaxAnswerBytes = 4096;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard output
  // lacks the flag and stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "xdg-user-dir";
  char which[] = "PICTURES";
  char* argv[] = {program, which, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  // The write end is closed here as well, since read reports the end only once no process holds
  // one.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string answer;
  bool late = false;
  for (;;) {
    pollfd fd{out[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, kAnswerWaitMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      late = true;
      break;
    }
    char bytes[512];
    const ssize_t n = ::read(out[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the cap, output is still read but dropped, so the child cannot block on a full pipe.
    if (answer.size() < kMaxAnswerBytes) answer.append(bytes, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // Killed first, or the wait below could last as long as the helper hangs; waiting then clears
  // away the ended child.
  if (late) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A missing command may show up as exit status 127 rather than a spawn error, so both are
  // checked.
  if (late || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (answer.empty()) return std::nullopt;
  return answer;
}

namespace {

// The stem of a shot's name at that local time: tesorivo-YYYYMMDD-HHMMSS.
std::string shotStem(const std::tm& local) {
  char stamp[32];
  // On 0 the buffer's contents are unspecified, so it is emptied before use.
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) stamp[0] = '\0';
  return std::string("tesorivo-") + stamp;
}

}  // namespace

std::string screenshotName(const std::tm& local, int attempt) {
  return numberedFileName(shotStem(local), attempt, ".png");
}

SavedScreenshot saveScreenshot(const IndexedFrame& frame, const fs::path& folder, std::time_t when) {
  SavedScreenshot result;
  // Until a file is written the path names the folder, so each early return reports where it
  // failed.
  result.path = folder;
  if (const FileError error = makeFolders(folder.string()); error != FileError::None) {
    result.error = fileErrorText(error);
    return result;
  }
  std::tm local{};
  localtime_r(&when, &local);
  const std::optional<std::string> bytes = encodePng(frame);
  if (!bytes) {
    result.error = tr("the picture could not be made");
    return result;
  }
  // Written only under a free name: no file is ever replaced.
  const NewFileWritten written =
      writeUnderFreeName(folder.string(), shotStem(local), ".png", *bytes, NewFiles::Shared, 1000);
  if (written.error == FileError::Exists) {
    result.error = tr("every name for this second is taken");
  } else if (written.error != FileError::None) {
    result.error = fileErrorText(written.error);
  } else {
    result.saved = true;
    result.path = written.path;
  }
  return result;
}

}  // namespace tesorivo
