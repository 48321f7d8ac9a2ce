// The host that emulates the PC: reads its options, picks a display, runs the program and turns the
// way the run ended into an exit status.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.hpp"
#include "console/errors.hpp"
#include "platform/backends.hpp"
#include "platform/drive.hpp"
#include "platform/headless_backend.hpp"
#include "platform/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/snapshot.hpp"

#ifndef TESORIVO_VERSION
// A build that does not define the version still compiles, and --version then prints this
// fallback.
#define TESORIVO_VERSION "unknown"
#endif

namespace {

using namespace tesorivo;
namespace fs = std::filesystem;

// Returned when the host cannot start, and also put in place of the program's own status when an
// internal error ends the run or a requested output cannot be written.
constexpr int kHostError = 2;

constexpr std::string_view kUsage =
    "Usage: tesorivo [OPTION]...\n"
    "Runs Tesorivo on an emulated PC. The program itself takes no arguments; these options are the host's.\n"
    "\n"
    "  --display=headless|window|terminal  where the screen goes; without it, a window on a desktop,\n"
    "                              else the terminal\n"
    "  --drive-c=DIR               the host folder that stands for C:\\ (default\n"
    "                              $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
    "  --scale=N                   window: the starting size, N times the PC screen\n"
    "  --keys=FILE                 headless: the keys to type (UTF-8; {ENTER}, {ESC}, {F1}, {CTRL+A}...,\n"
    "                              {{ for a brace; barriers {IDLE} and {SNAP:NAME})\n"
    "  --snapshot-dir=DIR          headless: where {SNAP:NAME} writes NAME.png and NAME.txt (default .)\n"
    "  --screenshot=FILE.png       write a PNG of the screen when the run ends\n"
    "  --text-dump=FILE            write the screen's text and colours when the run ends\n"
    "  --help                      show this help\n"
    "  --version                   show the version\n"
    "\n"
    "Exit status: 0 the program ended itself; 1 the fatal error report or *Break*; 2 a host error;\n"
    "3 headless keys ran out at a key wait; 4 ended by the host (closed window, SIGTERM, SIGHUP).\n";

// What the command line gave. An empty or unset member means the option was not given, which
// hostMain relies on to choose a display, a drive folder and which outputs to write.
struct Options {
  std::string display;  // empty: choose
  std::optional<fs::path> driveC;
  // 0 means not given: parseOptions accepts only 1 to 16, so a typed value can never be mistaken
  // for it.
  int scale = 0;
  std::optional<fs::path> keys;
  std::optional<fs::path> snapshotDir;
  std::optional<fs::path> screenshot;
  std::optional<fs::path> textDump;
  bool help = false;
  bool version = false;
};

// Goes to standard error, which keeps standard output for the help, the version and a terminal
// display.
void complain(const std::string& message) { std::fprintf(stderr, "tesorivo: %s\n", message.c_str()); }

// False (with the reason said) on an option the host does not know or a value it cannot take.
bool parseOptions(int argc, char** argv, Options& options) {
  // Starts at 1 to pass over the program's name. Options are taken left to right, so a repeated
  // one replaces the earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // Splits at the first '=' only, so a value may contain more of them: --keys=a=b.txt gives the
    // name --keys and the value a=b.txt.
    const std::size_t equals = arg.find('=');
    if (arg.substr(0, 2) != "--" || equals == std::string_view::npos) {
      if (arg.substr(0, 2) == "--") {
        complain("unknown option " + std::string(arg) + " (options take their value after '=')");
      } else {
        complain("the program takes no arguments: " + std::string(arg));
      }
      return false;
    }
    const std::string_view name = arg.substr(0, equals);
    const std::string value(arg.substr(equals + 1));
    // Refusing empty values for every option here keeps an empty display meaning "choose", and
    // gives the scale reading below at least one character.
    if (value.empty()) {
      complain(std::string(name) + " needs a value");
      return false;
    }
    if (name == "--display") {
      if (value != "headless" && value != "window" && value != "terminal") {
        complain("--display takes headless, window or terminal, not " + value);
        return false;
      }
      options.display = value;
    } else if (name == "--drive-c") {
      options.driveC = fs::path(value);
    } else if (name == "--scale") {
      char* end = nullptr;
      const long scale = std::strtol(value.c_str(), &end, 10);
      // The end pointer must reach the terminator: "4x" stops at the x and "abc" at its first
      // letter, so both are refused. A number too large for long comes back as the largest long
      // and fails the upper bound, so the cast to int below always fits.
      if (*end != '\0' || scale < 1 || scale > 16) {
        complain("--scale takes a whole number from 1 to 16, not " + value);
        return false;
      }
      options.scale = static_cast<int>(scale);
    } else if (name == "--keys") {
      options.keys = fs::path(value);
    } else if (name == "--snapshot-dir") {
      options.snapshotDir = fs::path(value);
    } else if (name == "--screenshot") {
      options.screenshot = fs::path(value);
    } else if (name == "--text-dump") {
      options.textDump = fs::path(value);
    } else {
      complain("unknown option " + std::string(name));
      return false;
    }
  }
  return true;
}

// A relative or empty XDG_DATA_HOME is passed over in favour of HOME. With neither usable there is
// no default, and hostMain asks for --drive-c.
std::optional<fs::path> defaultDriveC() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) return fs::path(data) / "tesorivo" / "C";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "tesorivo" / "C";
  return std::nullopt;
}

// A signal handler may portably write little more than this type. The handler just raises the
// flag; the headless backend is given its address.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) { stopRequested = 1; }

// No flags are set, so without SA_RESTART a blocking system call that a signal interrupts can
// return early instead of resuming.
void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// Runs the program to its end, whichever way it comes, and gives the exit status.
int runToEnd(Program& program, Machine& machine) {
  try {
    // The fatal report is shown from the inner handler so that whatever it throws still reaches
    // the outer handlers: a ProgramEnd, a stop or a second FatalError. Handlers of one try block
    // do not catch what their siblings throw.
    try {
      runProgram(program);
    } catch (const FatalError& error) {
      program.console.showFatalReport(error);
    }
  } catch (const ProgramEnd& end) {
    // The machine is finished when the program ends itself or is broken off; a HostStop goes
    // straight to its status.
    machine.finish();
    return end.exitStatus;
  } catch (const BreakStop&) {
    machine.finish();
    return 1;
  } catch (const HostStop& stop) {
    return stop.exitStatus;
  } catch (const FatalError& error) {
    // An error inside the report itself: there is no second report.
    complain("fatal error during the error report: " + error.text);
    return 1;
  }
  // Reached when runProgram returns without throwing, or when the fatal report has been shown and
  // returned.
  return 1;
}

bool writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing before the test makes errors that show up only when the buffer is written count as
  // failures. A file that could not be opened fails here too.
  return static_cast<bool>(out.flush());
}

int hostMain(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fputs("Try 'tesorivo --help'.\n", stderr);
    return kHostError;
  }
  // Help and version are answered before the drive and display are looked at, so they work with no
  // home folder and no screen.
  if (options.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("tesorivo %s\n", TESORIVO_VERSION);
    return 0;
  }
  const bool headless = options.display == "headless";
  if (!headless && (options.keys || options.snapshotDir)) {
    complain("--keys and --snapshot-dir need --display=headless");
    return kHostError;
  }

  // Settled before a display is opened, so that a missing folder is reported while standard error
  // is still an ordinary stream.
  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDriveC();
  if (!driveRoot) {
    complain("no home folder to find drive C: in; give --drive-c=DIR");
    return kHostError;
  }

  std::unique_ptr<Backend> backend;
  // A second, non-owning view of the backend, null unless the run is headless. It stays valid
  // because the backend lives until hostMain returns.
  HeadlessBackend* scripted = nullptr;
  if (headless) {
    KeyScript script;
    if (options.keys) {
      std::error_code ec;
      std::ifstream in;
      // On some systems a folder opens like a file and fails only on reading, so it is left
      // unopened and reported below as unreadable. The error code form of the test does not throw.
      if (!fs::is_directory(*options.keys, ec)) in.open(*options.keys, std::ios::binary);
      // The extra parentheses round the first iterator keep this from being parsed as a function
      // declaration.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.is_open() || in.bad()) {
        complain("cannot read the key file " + options.keys->string());
        return kHostError;
      }
      KeyScriptError error;
      std::optional<KeyScript> parsed = parseKeyScript(text, error);
      if (!parsed) {
        complain(options.keys->string() + ": " + describe(error));
        return kHostError;
      }
      script = std::move(*parsed);
    }
    const fs::path snapshotDir = options.snapshotDir.value_or(fs::path("."));
    std::error_code ec;
    if (!fs::is_directory(snapshotDir, ec)) {
      complain("the snapshot folder " + snapshotDir.string() + " is not a folder");
      return kHostError;
    }
    catchStopSignals();
    auto headlessBackend = std::make_unique<HeadlessBackend>(std::move(script), snapshotDir, &stopRequested);
    // Taken before the move, which leaves headlessBackend null.
    scripted = headlessBackend.get();
    backend = std::move(headlessBackend);
  } else {
    std::string whyNotWindow;
    std::string whyNotTerminal;
    // With no display named, the window is tried first and the terminal second, and each reason
    // for failure is kept for the final message. A named display is tried alone, without
    // consulting the environment variables or isatty.
    const bool choose = options.display.empty();
    if (options.display == "window" ||
        (choose && ((std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                    (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"))))) {
      backend = makeWindowBackend(WindowOptions{options.scale}, whyNotWindow);
    } else if (choose) {
      whyNotWindow = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // Also reached when a chosen window could not be made: with DISPLAY set but no window to be
    // had, a run started from a terminal goes on there.
    if (!backend && (options.display == "terminal" || (choose && isatty(0) && isatty(1)))) {
      backend = makeTerminalBackend(whyNotTerminal);
    } else if (!backend && choose) {
      whyNotTerminal = "standard input and output are not both terminals";
    }
    if (!backend) {
      if (options.display == "window") {
        complain("cannot open a window: " + whyNotWindow);
      } else if (options.display == "terminal") {
        complain("cannot use the terminal: " + whyNotTerminal);
      } else {
        complain("no display to run on (window: " + whyNotWindow + "; terminal: " + whyNotTerminal +
                 "). Use --display=headless with --keys=FILE to run without one.");
      }
      return kHostError;
    }
  }

  // The machine holds the whole screen memory: too big for the stack's comfort.
  auto machine = std::make_unique<Machine>(*backend);
  const DriveC drive(*driveRoot);
  // Locals are destroyed in reverse order, so the program goes before the drive, machine and
  // backend it was built on.
  auto program = std::make_unique<Program>(*machine, drive);
  if (scripted) scripted->typeAhead(machine->keys());

  int status = 1;
  // Exceptions that runToEnd does not handle end here, so the leftover keys, screenshot and text
  // dump below are still dealt with.
  try {
    status = runToEnd(*program, *machine);
  } catch (const std::exception& error) {
    complain(std::string("internal error: ") + error.what());
    status = kHostError;
  }

  if (scripted) {
    if (!scripted->error().empty()) complain(scripted->error());
    if (status == 3) complain("the keys ran out while the program waited for a key");
    if (status == 4) complain("stopped by a signal");
    // Keys already queued in the machine come first, then those the script still holds. Taking
    // them empties the queue, which is harmless now that the run is over.
    std::string unused;
    while (!machine->keys().empty()) unused += keyScriptText(machine->keys().take());
    unused += scripted->unusedScript();
    if (!unused.empty()) complain("keys left unused: " + unused);
  }
  // Written whatever the status, so a failed run leaves its last screen too. A write that fails
  // turns even a status of 0 into 2, and the text dump is still attempted after it.
  if (options.screenshot) {
    IndexedFrame frame;
    renderFrame(machine->screen(), frame);
    if (!writePng(*options.screenshot, frame)) {
      complain("cannot write the screenshot " + options.screenshot->string());
      status = kHostError;
    }
  }
  if (options.textDump && !writeText(*options.textDump, textDump(machine->screen()))) {
    complain("cannot write the text dump " + options.textDump->string());
    status = kHostError;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) { return hostMain(argc, argv); }
