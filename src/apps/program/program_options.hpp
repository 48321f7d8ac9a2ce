#pragma once
// The program's command line: the host's options (the program itself takes no arguments).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal.hpp"
#include "text/money.hpp"

namespace tesorivo {

struct HostOptions {
  std::string display;  // empty: choose
  std::optional<std::filesystem::path> driveC;
  int scale = 0;
  std::optional<std::filesystem::path> keys;
  std::optional<std::filesystem::path> snapshotDir;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> screenshotDir;  // window: where F12 and PrtSc save
  std::optional<std::filesystem::path> textDump;
  TerminalPixels terminalPixels = TerminalPixels::Auto;
  std::optional<Currency> currency;  // none: the remembered one
  bool help = false;
  bool version = false;
};

// The help, in the user's language.
std::string hostUsage();

// Reads the options; false, with the reason written to standard error, on an option the host does
// not know or a value it cannot take.
bool parseHostOptions(int argc, char** argv, HostOptions& options);

// --terminal-pixels' values: the name of each, and the value of a name (none for another).
std::string_view terminalPixelsName(TerminalPixels pixels);
std::optional<TerminalPixels> terminalPixelsNamed(std::string_view name);

}  // namespace tesorivo
