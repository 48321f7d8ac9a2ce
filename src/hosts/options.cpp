#include "hosts/options.hpp"

#include <cstdio>
#include <cstdlib>

namespace tesorivo {

namespace fs = std::filesystem;

const std::string_view kHostUsage =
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

void complain(const std::string& message) { std::fprintf(stderr, "tesorivo: %s\n", message.c_str()); }

bool parseHostOptions(int argc, char** argv, HostOptions& options) {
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

}  // namespace tesorivo
