/*
 * Turns the command line of a plain program run into a HostOptions and holds the help text that
 * describes it. parseHostOptions gives readArguments the accepted names and a callback, through
 * which takeHostOption checks one value and stores it straight into the caller's options. Errors
 * travel as text, an empty string meaning success, and are said in one place, at the end of
 * parseHostOptions. Rules that join two options, such as --keys needing the headless display, are
 * left to the caller, once the whole line is read. A new value option needs its table entry, its
 * branch and its line in the help.
 */
#include "apps/program/program_options.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "hosts/common/texts.hpp"
#include "hosts/options/arguments.hpp"
#include "hosts/options/currency.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

// The braces are literal here: the text goes through tr alone, not through fill, which replaces
// {1} in the messages below.
std::string hostUsage() {
  return tr(
      "Usage: tesorivo [OPTION]...\n"
      "Runs Tesorivo on an emulated PC. The program itself takes no arguments; these options are the "
      "host's.\n"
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
      "                              {{ for a brace; barriers {IDLE} and {SNAP:NAME}); at most 1 MiB,\n"
      "                              from a file, a pipe or a device\n"
      "  --snapshot-dir=DIR          headless: where {SNAP:NAME} writes NAME.png and NAME.txt (default .)\n"
      "  --screenshot=FILE.png       write a PNG of the screen when the run ends\n"
      "  --text-dump=FILE            write the screen's text and colours when the run ends\n"
      "  --terminal-pixels=auto|sixel|kitty|iterm|symbols\n"
      "                              terminal: how the screen is drawn; auto (the default) draws its\n"
      "                              pixels where the terminal can (sixel, kitty or iTerm2 images), else\n"
      "                              characters (symbols)\n"
      "  --valuta=euro|lire          show and ask amounts in euros or in lire (the default), and remember\n"
      "                              the choice for the next runs, of both commands, in\n"
      "                              $XDG_CONFIG_HOME/tesorivo/settings (else ~/.config/tesorivo/settings);\n"
      "                              the account book stays in lire, euros at 1936.27 lire\n"
      "  -h, --help                  show this help\n"
      "  -V, --version               show the version\n"
      "\n"
      "A terminal that draws pixels shows the screen at any size. In characters it needs 80 columns and\n"
      "25, 43 or 60 rows as the screen changes; the working screens need 80x60, so make it 80x60.\n"
      "ESCDELAY sets how many milliseconds a lone Esc waits (default 50).\n"
      "\n"
      "Exit status: 0 the program ended itself; 1 the fatal error report or *Break*; 2 a host error;\n"
      "3 headless keys ran out at a key wait; 4 ended by the host (closed window, SIGTERM, SIGHUP).\n");
}

namespace {

// The array size must grow with the list: one entry too many does not compile, while a size too
// large leaves empty names at the end.
constexpr std::array<std::string_view, 10> kHostValueOptions = {
    "--display",        "--drive-c",   "--scale",           "--keys",  "--snapshot-dir", "--screenshot",
    "--screenshot-dir", "--text-dump", "--terminal-pixels", "--valuta"};
constexpr std::array<std::string_view, 4> kHostFlags = {"--help", "-h", "--version", "-V"};

// One flag or option into the options: the usage error, or nothing.
std::string takeHostOption(HostOptions& options, std::string_view name, std::string value) {
  if (name == "--help" || name == "-h") {
    // Only noted here; the caller acts on it after parsing has succeeded, so a usage error wins
    // over the help.
    options.help = true;
  } else if (name == "--version" || name == "-V") {
    options.version = true;
  } else if (name == "--display") {
    // An empty value is refused too, although openDisplay takes an empty name as "choose for me":
    // that choice is made by leaving the option out.
    if (value != "headless" && value != "window" && value != "terminal")
      return fill(tr("--display takes headless, window or terminal, not {1}"), {value});
    options.display = value;
  } else if (name == "--drive-c") {
    // Having a value at all is what counts later: the caller then skips the default folder and its
    // first-run sample book.
    options.driveC = fs::path(value);
  } else if (name == "--scale") {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    const long scale = std::strtol(value.c_str(), &end, 10);
    // "2x" stops at the x and is refused; an empty value converts to 0 and fails the lower bound.
    // The upper bound also keeps the cast to int below from losing anything.
    if (*end != '\0' || errno != 0 || scale < 1 || scale > 16)
      return fill(tr("--scale takes a whole number from 1 to 16, not {1}"), {value});
    options.scale = static_cast<int>(scale);
  } else if (name == "--keys") {
    options.keys = fs::path(value);
  } else if (name == "--snapshot-dir") {
    options.snapshotDir = fs::path(value);
  } else if (name == "--screenshot") {
    options.screenshot = fs::path(value);
  } else if (name == "--screenshot-dir") {
    options.screenshotDir = fs::path(value);
  } else if (name == "--terminal-pixels") {
    const std::optional<TerminalPixels> pixels = terminalPixelsNamed(value);
    if (!pixels)
      return fill(tr("--terminal-pixels takes auto, sixel, kitty, iterm or symbols, not {1}"), {value});
    options.terminalPixels = *pixels;
  } else if (name == "--valuta") {
    return readCurrencyOption(value, options.currency);
  } else {
    // What is left is --text-dump. A name added to kHostValueOptions without a branch above would
    // land here and be taken for the dump's path.
    options.textDump = fs::path(value);
  }
  return {};
}

}  // namespace

std::string_view terminalPixelsName(TerminalPixels pixels) {
  switch (pixels) {
    case TerminalPixels::Sixel:
      return "sixel";
    case TerminalPixels::Kitty:
      return "kitty";
    case TerminalPixels::Iterm:
      return "iterm";
    case TerminalPixels::Symbols:
      return "symbols";
    // Auto shares the return after the switch, which also gives every path a result.
    case TerminalPixels::Auto:
      break;
  }
  return "auto";
}

std::optional<TerminalPixels> terminalPixelsNamed(std::string_view name) {
  // Searching through terminalPixelsName keeps both directions on one spelling, matched exactly:
  // "sixel" is found, "Sixel" is not. A new enumerator must join this list as well as the switch,
  // or no option value can select it.
  for (const TerminalPixels pixels : {TerminalPixels::Auto, TerminalPixels::Sixel, TerminalPixels::Kitty,
                                      TerminalPixels::Iterm, TerminalPixels::Symbols}) {
    if (name == terminalPixelsName(pixels)) return pixels;
  }
  return std::nullopt;
}

// On false the options may be partly filled, since values accepted before the error stay stored;
// the caller should not run on them.
bool parseHostOptions(int argc, char** argv, HostOptions& options) {
  const std::string error =
      readArguments(argc, argv, kHostFlags, kHostValueOptions, marked("the program takes no arguments: {1}"),
                    marked("unknown option {1}"), [&](std::string_view name, std::string value) {
                      return takeHostOption(options, name, std::move(value));
                    });
  if (!error.empty()) complain(error);
  return error.empty();
}

}  // namespace tesorivo
