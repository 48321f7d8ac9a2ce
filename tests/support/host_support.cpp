/*
 * Runs the built program as a child process, decodes the PNGs it writes, and can keep a second
 * process holding a drive. runHeadless lays out a temporary folder, turns its paths into options
 * and hands them to runTesorivo, which forks, polls for the end within a time limit and reads the
 * output back from files. Two constants set at start-up change this process's own environment,
 * which runTesorivo then copies for the child. readPng lists the chunks by a walk of its own
 * before libpng decodes the same bytes.
 */
#include "support/host_support.hpp"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "book/account_file.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/drive.hpp"

extern char** environ;

namespace tesorivo::test {

std::string keyCodes(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += std::to_string(c) + " ";
  return out;
}

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The executable

namespace {

// Whatever runs the executable from these tests, a shell too, meets English messages unless the
// test asks for a language itself.
const bool kEnglishByDefault = [] {
  // These three outrank LANG when messages are looked up, so LANG decides nothing until they are
  // gone.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(variable);
  return ::setenv("LANG", "C.UTF-8", 1) == 0;
}();

// Nor the user's own settings (a currency chosen once): a settings folder of this run's own, which
// only a test that asks for settings makes.
const bool kNoUserSettings = [] {
  const char* tmp = std::getenv("TESORIVO_TEST_TMP");
  // Unset and empty both fall back to /tmp. The process id keeps apart test programs running at
  // the same time; the folder is named here but not created.
  const std::string folder =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/config-" + std::to_string(::getpid());
  return ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1) == 0;
}();

}  // namespace

// The child writes to files, not pipes, so a long output cannot fill a pipe and block it while the
// parent merely polls for its end.
ProcessResult runTesorivo(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, int timeoutSeconds) {
  TempDir outputs("run");
  const std::string outPath = (outputs.path() / "stdout").string();
  const std::string errPath = (outputs.path() / "stderr").string();

  // Everything the child needs is made before fork, so the child only calls exec-safe functions.
  // The host speaks English unless a test asks for a language: the user's own locale is not the
  // test's.
  static constexpr std::string_view kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // A bare name counts as well: with no '=' in it, find gives npos and substr keeps the whole
  // entry. So "LC_ALL" alone already suppresses the LANG default.
  bool languageGiven = false;
  for (const std::string& change : environment) {
    for (std::string_view variable : kLanguageVariables) {
      languageGiven |= std::string_view(change).substr(0, change.find('=')) == variable;
    }
  }
  std::vector<std::string> env;
  if (!languageGiven) env.emplace_back("LANG=C.UTF-8");
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (std::string_view variable : kLanguageVariables) replaced |= name == variable;
    // Names the test mentions are dropped from the inherited part, so an old value cannot stand
    // before the new one.
    for (const std::string& change : environment) {
      if (std::string_view(change).substr(0, change.find('=')) == name) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  // A bare name was dropped above and is not put back, which is what removes it; "NAME=" still
  // sets an empty value.
  for (const std::string& change : environment) {
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  // The pointers lead into the strings of env, so env must not change from here until execve; a
  // reallocation could leave them dangling. The same goes for args and argv.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{TESORIVO_EXE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ProcessResult result;
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the child's standard files");
  const pid_t child = fork();
  if (child == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    // Reached when execve fails. _exit skips the exit handlers and stdio buffers inherited from
    // the parent, which would otherwise be run or written twice; the test sees status 127.
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  if (child < 0) throw std::runtime_error("cannot fork");

  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  bool timedOut = false;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      // Waiting without WNOHANG reaps the killed child, so no zombie stays and its writing is over
      // before the files are read.
      waitpid(child, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // timedOut is asked first because the child may exit by itself just before the kill; status
  // would then look like a normal end.
  if (!timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.standardOutput = readFile(outPath);
  result.standardError = readFile(errPath);
  if (timedOut)
    result.standardError += "\n[test support: killed after " + std::to_string(timeoutSeconds) + " s]\n";
  return result;
}

std::string HeadlessRun::snapshotText(std::string_view name) const {
  return readFile(snapshotDir / (std::string(name) + ".txt"));
}

fs::path HeadlessRun::snapshotPng(std::string_view name) const {
  return snapshotDir / (std::string(name) + ".png");
}

HeadlessRun runHeadless(const fs::path& driveC, std::string_view keyScript,
                        const std::vector<std::string>& extraArguments,
                        const std::vector<std::string>& environment) {
  HeadlessRun run;
  run.folder = std::make_shared<TempDir>("headless");
  const fs::path keys = run.folder->write("keys.txt", keyScript);
  run.snapshotDir = run.folder->path() / "snapshots";
  fs::create_directories(run.snapshotDir);
  run.screenshot = run.folder->path() / "screenshot.png";
  const fs::path dump = run.folder->path() / "dump.txt";
  std::vector<std::string> arguments = {"--display=headless",
                                        "--drive-c=" + driveC.string(),
                                        "--keys=" + keys.string(),
                                        "--snapshot-dir=" + run.snapshotDir.string(),
                                        "--screenshot=" + run.screenshot.string(),
                                        "--text-dump=" + dump.string()};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  // Assigns the process part alone; the folder and paths set above stay.
  static_cast<ProcessResult&>(run) = runTesorivo(arguments, environment);
  run.textDump = readFile(dump);
  return run;
}

// ---------------------------------------------------------------------------------------------
// PNGs

namespace {

// libpng does not allow an error handler to return. The message goes into the string registered as
// error pointer, image.error, and the jump lands at the setjmp in decodePng.
void pngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

std::vector<std::string> chunkTypes(const std::string& bytes) {
  std::vector<std::string> types;
  // The first chunk follows the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the
  // data and a 4-byte checksum, hence 12 + length: IHDR at 8 with 13 data bytes puts the next
  // chunk at 33. A chunk cut short in its data is still listed.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    const auto b = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]));
    };
    const std::uint32_t length = (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
    types.push_back(bytes.substr(at + 4, 4));
    at += 12 + static_cast<std::size_t>(length);
  }
  return types;
}

struct MemoryReader {
  const std::string* bytes;
  std::size_t at;
};

void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->at + length > reader->bytes->size()) png_error(png, "truncated file");
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
}

// libpng reports errors by longjmp: every value changed after setjmp lives behind a reference.
bool decodePng(const std::string& bytes, PngImage& image, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &image.error, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    image.error = "libpng cannot start";
    return false;
  }
  MemoryReader reader{&bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  // No conversion is set up, so this check is what makes a row exactly width bytes; wider pixels
  // would overrun indices.
  if (colourType != PNG_COLOR_TYPE_PALETTE || bitDepth != 8) {
    image.error = "not 8-bit indexed colour (type " + std::to_string(colourType) + ", depth " +
                  std::to_string(bitDepth) + ")";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries)) {
    for (int i = 0; i < entries; ++i) {
      image.palette.push_back((std::uint32_t{palette[i].red} << 16) | (std::uint32_t{palette[i].green} << 8) |
                              palette[i].blue);
    }
  }
  image.indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  rows.resize(static_cast<std::size_t>(image.height));
  // The rows point into indices, which must not be resized after this. Row 2 of a 640-wide picture
  // starts at index 1280.
  for (int y = 0; y < image.height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        &image.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)];
  }
  png_read_image(png, rows.data());
  // Reads on to IEND, so a file cut off after its pixels fails as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage readPng(const fs::path& path) {
  PngImage image;
  const std::string bytes = readFile(path);
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    image.error = "not a PNG file: " + path.string();
    return image;
  }
  image.chunks = chunkTypes(bytes);
  std::vector<png_bytep> rows;
  image.ok = decodePng(bytes, image, rows);
  if (!image.ok) image.indices.clear();
  return image;
}

// The constructor returns once the child has answered 'y' or 'n' through the pipe, so the claim is
// settled before the test goes on.
DriveHolder::DriveHolder(const fs::path& driveRoot) {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    PosixFiles files;
    DriveC drive(driveRoot.string(), files);
    const char claimed = drive.claim(kDataPath).outcome == DriveC::Claiming::Outcome::Claimed ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &claimed, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char claimed = 0;
  // The parent has shut its own writing end, so if the child dies without an answer, read gives 0
  // instead of blocking and claimed_ is false.
  claimed_ = child > 0 && ::read(ready[0], &claimed, 1) == 1 && claimed == 'y';
  ::close(ready[0]);
  pid_ = child;
}

DriveHolder::~DriveHolder() { stop(); }

void DriveHolder::stop() {
  // kill with -1 would signal every process it may reach, so a failed fork or an earlier stop()
  // must end here.
  if (pid_ <= 0) return;
  ::kill(static_cast<pid_t>(pid_), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  pid_ = -1;
}

}  // namespace tesorivo::test
