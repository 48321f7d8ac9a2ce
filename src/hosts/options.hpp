#pragma once
// The host's command line: the program itself takes no arguments.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tesorivo {

inline constexpr int kHostError = 2;

struct HostOptions {
  std::string display;  // empty: choose
  std::optional<std::filesystem::path> driveC;
  int scale = 0;
  std::optional<std::filesystem::path> keys;
  std::optional<std::filesystem::path> snapshotDir;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> screenshotDir;  // window: where F12 and PrtSc save
  std::optional<std::filesystem::path> textDump;
  bool help = false;
  bool version = false;
};

extern const std::string_view kHostUsage;

// Reads the options; false, with the reason written to standard error, on an option the host does
// not know or a value it cannot take.
bool parseHostOptions(int argc, char** argv, HostOptions& options);

// The value of argv[i], given as --name=value or as --name value (then i moves past the value);
// empty when there is none.
std::string optionValue(std::string_view arg, int argc, char** argv, int& i);

// Writes "tesorivo: message" to standard error.
void complain(const std::string& message);

}  // namespace tesorivo
