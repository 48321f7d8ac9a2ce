#include "hosts/options.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tesorivo {

namespace fs = std::filesystem;

const std::string_view kHostUsage =
    "Usage: tesorivo [OPTION]...\n"
    "Runs Tesorivo on an emulated PC. The program itself takes no arguments; these options are the host's.\n"
    "An option's value follows an '=' or comes as the next argument (--scale=2, --scale 2).\n"
    "\n"
    "  --display=headless|window|terminal  where the screen goes; without it, a window on a desktop,\n"
    "                              else the terminal\n"
    "  --drive-c=DIR               the host folder that stands for C:\\ (default\n"
    "                              $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
    "  --scale=N                   window: the starting size, N times the PC screen (at most what\n"
    "                              the display has room for)\n"
    "  --screenshot-dir=DIR        window: where F12 and PrtSc save the screen (default the\n"
    "                              pictures folder's tesorivo/, e.g. ~/Pictures/tesorivo)\n"
    "  --keys=FILE                 headless: the keys to type (UTF-8; {ENTER}, {ESC}, {F1}, {CTRL+A}...,\n"
    "                              {{ for a brace; barriers {IDLE} and {SNAP:NAME})\n"
    "  --snapshot-dir=DIR          headless: where {SNAP:NAME} writes NAME.png and NAME.txt (default .)\n"
    "  --screenshot=FILE.png       write a PNG of the screen when the run ends\n"
    "  --text-dump=FILE            write the screen's text and colours when the run ends\n"
    "  -h, --help                  show this help\n"
    "  -V, --version               show the version\n"
    "\n"
    "The terminal needs 80 columns and 25, 43 or 60 rows as the screen changes; the working screens\n"
    "need 80x60, so make it 80x60. ESCDELAY sets how many milliseconds a lone Esc waits (default 50).\n"
    "\n"
    "Exit status: 0 the program ended itself; 1 the fatal error report or *Break*; 2 a host error;\n"
    "3 headless keys ran out at a key wait; 4 ended by the host (closed window, SIGTERM, SIGHUP).\n";

namespace {

constexpr std::array<std::string_view, 8> kValueOptions = {
    "--display",      "--drive-c",    "--scale",          "--keys",
    "--snapshot-dir", "--screenshot", "--screenshot-dir", "--text-dump"};

}  // namespace

void complain(const std::string& message) { std::fprintf(stderr, "tesorivo: %s\n", message.c_str()); }

std::string optionValue(std::string_view arg, int argc, char** argv, int& i) {
  const std::size_t equals = arg.find('=');
  if (equals != std::string_view::npos) return std::string(arg.substr(equals + 1));
  return i + 1 < argc ? std::string(argv[++i]) : std::string();
}

bool parseHostOptions(int argc, char** argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version" || arg == "-V") {
      options.version = true;
      continue;
    }
    if (arg.substr(0, 2) != "--") {
      complain("the program takes no arguments: " + std::string(arg));
      return false;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (equals == std::string_view::npos &&
        std::find(kValueOptions.begin(), kValueOptions.end(), name) == kValueOptions.end()) {
      complain("unknown option " + std::string(name));
      return false;
    }
    const std::string value = optionValue(arg, argc, argv, i);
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
      errno = 0;
      const long scale = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || errno != 0 || scale < 1 || scale > 16) {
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
    } else if (name == "--screenshot-dir") {
      options.screenshotDir = fs::path(value);
    } else if (name == "--text-dump") {
      options.textDump = fs::path(value);
    } else {
      complain("unknown option " + std::string(name));
      return false;
    }
  }
  return true;
}

}  // namespace tesorivo
